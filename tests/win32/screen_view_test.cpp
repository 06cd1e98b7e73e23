// The screen view's composition and invalidation walk one overlay list, and fixed mode hands the
// frame ring and the tool panel's area to the window as its shape.
#include "screen/screen_view_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/gdi_owner_win32.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "shell/gdi_owner_win32.h"
#include "tests/win32/dib_info_win32.h"

namespace zel {
namespace {

class TestApp : public CoreApp {
public:
    TestApp() { instance = GetModuleHandleA(nullptr); }
};

// Paints one pixel and counts what the view asked of it.
class Marker : public Overlay {
public:
    Marker(int x, COLORREF color) : x_(x), color_(color) {}
    bool shown = true;
    int drawn = 0;
    int asked = 0;
    Rect where{};

    bool visible() const override { return shown; }
    Rect dirtyRect() override {
        ++asked;
        return where;
    }
    void draw(HDC dc) override {
        ++drawn;
        SetPixel(dc, x_, 5, color_);
    }

private:
    int x_;
    COLORREF color_;
};

class ScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.resetToFirstRun("C:\\");
        ASSERT_TRUE(view.Init(settings));
    }
    TestApp app;
    Settings settings;
    ScreenView view;
};

// Fixed mode's grab: the screen anew everywhere except where the program's own ring and panel
// show, which keep what the picture had there (rectangles may reach off the screen).
TEST_F(ScreenViewTest, GrabKeepingLeavesTheKeptRectanglesAsThePictureHadThem) {
    const DibSection& shot = view.snapshot();
    ASSERT_NE(shot.bits, nullptr);
    view.grabScreen();
    const std::size_t bytes = std::size_t(shot.stride) * shot.height;
    const std::vector<uint8_t> screen(shot.bits, shot.bits + bytes);
    std::memset(shot.bits, 0x5A, bytes);
    const std::vector<Rect> kept = {{10, 10, 20, 15}, {-5, -5, 3, 3}, {shot.width - 2, 40, shot.width + 9, 42}};
    view.grabScreenKeeping(kept);
    int keptPixels = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool inKept = std::any_of(kept.begin(), kept.end(), [&](const Rect& r) { return r.contains(x, y); });
            const std::size_t at = std::size_t(shot.stride) * (shot.height - 1 - y) + std::size_t(x) * shot.bytesPerPixel;
            for (int b = 0; b < 3; ++b) {
                const uint8_t want = inKept ? 0x5A : screen[at + b];
                ASSERT_EQ(shot.bits[at + b], want) << x << ", " << y << (inKept ? " kept" : " grabbed");
            }
            keptPixels += inKept;
        }
    }
    EXPECT_EQ(keptPixels, 10 * 5 + 3 * 3 + 2 * 2);
}

TEST_F(ScreenViewTest, CompositionAndInvalidationWalkTheSameOverlaysInOrder) {
    Marker below(3, RGB(255, 0, 0)), above(3, RGB(0, 0, 255)), hidden(4, RGB(0, 255, 0));
    hidden.shown = false;
    view.overlays().add(below);
    view.overlays().add(above);
    view.overlays().add(hidden);
    view.overlays().add(below);  // once is enough
    EXPECT_EQ(view.overlays().size(), 3u);

    // A 24-bit target the size of the screen, as the back buffer is.
    BITMAPINFO info = test::TopDownInfo(view.screenWidth(), view.screenHeight(), 24);
    void* bits = nullptr;
    OwnedBitmap target(CreateDIBSection(view.displayDC(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(target);
    SelectedDC dc;
    ASSERT_TRUE(dc.attach(view.displayDC(), target.get()));
    view.compose(dc.dc(), false);
    EXPECT_EQ(below.drawn, 1);
    EXPECT_EQ(above.drawn, 1);
    EXPECT_EQ(hidden.drawn, 0) << "a hidden overlay is not drawn";
    EXPECT_EQ(GetPixel(dc.dc(), 3, 5), RGB(0, 0, 255)) << "a later overlay lies on top";

    view.invalidateOverlays();
    // Hidden ones are asked too: one that was just hidden must repaint where it was.
    EXPECT_EQ(below.asked, 1);
    EXPECT_EQ(above.asked, 1);
    EXPECT_EQ(hidden.asked, 1);
}

class FixedShapeTest : public ScreenViewTest {
protected:
    void SetUp() override {
        ScreenViewTest::SetUp();
        app.window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, app.instance, nullptr);
        ASSERT_NE(app.window, nullptr);
        view.selection.left = 20;
        view.selection.top = 30;
        view.selection.width = 40;
        view.selection.height = 50;
    }
    void TearDown() override {
        if (app.window) DestroyWindow(app.window);
        app.window = nullptr;
    }
    // The window's shape now, or null when it has none.
    OwnedRegion shape() {
        OwnedRegion r(CreateRectRgn(0, 0, 0, 0));
        if (GetWindowRgn(app.window, r.get()) == ERROR) r.reset();
        return r;
    }
};

TEST_F(FixedShapeTest, ShapeIsTheFrameRingUnitedWithThePanel) {
    const Rect panel = RectFromSize(21, 80, 30, 32);
    view.setFixed(true, panel);
    EXPECT_TRUE(view.fixed);
    OwnedRegion want = view.selection.makeFrameRegion();
    OwnedRegion panelRegion(CreateRectRgn(panel.left, panel.top, panel.right, panel.bottom));
    CombineRgn(want.get(), want.get(), panelRegion.get(), RGN_OR);
    OwnedRegion got = shape();
    ASSERT_TRUE(got);
    EXPECT_TRUE(EqualRgn(got.get(), want.get()));
    EXPECT_FALSE(PtInRegion(got.get(), 20, 30)) << "the selected pixels are a hole";
    EXPECT_TRUE(PtInRegion(got.get(), 50, 111)) << "the panel with its shadow";
}

TEST_F(FixedShapeTest, RebuiltForEachSelectionAndGoneWhenOff) {
    view.setFixed(true);
    // Moved by the arrow keys: the next shape follows; the one replaced was the window's to free
    // (a double free would fail the calls after it).
    view.selection.nudge(8, 0);
    view.setFixed(true);
    OwnedRegion got = shape();
    ASSERT_TRUE(got);
    EXPECT_TRUE(PtInRegion(got.get(), 27, 30)) << "the ring left of the moved selection";
    EXPECT_FALSE(PtInRegion(got.get(), 19, 30)) << "no ring left where the selection was";

    // Empty selection and no panel: nothing of the old picture shows.
    view.selection.clear();
    view.setFixed(true);
    got = shape();
    ASSERT_TRUE(got);
    RECT box{};
    EXPECT_EQ(GetRgnBox(got.get(), &box), NULLREGION);

    view.setFixed(false);
    EXPECT_FALSE(view.fixed);
    EXPECT_FALSE(shape()) << "the full rectangle again";
}

}  // namespace
}  // namespace zel
