// The program's own paths under Wine, on the screen the run was given, beside copies measured in
// the same run: restore to the first complete frame, the clipboard copies, and the automatic
// selection from the double click to the new frame. Every full-screen picture of the corpus with
// the screen's size is shown as the desktop in turn; the program's pieces (ScreenView's grab and
// composition, the shell's back-buffer paint, CopyImageToClipboard, ScreenView::autoSelect) do the
// work, and the screen is read back until it shows the frame. With --pointer X,Y the pointer is put
// there first and the capture is of the monitor under it: the restore alone is measured there,
// on the pictures at least that monitor's size, cut to it.
//   program_bench FOLDER [--repeat N] [--pointer X,Y] [--place-three-calls]
#include <windows.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "output/clipboard_copy_win32.h"
#include "output/region_grabber_win32.h"
#include "screen/auto_select.h"
#include "shell/gdi_owner_win32.h"
#include "screen/monitor_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "shell/gdi_owner_win32.h"

namespace zel {
namespace {

// Compared in main with Restore::total divided by the median of all the referenceBlt results. The
// goal is inclusive: a restore of 9.0 ms against a 3.0 ms reference gives exactly 3.0 and counts
// as held.
constexpr double kRestoreGoal = 3.0;       // x one full-screen BitBlt
// Divides the time of CopyAreaToClipboard by that of a new buffer plus memcpy of the same number
// of bytes, so the ratio does not depend on the picture's size or the machine's memory speed.
constexpr double kFullCopyGoal = 2.0;      // x one copy of the image's bytes
// An absolute time, so it is judged only when the screen is exactly 1920 x 1080 and the picture's
// group is "ui"; other rows print "-" in the goal column.
constexpr double kReducedCopyGoalMs = 100;  // 1920 x 1080 UI screenshots
// The limit is strict and is held against the slowest box of a picture. It is applied when the
// screen is at least 3840 wide and 2160 high.
constexpr double kAutoSelectGoalMs = 5;    // at 3840 x 2160
// How long waitScreen polls before it gives up. A frame that does not arrive then marks the result
// incomplete and the run goes on.
constexpr double kWaitLimitMs = 2000;

// Milliseconds from an arbitrary start, so only differences between two calls mean anything. The
// frequency is fixed while the system runs and is therefore asked for once; at 10,000,000 ticks a
// second perMs is 10,000 and 25,000 ticks are 2.5 ms.
double Now() {
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / perMs;
}

// Takes the samples by value because it sorts them. An even count averages the middle two, so 4,
// 1, 3, 2 gives 2.5; an empty list gives 0, which lets a run without samples still be printed.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A picture as 32-bit top-down rows (blue, green, red, 0), as a screen read gives it back.
struct Picture {
    std::string name;   // relative to the corpus, e.g. ui/x.png
    std::string group;  // the first sub-folder
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // Rows are packed without padding, so row y starts at y * width. The cast comes before the
    // multiplication so that the offset is computed in size_t and not in int. y is not checked
    // here.
    const uint32_t* row(int y) const { return pixels.data() + size_t(y) * width; }
};

// Reads the header without decoding any pixels, so main can pass over pictures of the wrong size
// cheaply. As the read is not finished, png_image_free has to release what the begin call
// allocated.
bool PngSize(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    width = int(image.width);
    height = int(image.height);
    png_image_free(&image);
    return true;
}

// Only the top-left width x height of the picture stays.
void CutTo(Picture& p, int width, int height) {
    // The picture must be at least width x height, since copy_n reads that many pixels from each
    // row. The rows go to a second buffer while p.width still has the old value, because row()
    // uses it as the stride; the new size is stored last.
    std::vector<uint32_t> cut(size_t(width) * height);
    for (int y = 0; y < height; ++y) std::copy_n(p.row(y), width, cut.data() + size_t(y) * width);
    p.pixels = std::move(cut);
    p.width = width;
    p.height = height;
}

bool ReadPicture(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    out.width = int(image.width);
    out.height = int(image.height);
    // Four bytes a pixel, matching the format set above. The buffer is sized before the finishing
    // call, which writes straight into it; a row stride of 0 there stands for tightly packed rows
    // from the top down, the layout row() expects.
    out.pixels.assign(size_t(out.width) * out.height, 0);
    const png_color white = {255, 255, 255};
    const bool ok = png_image_finish_read(&image, &white, out.pixels.data(), 0, nullptr);
    png_image_free(&image);
    // The top byte is cleared here and in RowReader::read, so that a pixel from a file and one
    // read from a screen can be compared as whole 32-bit values.
    for (uint32_t& p : out.pixels) p &= 0x00FFFFFF;
    return ok;
}

// Every colour turned over: no pixel is the same as in the picture, so a frame still showing the
// last restore's picture is told from the new one.
Picture Negative(const Picture& p) {
    // Flipping the bits leaves no value equal to itself, and the mask keeps the top byte at 0:
    // 0x00102030 becomes 0x00EFDFCF.
    Picture n = p;
    for (uint32_t& v : n.pixels) v = ~v & 0x00FFFFFF;
    return n;
}

// Empties the thread's queue without blocking, for the desk window and the capture window alike.
// GetMessage would wait when the queue is empty and stall the polling in waitScreen.
void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// One row of a DC read into memory, 32 bits a pixel.
class RowReader {
public:
    // Sets up a one-row DIB section, whose pixels can be read through a pointer after a BitBlt
    // into it. One bitmap and one DC serve all later reads, so nothing is created while the screen
    // is being polled. At 32 bits a pixel a row needs no padding.
    explicit RowReader(int width) : width_(width) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        bitmap_.reset(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        memory_.attach(screen, bitmap_.get());
        ReleaseDC(nullptr, screen);
        // The pointer leads into the bitmap's own memory: it is valid as long as bitmap_ lives and
        // is not freed on its own.
        bits_ = static_cast<uint32_t*>(bits);
    }
    // Row y from column x on.
    std::vector<uint32_t> read(HDC source, int x, int y) {
        BitBlt(memory_.dc(), 0, 0, width_, 1, source, x, y, SRCCOPY);
        // GDI may batch drawing calls. Without the flush the vector below could be filled from the
        // bits before the BitBlt has written them.
        GdiFlush();
        std::vector<uint32_t> row(bits_, bits_ + width_);
        for (uint32_t& p : row) p &= 0x00FFFFFF;
        return row;
    }

private:
    int width_;
    // Declared before memory_, so it is destroyed after it: a bitmap cannot be deleted while it is
    // still selected into a DC.
    OwnedBitmap bitmap_;
    SelectedDC memory_;
    uint32_t* bits_ = nullptr;
};

// The desktop under the program: a full-screen window showing one picture.
class Desk {
public:
    bool create(const Rect& at) {
        WNDCLASSA c{};
        c.lpfnWndProc = Proc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "ZelBenchDesk";
        RegisterClassA(&c);
        // The window is visible from the start, while shown_ is still null. A paint before the
        // first show() therefore draws nothing, but it still validates the window.
        window_ = CreateWindowExA(0, c.lpszClassName, "desk", WS_POPUP | WS_VISIBLE, at.left, at.top, at.width(),
                                  at.height(), nullptr,
                                  nullptr, c.hInstance, nullptr);
        return window_ != nullptr;
    }
    // Keeps the pointer and copies nothing, so the picture has to stay alive while the window may
    // repaint. UpdateWindow calls the window procedure directly, so the drawing calls have been
    // made on return; whether they have reached the screen is for waitDesk to find out.
    void show(const Picture* p) {
        shown_ = p;
        InvalidateRect(window_, nullptr, FALSE);
        UpdateWindow(window_);
    }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // Claims the background as erased, so no blank frame is drawn between two pictures.
        if (m == WM_ERASEBKGND) return 1;
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint has to run even without a picture, since it validates the window;
            // otherwise WM_PAINT would keep coming and Pump would not reach the end of the queue.
            HDC dc = BeginPaint(w, &ps);
            if (shown_) {
                BITMAPINFO info{};
                info.bmiHeader.biSize = sizeof info.bmiHeader;
                info.bmiHeader.biWidth = shown_->width;
                // A negative height marks the rows as running from the top down, as Picture stores
                // them; a positive one would show the picture upside down.
                info.bmiHeader.biHeight = -shown_->height;
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = 32;
                info.bmiHeader.biCompression = BI_RGB;
                SetDIBitsToDevice(dc, 0, 0, shown_->width, shown_->height, 0, 0, 0, shown_->height,
                                  shown_->pixels.data(), &info, DIB_RGB_COLORS);
            }
            EndPaint(w, &ps);
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    // Static because the window procedure is a plain callback without an object. All Desk windows
    // would share this one picture.
    static inline const Picture* shown_ = nullptr;
    HWND window_ = nullptr;
};

// The capture window as the program makes it: a CoreApp with the screen view, a popup started
// where Minimize puts it, and a back buffer of the screen's size compatible with the display.
class BenchApp : public CoreApp {
public:
    bool Init() override {
        settings.resetToFirstRun("C:\\");
        if (!view.Init(settings)) return false;
        style = WS_POPUP;
        // An 8 x 8 window at -16 ends at -8, so it lies wholly above and to the left of the
        // screen's origin. away() returns the window to the same place. The back buffer has the
        // full screen size from the start, whatever the window's size.
        x = y = -16;
        clientWidth = clientHeight = 8;
        CreateBackBuffer(view.screenWidth(), view.screenHeight(), 0, false);
        return true;
    }
    bool WindowProc(HWND, UINT message, WPARAM, LPARAM) override {
        if (message == WM_PAINT) return OnPaint();
        return false;
    }
    void OnDraw(HDC dc) override { view.compose(dc, false); }

