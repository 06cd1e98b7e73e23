/*
 * Tests how menu check marks are grouped, set and refreshed, first on a recording CheckTarget and
 * then on a panel built from the command menu. Recorder logs the setCheck calls it receives, so
 * the group cases can compare both the calls and their order. The refresh cases turn settings
 * values into marks and compare the set of checked identifiers. The fixture at the end does the
 * same on a panel and also compares a second map of marks, which SetUp hands to the panel.
 * RegisterMenuGroups runs before the first refresh in each case.
 */
#include "widgets/check_target.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "resources/command_ids.h"
#include "settings/format_select.h"
#include "settings/settings.h"
#include "tests/core/menu_test_panel.h"

namespace zel {
namespace {

using test::CommandMenu;
using test::FakeMeasurer;
using test::TestPanel;

// The program's own table, so a wrong entry in it shows in the cases below.
constexpr const MenuCheckIds& kIds = kMenuCheckIds;

// Every setCheck in order, and the marks it leaves.
class Recorder : public CheckTarget {
public:
    // Keeps repeats and order, which the map of marks loses: an item cleared and then set again
    // leaves two entries here.
    std::vector<std::pair<int32_t, bool>> calls;
    // Holds only the last value for each identifier. Reading a missing one with [] adds it as
    // false, so an item that was never touched counts as unchecked.
    std::map<int32_t, bool> marks;

