// Automatic selection at 3840 x 2160 once the snapshot's rows are in memory (goal: well under 1 ms).
#include "screen/auto_select.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace zel {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// 32-bit bottom-up rows, as a 32-bit DIB section holds them.
class Screen {
public:
    Screen() : bytes_(static_cast<size_t>(kWidth) * kHeight * 4) {}

    void set(int x, int y, Color c) {
        std::uint8_t* p = bytes_.data() + (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        p[3] = 0;
    }
    void fill(int left, int top, int right, int bottom, Color c) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) set(x, y, c);
    }
    void frame(int left, int top, int right, int bottom, Color c) {
        fill(left, top, right, top + 1, c);
        fill(left, bottom - 1, right, bottom, c);
        fill(left, top, left + 1, bottom, c);
        fill(right - 1, top, right, bottom, c);
    }
    PixelView view() const { return {kWidth, kHeight, kWidth * 4, 4, bytes_.data(), true}; }

private:
    std::vector<std::uint8_t> bytes_;
};

Color Rgb(int r, int g, int b) { return static_cast<Color>(r | g << 8 | b << 16); }

// Lines of glyph-like marks with anti-aliased grey fringes on a white client area.
void DrawText(Screen& s, std::mt19937& random, int left, int top, int right, int bottom) {
    for (int line = top; line + 16 <= bottom; line += 18)
        for (int x = left; x + 8 <= right; x += 8) {
            if (random() % 7 == 0) continue;  // a space
            for (int gy = 3; gy < 14; ++gy)
                for (int gx = 1; gx < 7; ++gx) {
                    const unsigned v = random() % 10;
                    if (v < 3) s.set(x + gx, line + gy, Rgb(20, 20, 20));
                    else if (v < 5) s.set(x + gx, line + gy, Rgb(80 + 40 * v, 80 + 40 * v, 80 + 40 * v));
                }
        }
}

// A desktop of a dithered gradient wallpaper (a colour change at nearly every pixel), a taskbar,
// and windows with 1-pixel frames, title bars, text and a framed box in one of them.
const Screen& Desktop() {
    static const Screen screen = [] {
        Screen s;
        std::mt19937 random(1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int d = static_cast<int>(random() % 3);
                s.set(x, y, Rgb(30 + x * 120 / kWidth + d, 60 + y * 100 / kHeight, 120 + d));
            }
        s.fill(0, kHeight - 48, kWidth, kHeight, Rgb(32, 32, 40));
        s.fill(0, kHeight - 48, kWidth, kHeight - 47, Rgb(90, 90, 100));
        for (int i = 0; i < 12; ++i) s.fill(60 + i * 56, kHeight - 40, 92 + i * 56, kHeight - 8, Rgb(40 + i * 15, 120, 200 - i * 10));

        struct Window { int left, top, right, bottom; };
        const Window windows[] = {{200, 150, 2000, 1500}, {1700, 400, 3500, 1900}, {600, 1200, 1600, 2050}};
        for (const Window& w : windows) {
            s.fill(w.left, w.top, w.right, w.bottom, Rgb(255, 255, 255));
            s.fill(w.left, w.top, w.right, w.top + 32, Rgb(0, 90, 170));
            s.frame(w.left, w.top, w.right, w.bottom, Rgb(60, 60, 60));
            s.fill(w.left + 1, w.top + 32, w.right - 1, w.top + 64, Rgb(240, 240, 240));
            DrawText(s, random, w.left + 20, w.top + 80, w.right - 20, w.bottom - 20);
        }
        // A group box in the last window, drawn over its text.
        s.fill(800, 1500, 1400, 1900, Rgb(240, 240, 240));
        s.frame(800, 1500, 1400, 1900, Rgb(160, 160, 160));
        return s;
    }();
    return screen;
}

// Columns that each fail the edge test only at its last pixel, alternating in colour, so every
// pixel of the four scans is tested and reads all eight pixels across.
const Screen& WorstCase() {
    static const Screen screen = [] {
        constexpr int kX = 1920, kY = 1080;
        Screen s;
        const Color a = Rgb(10, 10, 10), b = Rgb(200, 200, 200);
        const Color breakers[] = {Rgb(0, 255, 0), Rgb(0, 0, 255)};  // alternating, so no line either
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Along the click's row: columns; along its column: rows, each spoiled at +3.
                const bool nearRow = y >= kY - 4 && y <= kY + 3;
                Color c = (nearRow ? x : y) % 2 ? a : b;
                if (nearRow && y == kY + 3) c = breakers[x % 2];
                if (!nearRow && x == kX + 3) c = breakers[y % 2];
                s.set(x, y, c);
            }
        s.set(kX, kY, Rgb(255, 0, 0));
        return s;
    }();
    return screen;
}

void Run(benchmark::State& state, const Screen& screen, int x, int y) {
    const PixelView view = screen.view();
    for (auto _ : state) {
        std::optional<Rect> r = AutoSelectRect(view, x, y);
        benchmark::DoNotOptimize(r);
    }
}

void BM_AutoSelect_TextInWindow(benchmark::State& state) { Run(state, Desktop(), 1000, 700 + 9); }
void BM_AutoSelect_GroupBox(benchmark::State& state) { Run(state, Desktop(), 1100, 1700); }
void BM_AutoSelect_Wallpaper(benchmark::State& state) { Run(state, Desktop(), 3700, 100); }
void BM_AutoSelect_Taskbar(benchmark::State& state) { Run(state, Desktop(), 2500, kHeight - 20); }
void BM_AutoSelect_WorstCase(benchmark::State& state) { Run(state, WorstCase(), 1920, 1080); }

BENCHMARK(BM_AutoSelect_TextInWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoSelect_GroupBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoSelect_Wallpaper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoSelect_Taskbar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoSelect_WorstCase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zel
