/*
 * Checks how the capture key is stored behind the 568-byte settings record, how it is named for
 * the user and how it converts to and from the hot key control's word. The file tests assemble
 * blocks with Block and KeyPayload, pass them through Settings::decode and compare the key and the
 * record separately. Where decoding matters, the target usually starts with Alt+Q, so a key that
 * was merely left alone is told apart from one that was read or reset.
 */
#include "settings/capture_key.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zel {
namespace {

using Bytes = std::vector<uint8_t>;

// The block is written out here byte by byte, independently of the program's encoder.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
    // Low byte first: 0x12C becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A block is a 4-byte tag, a 4-byte length and the payload. The length is passed apart from the
// payload so that a row can make it lie: length 100 with an 8-byte payload announces 92 bytes that
// are not there.
Bytes Block(const char tag[4], uint32_t length, const Bytes& payload) {
    Bytes b(8);
    std::memcpy(b.data(), tag, 4);
    Put32(b, 4, length);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes KeyPayload(uint32_t vk, uint32_t modifiers) {
    Bytes p(8);
    Put32(p, 0, vk);
    Put32(p, 4, modifiers);
    return p;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Settings Record() {
    Settings s;
    s.resetToFirstRun("C:\\zel\\");
    s.gridSize = 17;
    s.sequenceNumber = 42;
    std::strcpy(s.sequenceName, "shot");
    return s;
}

// Holds the record alone. The key is not part of it, so two settings with different keys can still
// compare equal here; tests that care about the key compare captureKey as well.
Bytes RecordBytes(const Settings& s) {
    const Settings::FileImage image = s.encode();
    return Bytes(image.begin(), image.end());
}

TEST(CaptureKeyFile, WrittenKeysComeBack) {
    // Covers the default, no key at all, single and combined modifiers, and codes close to the
    // limits: 0x03 and 0xFE must survive, while 0x01 and 0xFF are refused in the table of blocks
    // below.
    const CaptureKey keys[] = {kDefaultCaptureKey, {}, {'Z', kModControl | kModShift}, {0x78, kModAlt},
                               {0x2C, kModWin}, {0x03, kModAll}, {0xFE, 0}};
    for (const CaptureKey& key : keys) {
        SCOPED_TRACE(CaptureKeyName(key));
        Settings s = Record();
        s.captureKey = key;
        const Bytes file = s.encodeFile();
        // 568 bytes of record, 8 of block header and 8 of payload.
        ASSERT_EQ(file.size(), 584u);
        // The block as a reader of another program finds it.
        EXPECT_EQ(Bytes(file.begin() + 568, file.end()), Block("ckey", 8, KeyPayload(key.virtualKey, key.modifiers)));
        Settings r;
        // Not one of the keys under test, so a decode that skipped the block would fail the
        // comparison.
        r.captureKey = {'Q', kModAlt};
        ASSERT_TRUE(r.decode(file.data(), file.size(), "C:\\zel\\"));
        EXPECT_EQ(r.captureKey, key);
        EXPECT_EQ(RecordBytes(r), RecordBytes(s));
    }
}

TEST(CaptureKeyFile, AReaderOfTheRecordAloneReadsThisVersionsFile) {
    // What an older version does: the first 568 bytes, nothing after them.
    Settings s = Record();
    s.captureKey = {'K', kModControl};
    const Bytes file = s.encodeFile();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 568), RecordBytes(s));
    Settings old;
    // The buffer goes on after the record, but the size passed ends at 568, so the key block is
    // out of reach.
    ASSERT_TRUE(old.decode(file.data(), 568, "C:\\zel\\"));
    EXPECT_EQ(RecordBytes(old), RecordBytes(s));
}

TEST(CaptureKeyFile, TheBlocksAfterTheRecord) {
    // Every row keeps the record; the key is the block's or, for anything not whole, Print Screen.
    const CaptureKey kDefault = kDefaultCaptureKey, kCtrlZ{'Z', kModControl};
    struct Row {
        const char* name;
        Bytes after;
        CaptureKey expected;
    };
    // Blocks follow each other without padding: after "xtra" with length 3 the next header starts
    // 8 + 3 = 11 bytes further, at offset 579 of the file. A length that overruns the file ends
    // the search, so "xtra" claiming 40 bytes swallows the 16 bytes of the valid key block behind
    // it. A bad key is replaced as a whole and not repaired: 0x4002 contains the Ctrl bit, yet the
    // result is the default and not Ctrl+Z.
    const Row rows[] = {
        {"nothing: a file of 568 bytes, older or written elsewhere", {}, kDefault},
        {"the key", Block("ckey", 8, KeyPayload('Z', kModControl)), kCtrlZ},
        {"no key", Block("ckey", 8, KeyPayload(0, 0)), CaptureKey{}},
        {"an unknown block first is skipped", Block("xtra", 3, {1, 2, 3}) + Block("ckey", 8, KeyPayload('Z', kModControl)), kCtrlZ},
        {"an unknown block of length 0", Block("xtra", 0, {}) + Block("ckey", 8, KeyPayload('Z', kModControl)), kCtrlZ},
        {"only an unknown block", Block("xtra", 4, {9, 9, 9, 9}), kDefault},
        {"the first key block counts", Block("ckey", 8, KeyPayload('Z', kModControl)) + Block("ckey", 8, KeyPayload('Y', 0)), kCtrlZ},
        {"bytes after the block are left alone", Block("ckey", 8, KeyPayload('Z', kModControl)) + Bytes{0xFF, 0xFF}, kCtrlZ},
        {"cut in the payload", Block("ckey", 8, {'Z', 0, 0, 0}), kDefault},
        {"cut in the header", Bytes{'c', 'k', 'e'}, kDefault},
        {"a length running past the end", Block("ckey", 100, KeyPayload('Z', kModControl)), kDefault},
        {"a huge length", Block("ckey", 0xFFFFFFFF, KeyPayload('Z', kModControl)), kDefault},
        {"an unknown block running past the end hides the key", Block("xtra", 40, {}) + Block("ckey", 8, KeyPayload('Z', kModControl)), kDefault},
        {"a key block of another length", Block("ckey", 12, KeyPayload('Z', kModControl) + Bytes{0, 0, 0, 0}), kDefault},
        {"a key block too short", Block("ckey", 4, {'Z', 0, 0, 0}), kDefault},
        {"modifier bits beyond the four", Block("ckey", 8, KeyPayload('Z', 0x4002)), kDefault},
        {"no key with modifiers", Block("ckey", 8, KeyPayload(0, kModShift)), kDefault},
        {"a mouse button", Block("ckey", 8, KeyPayload(0x01, 0)), kDefault},
        {"Shift alone", Block("ckey", 8, KeyPayload(0x10, kModControl)), kDefault},
        {"the left Win key", Block("ckey", 8, KeyPayload(0x5B, 0)), kDefault},
        {"0xFF", Block("ckey", 8, KeyPayload(0xFF, 0)), kDefault},
        {"beyond a byte", Block("ckey", 8, KeyPayload(0x12C, 0)), kDefault},
        {"tag in other case", Block("CKEY", 8, KeyPayload('Z', kModControl)), kDefault},
        {"garbage", Bytes(300, 0xFF), kDefault},
    };
    const Settings written = Record();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes file = RecordBytes(written) + row.after;
        Settings r;
        r.captureKey = {'Q', kModAlt};
        // A damaged block does not make the file unreadable: decode still succeeds, and the key
        // becomes the default instead of staying at Alt+Q.
        ASSERT_TRUE(r.decode(file.data(), file.size(), "C:\\zel\\"));
        EXPECT_EQ(r.captureKey, row.expected);
        EXPECT_EQ(RecordBytes(r), RecordBytes(written)) << "the record is kept";
    }
}

