/*
 * Checks the conversion between a Settings record and the settings dialog without opening a
 * window. A fake set of controls, backed by maps, is filled by ShowInDialog, changed by the test
 * as a user would change it, and read back by ReadFromDialog into a working copy. TakeDialogResult
 * then moves that copy into the record when the end code is 1 and leaves the record alone for the
 * other codes tried here. The order show, type, read matters, because showing overwrites what the
 * maps held. The helpers for numbers, folder texts, corners and the field tables are also called
 * directly, largely from tables of rows.
 */
#include "settings/settings_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "resources/settings_dialog_ids.h"

namespace zel {
namespace {

// cp932 characters whose second byte is '\' (0x5C): a cut or a separator test that steps byte
// by byte goes wrong on them.
#define KANJI_HYO "\x95\x5C"  // 表
// Macros rather than constants, so that they join neighbouring string literals. Escapes are
// converted before literals are joined, so \x5C cannot absorb hex digits from the text that
// follows it.
#define KATA_SO "\x83\x5C"    // ソ

// The common starting record. Tests below rely on its first-run values, such as grid size 8, the
// name "img" and the folder given here.
Settings Defaults() {
    Settings s;
    s.resetToFirstRun("C:\\zel\\");
    return s;
}

// Every field valid and off its default, the texts with trail bytes 0x5C.
Settings Edited() {
    // Starting from the defaults keeps fields not set below, such as versionTag, at valid
    // first-run values.
    Settings s = Defaults();
    s.magnifierSnap = 1;
    s.magnifierShown = 0;
    s.toolPanelShown = 0;
    s.dragThreshold = 7;
    s.gridSize = 100;
    s.drawShadow = 0;
    s.minimizeAfterCopy = 0;
    s.autoSelectOnDoubleClick = 0;
    s.trayMode = 1;
    s.frameWidth = 3;
    s.frameColors.frameColor = 0x00123456;
    // Slots 0 and 3 sit on the two ends of the quality range, 100 and 0, so a round trip that
    // limits too tightly is noticed.
    s.jpegQuality[0] = 100;
    s.jpegQuality[3] = 0;
    s.magnifierRadius = 49;
    s.magnification = 8;
    s.noticeTicks = 9;
    // One more than 99999999, the largest number eight digits hold. The round-trip test expects it
    // to survive untouched, although larger typed numbers are limited to 99999999.
    s.sequenceNumber = 100000000;
    s.sequenceDigits = 8;
    s.overwriteExisting = 1;
    s.resetSequenceAtStart = 0;
    std::strcpy(s.sequenceName, KATA_SO "shot");
    std::strcpy(s.saveFolder, "D:\\" KANJI_HYO "\\");
    s.currentFormat = 0x2C;
    s.jpegSlot = 3;
    // Nonzero, so that a copy which clears the reserved area shows up in a comparison.
    s.reserved[1] = 0x5A;
    // Buttons 0, 3, 6 and so on are checked. With a period of three, an accessor that is off by
    // one or two buttons gives a visible mismatch.
    for (std::size_t i = 0; i < Settings::kPanelButtonCount; ++i) s.panelButtons[i] = i % 3 == 0;
    s.panelCorner = 2;
    return s;
}

::testing::AssertionResult SameRecord(const Settings& a, const Settings& b) {
    // Comparing the encoded images covers whatever encode writes without naming fields here, and
    // the first differing offset points to the field at fault.
    const Settings::FileImage x = a.encode(), y = b.encode();
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] != y[i]) {
            // The bytes are widened to int so that the message prints them as numbers and not as
            // characters.
            return ::testing::AssertionFailure() << "records differ at file offset " << i << ": " << int{x[i]}
                                                 << " vs " << int{y[i]};
        }
    }
    // The version tag is compared apart from the images, as a string, so bytes after its
    // terminator do not count.
    if (std::strcmp(a.versionTag, b.versionTag) != 0) return ::testing::AssertionFailure() << "versionTag differs";
    return ::testing::AssertionSuccess();
}

