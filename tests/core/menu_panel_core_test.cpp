/*
 * Checks a menu panel by its numbers alone: what it builds from a list of entries, how large it
 * becomes, where it opens, which item a point hits and what it hands over for drawing. Building
 * measures the texts once and makes a nested panel for each popup entry; later steps reuse those
 * sizes. Moving the pointer picks the current item and opens or closes submenus, a release settles
 * the choice, and layout describes the result. The open entry, the current item and the last
 * repaint area persist between calls, so the order of calls matters throughout.
 */
#include "widgets/menu_panel_core.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/command_ids.h"
#include "tests/core/menu_test_panel.h"

namespace zel {

// Found by the test framework next to Rect.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using test::CommandMenu;
using test::FakeMeasurer;
using test::kScreenH;
using test::kScreenW;
using test::TestPanel;

MenuEntry Command(int32_t id, std::string text) { return {MenuEntry::Kind::Command, id, std::move(text), {}}; }
MenuEntry Separator() { return {MenuEntry::Kind::Separator, 0, {}, {}}; }
// The identifier stays 0 here; build gives the popup entry one of its own, without which it would
// read as a separator.
MenuEntry Popup(std::string text, std::vector<MenuEntry> entries) {
    return {MenuEntry::Kind::Popup, 0, std::move(text), std::move(entries)};
}

// Counts the panel's direct items, each bool adding 0 or 1. Separators of a submenu need a
// separate call on that submenu.
int CountSeparators(const MenuPanelCore& panel) {
    int n = 0;
    for (const MenuItem& item : panel.items()) n += item.separator();
    return n;
}


// ---- building from menu 125 -------------------------------------------------------------------

TEST(MenuPanelBuild, CommandMenuHasItsEntriesSeparatorsAndOneSubmenu) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);

    // ASSERT ends the test on a wrong count, because the indexing below would otherwise read past
    // the end.
    ASSERT_EQ(panel.items().size(), 22u);
    EXPECT_EQ(CountSeparators(panel), 5);
    const MenuItem& format = panel.items()[0];
    EXPECT_EQ(format.text, "画像フォーマット");
    ASSERT_NE(format.submenu, nullptr);
    for (size_t i = 1; i < panel.items().size(); ++i) {
        SCOPED_TRACE(panel.items()[i].text);
        EXPECT_EQ(panel.items()[i].submenu, nullptr);
    }
    const MenuPanelCore& sub = *format.submenu;
    ASSERT_EQ(sub.items().size(), 15u);
    EXPECT_EQ(CountSeparators(sub), 2);

    // The zeros stand for the separators at positions 5 and 9, so the list also fixes where the
    // groups divide.
    const std::vector<int32_t> subIds = {IDM_FORMAT_BMP, IDM_FORMAT_BMP_24, IDM_FORMAT_BMP_16_565, IDM_FORMAT_BMP_16_555,
                                         IDM_FORMAT_BMP_8, 0, IDM_FORMAT_PNG, IDM_FORMAT_PNG_24, IDM_FORMAT_PNG_8, 0,
                                         IDM_FORMAT_JPEG, IDM_FORMAT_JPEG_HIGH, IDM_FORMAT_JPEG_STANDARD,
                                         IDM_FORMAT_JPEG_MEDIUM, IDM_FORMAT_JPEG_LOW};
    for (size_t i = 0; i < subIds.size(); ++i) EXPECT_EQ(sub.items()[i].id, subIds[i]) << "entry " << i;

    // Separators read as id 0 with the placeholder, which is never shown.
    for (const MenuPanelCore* p : {static_cast<const MenuPanelCore*>(&panel), &sub}) {
        for (const MenuItem& item : p->items()) {
            if (item.separator()) {
                EXPECT_EQ(item.text, kMenuTextUnreadable);
            }
        }
    }
    // The label is the text before the tab and the accelerator the text after it, with the tab in
    // neither. An accelerator is free text, not necessarily a key, as entry 20 shows.
    EXPECT_EQ(panel.items()[3].label(), "フォルダを開く");
    EXPECT_EQ(panel.items()[3].accelerator(), "Ctrl+O");
    EXPECT_EQ(panel.items()[20].accelerator(), "範囲外を左クリック");
}

