/*
 * Plays mouse and key gestures through the pointer functions with no window, the tests standing in
 * for the mouse handlers. A gesture is a press, some moves and a release, which share one state:
 * the selection, the held flag and the target stored for the pointer. Each test puts what a
 * handler would know, such as Shift or an open menu, into the facts before a call. It then checks
 * both the changed state and the outcome, which names the work left to the caller. Because the
 * state carries over from call to call, the order of calls is part of what is tested. Tables of
 * rows cover the functions that choose a zone, cursor, step or key action.
 */
#include "screen/pointer_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zel {
namespace {

// The clamping expectations are computed from these two sizes, and both the fixture and the
// hand-built selections pass them to setMaxSize.
constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 800;

// Holds a width and height, not a right and bottom edge, in the same order as the arguments of
// select(). Comparing whole boxes makes one failed check report all four numbers.
struct Box {
    int32_t left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Box; otherwise a failure prints raw bytes.
void PrintTo(const Box& b, std::ostream* os) {
    *os << "left " << b.left << " top " << b.top << " width " << b.width << " height " << b.height;
}

// ---- zone and cursor ----------------------------------------------------------------------------

TEST(PointerZone, EveryHitCodeInEveryState) {
    // One combination of the facts that can override the hit code, with the zone expected for it.
    struct State {
        const char* name;
        bool menuOpen;
        PointerTarget target;
        bool fixed;
        int zoneOrHit;  // -1: the hit code itself
    };
    // The rows fix the precedence: an open menu panel wins over the tool panel, even in fixed
    // mode; the tool panel wins over fixed mode; fixed mode wins over the hit code. Only when none
    // of them applies does the hit code itself become the zone.
    const State states[] = {
        {"normal, over nothing", false, PointerTarget::Nothing, false, -1},
        {"normal, grab area", false, PointerTarget::GrabArea, false, -1},
        {"menu panel open", true, PointerTarget::GrabArea, false, kZoneMenuPanel},
        {"menu panel open over the tool panel", true, PointerTarget::ToolPanel, true, kZoneMenuPanel},
        {"tool panel", false, PointerTarget::ToolPanel, false, kZoneToolPanel},
        {"tool panel in fixed mode", false, PointerTarget::ToolPanel, true, kZoneToolPanel},
        {"fixed mode", false, PointerTarget::Nothing, true, HitOutside},
        {"fixed mode, stale grab target", false, PointerTarget::GrabArea, true, HitOutside},
    };
    for (const State& s : states) {
        // Counting up this way relies on the hit codes being consecutive numbers from HitOutside
        // to HitTopRight; a code added past HitTopRight would not be tried.
        for (int32_t hit = HitOutside; hit <= HitTopRight; ++hit) {
            SCOPED_TRACE(std::string(s.name) + ", hit code " + std::to_string(hit));
            EXPECT_EQ(PointerZone(s.menuOpen, s.target, s.fixed, hit), s.zoneOrHit < 0 ? hit : s.zoneOrHit);
        }
    }
}

// The button changes the cursor only inside the selection, from the open to the grabbing hand, and
// snapping changes it only outside, from the cross hair to the small cross. The rows for zones -1
// and 12 pin the fallback to the arrow.
TEST(ZoneCursor, EveryZoneWithAndWithoutButtonAndSnap) {
    struct Row {
        int zone;
        int released, held, snapReleased, snapHeld;
    };
    const Row rows[] = {
        {kZoneMenuPanel, kCursorArrow, kCursorArrow, kCursorArrow, kCursorArrow},
        {HitOutside, kCursorCrossHair, kCursorCrossHair, kCursorSmallCross, kCursorSmallCross},
        {HitBottomLeft, kCursorSizeNESW, kCursorSizeNESW, kCursorSizeNESW, kCursorSizeNESW},
        {HitBottom, kCursorSizeNS, kCursorSizeNS, kCursorSizeNS, kCursorSizeNS},
        {HitBottomRight, kCursorSizeNWSE, kCursorSizeNWSE, kCursorSizeNWSE, kCursorSizeNWSE},
        {HitLeft, kCursorSizeWE, kCursorSizeWE, kCursorSizeWE, kCursorSizeWE},
        {HitInside, kCursorHandOpen, kCursorHandGrab, kCursorHandOpen, kCursorHandGrab},
        {HitRight, kCursorSizeWE, kCursorSizeWE, kCursorSizeWE, kCursorSizeWE},
        {HitTopLeft, kCursorSizeNWSE, kCursorSizeNWSE, kCursorSizeNWSE, kCursorSizeNWSE},
        {HitTop, kCursorSizeNS, kCursorSizeNS, kCursorSizeNS, kCursorSizeNS},
        {HitTopRight, kCursorSizeNESW, kCursorSizeNESW, kCursorSizeNESW, kCursorSizeNESW},
        {kZoneToolPanel, kCursorHandPoint, kCursorHandPoint, kCursorHandPoint, kCursorHandPoint},
        {-1, kCursorArrow, kCursorArrow, kCursorArrow, kCursorArrow},
        {12, kCursorArrow, kCursorArrow, kCursorArrow, kCursorArrow},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("zone " + std::to_string(r.zone));
        EXPECT_EQ(ZoneCursor(r.zone, false, false), r.released);
        EXPECT_EQ(ZoneCursor(r.zone, true, false), r.held);
        EXPECT_EQ(ZoneCursor(r.zone, false, true), r.snapReleased);
        EXPECT_EQ(ZoneCursor(r.zone, true, true), r.snapHeld);
    }
    // The hourglass and the move arrow are loaded but never chosen.
    for (int zone = -1; zone <= 12; ++zone)
        for (int bits = 0; bits < 4; ++bits) {
            // Bit 0 stands for the held button and bit 1 for snapping, so the four values of bits
            // give the four combinations; the masked 2 converts to true.
            const int c = ZoneCursor(zone, bits & 1, bits & 2);
            EXPECT_NE(c, kCursorWait);
            EXPECT_NE(c, kCursorMove);
        }
}

// A grid of 0 or -8 with Shift gives 1, so a bad setting cannot produce a step of zero or one that
// runs backwards. Without Shift the grid is ignored, as grid 8 gives step 1.
TEST(PointerStep, GridOnlyWhileShiftAndNeverBelowOne) {
    struct Row { bool shift; int32_t grid, step; };
    const Row rows[] = {{false, 8, 1}, {true, 8, 8}, {true, 1, 1}, {true, 0, 1}, {true, -8, 1}, {false, 0, 1}, {true, 100, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE("shift " + std::to_string(r.shift) + " grid " + std::to_string(r.grid));
        EXPECT_EQ(PointerStep(r.shift, r.grid), r.step);
    }
}

// ---- gestures -----------------------------------------------------------------------------------

// One program's worth of pointer state: the selection with the settings linked, the two flags
// the handlers keep, and the facts a handler would gather.
class Gesture : public ::testing::Test {
protected:
    // The selection needs its limits and settings before the first gesture. The grid of 8 is what
    // the Shift tests count on; it has no effect while shiftDown is false.
    Gesture() {
        selection.setMaxSize(kScreenW, kScreenH);
        selection.linkSettings(&settings);
        facts.gridSize = 8;
    }

    // Writes the rectangle only. The hit code and the anchor keep their old values until a press
    // or a hover move sets them, so a test that depends on them must set them itself.
    void select(int32_t left, int32_t top, int32_t width, int32_t height) {
        selection.left = left;
        selection.top = top;
        selection.width = width;
        selection.height = height;
    }
    Box box() const { return {selection.left, selection.top, selection.width, selection.height}; }

    // These three pass the same state and facts, so what a press stores is what the next move and
    // release act on.
    PressOutcome press(int32_t x, int32_t y) { return PointerPress(state, facts, x, y); }
    MoveOutcome move(int32_t x, int32_t y) { return PointerMove(state, facts, x, y); }
    ReleaseOutcome release(int32_t x, int32_t y) { return PointerRelease(state, facts, x, y); }
    int zone() const { return PointerZone(state, facts); }

    // What ScreenView::autoSelect leaves: the box, its top-left as the anchor, hit code untouched.
    void autoSelected(int32_t left, int32_t top, int32_t width, int32_t height) {
        // A later press would replace this anchor; a release that comes without one finds it still
        // in place, which is the situation the double click tests build.
        select(left, top, width, height);
        selection.anchorX = left;
        selection.anchorY = top;
    }

    Settings settings = Settings::FirstRunValues();
    // An alias into the settings the selection is linked to, so assigning to it changes the
    // threshold the gestures use. It must be declared after settings, which it refers to.
    int32_t& dragThreshold = settings.dragThreshold;
    SelectionGeometry selection;
    int leftButtonHeld = 0;
    PointerTarget pointerTarget = PointerTarget::Nothing;
    // Refers to the three members above instead of copying them: tests read leftButtonHeld and
    // pointerTarget after a call and may write them between calls.
    PointerState state{selection, leftButtonHeld, pointerTarget};
    PointerFacts facts;
};

// A drag starts only when the distance is greater than the threshold, which is 3 in the first-run
// settings. Here both axes move by exactly 3, so the release still counts as a click.
TEST_F(Gesture, ThreePixelsIsStillAClickAndMinimizes) {
    for (bool autoSelect : {false, true}) {
        SCOPED_TRACE(autoSelect ? "autoSelectOnDoubleClick on" : "off");
        // The loop reuses one fixture, so the rectangle and the hit code are put back before each
        // round.
        selection.clear();
        selection.hitCode = HitOutside;
        facts.autoSelectOnDoubleClick = autoSelect;
        press(100, 100);
        EXPECT_EQ(leftButtonHeld, 1);
        move(103, 103);
        EXPECT_EQ(selection.hitCode, HitOutside);
        const ReleaseOutcome r = release(103, 103);
        EXPECT_EQ(leftButtonHeld, 0);
        EXPECT_EQ(box(), (Box{0, 0, 0, 0})) << "nothing is drawn";
        EXPECT_EQ(r.action, autoSelect ? ReleaseAction::MinimizeDelayed : ReleaseAction::MinimizeNow);
        EXPECT_FALSE(r.refresh) << "the handler returns right after asking for the minimize";
    }
}

// Passing the threshold only switches the hit code to the bottom right handle; the resize itself
// is done by the next call. Here that is the release, which gives 104 - 100 + 1 = 5 columns and,
// with y unchanged, 1 row.
TEST_F(Gesture, FourPixelsStartsAResizeFromThePressPoint) {
    selection.clear();
    press(100, 100);
    move(104, 100);
    EXPECT_EQ(selection.hitCode, HitBottomRight);
    EXPECT_EQ(box(), (Box{0, 0, 0, 0})) << "the rectangle first changes at the next move or the release";
    const ReleaseOutcome r = release(104, 100);
    EXPECT_EQ(box(), (Box{100, 100, 5, 1}));
    EXPECT_EQ(r.action, ReleaseAction::None);
    EXPECT_TRUE(r.refresh);
}

// Each axis is compared on its own, by absolute value. A move of (3, -3) stays a click although
// its diagonal is longer than 4, while (-3, -4) drags because of y alone.
TEST_F(Gesture, TheThresholdCountsOnEitherAxisAndInEveryDirection) {
    struct Row { int32_t dx, dy; bool drags; };
    const Row rows[] = {{4, 0, true}, {-4, 0, true}, {0, 4, true}, {0, -4, true}, {3, -3, false}, {-3, 3, false}, {-3, -4, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        selection.clear();
        selection.hitCode = HitOutside;
        press(500, 400);
        move(500 + row.dx, 400 + row.dy);
        EXPECT_EQ(selection.hitCode, row.drags ? HitBottomRight : HitOutside);
        // Ends the gesture so that the held flag is down again before the next row presses.
        release(500 + row.dx, 400 + row.dy);
    }
}

// Ten pixels do not exceed a threshold of 10. Lowering it to 9 during the same press turns the
// same pointer position into a drag, which would fail if the press kept a copy of the threshold.
TEST_F(Gesture, TheThresholdSettingIsReadAtTheMove) {
    dragThreshold = 10;
    press(100, 100);
    move(110, 100);
    EXPECT_EQ(selection.hitCode, HitOutside);
    dragThreshold = 9;
    move(110, 100);
    EXPECT_EQ(selection.hitCode, HitBottomRight);
}

// Both the press pixel and the pointer pixel belong to the rectangle. Right and down, 400 - 300 +
// 1 = 101 by 300 - 250 + 1 = 51; when the pointer crosses to (200, 150), the press point becomes
// the far corner and the origin follows the pointer.
TEST_F(Gesture, DragOutRunsFromThePressPointInAnyDirection) {
    press(300, 250);
    // Only passes the threshold; the rectangle is first drawn by the next move.
    move(310, 250);
    move(400, 300);
    EXPECT_EQ(box(), (Box{300, 250, 101, 51}));
    move(200, 150);
    EXPECT_EQ(box(), (Box{200, 150, 101, 101}));
    const ReleaseOutcome r = release(250, 260);
    EXPECT_EQ(box(), (Box{250, 250, 51, 11}));
    EXPECT_EQ(r.action, ReleaseAction::None);
}

// Snapping cuts the distance from the anchor down to a multiple of 8, without the extra pixel of
// an exact resize. For x = 117 the distance 17 gives 18 columns unsnapped and 16 snapped. A
// distance of 7 is cut to 0, and the size is then held at 1. Up and left, 17 and 9 become 16 and
// 8, so the origin is 100 - 16 = 84 and 100 - 8 = 92.
TEST_F(Gesture, ShiftSnapsResizesToTheGridFromTheAnchor) {
    struct Row { const char* name; bool shift; int32_t x, y; Box expected; };
    const Row rows[] = {
        {"no Shift: exact", false, 117, 113, {100, 100, 18, 14}},
        {"Shift: multiples of 8", true, 117, 113, {100, 100, 16, 8}},
        {"Shift: under 8 from the anchor is 1", true, 107, 105, {100, 100, 1, 1}},
        {"Shift: up and left", true, 83, 91, {84, 92, 16, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        selection.clear();
        selection.hitCode = HitOutside;
        // The facts outlive the row, so the previous row's Shift must be cleared before this
        // press.
        facts.shiftDown = false;
        press(100, 100);
        move(110, 110);  // past the threshold
        facts.shiftDown = row.shift;
        move(row.x, row.y);
        EXPECT_EQ(box(), row.expected);
        release(row.x, row.y);
        EXPECT_EQ(box(), row.expected) << "the release snaps the same way";
    }
}

// The distance from the press is applied as it is: 263 - 250 = 13 and 251 - 240 = 11 take the
// origin to (213, 211), though Shift is down and the grid is 8. The release adds its own last
// pixel.
TEST_F(Gesture, MovingIgnoresTheGrid) {
    select(200, 200, 100, 80);
    facts.shiftDown = true;
    press(250, 240);
    EXPECT_EQ(selection.hitCode, HitInside);
    EXPECT_EQ(ZoneCursor(zone(), leftButtonHeld, false), kCursorHandGrab);
    move(263, 251);
    EXPECT_EQ(box(), (Box{213, 211, 100, 80}));
    release(264, 251);
    EXPECT_EQ(box(), (Box{214, 211, 100, 80}));
}

// Unclamped, the first move would put the left side at 1200 + 170 = 1370; it stops at 1280 - 60 =
// 1220. The position gives way and the size stays the same.
TEST_F(Gesture, AMoveStopsAtTheScreenEdgeKeepingTheSize) {
    select(1200, 700, 60, 50);
    press(1230, 725);
    move(1400, 900);
    EXPECT_EQ(box(), (Box{kScreenW - 60, kScreenH - 50, 60, 50}));
    move(-300, -200);
    EXPECT_EQ(box(), (Box{0, 0, 60, 50}));
    release(-300, -200);
    EXPECT_EQ(box(), (Box{0, 0, 60, 50}));
}

// The dragged edge goes to the pointer itself, without keeping the 5 pixels by which the press
// missed the edge: bottom right gives 350 - 200 + 1 = 151. From the left side the anchor is 300,
// so 300 - 150 + 1 = 151. A side handle ignores the other axis: the right side dragged to y = 100
// keeps top 200 and height 80.
TEST_F(Gesture, HandlesResizeFromTheOppositeSide) {
    struct Row { const char* name; int32_t px, py; int32_t hit; int32_t mx, my; Box expected; };
    // Selection 200,200 100 x 80: a right or bottom anchor is one past the edge (300, 280), and
    // with step 1 both the anchor and the pointer column are inside.
    const Row rows[] = {
        {"bottom right", 305, 285, HitBottomRight, 350, 330, {200, 200, 151, 131}},
        {"left side", 195, 240, HitLeft, 150, 260, {150, 200, 151, 80}},
        {"top side", 250, 195, HitTop, 150, 150, {200, 150, 100, 131}},
        {"top left", 195, 195, HitTopLeft, 180, 170, {180, 170, 121, 111}},
        {"bottom left", 195, 285, HitBottomLeft, 190, 300, {190, 200, 111, 101}},
        {"right side", 305, 240, HitRight, 320, 100, {200, 200, 121, 80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        select(200, 200, 100, 80);
        press(row.px, row.py);
        // Stops here if the press hit another handle, since the sizes below would then mean
        // nothing.
        ASSERT_EQ(selection.hitCode, row.hit);
        move(row.mx, row.my);
        EXPECT_EQ(box(), row.expected);
        const ReleaseOutcome r = release(row.mx, row.my);
        EXPECT_EQ(box(), row.expected);
        EXPECT_EQ(r.action, ReleaseAction::None);
    }
}

// The option for double clicks decides only between the delayed and the immediate minimize; in
// both cases the existing selection survives the click.
TEST_F(Gesture, AClickOutsideMinimizesAtOnceOrLater) {
    select(200, 200, 100, 80);
    for (bool autoSelect : {false, true}) {
        SCOPED_TRACE(autoSelect ? "autoSelectOnDoubleClick on" : "off");
        facts.autoSelectOnDoubleClick = autoSelect;
        press(900, 600);
        EXPECT_EQ(pointerTarget, PointerTarget::Nothing);
        const ReleaseOutcome r = release(900, 600);
        EXPECT_EQ(box(), (Box{200, 200, 100, 80}));
        EXPECT_EQ(r.action, autoSelect ? ReleaseAction::MinimizeDelayed : ReleaseAction::MinimizeNow);
    }
}

// The point (190, 190) lies 10 pixels outside the rectangle but still hits the top-left handle, so
// a click there belongs to the grab area and does not count as a click outside.
TEST_F(Gesture, AClickInsideTheGrabAreaNeverMinimizes) {
    select(200, 200, 100, 80);
    facts.autoSelectOnDoubleClick = true;
    press(250, 240);
    EXPECT_EQ(release(250, 240).action, ReleaseAction::None);
    press(190, 190);  // grab area, top-left handle
    EXPECT_EQ(pointerTarget, PointerTarget::GrabArea);
    EXPECT_EQ(release(190, 190).action, ReleaseAction::None);
}

// The release that ends a double click comes without a press.
TEST_F(Gesture, DoubleClickReleaseUnmovedChangesNothing) {
    facts.autoSelectOnDoubleClick = true;
    press(500, 500);
    EXPECT_EQ(release(500, 500).action, ReleaseAction::MinimizeDelayed);
    // Asked after the first click's release, when the hit code is still outside; once the
    // automatic selection is made, the next release arrives with leftButtonHeld at 0.
    ASSERT_TRUE(PointerDoubleClickSelects(state, facts));
    autoSelected(421, 121, 278, 208);
    const ReleaseOutcome r = release(500, 500);
    EXPECT_EQ(box(), (Box{421, 121, 278, 208}));
    EXPECT_EQ(r.action, ReleaseAction::None) << "no second minimize request";
    EXPECT_TRUE(r.refresh);
    EXPECT_EQ(leftButtonHeld, 0);
}

// The hover move stores a handle's hit code while the anchor is still the automatic one. If the
// release resized on the hit code alone, the bottom right row would give 705 - 421 + 1 = 285 by
// 335 - 121 + 1 = 215 instead of 278 x 208.
TEST_F(Gesture, DoubleClickReleaseAfterMovingDoesNotDragFromTheAutomaticAnchor) {
    struct Row { const char* name; int32_t x, y; int32_t hit; };
    // Over the new selection 421,121 278 x 208: its centre, a handle, a side.
    const Row rows[] = {{"centre", 560, 225, HitInside}, {"bottom right", 705, 335, HitBottomRight}, {"left", 415, 225, HitLeft}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        selection.clear();
        selection.hitCode = HitOutside;
        facts.autoSelectOnDoubleClick = true;
        press(500, 200);
        release(500, 200);
        ASSERT_TRUE(PointerDoubleClickSelects(state, facts));
        autoSelected(421, 121, 278, 208);
        move(row.x, row.y);  // the button is down, but no press set leftButtonHeld
        ASSERT_EQ(selection.hitCode, row.hit);
        const ReleaseOutcome r = release(row.x, row.y);
        EXPECT_EQ(box(), (Box{421, 121, 278, 208}));
        EXPECT_EQ(r.action, ReleaseAction::None);
    }
}

// A hit code of HitOutside is not enough to minimize; the release must also end a press.
TEST_F(Gesture, AReleaseWithoutAPressFarOutsideDoesNotMinimize) {
    facts.autoSelectOnDoubleClick = true;
    autoSelected(421, 121, 278, 208);
    move(1000, 700);
    ASSERT_EQ(selection.hitCode, HitOutside);
    EXPECT_EQ(release(1000, 700).action, ReleaseAction::None);
}

// An open menu panel or the tool panel rules the double click out first. After that fixed mode
// accepts it whatever the hit code, and normal mode needs HitOutside. A stored grab area target
// makes no difference.
TEST_F(Gesture, DoubleClickSelectsOnlyOutsideOrInFixedMode) {
    struct Row { const char* name; bool menu, fixed; PointerTarget target; int32_t hit; bool selects; };
    const Row rows[] = {
        {"outside", false, false, PointerTarget::Nothing, HitOutside, true},
        {"grab area but outside code", false, false, PointerTarget::GrabArea, HitOutside, true},
        {"inside the selection", false, false, PointerTarget::GrabArea, HitInside, false},
        {"on a handle", false, false, PointerTarget::GrabArea, HitTopLeft, false},
        {"menu panel open", true, false, PointerTarget::Nothing, HitOutside, false},
        {"tool panel", false, false, PointerTarget::ToolPanel, HitOutside, false},
        {"fixed mode, any code", false, true, PointerTarget::Nothing, HitInside, true},
        {"fixed mode, tool panel", false, true, PointerTarget::ToolPanel, HitOutside, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        facts.menuOpen = row.menu;
        facts.fixed = row.fixed;
        pointerTarget = row.target;
        selection.hitCode = row.hit;
        EXPECT_EQ(PointerDoubleClickSelects(state, facts), row.selects);
    }
}

// The point pressed is inside the selection and the hit code says so, yet the press is stored as a
// tool panel press. Without that, the move by (10, 20) would drag the selection along under the
// panel.
TEST_F(Gesture, ToolPanelGestureLeavesTheSelectionAlone) {
    select(200, 200, 100, 80);
    selection.hitCode = HitInside;
    facts.overToolPanel = true;
    const PressOutcome p = press(250, 240);  // the panel may lie over the selection
    EXPECT_TRUE(p.toolPanelPress);
    EXPECT_EQ(pointerTarget, PointerTarget::ToolPanel);
    EXPECT_EQ(zone(), kZoneToolPanel);
    const MoveOutcome m = move(260, 260);
    EXPECT_TRUE(m.toolPanelHover);
    EXPECT_TRUE(m.positionMagnifier && m.dragging);
    EXPECT_FALSE(m.tail.releaseCapture);
    EXPECT_EQ(m.tail.label, SizeLabel::Keep);
    const ReleaseOutcome r = release(260, 260);
    EXPECT_TRUE(r.toolPanelTakeClick);
    EXPECT_EQ(r.action, ReleaseAction::ToolButton);
    EXPECT_EQ(box(), (Box{200, 200, 100, 80}));
}

// The target and hit code are set as a gesture before the menu might have left them. The menu
// panel takes the press first, so both stay stale and must not lead to a move of the selection.
TEST_F(Gesture, OpenMenuPanelTakesPressMoveAndRelease) {
    select(200, 200, 100, 80);
    facts.menuOpen = true;
    pointerTarget = PointerTarget::GrabArea;
    selection.hitCode = HitInside;
    press(250, 240);
    EXPECT_EQ(pointerTarget, PointerTarget::GrabArea) << "the press does not look at the selection";
    const MoveOutcome m = move(600, 600);
    EXPECT_TRUE(m.menuPanelMove);
    EXPECT_FALSE(m.positionMagnifier);
    const ReleaseOutcome r = release(600, 600);
    EXPECT_TRUE(r.menuPanelRelease);
    EXPECT_EQ(r.action, ReleaseAction::RunPendingCommand);
    EXPECT_EQ(box(), (Box{200, 200, 100, 80}));
}

// The pointer travels 10 pixels, more than the threshold, yet no drag starts and the release still
// asks for the minimize: fixed mode has no drag to tell apart from a click.
TEST_F(Gesture, FixedModeClicksAskForTheMinimizeAndKeepTheSelection) {
    select(200, 200, 100, 80);
    facts.fixed = true;
    press(250, 240);
    EXPECT_EQ(pointerTarget, PointerTarget::Nothing);
    EXPECT_EQ(selection.hitCode, HitOutside) << "no hit test in fixed mode";
    const MoveOutcome m = move(260, 250);
    EXPECT_FALSE(m.tail.releaseCapture) << "the press keeps its capture while the button is down";
    EXPECT_EQ(box(), (Box{200, 200, 100, 80}));
    EXPECT_EQ(release(260, 250).action, ReleaseAction::MinimizeNow);
    EXPECT_EQ(box(), (Box{200, 200, 100, 80}));
}

// The button stays up throughout. In fixed mode a move asks for the capture and, away from the
// tool panel, the tail of the same move gives it back; over the panel it is kept. Outside fixed
// mode neither is asked for.
TEST(PointerMoveFixed, CaptureWithoutTheButtonIsKeptOnlyOverTheToolPanel) {
    SelectionGeometry selection;
    selection.setMaxSize(kScreenW, kScreenH);
    int held = 0;
    PointerTarget target = PointerTarget::Nothing;
    PointerState state{selection, held, target};
    PointerFacts facts;
    facts.fixed = true;
    MoveOutcome m = PointerMove(state, facts, 10, 10);
    EXPECT_TRUE(m.captureMouse);
    EXPECT_TRUE(m.tail.releaseCapture);
    facts.overToolPanel = true;
    m = PointerMove(state, facts, 10, 10);
    EXPECT_TRUE(m.captureMouse);
    EXPECT_FALSE(m.tail.releaseCapture);
    EXPECT_EQ(m.toolName, ToolName::Show);
    facts.fixed = false;
    facts.overToolPanel = false;
    m = PointerMove(state, facts, 10, 10);
    EXPECT_FALSE(m.captureMouse);
    EXPECT_FALSE(m.tail.releaseCapture);
}

// With no button down, a move does the hit test itself. The second move, to (600, 600), would be
// outside the selection, but over the tool panel no hit test is made, so the old code remains and
// the zone comes from the panel instead.
TEST_F(Gesture, HoverStoresTheHitCodeAndHidesTheToolName) {
    select(200, 200, 100, 80);
    MoveOutcome m = move(305, 285);
    EXPECT_EQ(selection.hitCode, HitBottomRight);
    EXPECT_EQ(pointerTarget, PointerTarget::GrabArea);
    EXPECT_EQ(m.toolName, ToolName::Hide);
    EXPECT_TRUE(m.toolPanelHover) << "the panel hears every move, to drop its hover";
    EXPECT_TRUE(m.positionMagnifier);
    EXPECT_FALSE(m.dragging);
    EXPECT_EQ(ZoneCursor(zone(), false, false), kCursorSizeNWSE);
    facts.overToolPanel = true;
    m = move(600, 600);
    EXPECT_EQ(selection.hitCode, HitBottomRight) << "over the tool panel the hit code stays";
    EXPECT_EQ(m.toolName, ToolName::Show);
    EXPECT_EQ(zone(), kZoneToolPanel);
}

// Keep leaves the label alone when the magnifier is off, whereas Hide removes it when the pointer
// is outside. The label starts 2 pixels in from the selection's left side and 4 below its bottom,
// 200 + 80 + 4 = 284. With the panel at corner 3 that place is avoided and the label goes above,
// at 200 - 26 = 174.
TEST_F(Gesture, TheTailShowsTheSizeReadoutOnlyWithTheMagnifier) {
    select(200, 200, 100, 80);
    struct Row { const char* name; bool shown; int32_t corner; int32_t x, y; SizeLabel label; LabelPlace at; };
    const Row rows[] = {
        {"magnifier off, inside", false, 4, 250, 240, SizeLabel::Keep, {}},
        {"magnifier off, outside", false, 4, 900, 700, SizeLabel::Keep, {}},
        {"outside", true, 4, 900, 700, SizeLabel::Hide, {}},
        {"inside, panel bottom right", true, 4, 250, 240, SizeLabel::Show, {202, 284}},
        {"handle, panel top left", true, 1, 305, 285, SizeLabel::Show, {202, 284}},
        {"inside, panel bottom left", true, 3, 250, 240, SizeLabel::Show, {202, 174}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        facts.magnifierShown = row.shown;
        facts.panelCorner = row.corner;
        const MoveOutcome m = move(row.x, row.y);
        EXPECT_EQ(m.tail.label, row.label);
        // The position has a meaning only for a label that is shown, so the other rows leave
        // theirs empty.
        if (row.label == SizeLabel::Show) {
            EXPECT_EQ(m.tail.labelAt, row.at);
        }
    }
    EXPECT_EQ(SizeReadoutText(100, 80), "100 x 80");
    EXPECT_EQ(SizeReadoutText(1280, 800), "1280 x 800");
}

// The read-out tells the size of the selection as it is on screen, never one that is not there.
TEST_F(Gesture, TheReadOutNeverShowsASizeThatIsNotOnTheScreen) {
    facts.magnifierShown = true;
    facts.panelCorner = 4;
    // No selection: no "0 x 0", wherever the pointer is, at rest or with the button held.
    selection.clear();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{400, 300}}) {
        SCOPED_TRACE("empty, at " + std::to_string(x) + ", " + std::to_string(y));
        // Either Keep or Hide is accepted here; the rule is only that no label appears.
        EXPECT_NE(move(x, y).tail.label, SizeLabel::Show);
    }
    // A new drag from outside an old selection: the move that starts it still has the old
    // rectangle, so it shows nothing; from the next move on, the new size.
    select(200, 200, 100, 80);
    press(600, 500);
    EXPECT_NE(move(603, 500).tail.label, SizeLabel::Show) << "still a click";
    // The hit code has already become a handle at this move, so a test of the hit code alone would
    // show the label too early.
    EXPECT_NE(move(610, 500).tail.label, SizeLabel::Show) << "the old selection's 100 x 80";
    const MoveOutcome next = move(650, 530);
    EXPECT_EQ(box(), (Box{600, 500, 51, 31}));
    EXPECT_EQ(next.tail.label, SizeLabel::Show);
    release(650, 530);
}

// The facts are added one at a time and not cleared, so each expectation also proves a precedence:
// fixed mode comes before an open menu, and an open menu before opening a new one.
TEST(PointerRightRelease, FixedPopupElseTheMenuPanel) {
    PointerFacts facts;
    EXPECT_EQ(PointerRightRelease(facts), RightRelease::OpenMenuPanel);
    facts.overToolPanel = true;
    EXPECT_EQ(PointerRightRelease(facts), RightRelease::OpenMenuPanel) << "even over the tool panel";
    facts.menuOpen = true;
    EXPECT_EQ(PointerRightRelease(facts), RightRelease::MenuPanelRelease);
    facts.fixed = true;
    EXPECT_EQ(PointerRightRelease(facts), RightRelease::FixedPopupMenu);
}

// Only the lower 16 bits decide. 0x10000 is not zero, but its low word is, so nothing runs; a high
// word beside 40002 does no harm.
TEST(PendingCommand, RunsWhenTheLowWordIsSet) {
    EXPECT_FALSE(PendingCommandRuns(0));
    EXPECT_FALSE(PendingCommandRuns(0x10000));
    EXPECT_TRUE(PendingCommandRuns(40002));
    EXPECT_TRUE(PendingCommandRuns(0x10000 | 40002));
}

// ---- keys ---------------------------------------------------------------------------------------

TEST(PointerKey, ArrowsNudgeByTheStepSpaceTogglesOthersDoNothing) {
    struct Row { int key; int32_t step; KeyAction action; int32_t dx, dy; };
    const Row rows[] = {
        {kKeyLeft, 1, KeyAction::Nudge, -1, 0},  {kKeyRight, 1, KeyAction::Nudge, 1, 0},
        {kKeyUp, 1, KeyAction::Nudge, 0, -1},    {kKeyDown, 1, KeyAction::Nudge, 0, 1},
        {kKeyLeft, 8, KeyAction::Nudge, -8, 0},  {kKeyDown, 8, KeyAction::Nudge, 0, 8},
        {kKeySpace, 8, KeyAction::ToggleMagnifier, 0, 0},
        {0x1B, 1, KeyAction::None, 0, 0},  // Esc is an accelerator
        {'Q', 1, KeyAction::None, 0, 0},   {0x10, 1, KeyAction::None, 0, 0},  // Shift itself
        {0x24, 1, KeyAction::None, 0, 0},  // Home
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("key " + std::to_string(r.key) + " step " + std::to_string(r.step));
        const KeyOutcome k = PointerKey(r.key, r.step);
        EXPECT_EQ(k.action, r.action);
        EXPECT_EQ(k.dx, r.dx);
        EXPECT_EQ(k.dy, r.dy);
    }
}

// PointerKey knows nothing of the screen and returns the full step; nudge() does the clamping.
// Three pixels from the left, 3 - 8 = -5 becomes 0; on the right, 1175 + 8 = 1183 stops at 1280 -
// 100 = 1180. A full-screen selection has no room to move, while an empty one still moves by 8.
TEST(PointerKey, NudgesAtTheEdgesLeaveTheSelectionTouchingThem) {
    struct Row { const char* name; Box start; int key; bool shift; Box expected; };
    const Row rows[] = {
        {"left by 1 at the edge", {0, 300, 100, 80}, kKeyLeft, false, {0, 300, 100, 80}},
        {"left by 8, 3 from the edge", {3, 300, 100, 80}, kKeyLeft, true, {0, 300, 100, 80}},
        {"up by 8, 5 from the edge", {300, 5, 100, 80}, kKeyUp, true, {300, 0, 100, 80}},
        {"right by 8, 5 from the edge", {kScreenW - 105, 300, 100, 80}, kKeyRight, true, {kScreenW - 100, 300, 100, 80}},
        {"down by 1 at the edge", {300, kScreenH - 80, 100, 80}, kKeyDown, false, {300, kScreenH - 80, 100, 80}},
        {"down by 8, far from the edge", {300, 300, 100, 80}, kKeyDown, true, {300, 308, 100, 80}},
        {"empty selection", {0, 0, 0, 0}, kKeyRight, true, {8, 0, 0, 0}},
        {"full screen", {0, 0, kScreenW, kScreenH}, kKeyRight, true, {0, 0, kScreenW, kScreenH}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionGeometry s;
        s.setMaxSize(kScreenW, kScreenH);
        s.left = row.start.left;
        s.top = row.start.top;
        s.width = row.start.width;
        s.height = row.start.height;
        const KeyOutcome k = PointerKey(row.key, PointerStep(row.shift, 8));
        // The expected boxes hold only for a nudge, so a key that did something else ends the test
        // here.
        ASSERT_EQ(k.action, KeyAction::Nudge);
        s.nudge(k.dx, k.dy);
        EXPECT_EQ((Box{s.left, s.top, s.width, s.height}), row.expected);
    }
}

}  // namespace
}  // namespace zel
