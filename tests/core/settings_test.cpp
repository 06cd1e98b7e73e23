/*
 * Exercises the settings record from the outside: the layout of its 568-byte image, the first-run
 * defaults, reading and writing the file, and the repair of bad values. Most tests take a record
 * from Defaults() or NoDefaultValues(), turn it into bytes with ImageOf(), patch bytes at literal
 * offsets, pass them to decode() or read(), and compare the resulting image with the expected one.
 * The file tests each work in their own TempDir, which removes its folder afterwards. The last
 * test feeds thousands of randomly damaged images through the same path and checks each accepted
 * record with ExpectUsable().
 */
#include "settings/settings.h"

#include "shell/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace zel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Offsets are written out here as literals, independently of the program's own table, so a
// wrong offset there cannot be mirrored by the test.

void Put32(Bytes& b, std::size_t at, int32_t value) {
    // The shifts work on the unsigned value, so negative numbers split into their two's complement
    // bytes: -1 becomes FF FF FF FF.
    const auto v = static_cast<uint32_t>(value);
    // The low byte goes first: 300 is 0x012C and is stored as 2C 01 00 00. The buffer is not
    // grown, so at + 3 must already be a valid index.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The reverse of Put32. Each byte is widened to uint32_t before it is shifted, because a plain
// uint8_t would be promoted to int and a top byte of 0x80 or more would not fit after << 24.
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

// Row names built with a stream: GCC 12's -Wrestrict misreads chains of string +.
template <typename... Parts>
std::string Name(const Parts&... parts) {
    // Parts are streamed as they are, so a uint8_t would come out as a character. Callers wrap
    // such values in int{...} to get a number in the row name.
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// Copies the fixed-size image into a vector, which the tests can then patch, cut or extend without
// touching the record.
Bytes ImageOf(const Settings& s) {
    const Settings::FileImage image = s.encode();
    return Bytes(image.begin(), image.end());
}

::testing::AssertionResult SameRecord(const Settings& a, const Settings& b) {
    // Works on the encoded form, so a difference is reported as a file offset that can be looked
    // up in the layout tables below. Whatever encode() does not write is not compared here.
    const Bytes x = ImageOf(a), y = ImageOf(b);
    // This form of std::mismatch takes no end for y and needs y to be at least as long as x. Both
    // come from the same fixed-size image type, so the lengths agree.
    const auto diff = std::mismatch(x.begin(), x.end(), y.begin());
    if (diff.first != x.end()) {
        return ::testing::AssertionFailure()
               << "records differ at file offset " << (diff.first - x.begin()) << ": "
               << int{*diff.first} << " vs " << int{*diff.second};
    }
    // The image has room for eight tag bytes only. Comparing the whole member also covers what
    // follows them, such as the terminator.
    if (std::memcmp(a.versionTag, b.versionTag, sizeof a.versionTag) != 0) {
        return ::testing::AssertionFailure() << "versionTag differs";
    }
    return ::testing::AssertionSuccess();
}

// A unique folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // Shared by all objects in the process, so two folders made within the same clock tick
        // still get different names. The time stamp separates one run from the next.
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = fs::temp_directory_path() /
                ("zel_settings_test_" + std::to_string(stamp) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code the filesystem calls report failure instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        // A test may have taken the write permission away from the folder, and then its entries
        // could not be deleted. The owner's rights are therefore added back before the removal.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    // A copy would hold the same path, and the first of the two to be destroyed would delete the
    // folder under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    // The file name is spelled out here, so the tests also pin down the name that read() and
    // write() derive from the folder.
    fs::path file() const { return path_ / "zel_setting.bin"; }
    // The program folder as the program passes it: ending in the separator.
    std::string folder() const { return (path_ / "").string(); }

private:
    fs::path path_;
};

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failure
// ends the helper and marks the test as failed, but the caller goes on.
void WriteBytes(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << p;
}

Bytes ReadBytes(const fs::path& p) {
    // Binary mode keeps Windows from translating line ends. A file that cannot be opened yields an
    // empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Settings Defaults(const char* folder = "C:\\zel\\") {
    Settings s;
    // Sets the fields to their first-run values, with the folder as saveFolder. The version tag
    // stays as the constructor left it, since resetToFirstRun() does not touch it.
    s.resetToFirstRun(folder);
    return s;
}

// Every field valid and different from its default.
Settings NoDefaultValues() {
    // Starting from the defaults supplies the version tag, without which the image would be
    // refused on reading. The values below must stay inside the ranges checked further down, or a
    // round trip would change them.
    Settings s = Defaults();
    s.magnifierSnap = 1;
    s.magnifierShown = 0;
    s.toolPanelShown = 0;
    s.dragThreshold = 7;
    s.gridSize = 16;
    s.drawShadow = 0;
    s.minimizeAfterCopy = 0;
    s.autoSelectOnDoubleClick = 0;
    s.trayMode = 1;
    s.frameWidth = 3;
    s.grabOutside = 30;
    s.grabInside = 9;
    s.frameColors.frameColor = 0x00123456;
    s.frameColors.frameBackColor = 0x00654321;
    s.frameColors.fixedFrameColor = 0x00ABCDEF;
    s.frameColors.fixedFrameBackColor = 0x00FEDCBA;
    // The defaults are 80, 60, 40 and 20, so each slot differs from its own default.
    const int32_t qualities[] = {95, 75, 55, 5};
    std::copy(std::begin(qualities), std::end(qualities), s.jpegQuality);
    s.magnifierRadius = 20;
    s.magnification = 5;
    s.noticeTicks = 9;
    // This number depends on the next line: with 6 digits the limit is 1000000 and it is kept, but
    // with the default 4 digits the limit is 10000 and decoding would turn it into 0.
    s.sequenceNumber = 123456;
    s.sequenceDigits = 6;
    s.overwriteExisting = 1;
    s.resetSequenceAtStart = 0;
    std::strcpy(s.sequenceName, "shot");
    std::strcpy(s.saveFolder, "D:\\pictures\\");
    s.currentFormat = 0x2C;
    s.bmpDepth = 0x08;
    s.pngDepth = 0x00;
    s.jpegSlot = 3;
    s.reserved[0] = 0x11;
    s.reserved[1] = 0x22;
    s.reserved[2] = 0x33;
    // Inverts the default pattern: buttons 0, 3, 6, 11, 17 and 19 go off and the other fourteen go
    // on.
    for (std::size_t i = 0; i < 20; ++i) s.panelButtons[i] = s.panelButtons[i] ? 0 : 1;
    s.panelCorner = 2;
    return s;
}

// The writer's temporary file beside the settings file.
fs::path TemporaryOf(const TempDir& dir) { return AtomicFile::TemporaryPath(dir.file().string().c_str()); }

// ---------------------------------------------------------------------------------------------
// Layout

struct IntAt {
    const char* name;
    std::size_t offset;
    // Returns a reference, so the same row can both set the field and read it back for the
    // comparison.
    int32_t& (*field)(Settings&);
};

// A lambda without captures converts to the plain function pointer that IntAt holds. The macro is
// needed for the table alone and is undefined right after it.
#define ZEL_AT(member) [](Settings& s) -> int32_t& { return s.member; }
// Holds the single 32-bit fields. The two arrays, the texts and the one-byte fields are not
// listed, and the test below handles them separately.
const IntAt kIntsAt[] = {
    {"magnifierSnap", 8, ZEL_AT(magnifierSnap)},
    {"magnifierShown", 12, ZEL_AT(magnifierShown)},
    {"toolPanelShown", 16, ZEL_AT(toolPanelShown)},
    {"dragThreshold", 20, ZEL_AT(dragThreshold)},
    {"gridSize", 24, ZEL_AT(gridSize)},
    {"drawShadow", 28, ZEL_AT(drawShadow)},
    {"minimizeAfterCopy", 32, ZEL_AT(minimizeAfterCopy)},
    {"autoSelectOnDoubleClick", 36, ZEL_AT(autoSelectOnDoubleClick)},
    {"trayMode", 40, ZEL_AT(trayMode)},
    {"frameWidth", 44, ZEL_AT(frameWidth)},
    {"grabOutside", 48, ZEL_AT(grabOutside)},
    {"grabInside", 52, ZEL_AT(grabInside)},
    {"frameColor", 56, ZEL_AT(frameColors.frameColor)},
    {"frameBackColor", 60, ZEL_AT(frameColors.frameBackColor)},
    {"fixedFrameColor", 64, ZEL_AT(frameColors.fixedFrameColor)},
    {"fixedFrameBackColor", 68, ZEL_AT(frameColors.fixedFrameBackColor)},
    {"magnifierRadius", 88, ZEL_AT(magnifierRadius)},
    {"magnification", 92, ZEL_AT(magnification)},
    {"noticeTicks", 96, ZEL_AT(noticeTicks)},
    {"sequenceNumber", 100, ZEL_AT(sequenceNumber)},
    {"sequenceDigits", 104, ZEL_AT(sequenceDigits)},
    {"overwriteExisting", 108, ZEL_AT(overwriteExisting)},
    {"resetSequenceAtStart", 112, ZEL_AT(resetSequenceAtStart)},
    {"panelCorner", 564, ZEL_AT(panelCorner)},
};
#undef ZEL_AT

TEST(SettingsLayout, EveryFieldIsWrittenAtItsOffset) {
    // Distinct values everywhere (no range applies to encoding), then every byte is accounted for.
    Settings s;
    int32_t next = 0x01020304;
    // Adds before returning, so the first value handed out is 0x02030405. The four bytes within a
    // value all differ, which exposes a wrong byte order as well as a swapped field. The 48 calls
    // end at 0x31323334, well inside int32_t.
    auto distinct = [&next] { return next += 0x01010101; };
    for (const IntAt& f : kIntsAt) f.field(s) = distinct();
    for (int32_t& q : s.jpegQuality) q = distinct();
    for (int32_t& b : s.panelButtons) b = distinct();
    // Runs from 1 to 101 and so contains no zero: the full width has to be written, not just a
    // terminated string.
    for (std::size_t i = 0; i < sizeof s.sequenceName; ++i) s.sequenceName[i] = static_cast<char>(i + 1);
    // Counts down from 255, reaches 0 at index 255 and wraps to 255 again. The four bytes after
    // that zero must still appear in the image, so an encoder that stopped at the terminator would
    // fail.
    for (std::size_t i = 0; i < sizeof s.saveFolder; ++i) s.saveFolder[i] = static_cast<char>(255 - i);
    s.currentFormat = 0xA1;
    s.bmpDepth = 0xA2;
    s.pngDepth = 0xA3;
    s.jpegSlot = 0xA4;
    s.reserved[0] = 0xB1;
    s.reserved[1] = 0xB2;
    s.reserved[2] = 0xB3;

    const Bytes image = ImageOf(s);
    ASSERT_EQ(image.size(), 568u);
    std::vector<int> covered(568, 0);
    // Counts how often each file offset is claimed by a field; the last loop of the test needs
    // every count to be exactly one.
    auto cover = [&covered](std::size_t at, std::size_t width) {
        for (std::size_t i = at; i < at + width; ++i) ++covered[i];
    };

    // The length is given explicitly because the tag in the image has no terminator: the first
    // field follows directly at offset 8.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), 8), "ver_0_87");
    cover(0, 8);
    for (const IntAt& f : kIntsAt) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(Get32(&image[f.offset]), f.field(s));
        cover(f.offset, 4);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "jpegQuality " << i);
        EXPECT_EQ(Get32(&image[72 + 4 * i]), s.jpegQuality[i]);
        cover(72 + 4 * i, 4);
    }
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(::testing::Message() << "panelButtons " << i);
        EXPECT_EQ(Get32(&image[484 + 4 * i]), s.panelButtons[i]);
        cover(484 + 4 * i, 4);
    }
    // The texts are packed without padding: 116 + 101 = 217 is where the folder starts, and 217 +
    // 260 = 477 is where the one-byte fields start. The folder and what follows it up to 484 are
    // thus not aligned to four bytes.
    EXPECT_EQ(0, std::memcmp(&image[116], s.sequenceName, 101));
    cover(116, 101);
    EXPECT_EQ(0, std::memcmp(&image[217], s.saveFolder, 260));
    cover(217, 260);
    const uint8_t bytes[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(image[477 + i], bytes[i]) << "offset " << 477 + i;
        cover(477 + i, 1);
    }
    // A count of 0 would be a gap and a count of 2 an overlap. The widths add up: 8 for the tag,
    // 96 for the 24 single integers, 16 and 80 for the arrays, 101 and 260 for the texts and 7 for
    // the single bytes make 568.
    for (std::size_t i = 0; i < covered.size(); ++i) EXPECT_EQ(covered[i], 1) << "offset " << i;
}