    void setCheck(int32_t id, bool on) override {
        calls.emplace_back(id, on);
        marks[id] = on;
    }
    // Drops the false entries, so a cleared mark and one never set look the same to the
    // comparison.
    std::set<int32_t> checked() const {
        std::set<int32_t> out;
        for (auto [id, on] : marks) {
            if (on) out.insert(id);
        }
        return out;
    }
};

// Returns a copy, so a test can keep the slots as they were before a call. The reference parameter
// keeps the array's length, which std::end needs.
std::vector<int32_t> Slots(const int32_t (&slots)[CheckTarget::kGroupSlots]) {
    return std::vector<int32_t>(std::begin(slots), std::end(slots));
}

Settings FirstRun() {
    Settings s;
    s.resetToFirstRun("C:\\zelkovar\\");
    return s;
}

// ---- groups -----------------------------------------------------------------------------------

TEST(CheckTargetGroups, TwelveMembersAndNoMore) {
    Recorder t;
    for (int32_t i = 1; i <= 12; ++i) EXPECT_TRUE(t.addToGroup(2, 100 + i)) << i;
    // Group 2 is full here with 101 to 112. The copy shows below that the refused 113 replaced
    // none of them.
    const auto before = Slots(t.groups[2]);
    EXPECT_FALSE(t.addToGroup(2, 113));
    EXPECT_EQ(Slots(t.groups[2]), before);
    EXPECT_EQ(t.groupOf(113), -1);
    EXPECT_EQ(t.groupOf(112), 2);
    // The groups lie next to each other in one array, so a thirteenth member written past the end
    // of group 2 would turn up in group 3.
    for (int g : {0, 1, 3, 4, 5, 6, 7}) {
        for (int32_t slot : t.groups[g]) EXPECT_EQ(slot, 0);
    }
}

TEST(CheckTargetGroups, RefusedAndOutOfRange) {
    Recorder t;
    EXPECT_FALSE(t.addToGroup(0, 0));  // would read as an empty slot
    EXPECT_FALSE(t.addToGroup(-1, 5));
    EXPECT_FALSE(t.addToGroup(CheckTarget::kGroupCount, 5));
    // Unused slots hold 0, so a plain search for 0 would find one. The lookup has to answer -1
    // instead.
    EXPECT_EQ(t.groupOf(0), -1);
    // A group number below or above the range has to be ignored: no slot is touched and no
    // setCheck goes out, which the empty call list confirms.
    t.setGroup(-1, true);
    t.setGroup(CheckTarget::kGroupCount, true);
    t.clearGroupSlots(99);
    EXPECT_TRUE(t.calls.empty());
}

TEST(CheckTargetGroups, FirstGroupWinsAndClearingEmptiesOnlyThatGroup) {
    Recorder t;
    t.addToGroup(1, 7);
    // The same identifier may sit in two groups. The lookup then answers with the lower one, and
    // group 3 shows only once group 1 is emptied.
    t.addToGroup(3, 7);
    t.addToGroup(3, 8);
    EXPECT_EQ(t.groupOf(7), 1);
    t.clearGroupSlots(1);
    EXPECT_EQ(t.groupOf(7), 3);
    EXPECT_EQ(t.groupOf(8), 3);
}

TEST(CheckTargetGroups, SetGroupAndExclusiveCallsInSlotOrder) {
    using Calls = std::vector<std::pair<int32_t, bool>>;
    Recorder t;
    t.addToGroup(0, 10);
    t.addToGroup(0, 11);
    t.addToGroup(0, 12);
    t.setGroup(0, true);
    EXPECT_EQ(t.calls, (Calls{{10, true}, {11, true}, {12, true}}));

    // Emptied before each step, so the comparison sees only the calls of that step.
    t.calls.clear();
    EXPECT_TRUE(t.setCheckExclusive(11, true, true));
    // The whole group is cleared first, 11 included, and 11 is set last. Setting it before the
    // clearing would leave it unchecked.
    EXPECT_EQ(t.calls, (Calls{{10, false}, {11, false}, {12, false}, {11, true}}));

    t.calls.clear();
    EXPECT_TRUE(t.setCheckExclusive(11, false, false));
    // With both flags false the other members are left alone and only 11 gets a call.
    EXPECT_EQ(t.calls, (Calls{{11, false}}));

    t.calls.clear();
    EXPECT_TRUE(t.setCheckExclusive(99, true, true));  // in no group: only itself
    EXPECT_EQ(t.calls, (Calls{{99, true}}));
}

TEST(CheckTargetGroups, MenuGroupsReplaceWhatWasRegistered) {
    Recorder t;
    t.addToGroup(5, 1234);
    // Fills all twelve slots of group 0. Registering the menu's groups without emptying it first
    // would have its new members refused.
    for (int32_t i = 0; i < 12; ++i) t.addToGroup(0, 500 + i);
    RegisterMenuGroups(t, kIds);
    EXPECT_EQ(t.groupOf(1234), -1);
    EXPECT_EQ(t.groupOf(500), -1);
    const std::vector<std::vector<int32_t>> expected = {
        {40011, 40016, 40019}, {40012, 40013, 40014, 40015}, {40017, 40018}, {40020, 40021, 40022, 40023}, {}, {}, {}, {}};
    // Expects one list for each of the eight groups. The menu uses 0 to 3, and the empty lists
    // show that the others, among them group 5 with its old member, hold nothing.
    for (int g = 0; g < CheckTarget::kGroupCount; ++g) {
        std::vector<int32_t> members;
        for (int32_t slot : t.groups[g]) {
            if (slot != 0) members.push_back(slot);
        }
        EXPECT_EQ(members, expected[size_t(g)]) << "group " << g;
    }
}

// ---- the refresh ------------------------------------------------------------------------------

TEST(MenuChecksRefresh, MarksFromTheSettings) {
    // The values stand in the order current format, BMP depth, PNG depth, JPEG slot, magnifier,
    // tray.
    struct Case {
        const char* name;
        MenuMarkValues values;
        std::set<int32_t> checked;
    };
    // In the first case 0x18 has the type bits 0x10 and checks 40011, BMP depth 0x08 checks 40014,
    // PNG depth 0x00 checks 40017, slot 3 checks 40023 and the tray flag checks 40054. In the last
    // case the stray bits drop out: 0xD1 leaves type 0x10, 0xF7 leaves depth 0x04, 0xFC leaves
    // 0x0C and 0xFE leaves slot 2.
    const Case cases[] = {
        {"BMP 16 bit 5-5-5, PNG 24, JPEG low, tray", {0x18, 0x08, 0x00, 3, false, true}, {40011, 40014, 40017, 40023, 40054}},
        {"PNG 8 bit", {0x2C, 0x00, 0x0C, 1, true, false}, {40016, 40012, 40018, 40021, 40008}},
        {"JPEG high", {0x30, 0x0C, 0x00, 0, true, true}, {40019, 40015, 40017, 40020, 40008, 40054}},
        {"BMP 16 bit 5-6-5 remembered", {0x10, 0x04, 0x0C, 2, false, false}, {40011, 40013, 40018, 40022}},
        {"a PNG depth without entry checks no PNG depth", {0x10, 0x00, 0x04, 1, false, false}, {40011, 40012, 40021}},
        {"PNG 5-5-5 depth likewise", {0x10, 0x00, 0x08, 1, false, false}, {40011, 40012, 40021}},
        {"only the masked bits count", {0xD1, 0xF7, 0xFC, 0xFE, false, false}, {40011, 40013, 40018, 40022}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder t;
        RegisterMenuGroups(t, kIds);
        // Start from every mark set, so each one the refresh leaves must have been cleared.
        for (int g = 0; g < 4; ++g) t.setGroup(g, true);
        // The magnifier and tray items belong to no group, so the loop over the groups does not
        // reach them.
        t.setCheck(IDM_MAGNIFIER, true);
        t.setCheck(IDM_TASK_TRAY, true);
        RefreshMenuChecks(t, c.values, kIds);
        EXPECT_EQ(t.checked(), c.checked);
    }
}

TEST(MenuChecksRefresh, FileTypeFromTheNameLeavesTheTypeMarksAlone) {
    Recorder t;
    RegisterMenuGroups(t, kIds);
    RefreshMenuChecks(t, {0x30, 0x00, 0x0C, 1, false, false}, kIds);
    // A current format of 0x00 names no type, so the JPEG mark from the refresh before has to
    // stay.
    RefreshMenuChecks(t, {0x00, 0x00, 0x0C, 1, false, false}, kIds);
    EXPECT_TRUE(t.marks[IDM_FORMAT_JPEG]);
    EXPECT_FALSE(t.marks[IDM_FORMAT_BMP]);
    EXPECT_FALSE(t.marks[IDM_FORMAT_PNG]);
}

TEST(MenuChecksRefresh, ValuesComeFromTheSettingsRecord) {
    Settings s = FirstRun();
    // The type and slot bits arrive together as 0x33. From passes the byte on whole, and the
    // masking is left to the refresh.
    s.currentFormat = 0x33;
    s.bmpDepth = 0x08;
    s.pngDepth = 0x00;
    s.jpegSlot = 3;
    s.magnifierShown = 0;
    s.trayMode = 1;
    const MenuMarkValues v = MenuMarkValues::From(s);
    EXPECT_EQ(v.currentFormat, 0x33);
    EXPECT_EQ(v.bmpDepth, 0x08);
    EXPECT_EQ(v.pngDepth, 0x00);
    EXPECT_EQ(v.jpegSlot, 3);
    EXPECT_FALSE(v.magnifierShown);
    EXPECT_TRUE(v.trayMode);
}

// ---- the marks on the items of menu 125 -------------------------------------------------------

class CommandMenuMarks : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so no marks carry over from one test to the next.
    void SetUp() override {
        panel.systemMarks = &systemMarks;
        panel.build(CommandMenu(), measurer);
        RegisterMenuGroups(panel, kIds);
    }
    std::set<int32_t> panelChecked() const {
        std::set<int32_t> out;
        test::CollectChecked(panel, out);
        return out;
    }
    // Reads the second map the same way as the panel's own marks, so both can be compared with one
    // expected set.
    std::set<int32_t> systemChecked() const {
        std::set<int32_t> out;
        for (auto [id, on] : systemMarks) {
            if (on) out.insert(id);
        }
        return out;
    }

    FakeMeasurer measurer;
    TestPanel panel;
    std::map<int32_t, bool> systemMarks;
};

TEST_F(CommandMenuMarks, FirstRunChecksTheDefaultsAndNothingElse) {
    EXPECT_TRUE(panelChecked().empty());  // built unchecked
    // The first-run values give BMP, BMP 24 bit, PNG 8 bit, JPEG slot 1 and the magnifier.
    RefreshMenuChecks(panel, MenuMarkValues::From(FirstRun()), kIds);
    const std::set<int32_t> expected = {40011, 40012, 40018, 40021, 40008};
    EXPECT_EQ(panelChecked(), expected);
    EXPECT_EQ(systemChecked(), expected);
}

TEST_F(CommandMenuMarks, PngEightBitMovesTheFileTypeMark) {
    Settings s = FirstRun();
    RefreshMenuChecks(panel, MenuMarkValues::From(s), kIds);
    const CommandEntry* command = FindCommand(IDM_FORMAT_PNG_8);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->refreshMarks);
    SetFormat(s, command->format, command->full);
    RefreshMenuChecks(panel, MenuMarkValues::From(s), kIds);
    // Only 40011 gives way to 40016. The PNG depth mark 40018 was already set, since 8 bit is the
    // first-run depth, and the BMP depth stays remembered.
    const std::set<int32_t> expected = {40016, 40012, 40018, 40021, 40008};
    EXPECT_EQ(panelChecked(), expected);
    EXPECT_EQ(systemChecked(), expected);
}

TEST_F(CommandMenuMarks, UnknownIdentifierChangesNeitherMenu) {
    RefreshMenuChecks(panel, MenuMarkValues::From(FirstRun()), kIds);
    const auto panelBefore = panelChecked();
    // The whole map is kept, not just its checked items, so even a new entry with the value false
    // would fail the comparison.
    const auto systemBefore = systemMarks;
    panel.setCheck(39999, true);
    // 39998 is in no group, so the exclusive call has no other members to clear either.
    panel.setCheckExclusive(39998, true, true);
    EXPECT_EQ(panelChecked(), panelBefore);
    EXPECT_EQ(systemMarks, systemBefore);
}

TEST_F(CommandMenuMarks, EveryMarkedIdentifierHasAnItem) {
    // Copying the arrays into vectors lets one loop walk them together with the two single
    // identifiers. An identifier without an item could never show its mark.
    for (const auto& group : {std::vector<int32_t>(std::begin(kIds.fileType), std::end(kIds.fileType)),
                              std::vector<int32_t>(std::begin(kIds.bmpDepth), std::end(kIds.bmpDepth)),
                              std::vector<int32_t>(std::begin(kIds.pngDepth), std::end(kIds.pngDepth)),
                              std::vector<int32_t>(std::begin(kIds.jpegSlot), std::end(kIds.jpegSlot)),
                              std::vector<int32_t>{kIds.magnifier, kIds.taskTray}}) {
        for (int32_t id : group) EXPECT_NE(panel.findItem(id), nullptr) << id;
    }
}

}  // namespace
}  // namespace zel
