// The capture key: registered for the program's window at its creation and again when the settings
// dialog chooses another; WM_HOTKEY brings the window back, or saves in fixed mode. A second start
// of the program asks the running one to come back the same way.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/capture_app_win32.h"
#include "app/focus_rules.h"
#include "resources/resource_ids.h"
#include "shell/system_error_win32.h"

namespace zel {
namespace {

constexpr int kCaptureKeyIds[] = {1, 2};

std::string NameOf(CaptureKey key) { return key.none() ? AppString(IDS_CAPTURE_KEY_NONE) : CaptureKeyName(key); }

// A key held down repeats: without this, holding the key a moment too long in fixed mode saves a
// file for every repeat. Systems before Windows 7 refuse the bit; they get the key as it is (so
// does Wine 8, which takes the bit and repeats all the same).
bool RegisterRepeatless(HWND window, int id, CaptureKey key) {
    constexpr UINT kModNoRepeat = 0x4000;
    if (RegisterHotKey(window, id, key.modifiers | kModNoRepeat, key.virtualKey)) return true;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
    return RegisterHotKey(window, id, key.modifiers, key.virtualKey) != FALSE;
}

}  // namespace

bool CaptureApp::RegisterCaptureKey(CaptureKey key, unsigned long& error) {
    error = 0;
    if (key == registeredKey_) return true;
    const int next = registeredId_ == kCaptureKeyIds[0] ? kCaptureKeyIds[1] : kCaptureKeyIds[0];
    if (!key.none() && !RegisterRepeatless(window, next, key)) {
        error = GetLastError();
        return false;
    }
    if (registeredId_) UnregisterHotKey(window, registeredId_);
    registeredId_ = key.none() ? 0 : next;
    registeredKey_ = key;
    return true;
}

std::string CaptureApp::CaptureKeyFailure(int textId, CaptureKey key, unsigned long error, CaptureKey kept) const {
    std::string reason;
    if (error == ERROR_HOTKEY_ALREADY_REGISTERED) {
        reason = AppString(IDS_CAPTURE_KEY_HELD);
        if (key.virtualKey == kVkSnapshot) reason.append("\n").append(AppString(IDS_CAPTURE_KEY_PRINT_SCREEN));
    } else {
        reason = SystemErrorText(error);
        if (reason.empty()) reason.append("(").append(std::to_string(error)).append(")");
    }
    const std::string format = AppString(textId);
    const std::string name = NameOf(key), keptName = NameOf(kept);
    char text[1024] = {};
    std::snprintf(text, sizeof text, format.c_str(), name.c_str(), reason.c_str(), keptName.c_str());
    return text;
}

bool CaptureApp::ChangeCaptureKey(CaptureKey key, std::string& message) {
    unsigned long error = 0;
    if (RegisterCaptureKey(key, error)) return true;
    message = CaptureKeyFailure(IDS_CAPTURE_KEY_KEPT, key, error, settings.captureKey);
    return false;
}

bool CaptureApp::PutAway() const { return IsIconic(window) || !IsWindowVisible(window); }

void CaptureApp::RestoreToFront() {
    const Restoring restoring(restoring_);
    // What the task-bar button does before the focus arrives: the window leaves its icon first,
    // so the grab sees the desktop without it (the window stays 8 x 8 off-screen until Restore).
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    Restore();
    SetForegroundWindow(window);
}

void CaptureApp::OnCaptureKey() {
#ifdef ZEL_SOAK_LEAK_CAPTURE_KEY
    // The long-use run's proof build: a brush per press, which only the cycles by hand reach.
    (void)CreateSolidBrush(RGB(1, 2, 3));
#endif
    // A modal window of the program disables the window it belongs to.
    switch (CaptureKeyAction(fixedWindow, PutAway(), !IsWindowEnabled(window))) {
    case CaptureKeyUse::Nothing: break;
    case CaptureKeyUse::Restore: RestoreToFront(); break;
    case CaptureKeyUse::SaveLive:
        // The save keeps out of the focus (it only moves the window between bands), so the
        // program the user works in keeps its menus and hover states; the ring tells it happened.
        SaveCommand(false);
        break;
    }
}

void CaptureApp::OnComeBackRequest() {
    if (SecondStartRestores(fixedWindow, PutAway(), !IsWindowEnabled(window))) RestoreToFront();
}

bool CaptureApp::OnAlreadyRunning() {
    const UINT comeBack = RegisterWindowMessageA(kComeBackMessage);
    // The running instance makes its window just after the marker: give it a moment.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (HWND running = FindWindowA(className, windowTitle)) {
            DWORD process = 0;
            GetWindowThreadProcessId(running, &process);
            // The user started this one; the foreground is theirs to give to the running one.
            AllowSetForegroundWindow(process);
            PostMessageA(running, comeBack, 0, 0);
            break;
        }
        Sleep(50);
    }
    return false;
}

}  // namespace zel