TEST(SettingsLayout, EachFieldIsReadFromItsOffset) {
    // One field changed at a time in a valid file: exactly that field takes the new value.
    struct Row {
        const char* name;
        std::size_t offset;
        int32_t value;
    };
    // Each value has to be valid as well as new, because decode() would replace an invalid one and
    // the image comparison would fail. For example 4321 passes as sequenceNumber since the default
    // 4 digits allow up to 10000.
    const Row rows[] = {
        {"magnifierSnap", 8, 1},         {"magnifierShown", 12, 0},
        {"toolPanelShown", 16, 0},       {"dragThreshold", 20, 9},
        {"gridSize", 24, 33},            {"drawShadow", 28, 0},
        {"minimizeAfterCopy", 32, 0},    {"autoSelectOnDoubleClick", 36, 0},
        {"trayMode", 40, 1},             {"frameWidth", 44, 5},
        {"grabOutside", 48, 40},         {"grabInside", 52, 20},
        {"frameColor", 56, 0x00010203},  {"frameBackColor", 60, 0x00040506},
        {"fixedFrameColor", 64, 0x00070809}, {"fixedFrameBackColor", 68, 0x000A0B0C},
        {"jpegQuality 0", 72, 99},       {"jpegQuality 1", 76, 98},
        {"jpegQuality 2", 80, 97},       {"jpegQuality 3", 84, 96},
        {"magnifierRadius", 88, 30},     {"magnification", 92, 7},
        {"noticeTicks", 96, 12},         {"sequenceNumber", 100, 4321},
        {"sequenceDigits", 104, 7},      {"overwriteExisting", 108, 1},
        {"resetSequenceAtStart", 112, 0}, {"panelButtons 0", 484, 0},
        {"panelButtons 1", 488, 1},      {"panelButtons 10", 524, 1},
        {"panelButtons 19", 560, 0},     {"panelCorner", 564, 4},
    };
    const Settings base = Defaults();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes image = ImageOf(base);
        // A row that repeats the default would pass even if decode() ignored the field, so such a
        // row is reported as an error in the table.
        ASSERT_NE(Get32(&image[row.offset]), row.value) << "row must change the field";
        Put32(image, row.offset, row.value);
        Settings r = base;
        ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
        // Comparing the whole image proves two things at once: the new value was taken over, and
        // no other field moved.
        EXPECT_EQ(ImageOf(r), image);
    }

    // The byte fields and the texts the same way.
    Bytes image = ImageOf(base);
    // The first four are accepted values for offsets 477 to 480. The last three go to the reserved
    // bytes, which must come through unchanged whatever they hold.
    const uint8_t bytes[] = {0x33, 0x04, 0x00, 0x02, 0x7E, 0x7F, 0x80};
    std::copy(std::begin(bytes), std::end(bytes), image.begin() + 477);
    // The count of 5 includes the terminator, as does the 8 for the folder on the next line.
    std::memcpy(&image[116], "name", 5);
    std::memcpy(&image[217], "E:\\out\\", 8);
    Settings r = base;
    ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
    EXPECT_EQ(r.currentFormat, 0x33);
    EXPECT_EQ(r.bmpDepth, 0x04);
    EXPECT_EQ(r.pngDepth, 0x00);
    EXPECT_EQ(r.jpegSlot, 0x02);
    EXPECT_EQ(r.reserved[0], 0x7E);
    EXPECT_EQ(r.reserved[1], 0x7F);
    EXPECT_EQ(r.reserved[2], 0x80);
    EXPECT_STREQ(r.sequenceName, "name");
    EXPECT_STREQ(r.saveFolder, "E:\\out\\");
}

