#include "widgets/tool_panel_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/rect_print.h"

namespace zel {
namespace {

// The flips in the placement tests are worked out against this screen size.
constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 800;

// The first-run choice of buttons.
constexpr int kFirstRun[] = {0, 3, 6, 11, 17, 19};

struct Panel {
    Settings settings;  // all buttons off, corner 3
    int32_t (&flags)[kToolButtonCount] = settings.panelButtons;
    int32_t& corner = settings.panelCorner;
    ToolPanelLayout layout;

    explicit Panel(std::initializer_list<int> shown, bool shadow = true) {
        corner = 3;
        for (int i : shown) flags[i] = 1;
        layout.placeOnScreen(kScreenW, kScreenH);
        layout.linkSettings(&settings);
        layout.shadow = shadow;  // the 24 x 24 strips were made
        layout.layout();
    }
};

SelectionGeometry Sel(int32_t left, int32_t top, int32_t width, int32_t height) {
    SelectionGeometry s;
    s.setMaxSize(kScreenW, kScreenH);
    s.left = left, s.top = top, s.width = width, s.height = height;
    return s;
}

// The buttons come out in ascending index order, the order in which they also stand in the row.
std::vector<int> ShownButtons(const ToolPanelLayout& p) {
    std::vector<int> shown;
    for (int i = 0; i < kToolButtonCount; ++i)
        if (p.buttonShown(i)) shown.push_back(i);
    return shown;
}

TEST(ToolPanelButtons, NamesAndFixedModeMask) {
    const char8_t* names[kToolButtonCount] = {
        u8"Bitmap保存 Ctrl+B", u8"Bitmap保存(Full Color)", u8"Bitmap保存(256色)", u8"PNG保存 Ctrl+P",
        u8"PNG保存(Full Color)", u8"PNG保存(256色)", u8"JPEG保存 Ctrl+J", u8"JPEG保存(高画質)",
        u8"JPEG保存(標準)", u8"JPEG保存(中画質)", u8"JPEG保存(低画質)", u8"コピー Ctrl+C",
        u8"コピー(256色)", u8"保存先フォルダを開く Ctrl+O", u8"最後に保存した画像を開く", u8"ウィンドウを固定する",
        u8"", u8"設定", u8"最小化", u8"終了 Ctrl+Q",
    };
    // Labels and the mask are filled in by construction; no linking or layout() is needed for
    // them.
    const ToolPanelLayout p;
    for (int i = 0; i < kToolButtonCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ToolButtonName(i), std::u8string_view(names[i]));
        // Held as fixed-size texts of at most 99 bytes by the drawing side.
        EXPECT_LT(p.labels[i].size(), 100u);
        // A 0 removes the button in fixed mode. Button 18 has a 1 here, yet fixed mode shows it
        // even when its flag is off, as the next tests' cases require.
        EXPECT_EQ(p.fixedMask[i], i == 15 || i == 17 || i == 19 ? 0 : 1);
    }
    EXPECT_TRUE(ToolButtonName(-1).empty());
    EXPECT_TRUE(ToolButtonName(kToolButtonCount).empty());
}

TEST(ToolPanelButtons, LabelsGoThroughTheConverter) {
    // One mark per byte shows that the converter receives the UTF-8 bytes, not characters.
    const ToolPanelLayout p([](std::u8string_view name) { return std::string(name.size(), '#'); });
    EXPECT_EQ(p.labels[17], "######");  // 設定: two characters, three bytes each in UTF-8
    EXPECT_EQ(p.labels[16], "");
    const ToolPanelLayout raw;
    EXPECT_EQ(raw.labels[19], std::string(reinterpret_cast<const char*>(u8"終了 Ctrl+Q")));
}

TEST(ToolPanelButtons, ShownSetInEachMode) {
    struct Case {
        const char* name;
        std::vector<int> flags;
        bool fixed;
        std::vector<int> want;
    };
    std::vector<int> all;
    for (int i = 0; i < kToolButtonCount; ++i) all.push_back(i);
    const Case cases[] = {
        {"first run", {0, 3, 6, 11, 17, 19}, false, {0, 3, 6, 11, 17, 19}},
        {"first run, fixed: no settings or exit, minimize added", {0, 3, 6, 11, 17, 19}, true, {0, 3, 6, 11, 18}},
        {"nothing chosen", {}, false, {}},
        {"nothing chosen, fixed: minimize alone", {}, true, {18}},
        {"minimize chosen, fixed: once", {18}, true, {18}},
        {"fix window chosen, fixed: gone", {15}, true, {18}},
        {"everything", all, false, all},
        {"everything, fixed", all, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p({});
        // The panel was laid out with no flags set, so these writes and the fixed switch take
        // effect with the layout() call below.
        for (int i : c.flags) p.flags[i] = 1;
        p.layout.fixed = c.fixed;
        p.layout.layout();
        EXPECT_EQ(ShownButtons(p.layout), c.want);
        EXPECT_EQ(p.layout.shownCount, int32_t(c.want.size()));
        // Buttons stand 28 pixels apart and the last one gives up 2: six make 166, and none makes
        // -2, which other code has to accept as an empty panel.
        EXPECT_EQ(p.layout.width, 28 * int32_t(c.want.size()) - 2);
        EXPECT_EQ(p.layout.height, 28);
    }
}

TEST(ToolPanelButtons, AnyNonzeroFlagCountsAndUnlinkedShowsNothing) {
    Panel p({});
    // Flags are tested against zero, so a negative value counts as chosen.
    p.flags[4] = -7;
    p.layout.layout();
    EXPECT_EQ(ShownButtons(p.layout), (std::vector<int>{4}));
    ToolPanelLayout unlinked;
    unlinked.layout();
    EXPECT_EQ(unlinked.shownCount, 0);
    EXPECT_FALSE(unlinked.buttonShown(-1));
    EXPECT_FALSE(unlinked.buttonShown(kToolButtonCount));
}

TEST(ToolPanelPlacement, FirstRunAtEachCorner) {
    Panel p({0, 3, 6, 11, 17, 19});
    ASSERT_EQ(p.layout.width, 166);
    // The outer size adds 4 to the width of 166 and to the height of 28; placement keeps this
    // larger box on the screen.
    ASSERT_EQ(p.layout.outerWidth, 170);
    ASSERT_EQ(p.layout.outerHeight, 32);
    struct Case {
        const char* name;
        int32_t corner;
        SelectionGeometry selection;
        int32_t x, y;
    };
    // Left corners start one pixel right of the selection's left edge, and right corners end at
    // its right edge: 400 + 300 - 170 = 530. Below, y is the selection's bottom; above, it is the
    // top less 34. A panel that would leave the screen is moved back by its outer size: a top of
    // 10 gives -24, then -24 + 32 = 8, and a left of 1201 would reach 1371, past 1280, and becomes
    // 1031.
    const Case cases[] = {
        {"bottom left", 3, Sel(100, 100, 300, 200), 101, 300},
        {"top left", 1, Sel(400, 300, 300, 200), 401, 266},
        {"top right", 2, Sel(400, 300, 300, 200), 530, 266},
        {"bottom left, further in", 3, Sel(400, 300, 300, 200), 401, 500},
        {"bottom right", 4, Sel(400, 300, 300, 200), 530, 500},
        // Flipped over the anchor line by the outer height, onto the selection.
        {"top left with the selection's top at 10", 1, Sel(400, 10, 300, 200), 401, 8},
        {"bottom left at the screen's bottom", 3, Sel(400, 500, 300, kScreenH - 510), 401, kScreenH - 10 - 32},
        {"bottom right at the screen's left edge", 4, Sel(0, 300, 100, 100), 100 - 166 - 4 + 170, 400},
        {"bottom left at the screen's right edge", 3, Sel(1200, 300, 80, 100), 1201 - 170, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The corner is read at placement time, so no new layout() is needed. The same panel
        // serves all cases, and its earlier position must not influence the next one.
        p.corner = c.corner;
        p.layout.placeBySelection(c.selection);
        EXPECT_EQ(p.layout.x, c.x);
        EXPECT_EQ(p.layout.y, c.y);
    }
}

// In fixed mode the selection is the live desktop a save or copy takes from the screen: a panel
// the edge rule would put over it goes to the first place around it that is clear of it.
TEST(ToolPanelPlacement, FixedModeKeepsThePanelOffTheSelectionWhereverThereIsRoom) {
    Panel p({0, 3, 6, 11, 17, 19});
    p.layout.fixed = 1;
    p.layout.layout();
    ASSERT_EQ(p.layout.outerWidth, 5 * 28 - 2 + 4);
    const int32_t w = p.layout.outerWidth, h = p.layout.outerHeight;
    struct Case {
        const char* name;
        int32_t corner;
        SelectionGeometry selection;
        int32_t x, y;
        bool covers;
    };
    const Case cases[] = {
        {"room at its corner: as in normal mode", 3, Sel(100, 100, 300, 200), 101, 300, false},
        {"bottom left at the screen's bottom: above instead", 3, Sel(400, 500, 300, kScreenH - 500), 401, 500 - 28 - 6,
         false},
        {"bottom right at the screen's bottom: above, at the right", 4, Sel(400, 500, 300, kScreenH - 500),
         700 - (w - 4) - 4, 466, false},
        {"top left at the screen's top: below instead", 1, Sel(400, 10, 300, 200), 401, 210, false},
        {"full height: at the left side", 3, Sel(400, 0, 300, kScreenH), 400 - w, 0, false},
        {"full height from the left edge: at the right side", 3, Sel(0, 0, 300, kScreenH), 300, 0, false},
        {"the whole screen: no room, where the edge rule put it", 3, Sel(0, 0, kScreenW, kScreenH), 1, kScreenH - h,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.corner = c.corner;
        p.layout.placeBySelection(c.selection);
        EXPECT_EQ(p.layout.x, c.x);
        EXPECT_EQ(p.layout.y, c.y);
        EXPECT_EQ(p.layout.coversSelection(c.selection), c.covers);
        const Rect area = p.layout.area();
        EXPECT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= kScreenW && area.bottom <= kScreenH);
    }
    // Normal mode keeps the edge rule's flip onto the selection.
    p.layout.fixed = 0;
    p.layout.layout();
    p.corner = 3;
    p.layout.placeBySelection(Sel(400, 500, 300, kScreenH - 500));
    EXPECT_EQ(p.layout.y, kScreenH - 32);
}

TEST(ToolPanelPlacement, UnknownCornerKeepsThePosition) {
    for (int32_t corner : {0, 5, -1}) {
        SCOPED_TRACE(corner);
        Panel p({0});
        p.layout.moveTo(300, 200);
        p.corner = corner;
        p.layout.placeBySelection(Sel(10, 10, 50, 50));
        EXPECT_EQ(p.layout.x, 300);
        EXPECT_EQ(p.layout.y, 200);
    }
}

TEST(ToolPanelHover, HitIndexAcrossTheRow) {
    Panel p({0, 3, 6, 11, 17, 19});
    p.layout.moveTo(100, 300);
    const int32_t x = 100, y = 300;
    struct Case {
        const char* name;
        int32_t px, py;
        int want;
    };
    // The hit is the pointer's offset divided by 28, then looked up among the shown buttons: 4 *
    // 28 + 5 = 117 falls in slot 4, which holds button 17. The right and bottom limits are
    // inclusive, so offsets 166 and 28 still hit while 167 and 29 miss.
    const Case cases[] = {
        {"left edge", x, y, 0},
        {"x + 27: the gap belongs to the left button", x + 27, y + 10, 0},
        {"x + 28: the second button", x + 28, y + 10, 3},
        {"fifth button", x + 4 * 28 + 5, y + 27, 17},
        {"right border line", x + 166, y + 28, 19},
        {"one past the right", x + 167, y + 10, kNoToolButton},
        {"one above", x + 10, y - 1, kNoToolButton},
        {"one below", x + 10, y + 29, kNoToolButton},
        {"one to the left", x - 1, y + 10, kNoToolButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.layout.hoverAt(c.px, c.py), c.want);
        EXPECT_EQ(p.layout.hovered, c.want);
    }
    p.layout.setVisible(false);
    EXPECT_EQ(p.layout.hoverAt(x + 1, y + 1), kNoToolButton);
}

TEST(ToolPanelHover, NoButtonsNoHit) {
    Panel p({});
    p.layout.moveTo(100, 300);
    ASSERT_EQ(p.layout.width, -2);
    // The offsets run across both ends of the reversed span from 100 to 98, where a careless range
    // test could report a hit.
    for (int32_t dx : {-2, -1, 0, 1}) {
        EXPECT_FALSE(p.layout.contains(100 + dx, 310));
        EXPECT_EQ(p.layout.hoverAt(100 + dx, 310), kNoToolButton);
    }
    EXPECT_TRUE(p.layout.buttonDraws().empty());
}

TEST(ToolPanelClick, PressSlideRelease) {
    // Button centres of the first-run panel at (100, 300): 0 at 112, 3 at 140, 6 at 168.
    enum Kind { Move, Press, Release };
    struct Event {
        Kind kind;
        // Used by Move alone; y stays at 310, inside the panel, so only x decides the hit.
        int32_t px = 0;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;  // the last one is the release
        int click;
    };
    // A click needs the button under the pointer at release to be the one that was pressed. What
    // lies between does not matter, so sliding off and back still clicks, but a press made outside
    // remembers no button and cannot become a click later.
    const Case cases[] = {
        {"press and release on one button", {{Move, 140}, {Press}, {Release}}, 3},
        {"press on one, release on another", {{Move, 140}, {Press}, {Move, 168}, {Release}}, kNoToolButton},
        {"slide off and back before the release", {{Move, 140}, {Press}, {Move, 168}, {Move, 141}, {Release}}, 3},
        {"slide off the panel", {{Move, 140}, {Press}, {Move, 600}, {Release}}, kNoToolButton},
        {"press outside, slide onto a button", {{Move, 600}, {Press}, {Move, 140}, {Release}}, kNoToolButton},
        {"release without a press", {{Move, 140}, {Release}}, kNoToolButton},
        {"gap pixels stay with the left button", {{Move, 112}, {Press}, {Move, 127}, {Release}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p({0, 3, 6, 11, 17, 19});
        p.layout.moveTo(100, 300);
        // 99 is no button's index, so a case that forgot its release could not pass by accident.
        int click = 99;
        for (const Event& e : c.events) {
            switch (e.kind) {
            case Move: p.layout.hoverAt(e.px, 310); break;
            case Press: p.layout.press(); break;
            case Release: click = p.layout.takeClick(); break;
            }
        }
        EXPECT_EQ(click, c.click);
        // The press is cleared whether or not it became a click; otherwise a later release could
        // complete it.
        EXPECT_EQ(p.layout.pressed, kNoToolButton);
        // The next release without a press completes nothing.
        EXPECT_EQ(p.layout.takeClick(), kNoToolButton);
    }
}

struct Icon {
    int index;
    int32_t dx, dy;  // from the button's left edge and the panel's top
    bool highlighted;
    friend bool operator==(const Icon&, const Icon&) = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as Icon.
void PrintTo(const Icon& i, std::ostream* os) {
    *os << "button " << i.index << " at +" << i.dx << " +" << i.dy << (i.highlighted ? " highlighted" : "");
}

TEST(ToolPanelDraw, LiftedRestingSunk) {
    struct Case {
        const char* name;
        int hovered, pressed;
        std::vector<Icon> want;
    };
    // A resting icon sits at +2 +4, a lifted one 2 pixels up and left of that, a sunk one 1 pixel
    // down and right. Pressed wins over hovered, and while one button is pressed, hovering over
    // another does not lift it.
    const Case cases[] = {
        {"resting", kNoToolButton, kNoToolButton, {{0, 2, 4, false}, {3, 2, 4, false}, {6, 2, 4, false}}},
        {"second hovered: lifted", 3, kNoToolButton, {{0, 2, 4, false}, {3, 0, 2, true}, {6, 2, 4, false}}},
        {"first pressed, pointer on the third: sunk, nothing lifted", 6, 0,
         {{0, 3, 5, true}, {3, 2, 4, false}, {6, 2, 4, false}}},
        {"pressed and hovered", 3, 3, {{0, 2, 4, false}, {3, 3, 5, true}, {6, 2, 4, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p({0, 3, 6});
        p.layout.moveTo(100, 300);
        // The state is set directly, so drawing is tested apart from hit testing and clicks.
        p.layout.hovered = c.hovered;
        p.layout.pressed = c.pressed;
        const std::vector<ToolButtonDraw> draws = p.layout.buttonDraws();
        // An assertion that stops the test here, because the loop indexes want by the same k.
        ASSERT_EQ(draws.size(), c.want.size());
        for (size_t k = 0; k < draws.size(); ++k) {
            // Position follows the slot in the row, not the button's index: button 6 is third and
            // starts at 156.
            const int32_t left = 100 + 28 * int32_t(k);
            const ToolButtonDraw& d = draws[k];
            EXPECT_EQ((Icon{d.index, d.iconX - left, d.iconY - 300, d.highlighted}), c.want[k]);
            // The shadow's box stays at the resting place whether the icon is lifted or sunk.
            EXPECT_EQ(d.shadowBox, (RectFromSize(left, 302, 24, 24)));
            // The source column goes by index, so button 6 is taken from x = 144 although it is
            // third in the row; highlighted icons come from the row below.
            EXPECT_EQ(d.sourceX, d.index * 24);
            EXPECT_EQ(d.sourceY, d.highlighted ? 24 : 0);
        }
    }
}

TEST(ToolPanelDraw, HiddenDrawsNothingAndFixedBoxCoversTheButtons) {
    Panel p({0, 3});
    p.layout.moveTo(100, 300);
    // Two buttons give a width of 54, plus 4 makes 58. The box starts 2 pixels below the panel's
    // top and ends at 332, the bottom of the outer height.
    EXPECT_EQ(p.layout.fixedBackground(), (RectFromSize(100, 302, 58, 30)));
    p.layout.setVisible(false);
    EXPECT_TRUE(p.layout.buttonDraws().empty());
}

}  // namespace
}  // namespace zel