// The dialog's controls as a table of texts and checks, as the dialog manager would hold them.
class FakeControls : public DialogControls {
public:
    // Numbers are kept as text in the same map as the edit fields, so a test can replace a shown
    // number with anything a user could type, such as "grid" or an empty string.
    void setNumber(int id, int32_t value) override { texts[id] = std::to_string(value); }
    void setChecked(int id, bool on) override { checks[id] = on; }
    // The limit is only recorded, never applied to the text. A test can therefore enter an
    // overlong text and see whether ReadFromDialog cuts it itself. A maxBytes of 0 means no limit
    // and leaves no entry.
    void setText(int id, const char* text, std::size_t maxBytes) override {
        texts[id] = text;
        if (maxBytes) limits[id] = maxBytes;
    }
    // A control that was never set reads as empty text. The lookup uses find because operator[]
    // would insert an entry and cannot be called on a const map.
    std::string text(int id) const override {
        const auto it = texts.find(id);
        return it == texts.end() ? "" : it->second;
    }
    // Radio buttons are independent entries here: checking one does not clear the others, so a
    // test has to do that itself.
    bool checked(int id) const override {
        const auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    // The word is laid out as in the Win32 hot key control: the virtual key in the low byte, the
    // modifier flags in the high byte.
    void setHotKey(int id, uint16_t word) override { hotKeys[id] = word; }
    uint16_t hotKey(int id) const override {
        const auto it = hotKeys.find(id);
        return it == hotKeys.end() ? 0 : it->second;
    }
    // The maps are public so that tests can act as the user by writing entries directly.
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::map<int, std::size_t> limits;
    std::map<int, uint16_t> hotKeys;
};

// What the dialog does with typed texts over a record: shown, typed into, read back at the end.
Settings Typed(const std::vector<std::pair<int, const char*>>& texts, const Settings& record = Defaults()) {
    // One copy is both shown and read into, so ReadFromDialog finds the earlier values there when
    // a control does not supply a new one. The caller's record stays unchanged.
    Settings values = record;
    FakeControls controls;
    ShowInDialog(values, controls);
    // This must come after ShowInDialog, which would overwrite the typed texts. The order of the
    // pairs has no effect for different controls, since reading starts once all of them are in
    // place.
    for (const auto& [id, text] : texts) controls.texts[id] = text;
    ReadFromDialog(controls, values);
    return values;
}

// The cut to 15 characters comes before the conversion. Fourteen zeros and a 5 give 5, but with
// fifteen zeros the 5 falls away and 0 remains. "123456789012345678" is cut to 123456789012345,
// which is still beyond 32 bits and so saturates. The lowest value is written as -2147483647 - 1
// because 2147483648 does not fit an int.
TEST(SettingsFormNumbers, TextIsReadLikeAtoiFromItsFirstFifteenCharacters) {
    struct Row { const char* text; int32_t value; };
    const Row rows[] = {
        {"42", 42},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"12abc", 12},
        {"  7", 7},
        {"\t9", 9},
        {"+3", 3},
        {"-3", -3},
        {"1 2", 1},
        {"\xEF\xBC\x95", 0},  // a full-width digit is no digit
        {"000000000000005", 5},    // 15 characters
        {"0000000000000005", 0},   // the 16th is not read
        {"123456789012345678", 2147483647},  // saturates instead of overflowing
        {"-99999999999999", -2147483647 - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DialogNumber(row.text), row.value);
    }
    // A null pointer counts as empty text.
    EXPECT_EQ(DialogNumber(nullptr), 0);
}