TEST(SettingsLayout, FrameColorsTravelAsOneGroup) {
    // The selection reads the group as a whole; copying it keeps all four, in their own fields.
    Settings s;
    // Filled by position, so this also fixes the order in which the four members are declared.
    s.frameColors = {1, 2, 3, 4};
    const FrameColors copy = s.frameColors;
    EXPECT_EQ(copy.frameColor, 1);
    EXPECT_EQ(copy.frameBackColor, 2);
    EXPECT_EQ(copy.fixedFrameColor, 3);
    EXPECT_EQ(copy.fixedFrameBackColor, 4);
}

TEST(SettingsDefaults, FirstRunValues) {
    Settings s;
    // The tag and one reserved byte are set to odd values before the reset, so that the end of the
    // test can tell whether the reset left them alone.
    std::memcpy(s.versionTag, "ver_9_99", 9);
    s.reserved[1] = 0x5A;
    s.resetToFirstRun("C:\\Program Files\\ZELKOVAR\\");
    const Bytes image = ImageOf(s);
    struct Row {
        std::size_t offset;
        int32_t value;
    };
    // Colours are stored as 0x00BBGGRR, so 0x006666FF at offset 64 is red 0xFF with green and blue
    // 0x66.
    const Row rows[] = {
        {8, 0},    {12, 1},  {16, 1},  {20, 3},  {24, 8},  {28, 1},          {32, 1},
        {36, 1},   {40, 0},  {44, 2},  {48, 24}, {52, 12}, {56, 0},          {60, 0x00FFFFFF},
        {64, 0x006666FF},    {68, 0x00FFFFFF},   {72, 80}, {76, 60},         {80, 40},
        {84, 20},  {88, 12}, {92, 3},  {96, 4},  {100, 0}, {104, 4},         {108, 0},
        {112, 1},  {564, 3},
    };
    for (const Row& row : rows) EXPECT_EQ(Get32(&image[row.offset]), row.value) << "offset " << row.offset;
    for (int i = 0; i < 20; ++i) {
        const bool on = i == 0 || i == 3 || i == 6 || i == 11 || i == 17 || i == 19;
        EXPECT_EQ(s.panelButtons[i], on ? 1 : 0) << "button " << i;
    }
    EXPECT_STREQ(s.sequenceName, "img");
    EXPECT_STREQ(s.saveFolder, "C:\\Program Files\\ZELKOVAR\\");
    EXPECT_EQ(s.currentFormat, 0x10);
    EXPECT_EQ(s.bmpDepth, 0x00);
    EXPECT_EQ(s.pngDepth, 0x0C);
    EXPECT_EQ(s.jpegSlot, 1);
    // Not the defaults' business.
    EXPECT_STREQ(s.versionTag, "ver_9_99");
    EXPECT_EQ(s.reserved[1], 0x5A);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing files

TEST(SettingsFile, RecordWrittenAndReadBackEqual) {
    TempDir dir;
    const Settings written = NoDefaultValues();
    ASSERT_TRUE(written.write(dir.folder().c_str()));
    const Bytes file = ReadBytes(dir.file());
    // The file is longer than the image by 584 - 568 = 16 bytes. The next check is therefore
    // limited to the first 568.
    ASSERT_EQ(file.size(), 584u) << "the 568-byte image, then the capture key's block";
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 568), ImageOf(written));
    EXPECT_FALSE(fs::exists(TemporaryOf(dir)));

    // The receiving record starts with different values throughout, so a field that read() failed
    // to set would show up in the comparison.
    Settings r = Defaults("elsewhere\\");
    ASSERT_TRUE(r.read(dir.folder().c_str()));
    EXPECT_TRUE(SameRecord(r, written));
    EXPECT_EQ(r.sequenceNumber, 123456);
    EXPECT_EQ(r.currentFormat, 0x2C);
}

