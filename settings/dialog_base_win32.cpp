#include "settings/dialog_base_win32.h"

namespace zel {

DialogBase* currentDialog = nullptr;

namespace {

// No exception may cross the dialog manager back into the system.
template <typename Call>
void Guarded(Call call) {
    try {
        call();
    } catch (...) {
    }
}

void Finish(DialogBase& d, HWND window, bool ok) {
    Guarded([&] { d.end(ok); });
    EndDialog(window, ok ? IDOK : IDCANCEL);
    d.dialog = nullptr;
}

}  // namespace

INT_PTR DialogBase::runModal(HINSTANCE instance) {
    DialogBase* const previous = currentDialog;
    currentDialog = this;
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(resourceId), owner, SharedDialogProc, 0);
    currentDialog = previous;
    dialog = nullptr;
    return result;
}

INT_PTR CALLBACK DialogBase::SharedDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogBase* const d = currentDialog;
    if (!d) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        d->dialog = window;
        Guarded([&] { d->init(); });
        break;
    case WM_COMMAND:
        // Once ended, a late command (the Cancel that the close box posts as well) ends nothing.
        if (!d->dialog) return FALSE;
        Guarded([&] { d->command(wParam); });
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) Finish(*d, window, LOWORD(wParam) == IDOK);
        break;
    case WM_CLOSE:
        if (!d->dialog) return FALSE;
        Finish(*d, window, false);
        break;
    default: return FALSE;
    }
    Guarded([&] { d->messageHook(message, wParam, lParam); });
    return FALSE;
}

}  // namespace zel
