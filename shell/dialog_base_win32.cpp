#include "shell/dialog_base_win32.h"

#include "shell/handler_boundary.h"

namespace zel {

namespace {

void Finish(DialogBase& d, HWND window, bool ok) {
    RunGuarded([&] { d.end(ok); });
    // Unbound before the dialog manager tears down: the Cancel that the close box posts as well
    // must end nothing.
    SetWindowLongPtrA(window, DWLP_USER, 0);
    EndDialog(window, ok ? IDOK : IDCANCEL);
    d.dialog = nullptr;
}

}  // namespace

void CentreOnMonitor(HWND window, HWND owner) {
    // The owner's monitor: the dialog is created on the first one, wherever the owner shows.
    const bool ownerShown = owner && IsWindowVisible(owner) && !IsIconic(owner);
    HMONITOR monitor = MonitorFromWindow(ownerShown ? owner : window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT box{};
    if (!monitor || !GetMonitorInfoA(monitor, &info) || !GetWindowRect(window, &box)) return;
    const RECT& area = info.rcMonitor;
    const int width = box.right - box.left, height = box.bottom - box.top;
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR DialogBase::runModal(HINSTANCE instance) {
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(resourceId), owner, Procedure,
                                           reinterpret_cast<LPARAM>(this));
    dialog = nullptr;
    return result;
}

DialogBase* DialogBase::FromWindow(HWND dialog) {
    return dialog ? reinterpret_cast<DialogBase*>(GetWindowLongPtrA(dialog, DWLP_USER)) : nullptr;
}

INT_PTR CALLBACK DialogBase::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<DialogBase*>(lParam);
        if (!self) return FALSE;
        self->dialog = window;
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        RunGuarded([&] { self->init(); });
        CentreOnMonitor(window, self->owner);
        return FALSE;
    }
    DialogBase* const d = FromWindow(window);
    if (!d) return FALSE;
    switch (message) {
    case WM_COMMAND:
        RunGuarded([&] { d->command(wParam); });
        if (LOWORD(wParam) == IDOK) {
            bool accepted = true;
            RunGuarded([&] { accepted = d->accept(); });
            if (accepted) Finish(*d, window, true);
        }
        if (LOWORD(wParam) == IDCANCEL) Finish(*d, window, false);
        break;
    case WM_CLOSE: Finish(*d, window, false); break;
    case WM_NCDESTROY: SetWindowLongPtrA(window, DWLP_USER, 0); break;
    default: break;
    }
    return FALSE;
}

}  // namespace zel