TEST(SettingsFile, WriteReplacesAnExistingFile) {
    TempDir dir;
    // The old file is longer than the 584 bytes to be written. If it were overwritten in place
    // without being shortened, a tail of 0xEE would remain.
    WriteBytes(dir.file(), Bytes(1000, 0xEE));
    const Settings s = NoDefaultValues();
    ASSERT_TRUE(s.write(dir.folder().c_str()));
    EXPECT_EQ(ReadBytes(dir.file()), s.encodeFile());
    EXPECT_FALSE(fs::exists(TemporaryOf(dir)));
}

TEST(SettingsFile, TrailingBytesAreIgnored) {
    TempDir dir;
    const Settings s = NoDefaultValues();
    Bytes image = ImageOf(s);
    // Makes a file of 868 bytes. The extra bytes begin at offset 568, where a written file has its
    // 16-byte block, so that area holds just 0xFF here and reading must still succeed.
    image.insert(image.end(), 300, 0xFF);
    WriteBytes(dir.file(), image);
    Settings r = Defaults();
    ASSERT_TRUE(r.read(dir.folder().c_str()));
    EXPECT_TRUE(SameRecord(r, s));
}

TEST(SettingsFile, RefusedFilesLeaveTheRecordUntouched) {
    struct Row {
        std::string name;
        bool present;
        Bytes bytes;
    };
    // The files are cut from a record in which each field differs from the receiving record's, so
    // even a partly loaded block would be noticed.
    const Bytes valid = ImageOf(NoDefaultValues());
    std::vector<Row> rows;
    rows.push_back({"missing file", false, {}});
    rows.push_back({"empty file", true, {}});
    for (std::size_t size : {1, 7}) {
        rows.push_back({Name("shorter than the tag: ", size), true, Bytes(valid.begin(), valid.begin() + size)});
    }
    for (std::size_t i = 0; i < 8; ++i) {
        // Two kinds of damage for each tag byte: a zero, which would end a string comparison
        // early, and a flipped bit 0x20, which turns 'v' into 'V' and would slip through a
        // comparison that ignores case.
        for (uint8_t replacement : {uint8_t{0}, static_cast<uint8_t>(valid[i] ^ 0x20)}) {
            Bytes b = valid;
            b[i] = replacement;
            rows.push_back({Name("tag byte ", i, " = ", int{replacement}), true, b});
        }
    }
    // The seven blocks (file offsets): a file ending at a block's start, one byte in, one byte short.
    const std::pair<std::size_t, std::size_t> blocks[] = {{8, 44},   {44, 72},   {72, 88},   {88, 96},
                                                          {96, 100}, {100, 484}, {484, 568}};
    for (const auto& [begin, end] : blocks) {
        // For the block 8..44 this gives files of 8, 9 and 43 bytes. The full end is left out
        // because it is the next block's start, and for the last block it would be a complete,
        // valid file.
        for (std::size_t size : {begin, begin + 1, end - 1}) {
            rows.push_back({Name("cut at ", size, " in block ", begin, "..", end),
                            true, Bytes(valid.begin(), valid.begin() + size)});
        }
    }
    rows.push_back({"cut after 300 bytes", true, Bytes(valid.begin(), valid.begin() + 300)});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, so the row without a file cannot find one left by an earlier
        // row.
        TempDir dir;
        if (row.present) WriteBytes(dir.file(), row.bytes);
        Settings r = Defaults();
        r.gridSize = 0;  // an invalid value shows that nothing was even validated
        // Taken after the invalid value was set, so the comparison requires gridSize to be still 0
        // after the refusal.
        const Settings before = r;
        EXPECT_FALSE(r.read(dir.folder().c_str()));
        EXPECT_TRUE(SameRecord(r, before));
    }
}

TEST(SettingsFile, FileIsComparedWithTheRecordsOwnTag) {
    Bytes image = ImageOf(Defaults());
    Settings r = Defaults();
    // Copies nine bytes, the eight characters and the terminator. The same file that matches a
    // default record must now be refused.
    std::memcpy(r.versionTag, "ver_0_88", 9);
    EXPECT_FALSE(r.decode(image.data(), image.size(), "C:\\"));
    // Only eight bytes here: the image keeps no terminator, and a ninth byte would land in
    // magnifierSnap at offset 8.
    std::memcpy(&image[0], "ver_0_88", 8);
    EXPECT_TRUE(r.decode(image.data(), image.size(), "C:\\"));
}

