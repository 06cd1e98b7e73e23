// The paint after one pointer move, with the magnifier, the tool panel and the size read-out
// shown, beside one full-screen BitBlt of the same size in the same run. Run it on a display of
// the size to measure (tools/paint-bench starts one per size).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "shell/gdi_owner_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "widgets/overlay_widgets_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public zel::CoreApp {
public:
    BenchApp() { instance = GetModuleHandleA(nullptr); }
    void OnDraw(HDC dc) override { view->compose(dc, false); }
    zel::ScreenView* view = nullptr;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    BenchApp app;
    zel::Settings settings;
    settings.resetToFirstRun("C:\\");
    zel::ScreenView view;
    if (!view.Init(settings)) return 1;
    app.view = &view;
    const int W = view.screenWidth(), H = view.screenHeight();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = app.instance;
    windowClass.lpszClassName = "PAINTBENCH";
    RegisterClassA(&windowClass);
    app.window = CreateWindowExA(0, "PAINTBENCH", "bench", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr,
                                 app.instance, nullptr);
    if (!app.window) return 1;
    app.clientWidth = W;
    app.clientHeight = H;
    if (!app.CreateBackBuffer(W, H, 0, false)) return 1;
    view.grabScreen();

    zel::OverlayWidgets widgets;
    widgets.init(view, settings, app.instance);
    widgets.attach(view);
    view.selection.left = W / 4, view.selection.top = H / 4;
    view.selection.width = W / 2, view.selection.height = H / 2;
    // The first paint covers the whole window.
    InvalidateRect(app.window, nullptr, FALSE);
    app.OnPaint();

    constexpr int kMoves = 120;
    std::vector<double> paint, full, copy;
    for (int i = 0; i < kMoves; ++i) {
        // A move outside the selection: the magnifier follows, the read-out is shown again.
        const int px = W / 8 + (i * 7) % (W / 8), py = H / 8 + (i * 5) % (H / 8);
        view.selection.hitCode = zel::HitOutside;
        widgets.positionMagnifier(px, py, false, false);
        widgets.showLabel(widgets.pointerLabel, view.selection.left + 2, view.selection.top - 26, false, "960 x 540",
                          true);
        view.invalidateOverlays();
        auto t0 = Clock::now();
        app.OnPaint();
        GdiFlush();
        paint.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());

        // The same frame composed whole, as every paint did before.
        t0 = Clock::now();
        view.compose(app.backBuffer.dc(), false);
        GdiFlush();
        full.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        ValidateRect(app.window, nullptr);
    }
    // One full-screen copy between two surfaces of the screen's kind.
    {
        HDC screen = GetDC(nullptr);
        zel::OwnedBitmap target(CreateCompatibleBitmap(screen, W, H));
        ReleaseDC(nullptr, screen);
        zel::SelectedDC dc;
        dc.attach(app.backBuffer.dc(), target.get());
        for (int i = 0; i < 30; ++i) {
            const auto t0 = Clock::now();
            BitBlt(dc.dc(), 0, 0, W, H, app.backBuffer.dc(), 0, 0, SRCCOPY);
            GdiFlush();
            copy.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    const double p = Median(paint), f = Median(full), c = Median(copy);
    std::printf("%d x %d: paint after a pointer move %.0f us (%.1f %% of one full-screen BitBlt, %.0f us); "
                "the same frame composed whole %.0f us\n",
                W, H, p, 100.0 * p / c, c, f);
    DestroyWindow(app.window);
    app.window = nullptr;
    return 0;
}