// A submenu entry needs an identifier other than 0, which means separator, and other than a real
// command's. Since it is reported like any hovered item, IsRunnableCommand is what keeps a release
// on it from running something.
TEST(MenuPanelBuild, SubmenuEntryReportsAnIdentifierNoCommandHasAndNoReleaseRuns) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    const int32_t id = panel.items()[0].id;
    EXPECT_NE(id, 0);
    EXPECT_FALSE(IsRunnableCommand(id));
    std::set<int32_t> commands;
    for (const MenuItem& item : panel.items()) {
        if (!item.submenu && !item.separator()) commands.insert(item.id);
    }
    for (const MenuItem& item : panel.sub().items()) {
        if (!item.separator()) commands.insert(item.id);
    }
    // The top panel has 17 rows, 16 of them commands, and the submenu has 13, so at most 29 come
    // from the panel. The second popup of the bar brings the total to 30; a set is used so that
    // commands present in both places count once.
    const std::vector<MenuEntry> bar = test::ProgramMenu(125);
    ASSERT_EQ(bar.size(), 2u);
    for (const MenuEntry& tray : bar[1].entries) commands.insert(tray.id);
    EXPECT_EQ(commands.size(), 30u);  // every command of the program
    EXPECT_EQ(commands.count(id), 0u);
    for (int32_t c : commands) EXPECT_TRUE(IsRunnableCommand(c)) << c;
}

// The popup "b" lies inside "a" while "c" is its parent's neighbour, so identifiers must differ
// across nesting levels as well as within one list.
TEST(MenuPanelBuild, EverySubmenuEntryGetsItsOwnIdentifier) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Popup("a", {Command(1, "x"), Popup("b", {Command(2, "y")})}), Separator(),
                                       Popup("c", {Command(3, "z")})},
                measurer);
    const int32_t a = panel.items()[0].id, c = panel.items()[2].id;
    const int32_t b = panel.items()[0].submenu->items()[1].id;
    EXPECT_EQ(std::set<int32_t>({a, b, c}).size(), 3u);
    for (int32_t id : {a, b, c}) {
        EXPECT_NE(id, 0);
        EXPECT_FALSE(IsRunnableCommand(id));
    }
}

// An identifier of 0 makes a separator whatever kind the entry claims, and its text is replaced by
// the placeholder. The second build leaves one item, not three: building clears the old items
// first.
TEST(MenuPanelBuild, EntryWithoutIdentifierIsASeparatorAndRebuildReplacesItems) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Command(5, "a"), Command(0, "lost")}, measurer);
    ASSERT_EQ(panel.items().size(), 2u);
    EXPECT_TRUE(panel.items()[1].separator());
    EXPECT_EQ(panel.items()[1].text, kMenuTextUnreadable);
    panel.build(std::vector<MenuEntry>{Command(7, "b")}, measurer);
    ASSERT_EQ(panel.items().size(), 1u);
    EXPECT_EQ(panel.items()[0].id, 7);
}

// ---- measuring --------------------------------------------------------------------------------

