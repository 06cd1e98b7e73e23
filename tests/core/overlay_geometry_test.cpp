/*
 * Checks the arithmetic that places an overlay box on a 1280 by 800 screen, without a window. The
 * tests set a size, shadow and gap, move the box and compare the resulting position, outer size
 * and repaint area with fixed numbers. Placement comes first because it resets position and size
 * and marks the whole screen as the last drawn area. Each dirtyRect call then replaces that
 * remembered area, so the number and order of calls matter in the repaint tests.
 */
#include "widgets/overlay_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/core/rect_print.h"

namespace zel {
namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 800;

// Placing comes first since it would clear the size. The gap is set afterwards and so does not
// shift the starting position.
OverlayGeometry Widget(int32_t gap, int32_t w, int32_t h, bool shadow) {
    OverlayGeometry g;
    g.placeOnScreen(kScreenW, kScreenH);
    g.gap = gap;
    g.setShadow(shadow);
    g.setSize(w, h);
    return g;
}

// A box that would cross an edge flips to the other side of the point. With no gap, width 100 at x
// 1230 would end at 1330, past 1280, so it goes to 1130. With gap 8 and outer width 81, x 1191
// ends at 1191 + 81 + 8 = 1280 and stays, while 1192 is one too far and moves back by 97 to 1095.
TEST(OverlayEdgeRule, MirrorsAcrossTheAnchorPoint) {
    // w and h are the content size; a shadow adds 4 to each when the edges are tested. A gap of -1
    // turns the flipping off.
    struct Case {
        const char* name;
        int32_t gap, w, h;
        bool shadow;
        int32_t x, y;
        int32_t wantX, wantY;
    };
    // A magnifier of 77 + 4 outer uses gap 8: it jumps by 81 + 16 = 97.
    const Case cases[] = {
        {"label past the left edge", 0, 100, 40, false, -10, 5, 90, 5},
        {"label past the right and bottom edges", 0, 100, 40, false, kScreenW - 50, kScreenH - 20, kScreenW - 150,
         kScreenH - 60},
        {"label exactly at the bottom-right corner stays", 0, 100, 40, false, kScreenW - 100, kScreenH - 40,
         kScreenW - 100, kScreenH - 40},
        {"label at (0, 0) stays", 0, 100, 40, false, 0, 0, 0, 0},
        {"gap -1 keeps a position left of and above the screen", -1, 100, 40, false, -500, -300, -500, -300},
        {"gap -1 keeps a position past the right and bottom", -1, 100, 40, false, kScreenW + 5, kScreenH + 5,
         kScreenW + 5, kScreenH + 5},
        {"gap 8, left edge", 8, 77, 77, true, 7, 300, 7 + 97, 300},
        {"gap 8, exactly the gap from the left edge stays", 8, 77, 77, true, 8, 300, 8, 300},
        {"gap 8, top edge", 8, 77, 77, true, 300, 0, 300, 97},
        {"gap 8, right edge", 8, 77, 77, true, kScreenW - 88, 300, kScreenW - 88 - 97, 300},
        {"gap 8, exactly the gap from the right edge stays", 8, 77, 77, true, kScreenW - 89, 300, kScreenW - 89, 300},
        {"gap 8, bottom edge", 8, 77, 77, true, 300, kScreenH - 50, 300, kScreenH - 50 - 97},
        {"gap 8, bottom-right corner", 8, 77, 77, true, kScreenW - 10, kScreenH - 10, kScreenW - 107, kScreenH - 107},
        // Not clamped: a box larger than the room on both sides still leaves the screen.
        {"too wide for either side", 0, 1000, 40, false, 500, 10, -500, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayGeometry g = Widget(c.gap, c.w, c.h, c.shadow);
        g.moveTo(c.x, c.y);
        EXPECT_EQ(g.x, c.wantX);
        EXPECT_EQ(g.y, c.wantY);
    }
}

TEST(OverlayEdgeRule, StepsRunOnceEachInOrder) {
    // Left of the screen and wider than the room to its right: step 2 moves it right, step 4
    // then moves it back left of the anchor, and nothing runs twice.
    OverlayGeometry g = Widget(0, 700, 40, false);
    g.moveTo(-10, 100);
    // -10 + 700 = 690, but 690 + 700 = 1390 is past 1280, so 700 comes off again. The result is
    // negative and still stays, because the left edge is not tested a second time.
    EXPECT_EQ(g.x, -10 + 700 - 700);
}

// The outer size must follow whichever setter is called: setShadow adds 4 to the present size, and
// setSize keeps the 4 of a shadow already on.
TEST(OverlayGeometry, OuterSizeFollowsTheShadow) {
    OverlayGeometry g = Widget(0, 100, 40, false);
    EXPECT_EQ(g.outerWidth, 100);
    EXPECT_EQ(g.outerHeight, 40);
    g.setShadow(true);
    EXPECT_EQ(g.outerWidth, 104);
    EXPECT_EQ(g.outerHeight, 44);
    g.setSize(10, 20);
    EXPECT_EQ(g.outerWidth, 14);
    EXPECT_EQ(g.outerHeight, 24);
}

TEST(OverlayGeometry, PlaceResetsAndMarksTheWholeScreen) {
    OverlayGeometry g;
    // Written directly, not through setShadow, so the outer size of 4 below must come from later
    // calls reading this field: content 0 plus 4.
    g.shadow = 1;
    g.setSize(50, 50);
    g.moveTo(300, 200);
    g.placeOnScreen(kScreenW, kScreenH);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.outerWidth, 4);
    EXPECT_EQ(g.outerHeight, 4);
    EXPECT_EQ(g.lastRect, (Rect{0, 0, kScreenW, kScreenH}));
    EXPECT_EQ(g.visible, 1);
}

TEST(OverlayGeometry, PlaceWithAGapStartsAwayFromTheCorner) {
    OverlayGeometry g;
    g.gap = 8;
    g.placeOnScreen(kScreenW, kScreenH);
    // Twice the gap on both axes: 2 * 8 = 16.
    EXPECT_EQ(g.x, 16);
    EXPECT_EQ(g.y, 16);
}

TEST(OverlayDirtyRect, AfterPlaceThenMoves) {
    OverlayGeometry g;
    g.placeOnScreen(kScreenW, kScreenH);
    g.setShadow(true);
    g.setSize(100, 40);
    g.moveTo(10, 20);
    struct Step {
        const char* name;
        int32_t x, y;  // moved there first
        bool visible;
        Rect want;
    };
    // The rows build on each other, since they share one geometry and each leaves its area behind
    // for the next. In the third, {10, 20, 114, 64} joined with {200, 300, 304, 344} gives {10,
    // 20, 304, 344}.
    const Step steps[] = {
        {"first after place: the whole screen", 10, 20, true, {0, 0, kScreenW, kScreenH}},
        {"unmoved: its own area", 10, 20, true, {10, 20, 114, 64}},
        {"moved: old and new areas", 200, 300, true, {10, 20, 304, 344}},
        {"hidden: still its area, so the old picture goes", 200, 300, false, {200, 300, 304, 344}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        g.moveTo(s.x, s.y);
        g.setVisible(s.visible);
        EXPECT_EQ(g.dirtyRect(), s.want);
        // Checked after dirtyRect, which has just stored the current area. It is stored for a
        // hidden box too, and with the outer size: 100 + 4 by 40 + 4.
        EXPECT_EQ(g.lastRect, (RectFromSize(s.x, s.y, 104, 44)));
    }
}

TEST(OverlayDirtyRect, NothingRememberedGivesTheCurrentAreaAlone) {
    OverlayGeometry g = Widget(0, 30, 30, false);
    g.moveTo(100, 100);
    // An empty remembered area must not pull the union towards (0, 0).
    g.lastRect = {};
    EXPECT_EQ(g.dirtyRect(), (Rect{100, 100, 130, 130}));
}

TEST(OverlayDirtyRect, AnEmptyAreaKeepsTheOldOneDirty) {
    OverlayGeometry g = Widget(0, 30, 30, false);
    g.moveTo(100, 100);
    // The whole-screen mark from placement is used up here, leaving the box's own area as the
    // remembered one.
    g.dirtyRect();
    g.dirtyRect();
    g.setSize(0, 0);
    EXPECT_EQ(g.dirtyRect(), (Rect{100, 100, 130, 130}));
}

TEST(OverlayContains, BordersInclusiveContentOnly) {
    OverlayGeometry g = Widget(0, 100, 40, true);
    g.moveTo(50, 60);
    struct Case {
        int32_t px, py;
        bool want;
    };
    // The content spans 50 to 150 and 60 to 100 with both ends included, so 151 and 101 are the
    // first misses. The point (152, 102) lies within the outer size but outside the content.
    const Case cases[] = {
        {50, 60, true},  {150, 100, true}, {151, 100, false}, {150, 101, false}, {49, 60, false},
        {50, 59, false}, {100, 80, true},  {152, 102, false},  // in the shadow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        EXPECT_EQ(g.contains(c.px, c.py), c.want);
    }
    // A hidden box contains no point, not even one inside its content.
    g.setVisible(false);
    EXPECT_FALSE(g.contains(100, 80));
}

TEST(OverlayGeometry, SetVisibleReportsAChange) {
    OverlayGeometry g;
    // A new geometry already counts as visible, so showing it changes nothing. The return value
    // tells whether the state differed, not what it is now.
    EXPECT_FALSE(g.setVisible(true));
    EXPECT_TRUE(g.setVisible(false));
    EXPECT_FALSE(g.setVisible(false));
    EXPECT_EQ(g.visible, 0);
    EXPECT_TRUE(g.setVisible(true));
    EXPECT_EQ(g.visible, 1);
}

}  // namespace
}  // namespace zel
