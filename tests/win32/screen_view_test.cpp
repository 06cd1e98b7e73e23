// The screen view's composition and invalidation walk one overlay list, a capture copies its
// monitor from that monitor's corner at its size, and fixed mode hands the frame ring and the tool
// panel's area to the window as its shape.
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

// A top-most window over the whole screen painted in 16 x 16 blocks, each of a colour that tells
// where it is: a grab shows from which corner it copied.
class BlockDesk {
public:
    BlockDesk(HINSTANCE instance, int width, int height) {
        WNDCLASSA c{};
        c.lpfnWndProc = Proc;
        c.hInstance = instance;
        c.lpszClassName = "ZelBlockDesk";
        RegisterClassA(&c);
        window_ = CreateWindowExA(WS_EX_TOPMOST, c.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, instance, nullptr);
        UpdateWindow(window_);
    }
    ~BlockDesk() {
        if (window_) DestroyWindow(window_);
    }
    bool made() const { return window_ != nullptr; }
    static COLORREF At(int x, int y) { return RGB((x / 16) & 255, (y / 16) & 255, 77); }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_ERASEBKGND) return 1;
        if (m != WM_PAINT) return DefWindowProcA(w, m, wp, lp);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT client;
        GetClientRect(w, &client);
        for (int y = 0; y < client.bottom; y += 16)
            for (int x = 0; x < client.right; x += 16) {
                OwnedBrush brush(CreateSolidBrush(At(x, y)));
                const RECT block{x, y, x + 16, y + 16};
                FillRect(dc, &block, brush.get());
            }
        EndPaint(w, &ps);
        return 0;
    }
    HWND window_ = nullptr;
};

COLORREF SnapshotPixel(const DibSection& snapshot, int x, int y) {
    const uint8_t* p = snapshot.bits + size_t(snapshot.height - 1 - y) * snapshot.stride + size_t(x) * snapshot.bytesPerPixel;
    return RGB(p[2], p[1], p[0]);
}

// The grab copies the monitor's rectangle from its corner, and a monitor of another size gets a
// snapshot of its own size with the selection kept on it. Here the "monitors" are parts of the
// one screen Xvfb has.
TEST_F(ScreenViewTest, AMonitorIsGrabbedFromItsCornerAtItsOwnSize) {
    const int W = view.screenWidth(), H = view.screenHeight();
    ASSERT_GE(W, 640);
    ASSERT_GE(H, 400);
    BlockDesk desk(app.instance, W, H);
    ASSERT_TRUE(desk.made());
    view.selection.left = W - 500;
    view.selection.top = H - 350;
    view.selection.width = 400;
    view.selection.height = 300;

    const MonitorArea lowerRight{{W - 640, H - 400, W, H}};
    EXPECT_TRUE(view.takeMonitor(lowerRight));
    EXPECT_EQ(view.monitor(), lowerRight);
    EXPECT_EQ(view.snapshot().width, 640);
    EXPECT_EQ(view.snapshot().height, 400);
    EXPECT_EQ(view.selection.bounds(), (Rect{240, 100, 640, 400})) << "moved onto the smaller monitor";

    // The window's pixels reach the screen a little after the paint.
    struct Probe {
        int x, y;
    };
    const Probe probes[] = {{0, 0}, {15, 15}, {16, 17}, {639, 399}, {321, 200}};
    auto grabbed = [&] {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        view.grabScreen();
        for (const Probe& p : probes)
            if (SnapshotPixel(view.snapshot(), p.x, p.y) != BlockDesk::At(lowerRight.bounds.left + p.x, lowerRight.bounds.top + p.y))
                return false;
        return true;
    };
    bool ok = false;
    for (int i = 0; i < 100 && !(ok = grabbed()); ++i) Sleep(20);
    EXPECT_TRUE(ok) << "the snapshot is not the screen from the monitor's corner on";

    // The same size elsewhere: the snapshot stays, the grab moves to the new corner.
    const DibSection* before = &view.snapshot();
    HBITMAP bitmap = view.snapshot().bitmap();
    EXPECT_FALSE(view.takeMonitor({{0, 0, 640, 400}}));
    EXPECT_EQ(view.snapshot().bitmap(), bitmap);
    EXPECT_EQ(&view.snapshot(), before);
    view.grabScreen();
    for (const Probe& p : probes) EXPECT_EQ(SnapshotPixel(view.snapshot(), p.x, p.y), BlockDesk::At(p.x, p.y));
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
