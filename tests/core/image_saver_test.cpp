// The saver's rules: sequential names, the format state and the Save As filter mapping, binding to
// the save folder, and what a failed write leaves behind.
#include "output/image_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace zel {
namespace {

namespace fs = std::filesystem;

// Each text has its own wording and its argument in place, so a test can tell from message() which
// text was asked for and what was put into it. An unknown id gives an empty text.
std::string FakeText(int id) {
    switch (id) {
        case kTextSaveFolderMissing: return "missing %s, using %s";
        case kTextSaveFailed: return "write failed";
        case kTextSequenceLimit: return "limit %d reached";
        case kTextSaved: return "saved %s";
        default: return "";
    }
}

// A saver bound to its own settings with fake services: files "exist" when listed.
struct Bound {
    Settings settings;
    ImageSaver saver;
    std::set<std::string> existing;

    explicit Bound(const char* folder = "C:\\shots\\") {
        settings.resetToFirstRun(folder);
        // The set is looked up at the time of the call, so a test can add names after
        // construction. The lambda holds this object's address, so a Bound must stay where it was
        // built.
        saver.services.fileExists = [this](const char* p) { return existing.count(p) > 0; };
        saver.services.enterFolder = [](const char*) { return true; };
        saver.services.loadString = FakeText;
        // The services have to be in place first, because binding already enters the folder and
        // may load a text. EXPECT is used since gtest's ASSERT cannot return from a constructor.
        EXPECT_TRUE(saver.bind(settings, "C:\\prog\\"));
    }
};

// Asking for a name moves the stored number past the taken ones but not past the name returned:
// with img0000.png present it goes from 0 to 1 and stays there. Running into the limit sets it
// back to 0.
TEST(SequentialName, FollowsDigitsTakenNumbersAndOverwrite) {
    struct Case {
        const char* name;
        int digits;
        int number;
        FormatCode format;
        bool overwrite;
        std::vector<const char*> existing;
        const char* expected;  // null: none
        int numberAfter;
    };
    const Case cases[] = {
        {"first number, four digits", 4, 0, 0x10, false, {}, "C:\\shots\\img0000.bmp", 0},
        {"9999 still fits four digits", 4, 9999, 0x10, false, {}, "C:\\shots\\img9999.bmp", 9999},
        {"one digit", 1, 7, 0x2C, false, {}, "C:\\shots\\img7.png", 7},
        {"eight digits", 8, 12, 0x31, false, {}, "C:\\shots\\img00000012.jpg", 12},
        {"type from the name saves as .bmp", 4, 3, 0x00, false, {}, "C:\\shots\\img0003.bmp", 3},
        {"an existing .png takes the number", 4, 0, 0x10, false, {"C:\\shots\\img0000.png"},
         "C:\\shots\\img0001.bmp", 1},
        {"each of the three types takes a number", 4, 0, 0x20, false,
         {"C:\\shots\\img0000.jpg", "C:\\shots\\img0001.bmp", "C:\\shots\\img0002.png"}, "C:\\shots\\img0003.png", 3},
        {"other extensions do not count", 4, 0, 0x10, false, {"C:\\shots\\img0000.jpeg", "C:\\shots\\img0000.gif"},
         "C:\\shots\\img0000.bmp", 0},
        {"overwrite keeps the taken number", 4, 0, 0x10, true, {"C:\\shots\\img0000.bmp"}, "C:\\shots\\img0000.bmp",
         0},
        {"number at the limit", 4, 10000, 0x10, false, {}, nullptr, 0},
        {"skipping runs into the limit", 1, 8, 0x10, false, {"C:\\shots\\img8.bmp", "C:\\shots\\img9.png"}, nullptr,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bound b;
        b.settings.sequenceDigits = c.digits;
        b.settings.sequenceNumber = c.number;
        b.settings.currentFormat = c.format;
        b.settings.overwriteExisting = c.overwrite;
        for (const char* e : c.existing) b.existing.insert(e);
        const char* got = b.saver.nextSequentialName();
        if (c.expected) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.expected);
        } else {
            EXPECT_EQ(got, nullptr);
            // The limit is 10 to the power of the digit count; the rows that expect no name have
            // one or four digits.
            EXPECT_STREQ(b.saver.message(), c.digits == 1 ? "limit 10 reached" : "limit 10000 reached");
        }
        EXPECT_EQ(b.settings.sequenceNumber, c.numberAfter);
    }
}

