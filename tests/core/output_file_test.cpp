#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "output/image_file.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zel-image-file-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        target = (dir / "img0000.png").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Put(const std::string& text) { std::ofstream(target, std::ios::binary) << text; }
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
        ImageFile file(target.c_str());
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("new image", 9));
        EXPECT_EQ(Read(target), "old image");  // nothing changes until the write is complete
        EXPECT_TRUE(file.commit(true));
    }
    EXPECT_EQ(Read(target), "new image");
    EXPECT_TRUE(OnlyTargetLeft());
}

TEST_F(ImageFileTest, AFailedWriteKeepsTheImageItWouldHaveOverwritten) {
    struct Row { const char* name; bool commitCalled; };
    for (const Row& row : {Row{"encoder gave up", true}, Row{"never committed", false}}) {
        SCOPED_TRACE(row.name);
        Put("old image");
        {
            ImageFile file(target.c_str());
            ASSERT_TRUE(file.write("half", 4));
            if (row.commitCalled) {
                EXPECT_FALSE(file.commit(false));
            }
        }
        EXPECT_EQ(Read(target), "old image");
        EXPECT_TRUE(OnlyTargetLeft());
    }
}

TEST_F(ImageFileTest, AFailedWriteOfANewNameLeavesNothing) {
    {
        ImageFile file(target.c_str());
        ASSERT_TRUE(file.write("half", 4));
        EXPECT_FALSE(file.commit(false));
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ImageFileTest, AMissingFolderOrNoNameIsRefused) {
    const std::string missing = (dir / "no such folder" / "img.png").string();
    for (const char* path : {missing.c_str(), "", static_cast<const char*>(nullptr)}) {
        ImageFile file(path);
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(file.commit(true));
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace zel