TEST(MenuPanelMeasure, ColumnsRowsAndSize) {
    // The label column is the widest label plus 8. A row's width is the column so far plus its
    // accelerator, tab included, or plus its label again if it has no tab: "ab" and "abcd" give 24
    // + 8 = 32, then 32 + 24 = 56. The panel adds 30 to the row width and 2 to the content height,
    // giving 86 x 38.
    struct Case {
        const char* name;
        std::vector<MenuEntry> entries;
        // The text that the measurer refuses. An accelerator is measured together with its tab,
        // which is why one case names "\tbad".
        std::optional<std::string> failOn;
        MenuMetrics metrics;  // rowHeight, margin, rowWidth, contentHeight, labelColumn
        int32_t width, height;
    };
    const Case cases[] = {
        // Labels of 12 and 24 pixels: the row without a tab counts the label twice.
        {"labels only", {Command(1, "ab"), Command(2, "abcd")}, {}, {16, 4, 56, 36, 32}, 86, 38},
        {"separator adds 8", {Command(1, "ab"), Separator(), Command(2, "abcd")}, {}, {16, 4, 56, 44, 32}, 86, 46},
        {"accelerator counts from the tab", {Command(1, "ab\tCtrl+S")}, {}, {16, 4, 62, 20, 20}, 92, 22},
        {"tab with nothing after it", {Command(1, "ab\t")}, {}, {16, 4, 26, 20, 20}, 56, 22},
        {"empty panel", {}, {}, {0, 4, 0, 4, 0}, 30, 6},
        {"only separators", {Separator(), Separator()}, {}, {0, 4, 0, 20, 0}, 30, 22},
        // The first row's accelerator (78) is drawn at the final label column (68), past the width
        // the rows alone give (128).
        {"an early accelerator fits at the final label column",
         {Command(1, "a\tCtrl+Shift+O"), Command(2, "abcdefghij")}, {}, {16, 4, 146, 36, 68}, 176, 38},
        {"an unmeasurable label ends measuring",
         {Command(1, "ab"), Command(2, "bad"), Command(3, "abcdefghijkl")}, "bad", {16, 4, 32, 20, 20}, 62, 22},
        {"an unmeasurable accelerator ends measuring after its row",
         {Command(1, "ab"), Command(2, "abc\tbad"), Command(3, "abcdefghijkl")}, "\tbad", {16, 4, 32, 36, 26}, 62, 38},
        {"a nested popup is a row of its own", {Popup("abc", {Command(1, "x")}), Command(2, "a")}, {}, {16, 4, 44, 36, 26}, 74, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMeasurer measurer;
        // Must be set before build, since that is when the texts are measured.
        measurer.failOn = c.failOn;
        TestPanel panel;
        panel.build(c.entries, measurer);
        const MenuMetrics& m = panel.metrics();
        EXPECT_EQ(m.rowHeight, c.metrics.rowHeight);
        EXPECT_EQ(m.margin, c.metrics.margin);
        EXPECT_EQ(m.rowWidth, c.metrics.rowWidth);
        EXPECT_EQ(m.contentHeight, c.metrics.contentHeight);
        EXPECT_EQ(m.labelColumn, c.metrics.labelColumn);
        EXPECT_EQ(panel.geometry.width, c.width);
        EXPECT_EQ(panel.geometry.height, c.height);
    }
}

// Works the same sums on the real menu: 248 + 30 = 278 wide and 316 + 2 = 318 high, and for the
// submenu 260 + 30 = 290 and 228 + 2 = 230. The placing, hit and drawing tests below build their
// positions on these sizes.
TEST(MenuPanelMeasure, CommandMenuAndItsSubmenu) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    // Widest label "タスクトレイに入れる" (120) without accelerator: 128 + 120. 17 rows of 16 and 5
    // separators of 8 under the top margin.
    EXPECT_EQ(panel.metrics().labelColumn, 128);
    EXPECT_EQ(panel.metrics().rowHeight, 16);
    EXPECT_EQ(panel.metrics().rowWidth, 248);
    EXPECT_EQ(panel.metrics().contentHeight, 4 + 17 * 16 + 5 * 8);
    EXPECT_EQ(panel.geometry.width, 278);
    EXPECT_EQ(panel.geometry.height, 318);
    // "  24 bit (Full Color)" is the widest label (126); 13 rows and 2 separators.
    const TestPanel& sub = panel.sub();
    EXPECT_EQ(sub.metrics().labelColumn, 134);
    EXPECT_EQ(sub.metrics().rowWidth, 260);
    EXPECT_EQ(sub.metrics().contentHeight, 4 + 13 * 16 + 2 * 8);
    EXPECT_EQ(sub.geometry.width, 290);
    EXPECT_EQ(sub.geometry.height, 230);
}

TEST(MenuPanelMeasure, TextsAreMeasuredAtBuildOnly) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    // The count is taken after build and compared after opening, moving, layout and release, so a
    // measurement added to one of those steps fails the test.
    const int calls = measurer.calls;
    EXPECT_GT(calls, 0);
    panel.openAt(100, 50);
    panel.pointerMoved(200, 60);
    panel.layout();
    panel.pointerReleased(200, 60);
    EXPECT_EQ(measurer.calls, calls);
}

// ---- placing ----------------------------------------------------------------------------------

TEST(MenuPanelPlace, OpensAtThePointerAndFlipsAwayFromTheEdges) {
    // The two axes are decided separately, each flipping by the outer size when the panel would
    // pass the screen's edge. Ending exactly on the edge is allowed: 1002 + 278 = 1280. With the
    // shadow the same position reaches 1284, so the panel moves left by 282.
    struct Case {
        const char* name;
        bool shadow;
        int32_t px, py;
        int32_t x, y;
    };
    // The panel is 278 x 318, 282 x 322 with its shadow.
    const Case cases[] = {
        {"room on both sides", false, 100, 50, 100, 50},
        {"near the right edge: left of the pointer", false, 1200, 100, 1200 - 278, 100},
        {"near the bottom: above the pointer", false, 100, 700, 100, 700 - 318},
        {"near the corner: both", false, 1100, 600, 1100 - 278, 600 - 318},
        {"just fits", false, kScreenW - 278, kScreenH - 318, kScreenW - 278, kScreenH - 318},
        {"the shadow counts", true, kScreenW - 278, kScreenH - 318, kScreenW - 278 - 282, kScreenH - 318 - 322},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMeasurer measurer;
        TestPanel panel;
        panel.geometry.setShadow(c.shadow);
        panel.build(CommandMenu(), measurer);
        // Building leaves the panel hidden; openAt is what shows it.
        EXPECT_EQ(panel.geometry.visible, 0);
        panel.openAt(c.px, c.py);
        EXPECT_EQ(panel.geometry.visible, 1);
        EXPECT_EQ(panel.geometry.x, c.x);
        EXPECT_EQ(panel.geometry.y, c.y);
    }
}