struct FailedWrite {
    const char* name;
    // Prepares the folder so the write must fail; returns false to skip (the system allows it).
    bool (*prepare)(const TempDir& dir);
};

const FailedWrite kFailedWrites[] = {
    {"temporary name taken by a folder",
     [](const TempDir& dir) {
         // The folder gets a subfolder so that it is not empty. An ordinary remove call would
         // delete an empty folder, and the row could then no longer show that it is left in place.
         fs::create_directories(TemporaryOf(dir) / "keep");
         return true;
     }},
    {"read-only folder",
     [](const TempDir& dir) {
         // Read and execute stay on, so the old file can still be opened for the comparison
         // afterwards, while creating a new file in the folder is denied.
         fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
         // Administrators and Windows folders ignore the bits: then there is nothing to test.
         std::ofstream probe(dir.path() / "probe");
         // If the probe could be created, the permission bits have no effect here and the write
         // would succeed, so the row is skipped.
         return !probe.is_open();
     }},
};

TEST(SettingsFile, FailedWriteLeavesTheOldFileByteIdentical) {
    // The old file and the record to be written differ in content, so a write that got through
    // would change the bytes.
    const Bytes old = ImageOf(NoDefaultValues());
    Settings s = Defaults();
    for (const FailedWrite& row : kFailedWrites) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        WriteBytes(dir.file(), old);
        if (!row.prepare(dir)) {
            // Only this row is passed over; the remaining rows still run, and the output says
            // which one was not tested.
            std::cout << "[ SKIPPED ROW ] " << row.name << ": the system lets the write through\n";
            continue;
        }
        EXPECT_FALSE(s.write(dir.folder().c_str()));
        EXPECT_EQ(ReadBytes(dir.file()), old);
        // The first half applies to the row with the folder in the way, whose content must
        // survive. The second half applies to the other row, where no temporary file may be left
        // behind.
        EXPECT_TRUE(fs::exists(TemporaryOf(dir) / "keep") ||
                    !fs::exists(TemporaryOf(dir)))
            << "a folder in the way is left alone, a temporary file is removed";
    }
}

TEST(SettingsFile, FailedWriteIntoMissingFolderCreatesNothing) {
    TempDir dir;
    const fs::path missing = dir.path() / "no such folder";
    // Joining with an empty name adds the trailing separator that write() expects. The write must
    // not create the folder itself.
    EXPECT_FALSE(Defaults().write((missing / "").string().c_str()));
    EXPECT_FALSE(fs::exists(missing));
}

TEST(SettingsFile, FailedReplaceRemovesTheTemporaryFile) {
    // The target name is a folder: the temporary file is written, the replace fails.
    TempDir dir;
    // The subfolder keeps the target from being an empty folder, which some systems would allow to
    // be replaced or removed.
    fs::create_directories(dir.file() / "keep");
    EXPECT_FALSE(Defaults().write(dir.folder().c_str()));
    EXPECT_FALSE(fs::exists(TemporaryOf(dir)));
    EXPECT_TRUE(fs::is_directory(dir.file() / "keep"));
}

// ---------------------------------------------------------------------------------------------
// Validation of what a file holds

TEST(SettingsValidation, NumbersOutsideTheirRangeBecomeTheDefault) {
    struct Row {
        const char* name;
        std::size_t offset;
        int32_t value;
        int32_t expected;
    };
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // The rows sit on both sides of each limit. A value out of range goes back to the field's
    // default and is not clamped: gridSize 100 is kept, but 101 becomes 8, not 100.
    const Row rows[] = {
        // flags: 0 and 1 only
        {"magnifierSnap 1", 8, 1, 1},                {"magnifierSnap 2", 8, 2, 0},
        {"magnifierSnap -1", 8, -1, 0},              {"magnifierShown 0", 12, 0, 0},
        {"magnifierShown 256", 12, 256, 1},          {"toolPanelShown max", 16, kMax, 1},
        {"drawShadow min", 28, kMin, 1},             {"minimizeAfterCopy 3", 32, 3, 1},
        {"autoSelectOnDoubleClick -2", 36, -2, 1},   {"trayMode 1", 40, 1, 1},
        {"trayMode 2", 40, 2, 0},                    {"overwriteExisting 5", 108, 5, 0},
        {"resetSequenceAtStart 0", 112, 0, 0},       {"resetSequenceAtStart 7", 112, 7, 1},
        {"panelButtons 0 = 2", 484, 2, 1},           {"panelButtons 1 = -1", 488, -1, 0},
        {"panelButtons 19 = 9", 560, 9, 1},          {"panelButtons 18 = 1", 556, 1, 1},
        // dragThreshold 0..100
        {"dragThreshold 0", 20, 0, 0},               {"dragThreshold 100", 20, 100, 100},
        {"dragThreshold -1", 20, -1, 3},             {"dragThreshold 101", 20, 101, 3},
        // gridSize 2..100: 0 would divide by zero in a grid drag
        {"gridSize 0", 24, 0, 8},                    {"gridSize 1", 24, 1, 8},
        {"gridSize 2", 24, 2, 2},                    {"gridSize 100", 24, 100, 100},
        {"gridSize 101", 24, 101, 8},                {"gridSize min", 24, kMin, 8},
        // frameWidth 1..16
        {"frameWidth 0", 44, 0, 2},                  {"frameWidth 1", 44, 1, 1},
        {"frameWidth 16", 44, 16, 16},               {"frameWidth 17", 44, 17, 2},
        // grabOutside 0..100, grabInside 1..100
        {"grabOutside 0", 48, 0, 0},                 {"grabOutside 100", 48, 100, 100},
        {"grabOutside -1", 48, -1, 24},              {"grabOutside 101", 48, 101, 24},
        {"grabInside 0", 52, 0, 12},                 {"grabInside 1", 52, 1, 1},
        {"grabInside 100", 52, 100, 100},            {"grabInside 101", 52, 101, 12},
        // colours: plain 0x00BBGGRR
        {"frameColor white", 56, 0x00FFFFFF, 0x00FFFFFF},
        {"frameColor palette flag", 56, 0x01000000, 0},
        {"frameBackColor -1", 60, -1, 0x00FFFFFF},
        {"fixedFrameColor 0", 64, 0, 0},
        {"fixedFrameBackColor high byte", 68, 0x7F00FF00, 0x00FFFFFF},
        // qualities 0..100 each, each back to its own default
        {"jpegQuality 0 = 0", 72, 0, 0},             {"jpegQuality 0 = 101", 72, 101, 80},
        {"jpegQuality 1 = 100", 76, 100, 100},       {"jpegQuality 1 = -1", 76, -1, 60},
        {"jpegQuality 2 = max", 80, kMax, 40},       {"jpegQuality 3 = 200", 84, 200, 20},
        // magnifierRadius 1..49 (side 3..99), magnification 1..8
        {"magnifierRadius 0", 88, 0, 12},            {"magnifierRadius 1", 88, 1, 1},
        {"magnifierRadius 49", 88, 49, 49},          {"magnifierRadius 50", 88, 50, 12},
        {"magnification 0", 92, 0, 3},               {"magnification 1", 92, 1, 1},
        {"magnification 8", 92, 8, 8},               {"magnification 9", 92, 9, 3},
        // noticeTicks 1..240
        {"noticeTicks 0", 96, 0, 4},                 {"noticeTicks 1", 96, 1, 1},
        {"noticeTicks 240", 96, 240, 240},           {"noticeTicks 241", 96, 241, 4},
        // sequenceDigits 1..8 (alone; the number's rows are below)
        {"sequenceDigits 0", 104, 0, 4},             {"sequenceDigits 1", 104, 1, 1},
        {"sequenceDigits 8", 104, 8, 8},             {"sequenceDigits 9", 104, 9, 4},
        {"sequenceDigits 40", 104, 40, 4},
        // panelCorner 1..4
        {"panelCorner 0", 564, 0, 3},                {"panelCorner 1", 564, 1, 1},
        {"panelCorner 4", 564, 4, 4},                {"panelCorner 5", 564, 5, 3},
    };
    const Bytes base = ImageOf(Defaults());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes image = base;
        Put32(image, row.offset, row.value);
        Settings r = Defaults();
        // A bad number does not make the file invalid: decode() still succeeds and repairs that
        // one field.
        ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
        const Bytes out = ImageOf(r);
        EXPECT_EQ(Get32(&out[row.offset]), row.expected);
        // Writes the expected value into the patched input, so one comparison of whole images
        // covers the field itself and all its neighbours.
        Put32(image, row.offset, row.expected);
        EXPECT_EQ(out, image) << "no other field changes";
    }
}

