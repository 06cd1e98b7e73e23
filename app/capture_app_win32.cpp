#include "app/capture_app_win32.h"

#include <string>

#include "resources/resource_ids.h"
#include "screen/monitor_win32.h"
#include "screen/pointer_logic.h"
#include "shell/file_replace.h"
#include "shell/system_error_win32.h"

namespace zel {

CaptureApp::CaptureApp() = default;

CaptureApp& App() { return *static_cast<CaptureApp*>(theApp); }

bool CaptureApp::Init() {
    firstRun = false;
    if (!settings.read(AppModuleDirectory())) {
        settings.resetToFirstRun(AppModuleDirectory());
        firstRun = true;
    }
    cursors.load(AppInstance());

    imageSaver.setTitle(AppString(IDS_SAVE_AS_TITLE).c_str());
    imageSaver.clearFilters();
    imageSaver.addStandardFilters();
    imageSaver.filterIndex = kFilterIndexBmp;
    // "起動時に連番をリセット": at start only, never when the dialog's OK binds the saver again.
    if (settings.resetSequenceAtStart) settings.sequenceNumber = 0;
    imageSaver.bind(settings);  // a missing folder is only told when the settings dialog binds
    imageSaver.hooks.showNotice = [this](const char* text) {
        widgets.showNotice(text ? text : "");
    };
    imageSaver.hooks.refreshMenuChecks = [this] { widgets.menuPanel.refreshMenuChecks(settings); };

    if (!screenView.Init(settings)) return false;
    regionGrabber.linkSettings(&settings);
    widgets.init(screenView, settings, AppInstance());
    widgets.attach(screenView);
    widgets.menuPanel.refreshMenuChecks(settings);

    style = WS_POPUP;
    pointer = PointerHome{};
    cancelDelayedMinimize = focusGuard = fixedWindow = false;
    // The window is created where Minimize puts it: its first focus runs Restore, whose grab must
    // see the desktop, not the program's own unpainted window.
    const Rect parked = ParkingPlace();
    x = parked.left;
    y = parked.top;
    clientWidth = parked.width();
    clientHeight = parked.height();
    idleInterval = 250;
    lstrcpynA(windowTitle, "ZELKOVAR", sizeof windowTitle);
    icon = LoadIconA(AppInstance(), MAKEINTRESOURCEA(IDI_PROGRAM));
    accelerators = LoadAcceleratorsA(AppInstance(), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    CreateBackBuffer(screenView.screenWidth(), screenView.screenHeight(), 0, false);

    taskbarCreatedMessage_ = RegisterWindowMessageA("TaskbarCreated");
    comeBackMessage_ = RegisterWindowMessageA(kComeBackMessage);
    return true;
}

bool CaptureApp::OnIdle() {
    screenView.selection.advancePhase();
    widgets.tick();
    screenView.invalidateOverlays();
    return true;
}

bool CaptureApp::OnExit() {
    widgets.releaseMenuAndFont();
    if (!settings.write(AppModuleDirectory())) {
        // Else lost without a word on every run, as in a program folder the user may not write.
        const unsigned long reason = LastSystemError();
        const std::string message = AppString(IDS_SETTINGS_NOT_WRITTEN) + "\n" +
                                    FileFailureLine(Settings::FilePath(AppModuleDirectory()).c_str(), reason);
        focusGuard = true;
        MessageBoxA(IsWindow(window) ? window : nullptr, message.c_str(), "ZELKOVAR", MB_OK);
    }
    if (registeredId_) UnregisterHotKey(window, registeredId_);
    registeredId_ = 0;
    registeredKey_ = {};
    if (settings.trayMode) {
        Shell_NotifyIconA(NIM_DELETE, &trayIcon);
        settings.trayMode = 0;
    }
    return true;
}

bool CaptureApp::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) return OnPaint();
    if (DispatchBasicMessage(message, wParam, lParam) || DispatchWindowMessage(message, wParam, lParam) ||
        DispatchMouseMessage(message, wParam, lParam) || DispatchKeyMessage(message, wParam, lParam))
        return true;
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        // The handlers choose the pointer shape by zone; the default handling would put the class
        // arrow back before every move, and the pointer would flicker between the two.
        POINT p{};
        GetCursorPos(&p);
        const PixelPoint at = screenView.monitor().toClient(p.x, p.y);
        setZoneCursor(PointerZone(pointerState(), pointerFacts(at.x, at.y)), pointer.leftButtonHeld != 0);
        return true;
    }
    if (message == WM_DPICHANGED) {
        // The suggested rectangle is the old one scaled to the new DPI: the frozen picture is in
        // physical pixels and the window stays exactly on its monitor.
        KeepMonitorRect();
        return true;
    }
    if (message == WM_HOTKEY) {
        OnCaptureKey();
        return true;
    }
    if (comeBackMessage_ && message == comeBackMessage_) {
        OnComeBackRequest();
        return true;
    }
    if (message == kTrayCallbackMessage) {
        OnTrayNotify(lParam);
        return true;
    }
    if (taskbarCreatedMessage_ && message == taskbarCreatedMessage_) {
        if (settings.trayMode) AddTrayIcon();
        return false;
    }
    return false;
}

ImageBuffer* CaptureApp::CaptureSelection() {
    return regionGrabber.capture(screenView.snapshot(), screenView.selection.bounds());
}

void CaptureApp::OnDraw(HDC dc) {
    screenView.compose(dc, fixedWindow);
}

}  // namespace zel
