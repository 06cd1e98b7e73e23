// The application object: construction, the default handlers, the dispatchers and the back buffer.
#include "shell/core_app_win32.h"

#include <cstdint>
#include <cstring>

#include "shell/draw_helpers_win32.h"

namespace zel {

CoreApp* theApp = nullptr;

namespace {

// The program entry lives in its own file of the library; this reference makes every program that
// has a CoreApp link it, although the runtime asks for WinMain only after our library was searched.
[[gnu::used]] int(WINAPI* const kEntry)(HINSTANCE, HINSTANCE, LPSTR, int) = &::WinMain;

// Pixels between a paint's rectangles worth one more trip to the screen rather than a copy of them.
constexpr int64_t kSpareScreenPixels = 256 * 1024;
constexpr UINT kNoMessage = WM_APP + 0x3F00;

// Mouse and move coordinates are signed: left of or above the client area (pointer captured) they
// are negative.
int SignedLow(LPARAM lParam) { return int(short(LOWORD(lParam))); }
int SignedHigh(LPARAM lParam) { return int(short(HIWORD(lParam))); }

}  // namespace

CoreApp::CoreApp() {
    std::strcpy(className, "CORE");
    windowTitle[0] = '\0';
    moduleDirectory[0] = '\0';
    theApp = this;
}

CoreApp::~CoreApp() {
    ReleaseBackBuffer();
    if (theApp == this) theApp = nullptr;
}

bool CoreApp::Init() { return true; }
bool CoreApp::InitWithCommandLine(const char*) { return Init(); }
bool CoreApp::OnIdle() { return true; }
bool CoreApp::OnExit() { return true; }
bool CoreApp::WindowProc(HWND, UINT, WPARAM, LPARAM) { return false; }
bool CoreApp::OnAlreadyRunning() { return false; }
bool CoreApp::OnDelayedCall() { return true; }
void CoreApp::OnCreate(LPARAM) {}
void CoreApp::OnDestroy() {}
int CoreApp::OnCommand(WPARAM) { return 0; }
void CoreApp::OnDraw(HDC) {}
void CoreApp::OnSetFocus(WPARAM) {}
void CoreApp::OnKillFocus(WPARAM) {}
void CoreApp::OnSize(WPARAM, int, int) {}
void CoreApp::OnMove(int, int) {}
void CoreApp::OnMouseMove(int, int) {}
void CoreApp::OnLButtonDown(int, int) {}
void CoreApp::OnLButtonUp(int, int) {}
void CoreApp::OnLButtonDblClk(int, int) {}
void CoreApp::OnRButtonDown(int, int) {}
void CoreApp::OnRButtonUp(int, int) {}
void CoreApp::OnRButtonDblClk(int, int) {}
void CoreApp::OnChar(WPARAM) {}
void CoreApp::OnKeyDown(WPARAM) {}
void CoreApp::OnKeyUp(WPARAM) {}

bool CoreApp::OnPaint() {
    PAINTSTRUCT paint;
    if (!backBuffer.dc()) {
        HDC dc = BeginPaint(window, &paint);
        OnDraw(dc);
        EndPaint(window, &paint);
        return true;
    }
    // The scene goes into the surface first, so the window never shows a half-drawn frame. Only
    // the update region is composed (a full frame of a 4K screen is 33 MB to copy for every
    // pointer move); the rest of the surface keeps the last frame and is not copied either.
    OwnedRegion update(CreateRectRgn(0, 0, 0, 0));
    const bool clipped = update && GetUpdateRgn(window, update.get(), FALSE) > NULLREGION;
    if (clipped) {
        OffsetRgn(update.get(), backBuffer.originX, backBuffer.originY);
        SelectClipRgn(backBuffer.dc(), update.get());
    }
    OnDraw(backBuffer.dc());
    if (clipped) SelectClipRgn(backBuffer.dc(), nullptr);
    HDC dc = BeginPaint(window, &paint);
    if (clipped) {
        // Rectangle by rectangle, as the composition: one whole-surface copy costs the whole surface.
        // Wine keeps one bounding rectangle of what was drawn into the window and puts all of it on
        // the screen: an old and a new selection ring far apart would send most of a 4K screen.
        // An empty peek (nothing is posted in that range, and sent messages are left alone) makes
        // it send what it has first, so the far rectangles go each on their own.
        RECT pending{};
        int64_t pendingArea = 0;
        for (const RECT& r : RegionRectangles(update.get())) {
            const int64_t area = int64_t(r.right - r.left) * (r.bottom - r.top);
            RECT joined;
            UnionRect(&joined, &pending, &r);
            if (pendingArea && int64_t(joined.right - joined.left) * (joined.bottom - joined.top) - pendingArea - area >
                                   kSpareScreenPixels) {
                MSG message;
                PeekMessageA(&message, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE | PM_QS_POSTMESSAGE);
                joined = r;
                pendingArea = 0;
            }
            pending = joined;
            pendingArea += area;
            BitBlt(dc, r.left - backBuffer.originX, r.top - backBuffer.originY, r.right - r.left, r.bottom - r.top,
                   backBuffer.dc(), r.left, r.top, SRCCOPY);
        }
    } else {
        BitBlt(dc, 0, 0, backBuffer.width, backBuffer.height, backBuffer.dc(), backBuffer.originX,
               backBuffer.originY, SRCCOPY);
    }
    EndPaint(window, &paint);
    return true;
}

bool CoreApp::DispatchBasicMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnCreate(lParam); return true;
    case WM_DESTROY: OnDestroy(); return true;
    case WM_COMMAND: OnCommand(wParam); return true;
    default: return false;
    }
}