// The submenu must end at least one pixel before the screen's right edge, which is stricter than
// the rule for the panel itself. From 716 it starts at 716 + 278 - 5 = 989 and ends at 1279, so it
// stays on the right. From 717 it would end at 1280, so it goes to the left at 717 + 3 - 290 =
// 430.
TEST(MenuPanelPlace, SubmenuBesideItsRowOnTheSideThatHasRoom) {
    struct Case {
        const char* name;
        int32_t px, py;
        int32_t subX, subY;
    };
    // The row of "画像フォーマット" starts at panel top + 5; the submenu (290 wide) 4 above it.
    const Case cases[] = {
        {"right, overlapping the parent by 5", 100, 50, 100 + 278 - 5, 50 + 5 - 4},
        {"left when the right side has no room", 1200, 100, 922 + 3 - 290, 100 + 1},
        {"left at the last position that does not fit", kScreenW - 278 - 290 + 5, 0, kScreenW - 278 - 290 + 5 + 3 - 290, 1},
        {"right at the first that fits", kScreenW - 278 - 290 + 4, 0, kScreenW - 290 - 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMeasurer measurer;
        TestPanel panel;
        panel.build(CommandMenu(), measurer);
        panel.openAt(c.px, c.py);
        // Read back from the panel because openAt may have flipped it: opened at 1200, it stands
        // at 922, and a point counted from 1200 would miss the row.
        const int32_t x = panel.geometry.x, y = panel.geometry.y;
        panel.pointerMoved(x + 100, y + 10);
        ASSERT_EQ(panel.openSubmenu(), panel.items()[0].submenu.get());
        EXPECT_EQ(panel.sub().geometry.visible, 1);
        EXPECT_EQ(panel.sub().geometry.x, c.subX);
        EXPECT_EQ(panel.sub().geometry.y, c.subY);
        // Drawing places it in the same spot.
        const MenuLayout layout = panel.layout();
        EXPECT_EQ(layout.submenu, panel.openSubmenu());
        EXPECT_EQ(panel.sub().geometry.x, c.subX);
        EXPECT_EQ(panel.sub().geometry.y, c.subY);
    }
}

// ---- hit test ---------------------------------------------------------------------------------

TEST(MenuPanelItemAt, MarginsSeparatorsAndBorders) {
    // Hit rows start at the panel's top plus 4, one pixel above the drawn rows. The first two
    // cover 54 to 69 and 70 to 85, the separator 86 to 93 and the folder item 94 to 109. A
    // separator's band passes on to the item after it, and the top margin to the first item. The
    // last row ends at 365, so 366 hits nothing.
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    panel.openAt(100, 50);  // 278 x 318; rows of 16 from y 54 in the hit test
    const int32_t kSubmenuEntry = panel.items()[0].id;
    struct Case {
        const char* name;
        int32_t px, py;
        int32_t id;  // -1: no item
    };
    const Case cases[] = {
        {"top margin belongs to the first item", 101, 51, kSubmenuEntry},
        {"on the top border", 200, 50, -1},
        {"on the left border", 100, 60, -1},
        {"on the right border", 378, 60, -1},
        {"last column inside", 377, 60, kSubmenuEntry},
        {"last line of the first row", 200, 69, kSubmenuEntry},
        {"first line of the second row", 200, 70, IDM_SETTINGS},
        {"first line of a separator: the item below", 200, 86, IDM_OPEN_FOLDER},
        {"last line of a separator: the item below", 200, 93, IDM_OPEN_FOLDER},
        {"below the separator", 200, 109, IDM_OPEN_FOLDER},
        {"last line of the last row", 200, 365, IDM_EXIT},
        {"bottom margin", 200, 366, -1},
        {"left of the panel", 50, 60, -1},
        {"below the panel", 200, 400, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuItem* item = panel.itemAt(c.px, c.py);
        if (c.id < 0) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->id, c.id);
        }
    }
    // The same point hit the first row above, so it is being hidden that makes the panel find
    // nothing.
    panel.geometry.setVisible(false);
    EXPECT_EQ(panel.itemAt(200, 60), nullptr);
}

// A separator hands its band to the item below it, and here there is none, so the search must end
// with null instead of running past the last item.
TEST(MenuPanelItemAt, LastEntrySeparatorOwnsNothing) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Command(1, "a"), Separator()}, measurer);
    panel.openAt(0, 0);  // rows: item 4..19, separator 20..27, frame to 29
    ASSERT_NE(panel.itemAt(10, 19), nullptr);
    EXPECT_EQ(panel.itemAt(10, 20), nullptr);
    EXPECT_EQ(panel.itemAt(10, 27), nullptr);
}

