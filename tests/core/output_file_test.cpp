#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "output/image_file.h"
#include "shell/file_replace.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("zel-image-file-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        target = (dir / "img0000.png").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A missing file reads as an empty string, so a test for absence has to ask fs::exists
    // instead.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The unnamed stream is destroyed at the end of the statement, so the bytes are written and
    // the file is closed before the next step.
    void Put(const std::string& text) { std::ofstream(target, std::ios::binary) << text; }
    // Also true for an empty folder: it rules out strays and does not show that the target exists.
    bool OnlyTargetLeft() const {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().string() != target) return false;
        return true;
    }

    fs::path dir;
    std::string target;
};

TEST_F(ImageFileTest, CommittedBytesTakeTheNameAndReplaceAnOldFile) {
    Put("old image");
    {
        // The inner scope ends the object's life before the folder is inspected, so cleanup done
        // by the destructor is covered too.
        ImageFile file(target.c_str());
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("new image", 9));
        EXPECT_EQ(Read(target), "old image");  // nothing changes until the write is complete
        EXPECT_TRUE(file.commit(true));
    }
    EXPECT_EQ(Read(target), "new image");
    EXPECT_TRUE(OnlyTargetLeft());
}

// A failed write leaves the name as it was: the image it would have overwritten, or nothing.
TEST_F(ImageFileTest, AFailedWriteLeavesTheNameAsItWas) {
    struct Row { const char* name; const char* before; bool commitCalled; };
    for (const Row& row : {Row{"encoder gave up over an image", "old image", true},
                           Row{"never committed over an image", "old image", false},
                           Row{"encoder gave up on a new name", nullptr, true}}) {
        SCOPED_TRACE(row.name);
        fs::remove(target);
        if (row.before) Put(row.before);
        {
            ImageFile file(target.c_str());
            ASSERT_TRUE(file.write("half", 4));
            if (row.commitCalled) {
                EXPECT_FALSE(file.commit(false));
            }
        }
        if (row.before) {
            EXPECT_EQ(Read(target), row.before);
            EXPECT_TRUE(OnlyTargetLeft());
        } else {
            EXPECT_TRUE(fs::is_empty(dir));
        }
    }
}

// Waiting for the disk protects what a crash could take: an image being replaced. A new name
// has nothing to lose, and the wait costs several times the write of a large image.
TEST_F(ImageFileTest, OnlyReplacingAnExistingFileWaitsForTheDisk) {
    struct Row { const char* name; bool existing; bool imageWaits; };
    for (const Row& row : {Row{"new name", false, false}, Row{"replaces an image", true, true}}) {
        SCOPED_TRACE(row.name);
        // The previous row committed a file under this name, so it has to go before a row can
        // count as a new name.
        fs::remove(target);
        if (row.existing) Put("old image");
        ImageFile image(target.c_str());
        ASSERT_TRUE(image.write("new", 3));
        ASSERT_TRUE(image.commit(true));
        EXPECT_EQ(image.waitsForDisk(), row.imageWaits);
        // The object is still alive here, so commit itself must have put the bytes under the name.
        EXPECT_EQ(Read(target), "new");

        // Everything else written in one step (the settings file) always waits.
        const std::string other = (dir / "settings.bin").string();
        fs::remove(other);
        if (row.existing) std::ofstream(other, std::ios::binary) << "old";
        AtomicFile file(other.c_str());
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.commit(true));
        // Expected in both rows, also for the new name where ImageFile does not wait.
        EXPECT_TRUE(file.waitsForDisk());
    }
}

// A program killed in the middle of a save (no destructor, no commit) leaves what it wrote so far:
// that must never be under the image's name, new or replaced.
TEST_F(ImageFileTest, UntilTheCommitTheNameHoldsNothingOrTheOldFile) {
    struct Row { const char* name; const char* before; };
    for (const Row& row : {Row{"new name", nullptr}, Row{"replacing", "old image"}}) {
        SCOPED_TRACE(row.name);
        fs::remove(target);
        if (row.before) Put(row.before);
        ImageFile file(target.c_str());
        ASSERT_TRUE(file.write("a whole new image", 17));
        std::fflush(file.get());
        if (row.before) {
            EXPECT_EQ(Read(target), row.before);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        // (Only its size: on Windows it is open with DELETE access, which keeps other readers out.)
        EXPECT_EQ(fs::file_size(ImageFile::TemporaryPath(target.c_str())), 17u);
        ASSERT_TRUE(file.commit(true));
        EXPECT_EQ(Read(target), "a whole new image");
        EXPECT_TRUE(OnlyTargetLeft());
    }
}

// A new name does not ask first whether the name is free (under Wine every look-up of a missing
// name reads the whole folder); finding it taken, it waits for the disk before replacing.
TEST_F(ImageFileTest, ANameTakenDuringTheWriteIsReplacedOnlyAfterWaitingForTheDisk) {
    ImageFile file(target.c_str());
    ASSERT_TRUE(file.write("ours", 4));
    Put("someone else's");
    EXPECT_TRUE(file.commit(true));
    EXPECT_TRUE(file.waitsForDisk());
    EXPECT_EQ(Read(target), "ours");
    EXPECT_TRUE(OnlyTargetLeft());
}

TEST_F(ImageFileTest, AMissingFolderOrNoNameIsRefused) {
    const std::string missing = (dir / "no such folder" / "img.png").string();
    for (const char* path : {missing.c_str(), "", static_cast<const char*>(nullptr)}) {
        ImageFile file(path);
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(file.commit(true));
    }
    // The missing folder must not have been created on the way.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// The temporary name replaces the last character instead of adding one, so it is as long as the
// target and fits the same length limit. A two-byte character gives way to two tildes, which keeps
// the byte count.
TEST(TemporaryPath, FitsWhereverTheTargetFits) {
    struct Row { const char* name; const char* path; const char* temporary; };
    const Row rows[] = {
        {"last character becomes a tilde", "C:\\shots\\img0000.bmp", "C:\\shots\\img0000.bm~"},
        {"a tilde becomes an underscore", "C:\\shots\\back~", "C:\\shots\\back_"},
        {"one-character name", "C:\\a", "C:\\~"},
        {"name after a drive", "C:a", "C:~"},
        {"forward separators", "/tmp/x/settings.bin", "/tmp/x/settings.bi~"},
        // "表" is 0x95 0x5C: its second byte is a backslash and must not be split off.
        {"double-byte last character", "C:\\d\\\x95\x5C", "C:\\d\\~~"},
        {"no name after the folder", "C:\\shots\\", ""},
        {"empty path", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string got = ImageFile::TemporaryPath(row.path);
        EXPECT_EQ(got, row.temporary);
        // A path without a file name gives an empty result, where equal lengths cannot be
        // expected.
        if (!got.empty()) {
            EXPECT_EQ(got.size(), std::string(row.path).size());
        }
    }
    EXPECT_EQ(ImageFile::TemporaryPath(nullptr), "");
}

TEST_F(ImageFileTest, ATemporaryFileLeftByACrashIsReplacedByTheNextWrite) {
    const std::string leftover = ImageFile::TemporaryPath(target.c_str());
    // Longer than the new content, so old bytes left behind in a reused file would show in the
    // comparison below.
    std::ofstream(leftover, std::ios::binary) << "half an image from before the crash";
    {
        ImageFile file(target.c_str());
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("new", 3));
        EXPECT_TRUE(file.commit(true));
    }
    EXPECT_EQ(Read(target), "new");
    EXPECT_TRUE(OnlyTargetLeft());
}

}  // namespace
}  // namespace zel
