// A small program on CoreApp: a window drawn through the back buffer with a moving pattern, the
// tick count and the pointer position. The shell's Windows tests drive it; run alone it shows the
// shell at work.
//
// Options:
//   --client WxH      client size (0x0: the system's default window size)
//   --pos X,Y         window position
//   --idle MS         tick interval (default 100)
//   --suspend         start with the tick suspended (the loop blocks while idle)
//   --quit-after MS   end through the delayed call after MS milliseconds
//   --log PATH        write one line per handler call to PATH
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/core_app_win32.h"
#include "shell/draw_helpers_win32.h"
#include "shell/gdi_owner_win32.h"

namespace {

// Splits a command line into words; double quotes group a word with spaces.
std::vector<std::string> SplitWords(const char* line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// "AxB" with a one-character separator, both non-negative decimal numbers.
bool ParsePair(const std::string& text, char separator, int* a, int* b) {
    char* end = nullptr;
    long first = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != separator) return false;
    const char* rest = end + 1;
    long second = std::strtol(rest, &end, 10);
    if (end == rest || *end) return false;
    if (first < -32768 || first > 32767 || second < -32768 || second > 32767) return false;
    *a = int(first);
    *b = int(second);
    return true;
}

bool ParseMs(const std::string& text, uint32_t* ms) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (end == text.c_str() || *end || text[0] == '-' || value > 3600000) return false;
    *ms = uint32_t(value);
    return true;
}

