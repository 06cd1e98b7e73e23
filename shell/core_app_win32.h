// The base of a single-window Win32 program: one global object of a class derived from CoreApp,
// the entry WinMain (win_main_win32.cpp), start-up, a message loop with an idle tick and a one-shot
// delayed call, the window procedure, the message dispatchers and an optional back buffer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "shell/gdi_owner_win32.h"
#include "shell/window_base_win32.h"

namespace zel {

// The off-screen surface of the back-buffer paint; it exists exactly when dc() is non-null.
class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // The surface takes bitmap, selected into dc; both are owned from now on.
    void take(OwnedDC dc, OwnedBitmap bitmap) {
        bitmap_ = std::move(bitmap);
        surface_.take(std::move(dc), bitmap_.get());
    }
    // Puts the old bitmap back, deletes the DC, then the bitmap; the sizes go back to 0.
    void reset() {
        surface_.reset();
        bitmap_.reset();
        width = height = originX = originY = 0;
        info = BITMAPINFOHEADER{};
        bits = nullptr;
    }

    HDC dc() const { return surface_.dc(); }
    HBITMAP bitmap() const { return bitmap_.get(); }

    int width = 0;
    int height = 0;
    int originX = 0;  // the surface point copied to the window's top-left corner
    int originY = 0;
    BITMAPINFOHEADER info{};  // device-independent variant only
    void* bits = nullptr;     // device-independent variant only

private:
    // Destroyed in reverse: the select is undone, then the DC goes, then the bitmap.
    OwnedBitmap bitmap_;
    SelectedDC surface_;
};

class CoreApp {
public:
    CoreApp();
    CoreApp(const CoreApp&) = delete;
    CoreApp& operator=(const CoreApp&) = delete;

    // Overridable operations; the order is the slot order of the table.
    virtual bool Init();
    virtual bool InitWithCommandLine(const char* commandLine);
    virtual bool OnIdle();
    virtual bool OnExit();
    virtual bool WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnPaint();
    virtual bool OnAlreadyRunning();
    virtual bool OnDelayedCall();
    virtual ~CoreApp();
    virtual void OnCreate(LPARAM createStruct);
    virtual void OnDestroy();
    virtual int OnCommand(WPARAM wParam);
    virtual void OnDraw(HDC dc);
    virtual void OnSetFocus(WPARAM lostFocus);
    virtual void OnKillFocus(WPARAM getsFocus);
    virtual void OnSize(WPARAM type, int width, int height);
    virtual void OnMove(int x, int y);
    virtual void OnMouseMove(int x, int y);
    virtual void OnLButtonDown(int x, int y);
    virtual void OnLButtonUp(int x, int y);
    virtual void OnLButtonDblClk(int x, int y);
    virtual void OnRButtonDown(int x, int y);
    virtual void OnRButtonUp(int x, int y);
    virtual void OnRButtonDblClk(int x, int y);
    virtual void OnChar(WPARAM character);
    virtual void OnKeyDown(WPARAM virtualKey);
    virtual void OnKeyUp(WPARAM virtualKey);

    // Each maps its group of messages to the handlers and is true when the message belonged to the
    // group. For a derived WindowProc; the base one calls none of them.
    bool DispatchBasicMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool DispatchMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool DispatchKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // A width or height of 0 takes clientWidth or clientHeight; the surface starts black.
    bool CreateBackBuffer(int width, int height, int origin, bool deviceIndependent);
    void ReleaseBackBuffer();

    bool IsShiftDown() const { return shiftDown; }
    // true: stop the tick and the delayed call (the loop then blocks while idle); false: resume.
    void SuspendIdle(bool suspend);
    // Calls OnDelayedCall once after more than ms milliseconds; replaces a pending call.
    void ScheduleDelayedCall(uint32_t ms);
    // Drops a pending delayed call; nothing happens when none is pending.
    void CancelDelayedCall();

    // The program's life, run by WinMain.
    bool StartUp(const char* commandLine);
    // The single-instance marker already existed at start-up: another instance runs.
    bool IsSecondInstance() const;
    int RunMessageLoop();
    void ShutDown();

    char className[32];
    char windowTitle[32];
    HICON icon = nullptr;
    HMENU menu = nullptr;
    HACCEL accelerators = nullptr;
    uint32_t idleInterval = 0;  // ms; 0 = no tick, the loop blocks while idle
    DWORD style = WS_CAPTION | WS_SYSMENU;
    DWORD exStyle = 0;
    int showCommand = SW_SHOWNORMAL;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int clientWidth = 300;  // 0 × 0: the system's default window size
    int clientHeight = 300;
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    char moduleDirectory[MAX_PATH];  // drive and directory of the executable, with a final backslash
    BackBuffer backBuffer;
    bool shiftDown = false;

private:
    // The program's window, bound to this object through the one window base.
    class Frame : public WindowBase {
    public:
        explicit Frame(CoreApp& app) : app_(app) {}

    protected:
        LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CoreApp& app_;
    };
    Frame frame_{*this};
};

// The application object; every CoreApp constructor stores its own address here.
extern CoreApp* theApp;

HINSTANCE AppInstance();
HWND AppWindow();
const char* AppModuleDirectory();
// A string of the program's string table (empty when it has none of that id).
std::string AppString(int id);

}  // namespace zel