TEST(CaptureKeyFile, ARefusedFileLeavesTheKeyAsItWas) {
    Settings s = Record();
    s.captureKey = {'Z', kModControl};
    Bytes file = s.encodeFile();
    // Flipping one bit of the first byte is enough for decode to refuse the file. The refusal must
    // come before captureKey is touched, although the key block itself is intact.
    file[0] ^= 0x20;  // another version's tag
    Settings r;
    r.captureKey = {'Q', kModAlt};
    EXPECT_FALSE(r.decode(file.data(), file.size(), "C:\\zel\\"));
    EXPECT_EQ(r.captureKey, (CaptureKey{'Q', kModAlt}));
}

TEST(CaptureKeyFile, FirstRunAndValidation) {
    Settings s;
    s.captureKey = {'Q', kModAlt};
    s.resetToFirstRun("C:\\zel\\");
    EXPECT_EQ(s.captureKey, kDefaultCaptureKey);
    // 0x10 is Shift by itself, which validate must replace just as decode does.
    s.captureKey = {0x10, 0};
    s.validate("C:\\zel\\");
    EXPECT_EQ(s.captureKey, kDefaultCaptureKey);
}

TEST(CaptureKeyNames, AsTheUserReadsThem) {
    struct Row {
        CaptureKey key;
        const char* name;
    };
    // Modifiers appear in the fixed order Ctrl, Shift, Alt, Win, whatever their bit values.
    // Function keys count up from 0x70, so 0x87 is 23 further and reads F24. A code without a name
    // of its own, such as 0xBA, is shown in hexadecimal, and no key gives an empty string.
    const Row rows[] = {
        {kDefaultCaptureKey, "Print Screen"},
        {{}, ""},
        {{'Z', kModControl | kModShift}, "Ctrl+Shift+Z"},
        {{'7', kModAll}, "Ctrl+Shift+Alt+Win+7"},
        {{0x70, 0}, "F1"},
        {{0x87, kModAlt}, "Alt+F24"},
        {{0x60, 0}, "Num 0"},
        {{0x13, 0}, "Pause"},
        {{0x2C, kModShift}, "Shift+Print Screen"},
        {{0xBA, 0}, "0xBA"},
    };
    for (const Row& row : rows) EXPECT_EQ(CaptureKeyName(row.key), row.name);
}