TEST(SettingsValidation, SequenceNumberIsCheckedAgainstTheValidatedDigits) {
    struct Row {
        const char* name;
        int32_t digits, number;
        int32_t expectedDigits, expectedNumber;
    };
    // The limit is 10 to the power of the digits, inclusive: with 2 digits 100 is kept and 101
    // becomes 0. The digits are repaired first: 0 digits become 4, so 5000 is measured against
    // 10000 and kept, whereas a limit taken from the raw 0 would be 1.
    const Row rows[] = {
        {"digits 2, number 100 (the limit itself) kept", 2, 100, 2, 100},
        {"digits 2, number 101", 2, 101, 2, 0},
        {"digits 1, number 10", 1, 10, 1, 10},
        {"digits 1, number 11", 1, 11, 1, 0},
        {"digits 8, number 10^8", 8, 100000000, 8, 100000000},
        {"digits 8, number 10^8 + 1", 8, 100000001, 8, 0},
        {"digits 9 become 4: 10^4 kept", 9, 10000, 4, 10000},
        {"digits 9 become 4: 10^4 + 1 refused", 9, 10001, 4, 0},
        {"digits 0 become 4 before the number is checked", 0, 5000, 4, 5000},
        {"negative number", 4, -1, 4, 0},
        {"largest number", 4, INT32_MAX, 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes image = ImageOf(Defaults());
        // The digits lie after the number in the file, at 104 against 100, so checking the fields
        // strictly in file order would use a limit that has not been validated yet.
        Put32(image, 104, row.digits);
        Put32(image, 100, row.number);
        Settings r = Defaults();
        ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
        EXPECT_EQ(r.sequenceDigits, row.expectedDigits);
        EXPECT_EQ(r.sequenceNumber, row.expectedNumber);
    }
}

TEST(SettingsValidation, FormatBytes) {
    struct Row {
        std::size_t offset;
        uint8_t value;
        bool kept;
    };
    std::vector<Row> rows;
    const uint8_t formats[] = {0x00, 0x10, 0x14, 0x18, 0x1C, 0x20, 0x2C, 0x30, 0x31, 0x32, 0x33};
    // Tries all 256 values on each of the four bytes, 1024 rows in total, with the accepted sets
    // written out here as literals.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        rows.push_back({477, b, std::find(std::begin(formats), std::end(formats), b) != std::end(formats)});
        rows.push_back({478, b, b == 0x00 || b == 0x04 || b == 0x08 || b == 0x0C});
        rows.push_back({479, b, b == 0x00 || b == 0x0C});
        rows.push_back({480, b, b <= 3});
    }
    const Settings d = Defaults();
    // Listed in file order, so that offset - 477 is the index of the field's default.
    const uint8_t defaults[] = {d.currentFormat, d.bmpDepth, d.pngDepth, d.jpegSlot};
    const Bytes base = ImageOf(d);
    for (const Row& row : rows) {
        Bytes image = base;
        image[row.offset] = row.value;
        Settings r = Defaults();
        ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
        EXPECT_EQ(ImageOf(r)[row.offset], row.kept ? row.value : defaults[row.offset - 477])
            << "offset " << row.offset << " value " << int{row.value};
    }
}

