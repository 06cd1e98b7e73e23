// Putting the window away (minimized, or hidden behind the tray icon) and bringing it back; the
// focusGuard protocol keeps the program's own modal windows from doing either.
#include "shell/ansi_text_win32.h"
#include "app/capture_app_win32.h"
#include "app/focus_rules.h"
#include "resources/resource_ids.h"
#include "screen/monitor_win32.h"
#include "screen/fixed_shape.h"
#include "shell/draw_helpers_win32.h"

namespace zel {

void CaptureApp::Minimize() {
    if (!MinimizeAllowed(fixedWindow, focusGuard)) return;
    // A delayed minimize still pending (a click outside, then the focus lost within its 300 ms)
    // would otherwise put the window away again right after the next restore.
    CancelDelayedCall();
    cancelDelayedMinimize = false;
    SuspendIdle(true);
    const Rect parked = ParkingPlace();
    MoveWindow(window, parked.left, parked.top, parked.width(), parked.height(), TRUE);
    ShowWindow(window, settings.trayMode ? SW_HIDE : SW_MINIMIZE);
}

void CaptureApp::Restore() {
    // The monitor under the pointer now, as the layout is now: one plugged in, removed or moved
    // since the last capture counts.
    if (screenView.takeMonitor(PointerMonitor())) {
        CreateBackBuffer(screenView.screenWidth(), screenView.screenHeight(), 0, false);
        widgets.fitScreen(screenView);
    }
    const Restoring restoring(restoring_);
    // Grabbed while the window is still off-screen, so the picture is the desktop of this moment.
    screenView.grabScreen();
    SuspendIdle(false);
    // Focus can come back to an iconic window without the system restoring it first (Alt+Tab
    // under some shells, Wine without a window manager); the move below would then only move
    // the icon.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    const Rect& m = screenView.monitor().bounds;
    // Moved, sized, shown and raised in one call: under Wine each of MoveWindow, ShowWindow and
    // SetWindowPos goes through the window's whole state, and the three took 2 ms more than this
    // one at 1920 x 1080 (a quarter of one full-screen BitBlt).
    SetWindowPos(window, HWND_TOPMOST, m.left, m.top, m.width(), m.height(), SWP_SHOWWINDOW);
    POINT p{};
    if (GetCursorPos(&p)) {
        const PixelPoint at = screenView.monitor().toClient(p.x, p.y);
        widgets.magnifier.follow(at.x, at.y);
        // The panel as the pointer finds it now, not lifted under where it was when the window
        // went away (the minimize button's own click, a hover before the focus left).
        if (widgets.toolPanel.hoverAt(at.x, at.y) == kNoToolButton) widgets.showToolName(false, at.x, at.y);
    }
    InvalidateRect(window, nullptr, FALSE);
}

void CaptureApp::KeepMonitorRect() {
    // Put away, the window keeps the place Minimize gave it. Hidden is not put away: in tray mode
    // Restore moves the window onto the monitor before it shows it.
    RECT r{};
    if (!GetWindowRect(window, &r) || Rect{r.left, r.top, r.right, r.bottom} == ParkingPlace()) return;
    if (IsIconic(window)) return;
    const Rect& m = screenView.monitor().bounds;
    SetWindowPos(window, nullptr, m.left, m.top, m.width(), m.height(), SWP_NOZORDER | SWP_NOACTIVATE);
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

void CaptureApp::GrabLiveScreen() {
    // The ring and the panel are on the screen too. The panel normally keeps off the selection;
    // where it cannot, it leaves the window's shape for the moment of the grab.
    ToolPanel& panel = widgets.toolPanel;
    const Selection& selection = screenView.selection;
    panel.geometry.placeBySelection(selection);
    const bool panelOverSelection = panel.visible() && panel.geometry.coversSelection(selection);
    if (panelOverSelection) {
        screenView.setFixed(true, Rect{}, false);
        screenView.grabScreenKeeping(FixedShapeRects(selection, Rect{}, false));
        SetFixedShape();
    } else {
        screenView.grabScreenKeeping(FixedShapeRects(selection, panel.area(), panel.visible()));
    }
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
        notice = AppString(IDS_FIRST_RUN);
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
        if (!GetCursorPos(&p)) break;
        // A menu whose owner is not in front never hears Esc or a click elsewhere, and stays up;
        // the posted null message lets the next opening close properly too (KB135788). Being put
        // in front gives the hidden window the focus, which must not bring it back.
        const bool guard = focusGuard;
        focusGuard = true;
        SetForegroundWindow(window);
        TrackPopupMenu(GetSubMenu(widgets.menu(), 1), TPM_RIGHTBUTTON, p.x, p.y, 0, window, nullptr);
        PostMessageA(window, WM_NULL, 0, 0);
        focusGuard = guard;
        break;
    }
    default: break;
    }
}

}  // namespace zel
