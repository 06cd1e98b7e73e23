#include "screen/monitor_area.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "screen/selection.h"
#include "settings/settings.h"
#include "tests/core/rect_print.h"
#include "widgets/magnifier_geometry.h"
#include "widgets/overlay_geometry.h"
#include "widgets/tool_panel_layout.h"

namespace zel {

inline void PrintTo(const PixelPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

// A primary at the origin, one left of it and one above it (both with negative origins, as Windows
// reports monitors placed there), one right of it lower down, which leaves a gap above it.
const std::vector<Rect> kLayout = {
    {0, 0, 1920, 1080},        // primary
    {-1280, 56, 0, 1080},      // left, 1280 x 1024, bottom-aligned
    {0, -768, 1024, 0},        // above, 1024 x 768
    {1920, 200, 3200, 1224},   // right, 1280 x 1024, 200 lower
};

TEST(MonitorAt, ThePointersMonitorOrTheNearest) {
    struct Case {
        const char* name;
        int32_t x, y;
        std::optional<std::size_t> want;
    };
    const Case cases[] = {
        {"primary's corner", 0, 0, 0},
        {"primary's last pixel", 1919, 1079, 0},
        {"in the gap above the right monitor, as near to both: the first", 1920, 199, 0},
        {"right monitor's first pixel", 1920, 200, 3},
        {"left monitor's last column", -1, 500, 1},
        {"left monitor's first pixel", -1280, 56, 1},
        {"above the left monitor: nearest is it, not the primary", -100, 20, 1},
        {"above monitor's bottom row", 500, -1, 2},
        {"above monitor's corner", 0, -768, 2},
        {"right of the above monitor: the primary is 1 row away, the above one 1 column", 1024, -1, 0},
        {"far past every monitor's right and bottom", 100000, 100000, 3},
        {"far left and up", -100000, -100000, 1},
        {"the 32-bit extremes do not overflow", INT32_MIN, INT32_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonitorAt(kLayout, c.x, c.y), c.want);
    }
}

TEST(MonitorAt, NoMonitorAndEmptyRectanglesNeverChosen) {
    EXPECT_EQ(MonitorAt({}, 10, 10), std::nullopt);
    const std::vector<Rect> off = {{100, 100, 100, 900}, {0, 0, 0, 0}};
    EXPECT_EQ(MonitorAt(off, 100, 100), std::nullopt);
    // A switched-off monitor left in the list as an empty rectangle: the live one is nearest.
    const std::vector<Rect> oneOff = {{1920, 0, 1920, 0}, {0, 0, 1920, 1080}};
    EXPECT_EQ(MonitorAt(oneOff, 1920, 0), std::size_t{1});
    // Mirrored monitors at the same place: the first.
    const std::vector<Rect> mirrored = {{0, 0, 800, 600}, {0, 0, 800, 600}};
    EXPECT_EQ(MonitorAt(mirrored, 5, 5), std::size_t{0});
}

TEST(MonitorArea, ScreenAndClientMapBothWays) {
    struct Case {
        const char* name;
        Rect bounds;
        int32_t screenX, screenY;
        PixelPoint client;
    };
    const Case cases[] = {
        {"primary: the same numbers", {0, 0, 1920, 1080}, 37, 41, {37, 41}},
        {"right of the primary", {1920, 0, 3200, 1024}, 1920, 0, {0, 0}},
        {"left of the primary", {-1280, 56, 0, 1080}, -1, 1079, {1279, 1023}},
        {"above the primary", {0, -768, 1024, 0}, 0, -768, {0, 0}},
        {"a pointer captured past the monitor's left edge", {-1280, 56, 0, 1080}, -1290, 40, {-10, -16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MonitorArea m{c.bounds};
        EXPECT_EQ(m.toClient(c.screenX, c.screenY), c.client);
        EXPECT_EQ(m.toScreen(c.client.x, c.client.y), (PixelPoint{c.screenX, c.screenY}));
        EXPECT_EQ(m.client(), (Rect{0, 0, c.bounds.width(), c.bounds.height()}));
        // The grab copies the whole client area from the monitor's own screen rectangle.
        EXPECT_EQ(m.toScreen(m.client()), c.bounds);
    }
    const MonitorArea far{{INT32_MAX - 10, INT32_MIN, INT32_MAX, INT32_MIN + 10}};
    EXPECT_EQ(far.toScreen(100, -100), (PixelPoint{INT32_MAX, INT32_MIN}));
    EXPECT_EQ(far.toClient(INT32_MIN, INT32_MAX), (PixelPoint{INT32_MIN, INT32_MAX}));
}

// The selection works in client pixels: dragged on a monitor left of the primary, it stays on that
// monitor and its screen rectangle (what a live grab copies in fixed mode) lies on it.
TEST(MonitorArea, SelectionOnANegativeMonitorStaysOnIt) {
    const MonitorArea left{{-1280, 56, 0, 1080}};
    SelectionGeometry s;
    s.setMaxSize(left.width(), left.height());
    const PixelPoint press = left.toClient(-1100, 100);
    s.hitCode = HitBottomRight;
    s.anchorX = press.x;
    s.anchorY = press.y;
    s.left = press.x;
    s.top = press.y;
    const PixelPoint to = left.toClient(-200, 1000);
    s.dragResize(to.x, to.y, 1);
    // The pixel under the pointer is part of the selection.
    EXPECT_EQ(s.bounds(), (Rect{180, 44, 1081, 945}));
    EXPECT_EQ(left.toScreen(s.bounds()), (Rect{-1100, 100, -199, 1001}));
    // Dragged past the monitor's right and bottom edges, onto the primary and below it: the
    // selection ends at the monitor's edges.
    const PixelPoint past = left.toClient(300, 2000);
    s.dragResize(past.x, past.y, 1);
    const Rect dragged = left.toScreen(s.bounds());
    EXPECT_LE(dragged.right, left.bounds.right);
    EXPECT_LE(dragged.bottom, left.bounds.bottom);
    EXPECT_GE(dragged.left, left.bounds.left);
    EXPECT_GE(dragged.top, left.bounds.top);

    // Moved far up and left: clamped at the monitor's corner, not at the primary's (0, 0).
    s.hitCode = HitInside;
    s.width = 300, s.height = 200;
    s.beginMove(s.left + 5, s.top + 5);
    const PixelPoint away = left.toClient(-5000, -5000);
    s.dragMove(away.x, away.y);
    EXPECT_EQ(left.toScreen(s.bounds()), (Rect{-1280, 56, -980, 256}));
}

// The edge rules flip at the frozen monitor's edges: the primary's right edge means nothing on a
// monitor left of it.
TEST(MonitorArea, EdgeRulesFlipAtTheMonitorsEdges) {
    const MonitorArea left{{-1280, 56, 0, 1080}};
    MagnifierGeometry m;
    m.placeOnScreen(left.width(), left.height());
    m.gap = MagnifierGeometry::GapFor(12);
    m.shadow = 1;
    m.setup(12, 3);
    // The pointer a few pixels left of the primary: at the monitor's right edge.
    const PixelPoint p = left.toClient(-20, 600);
    m.follow(p.x, p.y);
    // Mirrored left of the pointer (outer 81, gap 8), fully on the monitor.
    EXPECT_EQ(left.toScreen(m.area()), (Rect{-20 + 9 - 16 - 81, 600 + 9, -20 + 9 - 16, 600 + 9 + 81}));
    EXPECT_LE(left.toScreen(m.area()).right, left.bounds.right);
    // The source square stops at the monitor's last column; the framed cell still marks the pointer.
    m.follow(left.toClient(-1, 600).x, p.y);
    EXPECT_EQ(left.toScreen(m.sourceRect()).right, 0);
    EXPECT_EQ(m.sourceX + m.cellX, left.toClient(-1, 600).x);

    // On the right-hand monitor, which reaches 144 rows lower than the primary, a pointer 30 rows
    // above the primary's bottom keeps the magnifier below it.
    const MonitorArea right{{1920, 200, 3200, 1224}};
    MagnifierGeometry r;
    r.placeOnScreen(right.width(), right.height());
    r.gap = MagnifierGeometry::GapFor(12);
    r.shadow = 1;
    r.setup(12, 3);
    const PixelPoint q = right.toClient(2000, 1050);
    r.follow(q.x, q.y);
    EXPECT_EQ(right.toScreen(r.area()).top, 1050 + 9);
    // 30 rows above its own bottom it flips up.
    r.follow(q.x, right.toClient(2000, 1194).y);
    EXPECT_EQ(right.toScreen(r.area()).top, 1194 + 9 - 16 - 81);

    // The tool panel under a selection at the bottom of a monitor above the primary goes above
    // the selection rather than onto the primary.
    const MonitorArea above{{0, -768, 1024, 0}};
    Settings settings;
    settings.panelButtons[0] = settings.panelButtons[1] = settings.panelButtons[2] = 1;
    settings.panelCorner = 3;  // below the bottom-left corner
    ToolPanelLayout panel;
    panel.placeOnScreen(above.width(), above.height());
    panel.linkSettings(&settings);
    panel.layout();
    SelectionGeometry s;
    s.setMaxSize(above.width(), above.height());
    const PixelPoint corner0 = above.toClient(100, -300);
    s.left = corner0.x, s.top = corner0.y, s.width = 400, s.height = 290;
    panel.placeBySelection(s);
    const Rect onScreen = above.toScreen(panel.area());
    EXPECT_LE(onScreen.bottom, 0);
    EXPECT_EQ(onScreen.top, -10 - panel.outerHeight);
}

}  // namespace
}  // namespace zel