TEST(SequentialName, EveryNumberTakenGivesTheLimitMessageEachTime) {
    Bound b;
    b.settings.sequenceDigits = 1;
    // All ten one-digit numbers are taken by .png and .jpg files although the current format is
    // BMP, as a number counts as used whichever type holds it.
    for (int i = 0; i < 10; ++i) b.existing.insert("C:\\shots\\img" + std::to_string(i) + (i % 2 ? ".png" : ".jpg"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(b.saver.nextSequentialName(), nullptr);
        EXPECT_STREQ(b.saver.message(), "limit 10 reached");
        // The number goes back to 0, so the second attempt searches the whole range again and must
        // end the same way.
        EXPECT_EQ(b.settings.sequenceNumber, 0);
    }
}

TEST(SequentialName, NameLongerThanAPathIsRefusedNotCut) {
    Bound b;
    b.settings.sequenceDigits = 8;
    std::memset(b.settings.sequenceName, 'n', 100);
    b.settings.sequenceName[100] = '\0';
    // The folder is 154 bytes; with the name's 100, eight digits and ".bmp" the path comes to 266
    // bytes, over the 259 that a Windows path may have.
    std::string folder = "C:\\" + std::string(150, 'f') + "\\";
    std::strcpy(b.settings.saveFolder, folder.c_str());
    // The constructor bound the first folder, so the changed one has to be bound again before it
    // is used.
    ASSERT_TRUE(b.saver.bind(b.settings, "C:\\prog\\"));
    EXPECT_EQ(b.saver.nextSequentialName(), nullptr);
    EXPECT_STREQ(b.saver.message(), "write failed");
    // The message names the whole file it would have been.
    EXPECT_EQ(b.saver.failure().reason, ImageSaver::FailureReason::PathTooLong);
    EXPECT_EQ(b.saver.failure().path, folder + std::string(100, 'n') + "00000000.bmp");
}

TEST(SequentialName, ANameThatWouldLeaveTheSaveFolderIsRefused) {
    struct Row {
        const char* name;
        bool stays;
    };
    // Dots are refused only when they form the parent folder, so "..." and "..img" pass.
    // Separators of both kinds and the colon are refused wherever they stand, but a 0x5C that is
    // the second byte of a double-byte character is part of a letter and no separator.
    const Row rows[] = {
        {"img", true},
        {"a..b", true},
        {"..img", true},
        {"...", true},
        {"\x95\x5C", true},  // a double-byte character whose trail byte is 0x5C
        {"\x95\x5C\x95\x5C" "shot", true},
        {"..", false},
        {"..\\esc", false},
        {"../esc", false},
        {"sub\\img", false},
        {"sub/img", false},
        {"C:img", false},
        {"img:stream", false},
        {"\\\\server\\share\\img", false},
        {"\x95\x5C\\..\\x", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rule is checked on its own first, then through the saver, which has to apply it
        // before it gives out a name.
        EXPECT_EQ(SequenceNameStaysInFolder(row.name), row.stays);
        Bound b;
        std::strcpy(b.settings.sequenceName, row.name);
        // A number other than 0 shows that this refusal keeps it, where reaching the limit would
        // reset it.
        b.settings.sequenceNumber = 5;
        const char* name = b.saver.nextSequentialName();
        EXPECT_EQ(name != nullptr, row.stays);
        if (row.stays) continue;
        // Told as a failed save, with the name the system would not take; the number stays.
        EXPECT_STREQ(b.saver.message(), "write failed");
        EXPECT_EQ(b.saver.failure().reason, ImageSaver::FailureReason::InvalidName);
        // The path reported is the folder and the name as set, without digits or extension.
        EXPECT_EQ(b.saver.failure().path, std::string("C:\\shots\\") + row.name);
        EXPECT_EQ(b.settings.sequenceNumber, 5);
    }
}

TEST(SetFormat, FullRemembersThePartAndKeepRecallsIt) {
    // A full command stores the low part of the code as the remembered depth or slot of its type;
    // a keep command takes only the type and fills in what is remembered. So 0x14 in full
    // remembers 0x04 for BMP, and a later 0x10 that keeps comes out as 0x14.
    struct Step {
        const char* command;
        FormatCode code;
        bool full;
        // What the settings must hold after the step, including the parts of the other types,
        // which a command must leave alone.
        FormatCode current, bmp, png, slot;
    };
    // From the defaults: BMP 24 bit, remembered BMP 24, PNG 8 bit, JPEG slot 1.
    const Step steps[] = {
        {"40013 BMP 5-6-5", 0x14, true, 0x14, 0x04, 0x0C, 1},
        {"40016 PNG keeps its 8 bit", 0x20, false, 0x2C, 0x04, 0x0C, 1},
        {"40011 BMP recalls 5-6-5", 0x10, false, 0x14, 0x04, 0x0C, 1},
        {"40017 PNG 24", 0x20, true, 0x20, 0x04, 0x00, 1},
        {"40023 JPEG slot 3", 0x33, true, 0x33, 0x04, 0x00, 3},
        {"40012 BMP 24 leaves PNG alone", 0x10, true, 0x10, 0x00, 0x00, 3},
        {"40019 JPEG recalls slot 3", 0x30, false, 0x33, 0x00, 0x00, 3},
        {"40052 keep PNG", 0x20, false, 0x20, 0x00, 0x00, 3},
        {"type from the name, full: only the current code", 0x00, true, 0x00, 0x00, 0x00, 3},
        {"type from the name, keep: nothing", 0x00, false, 0x00, 0x00, 0x00, 3},
        {"40015 BMP 8", 0x1C, true, 0x1C, 0x0C, 0x00, 3},
    };
    // One saver runs through the steps in order, so each expected row builds on the ones before it
    // and the rows cannot be reordered freely.
    Bound b;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        b.saver.SetFormat(s.code, s.full);
        EXPECT_EQ(b.settings.currentFormat, s.current);
        EXPECT_EQ(b.settings.bmpDepth, s.bmp);
        EXPECT_EQ(b.settings.pngDepth, s.png);
        EXPECT_EQ(b.settings.jpegSlot, s.slot);
    }
}

TEST(FilterIndex, MapsBothWays) {
    Bound b;
    struct ToIndex {
        FormatCode current;
        int index;
    };
    // The type part of the code decides and the depth or slot does not matter. Code 0x00, type
    // from the name, shows the BMP filter, in line with the .bmp names it gives to sequential
    // saves.
    for (const ToIndex& c : {ToIndex{0x10, 1}, {0x14, 1}, {0x1C, 1}, {0x00, 1}, {0x20, 2}, {0x2C, 2}, {0x30, 3},
                             {0x33, 3}}) {
        SCOPED_TRACE(int(c.current));
        b.settings.currentFormat = c.current;
        EXPECT_EQ(b.saver.filterIndexForCurrentFormat(), c.index);
    }
    b.settings.bmpDepth = 0x08;
    b.settings.pngDepth = 0x00;
    b.settings.jpegSlot = 2;
    struct ToFormat {
        int index;
        FormatCode code;
    };
    // Filters 1 to 3 join the type with its remembered part, so index 1 gives 0x10 | 0x08 = 0x18.
    // Index 4, all files, gives 0x00, and so do 0 and 5, which are outside the list.
    for (const ToFormat& c : {ToFormat{1, 0x18}, {2, 0x20}, {3, 0x32}, {4, 0x00}, {0, 0x00}, {5, 0x00}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(b.saver.formatForFilterIndex(c.index), c.code);
    }
    // Every code a format command sets comes back from its own filter index.
    for (FormatCode code : {0x10, 0x14, 0x18, 0x1C, 0x20, 0x2C, 0x30, 0x31, 0x32, 0x33}) {
        SCOPED_TRACE(int(code));
        // The full form is needed for the way back: 0x1C maps to index 1, which holds no depth,
        // and the 0x0C comes back from the remembered BMP part.
        b.saver.SetFormat(code, true);
        EXPECT_EQ(b.saver.formatForFilterIndex(b.saver.filterIndexForCurrentFormat()), code);
    }
}

TEST(FilterText, IsTheFourPairsWithTheirZerosAndAFinalZero) {
    ImageSaver saver;
    saver.addStandardFilters();
    const char expected[] =
        "Bitmap Files (*.bmp)\0*.bmp\0PNG Files (*.png)\0*.png\0JPEG Files (*.jpg)\0*.jpg;*.jpeg\0"
        "All Files (*.*)\0*.*\0";
    const std::size_t length = sizeof expected - 1;  // without the literal's own terminator
    EXPECT_EQ(saver.filterLength(), length);
    // The text contains zeros, so it is compared by length; a string comparison would stop after
    // the first label.
    EXPECT_EQ(std::memcmp(saver.filterText(), expected, length), 0);
    EXPECT_EQ(saver.filterText()[length], '\0') << "the list ends with an empty string";

    // A pair that would eat the final zero is refused whole.
    ImageSaver full;
    // The label, its zero, the three bytes of "*.x" and their zero would fill exactly kFilterSize
    // bytes and leave no room for the closing zero.
    const std::string big(ImageSaver::kFilterSize - 5, 'x');
    EXPECT_FALSE(full.addFilter(big.c_str(), "*.x"));
    EXPECT_EQ(full.filterLength(), 0u);
    // One byte shorter is the longest pair that fits: it uses kFilterSize - 1 bytes and the last
    // one closes the list.
    EXPECT_TRUE(full.addFilter(std::string(ImageSaver::kFilterSize - 6, 'x').c_str(), "*.x"));
    EXPECT_EQ(full.filterLength(), ImageSaver::kFilterSize - 1);
    EXPECT_EQ(full.filterText()[ImageSaver::kFilterSize - 1], '\0');
}

TEST(Bind, KeepsTheNumberAndFallsBackToTheProgramFolder) {
    Settings s;
    s.resetToFirstRun("C:\\prog\\");
    std::strcpy(s.saveFolder, "D:\\gone\\");
    s.sequenceNumber = 42;
    // Set on purpose, to show that binding does not act on it.
    s.resetSequenceAtStart = 1;
    ImageSaver saver;
    std::vector<std::string> entered;
    // Records each folder tried and refuses just the missing one, so both the fallback and its
    // order can be checked.
    saver.services.enterFolder = [&](const char* f) {
        entered.push_back(f);
        return std::strcmp(f, "D:\\gone\\") != 0;
    };
    saver.services.loadString = FakeText;
    // False reports that the wanted folder was not used; the saver is bound all the same, now to
    // the program folder, and the settings are rewritten to match.
    EXPECT_FALSE(saver.bind(s, "C:\\prog\\"));
    // The reset belongs to the start; binding again after the dialog's OK keeps what it held.
    EXPECT_EQ(s.sequenceNumber, 42);
    EXPECT_STREQ(saver.message(), "missing D:\\gone\\, using C:\\prog\\");
    EXPECT_STREQ(s.saveFolder, "C:\\prog\\");
    EXPECT_STREQ(saver.folderPart(), "C:\\prog\\");
    EXPECT_STREQ(saver.fileNamePart(), "");
    // The wanted folder is tried first and the program folder once after it.
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[1], "C:\\prog\\");

    // A folder given without its final separator is the folder itself.
    s.resetSequenceAtStart = 0;
    s.sequenceNumber = 7;
    std::strcpy(s.saveFolder, "C:\\shots");
    EXPECT_TRUE(saver.bind(s, "C:\\prog\\"));
    EXPECT_EQ(s.sequenceNumber, 7);
    EXPECT_STREQ(saver.fullPath(), "C:\\shots\\");
    EXPECT_STREQ(saver.folderPart(), "C:\\shots\\");
}

TEST(SplitPath, CutsAfterTheLastSeparatorButNotInsideADoubleByteCharacter) {
    // "\x95\x5C" is one cp932 character whose second byte is the backslash code.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // A colon ends the folder part too, so "C:img.bmp" splits after the drive. In the last row the
    // 0x5C belongs to the character begun by 0x95, so the cut stays after "d" and its backslash
    // and the character goes whole into the name.
    const Case cases[] = {
        {"C:\\shots\\img0001.png", "C:\\shots\\", "img0001.png"},
        {"C:\\shots\\", "C:\\shots\\", ""},
        {"C:img.bmp", "C:", "img.bmp"},
        {"img.bmp", "", "img.bmp"},
        {"/tmp/a/b.jpg", "/tmp/a/", "b.jpg"},
        {"C:\\\x95\x5C\\a.png", "C:\\\x95\x5C\\", "a.png"},
        {"C:\\d\\\x95\x5C.png", "C:\\d\\", "\x95\x5C.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char folder[ImageSaver::kPathSize], name[ImageSaver::kPathSize];
        SplitPath(c.path, folder, name);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_TRUE(EndsWithSeparator("C:\\a\\"));
    // The last byte is 0x5C, yet it is the trail byte of a character, so a separator would still
    // have to be added.
    EXPECT_FALSE(EndsWithSeparator("C:\\\x95\x5C"));
    EXPECT_FALSE(EndsWithSeparator(""));
}

// Real files in a folder of our own.
class SaveToDisk : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("zel_saver_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The folder ends in the platform's own separator, so a file name can be appended
        // directly.
        folder_ = dir_.string() + static_cast<char>(fs::path::preferred_separator);
        settings.resetToFirstRun(folder_.c_str());
        settings.resetSequenceAtStart = 0;
        saver.services.loadString = FakeText;
        // Says yes even to a folder that does not exist, which lets a test bind to one and see the
        // write itself fail. The file check and the image writer are not replaced, so they work on
        // the real disk.
        saver.services.enterFolder = [](const char*) { return true; };
        ASSERT_TRUE(saver.bind(settings, folder_.c_str()));
        // 5 pixels of 3 bytes are padded to 16 per row, so the image saved as a 24-bit BMP takes
        // 14 + 40 + 3 * 16 = 102 bytes.
        image.adopt(ImageCreate24(5, 3));
        ASSERT_FALSE(image.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return folder_ + name; }
    // The directory iterator gives no set order, so the names are sorted for comparison.
    // Subfolders are listed as well.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string head(const std::string& name, std::size_t n) const {
        std::ifstream in(path(name), std::ios::binary);
        std::string bytes(n, '\0');
        in.read(bytes.data(), std::streamsize(n));
        // A file shorter than n gives a shorter string, so tests check the size before they index
        // into it.
        bytes.resize(std::size_t(in.gcount()));
        return bytes;
    }
    void touch(const std::string& name, const std::string& bytes = "old") {
        // The temporary stream closes at the end of the statement, so the bytes are on disk when
        // the saver looks.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    fs::path dir_;
    std::string folder_;
    // The saver works on this object and moves its number on. It is declared before the saver, so
    // it is destroyed after it.
    Settings settings;
    ImageSaver saver;
    ImageBuffer image;
};

TEST_F(SaveToDisk, ASequenceNameWithAParentFolderWritesNothingAnywhere) {
    for (const char* name : {"../esc", "..\\esc"}) {
        SCOPED_TRACE(name);
        std::strcpy(settings.sequenceName, name);
        EXPECT_FALSE(saver.saveSequential(image));
        EXPECT_EQ(saver.failure().reason, ImageSaver::FailureReason::InvalidName);
        EXPECT_TRUE(files().empty());
        // The parent of the test's folder is where the name would have led, so it is checked as
        // well.
        EXPECT_FALSE(fs::exists(dir_.parent_path() / "esc0000.bmp"));
    }
}

TEST_F(SaveToDisk, LastNumberSavesThenTheLimitSavesNothing) {
    settings.sequenceNumber = 9999;
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_EQ(files(), std::vector<std::string>{"img9999.bmp"});
    // The number moves one past the last that fits, and the limit is reported by the next save,
    // not by this one.
    EXPECT_EQ(settings.sequenceNumber, 10000);
    EXPECT_STREQ(saver.fileNamePart(), "img9999.bmp");
    EXPECT_EQ(saver.savedNotice(), "saved img9999.bmp");

    EXPECT_FALSE(saver.saveSequential(image));
    EXPECT_STREQ(saver.message(), "limit 10000 reached");
    // After the report the sequence starts again from 0, so a further attempt could succeed.
    EXPECT_EQ(settings.sequenceNumber, 0);
    EXPECT_EQ(files().size(), 1u);
    EXPECT_STREQ(saver.fileNamePart(), "img9999.bmp") << "the last saved file is still the last one";
}

TEST_F(SaveToDisk, ExistingPngTakesTheNumberAndOverwriteReplaces) {
    touch("img0000.png");
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_EQ(files(), (std::vector<std::string>{"img0000.png", "img0001.bmp"}));
    EXPECT_EQ(settings.sequenceNumber, 2);

    // The number stands at 2 after the save above, so this file sits exactly where the next image
    // goes.
    touch("img0002.bmp", "not an image");
    settings.overwriteExisting = 1;
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_EQ(head("img0002.bmp", 2), "BM");
    // The exact size shows that the old content was replaced.
    EXPECT_EQ(fs::file_size(path("img0002.bmp")), 14u + 40u + 3u * 16u);
    EXPECT_EQ(settings.sequenceNumber, 3);
}

TEST_F(SaveToDisk, FailedWriteShowsTheMessageKeepsTheNumberAndLeavesNoFile) {
    // A save folder that is gone after the bind: the system refuses the name.
    std::strcpy(settings.saveFolder, path("gone/").c_str());
    // Binding succeeds although the folder is not there, because the fake enterFolder accepts it;
    // the failure then comes from the write.
    ASSERT_TRUE(saver.bind(settings, folder_.c_str()));
    settings.sequenceNumber = 5;
    EXPECT_FALSE(saver.saveSequential(image));
    EXPECT_STREQ(saver.message(), "write failed");
    EXPECT_EQ(settings.sequenceNumber, 5);
    // Binding set the path to the bare folder, and a failed save must leave it so.
    EXPECT_STREQ(saver.fullPath(), path("gone/").c_str()) << "the last saved path is not the failed one";
    EXPECT_TRUE(files().empty());
    // The system's reason is kept for the message.
    EXPECT_EQ(saver.failure().path, path("gone/img0005.bmp"));
    EXPECT_EQ(saver.failure().reason, ImageSaver::FailureReason::System);
    EXPECT_NE(saver.failure().systemCode, 0u) << "the system said why";

    // Nothing captured: no file either, and the number stays.
    ImageBuffer empty;
    // The good folder is bound again, so that the empty buffer is the only reason left for the
    // next failure.
    std::strcpy(settings.saveFolder, folder_.c_str());
    ASSERT_TRUE(saver.bind(settings, folder_.c_str()));
    EXPECT_FALSE(saver.saveSequential(empty));
    EXPECT_EQ(settings.sequenceNumber, 5);
    EXPECT_TRUE(files().empty());
}

TEST_F(SaveToDisk, SaveAsAllFilesTakesTheTypeFromTheName) {
    // The upper-case extension also checks that the type is recognised whatever its case.
    ASSERT_TRUE(saver.saveChosen(image, path("shot.PNG").c_str(), kFilterIndexAll));
    EXPECT_EQ(settings.currentFormat, 0x00);
    const std::string png = head("shot.PNG", 26);
    // The PNG signature takes 8 bytes, the chunk's length and type 8 and the two sides 8 more,
    // which puts the bit depth at byte 24 and the colour type at 25.
    ASSERT_EQ(png.size(), 26u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png[24], 1) << "bit depth: the black image's one colour needs one bit per pixel";
    EXPECT_EQ(png[25], 3) << "palette colour type: a save by name writes 8-bit PNG";
    EXPECT_STREQ(saver.fileNamePart(), "shot.PNG");

    // Later sequential saves end in .bmp and are 24-bit BMP files.
    ASSERT_TRUE(saver.saveSequential(image));
    const std::string bmp = head("img0000.bmp", 30);
    ASSERT_EQ(bmp.size(), 30u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The low byte of biBitCount: 14 bytes of file header and offset 14 in the info header.
    EXPECT_EQ(bmp[28], 24);

    // A name whose type is not recognised is no image.
    EXPECT_FALSE(saver.saveChosen(image, path("shot.gif").c_str(), kFilterIndexAll));
    EXPECT_STREQ(saver.message(), "write failed");
    EXPECT_FALSE(fs::exists(path("shot.gif")));
    // The refused name does not replace the last file that was really saved.
    EXPECT_STREQ(saver.fileNamePart(), "img0000.bmp");
}

TEST_F(SaveToDisk, SaveAsFilterSetsTheFormatFromTheRememberedPart) {
    // The first-run PNG part is 8 bit, so setting 24 bit here shows that the filter uses the
    // remembered value and not a fixed one.
    settings.pngDepth = 0x00;
    ASSERT_TRUE(saver.saveChosen(image, path("wide.png").c_str(), kFilterIndexPng));
    EXPECT_EQ(settings.currentFormat, 0x20);
    EXPECT_EQ(saver.filterIndex, kFilterIndexPng);
    EXPECT_EQ(head("wide.png", 26)[25], 2) << "24-bit RGB colour type";
    EXPECT_EQ(saver.filterIndexForCurrentFormat(), kFilterIndexPng);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST_F(SaveToDisk, AnyEntryOfTheNextNameTakesTheNumber) {
    // A folder (or a file that cannot be opened) named like the next image: a check that only
    // opens files saw it free, and every sequential save then failed on it.
    fs::create_directories(path("img0000.bmp"));
    // The second folder has the extension of another type, so the check for any kind of entry is
    // seen to cover the other types too.
    fs::create_directories(path("img0001.png"));
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_STREQ(saver.fileNamePart(), "img0002.bmp");
    EXPECT_EQ(settings.sequenceNumber, 3);
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_STREQ(saver.fileNamePart(), "img0003.bmp");
}

TEST_F(SaveToDisk, RunningOutOfMemoryInTheConversionFailsTheSaveNotTheProgram) {
    // Stands in for the whole conversion and write, and throws the way a failed allocation would.
    // The exception must end inside the saver as an ordinary failed save.
    saver.services.writeImage = [](ImageBuffer&, const char*, FormatCode) -> bool { throw std::bad_alloc(); };
    settings.sequenceNumber = 7;
    EXPECT_FALSE(saver.saveSequential(image));
    EXPECT_STREQ(saver.message(), "write failed");
    EXPECT_EQ(settings.sequenceNumber, 7);
    EXPECT_EQ(saver.failure().reason, ImageSaver::FailureReason::OutOfMemory);
    // The Save As path has to catch it as well as the sequential one.
    EXPECT_FALSE(saver.saveChosen(image, path("chosen.png").c_str(), kFilterIndexPng));
    EXPECT_STREQ(saver.message(), "write failed");
    EXPECT_TRUE(files().empty());
}

TEST(LeftoverOfSave, IsTheTemporaryNameOfASequentialImageOnly) {
    struct Row { const char* name; bool leftover; };
    // A temporary name is the image's name with the last letter of the extension replaced by a
    // tilde, so img0084.bmp becomes img0084.bm~. The match ignores case, and it wants the base
    // name, at least one digit and nothing else before the extension.
    const Row rows[] = {
        {"img0084.bm~", true}, {"img0012.pn~", true}, {"img0211.jp~", true}, {"IMG7.BM~", true},
        {"img0084.bmp", false}, {"img0084.png", false},      // images
        {"img.bm~", false}, {"img00a1.bm~", false},           // no number, not only digits
        {"shot0001.bm~", false}, {"img0001.gi~", false},      // another base name, not an image
        {"img0001.bm~~", false}, {"img0001.bmp~", false}, {"zel_setting.bi~", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsLeftoverOfSave(row.name, "img"), row.leftover);
    }
}

// What a killed save left: a temporary file of the number it was writing. The next save into the
// folder takes that number (it holds no image) and clears every such leftover, whatever its type.
TEST_F(SaveToDisk, TemporaryFilesLeftByAKilledSaveTakeNoNumberAndGo) {
    touch("img0000.bmp");
    // Much larger than the image to come, so the size check below would notice any of it left in
    // the new file.
    touch("img0001.bm~", std::string(4096, 'x'));
    // Leftovers of numbers and types other than the one being saved; the save must clear them too.
    touch("img0003.pn~");
    touch("img0007.jp~");
    touch("notes.bm~");  // not ours
    settings.sequenceNumber = 0;
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_STREQ(saver.fileNamePart(), "img0001.bmp");
    EXPECT_EQ(files(), (std::vector<std::string>{"img0000.bmp", "img0001.bmp", "notes.bm~"}));
    EXPECT_EQ(fs::file_size(path("img0001.bmp")), 14u + 40u + 3u * 16u);

    // A Save As into the folder clears them too (once a run per folder: none come back meanwhile).
    touch("img0009.pn~");
    ASSERT_TRUE(saver.saveChosen(image, path("chosen.png").c_str(), kFilterIndexPng));
    EXPECT_TRUE(fs::exists(path("img0009.pn~"))) << "swept once for this folder already";
    const std::string other = path("other");
    fs::create_directories(other);
    // A leftover in a folder not yet visited; the first save there has to remove it.
    std::ofstream(other + "/img0002.jp~") << "half";
    ASSERT_TRUE(saver.saveChosen(image, (other + "/chosen.png").c_str(), kFilterIndexPng));
    EXPECT_FALSE(fs::exists(other + "/img0002.jp~"));
    // Back in the first folder: not read again.
    ASSERT_TRUE(saver.saveChosen(image, path("again.png").c_str(), kFilterIndexPng));
    EXPECT_TRUE(fs::exists(path("img0009.pn~")));
}

// Paths of 255 to 259 bytes: the longest the system takes is 259 (MAX_PATH with its terminator).
// The temporary name must not be longer than the target, or every such save fails.
TEST_F(SaveToDisk, PathsUpToTheSystemLimitSaveAndLeaveOnlyTheImage) {
    // A folder deep enough that "<folder>img####.bmp" is about 255 bytes; each part stays short.
    std::string deep = folder_;
    // The loop adds parts of 51 bytes until the folder has at least 184 bytes. Started from a
    // shorter folder it stops at 234 at most, which leaves a prefix of 13 to 67 bytes for the
    // totals below, inside the range asserted there.
    const char separator = static_cast<char>(fs::path::preferred_separator);
    while (deep.size() + 60 + 11 < 255) deep += std::string(50, 'd') + separator;
    fs::create_directories(deep);
    for (std::size_t total = 255; total <= 259; ++total) {
        SCOPED_TRACE("path of " + std::to_string(total) + " bytes");
        // Sequential: name "<prefix>0000.bmp" with a prefix that makes the path exactly total bytes.
        const std::size_t prefix = total - deep.size() - 8;
        ASSERT_GE(prefix, 1u);
        ASSERT_LE(prefix, 100u);
        std::strcpy(settings.saveFolder, deep.c_str());
        // Each length has its own letter, 'a' for 255 up to 'e' for 259, so the files never take
        // each other's numbers or names.
        const std::string name(prefix, char('a' + total - 255));
        std::strcpy(settings.sequenceName, name.c_str());
        settings.sequenceNumber = 0;
        // The Save As at the end of each round leaves PNG as the current format, so BMP is set
        // again.
        settings.currentFormat = kFormatBmp | kDepth24;
        ASSERT_TRUE(saver.bind(settings, folder_.c_str()));
        ASSERT_TRUE(saver.saveSequential(image)) << saver.message();
        const std::string saved = deep + name + "0000.bmp";
        EXPECT_EQ(std::strlen(saver.fullPath()), total);
        EXPECT_STREQ(saver.fullPath(), saved.c_str());
        EXPECT_EQ(settings.sequenceNumber, 1) << "the number moves on";

        // Save As to a path of the same length, replacing the file just written.
        ASSERT_TRUE(saver.saveChosen(image, saved.c_str(), kFilterIndexPng));
        std::ifstream in(saved, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        // The first byte of a PNG file is 0x89; the letters follow it.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    }
    // Only the images are left: no temporary file beside any of them.
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(deep)) {
        ++entries;
        EXPECT_EQ(e.path().extension().string(), ".bmp") << e.path().filename().string();
    }
    // One file for each of the five lengths, since each Save As replaced the sequential image of
    // its round.
    EXPECT_EQ(entries, 5u);
}

}  // namespace
}  // namespace zel
