/*
 * Tests the table that maps command identifiers to actions, and the format commands that pass
 * through it into the settings. The first cases compare the table with a list written out by hand,
 * in both directions, and check the rule for closing the menu. The later ones look up entries and
 * feed their code and mode to SetFormat, then compare the four format fields of Settings as one
 * FormatState. A format command either carries a complete code or names only a type, whose
 * remembered depth or slot is then used.
 */
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "resources/command_ids.h"
#include "settings/format_select.h"

namespace zel {
namespace {

using A = CommandAction;

// The documented table, written out with plain numbers so a wrong identifier shows.
struct Expected {
    uint16_t id;
    A action;
    // Compared with refreshMarks, which tells whether the menu marks need a refresh after the
    // command.
    bool marks;
};
// The numbers have gaps at 40007, 40025 and 40027 to 40050. The test for unknown identifiers
// probes these gaps.
const Expected kExpected[] = {
    {40001, A::Copy, false},
    {40002, A::Exit, false},
    {40003, A::Minimize, false},
    {40004, A::CopyReduced, false},
    {40005, A::SaveSequential, false},
    {40006, A::SaveAs, false},
    {40008, A::ToggleMagnifier, true},
    {40009, A::OpenFolder, false},
    {40010, A::OpenLastImage, false},
    {40011, A::SetFormat, true},
    {40012, A::SetFormat, true},
    {40013, A::SetFormat, true},
    {40014, A::SetFormat, true},
    {40015, A::SetFormat, true},
    {40016, A::SetFormat, true},
    {40017, A::SetFormat, true},
    {40018, A::SetFormat, true},
    {40019, A::SetFormat, true},
    {40020, A::SetFormat, true},
    {40021, A::SetFormat, true},
    {40022, A::SetFormat, true},
    {40023, A::SetFormat, true},
    {40024, A::ClearSelection, true},
    {40026, A::SettingsDialog, true},
    {40051, A::SaveSequentialAs, false},
    {40052, A::SaveSequentialAs, false},
    {40053, A::SaveSequentialAs, false},
    {40054, A::ToggleTray, true},
    {40055, A::BackFromTray, true},
    {40056, A::FixWindow, true},
};

TEST(CommandTable, EveryIdentifierHasItsActionAndMarks) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE("command " + std::to_string(e.id));
        const CommandEntry* entry = FindCommand(e.id);
        // Stops the test here on a missing entry, since the next lines read through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, e.id);
        EXPECT_EQ(entry->action, e.action);
        EXPECT_EQ(entry->refreshMarks, e.marks);
    }
    // The loop finds missing or wrong entries but not extra ones. The equal size rules those out.
    EXPECT_EQ(CommandTable().size(), std::size(kExpected)) << "no identifier beyond the documented ones";
}

TEST(CommandTable, EachIdentifierOnce) {
    // A second entry of an identifier would never run: the lookup takes the first.
    std::set<uint16_t> seen;
    for (const CommandEntry& entry : CommandTable())
        EXPECT_TRUE(seen.insert(entry.id).second) << "command " << entry.id << " listed twice";
}

TEST(CommandTable, UnknownIdentifiersHaveNoEntry) {
    // Takes both ends of the 16-bit range and the numbers just outside or inside the gaps, where a
    // lookup by range would go wrong.
    for (uint16_t id : {0, 1, 40000, 40007, 40025, 40027, 40050, 40057, 65535}) {
        SCOPED_TRACE("command " + std::to_string(id));
        EXPECT_EQ(FindCommand(id), nullptr);
    }
}