TEST(SettingsValidation, Texts) {
    struct Row {
        const char* name;
        std::size_t offset, width;
        std::string held;  // bytes at the field's start; the rest of the field is filled with fill
        char fill;
        std::string expectedName, expectedFolder;
    };
    // Both texts are the longest that fit: 100 characters plus terminator in 101 bytes, and 3 +
    // 256 = 259 characters plus terminator in 260 bytes.
    const std::string a100(100, 'a'), f259 = "D:\\" + std::string(256, 'f');
    // Texts are cut to leave room for the terminator, and a lead byte that lost its second half is
    // dropped. In the third row 99 letters are followed by 93 FA; the terminator takes the place
    // of FA, so 93 goes too and 99 letters remain. A complete pair such as 95 5C stays, although
    // 5C alone is a backslash. The folder's emptiness counts after this trimming: a lone 81 leaves
    // nothing, so the program folder steps in.
    const Row rows[] = {
        {"name of 100 characters", 116, 101, a100, '\0', a100, "D:\\pics\\"},
        {"name without terminator", 116, 101, "", 'b', std::string(100, 'b'), "D:\\pics\\"},
        {"name cut inside a double-byte character", 116, 101, std::string(99, 'a') + "\x93\xfa", 'x',
         std::string(99, 'a'), "D:\\pics\\"},
        {"name ending in a whole double-byte character", 116, 101, "\x93\xfa\x95\x5c", '\0', "\x93\xfa\x95\x5c",
         "D:\\pics\\"},
        {"name ending in a lone lead byte", 116, 101, "ab\x82", '\0', "ab", "D:\\pics\\"},
        {"empty name stays empty", 116, 101, "", '\0', "", "D:\\pics\\"},
        {"folder of 259 characters", 217, 260, f259, '\0', "img", f259},
        {"folder without terminator", 217, 260, "D:\\", 'f', "img", f259},
        {"empty folder becomes the program folder", 217, 260, "", '\0', "img", "C:\\zel\\"},
        {"folder of only a lone lead byte becomes the program folder", 217, 260, "\x81", '\0', "img",
         "C:\\zel\\"},
    };
    Settings base = Defaults();
    // Differs from the program folder passed to decode(), so the result shows whether the folder
    // came from the file or from the fallback.
    std::strcpy(base.saveFolder, "D:\\pics\\");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes image = ImageOf(base);
        // The whole field is filled first and the held text laid over its start. With a nonzero
        // fill there is no terminator anywhere in the field.
        std::fill_n(image.begin() + row.offset, row.width, static_cast<uint8_t>(row.fill));
        std::copy(row.held.begin(), row.held.end(), image.begin() + row.offset);
        Settings r = Defaults();
        ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
        EXPECT_EQ(std::string(r.sequenceName), row.expectedName);
        EXPECT_EQ(std::string(r.saveFolder), row.expectedFolder);
        // The search is limited to the field's width, so it requires the terminator to be inside
        // the array itself.
        EXPECT_NE(std::memchr(r.sequenceName, 0, sizeof r.sequenceName), nullptr);
        EXPECT_NE(std::memchr(r.saveFolder, 0, sizeof r.saveFolder), nullptr);
    }
}

TEST(SettingsValidation, AnEmptyFolderIsReplacedWholeAsTheDefaultsWriteIt) {
    // Bytes after the terminator of an empty folder are not kept: the field written back is the
    // program folder and zeros, as a first run writes it.
    Bytes image = ImageOf(Defaults());
    std::fill_n(image.begin() + 217, 260, static_cast<uint8_t>('j'));
    // Turns the field into an empty text followed by 259 leftover bytes.
    image[217] = 0;
    Settings r = Defaults();
    ASSERT_TRUE(r.decode(image.data(), image.size(), "C:\\zel\\"));
    const Bytes written = ImageOf(r);
    const Bytes field(written.begin() + 217, written.begin() + 217 + 260);
    Bytes expected(260, 0);
    // Copies the seven characters without a terminator; the buffer is already zero, so the rest of
    // the field is expected to be zeros.
    std::memcpy(expected.data(), "C:\\zel\\", 7);
    EXPECT_EQ(field, expected);
}

// ---------------------------------------------------------------------------------------------
// Randomised files

// Everything later code relies on, checked without the program's own tables.
void ExpectUsable(const Settings& s) {
    // Both limits are inclusive, as in the range tables above.
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    const int32_t flags[] = {s.magnifierSnap, s.magnifierShown, s.toolPanelShown, s.drawShadow,
                             s.minimizeAfterCopy, s.autoSelectOnDoubleClick, s.trayMode,
                             s.overwriteExisting, s.resetSequenceAtStart};
    // The assertions here return from this helper only. The caller has to ask HasFatalFailure() to
    // learn that one of them failed.
    for (int32_t f : flags) ASSERT_TRUE(in(f, 0, 1));
    for (int32_t f : s.panelButtons) ASSERT_TRUE(in(f, 0, 1));
    ASSERT_TRUE(in(s.dragThreshold, 0, 100));
    ASSERT_TRUE(in(s.gridSize, 2, 100));
    ASSERT_TRUE(in(s.frameWidth, 1, 16));
    ASSERT_TRUE(in(s.grabOutside, 0, 100));
    ASSERT_TRUE(in(s.grabInside, 1, 100));
    for (int32_t c : {s.frameColors.frameColor, s.frameColors.frameBackColor, s.frameColors.fixedFrameColor, s.frameColors.fixedFrameBackColor}) {
        ASSERT_TRUE(in(c, 0, 0xFFFFFF));
    }
    for (int32_t q : s.jpegQuality) ASSERT_TRUE(in(q, 0, 100));
    ASSERT_TRUE(in(s.magnifierRadius, 1, 49));
    ASSERT_TRUE(in(s.magnification, 1, 8));
    ASSERT_TRUE(in(s.noticeTicks, 1, 240));
    ASSERT_TRUE(in(s.sequenceDigits, 1, 8));
    int32_t limit = 1;
    // The digits were checked to be 1 to 8 just above, so the loop is short and the limit is at
    // most 100000000, which fits in int32_t.
    for (int i = 0; i < s.sequenceDigits; ++i) limit *= 10;
    ASSERT_TRUE(in(s.sequenceNumber, 0, limit));
    ASSERT_TRUE(in(s.panelCorner, 1, 4));
    const uint8_t formats[] = {0x00, 0x10, 0x14, 0x18, 0x1C, 0x20, 0x2C, 0x30, 0x31, 0x32, 0x33};
    ASSERT_NE(std::find(std::begin(formats), std::end(formats), s.currentFormat), std::end(formats));
    ASSERT_TRUE(s.bmpDepth == 0 || s.bmpDepth == 4 || s.bmpDepth == 8 || s.bmpDepth == 12);
    ASSERT_TRUE(s.pngDepth == 0 || s.pngDepth == 12);
    ASSERT_LE(s.jpegSlot, 3);
    // Both terminators have to be confirmed before the texts are passed to snprintf below, which
    // reads up to the terminator.
    ASSERT_NE(std::memchr(s.sequenceName, 0, sizeof s.sequenceName), nullptr);
    ASSERT_NE(std::memchr(s.saveFolder, 0, sizeof s.saveFolder), nullptr);
    ASSERT_NE(s.saveFolder[0], '\0');

    // What the sequential save builds from them fits a path buffer.
    char name[260 + 101 + 32];
    // The digit count serves as the minimum width: 4 digits and number 12 give "0012". The longest
    // result is 259 + 100 + 9 + 4 = 372 characters, as 10^8 with 8 digits takes nine places,
    // against a buffer of 393. snprintf returns the length it needed even if it had to cut, so the
    // check below would notice an overflow.
    const int n = std::snprintf(name, sizeof name, "%s%s%0*d.jpg", s.saveFolder, s.sequenceName,
                                static_cast<int>(s.sequenceDigits), static_cast<int>(s.sequenceNumber));
    ASSERT_GT(n, 0);
    ASSERT_LT(static_cast<std::size_t>(n), sizeof name);
}