// ---- pointer sequences ------------------------------------------------------------------------

struct Step {
    enum Kind { Move, Release, Open } kind;
    int32_t x, y;
};

// The submenu entry's identifier is assigned during build and is not known when the table is
// written, so -2 stands in for it and is translated in the loop.
struct Expect {
    bool topVisible;
    bool subVisible;
    bool subOpen;     // openItem is the submenu entry
    int32_t hovered;  // -2: the submenu entry's identifier
    int32_t chosen;   // -2: the submenu entry's identifier
};

// The top panel opened at (100, 50), 278 x 318; the submenu then at (373, 51), 290 x 230, its
// rows from y 55 in the hit test ("  24 bit (Full Color)" 71 to 86, its first separator 135 to
// 142). x 374 to 377 is the strip where both panels cover the parent's edge.
TEST(MenuPanelPointer, MoveAndReleaseSequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Expect expect;
    };
    // The shared steps start most sequences with the submenu open, which is needed before a point
    // such as (400, 75) can belong to it.
    const Step open = {Step::Open, 100, 50};
    const Step onFormat = {Step::Move, 200, 60};
    const Step onBmp24 = {Step::Move, 400, 75};
    // The parent is asked before the submenu, so at (376, 75) its settings row, 70 to 85, wins
    // over the submenu's row. The submenu's own rows end at 278, so (400, 279) finds no item and
    // closes it. A release hides the submenu even where the top panel stays, but does not forget
    // the open entry; that is why the entry can count as open while its panel is hidden.
    const Case cases[] = {
        {"release outside both panels closes them and runs nothing",
         {open, onFormat, onBmp24, {Step::Release, 1000, 700}}, {false, false, true, 0, 0}},
        {"release on 24 bit runs 40012 and closes both",
         {open, onFormat, onBmp24, {Step::Release, 400, 75}}, {false, false, true, 0, IDM_FORMAT_BMP_24}},
        {"from the submenu entry into the submenu: the entry stays open, the parent reports the item",
         {open, onFormat, onBmp24}, {true, true, true, IDM_FORMAT_BMP_24, IDM_FORMAT_BMP_24}},
        {"a separator of the submenu: the item below",
         {open, onFormat, {Step::Move, 400, 137}}, {true, true, true, IDM_FORMAT_PNG, IDM_FORMAT_PNG}},
        {"release on the submenu entry runs nothing and leaves the menu open",
         {open, onFormat, {Step::Release, 200, 60}}, {true, false, true, -2, -2}},
        {"the overlap strip belongs to the parent's item",
         {open, onFormat, onBmp24, {Step::Move, 376, 75}}, {true, false, false, IDM_SETTINGS, IDM_SETTINGS}},
        {"release in the overlap strip chooses the parent's item",
         {open, onFormat, onBmp24, {Step::Move, 376, 75}, {Step::Release, 376, 75}},
         {false, false, false, IDM_SETTINGS, IDM_SETTINGS}},
        {"release in the strip beside the open entry runs nothing although the submenu lies on top",
         {open, onFormat, {Step::Move, 376, 60}, {Step::Release, 376, 60}}, {true, false, true, -2, -2}},
        {"off both panels the submenu closes", {open, onFormat, onBmp24, {Step::Move, 1000, 700}}, {true, false, false, 0, 0}},
        {"a place of the submenu that is no item closes it",
         {open, onFormat, {Step::Move, 400, 279}}, {true, false, false, 0, 0}},
        {"another item of the parent closes it", {open, onFormat, {Step::Move, 200, 100}},
         {true, false, false, IDM_OPEN_FOLDER, IDM_OPEN_FOLDER}},
        {"release on an item of the top panel runs it",
         {open, {Step::Move, 200, 100}, {Step::Release, 200, 100}}, {false, false, false, IDM_OPEN_FOLDER, IDM_OPEN_FOLDER}},
        {"release without a move first", {open, {Step::Release, 200, 365}}, {false, false, false, IDM_EXIT, IDM_EXIT}},
        {"release on a separator's band runs the item below", {open, {Step::Release, 200, 90}},
         {false, false, false, IDM_OPEN_FOLDER, IDM_OPEN_FOLDER}},
        {"reopening keeps the last highlight until the first move",
         {open, {Step::Release, 200, 100}, {Step::Open, 600, 400}}, {true, false, false, IDM_OPEN_FOLDER, IDM_OPEN_FOLDER}},
        {"the first move after reopening brings it up to date",
         {open, {Step::Release, 200, 100}, {Step::Open, 600, 400}, {Step::Move, 10, 10}}, {true, false, false, 0, 0}},
        {"reopening after a release in the submenu: the entry is still open, its panel hidden",
         {open, onFormat, onBmp24, {Step::Release, 400, 75}, {Step::Open, 100, 50}},
         {true, false, true, 0, IDM_FORMAT_BMP_24}},
        {"and moving onto it shows the submenu again",
         {open, onFormat, onBmp24, {Step::Release, 400, 75}, {Step::Open, 100, 50}, onFormat}, {true, true, true, -2, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMeasurer measurer;
        TestPanel panel;
        panel.build(CommandMenu(), measurer);
        const int32_t entry = panel.items()[0].id;
        // Steps run in order on one panel, because several cases test what an earlier release or
        // opening leaves behind. A release looks up the item at its own point, so it works without
        // a move before it.
        for (const Step& s : c.steps) {
            if (s.kind == Step::Open) panel.openAt(s.x, s.y);
            if (s.kind == Step::Move) panel.pointerMoved(s.x, s.y);
            if (s.kind == Step::Release) panel.pointerReleased(s.x, s.y);
        }
        const Expect& e = c.expect;
        EXPECT_EQ(panel.geometry.visible != 0, e.topVisible);
        EXPECT_EQ(panel.sub().geometry.visible != 0, e.subVisible);
        EXPECT_EQ(panel.openItem() == &panel.items()[0], e.subOpen);
        EXPECT_EQ(panel.hoveredId(), e.hovered == -2 ? entry : e.hovered);
        // The choice follows the pointer before a release too, and can be the submenu entry's
        // identifier. A caller must therefore wait for the release and check that the command is
        // runnable; a value other than 0 is not enough.
        EXPECT_EQ(panel.chosenCommand(), e.chosen == -2 ? entry : e.chosen);
    }
}

// chooseAt combines the release with reading the choice, so the caller gets the command and the
// closed menu from one call.
TEST(MenuPanelPointer, ChooseAtIsTheReleaseAndItsChoice) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    panel.openAt(100, 50);
    EXPECT_TRUE(panel.isOpen());
    panel.pointerMoved(200, 60);
    // The submenu's first separator ends at 142, so its next rows are 143 to 158, 159 to 174 and
    // 175 to 190; 180 falls in the third.
    panel.pointerMoved(400, 180);  // "  8 bit (Index Color)" of PNG
    EXPECT_EQ(panel.chooseAt(400, 180), IDM_FORMAT_PNG_8);
    EXPECT_FALSE(panel.isOpen());
    panel.openAt(100, 50);
    // The choice from the first round must not survive: a release outside gives 0 and still closes
    // the menu.
    EXPECT_EQ(panel.chooseAt(5, 5), 0);
    EXPECT_FALSE(panel.isOpen());
}