TEST(SettingsFormNumbers, EachFieldIsLimitedToItsRange) {
    struct Row {
        const char* name;
        std::vector<std::pair<int, const char*>> typed;
        // Null in the quality row, because a pointer to an int32_t member cannot name an element
        // of the jpegQuality array. The check below then reads slot 0 instead.
        int32_t Settings::*field;
        int32_t value;
    };
    using C = Settings;
    // Limits apply before derived values are computed. Side 2 is first raised to 3, giving radius
    // (3 - 1) / 2 = 1; side 24 gives 11, which is shown again as 2 * 11 + 1 = 23. The sequence
    // number is held to what the already limited digit count can show: digits "12" become 8 and
    // allow 99999999, while "x" reads as 0, becomes 1 and allows 9.
    const Row rows[] = {
        {"grid 100 is accepted although the label reads 2-99", {{IDC_GRID_SIZE, "100"}}, &C::gridSize, 100},
        {"grid 101", {{IDC_GRID_SIZE, "101"}}, &C::gridSize, 100},
        {"grid 2", {{IDC_GRID_SIZE, "2"}}, &C::gridSize, 2},
        {"grid 1", {{IDC_GRID_SIZE, "1"}}, &C::gridSize, 2},
        {"grid as text", {{IDC_GRID_SIZE, "grid"}}, &C::gridSize, 2},
        {"grid empty", {{IDC_GRID_SIZE, ""}}, &C::gridSize, 2},
        {"grid negative", {{IDC_GRID_SIZE, "-50"}}, &C::gridSize, 2},
        {"grid huge", {{IDC_GRID_SIZE, "99999999999999999999"}}, &C::gridSize, 100},
        // The side is limited to 3 .. 99, then taken as the radius.
        {"side 3", {{IDC_MAGNIFIER_SIDE, "3"}}, &C::magnifierRadius, 1},
        {"side 2", {{IDC_MAGNIFIER_SIDE, "2"}}, &C::magnifierRadius, 1},
        {"side 99", {{IDC_MAGNIFIER_SIDE, "99"}}, &C::magnifierRadius, 49},
        {"side 100", {{IDC_MAGNIFIER_SIDE, "100"}}, &C::magnifierRadius, 49},
        {"side 24 becomes 23", {{IDC_MAGNIFIER_SIDE, "24"}}, &C::magnifierRadius, 11},
        {"magnification 0", {{IDC_MAGNIFICATION, "0"}}, &C::magnification, 1},
        {"magnification 8", {{IDC_MAGNIFICATION, "8"}}, &C::magnification, 8},
        {"magnification 9", {{IDC_MAGNIFICATION, "9"}}, &C::magnification, 8},
        {"quality 0", {{IDC_JPEG_QUALITY0, "0"}}, nullptr, 0},
        {"digits 0", {{IDC_SEQUENCE_DIGITS, "0"}}, &C::sequenceDigits, 1},
        {"digits 9", {{IDC_SEQUENCE_DIGITS, "9"}}, &C::sequenceDigits, 8},
        {"digits 2, number 150: the last number two digits hold", {{IDC_SEQUENCE_DIGITS, "2"}, {IDC_SEQUENCE_NUMBER, "150"}},
         &C::sequenceNumber, 99},
        {"digits 2, number 100: one past the last, which would only bring the limit message",
         {{IDC_SEQUENCE_DIGITS, "2"}, {IDC_SEQUENCE_NUMBER, "100"}}, &C::sequenceNumber, 99},
        {"digits 2, number 99", {{IDC_SEQUENCE_DIGITS, "2"}, {IDC_SEQUENCE_NUMBER, "99"}}, &C::sequenceNumber, 99},
        {"number typed before the digits are limited: digits 12 count as 8",
         {{IDC_SEQUENCE_NUMBER, "999999999"}, {IDC_SEQUENCE_DIGITS, "12"}}, &C::sequenceNumber, 99999999},
        {"digits as text count as 1", {{IDC_SEQUENCE_DIGITS, "x"}, {IDC_SEQUENCE_NUMBER, "11"}}, &C::sequenceNumber, 9},
        {"number negative", {{IDC_SEQUENCE_NUMBER, "-1"}}, &C::sequenceNumber, 0},
        {"number beyond 32 bits", {{IDC_SEQUENCE_DIGITS, "8"}, {IDC_SEQUENCE_NUMBER, "4294967296"}},
         &C::sequenceNumber, 99999999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from the defaults, so no row depends on an earlier one.
        const Settings values = Typed(row.typed);
        EXPECT_EQ(row.field ? values.*row.field : values.jpegQuality[0], row.value);
    }
}

TEST(SettingsFormNumbers, EveryQualitySlotHasItsOwnControlAndRange) {
    const int ids[] = {IDC_JPEG_QUALITY0, IDC_JPEG_QUALITY1, IDC_JPEG_QUALITY2, IDC_JPEG_QUALITY3};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        // 101 and -1 lie just outside the range on either side and must land on 100 and 0; 37 lies
        // inside and must pass unchanged.
        Settings copy = Typed({{ids[slot], "101"}});
        EXPECT_EQ(copy.jpegQuality[slot], 100);
        copy = Typed({{ids[slot], "-1"}});
        EXPECT_EQ(copy.jpegQuality[slot], 0);
        copy = Typed({{ids[slot], "37"}});
        EXPECT_EQ(copy.jpegQuality[slot], 37);
        // The other slots must keep their defaults after the last entry, which catches a control
        // wired to a neighbouring slot as well as its own.
        for (int other = 0; other < 4; ++other) {
            if (other != slot) {
                EXPECT_EQ(copy.jpegQuality[other], Defaults().jpegQuality[other]) << other;
            }
        }
    }
}