class ShellDemo : public zel::CoreApp {
public:
    bool InitWithCommandLine(const char* commandLine) override {
        std::strcpy(windowTitle, "ZELKOVAR shell demo");
        clientWidth = 480;
        clientHeight = 270;
        idleInterval = 100;
        icon = LoadIconA(nullptr, IDI_APPLICATION);
        const std::vector<std::string> words = SplitWords(commandLine);
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& option = words[i];
            const bool hasValue = i + 1 < words.size();
            const std::string value = hasValue ? words[i + 1] : std::string();
            bool ok = true;
            if (option == "--suspend") {
                suspend_ = true;
                continue;
            }
            if (!hasValue) {
                ok = false;
            } else if (option == "--client") {
                ok = ParsePair(value, 'x', &clientWidth, &clientHeight) && clientWidth >= 0 && clientHeight >= 0;
            } else if (option == "--pos") {
                ok = ParsePair(value, ',', &x, &y);
            } else if (option == "--idle") {
                ok = ParseMs(value, &idleInterval);
            } else if (option == "--quit-after") {
                ok = ParseMs(value, &quitAfter_) && quitAfter_ > 0;
            } else if (option == "--log") {
                log_ = std::fopen(value.c_str(), "w");
                ok = log_ != nullptr;
            } else {
                ok = false;
            }
            if (!ok) {
                std::fprintf(stderr, "shell_demo: bad option or value: %s %s\n", option.c_str(), value.c_str());
                return false;
            }
            ++i;
        }
        return Init();
    }

    bool Init() override {
        Log("init");
        LOGFONTA font;
        zel::InitLogFont(&font, "MS UI Gothic", -16);
        font_.reset(CreateFontIndirectA(&font));
        // Like the real program, the surface is made before the window; without a client size it
        // comes with the first WM_SIZE.
        Log("backbuffer %s", CreateBackBuffer(0, 0, 0, false) ? "made" : "later");
        if (quitAfter_) ScheduleDelayedCall(quitAfter_);
        if (suspend_) {
            SuspendIdle(true);
            Log("suspended");
        }
        return true;
    }

    bool OnAlreadyRunning() override {
        Log("already-running");
        return CoreApp::OnAlreadyRunning();
    }

    bool OnExit() override {
        Log("exit");
        font_.reset();
        if (log_) std::fclose(log_);
        log_ = nullptr;
        return true;
    }

    bool WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) return OnPaint();
        return DispatchBasicMessage(message, wParam, lParam) || DispatchWindowMessage(message, wParam, lParam) ||
               DispatchMouseMessage(message, wParam, lParam) || DispatchKeyMessage(message, wParam, lParam);
    }

    bool OnIdle() override {
        ++ticks_;
        Log("tick %u", ticks_);
        InvalidateRect(window, nullptr, FALSE);
        return true;
    }

    bool OnDelayedCall() override {
        Log("delayed");
        return false;
    }

    void OnCreate(LPARAM) override { Log("create"); }
    void OnDestroy() override { Log("destroy"); }
    void OnSetFocus(WPARAM) override { Log("setfocus"); }
    void OnKillFocus(WPARAM) override { Log("killfocus"); }
    void OnMove(int px, int py) override { Log("move %d %d", px, py); }

    void OnSize(WPARAM, int width, int height) override {
        Log("size %d %d", width, height);
        if (width > 0 && height > 0 && (width != backBuffer.width || height != backBuffer.height)) {
            CreateBackBuffer(width, height, 0, false);
        }
    }

    void OnMouseMove(int px, int py) override { Pointer("mouse-move", px, py); }
    void OnLButtonDown(int px, int py) override {
        // Captured while held, so a drag past the window's edge still reports (negative) positions.
        SetCapture(window);
        Pointer("lbutton-down", px, py);
    }
    void OnLButtonUp(int px, int py) override {
        Pointer("lbutton-up", px, py);
        ReleaseCapture();
    }
    void OnLButtonDblClk(int px, int py) override { Pointer("lbutton-dblclk", px, py); }
    void OnRButtonDown(int px, int py) override { Pointer("rbutton-down", px, py); }
    void OnRButtonUp(int px, int py) override { Pointer("rbutton-up", px, py); }
    void OnRButtonDblClk(int px, int py) override { Pointer("rbutton-dblclk", px, py); }

    void OnKeyDown(WPARAM key) override {
        Log("key-down %u", unsigned(key));
        if (key == VK_ESCAPE) DestroyWindow(window);
    }
    void OnKeyUp(WPARAM key) override { Log("key-up %u shift %d", unsigned(key), IsShiftDown() ? 1 : 0); }
    void OnChar(WPARAM character) override { Log("char %u", unsigned(character)); }

    void OnDraw(HDC dc) override {
        RECT client;
        GetClientRect(window, &client);
        const int width = client.right, height = client.bottom;
        zel::FillRectColor(dc, 0, 0, width, height, RGB(24, 32, 48));
        // Bars along the bottom that move one step per tick.
        {
            // SelectClipRgn copies the region, so it is freed at the end of this block.
            zel::OwnedRegion inside(CreateRectRgn(12, 12, width - 12, height - 12));
            SelectClipRgn(dc, inside.get());
            for (int bar = -24; bar < width; bar += 24) {
                zel::FillRectColor(dc, bar + int(ticks_ % 24), height - 44, 12, 28, RGB(64, 112, 176));
            }
            SelectClipRgn(dc, nullptr);
        }
        zel::FrameRectColor(dc, 8, 8, width - 16, height - 16, RGB(200, 200, 200));
        zel::ScopedSelect withFont(dc, font_.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        char text[96];
        std::snprintf(text, sizeof text, "%s", windowTitle);
        TextOutA(dc, 20, 20, text, int(std::strlen(text)));
        std::snprintf(text, sizeof text, "ticks %u   pointer %d, %d%s", ticks_, pointerX_, pointerY_,
                      IsShiftDown() ? "   Shift" : "");
        TextOutA(dc, 20, 44, text, int(std::strlen(text)));
        std::snprintf(text, sizeof text, "Esc: close");
        TextOutA(dc, 20, 68, text, int(std::strlen(text)));
    }

private:
    void Pointer(const char* what, int px, int py) {
        pointerX_ = px;
        pointerY_ = py;
        Log("%s %d %d", what, px, py);
        InvalidateRect(window, nullptr, FALSE);
    }

    void Log(const char* format, ...) {
        if (!log_) return;
        va_list args;
        va_start(args, format);
        std::vfprintf(log_, format, args);
        va_end(args);
        std::fputc('\n', log_);
        std::fflush(log_);
    }

    std::FILE* log_ = nullptr;
    zel::OwnedFont font_;
    uint32_t ticks_ = 0;
    uint32_t quitAfter_ = 0;
    bool suspend_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

ShellDemo demo;

}  // namespace