TEST(MenuPanelPointer, SwitchingSubmenusHidesTheOneLeft) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Popup("a", {Command(1, "x")}), Popup("b", {Command(2, "y")})}, measurer);
    panel.openAt(100, 100);  // rows 104..119 and 120..135
    panel.pointerMoved(110, 110);
    // A submenu is held through its base class, so the cast relies on build having made it a
    // TestPanel like its parent.
    auto& first = static_cast<TestPanel&>(*panel.items()[0].submenu);
    auto& second = static_cast<TestPanel&>(*panel.items()[1].submenu);
    EXPECT_EQ(first.geometry.visible, 1);
    // The move goes straight from one popup entry to the next, so a single call has to hide the
    // old submenu and show the new one.
    panel.pointerMoved(110, 125);
    EXPECT_EQ(panel.openSubmenu(), &second);
    EXPECT_EQ(first.geometry.visible, 0);
    EXPECT_EQ(second.geometry.visible, 1);
}

// A command from a key or Esc ends the menu: nothing of it stays open to take the next click.
TEST(MenuPanelPointer, CloseHidesThePanelAndItsSubmenuAndChoosesNothing) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Popup("a", {Command(1, "x")}), Command(2, "y")}, measurer);
    panel.openAt(100, 100);
    panel.pointerMoved(110, 110);
    auto& sub = static_cast<TestPanel&>(*panel.items()[0].submenu);
    ASSERT_EQ(sub.geometry.visible, 1);
    // close goes further than a release: it also forgets the open entry and the current item, so
    // openSubmenu gives null and the choice is 0.
    panel.close();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(sub.geometry.visible, 0);
    EXPECT_EQ(panel.openSubmenu(), nullptr);
    EXPECT_EQ(panel.chosenCommand(), 0);
    EXPECT_EQ(panel.itemAt(110, 125), nullptr) << "a click where the menu was finds no item";
    // It opens again as before.
    panel.openAt(100, 100);
    // Closing must not damage what build made; the panel works again with just openAt and a move,
    // without being rebuilt.
    panel.pointerMoved(110, 125);
    EXPECT_EQ(panel.chooseAt(110, 125), 2);
}

