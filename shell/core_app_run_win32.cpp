// The program's life: start-up, the window procedure, the message loop with its idle tick and
// delayed call, shutdown; and the process-wide state they share.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "shell/core_app_win32.h"
#include "shell/gdi_census_win32.h"
#include "shell/gdi_owner_win32.h"
#include "shell/handler_boundary.h"
#include "shell/window_base_win32.h"
#include "shell/loop_timer.h"

namespace zel {

namespace {

bool alreadyRunning = false;
HANDLE instanceMutex = nullptr;
// delayInterval, delayStart and savedIdleInterval, with the loop's last tick.
LoopTimer loopTimer;

}  // namespace

LRESULT CoreApp::Frame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before any handler runs, so OnCreate already sees it.
    if (message == WM_CREATE && !app_.window) app_.window = window();
    if (message == WM_DESTROY) PostQuitMessage(0);
    static const UINT ownedHandlesMessage = RegisterWindowMessageA(kOwnedHandlesMessage);
    // wParam 0: the owners' GDI objects, 1: their menus and icons, 2: every live GDI object.
    if (message == ownedHandlesMessage)
        return wParam == 2 ? CountLiveGdiObjects() : wParam ? ownedHandleCounts.user : ownedHandleCounts.gdi;
    // A handler that threw counts as not handled (the window base gives it the default handling).
    if (app_.WindowProc(window(), message, wParam, lParam)) return 0;
    return WindowBase::OnMessage(message, wParam, lParam);
}

void CoreApp::SuspendIdle(bool suspend) {
    idleInterval = suspend ? loopTimer.suspend(idleInterval) : loopTimer.resume(idleInterval);
}

void CoreApp::ScheduleDelayedCall(uint32_t ms) { loopTimer.scheduleDelay(timeGetTime(), ms); }

void CoreApp::CancelDelayedCall() { loopTimer.clearDelay(); }

bool CoreApp::StartUp(const char* commandLine) {
    loopTimer.clearDelay();

    char path[MAX_PATH] = "";
    char drive[_MAX_DRIVE], directory[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
    GetModuleFileNameA(nullptr, path, sizeof path);
    _splitpath(path, drive, directory, name, extension);
    std::snprintf(moduleDirectory, sizeof moduleDirectory, "%s%s", drive, directory);

    // The derived class initialises before the single-instance check and before the window exists.
    if (!InitWithCommandLine(commandLine ? commandLine : "")) return false;

    alreadyRunning = false;
    SetLastError(ERROR_SUCCESS);
    instanceMutex = CreateMutexA(nullptr, FALSE, className);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        alreadyRunning = true;
        if (!OnAlreadyRunning()) return false;
    }

    // A failed registration shows up as a missing window below.
    WindowBase::RegisterWindowClass(instance, className, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                    LoadCursorA(nullptr, IDC_ARROW), icon,
                                    reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    if (clientWidth != 0 || clientHeight != 0) {
        RECT frame{0, 0, clientWidth, clientHeight};
        AdjustWindowRectEx(&frame, style, menu != nullptr, exStyle);
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
    }
    // The handle is taken by the frame on WM_CREATE.
    frame_.Create(className, windowTitle, style, exStyle, x, y, width, height, nullptr, instance, menu);
    if (!window) return false;

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return true;
}

int CoreApp::RunMessageLoop() {
    loopTimer.startTicks(timeGetTime());
    for (;;) {
        MSG message;
        const bool got = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
        if (got) {
            if (message.message == WM_QUIT) return int(message.wParam);
            if (!TranslateAcceleratorA(window, accelerators, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        if (idleInterval == 0) {
            // Only with an empty queue: WaitMessage waits for a message that is new since the last
            // look, so it would sit on messages already queued behind the one just handled.
            if (!got) WaitMessage();
            continue;
        }
        const uint32_t now = timeGetTime();
        // The tick and the delayed call are handlers too: a throw skips the one call, the loop goes on.
        bool goOn = true;
        if (loopTimer.takeDueDelay(now) && RunGuarded([&] { goOn = OnDelayedCall(); }) && !goOn) PostQuitMessage(0);
        // Looked at with the interval as it is now: a delayed call that suspended the tick ends it.
        goOn = true;
        if (loopTimer.takeDueTick(now, idleInterval) && RunGuarded([&] { goOn = OnIdle(); }) && !goOn)
            PostQuitMessage(0);
    }
}

bool CoreApp::IsSecondInstance() const { return alreadyRunning; }

void CoreApp::ShutDown() {
    // A second instance leaves its handle to the end of the process and the first one's mutex alone.
    if (!alreadyRunning && instanceMutex) {
        ReleaseMutex(instanceMutex);
        CloseHandle(instanceMutex);
        instanceMutex = nullptr;
    }
    OnExit();
}

}  // namespace zel