TEST(SettingsRandomFiles, NothingAFileHoldsEscapesValidation) {
    // The fixed seed makes each run produce the same files, so the round number in a failure
    // message is enough to reproduce it.
    std::mt19937 rng(20240611);
    auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    const Bytes seeds[] = {ImageOf(Defaults()), ImageOf(NoDefaultValues())};
    // Values at or near the limits of various fields, plus the extremes of the type. The literal
    // 15 in the pick below is this array's length and must follow any change.
    const int32_t nasty[] = {0, 1, -1, 2, 8, 9, 100, 101, 255, 256, 0x00FFFFFF, 0x01000000,
                             100000000, INT32_MAX, INT32_MIN};
    TempDir dir;
    int accepted = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        // Each round starts from an intact image again. Within a round the 1 to 12 edits add up,
        // and some change the length, which is why the cases below test the size before they use
        // fixed offsets.
        Bytes b = seeds[pick(2)];
        const int edits = 1 + static_cast<int>(pick(12));
        for (int e = 0; e < edits; ++e) {
            switch (pick(8)) {
                case 0:  // anywhere, the tag included
                    b[pick(static_cast<uint32_t>(b.size()))] = static_cast<uint8_t>(rng());
                    break;
                case 1:
                case 2:  // inside the record
                    // Starts after the tag, so this edit alone does not get the file refused and
                    // validation has to deal with it.
                    if (b.size() > 8) b[8 + pick(static_cast<uint32_t>(b.size() - 8))] = static_cast<uint8_t>(rng());
                    break;
                case 3:  // a whole 32-bit field
                    if (b.size() >= 568) {
                        // Gives the offsets 8 to 564 in steps of four. The next line skips 116 to
                        // 483, where the texts and single bytes lie, not 32-bit fields.
                        const std::size_t at = 8 + 4 * pick(140);
                        if (at < 116 || at >= 484) Put32(b, at, pick(2) ? nasty[pick(15)] : static_cast<int32_t>(rng()));
                    }
                    break;
                case 4:  // a text without terminator
                    if (b.size() >= 568) {
                        const bool name = pick(2);
                        // The fill byte is between 0x80 and 0xFF, so the field has no terminator
                        // and may consist of nothing but lead bytes.
                        std::fill_n(b.begin() + (name ? 116 : 217), name ? 101 : 260, static_cast<uint8_t>(0x80 + pick(128)));
                    }
                    break;
                case 5:
                    // Shortens the file in one out of four cases only. A file below 568 bytes is
                    // refused, and cutting more often would leave fewer files that get as far as
                    // validation.
                    if (pick(4) == 0) b.resize(pick(static_cast<uint32_t>(b.size()) + 1));
                    break;
                case 6:
                    // Adds up to 63 bytes. After a cut this can bring the file back to full
                    // length, with the lost fields replaced by one repeated random byte.
                    b.resize(b.size() + pick(64), static_cast<uint8_t>(rng()));
                    break;
                default:
                    // Offsets 477 to 480 are the format, the two depths and the JPEG slot; the
                    // size of 481 is the least that contains them all.
                    if (b.size() >= 481) b[477 + pick(4)] = static_cast<uint8_t>(rng());
                    break;
            }
        }
        Settings r = Defaults();
        // Serves both outcomes: a refused file must leave this invalid 0 in place, and an accepted
        // one must replace it with a value from 2 to 100.
        r.gridSize = 0;
        const Settings before = r;
        bool ok;
        // Applies to 80 of the 4000 rounds. The file is overwritten each time, so one folder is
        // enough for the whole test.
        if (round % 50 == 0) {  // now and then through a real file
            WriteBytes(dir.file(), b);
            ok = r.read(dir.folder().c_str());
        } else {
            ok = r.decode(b.data(), b.size(), "C:\\zel\\");
        }
        SCOPED_TRACE(::testing::Message() << "round " << round);
        if (ok) {
            ++accepted;
            ExpectUsable(r);
            // An accepted record is stable: written and read again it stays the same.
            Settings again = Defaults();
            const Bytes image = ImageOf(r);
            // Validating an already validated record must change nothing. This would fail if, for
            // example, a repaired value were itself outside its range.
            ASSERT_TRUE(again.decode(image.data(), image.size(), "C:\\zel\\"));
            ASSERT_TRUE(SameRecord(again, r));
        } else {
            ++refused;
            ASSERT_TRUE(SameRecord(r, before));
        }
        // Also catches failures inside ExpectUsable() and WriteBytes(), and stops at the first bad
        // round instead of repeating the report for the following ones.
        if (HasFatalFailure()) return;
    }
    std::cout << "random files: " << accepted << " accepted, " << refused << " refused\n";
    // Guards the test itself: if the edits got nearly all files refused, or nearly none, one of
    // the two branches would hardly be tested and the loop would still pass.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace zel