bool CoreApp::DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOVE: OnMove(SignedLow(lParam), SignedHigh(lParam)); return true;
    case WM_SIZE: OnSize(wParam, LOWORD(lParam), HIWORD(lParam)); return true;
    // A Shift released while another window had the focus (a dialog, the desktop after a
    // minimize) never sends this window its key-up: the state starts anew with the focus.
    case WM_SETFOCUS:
        shiftDown = false;
        OnSetFocus(wParam);
        return true;
    case WM_KILLFOCUS:
        shiftDown = false;
        OnKillFocus(wParam);
        return true;
    default: return false;
    }
}

bool CoreApp::DispatchMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const int px = SignedLow(lParam);
    const int py = SignedHigh(lParam);
    // A pointer message carries the keys as they were at that moment: the drag's step follows
    // them, whatever key messages this window did or did not see.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) shiftDown = (wParam & MK_SHIFT) != 0;
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(px, py); return true;
    case WM_LBUTTONDOWN: OnLButtonDown(px, py); return true;
    case WM_LBUTTONUP: OnLButtonUp(px, py); return true;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(px, py); return true;
    case WM_RBUTTONDOWN: OnRButtonDown(px, py); return true;
    case WM_RBUTTONUP: OnRButtonUp(px, py); return true;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(px, py); return true;
    default: return false;
    }
}

bool CoreApp::DispatchKeyMessage(UINT message, WPARAM wParam, LPARAM) {
    // Between pointer messages Shift follows this window's key messages; a focus change clears it.
    switch (message) {
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        if (wParam == VK_SHIFT) shiftDown = true;
        return true;
    case WM_KEYUP:
        OnKeyUp(wParam);
        if (wParam == VK_SHIFT) shiftDown = false;
        return true;
    case WM_CHAR: OnChar(wParam); return true;
    default: return false;
    }
}

bool CoreApp::CreateBackBuffer(int width, int height, int origin, bool deviceIndependent) {
    ReleaseBackBuffer();
    if (width < 0 || height < 0) return false;
    if (width == 0) width = clientWidth;
    if (height == 0) height = clientHeight;
    // With a 0 x 0 client size (system default window) there is no size to take; a surface of
    // no pixels would hide everything drawn, so paint directly instead.
    if (width <= 0 || height <= 0) return false;
    OwnedDC screen(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    if (!screen) return false;
    BITMAPINFOHEADER info{};
    void* bits = nullptr;
    OwnedBitmap bitmap;
    // Wine makes a 16-bit compatible bitmap 5-5-5 whatever the display's masks: on a 5-6-5 display
    // every paint through it would lose green's lowest bit. Below 24 bits the surface is therefore
    // a 32-bit section (the snapshot's format), and only the copy to the window converts.
    const bool display16 = !deviceIndependent && GetDeviceCaps(screen.get(), BITSPIXEL) < 24;
    if (display16) {
        InitBitmapInfoHeader(&info, nullptr, width, height, 32);
        bitmap.reset(CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                      nullptr, 0));
    } else if (deviceIndependent) {
        InitBitmapInfoHeader(&info, nullptr, width, height, 24);
        bitmap.reset(CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                      nullptr, 0));
    } else {
        bitmap.reset(CreateCompatibleBitmap(screen.get(), width, height));
    }
    OwnedDC dc(CreateCompatibleDC(screen.get()));
    if (!dc || !bitmap) return false;
    backBuffer.take(std::move(dc), std::move(bitmap));
    backBuffer.width = width;
    backBuffer.height = height;
    backBuffer.originX = backBuffer.originY = origin;
    backBuffer.info = info;
    backBuffer.bits = bits;
    FillRectColor(backBuffer.dc(), 0, 0, width, height, RGB(0, 0, 0));
    return true;
}

void CoreApp::ReleaseBackBuffer() { backBuffer.reset(); }

HINSTANCE AppInstance() { return theApp ? theApp->instance : nullptr; }
HWND AppWindow() { return theApp ? theApp->window : nullptr; }
const char* AppModuleDirectory() { return theApp ? theApp->moduleDirectory : ""; }

std::string AppString(int id) {
    char text[1024];
    const int length = LoadStringA(AppInstance(), static_cast<UINT>(id), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

}  // namespace zel