TEST(CaptureKeyControl, TheControlsBitsAreNotRegisterHotKeys) {
    // The control: Shift 1, Ctrl 2, Alt 4, extended 8; RegisterHotKey: Alt 1, Ctrl 2, Shift 4.
    struct Row {
        // The low byte is the key code and the high byte the control's flags: 0x075A is Shift 1 +
        // Ctrl 2 + Alt 4 with 0x5A, the letter Z.
        uint16_t word;
        CaptureKey key;
    };
    const Row rows[] = {
        {0x0000, {}},
        {0x002C, {0x2C, 0}},
        {0x015A, {'Z', kModShift}},
        {0x025A, {'Z', kModControl}},
        {0x045A, {'Z', kModAlt}},
        {0x075A, {'Z', kModShift | kModControl | kModAlt}},
        {0x0824, {0x24, 0}},  // Home as an extended key
        {0x0300, {}},         // modifiers without a key: nothing chosen
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(CaptureKeyFromControl(row.word), row.key);
        // The round trip compares keys and not words, because the word may change: 0x002C comes
        // back as 0x082C with the extended flag, and 0x0300 as the word for no key.
        EXPECT_EQ(CaptureKeyFromControl(ControlWordOf(row.key)), row.key);
    }
    EXPECT_EQ(ControlWordOf({'Z', kModAlt | kModShift}), 0x055A);
    // Print Screen and Home are extended keys: the control names them from their scan codes.
    EXPECT_EQ(ControlWordOf(kDefaultCaptureKey), 0x082C);
    // The high byte 0x0A is extended 8 + Ctrl 2.
    EXPECT_EQ(ControlWordOf({0x24, kModControl}), 0x0A24);
    EXPECT_EQ(ControlWordOf({0x67, 0}), 0x0067) << "the keypad's 7 is not";
}

}  // namespace
}  // namespace zel
