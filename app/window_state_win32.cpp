// Putting the window away (minimized, or hidden behind the tray icon) and bringing it back; the
// focusGuard protocol keeps the program's own modal windows from doing either.
#include "shell/ansi_text_win32.h"
#include "app/capture_app_win32.h"
#include "app/focus_rules.h"
#include "resources/resource_ids.h"
#include "shell/draw_helpers_win32.h"

namespace zel {

void CaptureApp::Minimize() {
    if (!MinimizeAllowed(fixedWindow, focusGuard)) return;
    // A delayed minimize still pending (a click outside, then the focus lost within its 300 ms)
    // would otherwise put the window away again right after the next restore.
    CancelDelayedCall();
    cancelDelayedMinimize = false;
    SuspendIdle(true);
    MoveWindow(window, -16, -16, 8, 8, TRUE);
    ShowWindow(window, settings.trayMode ? SW_HIDE : SW_MINIMIZE);
}

void CaptureApp::Restore() {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } const restoring(restoring_);
    // Grabbed while the window is still off-screen, so the picture is the desktop of this moment.
    screenView.grabScreen();
    SuspendIdle(false);
    // Focus can come back to an iconic window without the system restoring it first (Alt+Tab
    // under some shells, Wine without a window manager); the move below would then only move
    // the icon.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    MoveWindow(window, 0, 0, screenView.screenWidth(), screenView.screenHeight(), TRUE);
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
    POINT p{};
    if (GetCursorPos(&p)) widgets.magnifier.follow(p.x, p.y);
    InvalidateRect(window, nullptr, FALSE);
}

void CaptureApp::ShowMessage(const char* text) {
    // The box takes the focus; the focus coming back must not grab a new picture.
    focusGuard = true;
    MessageBoxA(window, text, "ZELKOVAR", MB_OK);
}

void CaptureApp::AddTrayIcon() { Shell_NotifyIconA(NIM_ADD, &trayIcon); }

void CaptureApp::SetTray(bool on) {
    Shell_NotifyIconA(on ? NIM_ADD : NIM_DELETE, &trayIcon);
    settings.trayMode = on ? 1 : 0;
}

void CaptureApp::SetFixedShape() {
    ToolPanel& panel = widgets.toolPanel;
    panel.geometry.placeBySelection(screenView.selection);
    screenView.setFixed(true, panel.area(), panel.visible());
}

void CaptureApp::SetFixedMode(bool on) {
    fixedWindow = on;
    widgets.toolPanel.setFixed(on);
    if (on) SetFixedShape();
    else screenView.setFixed(false);
    InvalidateRect(window, nullptr, FALSE);
}

void CaptureApp::UpdateFixedShape() {
    if (fixedWindow) SetFixedShape();
}

void CaptureApp::MinimizeCommand() {
    SetFixedMode(false);
    PostMessageA(window, WM_KILLFOCUS, 0, 0);
}

void CaptureApp::ExitCommand() { PostQuitMessage(0); }

void CaptureApp::OnCreate(LPARAM) {
    char tip[64];
    InitNotifyIconData(&trayIcon, window, 0, icon, kTrayCallbackMessage, Cp932FromUtf8(u8"左クリックでキャプチャ", tip, sizeof tip));
    if (settings.trayMode) SetTray(true);
    unsigned long error = 0;
    // The record keeps the key: the program holding it now may be gone at the next start.
    if (!RegisterCaptureKey(settings.captureKey, error))
        captureKeyNotice_ = CaptureKeyFailure(IDS_CAPTURE_KEY_NOT_REGISTERED, settings.captureKey, error, {});
}

void CaptureApp::OnSetFocus(WPARAM) {
    // The show inside Restore brings a focus gain of its own; Restore is already at work then.
    if (TakeFocusGain(fixedWindow, focusGuard) && restoring_ == 0) Restore();
    std::string notice;
    if (firstRun) {
        firstRun = false;
        char text[512] = {};
        LoadStringA(AppInstance(), IDS_FIRST_RUN, text, sizeof text);
        notice = text;
    }
    // One box at start, whatever there is to tell.
    if (!captureKeyNotice_.empty()) {
        if (!notice.empty()) notice += "\n\n";
        notice += captureKeyNotice_;
        captureKeyNotice_.clear();
    }
    if (!notice.empty()) ShowMessage(notice.c_str());
}

void CaptureApp::OnKillFocus(WPARAM) {
    Minimize();
}

bool CaptureApp::OnDelayedCall() {
    if (!cancelDelayedMinimize) PostMessageA(window, WM_KILLFOCUS, 0, 0);
    cancelDelayedMinimize = false;
    return true;
}

void CaptureApp::OnTrayNotify(LPARAM event) {
    switch (event) {
    case WM_LBUTTONUP:
        if (fixedWindow) break;
        if (focusGuard) focusGuard = false;
        else Restore();
        break;
    case WM_RBUTTONUP: {
        POINT p;
        if (GetCursorPos(&p))
            TrackPopupMenu(GetSubMenu(widgets.menu(), 1), TPM_RIGHTBUTTON, p.x, p.y, 0, window, nullptr);
        break;
    }
    default: break;
    }
}

}  // namespace zel