TEST(SettingsFormRoundTrip, OkWithNothingEditedLeavesTheRecordAsItWas) {
    struct Row { const char* name; Settings record; };
    Settings root = Defaults();
    // A drive root is shown as "C:" and has to come back as "C:\", so dropping and restoring the
    // separator must cancel out.
    std::strcpy(root.saveFolder, "C:\\");
    Settings noFinalSeparator = Defaults();
    // The folder ends in byte 0x5C, but that byte is the second half of a kanji and not a
    // separator.
    std::strcpy(noFinalSeparator.saveFolder, "D:\\" KANJI_HYO);
    const Row rows[] = {
        {"defaults", Defaults()},
        {"every field edited, texts with 0x5C trail bytes", Edited()},
        {"a drive root", root},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing is typed, so any difference found below comes from showing, reading or taking
        // over the values.
        const Settings values = Typed({}, row.record);
        Settings after = row.record;
        EXPECT_TRUE(TakeDialogResult(1, values, after));
        EXPECT_TRUE(SameRecord(after, row.record));
    }
    // A folder read from a file without its final separator gets one, and keeps its last character.
    FakeControls controls;
    ShowInDialog(noFinalSeparator, controls);
    // The final 0x5C must still be there: removing it would leave half a character in the edit
    // field.
    EXPECT_EQ(controls.texts[IDC_SAVE_FOLDER], "D:\\" KANJI_HYO);
    Settings values = noFinalSeparator;
    ReadFromDialog(controls, values);
    EXPECT_TRUE(TakeDialogResult(1, values, noFinalSeparator));
    EXPECT_STREQ(noFinalSeparator.saveFolder, "D:\\" KANJI_HYO "\\");
}

TEST(SettingsFormRoundTrip, CopyInShowsTheControlsForms) {
    Settings record = Edited();
    // Replaces the radius 49 of the edited record with a mid-range one: 12 is shown as side 2 * 12
    // + 1 = 25.
    record.magnifierRadius = 12;
    FakeControls c;
    ShowInDialog(record, c);
    EXPECT_EQ(c.texts[IDC_MAGNIFIER_SIDE], "25");
    EXPECT_EQ(c.texts[IDC_SAVE_FOLDER], "D:\\" KANJI_HYO);
    EXPECT_EQ(c.texts[IDC_SEQUENCE_NAME], KATA_SO "shot");
    EXPECT_EQ(c.texts[IDC_VERSION], "ver_0_87");
    // The loop needs the four corner ids to be consecutive. The record holds corner 2, the second
    // of them, and the other three must be unchecked.
    for (int id = IDC_CORNER_TOP_LEFT; id <= IDC_CORNER_BOTTOM_RIGHT; ++id)
        EXPECT_EQ(c.checked(id), id == IDC_CORNER_TOP_RIGHT) << "corner " << id;
    // Shown as stored, without being limited to the record's eight digits.
    EXPECT_EQ(c.texts[IDC_SEQUENCE_NUMBER], "100000000");
    for (std::size_t i = 0; i < Settings::kPanelButtonCount; ++i)
        EXPECT_EQ(c.checked(IDC_PANEL_BUTTON0 + static_cast<int>(i)), i % 3 == 0) << i;
    // The edit fields take what the record holds (the folder less the separator it is given back).
    EXPECT_EQ(c.limits, (std::map<int, std::size_t>{{IDC_SEQUENCE_NAME, 100}, {IDC_SAVE_FOLDER, 258}}));
}