    // CaptureApp::Minimize's window steps, as in tray mode (a minimized popup leaves an icon on the
    // screen under Wine without a window manager).
    void away() {
        // Both steps come before the desk is shown and the clock is started, so that the capture
        // window is out of the picture when the screen is grabbed.
        MoveWindow(window, -16, -16, 8, 8, TRUE);
        ShowWindow(window, SW_HIDE);
    }
    // CaptureApp::Restore's steps: the monitor under the pointer read anew, the grab, then the
    // window over that monitor, invalidated: one SetWindowPos that moves, sizes, shows and raises
    // it. threeCalls: the steps as they were (move, show, topmost), for comparison.
    void restoreMonitor() {
        // The back buffer is made again only when takeMonitor returns true, and that cost then
        // falls into the measured monitor time. Otherwise the old buffer goes on being used.
        if (view.takeMonitor(PointerMonitor())) CreateBackBuffer(view.screenWidth(), view.screenHeight(), 0, false);
    }
    // Has to run between away() and restorePlace: once the window is back over the monitor, the
    // grab would take in the window itself instead of the desktop.
    void restoreGrab() { view.grabScreen(); }
    // Each call's time goes to steps: restore from iconic, move (or the one call), show, topmost.
    void restorePlace(double* steps) {
        // Adds to the four slots and does not clear them, so the caller passes zeroed ones. With
        // the single call slots 2 and 3 stay at 0.
        double t = Now();
        // Books the time since the last lap under slot i and starts the next lap at the same
        // reading, so no time is lost or counted twice between two calls.
        auto lap = [&](int i) {
            const double now = Now();
            steps[i] += now - t;
            t = now;
        };
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        const Rect& m = view.monitor().bounds;
        lap(0);
        if (!threeCalls) {
            // Topmost, so that the window lies above the full-screen desk window. Position, size,
            // visibility and stacking change together in this one call.
            SetWindowPos(window, HWND_TOPMOST, m.left, m.top, m.width(), m.height(), SWP_SHOWWINDOW);
            lap(1);
        } else {
            MoveWindow(window, m.left, m.top, m.width(), m.height(), TRUE);
            lap(1);
            ShowWindow(window, SW_SHOW);
            lap(2);
            // SWP_NOSIZE makes the two zeros for width and height count for nothing; the size set
            // by MoveWindow stays.
            SetWindowPos(window, HWND_TOPMOST, m.left, m.top, 0, 0, SWP_NOSIZE);
            lap(3);
        }
        // Marks the whole client area for the paint that UpdateWindow triggers afterwards. It
        // comes after the last lap, so it counts in the place time but in none of the four steps.
        InvalidateRect(window, nullptr, FALSE);
    }
    bool threeCalls = false;