// With the program's menu open, Esc only closes it; every other command, Ctrl+Q's exit included,
// closes it and runs.
TEST(CommandTable, OnlyTheEscapeAcceleratorOnlyClosesTheMenu) {
    struct Row {
        const char* name;
        uintptr_t wParam;
        bool escapeDown;
        bool closesOnly;
    };
    // In a WM_COMMAND wParam the high word is 1 for an accelerator and 0 for a menu choice, and
    // the low word is the identifier. Esc and Ctrl+Q both send IDM_EXIT as accelerators, so only
    // the state of the Esc key tells them apart. All three conditions must hold, and each of the
    // other rows breaks at least one.
    const Row rows[] = {
        {"Esc", (1u << 16) | IDM_EXIT, true, true},
        {"Ctrl+Q", (1u << 16) | IDM_EXIT, false, false},
        {"exit chosen in a menu while Esc is down", IDM_EXIT, true, false},
        {"Ctrl+F", (1u << 16) | IDM_FIX_WINDOW, false, false},
        {"another accelerator while Esc is down", (1u << 16) | IDM_COPY, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClosesMenuOnly(row.wParam, row.escapeDown), row.closesOnly);
    }
}

TEST(CommandTable, FormatCommandsCarryTheirCodeAndMode) {
    struct Row { uint16_t id; FormatCode code; bool full; };
    // The bits 0x30 give the type: 0x10 BMP, 0x20 PNG, 0x30 JPEG. The low bits give the depth
    // (0x0C) or the JPEG slot (0x03), so 0x2C is PNG with depth 0x0C. Where full is false, the low
    // bits are 0 and the remembered ones take their place.
    const Row rows[] = {
        {40011, 0x10, false}, {40012, 0x10, true}, {40013, 0x14, true}, {40014, 0x18, true}, {40015, 0x1C, true},
        {40016, 0x20, false}, {40017, 0x20, true}, {40018, 0x2C, true}, {40019, 0x30, false}, {40020, 0x30, true},
        {40021, 0x31, true},  {40022, 0x32, true}, {40023, 0x33, true},
        // The sequential saves with a format choose it by keep.
        {40051, 0x10, false}, {40052, 0x20, false}, {40053, 0x30, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("command " + std::to_string(r.id));
        const CommandEntry* entry = FindCommand(r.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->format, r.code);
        EXPECT_EQ(entry->full, r.full);
    }
}

// ---- SetFormat ----------------------------------------------------------------------------------

struct FormatState {
    uint8_t current, bmp, png, jpeg;
    // Lets EXPECT_EQ compare all four fields at once, so a change to a field that should have
    // stayed also fails.
    friend bool operator==(const FormatState&, const FormatState&) = default;
};

// GoogleTest calls this to print a state in a failure message. The casts to int matter, as a
// uint8_t would be written as a character.
void PrintTo(const FormatState& s, std::ostream* os) {
    *os << std::hex << "current 0x" << int(s.current) << " bmp 0x" << int(s.bmp) << " png 0x" << int(s.png)
        << " jpeg " << int(s.jpeg);
}

// The order has to follow the fields of FormatState. All four are bytes, so a swap would still
// compile.
FormatState StateOf(const Settings& s) { return {s.currentFormat, s.bmpDepth, s.pngDepth, s.jpegSlot}; }

// Runs the format part of each command, as OnCommand and the sequential saves with a format do.
void RunFormatCommands(Settings& s, const std::vector<uint16_t>& ids) {
    for (uint16_t id : ids) {
        const CommandEntry* entry = FindCommand(id);
        // An ASSERT returns from this helper only, which is why it returns void. The calling test
        // goes on and still compares the state.
        ASSERT_NE(entry, nullptr) << id;
        ASSERT_TRUE(entry->action == A::SetFormat || entry->action == A::SaveSequentialAs) << id;
        SetFormat(s, entry->format, entry->full);
    }
}

TEST(SetFormat, DocumentedSequences) {
    struct Row {
        const char* name;
        FormatState start;
        std::vector<uint16_t> commands;
        FormatState end;
    };
    // First-run state: BMP 24 bit, with PNG 8 bit and JPEG slot 1 remembered.
    const FormatState defaults{0x10, 0x00, 0x0C, 1};
    // In the first row 40013 stores 0x14 as the current code and 0x04 as the BMP depth. Then 40016
    // keeps what is remembered and joins 0x20 with the PNG depth 0x0C to 0x2C, leaving the BMP
    // depth alone. In the JPEG slot row 40022 remembers slot 2, 40011 goes back to 0x10, and 40019
    // gives 0x32 from the remembered slot.
    const Row rows[] = {
        {"5-6-5, then PNG keeps the BMP depth", defaults, {40013, 40016}, {0x2C, 0x04, 0x0C, 1}},
        {"... and BMP brings it back", defaults, {40013, 40016, 40011}, {0x14, 0x04, 0x0C, 1}},
        {"BMP 24 from PNG 8 keeps the PNG depth", {0x2C, 0x00, 0x0C, 1}, {40012}, {0x10, 0x00, 0x0C, 1}},
        {"... so PNG gives 8 bit again", {0x2C, 0x00, 0x0C, 1}, {40012, 40016}, {0x2C, 0x00, 0x0C, 1}},
        {"Ctrl+B with BMP 5-6-5 remembered", {0x20, 0x04, 0x00, 1}, {40051}, {0x14, 0x04, 0x00, 1}},
        {"Ctrl+P and Ctrl+J pick the remembered parts", {0x10, 0x08, 0x0C, 3}, {40052, 40053}, {0x33, 0x08, 0x0C, 3}},
        {"JPEG slot is remembered across types", defaults, {40022, 40011, 40019}, {0x32, 0x00, 0x0C, 2}},
        {"BMP 8", defaults, {40015}, {0x1C, 0x0C, 0x0C, 1}},
        {"BMP 5-5-5", defaults, {40014}, {0x18, 0x08, 0x0C, 1}},
        {"PNG 24", defaults, {40017}, {0x20, 0x00, 0x00, 1}},
        {"JPEG high then low", defaults, {40020, 40023}, {0x33, 0x00, 0x0C, 3}},
        {"a keep repeated changes nothing more", {0x14, 0x04, 0x0C, 1}, {40011, 40011}, {0x14, 0x04, 0x0C, 1}},
        {"from the type-by-name code", {0x00, 0x04, 0x0C, 1}, {40016}, {0x2C, 0x04, 0x0C, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new record for each row, so nothing remembered leaks into the next sequence.
        Settings s;
        s.currentFormat = row.start.current;
        s.bmpDepth = row.start.bmp;
        s.pngDepth = row.start.png;
        s.jpegSlot = row.start.jpeg;
        RunFormatCommands(s, row.commands);
        EXPECT_EQ(StateOf(s), row.end);
    }
}

TEST(SetFormat, TypeByNameChangesOnlyTheCurrentCodeOrNothing) {
    Settings s;
    s.currentFormat = 0x2C;
    s.bmpDepth = 0x08;
    s.pngDepth = 0x0C;
    s.jpegSlot = 2;
    // Code 0x00 names no type, so there is no remembered part to look up and keeping changes
    // nothing. Given as a full code below, it becomes the current one, and the remembered depths
    // and slot stay.
    SetFormat(s, 0x00, false);
    EXPECT_EQ(StateOf(s), (FormatState{0x2C, 0x08, 0x0C, 2}));
    SetFormat(s, 0x00, true);
    EXPECT_EQ(StateOf(s), (FormatState{0x00, 0x08, 0x0C, 2}));
}

// A remembered part out of range (from a record filled by hand) must not change the file type.
TEST(SetFormat, StrayRememberedBitsCannotChangeTheType) {
    Settings s;
    // Joined without a mask, 0x10 and 0xFF would give 0xFF, whose type bits read as JPEG. Masked
    // with 0x0C the depth is 0x0C, and the result is 0x1C.
    s.bmpDepth = 0xFF;
    s.pngDepth = 0x31;
    s.jpegSlot = 0x3E;
    SetFormat(s, 0x10, false);
    EXPECT_EQ(s.currentFormat, 0x1C);
    SetFormat(s, 0x20, false);
    // 0x31 has none of the depth bits 0x0C, so only the type 0x20 is left.
    EXPECT_EQ(s.currentFormat, 0x20);
    SetFormat(s, 0x30, false);
    // 0x3E masked with 0x03 leaves slot 2.
    EXPECT_EQ(s.currentFormat, 0x32);
}

}  // namespace
}  // namespace zel
