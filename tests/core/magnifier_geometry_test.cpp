/*
 * Checks the arithmetic behind a screen magnifier: which square of the screen is enlarged, where
 * the enlarged picture goes, and which frames and outlines belong to it. Make returns a magnifier
 * with its sizes set, follow or position then moves it to a pointer, and the expectations read the
 * resulting fields and rectangles. The sizes depend on radius and factor alone, so their test
 * moves no pointer. The choice of what to centre on is tested first as the free functions
 * MagnifierModeFor and MagnifierCentre, then once more through position.
 */
#include "widgets/magnifier_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/core/rect_print.h"

namespace zel {
namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 800;

// As the screen view sets it up: place, gap from the radius, setup; the strips were made.
MagnifierGeometry Make(int32_t radius, int32_t factor) {
    MagnifierGeometry m;
    m.placeOnScreen(kScreenW, kScreenH);
    m.gap = MagnifierGeometry::GapFor(radius);
    // A plain write to a field recalculates nothing, so gap and shadow are in place before setup
    // fills in the sizes.
    m.shadow = 1;
    m.setup(radius, factor);
    return m;
}

// The sides are stored directly as given, so a test gets exactly the rectangle it names. The hit
// code defaults to inside because, without an arrow key, a hit on an edge or outside makes
// MagnifierModeFor answer Follow before it looks at the selection's size.
SelectionGeometry Sel(int32_t left, int32_t top, int32_t width, int32_t height, int32_t hitCode = HitInside) {
    SelectionGeometry s;
    s.setMaxSize(kScreenW, kScreenH);
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.hitCode = hitCode;
    return s;
}

TEST(MagnifierSetup, SizesFromRadiusAndFactor) {
    struct Case {
        int32_t radius, factor, side, content;
    };
    // The source side is 2 * radius + 1, so the pointer's pixel has equal room on both sides. The
    // content is that side times the factor plus a border of 1 pixel at each end: radius 12 and
    // factor 3 give 25 * 3 + 2 = 77, and 81 with the outer 4.
    const Case cases[] = {{12, 3, 25, 77}, {1, 1, 3, 5}, {49, 8, 99, 794}, {3, 2, 7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " factor " << c.factor);
        const MagnifierGeometry m = Make(c.radius, c.factor);
        EXPECT_EQ(m.sourceWidth, c.side);
        EXPECT_EQ(m.sourceHeight, c.side);
        EXPECT_EQ(m.width, c.content);
        EXPECT_EQ(m.height, c.content);
        EXPECT_EQ(m.outerWidth, c.content + 4);
        EXPECT_EQ(m.radiusX, c.radius);
        EXPECT_EQ(m.radiusY, c.radius);
    }
}

TEST(MagnifierFollow, SourceCellAndPosition) {
    struct Case {
        const char* name;
        int32_t radius, px, py;
        int32_t sourceX, sourceY, cellX, cellY, x, y;
    };
    // The source starts at pointer minus radius, held between 0 and screen minus side, and the
    // cell takes up the difference. In the last column 1279 - 12 = 1267 is held at 1255, so the
    // cell is 24 instead of 12. At radius 12 the magnifier sits 9 pixels past the pointer;
    // flipped, it sits another 97 back, its outer 81 plus 16.
    const Case cases[] = {
        {"top-left pixel of the screen", 12, 0, 0, 0, 0, 0, 0, 9, 9},
        {"middle of the screen", 12, 600, 400, 588, 388, 12, 12, 609, 409},
        {"last column", 12, kScreenW - 1, 400, kScreenW - 25, 388, 24, 12, kScreenW - 1 + 9 - 97, 409},
        {"last row", 12, 600, kScreenH - 1, 588, kScreenH - 25, 12, 24, 609, kScreenH - 1 + 9 - 97},
        {"five pixels from the left", 12, 5, 400, 0, 388, 5, 12, 14, 409},
        // Near the right edge the magnifier's outer right edge ends 5 pixels inside the square.
        {"flipped left of the pointer", 12, 1250, 400, 1238, 388, 12, 12, 1162, 409},
        // Gap -1: the corner stays at the pointer and may leave the screen.
        {"radius 3 at the bottom-right corner", 3, kScreenW - 2, kScreenH - 2, kScreenW - 7, kScreenH - 7, 5, 5,
         kScreenW - 2, kScreenH - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MagnifierGeometry m = Make(c.radius, 3);
        m.follow(c.px, c.py);
        EXPECT_EQ(m.sourceX, c.sourceX);
        EXPECT_EQ(m.sourceY, c.sourceY);
        EXPECT_EQ(m.cellX, c.cellX);
        EXPECT_EQ(m.cellY, c.cellY);
        EXPECT_EQ(m.x, c.x);
        EXPECT_EQ(m.y, c.y);
        // The framed cell is the pointer's pixel wherever the square went.
        EXPECT_EQ(m.sourceX + m.cellX, c.px);
        EXPECT_EQ(m.sourceY + m.cellY, c.py);
    }
}

TEST(MagnifierFollow, FlippedOuterEdgeJustInsideTheSquare) {
    MagnifierGeometry m = Make(12, 3);
    // Both source coordinates, 1238 and 738, are below their limits of 1255 and 775. The 5 pixels
    // hold only then: a source square stopped by the screen's edge no longer moves with the
    // pointer, while the magnifier does.
    m.follow(1250, 750);
    EXPECT_EQ(m.x + m.outerWidth, m.sourceX + 5);
    EXPECT_EQ(m.y + m.outerHeight, m.sourceY + 5);
}

TEST(MagnifierCellFrame, BlackEndsWhiteMiddleByFactor) {
    struct Case {
        int32_t factor;
        int32_t side;
        int32_t whitePerSide;  // pixels
    };
    // The frame is the enlarged pixel plus 1 on each side, so its side is factor + 2. Taking two
    // black pixels off both ends leaves factor - 2 white ones, and none for factors 1 and 2.
    const Case cases[] = {{1, 3, 0}, {2, 4, 0}, {3, 5, 1}, {4, 6, 2}, {8, 10, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        MagnifierGeometry m = Make(12, c.factor);
        m.follow(0, 0);  // marks the zoom's top-left pixel
        const Rect frame = m.cellFrame();
        EXPECT_EQ(frame, (RectFromSize(m.x, m.y, c.side, c.side)));
        const auto white = m.cellFrameWhite();
        // The order is top, bottom, left, right, and cellFrameWhite has to return its strips in
        // that order.
        const Rect want[4] = {
            {frame.left + 2, frame.top, frame.left + 2 + c.whitePerSide, frame.top + 1},
            {frame.left + 2, frame.bottom - 1, frame.left + 2 + c.whitePerSide, frame.bottom},
            {frame.left, frame.top + 2, frame.left + 1, frame.top + 2 + c.whitePerSide},
            {frame.right - 1, frame.top + 2, frame.right, frame.top + 2 + c.whitePerSide},
        };
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            // Without white pixels only emptiness counts; the coordinates of an empty strip are
            // left open.
            if (c.whitePerSide == 0) {
                EXPECT_TRUE(white[side].empty());
            } else {
                EXPECT_EQ(white[side], want[side]);
                // Two black pixels at each end.
                EXPECT_EQ(white[side].width() + white[side].height() - 1 + 4, c.side);
            }
        }
    }
}

TEST(MagnifierCellFrame, SurroundsTheEnlargedPixel) {
    MagnifierGeometry m = Make(12, 3);
    m.follow(600, 400);
    // Cell (12, 12) is enlarged to (x + 1 + 36, y + 1 + 36), 3 pixels square.
    EXPECT_EQ(m.cellFrame(), (RectFromSize(m.x + 36, m.y + 36, 5, 5)));
    EXPECT_EQ(m.cellFrame().inflated(-1), (RectFromSize(m.zoomRect().left + 36, m.zoomRect().top + 36, 3, 3)));
}

TEST(MagnifierOutline, SelectionInTheZoom) {
    MagnifierGeometry m = Make(12, 3);
    m.follow(112, 112);  // source (100, 100)
    ASSERT_EQ(m.sourceX, 100);
    const int32_t zx = m.x + 1, zy = m.y + 1;
    struct Case {
        const char* name;
        SelectionGeometry selection;
        Rect want;
    };
    // The selection is cut to the source square (100 to 124 both ways), moved to the zoom,
    // multiplied by 3 and then grown by 1. For the cut case, columns 110 to 124 become zx + 30 to
    // zx + 75, and the rows from 90 start at the square's top, zy. With nothing left after the cut
    // the result is an empty Rect, not one grown by 1.
    const Case cases[] = {
        {"no selection", Sel(0, 0, 0, 0), {}},
        {"selection away from the square", Sel(300, 300, 50, 50), {}},
        {"cut at the zoom's top and right", Sel(110, 90, 50, 50), Rect{zx + 30, zy, zx + 75, zy + 75}.inflated(1)},
        {"inside the square", Sel(105, 106, 3, 2), Rect{zx + 15, zy + 18, zx + 24, zy + 24}.inflated(1)},
        {"covering the square", Sel(0, 0, 1280, 800), Rect{zx, zy, zx + 75, zy + 75}.inflated(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.selectionOutline(c.selection), c.want);
    }
}

TEST(MagnifierOutline, SourceSquareOutlineAndItsRepaint) {
    MagnifierGeometry m = Make(12, 3);
    m.follow(112, 112);
    // The black outline lies 1 pixel outside the 25-pixel source square and the white one 2 pixels
    // outside, which gives sides of 27 and 29.
    EXPECT_EQ(m.sourceOutlineBlack(), (RectFromSize(99, 99, 27, 27)));
    EXPECT_EQ(m.sourceOutlineWhite(), (RectFromSize(98, 98, 29, 29)));
    EXPECT_EQ(m.sourceDirtyRect(), (Rect{98, 98, 127, 127}));
    m.follow(212, 112);
    // sourceDirtyRect changes state: it joins the outline of the previous call with the present
    // one and remembers the present one. The call after the move therefore spans 98 to 227, and a
    // repeat without a move shrinks to 198 to 227. An extra call in between would lose the old
    // outline.
    EXPECT_EQ(m.sourceDirtyRect(), (Rect{98, 98, 227, 127}));
    EXPECT_EQ(m.sourceDirtyRect(), (Rect{198, 98, 227, 127}));
}

TEST(MagnifierPosition, ModeForEveryCase) {
    struct Case {
        const char* name;
        MagnifierFacts facts;
        SelectionGeometry selection;
        bool dragging, keyboard;
        MagnifierMode want;
    };
    const MagnifierFacts plain{}, snap{false, false, false, true};
    const MagnifierFacts menu{true, false, false, true}, panel{false, true, false, true}, fixed{false, false, true, true};
    const SelectionGeometry big = Sel(100, 100, 300, 300), wide = Sel(100, 100, 200, 100);
    // The order of the checks matters. The arrow key wins even over the menu; then menu, panel and
    // fixed mode give Follow although their facts also have snapping on; then comes any hit other
    // than inside. Only after that does snapping look at the size, where both sides must reach 160
    // for NearestCorner. Without snapping, dragging decides.
    const Case cases[] = {
        {"arrow key", plain, big, false, true, MagnifierMode::CornerOfOrigin},
        {"arrow key with the menu open", menu, big, false, true, MagnifierMode::CornerOfOrigin},
        {"menu panel shown", menu, big, false, false, MagnifierMode::Follow},
        {"over the tool panel", panel, big, false, false, MagnifierMode::Follow},
        {"fixed mode", fixed, big, true, false, MagnifierMode::Follow},
        {"on an edge, snapping", snap, Sel(100, 100, 300, 300, HitRight), false, false, MagnifierMode::Follow},
        {"outside, dragging", plain, Sel(100, 100, 300, 300, HitOutside), true, false, MagnifierMode::Follow},
        {"snapping, 200 x 100", snap, wide, false, false, MagnifierMode::CornerOfOrigin},
        {"snapping, 159 x 300", snap, Sel(100, 100, 159, 300), false, false, MagnifierMode::CornerOfOrigin},
        {"snapping, 300 x 159", snap, Sel(100, 100, 300, 159), false, false, MagnifierMode::CornerOfOrigin},
        {"snapping, 160 x 160", snap, Sel(100, 100, 160, 160), false, false, MagnifierMode::NearestCorner},
        {"snapping, 300 x 300", snap, big, false, false, MagnifierMode::NearestCorner},
        {"no snapping, moving", plain, big, true, false, MagnifierMode::CornerOfOrigin},
        {"no snapping, hovering", plain, big, false, false, MagnifierMode::Follow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MagnifierModeFor(c.facts, c.selection, c.dragging, c.keyboard), c.want);
    }
}

TEST(MagnifierPosition, NearestCornerByQuadrant) {
    const SelectionGeometry s = Sel(100, 100, 300, 300);  // centre (250, 250)
    struct Case {
        const char* name;
        int32_t px, py;
        PixelPoint want;
    };
    // A pointer on the centre counts as right and below. The far corner is the selection's last
    // pixel, 100 + 300 - 1 = 399, not the first one past it.
    const Case cases[] = {
        {"below and right of the centre", 260, 270, {399, 399}},
        {"exactly on the centre", 250, 250, {399, 399}},
        {"above and left", 240, 240, {100, 100}},
        {"below and left", 240, 260, {100, 399}},
        {"above and right", 260, 240, {399, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MagnifierCentre(MagnifierMode::NearestCorner, s, c.px, c.py), c.want);
    }
    EXPECT_EQ(MagnifierCentre(MagnifierMode::CornerOfOrigin, s, 260, 270), (PixelPoint{100, 100}));
    EXPECT_EQ(MagnifierCentre(MagnifierMode::Follow, s, 260, 270), (PixelPoint{260, 270}));
}

TEST(MagnifierPosition, SnappedSquareShowsTheCorner) {
    struct Case {
        const char* name;
        SelectionGeometry selection;
        int32_t px, py;
        int32_t cornerX, cornerY;
    };
    const Case cases[] = {
        {"200 x 100: top-left", Sel(100, 100, 200, 100), 200, 150, 100, 100},
        {"300 x 300, below right of the centre", Sel(100, 100, 300, 300), 300, 300, 399, 399},
        {"300 x 300, on the centre", Sel(100, 100, 300, 300), 250, 250, 399, 399},
        {"corner at the screen's edge", Sel(0, 0, 300, 300), 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MagnifierGeometry m = Make(12, 3);
        // The last two arguments are dragging and keyboard, both off, so snapping and the
        // selection's size alone choose the corner.
        m.position(c.selection, MagnifierFacts{false, false, false, true}, c.px, c.py, false, false);
        EXPECT_EQ(m.sourceX + m.cellX, c.cornerX);
        EXPECT_EQ(m.sourceY + m.cellY, c.cornerY);
        // The corners here are at 0, 100 and 399, all far from the right edge, so the magnifier
        // stands 9 pixels past the corner and not past the pointer: 109 for the first case.
        EXPECT_EQ(m.x, c.cornerX + 9 < 8 ? c.cornerX + 9 + 97 : c.cornerX + 9);
    }
}

}  // namespace
}  // namespace zel