// ---- drawing positions ------------------------------------------------------------------------

TEST(MenuPanelLayout, RowsColumnsAndHighlight) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    // A panel that is not open reports itself invisible, which tells the drawing code to skip it.
    EXPECT_FALSE(panel.layout().visible);
    panel.openAt(100, 50);
    panel.pointerMoved(200, 100);  // "フォルダを開く"
    panel.setItemCheck(IDM_MAGNIFIER, true);
    const MenuLayout l = panel.layout();
    ASSERT_TRUE(l.visible);
    // The content covers the whole panel and the background lies one pixel inside it, leaving the
    // border free. The icon column is the leftmost 20 pixels of that background.
    EXPECT_EQ(l.content, RectFromSize(100, 50, 278, 318));
    EXPECT_EQ(l.background, RectFromSize(101, 51, 276, 316));
    EXPECT_EQ(l.iconColumn, RectFromSize(101, 51, 20, 316));
    EXPECT_EQ(l.submenu, nullptr);
    ASSERT_EQ(l.rows.size(), 22u);

    // Texts start after the margin and the icon column; rows are drawn from y + 1 + margin.
    const MenuRowLayout& first = l.rows[0];
    EXPECT_FALSE(first.highlighted);
    // 50 + 1 + 4 = 55 is the first row's text line, and labels start at 100 + 1 + 20 + 4 = 125.
    // The row positions below are counted from these two.
    EXPECT_EQ(first.textY, 55);
    EXPECT_EQ(first.labelX, 125);
    EXPECT_EQ(first.label, "画像フォーマット");
    EXPECT_TRUE(first.accelerator.empty());
    EXPECT_EQ(first.backColor, kMenuBackColor);

    const MenuRowLayout& separator = l.rows[2];
    EXPECT_TRUE(separator.separator);
    // The line runs from the label's start to 375 and sits at the top of the separator's band, two
    // rows of 16 below the first text. The band's 8 pixels then bring the next row to 95.
    EXPECT_EQ(separator.lineLeft, 125);
    EXPECT_EQ(separator.lineRight, 100 + 1 + 278 - 4);
    EXPECT_EQ(separator.lineY, 55 + 32);

    const MenuRowLayout& folder = l.rows[3];
    EXPECT_TRUE(folder.highlighted);
    EXPECT_EQ(folder.textY, 55 + 32 + 8);
    // The frame starts 3 pixels above the text line and is 18 high; the fill lies one pixel inside
    // it on each side. With the text at 95 the frame covers 92 to 109.
    EXPECT_EQ(folder.hoverFrame, RectFromSize(102, 95 - 3, 274, 18));
    EXPECT_EQ(folder.hoverFill, RectFromSize(103, 95 - 2, 272, 16));
    EXPECT_EQ(folder.backColor, kMenuHighlightBackColor);
    EXPECT_EQ(folder.textColor, kMenuHighlightTextColor);
    EXPECT_EQ(folder.label, "フォルダを開く");
    EXPECT_EQ(folder.accelerator, "Ctrl+O");
    // The accelerator starts at the label's position plus the label column of 128, so accelerators
    // line up whatever the length of their own label.
    EXPECT_EQ(folder.acceleratorX, 125 + 128);
    EXPECT_FALSE(folder.checked);
    for (size_t i = 0; i < l.rows.size(); ++i) {
        if (i != 3) {
            EXPECT_FALSE(l.rows[i].highlighted) << i;
        }
    }

    const MenuRowLayout& magnifier = l.rows[15];
    EXPECT_EQ(magnifier.item->id, IDM_MAGNIFIER);
    EXPECT_TRUE(magnifier.checked);
    EXPECT_EQ(magnifier.checkX, 104);
    EXPECT_EQ(magnifier.checkY, magnifier.textY - 1);
}

// The parent's entry stays highlighted while the pointer is inside the submenu, since it is the
// open one. The top layout just points to the submenu; its rows come from a layout call of its
// own, to be drawn afterwards so that it covers the parent where they overlap.
TEST(MenuPanelLayout, OpenEntryHighlightedAndItsSubmenuDrawnAfter) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    panel.openAt(100, 50);
    panel.pointerMoved(200, 60);
    panel.pointerMoved(400, 75);
    const MenuLayout top = panel.layout();
    EXPECT_TRUE(top.rows[0].highlighted);
    EXPECT_EQ(top.submenu, &panel.sub());
    const MenuLayout sub = panel.sub().layout();
    ASSERT_TRUE(sub.visible);
    for (size_t i = 0; i < sub.rows.size(); ++i) EXPECT_EQ(sub.rows[i].highlighted, i == 1) << i;
}

