#include "screen/fixed_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/rect_print.h"
#include "widgets/tool_panel_layout.h"

namespace zel {
namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 800;

struct Fixture {
    Settings settings = Settings::FirstRunValues();
    SelectionGeometry selection;
    int32_t (&buttons)[kToolButtonCount] = settings.panelButtons;
    int32_t& corner = settings.panelCorner;
    ToolPanelLayout panel;

    Fixture(int32_t left, int32_t top, int32_t width, int32_t height, std::initializer_list<int> shown) {
        selection.linkSettings(&settings);
        selection.setMaxSize(kScreenW, kScreenH);
        selection.left = left, selection.top = top, selection.width = width, selection.height = height;
        for (int32_t& b : buttons) b = 0;
        corner = 3;
        for (int i : shown) buttons[i] = 1;
        panel.placeOnScreen(kScreenW, kScreenH);
        panel.linkSettings(&settings);
        panel.setShadow(true);
        panel.fixed = 1;
        panel.layout();
        panel.placeBySelection(selection);
    }
    std::vector<Rect> shape() const { return FixedShapeRects(selection, panel.area()); }
};

bool InShape(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (r.contains(x, y)) return true;
    return false;
}

TEST(FixedShape, RingBandsThenTheFixedPanel) {
    struct Case {
        const char* name;
        int32_t left, top, width, height;
        std::vector<int> buttons;
        std::vector<Rect> want;
    };
    const Case cases[] = {
        // First run's buttons in fixed mode: 0, 3, 6, 11 and 18 (minimize), 5 x 28 - 2 wide plus the shadow.
        {"inside the screen, first-run buttons", 100, 100, 300, 200, {0, 3, 6, 11, 17, 19},
         {{98, 98, 402, 100}, {98, 300, 402, 302}, {98, 100, 100, 300}, {400, 100, 402, 300},
          RectFromSize(101, 300, 138 + 4, 28 + 4)}},
        // The ring reaches past the top-left corner of the screen; the window clips it.
        {"touching the top-left screen border", 0, 0, 300, 200, {0},
         {{-2, -2, 302, 0}, {-2, 200, 302, 202}, {-2, 0, 0, 200}, {300, 0, 302, 200},
          RectFromSize(1, 200, 54 + 4, 32)}},
        // Nothing chosen: minimize alone still makes a panel of one button.
        {"all panel buttons off", 400, 300, 100, 100, {},
         {{398, 298, 502, 300}, {398, 400, 502, 402}, {398, 300, 400, 400}, {500, 300, 502, 400},
          RectFromSize(401, 400, 26 + 4, 32)}},
        // The edge rule lifts the panel over the selection, whose ring lies wholly off the screen.
        {"the whole screen", 0, 0, kScreenW, kScreenH, {},
         {{-2, -2, kScreenW + 2, 0}, {-2, kScreenH, kScreenW + 2, kScreenH + 2}, {-2, 0, 0, kScreenH},
          {kScreenW, 0, kScreenW + 2, kScreenH}, RectFromSize(1, kScreenH - 32, 30, 32)}},
        {"empty selection: the panel alone", 200, 200, 0, 0, {}, {RectFromSize(201, 200, 30, 32)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.left, c.top, c.width, c.height, {});
        for (int i : c.buttons) f.buttons[i] = 1;
        f.panel.layout();
        f.panel.placeBySelection(f.selection);
        EXPECT_EQ(f.shape(), c.want);
    }
}

TEST(FixedShape, BandsCoverExactlyTheRing) {
    // Pixel by pixel around small selections: the frame's pixels are in, the selected ones and
    // everything past the frame width out, whatever the width.
    for (int32_t frameWidth : {1, 2, 5}) {
        for (const Rect sel : {RectFromSize(10, 10, 1, 1), RectFromSize(10, 10, 7, 3), RectFromSize(12, 9, 2, 9)}) {
            SCOPED_TRACE(testing::Message() << "frame width " << frameWidth << ", selection at " << sel.left);
            Fixture f(sel.left, sel.top, sel.width(), sel.height(), {});
            f.settings.frameWidth = frameWidth;
            const std::vector<Rect> rects = FixedShapeRects(f.selection, {});
            const Rect outer = sel.inflated(frameWidth);
            int wrong = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    wrong += InShape(rects, x, y) != (outer.contains(x, y) && !sel.contains(x, y));
            EXPECT_EQ(wrong, 0);
            int area = 0;
            for (const Rect& r : rects) area += r.width() * r.height();
            EXPECT_EQ(area, outer.width() * outer.height() - sel.width() * sel.height()) << "bands overlap";
        }
    }
}

TEST(FixedShape, HiddenPanelLeavesTheRingAloneButNeverNothing) {
    Fixture f(100, 100, 50, 50, {0});
    const Rect panel = f.panel.area();
    ASSERT_EQ(panel, (RectFromSize(101, 150, 58, 32)));
    const std::vector<Rect> rects = FixedShapeRects(f.selection, panel, false);
    ASSERT_EQ(rects.size(), 4u);
    for (const Rect& r : rects) EXPECT_FALSE(r.contains(101, 160)) << "no panel piece below the selection";
    // No selection and the panel hidden: its area stays, so the popup menu can still be reached.
    f.selection.clear();
    EXPECT_EQ(FixedShapeRects(f.selection, panel, false), (std::vector<Rect>{panel}));
}

}  // namespace
}  // namespace zel