TEST(SettingsFormRoundTrip, CancelAndTheCloseBoxLeaveTheRecordUntouched) {
    // These entries differ from the edited record, so a wrongly accepted result would be noticed.
    const Settings values = Typed({{IDC_GRID_SIZE, "50"}, {IDC_MAGNIFIER_SIDE, "9"}, {IDC_SEQUENCE_NAME, "other"},
                                   {IDC_SAVE_FOLDER, "E:\\elsewhere"}});
    // 2 is IDCANCEL. 0 and -1 are what a Win32 modal dialog call returns when it fails, and they
    // must not be taken for OK either.
    for (int endCode : {2, 0, -1}) {
        SCOPED_TRACE(endCode);
        Settings record = Edited();
        EXPECT_FALSE(TakeDialogResult(endCode, values, record));
        EXPECT_TRUE(SameRecord(record, Edited()));
    }
    // The counterpart to the loop: the same values are accepted with end code 1, so the refusals
    // above were due to the end code and not to the values.
    Settings record = Edited();
    EXPECT_TRUE(TakeDialogResult(1, values, record));
    EXPECT_EQ(record.gridSize, 50);
}

TEST(SettingsFormRoundTrip, CopyBackChangesOnlyTheDialogsFields) {
    // The record is off its defaults while the values start from them, so for each field checked
    // below it is visible which side it came from.
    const Settings before = Edited();
    Settings values = Defaults();
    FakeControls c;
    ShowInDialog(values, c);
    c.texts[IDC_MAGNIFIER_SIDE] = "24";
    c.texts[IDC_SEQUENCE_DIGITS] = "2";
    c.texts[IDC_SEQUENCE_NUMBER] = "150";
    // Both entries are needed. The first checked corner wins, so a bottom left button that stayed
    // checked would give corner 3 instead of 4.
    c.checks[IDC_CORNER_BOTTOM_LEFT] = false;
    c.checks[IDC_CORNER_BOTTOM_RIGHT] = true;
    ReadFromDialog(c, values);
    // Values that differ from the record outside the dialog's fields must not come along.
    values.trayMode = 0;
    // Changed after reading, so the copy really holds foreign values when it is offered to the
    // record, which has trayMode 1 and noticeTicks 9.
    values.noticeTicks = 200;
    Settings after = before;
    EXPECT_TRUE(TakeDialogResult(1, values, after));

    EXPECT_EQ(after.magnifierRadius, 11) << "side 24 becomes 23";
    EXPECT_EQ(after.sequenceNumber, 99) << "the last number two digits hold";
    EXPECT_EQ(after.sequenceDigits, 2);
    EXPECT_EQ(after.panelCorner, 4);
    // The grid size, name and folder were not typed over, yet they belong to the dialog and so
    // come from the values: 8 replaces 100, and "img" replaces the edited name.
    EXPECT_EQ(after.gridSize, 8);
    EXPECT_STREQ(after.sequenceName, "img");
    EXPECT_STREQ(after.saveFolder, "C:\\zel\\");
    // No dialog range: as they were.
    EXPECT_EQ(after.magnifierShown, before.magnifierShown);
    EXPECT_EQ(after.dragThreshold, before.dragThreshold);
    EXPECT_EQ(after.trayMode, before.trayMode);
    EXPECT_EQ(after.frameWidth, before.frameWidth);
    EXPECT_EQ(after.frameColors.frameColor, before.frameColors.frameColor);
    EXPECT_EQ(after.noticeTicks, before.noticeTicks);
    EXPECT_EQ(after.currentFormat, before.currentFormat);
    EXPECT_EQ(after.jpegSlot, before.jpegSlot);
    EXPECT_EQ(after.reserved[1], before.reserved[1]);
    EXPECT_STREQ(after.versionTag, before.versionTag);
}