// The tab counts towards the measured width, yet it leaves an empty accelerator, so nothing is
// drawn for it.
TEST(MenuPanelLayout, TabWithoutAcceleratorDrawsNoAccelerator) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Command(1, "ab\t")}, measurer);
    panel.openAt(0, 0);
    const MenuLayout l = panel.layout();
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].label, "ab");
    EXPECT_TRUE(l.rows[0].accelerator.empty());
}

// ---- items by identifier ----------------------------------------------------------------------

TEST(MenuPanelFindItem, SubmenusFirstThenTheItem) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(std::vector<MenuEntry>{Command(7, "top"), Popup("p", {Command(8, "inner"), Command(7, "inner 7")}),
                                       Command(8, "outer 8")},
                measurer);
    // Items are searched in list order, and an entry's submenu before the entry itself. The plain
    // item 7 comes before the popup and is found first, even though the popup holds another 7.
    EXPECT_EQ(panel.findItem(7)->text, "top");
    // The popup precedes the outer item 8, so the inner one wins. With a repeated identifier, a
    // check set by number reaches the first match found this way.
    EXPECT_EQ(panel.findItem(8)->text, "inner");
    EXPECT_EQ(panel.findItem(9), nullptr);
}

// setItemCheck searches submenus as well and returns whether it found the item. The unknown
// identifier is tried with true and with false, because a wrong match could add a mark or remove
// one.
TEST(MenuPanelFindItem, CheckReachesSubmenuItemsAndUnknownChangesNothing) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    EXPECT_TRUE(panel.setItemCheck(IDM_FORMAT_PNG_8, true));
    EXPECT_TRUE(panel.sub().findItem(IDM_FORMAT_PNG_8)->checked);
    std::set<int32_t> before;
    test::CollectChecked(panel, before);
    EXPECT_FALSE(panel.setItemCheck(39999, true));
    EXPECT_FALSE(panel.setItemCheck(39999, false));
    std::set<int32_t> after;
    test::CollectChecked(panel, after);
    EXPECT_EQ(after, before);
}

// ---- repaint areas ----------------------------------------------------------------------------

TEST(MenuPanelDirtyRect, RemembersTheSubmenuOnceItWasOpen) {
    // Each call returns the area remembered from the call before joined with the present one, then
    // remembers the present one. The calls therefore change state, and adding or dropping one here
    // shifts the expected results after it.
    FakeMeasurer measurer;
    TestPanel panel;
    panel.build(CommandMenu(), measurer);
    const Rect screen = {0, 0, kScreenW, kScreenH};
    EXPECT_EQ(panel.dirtyRect(), screen);  // after place
    panel.openAt(100, 50);
    const Rect top = RectFromSize(100, 50, 278, 318);
    // The call before remembered the panel at the screen's corner, where it stood before openAt
    // moved it, so both places need repainting.
    EXPECT_EQ(panel.dirtyRect(), Union(RectFromSize(0, 0, 278, 318), top));
    EXPECT_EQ(panel.dirtyRect(), top);  // no submenu open yet: the panel alone

    panel.pointerMoved(200, 60);
    // The submenu has not reported an area before, so it starts from the screen, as the top panel
    // did after build.
    EXPECT_EQ(panel.dirtyRect(), screen);  // the submenu's first area is the screen
    const Rect sub = RectFromSize(373, 51, 290, 230);
    EXPECT_EQ(panel.dirtyRect(), Union(top, sub));

    panel.pointerMoved(1000, 700);  // closed: its area is still repainted
    EXPECT_EQ(panel.sub().geometry.visible, 0);
    // Leaving the submenu out as soon as it hides would keep its last picture on the screen, so
    // its area stays in the union.
    EXPECT_EQ(panel.dirtyRect(), Union(top, sub));
    panel.pointerReleased(1000, 700);
    EXPECT_EQ(panel.dirtyRect(), Union(top, sub));
}

// The shadow is set before build so that the submenu takes it over when it is made: 290 + 4 = 294.
TEST(MenuPanelShadow, SettingReachesSubmenus) {
    FakeMeasurer measurer;
    TestPanel panel;
    panel.geometry.setShadow(true);
    panel.build(CommandMenu(), measurer);
    EXPECT_EQ(panel.sub().geometry.outerWidth, 294);
    // Once the submenus exist, the setting has to be passed down to them as well, and their outer
    // width falls back to 290.
    panel.setShadowWithSubmenus(false);
    EXPECT_EQ(panel.geometry.shadow, 0);
    EXPECT_EQ(panel.sub().geometry.shadow, 0);
    EXPECT_EQ(panel.sub().geometry.outerWidth, 290);
}

}  // namespace
}  // namespace zel
