/*
 * Exercises SelectionGeometry, the screen selection rectangle, through the steps of a mouse
 * gesture. hitTest turns a point into a hit code, the caller stores it in hitCode, beginResize or
 * beginMove fills the anchor, and dragResize, dragMove or finishDrag works from both. That order
 * matters, because the anchor is a fixed corner for a resize but a grab offset for a move. Other
 * tests cover nudging, clamping to the screen, and the frame's repaint area, colours and pattern.
 * Most are tables of rows, each run on a fresh selection, with SCOPED_TRACE naming the failing
 * row.
 */
#include "screen/selection.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "resources/frame_patterns.h"

namespace zel {
namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 800;

// Writes the fields directly, so nothing is clamped here: a test can start from a negative
// position or an oversized width and see what the method under test makes of it. The maximum size
// has to be set because moves, nudges and clamp take their limits from it.
SelectionGeometry Make(int32_t left, int32_t top, int32_t width, int32_t height) {
    SelectionGeometry s;
    s.setMaxSize(kScreenW, kScreenH);
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    return s;
}

// Gathers the four rectangle fields so that one EXPECT_EQ compares them together and a failure
// prints the whole rectangle through PrintTo, which GoogleTest finds by the argument's namespace.
struct Box {
    int32_t left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

Box BoxOf(const SelectionGeometry& s) { return {s.left, s.top, s.width, s.height}; }

void PrintTo(const Box& b, std::ostream* os) {
    *os << "left " << b.left << " top " << b.top << " width " << b.width << " height " << b.height;
}

// Which of the two bands of one axis hold the point: the near one (left/top), the far one, both.
enum class Bands { None, Near, Far, Both };

// A selection size for the axis and a point on it, chosen so that the point lies in exactly the
// wanted bands (default grab sizes: 24 outside, 12 inside) and never in the centre square's span,
// so the band table alone decides. "Both" needs a selection narrower than the two bands together.
struct AxisCase {
    int32_t size;
    int32_t offset;  // from left or top
};

// The offsets follow from the grab sizes. At size 100 the far band starts at 100 - 12 = 88 and
// ends at 100 + 24 - 1 = 123. At size 4 it starts at 4 - 12 = -8, so it overlaps the near band
// from -8 to 11, and -6 lies in that overlap but just before the centre span. Changing a default
// grab size or the centre square means choosing these numbers again.
AxisCase AxisFor(Bands b) {
    switch (b) {
    case Bands::None: return {100, 30};   // bands end at 12 and start at 88; centre 44..55
    case Bands::Near: return {100, -10};  // near band -24..11
    case Bands::Far: return {100, 110};   // far band 88..123
    case Bands::Both: return {4, -6};     // near -24..11, far -8..27; centre -4..7
    }
    // Reached only for a value outside the enumerators; it keeps the function from running off its
    // end without a return value.
    return {};
}

// Runs all sixteen pairs of the four band states. When both bands of one axis hold the point, that
// axis picks no edge and the other decides: both in x with near in y gives HitTop. The exception
// is both on both axes, which gives HitBottomRight.
TEST(SelectionHitTest, EveryBandCombinationGivesTheTableCode) {
    struct Row { Bands x, y; int32_t code; };
    // Columns: left/right bands from x, top/bottom bands from y.
    const Row rows[] = {
        {Bands::None, Bands::None, HitInside},     {Bands::Near, Bands::None, HitLeft},
        {Bands::None, Bands::Near, HitTop},        {Bands::Near, Bands::Near, HitTopLeft},
        {Bands::Far, Bands::None, HitRight},       {Bands::Both, Bands::None, HitInside},
        {Bands::Far, Bands::Near, HitTopRight},    {Bands::Both, Bands::Near, HitTop},
        {Bands::None, Bands::Far, HitBottom},      {Bands::Near, Bands::Far, HitBottomLeft},
        {Bands::None, Bands::Both, HitInside},     {Bands::Near, Bands::Both, HitLeft},
        {Bands::Far, Bands::Far, HitBottomRight},  {Bands::Both, Bands::Far, HitBottom},
        {Bands::Far, Bands::Both, HitRight},       {Bands::Both, Bands::Both, HitBottomRight},
    };
    // Indexed by the numeric value of Bands, so the order has to stay that of the enumerators.
    const char* names[] = {"none", "near", "far", "both"};
    for (const Row& row : rows) {
        const AxisCase ax = AxisFor(row.x);
        const AxisCase ay = AxisFor(row.y);
        SelectionGeometry s = Make(300, 200, ax.size, ay.size);
        const int32_t x = 300 + ax.offset;
        const int32_t y = 200 + ay.offset;
        SCOPED_TRACE(std::string("x bands ") + names[int(row.x)] + ", y bands " + names[int(row.y)] + " at " +
                     std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(s.hitTest(x, y), row.code);
    }
}

// Checks each limit from both sides, since an error of one pixel shows only there. The far limits
// are exclusive sums: the right edge is 100 + 50 = 150, so the last grabbed column is 150 + 24 - 1
// = 173 and the right band begins at 150 - 12 = 138.
TEST(SelectionHitTest, OuterEdgesAndCentreSquare) {
    // Columns 100..149, rows 100..199: grab area 76..173 x 76..223, centre (125, 150).
    struct Row { const char* name; int32_t x, y; int32_t code; };
    const Row rows[] = {
        {"left of the grab area", 75, 150, HitOutside},
        {"first grabbed column", 76, 150, HitLeft},
        {"last grabbed column", 173, 150, HitRight},
        {"right of the grab area", 174, 150, HitOutside},
        {"above the grab area", 125, 75, HitOutside},
        {"first grabbed row", 125, 76, HitTop},
        {"below the grab area", 125, 224, HitOutside},
        {"last grabbed row", 125, 223, HitBottom},
        {"outer corner", 76, 76, HitTopLeft},
        {"outside diagonally", 75, 75, HitOutside},
        {"last column of the left band", 111, 150, HitLeft},
        {"first column past the left band", 112, 130, HitInside},
        {"first column of the right band", 138, 130, HitRight},
        {"last column before the right band", 137, 130, HitInside},
        {"last row of the top band", 125, 111, HitTop},
        {"first row past the top band", 125, 112, HitInside},
        {"last row before the bottom band", 125, 187, HitInside},
        {"first row of the bottom band", 125, 188, HitBottom},
    };
    SelectionGeometry s = Make(100, 100, 50, 100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(s.hitTest(row.x, row.y), row.code);
        // The two methods must agree on every row: a point is in the grab area exactly when
        // hitTest gives some code other than HitOutside.
        EXPECT_EQ(s.inGrabArea(row.x, row.y), row.code != HitOutside);
    }
}

// Without the centre square a tiny selection could not be moved, as its overlapping bands would
// answer HitBottomRight everywhere. The rows test two opposite corners of the square, then points
// one pixel beyond each of its sides, where the band table takes over again.
TEST(SelectionHitTest, CentreSquareBeatsTheBandsOfASmallSelection) {
    // 4 x 4 at (300, 200): centre (302, 202), square 296..307 x 196..207; every band covers it.
    SelectionGeometry s = Make(300, 200, 4, 4);
    struct Row { int32_t x, y; int32_t code; };
    const Row rows[] = {
        {296, 196, HitInside}, {307, 207, HitInside}, {295, 196, HitBottomRight},
        {308, 202, HitBottomRight}, {302, 208, HitBottomRight}, {302, 195, HitBottomRight},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        EXPECT_EQ(s.hitTest(row.x, row.y), row.code);
    }
}

TEST(SelectionHitTest, ClearedSelectionStillGrabsNearTheOrigin) {
    SelectionGeometry s = Make(300, 200, 40, 40);
    s.hitCode = HitTop;
    s.anchorX = 7;
    s.anchorY = 9;
    s.clear();
    EXPECT_EQ(BoxOf(s), (Box{0, 0, 0, 0}));
    EXPECT_EQ(s.anchorX, 0);
    EXPECT_EQ(s.anchorY, 0);
    EXPECT_EQ(s.hitCode, HitTop) << "clear keeps the hit code";

    // With size 0 the near band is -24..11, the far band -12..23 and the centre square -6..5 on
    // both axes. So (10, 10) lies in both bands and gives HitBottomRight, (2, 2) is in the square,
    // (-24, -24) is in the near bands alone, (23, 23) in the far bands alone, and 24 is one past
    // the end.
    EXPECT_EQ(s.hitTest(10, 10), HitBottomRight);
    EXPECT_EQ(s.hitTest(2, 2), HitInside);
    EXPECT_EQ(s.hitTest(-24, -24), HitTopLeft);
    EXPECT_EQ(s.hitTest(23, 23), HitBottomRight);
    EXPECT_EQ(s.hitTest(24, 0), HitOutside);
    EXPECT_EQ(s.hitTest(0, 24), HitOutside);
}

// Top and bottom cancel each other here: the top band covers rows 176..211 and the bottom band
// 192..227, so rows 200..203 are in both. The left band ends at column 311 and the right one
// starts at 488, which is where the answers change.
TEST(SelectionHitTest, FourPixelHighSelectionIsMovedFromItsInside) {
    // The top and bottom bands overlap over all four rows, so only the side bands pick an edge.
    SelectionGeometry s = Make(300, 200, 200, 4);
    for (int32_t y = 200; y < 204; ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        EXPECT_EQ(s.hitTest(300, y), HitLeft);
        EXPECT_EQ(s.hitTest(311, y), HitLeft);
        EXPECT_EQ(s.hitTest(312, y), HitInside);
        EXPECT_EQ(s.hitTest(450, y), HitInside);
        EXPECT_EQ(s.hitTest(487, y), HitInside);
        EXPECT_EQ(s.hitTest(488, y), HitRight);
        EXPECT_EQ(s.hitTest(499, y), HitRight);
    }
}

TEST(SelectionHitTest, FollowsTheLinkedGrabSettings) {
    Settings set = Settings::FirstRunValues();
    // A reference into the settings object, so the later assignment changes the linked settings
    // without another call to linkSettings.
    int32_t& outside = set.grabOutside;
    outside = 4;
    set.grabInside = 2;
    set.dragThreshold = 9;
    set.frameWidth = 1;
    SelectionGeometry s = Make(100, 100, 50, 50);
    s.linkSettings(&set);
    EXPECT_EQ(s.hitTest(95, 130), HitOutside);
    EXPECT_EQ(s.hitTest(96, 130), HitLeft);
    EXPECT_EQ(s.hitTest(101, 110), HitLeft);
    EXPECT_EQ(s.hitTest(102, 110), HitInside);
    // The left band now starts at 100 - 10 = 90 instead of 96, so column 95, outside a moment ago,
    // is grabbed.
    outside = 10;  // a link, not a copy
    EXPECT_EQ(s.hitTest(95, 130), HitLeft);
    EXPECT_EQ(s.dragThreshold(), 9);

    // Unlinking brings back the built-in defaults rather than the last linked values. Each default
    // differs from the value linked just before (10, 2, 9 and 1), so a leftover would show.
    s.linkSettings(nullptr);
    EXPECT_EQ(s.grabOutside(), 24);
    EXPECT_EQ(s.grabInside(), 12);
    EXPECT_EQ(s.dragThreshold(), 3);
    EXPECT_EQ(s.frameWidth(), 2);
}

// Signed overflow is undefined behaviour in C++, so edge sums with huge settings need wider or
// saturating arithmetic. The left limit is 0 - INT32_MAX, which equals INT32_MIN + 1: that column
// is still inside and INT32_MIN is the first one outside.
TEST(SelectionHitTest, ExtremeSettingsDoNotOverflow) {
    Settings set = Settings::FirstRunValues();
    set.grabOutside = set.grabInside = set.frameWidth = INT32_MAX;
    set.dragThreshold = 0;
    SelectionGeometry s = Make(0, 0, kScreenW, kScreenH);
    s.linkSettings(&set);
    EXPECT_TRUE(s.inGrabArea(INT32_MIN + 1, INT32_MAX - 1));
    EXPECT_FALSE(s.inGrabArea(INT32_MIN, 0));
    EXPECT_NE(s.hitTest(-5, -5), HitOutside);
    // The left and top edges fit exactly, while 1280 + INT32_MAX and 800 + INT32_MAX do not fit in
    // 32 bits and stop at INT32_MAX.
    EXPECT_EQ(s.frameRect(), (Rect{-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX}));
}

// The anchor is the side or corner opposite the grabbed one, which stays put during the drag.
// Right and bottom are taken one past the last pixel: HitTopLeft anchors at (100 + 50, 200 + 30) =
// (150, 230). Codes that name no edge, including the unknown values 0 and 11, keep the press point
// itself.
TEST(SelectionResize, AnchorForEveryHitCode) {
    // Columns 100..149, rows 200..229; the press is at (77, 88).
    struct Row { int32_t code; int32_t ax, ay; };
    const Row rows[] = {
        {HitOutside, 77, 88},     {HitBottomLeft, 150, 200}, {HitBottom, 100, 200}, {HitBottomRight, 100, 200},
        {HitLeft, 150, 200},      {HitInside, 77, 88},       {HitRight, 100, 200},  {HitTopLeft, 150, 230},
        {HitTop, 100, 230},       {HitTopRight, 100, 230},   {0, 77, 88},           {11, 77, 88},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("hit code " + std::to_string(row.code));
        SelectionGeometry s = Make(100, 200, 50, 30);
        s.hitCode = row.code;
        s.beginResize(77, 88);
        EXPECT_EQ(s.anchorX, row.ax);
        EXPECT_EQ(s.anchorY, row.ay);
        EXPECT_EQ(BoxOf(s), (Box{100, 200, 50, 30})) << "the press alone leaves the rectangle";
    }
}

// Without a grid the size counts both the anchor and the pointer pixel: anchor 10 and pointer 29
// give 29 - 10 + 1 = 20. With a step above 1 the distance is rounded down to a multiple and
// nothing is added: 19 becomes 16. A distance below one step leaves one pixel at the anchor, so a
// resize never makes an empty axis.
TEST(SelectionResize, DragsFromAnAnchor) {
    struct Row { const char* name; int32_t code; int32_t ax, ay; int32_t x, y, step; Box expected; };
    const Row rows[] = {
        {"pointer on the anchor", HitBottomRight, 10, 10, 10, 10, 1, {10, 10, 1, 1}},
        {"pointer up-left of the anchor", HitBottomRight, 10, 10, 5, 20, 1, {5, 10, 6, 11}},
        {"grid 8 snaps toward the anchor", HitBottomRight, 10, 10, 29, 3, 8, {10, 10, 16, 1}},
        {"grid 8 pointer on the anchor", HitBottomRight, 10, 10, 10, 10, 8, {10, 10, 1, 1}},
        {"grid 8 less than a step away", HitBottomRight, 10, 10, 17, 3, 8, {10, 10, 1, 1}},
        {"grid 8 to the left", HitBottomRight, 40, 40, 20, 57, 8, {24, 40, 16, 16}},
        {"bottom edge keeps the columns", HitBottom, 100, 200, 5, 260, 1, {300, 200, 50, 61}},
        {"top edge keeps the columns", HitTop, 100, 230, 5, 220, 1, {300, 220, 50, 11}},
        {"left edge keeps the rows", HitLeft, 150, 200, 140, 10, 1, {140, 500, 11, 30}},
        {"right edge keeps the rows", HitRight, 100, 200, 120, 10, 1, {100, 500, 21, 30}},
        {"grid of 0 acts as no grid", HitBottomRight, 10, 10, 29, 3, 0, {10, 3, 20, 8}},
        {"negative grid acts as no grid", HitBottomRight, 10, 10, 29, 3, -8, {10, 3, 20, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The start rectangle lies away from the anchors, so an axis that a side drag should leave
        // alone is easy to tell from one rebuilt from the anchor.
        SelectionGeometry s = Make(300, 500, 50, 30);
        s.hitCode = row.code;
        s.anchorX = row.ax;
        s.anchorY = row.ay;
        s.dragResize(row.x, row.y, row.step);
        EXPECT_EQ(BoxOf(s), row.expected);
    }
}

// Sweeps the pointer across the anchor, from 100 columns left of it to 99 right, to check that
// snapping works alike in both directions. Pointer 83 is 17 away, which snaps to 16 and gives
// columns 84..99, ending at the anchor.
TEST(SelectionResize, GridSizesAreMultiplesOfTheStepFromTheAnchor) {
    SelectionGeometry s = Make(0, 0, 0, 0);
    s.hitCode = HitBottomRight;
    for (int32_t x = 0; x < 200; ++x) {
        // Set again on each pass so that no result depends on what an earlier drag left in the
        // anchor.
        s.anchorX = 100;
        s.anchorY = 100;
        s.dragResize(x, 100, 8);
        SCOPED_TRACE("pointer column " + std::to_string(x));
        if (s.width != 1) {
            EXPECT_EQ(s.width % 8, 0);
        } else {
            // A width of 1 is allowed only while the pointer is less than a full step from the
            // anchor.
            EXPECT_LT(x > 100 ? x - 100 : 100 - x, 8);
        }
        EXPECT_TRUE(s.left == 100 || s.left + s.width == 100) << "one side stays on the anchor";
    }
}

TEST(SelectionResize, PressAndReleaseInASideBand) {
    // Columns 100..149. The left anchor is column 150, one past the last, so a release on the
    // band moves the right edge out by one column; likewise the right band counts the pointer column.
    struct Row { const char* name; int32_t x; int32_t code; Box expected; };
    // For the left band the size is 150 - 90 + 1 = 61, which puts the right edge at 151. For the
    // right band it is 160 - 100 + 1 = 61. Row 150 is outside the top and bottom bands, so the
    // height stays 100.
    const Row rows[] = {
        {"left band", 90, HitLeft, {90, 100, 61, 100}},
        {"right band", 160, HitRight, {100, 100, 61, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionGeometry s = Make(100, 100, 50, 100);
        s.hitCode = s.hitTest(row.x, 150);
        ASSERT_EQ(s.hitCode, row.code);
        s.beginResize(row.x, 150);
        s.finishDrag(row.x, 150, 1);
        EXPECT_EQ(BoxOf(s), row.expected);
    }
}

// finishDrag picks the action from hitCode: nothing, a move or a resize.
TEST(SelectionDrag, FinishDragByHitCode) {
    struct Row { const char* name; int32_t code; Box expected; };
    const Row rows[] = {
        {"outside changes nothing", HitOutside, {100, 100, 50, 100}},
        {"inside moves", HitInside, {180, 170, 50, 100}},
        {"corner resizes", HitBottomRight, {100, 100, 111, 121}},
        {"grid applies to resizes", HitTopLeft, {100, 100, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionGeometry s = Make(100, 100, 50, 100);
        s.hitCode = row.code;
        // The same anchor has two meanings here. For HitInside it is the grab offset, so a release
        // at (280, 270) puts the corner at (180, 170); for the resizes it is the fixed corner, so
        // a release at (210, 220) gives 111 x 121.
        s.anchorX = 100;
        s.anchorY = 100;
        // A step of 200 exceeds both distances, 110 and 120, so the snapped resize falls back to
        // one pixel on each axis. This shows that finishDrag passes the step on.
        const int32_t step = row.code == HitTopLeft ? 200 : 1;
        s.finishDrag(row.code == HitInside ? 280 : 210, row.code == HitInside ? 270 : 220, step);
        EXPECT_EQ(BoxOf(s), row.expected);
    }
}

// dragMove subtracts the stored offset from the pointer, then limits the position: 1300 - 20 =
// 1280 is past the last allowed left of 1280 - 50 = 1230. The size never changes. The row with
// INT32_MIN matters because subtracting 30 from it does not fit in 32 bits.
TEST(SelectionDrag, MoveKeepsTheGrabOffsetAndStopsAtTheEdges) {
    struct Row { const char* name; int32_t x, y; Box expected; };
    // Grabbed at (120, 130), i.e. 20, 30 inside the selection at (100, 100), 50 x 100.
    const Row rows[] = {
        {"plain move", 420, 330, {400, 300, 50, 100}},
        {"past the right edge", 1300, 330, {kScreenW - 50, 300, 50, 100}},
        {"past the bottom edge", 420, 900, {400, kScreenH - 100, 50, 100}},
        {"past the top-left corner", -300, -300, {0, 0, 50, 100}},
        {"pointer far outside", INT32_MAX, INT32_MIN, {kScreenW - 50, 0, 50, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionGeometry s = Make(100, 100, 50, 100);
        s.hitCode = HitInside;
        s.beginMove(120, 130);
        EXPECT_EQ(s.anchorX, 20);
        EXPECT_EQ(s.anchorY, 30);
        s.dragMove(row.x, row.y);
        EXPECT_EQ(BoxOf(s), row.expected);
    }
}

// The furthest position is the screen size minus the selection size, so a nudge may be cut short:
// top 755 plus 8 would be 763 but stops at 760. An empty selection can therefore reach (1280,
// 800), one past the last pixel, and a full-screen one has no room at all.
TEST(SelectionDrag, NudgeStopsAtEveryEdge) {
    struct Row { const char* name; Box start; int32_t dx, dy; Box expected; };
    const Row rows[] = {
        {"one step right", {100, 100, 50, 40}, 1, 0, {101, 100, 50, 40}},
        {"grid step up", {100, 100, 50, 40}, 0, -8, {100, 92, 50, 40}},
        {"left at the left edge", {0, 100, 50, 40}, -1, 0, {0, 100, 50, 40}},
        {"up at the top edge", {100, 3, 50, 40}, 0, -8, {100, 0, 50, 40}},
        {"right at the right edge", {kScreenW - 50, 100, 50, 40}, 8, 0, {kScreenW - 50, 100, 50, 40}},
        {"down at the bottom edge", {100, kScreenH - 45, 50, 40}, 0, 8, {100, kScreenH - 40, 50, 40}},
        {"empty selection at the origin", {0, 0, 0, 0}, -1, -1, {0, 0, 0, 0}},
        {"empty selection to the far corner", {0, 0, 0, 0}, 5000, 5000, {kScreenW, kScreenH, 0, 0}},
        {"full screen cannot move", {0, 0, kScreenW, kScreenH}, 1, 1, {0, 0, kScreenW, kScreenH}},
        {"huge steps saturate", {100, 100, 50, 40}, INT32_MAX, INT32_MIN, {kScreenW - 50, 0, 50, 40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionGeometry s = Make(row.start.left, row.start.top, row.start.width, row.start.height);
        s.nudge(row.dx, row.dy);
        EXPECT_EQ(BoxOf(s), row.expected);
    }
}

// An oversized axis is cut to the screen size and must then start at 0: top 30 with height 900
// becomes height 800 at top 0. One that fits keeps its size and slides, as 1270 + 20 passes 1280
// and left becomes 1260. A negative size becomes 0 without moving the position.
TEST(SelectionClamp, FixedOrder) {
    struct Row { const char* name; Box start; Box expected; };
    const Row rows[] = {
        {"inside stays", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"too wide shrinks to the screen", {-5, 0, 2000, 10}, {0, 0, kScreenW, 10}},
        {"too tall shrinks to the screen", {0, 30, 10, 900}, {0, 0, 10, kScreenH}},
        {"past the right edge slides back", {1270, 0, 20, 10}, {kScreenW - 20, 0, 20, 10}},
        {"negative position", {-40, -3, 20, 10}, {0, 0, 20, 10}},
        {"negative size becomes empty", {10, 10, -5, -7}, {10, 10, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionGeometry s = Make(row.start.left, row.start.top, row.start.width, row.start.height);
        s.clamp();
        EXPECT_EQ(BoxOf(s), row.expected);
    }
}

// Random presses, drags, releases and nudges on a small screen; after each the rectangle lies on
// the screen, resizes give at least one pixel and moves and nudges keep the size.
TEST(SelectionClamp, InvariantsHoldOverRandomGestures) {
    // A fixed seed makes a failure repeatable with the same standard library; the numbers
    // uniform_int_distribution draws may differ between libraries.
    std::mt19937 rng(20240611);
    auto coord = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int screen = 0; screen < 20; ++screen) {
        // One selection lives through all 500 operations of a screen, so state carries over and
        // the calls come in orders that a real gesture would not produce, such as a move using an
        // anchor left by a resize press.
        SelectionGeometry s;
        const int32_t w = coord(1, 300), h = coord(1, 200);
        s.setMaxSize(w, h);
        for (int op = 0; op < 500; ++op) {
            const int32_t x = coord(-400, 700), y = coord(-400, 600);
            // About one operation in four uses a grid step from 2 to 100, which can be larger than
            // the whole screen; the others use no grid.
            const int32_t step = coord(0, 3) == 0 ? coord(2, 100) : 1;
            const Box before = BoxOf(s);
            const int kind = coord(0, 5);
            SCOPED_TRACE("screen " + std::to_string(w) + "x" + std::to_string(h) + " op " + std::to_string(op) +
                         " kind " + std::to_string(kind));
            switch (kind) {
            case 0:
                s.hitCode = s.hitTest(x, y);
                if (s.hitCode == HitInside) s.beginMove(x, y); else s.beginResize(x, y);
                break;
            case 1: s.hitCode = coord(1, 10); s.dragResize(x, y, step); break;
            case 2: s.dragMove(x, y); break;
            case 3: s.finishDrag(x, y, step); break;
            case 4: s.nudge(coord(-20, 20), coord(-20, 20)); break;
            // Clears in about one of 21 draws, so that the selection is not emptied too often.
            // Otherwise the continue goes to the next operation of the surrounding loop and skips
            // the checks, since nothing was done.
            case 5: if (coord(0, 20) == 0) s.clear(); else continue; break;
            }
            if (kind == 5) {
                EXPECT_EQ(BoxOf(s), (Box{0, 0, 0, 0}));
                continue;
            }
            ASSERT_GE(s.left, 0);
            ASSERT_GE(s.top, 0);
            ASSERT_LE(s.width, w);
            ASSERT_LE(s.height, h);
            ASSERT_LE(s.left + s.width, w);
            ASSERT_LE(s.top + s.height, h);
            if (kind == 1) {
                // A side drag keeps the other axis, which may be 0 after a clear, so the lower
                // bound there is the earlier size and not one pixel.
                ASSERT_GE(s.width, s.hitCode == HitTop || s.hitCode == HitBottom ? before.width : 1);
                ASSERT_GE(s.height, s.hitCode == HitLeft || s.hitCode == HitRight ? before.height : 1);
            }
            // finishDrag, kind 3, is left out because it may resize or move, depending on the hit
            // code.
            if (kind == 2 || kind == 4) {
                ASSERT_EQ(s.width, before.width);
                ASSERT_EQ(s.height, before.height);
            }
        }
    }
}

// Each call also records the current frame for the next one, so the order and number of calls are
// part of the test. After the nudge the frame is (108, 93, 162, 137), and its union with the old
// (98, 98, 152, 142) gives the third result.
TEST(SelectionFrame, DirtyRectIsTheUnionWithThePreviousCall) {
    Settings set = Settings::FirstRunValues();
    int32_t& frame = set.frameWidth;
    frame = 2;
    SelectionGeometry s = Make(100, 100, 50, 40);
    s.linkSettings(&set);
    EXPECT_EQ(s.frameDirtyRect(), (Rect{98, 98, 152, 142})) << "the first call marks the current frame only";
    EXPECT_EQ(s.frameDirtyRect(), (Rect{98, 98, 152, 142}));
    s.nudge(10, -5);
    EXPECT_EQ(s.frameDirtyRect(), (Rect{98, 93, 162, 142}));
    frame = 5;
    EXPECT_EQ(s.frameDirtyRect(), (Rect{105, 90, 165, 140})) << "united with the last frame, not the last union";
    s.clear();
    // The empty selection's frame area still counts, so the old frame is repainted away.
    EXPECT_EQ(s.frameDirtyRect(), (Rect{-5, -5, 165, 140}));
    EXPECT_EQ(s.frameDirtyRect(), (Rect{-5, -5, 5, 5}));
}

// Every pixel the strips cover, to compare with the rings they stand for.
bool Covered(const std::vector<Rect>& strips, int x, int y) {
    for (const Rect& r : strips)
        if (r.contains(x, y)) return true;
    return false;
}

// Compares the strips pixel by pixel with the rings, in both directions: a missed pixel would
// leave stale frame on the screen, and an extra one would repaint more than needed. A change of
// phase, colour or flash counts as a change even when the geometry stays the same.
TEST(SelectionFrame, DirtyStripsCoverTheOldAndTheNewRingOnlyWhenTheFrameChanged) {
    Settings set = Settings::FirstRunValues();
    set.frameWidth = 2;
    SelectionGeometry s = Make(100, 100, 50, 40);
    s.linkSettings(&set);
    auto inRing = [](const Rect& outer, const Rect& inner, int x, int y) {
        return outer.contains(x, y) && !inner.contains(x, y);
    };
    // The steps build on one another, so their order matters. The lambdas capture nothing, which
    // lets them convert to plain function pointers and receive the selection and settings as
    // arguments.
    struct Step {
        const char* what;
        void (*change)(SelectionGeometry&, Settings&);
        bool changed;
    } steps[] = {
        {"first call", [](SelectionGeometry&, Settings&) {}, true},
        {"unchanged", [](SelectionGeometry&, Settings&) {}, false},
        {"next phase", [](SelectionGeometry& g, Settings&) { g.advancePhase(); }, true},
        {"new colour", [](SelectionGeometry&, Settings& t) { t.frameColors.frameBackColor = 0x123456; }, true},
        {"a flash begins", [](SelectionGeometry& g, Settings&) { g.flash(1); }, true},
        {"the flash ends with the next phase", [](SelectionGeometry& g, Settings&) { g.advancePhase(); }, true},
        {"moved", [](SelectionGeometry& g, Settings&) { g.nudge(10, -5); }, true},
        {"wider frame", [](SelectionGeometry&, Settings& t) { t.frameWidth = 5; }, true},
        {"cleared", [](SelectionGeometry& g, Settings&) { g.clear(); }, true},
    };
    // Both start equal, so the ring between them is empty and the first step expects the current
    // ring alone.
    Rect lastOuter, lastInner;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(s, set);
        const Rect outer = s.frameRect(), inner = s.bounds();
        const std::vector<Rect> strips = s.frameDirtyStrips();
        // The scanned area reaches past every frame in the steps, from -5 after the clear to 165
        // for the widest one, so stray strips just outside a ring are caught too.
        for (int y = -10; y < 160; ++y)
            for (int x = -10; x < 180; ++x) {
                const bool needed =
                    step.changed && (inRing(outer, inner, x, y) || inRing(lastOuter, lastInner, x, y));
                ASSERT_EQ(Covered(strips, x, y), needed) << x << ", " << y;
            }
        lastOuter = outer, lastInner = inner;
    }
}

// A negative width counts as 0. Used as it is, -3 would pull the frame inside the selection, to a
// left edge of 103.
TEST(SelectionFrame, NegativeFrameWidthDrawsNoRing) {
    Settings set = Settings::FirstRunValues();
    int32_t& frame = set.frameWidth;
    frame = -3;
    SelectionGeometry s = Make(100, 100, 50, 40);
    s.linkSettings(&set);
    EXPECT_EQ(s.frameWidth(), 0);
    EXPECT_EQ(s.frameRect(), s.bounds());
}

TEST(SelectionFrame, ColorsFollowTheLinkedSettings) {
    SelectionGeometry s;
    EXPECT_EQ(s.frameColor(false), 0x000000u);
    EXPECT_EQ(s.frameBackColor(false), 0xFFFFFFu);
    EXPECT_EQ(s.frameColor(true), 0x6666FFu) << "RGB(255, 102, 102)";
    EXPECT_EQ(s.frameBackColor(true), 0xFFFFFFu);
    Settings set = Settings::FirstRunValues();
    set.frameColors = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    s.linkSettings(&set);
    // Changed after linking, so the third colour checked below must come from the live settings
    // and not from a copy made by linkSettings.
    set.frameColors.fixedFrameColor = 0x112233;
    EXPECT_EQ(s.frameColor(false), 0x010203u);
    EXPECT_EQ(s.frameBackColor(false), 0x040506u);
    EXPECT_EQ(s.frameColor(true), 0x112233u);
    EXPECT_EQ(s.frameBackColor(true), 0x0A0B0Cu);
}

// flash(3) lasts for three phases: the flash colours hold before each of the three advances and
// are gone after the third.
TEST(SelectionFrame, AFlashColoursOnlyTheFixedRingAndRunsDownWithThePhase) {
    Settings set = Settings::FirstRunValues();
    SelectionGeometry s;
    s.linkSettings(&set);
    s.flash(3);
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(s.frameColor(true), SelectionGeometry::kFlashColor);
        EXPECT_EQ(s.frameBackColor(true), SelectionGeometry::kFlashBackColor);
        EXPECT_EQ(s.frameColor(false), 0x000000u) << "the full-screen view's ring keeps its colours";
        s.advancePhase();
    }
    EXPECT_EQ(s.frameColor(true), 0x6666FFu);
    EXPECT_NE(SelectionGeometry::kFlashColor, s.frameColor(true)) << "a flash shows as another colour";
    // One advance more than the flash needs, to show that the counter stops at 0 instead of going
    // negative.
    s.advancePhase();
    EXPECT_EQ(s.flashTicks, 0);
}

TEST(SelectionFrame, PhaseStartsAtZeroAndWraps) {
    SelectionGeometry s;
    EXPECT_EQ(s.phase, 0);
    EXPECT_EQ(s.hitCode, HitOutside);
    const int32_t expected[] = {1, 2, 3, 0, 1};
    for (int32_t want : expected) {
        s.advancePhase();
        EXPECT_EQ(s.phase, want);
    }
}

// The leftmost column is the highest bit of the row byte, so 0xE0 gives 1 for columns 0 to 2 and 0
// from column 3. Negative coordinates must wrap upwards, while the C++ remainder of -1 by 8 is -1.
// For the far row, -1000001 is 7 and -999999 is 1 modulo 8.
TEST(SelectionFrame, PatternBitRule) {
    struct Row { const char* name; int32_t phase, px, py; int bit; };
    // Phase 0 row 0 is 0xE0 = 1110 0000, row 1 is 0xC1 = 1100 0001, row 7 is 0x70 = 0111 0000.
    const Row rows[] = {
        {"top-left bit", 0, 0, 0, 1},
        {"bit 4 of row 0", 0, 3, 0, 0},
        {"last column of row 1", 0, 7, 1, 1},
        {"repeats every 8 columns", 0, 15, 1, 1},
        {"repeats every 8 rows", 0, 7, 9, 1},
        {"column -1 is column 7", 0, -1, 1, 1},
        {"column -8 is column 0", 0, -8, 0, 1},
        {"row -1 is row 7", 0, 0, -1, 0},
        {"row -1 column 1", 0, 1, -1, 1},
        {"far negative: row 1, column 7", 0, -1000001, -999999, 1},
        {"phase 3 row 0 is 0x83", 3, 0, 0, 1},
        {"phase 3 row 0 column 6", 3, 6, 0, 1},
        {"phase 3 row 0 column 5", 3, 5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(framePatternBit(row.phase, row.px, row.py), row.bit);
    }
}

TEST(SelectionFrame, PatternTableShape) {
    // Each row: five 0 bits (text colour) and three 1 bits; each phase the previous one two rows down.
    for (int phase = 0; phase < kFramePhaseCount; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        for (int row = 0; row < kFramePatternSize; ++row) {
            EXPECT_EQ(std::popcount(kFramePatternRows[phase][row]), 3);
            // Adding 3 and 6 steps back one phase and two rows without a negative index. Phase 3
            // row 0 is thus phase 2 row 6, phase 1 row 4 and phase 0 row 2. Phase 0 is compared
            // with phase 3, so the cycle has to close as well: four shifts of two rows make eight.
            EXPECT_EQ(kFramePatternRows[phase][row], kFramePatternRows[(phase + 3) % 4][(row + 6) % 8]);
        }
    }
    // The ids do not run in phase order, so they cannot be computed from the phase and each one is
    // checked.
    EXPECT_EQ(kFramePatternResourceIds[0], 114);
    EXPECT_EQ(kFramePatternResourceIds[1], 112);
    EXPECT_EQ(kFramePatternResourceIds[2], 113);
    EXPECT_EQ(kFramePatternResourceIds[3], 111);
}

}  // namespace
}  // namespace zel