TEST(SettingsFormRoundTrip, SideAndRadius) {
    // Turning a radius into a side and back must be exact over the whole range, or pressing OK
    // without an edit would change the record.
    for (int32_t radius = 1; radius <= 49; ++radius) EXPECT_EQ(MagnifierRadius(MagnifierSide(radius)), radius);
    struct Row { int32_t side, radius; };
    // The other direction loses the even sides: 98 gives (98 - 1) / 2 = 48, the same radius as
    // side 97.
    for (const Row& row : {Row{3, 1}, Row{4, 1}, Row{24, 11}, Row{25, 12}, Row{98, 48}, Row{99, 49}}) {
        EXPECT_EQ(MagnifierRadius(row.side), row.radius) << "side " << row.side;
    }
}

TEST(SettingsFormTexts, FolderTextDropsOnlyARealFinalSeparator) {
    struct Row { const char* name; const char* saveFolder; const char* text; };
    // Whether the last byte is a separator can be decided only by walking whole characters from
    // the start. In the kanji rows the lead byte 0x95 claims the 0x5C after it. A forward slash
    // counts as a separator too.
    const Row rows[] = {
        {"folder", "C:\\pictures\\", "C:\\pictures"},
        {"drive root", "C:\\", "C:"},
        {"slash", "C:/pictures/", "C:/pictures"},
        {"kanji then separator", "C:\\" KANJI_HYO "\\", "C:\\" KANJI_HYO},
        {"kanji whose second byte is 0x5C, no separator", "C:\\" KANJI_HYO, "C:\\" KANJI_HYO},
        {"katakana whose second byte is 0x5C, no separator", "C:\\a" KATA_SO, "C:\\a" KATA_SO},
        {"no separator", "C:\\pictures", "C:\\pictures"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char text[Settings::kSaveFolderSize];
        FolderTextOf(row.saveFolder, text, sizeof text);
        EXPECT_STREQ(text, row.text);
    }
}

TEST(SettingsFormTexts, SaveFolderGetsOneFinalSeparatorWithinTheField) {
    // 258 bytes are the longest text that still leaves room for the separator, so these lengths
    // lie just below, on and just above that limit.
    const std::string a258(258, 'a'), a259(259, 'a'), a257(257, 'a');
    // 259 bytes, with the limit falling inside the kanji. If its lead byte 0x95 were kept, the
    // added 0x5C would complete the same kanji again and the folder would end without a separator.
    const std::string a257Kanji = a257 + KANJI_HYO;
    // 258 bytes with the kanji ending exactly on the limit, so it must be kept.
    const std::string a256Kanji = std::string(256, 'a') + KANJI_HYO;
    struct Row { const char* name; std::string text; std::string saveFolder; };
    const Row rows[] = {
        {"folder", "C:\\pictures", "C:\\pictures\\"},
        {"kanji whose second byte is 0x5C", "C:\\" KANJI_HYO, "C:\\" KANJI_HYO "\\"},
        {"already ends in a separator (the browser's form under Wine)", "Z:\\tmp\\", "Z:\\tmp\\"},
        {"drive", "C:", "C:\\"},
        {"empty stays empty, so binding reports it", "", ""},
        {"258 bytes fit with the separator", a258, a258 + "\\"},
        {"259 bytes: one character less", a259, a258 + "\\"},
        {"a kanji at the cut is left out whole", a257Kanji, a257 + "\\"},
        {"a kanji just before the cut stays", a256Kanji, a256Kanji + "\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char saveFolder[Settings::kSaveFolderSize];
        SaveFolderOf(row.text.c_str(), saveFolder, sizeof saveFolder);
        EXPECT_EQ(std::string(saveFolder), row.saveFolder);
    }
}

TEST(SettingsFormTexts, TypedTextsAreCutOnWholeCharactersToWhatTheRecordHolds) {
    struct Row { const char* name; std::string typed; std::size_t keep; };
    const std::string a99(99, 'a');
    const Row rows[] = {
        {"100 characters fit", std::string(100, 'a'), 100},
        {"127 characters", std::string(127, 'a'), 100},
        {"a kanji across the 100th byte is left out", a99 + KANJI_HYO, 99},
        {"a kanji ending on the 100th byte stays", std::string(98, 'a') + KANJI_HYO, 100},
        {"a lone lead byte at the end is no character", std::string("ab\x95"), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The typed text goes past the fake's recorded limit, so the cut to 100 bytes seen here
        // happens while reading. With 99 letters and a kanji, byte 100 would be a lone lead byte,
        // and 99 bytes remain.
        const Settings values = Typed({{IDC_SEQUENCE_NAME, row.typed.c_str()}});
        EXPECT_EQ(std::string(values.sequenceName), row.typed.substr(0, row.keep));
        Settings record = Defaults();
        // Taking over the result must carry the shortened text into the record without changing it
        // further.
        EXPECT_TRUE(TakeDialogResult(1, values, record));
        EXPECT_EQ(std::string(record.sequenceName), row.typed.substr(0, row.keep));
    }

    // The folder field takes 258 bytes, on whole characters, and is given its separator back.
    const std::string kanjiAt258 = std::string(257, 'a') + KANJI_HYO;
    // 257 letters and a kanji make 259 bytes. The kanji crosses the 258-byte limit and is dropped
    // whole, and the separator follows the letters.
    EXPECT_EQ(std::string(Typed({{IDC_SAVE_FOLDER, kanjiAt258.c_str()}}).saveFolder), std::string(257, 'a') + "\\");
    const std::string b300(300, 'b');
    EXPECT_EQ(std::string(Typed({{IDC_SAVE_FOLDER, b300.c_str()}}).saveFolder), std::string(258, 'b') + "\\");
}

TEST(SettingsFormCorner, FirstCheckedRadioOrThePreviousCorner) {
    struct Row { bool checked[4]; int32_t corner; };
    const Row rows[] = {
        {{true, false, false, false}, 1},
        {{false, true, false, false}, 2},
        {{false, false, true, false}, 3},
        {{false, false, false, true}, 4},
        {{false, true, false, true}, 2},
        {{false, false, false, false}, 3},  // none: the corner stays
    };
    // The second argument is the previous corner, which decides only the row with nothing checked.
    // When two are checked the lower one wins, as in the row expecting 2.
    for (const Row& row : rows) EXPECT_EQ(CornerOf(row.checked, 3), row.corner);
}

TEST(SettingsFormTables, ControlsAreTheDialogsAndNoneTwice) {
    std::set<int> ids;
    // insert reports whether the id was new, so two rows sharing a control are caught here; the
    // set comparison at the end would hide the repeat.
    const auto add = [&](int id) { EXPECT_TRUE(ids.insert(id).second) << "control " << id << " twice"; };
    for (const IntField& f : IntFields()) {
        // Rows with this form are settings without a control, so their controlId must not be
        // counted.
        if (f.form == DialogForm::None) continue;
        if (f.form == DialogForm::Corner) {
            // One corner row stands for four radio buttons with consecutive ids, starting at its
            // controlId.
            for (int i = 0; i < 4; ++i) add(f.controlId + i);
        } else {
            add(f.controlId);
        }
    }
    for (const TextField& f : TextFields()) add(f.controlId);
    // Every control of the dialog but the folder browser's button: 1003 to 1046 without 1041.
    std::set<int> want;
    for (int id = 1003; id <= 1046; ++id)
        if (id != IDC_BROWSE_FOLDER) want.insert(id);
    // Comparing whole sets finds both a control that no row serves and a row that names a control
    // outside the dialog.
    EXPECT_EQ(ids, want);
}

TEST(SettingsFormTables, EachRowReachesItsOwnFieldOfTheFile) {
    // A row whose accessor names another member would show and read the wrong setting.
    for (const IntField& f : IntFields()) {
        SCOPED_TRACE(f.offset);
        Settings s = Defaults();
        // A recognisable pattern is written through the accessor and then looked for at the row's
        // file offset. If the accessor reached another member, that offset would still hold the
        // default.
        f.field(s) = 0x5A5A5A5A;
        const Settings::FileImage image = s.encode();
        // The bytes are joined with the lowest first, matching the file's layout. Widening to
        // uint32_t first keeps the shift by 24 from running into the sign bit of an int.
        const int32_t got = int32_t(uint32_t{image[f.offset]} | uint32_t{image[f.offset + 1]} << 8 |
                                    uint32_t{image[f.offset + 2]} << 16 | uint32_t{image[f.offset + 3]} << 24);
        EXPECT_EQ(got, 0x5A5A5A5A);
        // The reading accessor must reach the same member as the writing one.
        EXPECT_EQ(f.get(s), 0x5A5A5A5A);
    }
}

TEST(SettingsFormCaptureKey, TheRowShowsAndReadsTheKey) {
    // 0x78 is the virtual key code of F9. The Win32 hot key control has no flag for the Win key,
    // so winF9 cannot be expressed completely by the control's word.
    const CaptureKey ctrlShiftZ{'Z', kModControl | kModShift}, winF9{0x78, kModWin};
    struct Row {
        const char* name;
        CaptureKey record;
        // A plain function pointer is enough because the lambdas in the rows capture nothing.
        void (*edit)(FakeControls&);
        CaptureKey expected;
    };
    // In 0x035A the low byte 0x5A is 'Z' and the high byte 3 is Shift (1) plus Control (2). In
    // 0x0211 the key is 0x11, the Control key itself, so no real key was chosen and the earlier
    // one is kept.
    const Row rows[] = {
        {"untouched", kDefaultCaptureKey, [](FakeControls&) {}, kDefaultCaptureKey},
        {"untouched, the Win key the control cannot show kept", winF9, [](FakeControls&) {}, winF9},
        {"untouched, no key", CaptureKey{}, [](FakeControls&) {}, CaptureKey{}},
        {"a new key typed", kDefaultCaptureKey, [](FakeControls& c) { c.hotKeys[IDC_CAPTURE_KEY] = 0x035A; }, ctrlShiftZ},
        {"なし checked", kDefaultCaptureKey, [](FakeControls& c) { c.checks[IDC_CAPTURE_KEY_NONE] = true; }, CaptureKey{}},
        {"なし checked over a typed key", kDefaultCaptureKey,
         [](FakeControls& c) {
             c.hotKeys[IDC_CAPTURE_KEY] = 0x035A;
             // The check box takes precedence over the typed key, so the result is no key.
             c.checks[IDC_CAPTURE_KEY_NONE] = true;
         },
         CaptureKey{}},
        {"the control emptied", kDefaultCaptureKey, [](FakeControls& c) { c.hotKeys[IDC_CAPTURE_KEY] = 0; }, CaptureKey{}},
        {"なし unchecked and a key typed", CaptureKey{},
         [](FakeControls& c) {
             // The record has no key, so the box was shown checked. It has to be cleared, or it
             // would override the key typed next.
             c.checks[IDC_CAPTURE_KEY_NONE] = false;
             c.hotKeys[IDC_CAPTURE_KEY] = 0x035A;
         },
         ctrlShiftZ},
        {"a modifier alone keeps the key", kDefaultCaptureKey, [](FakeControls& c) { c.hotKeys[IDC_CAPTURE_KEY] = 0x0211; },
         kDefaultCaptureKey},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Settings values = Defaults();
        values.captureKey = row.record;
        FakeControls c;
        ShowInDialog(values, c);
        // Checked before the edit, while the controls still hold what ShowInDialog put there.
        EXPECT_EQ(c.hotKeys[IDC_CAPTURE_KEY], ControlWordOf(row.record));
        EXPECT_EQ(c.checked(IDC_CAPTURE_KEY_NONE), row.record.none());
        row.edit(c);
        // values still holds the record's key at this point, and the rows that expect a key to be
        // kept depend on that.
        ReadFromDialog(c, values);
        EXPECT_EQ(values.captureKey, row.expected);
        // OK takes it into the record; Cancel leaves the record's key.
        Settings record = Defaults();
        // Starts from the row's key, so the refusal below has something to preserve. The same
        // record is then used for the accepted result.
        record.captureKey = row.record;
        EXPECT_FALSE(TakeDialogResult(2, values, record));
        EXPECT_EQ(record.captureKey, row.record);
        EXPECT_TRUE(TakeDialogResult(1, values, record));
        EXPECT_EQ(record.captureKey, row.expected);
    }
}

}  // namespace
}  // namespace zel