    Settings settings;
    // Cuts the selection out of the stored snapshot and does not touch the live screen. The result
    // can be null, which the callers test for, and they do not free it.
    ImageBuffer* capture() { return grabber.capture(view.snapshot(), view.selection.bounds()); }

    ScreenView view;
    RegionGrabber grabber;
};

// Turns wished-for rows into ones that can be read: out-of-range rows move to the nearest edge,
// and duplicates go so that no row is read twice. With a height of 1080, the rows 1080, 0, 269,
// 1079 become 0, 269, 1079. The height must be at least 1.
std::vector<int> Clamped(std::vector<int> rows, int height) {
    for (int& y : rows) y = std::clamp(y, 0, height - 1);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

struct Sizes {
    int width, height;
};

// Runs the measurements against one started app. Two coordinate systems meet here: pictures,
// snapshot and back buffer start at 0,0, while reads from the display DC need x0_ and y0_ added.
// restore() has to run first for a picture, because clipboard() and autoSelect() work on the
// snapshot its last round leaves.
class Bench {
public:
    // The app must have been started, as size and corner are read from its view once and kept.
    // rows_ can be built from w_ because w_ is declared, and so initialised, before it.
    Bench(BenchApp& app, int repeat) : app_(app), w_(app.view.screenWidth()), h_(app.view.screenHeight()),
                                      x0_(app.view.monitor().bounds.left), y0_(app.view.monitor().bounds.top),
                                      rows_(w_), repeat_(repeat) {}
    // A row of the monitor on the screen.
    std::vector<uint32_t> screenRow(int y) { return rows_.read(app_.view.displayDC(), x0_, y0_ + y); }

    // Pumps messages until the screen's rows are the expected ones; false after the time limit.
    bool waitScreen(const std::vector<int>& ys, const std::vector<std::vector<uint32_t>>& expected) {
        // expected[i] belongs to ys[i] and holds w_ pixels. The rows are tested at least once
        // before the limit can end the wait, and a pass stops at the first row that differs, which
        // keeps the polling quick.
        const double start = Now();
        for (;;) {
            // The window gets its messages between two looks at the screen; without this a paint
            // still waiting in the queue would not be carried out.
            Pump();
            bool all = true;
            for (size_t i = 0; i < ys.size() && all; ++i) all = screenRow(ys[i]) == expected[i];
            if (all) return true;
            if (Now() - start > kWaitLimitMs) {
                // The rows are read once more for the report, so the screen may have caught up by
                // then. Such a row prints nothing, and the wait still counts as failed.
                for (size_t i = 0; i < ys.size(); ++i) {
                    const auto got = screenRow(ys[i]);
                    int bad = 0, first = -1;
                    for (int x = 0; x < w_; ++x)
                        if (got[size_t(x)] != expected[i][size_t(x)]) {
                            ++bad;
                            if (first < 0) first = x;
                        }
                    // Also guards the index below: first stays at -1 when no pixel differs.
                    if (bad)
                        std::fprintf(stderr, "program_bench: row %d: %d pixels differ, first at %d: %06x for %06x\n",
                                     ys[i], bad, first, got[size_t(first)], expected[i][size_t(first)]);
                }
                return false;
            }
            // Gives up the rest of the time slice without a fixed delay; a real sleep would be
            // added to the times measured around this wait.
            Sleep(0);
        }
    }
    bool waitDesk(const Picture& p) {
        // Top, quarter, middle and bottom stand for the whole picture: 0, 270, 540 and 1079 at a
        // height of 1080. The last row tells whether the drawing has got to the end.
        const std::vector<int> ys = Clamped({0, h_ / 4, h_ / 2, h_ - 1}, h_);
        std::vector<std::vector<uint32_t>> expected;
        for (int y : ys) expected.emplace_back(p.row(y), p.row(y) + w_);
        return waitScreen(ys, expected);
    }
    // The back buffer's rows: what the window must show once the paint reached the screen.
    std::vector<std::vector<uint32_t>> frameRows(const std::vector<int>& ys) {
        std::vector<std::vector<uint32_t>> out;
        // The back buffer starts at 0,0, so the monitor's corner is not added. Comparing these
        // rows with the screen proves the transfer alone; whether the frame holds the right
        // picture is a separate test in restore().
        for (int y : ys) out.push_back(rows_.read(app_.backBuffer.dc(), 0, y));
        return out;
    }

    double referenceBlt() {
        // Declared before the DC it is selected into, so it is deleted after that DC has gone.
        OwnedBitmap target(CreateCompatibleBitmap(app_.view.displayDC(), w_, h_));
        SelectedDC memory;
        memory.attach(app_.view.displayDC(), target.get());
        std::vector<double> t;
        // At least five samples even with --repeat 1, because this value divides the restore times
        // and its noise would pass into the printed ratios.
        for (int i = 0; i < std::max(repeat_, 5); ++i) {
            const double t0 = Now();
            BitBlt(memory.dc(), 0, 0, w_, h_, app_.view.displayDC(), x0_, y0_, SRCCOPY);
            // Inside the timed span, so that the copy is finished and not merely queued when the
            // clock is read.
            GdiFlush();
            t.push_back(Now() - t0);
        }
        return Median(t);
    }

    struct Restore {
        // Medians in milliseconds, each taken over its own samples, so the parts need not add up
        // to the total.
        double monitor = 0, grab = 0, place = 0, paint = 0, shown = 0, total = 0;
        double steps[4] = {};  // the place's calls, mean ms: restore from iconic, move, show, topmost
        bool complete = true;
    };
    Restore restore(const Picture& picture, const Picture& negative, Desk& desk) {
        std::vector<double> monitor, grab, place, paint, shown, total;
        Restore r;
        Selection& s = app_.view.selection;
        // The middle half of the screen in both directions: at 1920 x 1080 a 960 x 540 rectangle
        // at 480, 270.
        s.left = w_ / 4;
        s.top = h_ / 4;
        s.width = w_ / 2;
        s.height = h_ / 2;
        // The ring's rows, where the frame differs from the desktop, and rows of snapshot alone.
        const std::vector<int> ys = Clamped({0, s.frameRect().top, s.top - 1, h_ / 2, s.top + s.height, h_ - 1}, h_);
        for (int i = 0; i < repeat_ + 1; ++i) {  // the first round warms up
            // Consecutive rounds show different pictures. With --repeat 7 there are eight rounds,
            // four of each kind, and the snapshot left behind is the negative.
            const Picture& p = i % 2 ? negative : picture;
            app_.away();
            desk.show(&p);
            // The grab may not start until the desk is visible, or it would take the screen as it
            // was before. A round that fails here adds no samples.
            if (!waitDesk(p)) {
                r.complete = false;
                continue;
            }
            const double t0 = Now();
            app_.restoreMonitor();
            const double tm = Now();
            app_.restoreGrab();
            const double t1 = Now();
            double steps[4] = {};
            app_.restorePlace(steps);
            const double t2 = Now();
            if (i > 0)
                for (int k = 0; k < 4; ++k) r.steps[k] += steps[k] / repeat_;
            // Runs WM_PAINT at once instead of leaving it to the queue, so t3 - t2 is the time of
            // the paint itself.
            UpdateWindow(app_.window);
            const double t3 = Now();
            const auto expected = frameRows(ys);
            const double t3b = Now();
            const bool ok = waitScreen(ys, expected);
            const double t4 = Now();
            // The frame holds this round's picture, not the last one's.
            const bool fresh = expected[std::find(ys.begin(), ys.end(), std::clamp(h_ / 2, 0, h_ - 1)) - ys.begin()][0] ==
                               p.row(h_ / 2)[0];
            // A match between screen and back buffer does not show which picture was painted;
            // fresh settles that with column 0 of the middle row, which lies left of the
            // selection. The warm-up round counts for completeness too, since it is skipped only
            // afterwards.
            if (!ok || !fresh) r.complete = false;
            if (i == 0) continue;
            monitor.push_back(tm - t0);
            grab.push_back(t1 - tm);
            place.push_back(t2 - t1);
            paint.push_back(t3 - t2);
            shown.push_back(t4 - t3b);
            // Reading the expected rows is the benchmark's own work and is taken out. With t0 = 0,
            // t3 = 9, t3b = 11 and t4 = 14 the total is 14 - 2 = 12 ms.
            total.push_back((t4 - t0) - (t3b - t3));
        }
        r.monitor = Median(monitor);
        r.grab = Median(grab);
        r.place = Median(place);
        r.paint = Median(paint);
        r.shown = Median(shown);
        r.total = Median(total);
        return r;
    }

    struct Copy {
        // Stays 0 when the first copy or capture fails, and the report then prints the full-colour
        // goal as missed.
        uint32_t bytes = 0;
        double reference = 0, full = 0, cut = 0, put = 0, reduced = 0;
        // PutClipboardData's steps on their own: the four clipboard calls and the block it fills.
        double open = 0, empty = 0, block = 0, set = 0, close = 0, zeroedBlock = 0;
        bool sameBytes = false;
    };
    Copy clipboard() {
        // The medians are taken after both loops, so an early return leaves the time fields at 0.
        Copy c;
        Selection& s = app_.view.selection;
        s.left = s.top = 0;
        s.width = w_;
        s.height = h_;
        std::vector<double> ref, full, reduced, cut, put, opens, empties, blocks, sets, closes, zeroed;
        for (int i = 0; i < repeat_ + 1; ++i) {
            // The command's path: from the snapshot straight into the clipboard's block.
            const double t0 = Now();
            const bool ok = CopyAreaToClipboard(app_.view.snapshot(), s.bounds());
            const double t1 = Now();
            ImageBuffer* image = app_.capture();
            if (!ok || !image) return c;
            if (i) full.push_back(t1 - t0);
            c.bytes = image->packedSize();
            const uint8_t* source = image->descriptor()->packedDib;
            const double t2 = Now();
            // The allocation belongs to the timed part: the clipboard path also has to fill fresh
            // memory, so the reference pays for the same kind of work.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[c.bytes]);
            std::memcpy(copy.get(), source, c.bytes);
            const double t3 = Now();
            if (i) ref.push_back(t3 - t2);
            // Has to stand before the steps below, which put other blocks on the clipboard. At
            // this point it still holds what CopyAreaToClipboard wrote, compared here with the
            // bytes of an image cut separately from the same snapshot.
            if (i == repeat_) c.sameBytes = clipboardIs(copy.get(), c.bytes);
            // Through an image instead, in two halves: the cut from the snapshot, then
            // PutClipboardData's part.
            const double t4 = Now();
            image = app_.capture();
            const double t5 = Now();
            if (!image || !CopyImageToClipboard(*image, false)) return c;
            const double t6 = Now();
            // The clipboard's part step by step, as PutClipboardData takes it.
            const auto fill = [&](UINT flags) {
                // Returns the block unlocked and owned by the caller, or null when the allocation
                // fails. The flags are a parameter so that the plain and the zeroed block go
                // through the same steps.
                HGLOBAL block = GlobalAlloc(flags, c.bytes);
                if (void* target = block ? GlobalLock(block) : nullptr) {
                    std::memcpy(target, image->descriptor()->packedDib, c.bytes);
                    GlobalUnlock(block);
                }
                return block;
            };
            const double u0 = Now();
            if (!OpenClipboard(nullptr)) return c;
            const double u1 = Now();
            EmptyClipboard();
            const double u2 = Now();
            HGLOBAL block = fill(GMEM_MOVEABLE | GMEM_DDESHARE);
            const double u3 = Now();
            // After a successful call the system owns the block and it must not be freed here;
            // after a failed one it is still ours and would leak. A null block is not handed over.
            if (block && !SetClipboardData(CF_DIB, block)) GlobalFree(block);
            const double u4 = Now();
            CloseClipboard();
            const double u5 = Now();
            // The same block zeroed first, as the copy once asked for.
            if (HGLOBAL z = fill(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE)) GlobalFree(z);
            const double u6 = Now();
            if (i) {
                cut.push_back(t5 - t4);
                put.push_back(t6 - t5);
                opens.push_back(u1 - u0);
                empties.push_back(u2 - u1);
                blocks.push_back(u3 - u2);
                sets.push_back(u4 - u3);
                closes.push_back(u5 - u4);
                zeroed.push_back(u6 - u5);
            }
        }
        // Fewer rounds than above: --repeat 7 gives three timed ones after the warm-up, and
        // --repeat 1 still gives one. The time covers the cut and the reduced copy together.
        for (int i = 0; i < std::max(1, repeat_ / 2) + 1; ++i) {
            const double t0 = Now();
            ImageBuffer* image = app_.capture();
            const bool ok = image && CopyImageToClipboard(*image, true);
            const double t1 = Now();
            if (!ok) return c;
            if (i) reduced.push_back(t1 - t0);
        }
        c.reference = Median(ref);
        c.full = Median(full);
        c.cut = Median(cut);
        c.put = Median(put);
        c.open = Median(opens);
        c.empty = Median(empties);
        c.block = Median(blocks);
        c.set = Median(sets);
        c.close = Median(closes);
        c.zeroedBlock = Median(zeroed);
        c.reduced = Median(reduced);
        return c;
    }

    struct Auto {
        int points = 0;        // double clicks that found a box
        int clicks = 0;        // every point tried
        double scanMedian = 0, scanMax = 0;    // AutoSelectRect alone, every point
        double frameMedian = 0, frameMax = 0;  // double click to the new frame on the screen
        bool complete = true;
    };
    Auto autoSelect() {
        Auto a;
        // Scanned directly by AutoSelectRect below, so the snapshot must not be grabbed anew while
        // this view is in use.
        const PixelView pixels = app_.view.snapshotPixels();
        const Rect start = RectFromSize(8, 8, 40, 30);
        struct Found {
            int x, y;
            Rect r;
        };
        std::vector<Found> found;
        std::vector<double> scans;
        // Nine rows of fifteen points, 135 in all, none on the screen's edge. At 3840 x 2160 they
        // run from 240, 216 to 3600, 1944 in steps of 240 and 216.
        for (int gy = 1; gy < 10; ++gy)
            for (int gx = 1; gx < 16; ++gx) {
                const int x = w_ * gx / 16, y = h_ * gy / 10;
                std::vector<double> t;
                std::optional<Rect> r;
                for (int i = 0; i < 3; ++i) {
                    const double t0 = Now();
                    r = AutoSelectRect(pixels, x, y);
                    t.push_back(Now() - t0);
                }
                // Counted before the test for a result, so points where nothing is found also
                // enter the scan times.
                scans.push_back(Median(t));
                ++a.clicks;
                // A box equal to the start rectangle is dropped, because selecting it would change
                // nothing on the screen and leave no new frame to wait for.
                if (!r || *r == start) continue;
                // Neighbouring points often lie in the same box, and one click per distinct box is
                // enough for the frame measurement.
                bool seen = false;
                for (const Found& f : found) seen = seen || f.r == *r;
                if (!seen) found.push_back({x, y, *r});
            }
        a.scanMedian = Median(scans);
        a.scanMax = scans.empty() ? 0 : *std::max_element(scans.begin(), scans.end());
        std::vector<double> frames;
        Selection& s = app_.view.selection;
        // The whole window once, with the start rectangle remembered as the frame's last dirty one:
        // from here on each change marks the old and the new ring, as the handlers' changes do.
        s.left = start.left;
        s.top = start.top;
        s.width = start.width();
        s.height = start.height();
        app_.view.invalidateOverlays();
        InvalidateRect(app_.window, nullptr, FALSE);
        UpdateWindow(app_.window);
        // At most twelve boxes are timed, which bounds the run on pictures with many of them; each
        // takes three rounds with two waits for the screen.
        for (size_t k = 0; k < found.size() && k < 12; ++k) {
            const Found& f = found[k];
            std::vector<double> t;
            for (int i = 0; i < 3; ++i) {
                // Every round starts from the same small rectangle, painted and seen on the screen
                // before the clock starts, so the old ring's removal belongs to the measured
                // change.
                s.left = start.left;
                s.top = start.top;
                s.width = start.width();
                s.height = start.height();
                app_.view.invalidateOverlays();
                UpdateWindow(app_.window);
                                // Rows at and next to the upper and lower edges of both
                                // rectangles, where the rings differ, and one through the middle
                                // of the found box. Clamping covers boxes that touch the screen's
                                // edge: a top of 0 gives -8, -2 and -1, all of which become row 0.
                                const std::vector<int> ys = Clamped({start.top - 1, start.top - 2, start.bottom, f.r.top - 8, f.r.top - 1,
                                                     f.r.top - 2, f.r.bottom, f.r.bottom + 1, f.r.top + f.r.height() / 2},
                                                    h_);
                if (!waitScreen(ys, frameRows(ys))) a.complete = false;
                const double t0 = Now();
                app_.view.autoSelect(f.x, f.y);
                app_.view.invalidateOverlays();
                UpdateWindow(app_.window);
                const double t1 = Now();
                const auto expected = frameRows(ys);
                const double t1b = Now();
                if (!waitScreen(ys, expected)) a.complete = false;
                const double t2 = Now();
                // The view's own selection must be the box the bare scan found from the same
                // point. A difference clears the same flag as a frame that did not arrive.
                if (s.bounds() != f.r) a.complete = false;
                t.push_back((t2 - t0) - (t1b - t1));
            }
            // One median for each box, so frameMax below is the slowest box and not the slowest
            // single click.
            frames.push_back(Median(t));
        }
        // Counts the distinct boxes that were timed, so it is at most 12 even when more points
        // found one.
        a.points = int(frames.size());
        a.frameMedian = Median(frames);
        a.frameMax = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
        return a;
    }

    bool clipboardIs(const uint8_t* bytes, uint32_t size) {
        bool same = false;
        if (!OpenClipboard(nullptr)) return false;
        // The handle stays the clipboard's property, so it is locked and unlocked but not freed.
        if (HANDLE data = GetClipboardData(CF_DIB)) {
            if (const void* p = GlobalLock(data)) {
                // The block may be larger than was asked for, so its size is tested with >= and
                // the comparison stops after size bytes. Testing the size first keeps memcmp
                // inside the block.
                same = GlobalSize(data) >= size && std::memcmp(p, bytes, size) == 0;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return same;
    }

private:
    BenchApp& app_;
    int w_, h_;
    int x0_, y0_;  // the monitor's corner on the screen
    RowReader rows_;
    int repeat_;
};

const char* Mark(bool held) { return held ? "held" : "MISSED"; }

struct Row {
    // Points into main's list of pictures, which has to outlive the rows.
    Picture* picture;
    Bench::Restore restore;
    Bench::Copy copy;
    Bench::Auto automatic;
};

// Suits ratios, where half and double should cancel out: 1 and 4 give 2. The floor of 1e-9 keeps a
// time of 0 from turning the logarithm into minus infinity.
double GeoMean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += std::log(std::max(x, 1e-9));
    return v.empty() ? 0 : std::exp(s / double(v.size()));
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
    using namespace zel;
    if (argc < 2) {
        std::fprintf(stderr, "usage: program_bench FOLDER [--repeat N] [--place-three-calls]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    int repeat = 7;
    bool onMonitor = false;
    bool threeCalls = false;
    for (int i = 2; i < argc; ++i) {
        // atoi gives 0 for text that is not a number, and this then becomes one round.
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--place-three-calls") == 0) threeCalls = true;
        int px = 0, py = 0;
        if (std::strcmp(argv[i], "--pointer") == 0 && i + 1 < argc && std::sscanf(argv[i + 1], "%d,%d", &px, &py) == 2) {
            onMonitor = true;
            // Before StartUp and the restores, because the monitor to capture is chosen by where
            // the pointer is.
            SetCursorPos(px, py);
        }
    }

    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 16);
    BenchApp app;
    app.instance = GetModuleHandleA(nullptr);
    app.showCommand = SW_SHOWNORMAL;
    if (!app.StartUp("")) {
        std::fprintf(stderr, "program_bench: the capture window could not be made\n");
        return 1;
    }
    app.threeCalls = threeCalls;
    const int w = app.view.screenWidth(), h = app.view.screenHeight();
    const Rect monitor = app.view.monitor().bounds;
    if (onMonitor)
        std::printf("== the program under Wine on the monitor at (%d, %d), %d x %d, of %zu (median of %d rounds each)\n\n",
                    monitor.left, monitor.top, w, h, DisplayMonitors().size(), repeat);
    else
        std::printf("== the program under Wine at %d x %d (median of %d rounds each)\n\n", w, h, repeat);

    // Each picture has its own allocation, so its address stays the same while the vector grows
    // and is sorted; the result rows and the desk window keep plain pointers to it.
    std::vector<std::unique_ptr<Picture>> pictures;
    // With an error code the iterator does not throw. A folder that cannot be opened gives an end
    // iterator, and the run ends with the message that no picture was found.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (!it->is_regular_file() || it->path().extension() != ".png") continue;
        int pw = 0, ph = 0;
        // The size is tested on the header alone, before anything is decoded. Without --pointer it
        // must equal the screen's; with it, larger pictures pass too and are cut further down.
        if (!PngSize(it->path().string(), pw, ph) || (onMonitor ? pw < w || ph < h : pw != w || ph != h)) continue;
        auto p = std::make_unique<Picture>();
        p->name = std::filesystem::relative(it->path(), folder).generic_string();
        const auto slash = p->name.find('/');
        // The part before the first slash: ui/x.png belongs to "ui", and a file directly in the
        // folder to "-".
        p->group = slash == std::string::npos ? "-" : p->name.substr(0, slash);
        if (!ReadPicture(it->path().string(), *p)) continue;
        if (onMonitor) CutTo(*p, w, h);
        pictures.push_back(std::move(p));
    }
    // A directory is listed in no set order; sorting by name makes the reports of two runs
    // comparable line by line.
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
    if (pictures.empty()) {
        std::printf("no %d x %d picture in %s\n", w, h, folder.string().c_str());
        app.ShutDown();
        return 0;
    }

    Desk desk;
    if (!desk.create(monitor)) return 1;
    Bench bench(app, repeat);
    std::vector<Row> rows;
    double reference = 0;
    std::vector<double> references;
    for (auto& p : pictures) {
        // Has to live until the end of this round of the loop, since the desk window may still
        // point to it after restore() returns.
        const Picture negative = Negative(*p);
        std::fprintf(stderr, "program_bench: %s\n", p->name.c_str());
        Row r{p.get(), {}, {}, {}};
        r.restore = bench.restore(*p, negative, desk);
        references.push_back(bench.referenceBlt());
        // The snapshot now holds the last round's picture, shown in the window: a frozen desktop.
        if (!onMonitor) {
            r.copy = bench.clipboard();
            r.automatic = bench.autoSelect();
        }
        rows.push_back(r);
    }
    // One divisor for the whole report, taken over all pictures, so that a disturbed run of a
    // single picture hardly moves the ratios.
    reference = Median(references);
    const bool is4k = w >= 3840 && h >= 2160;
    const bool is1080 = w == 1920 && h == 1080;

    std::printf("Reference: one BitBlt of the %s (%d x %d) from the display DC into a bitmap compatible with it, "
                "%.2f ms (median over the pictures' runs, %.2f to %.2f).\n\n",
                onMonitor ? "monitor" : "whole screen", w, h, reference, *std::min_element(references.begin(), references.end()),
                *std::max_element(references.begin(), references.end()));

    std::printf("### restore to the first complete frame (goal: within %.0fx that BitBlt)\n\n", kRestoreGoal);
    std::printf("| image | monitor read ms | grab ms | place ms (restore / move, or the one call / show / topmost) | paint ms | to the screen ms | total ms | x BitBlt | goal |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const Row& r : rows) {
        const double x = r.restore.total / reference;
        std::printf("| %s | %.2f | %.2f | %.2f (%.2f / %.2f / %.2f / %.2f) | %.2f | %.2f | %.2f | %.2f | %s%s |\n", r.picture->name.c_str(),
                    r.restore.monitor, r.restore.grab, r.restore.place, r.restore.steps[0], r.restore.steps[1], r.restore.steps[2],
                    r.restore.steps[3], r.restore.paint, r.restore.shown, r.restore.total, x,
                    Mark(x <= kRestoreGoal), r.restore.complete ? "" : " (frame not seen)");
    }
    if (onMonitor) {
        std::printf("\n| class | n | restore x BitBlt, geometric mean | worst | goal |\n|---|---:|---:|---:|---|\n");
        std::map<std::string, std::vector<const Row*>> groups;
        for (const Row& r : rows) groups[r.picture->group].push_back(&r);
        for (const auto& [group, members] : groups) {
            std::vector<double> restore;
            int missed = 0;
            for (const Row* r : members) {
                restore.push_back(r->restore.total / reference);
                // A frame that was not seen counts as a miss even when its time is within the
                // goal.
                missed += restore.back() > kRestoreGoal || !r->restore.complete;
            }
            char goal[64] = "held";
            if (missed) std::snprintf(goal, sizeof goal, "MISSED: %d image(s)", missed);
            std::printf("| %s | %zu | %.2f | %.2f | %s |\n", group.c_str(), members.size(), GeoMean(restore),
                        *std::max_element(restore.begin(), restore.end()), goal);
        }
        app.ShutDown();
        return 0;
    }

    std::printf("\n### clipboard copies of the whole screen (full colour: within %.0f copies of the image's bytes; "
                "256 colours: under %.0f ms on 1920 x 1080 UI screenshots)\n\n",
                kFullCopyGoal, kReducedCopyGoalMs);
    std::printf("| image | bytes | one copy ms | full colour ms | x copy | goal | through an image: cut + clipboard ms | 256 colours ms | goal |\n");
    std::printf("|---|---:|---:|---:|---:|---|---|---:|---|\n");
    for (const Row& r : rows) {
        // The reference is 0 when the copies failed early, and the ratio is then set to 0 to avoid
        // a division by zero.
        const double x = r.copy.reference > 0 ? r.copy.full / r.copy.reference : 0;
        const bool reducedGoal = is1080 && r.picture->group == "ui";
        std::printf("| %s | %u | %.2f | %.2f | %.2f | %s%s | %.2f + %.2f | %.1f | %s |\n",
                    r.picture->name.c_str(), r.copy.bytes, r.copy.reference, r.copy.full, x,
                    Mark(r.copy.bytes && x <= kFullCopyGoal), r.copy.sameBytes ? "" : " (clipboard differs)",
                    r.copy.cut, r.copy.put, r.copy.reduced,
                    reducedGoal ? Mark(r.copy.reduced < kReducedCopyGoalMs) : "-");
    }

    std::printf("\nThe full-colour copy's clipboard part step by step (the block: allocate, lock, copy the bytes "
                "in, unlock; zeroed: the same block asked for zeroed, for comparison):\n\n");
    std::printf("| image | OpenClipboard ms | EmptyClipboard ms | block ms | SetClipboardData ms | CloseClipboard ms | zeroed block ms |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows)
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", r.picture->name.c_str(), r.copy.open,
                    r.copy.empty, r.copy.block, r.copy.set, r.copy.close, r.copy.zeroedBlock);

    std::printf("\n### automatic selection, double click to the new frame on the screen (goal at 3840 x 2160: "
                "under %.0f ms)\n\n",
                kAutoSelectGoalMs);
    std::printf("| image | points | boxes | scan ms median / max | to the frame ms median / max | goal |\n");
    std::printf("|---|---:|---:|---|---|---|\n");
    for (const Row& r : rows) {
        const Bench::Auto& a = r.automatic;
        std::printf("| %s | %d | %d | %.3f / %.3f | %.2f / %.2f | %s%s |\n", r.picture->name.c_str(), a.clicks,
                    a.points, a.scanMedian, a.scanMax, a.frameMedian, a.frameMax,
                    !is4k ? "-" : a.points ? Mark(a.frameMax < kAutoSelectGoalMs) : "no box",
                    a.complete ? "" : " (frame not seen)");
    }

    std::printf("\n### class summaries (geometric means; worst image in brackets)\n\n");
    std::printf("| class | figure | n | mean | worst | goal |\n|---|---|---:|---:|---:|---|\n");
    std::map<std::string, std::vector<const Row*>> groups;
    for (const Row& r : rows) groups[r.picture->group].push_back(&r);
    for (const auto& [group, members] : groups) {
        std::vector<double> restore, full, reduced, frame;
        int restoreMissed = 0, fullMissed = 0, reducedMissed = 0, frameMissed = 0;
        for (const Row* r : members) {
            restore.push_back(r->restore.total / reference);
            restoreMissed += restore.back() > kRestoreGoal || !r->restore.complete;
            full.push_back(r->copy.reference > 0 ? r->copy.full / r->copy.reference : 0);
            fullMissed += full.back() > kFullCopyGoal || !r->copy.sameBytes;
            reduced.push_back(r->copy.reduced);
            reducedMissed += reduced.back() >= kReducedCopyGoalMs;
            // Pictures without a box are left out, so this figure's count is the size of frame and
            // can be smaller than the class.
            if (r->automatic.points) {
                frame.push_back(r->automatic.frameMax);
                frameMissed += frame.back() >= kAutoSelectGoalMs || !r->automatic.complete;
            }
        }
        auto worst = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
        auto goal = [](int missed) {
            // The buffer is static so that it can be returned, and each call overwrites it. A
            // printf may therefore hold the result of one call only; two in the same argument list
            // would print the same text.
            static char text[64];
            if (missed) std::snprintf(text, sizeof text, "MISSED: %d image(s)", missed);
            else std::snprintf(text, sizeof text, "held");
            return text;
        };
        const size_t n = members.size();
        std::printf("| %s | restore, x BitBlt | %zu | %.2f | %.2f | %s |\n", group.c_str(), n, GeoMean(restore),
                    worst(restore), goal(restoreMissed));
        std::printf("| %s | full-colour copy, x copy | %zu | %.2f | %.2f | %s |\n", group.c_str(), n, GeoMean(full),
                    worst(full), goal(fullMissed));
        std::printf("| %s | 256-colour copy, ms | %zu | %.1f | %.1f | %s |\n", group.c_str(), n, GeoMean(reduced),
                    worst(reduced), is1080 && group == "ui" ? goal(reducedMissed) : "-");
        std::printf("| %s | auto selection to the frame, worst point ms | %zu | %.2f | %.2f | %s |\n", group.c_str(),
                    frame.size(), GeoMean(frame), worst(frame),
                    is4k && !frame.empty() ? goal(frameMissed) : "-");
    }
    app.ShutDown();
    return 0;
}
