// A modal dialog of the dialog manager bound to an object the way WindowBase binds a window: the
// object's address travels in DialogBoxParamA's parameter, is kept with the dialog window from
// WM_INITDIALOG (DWLP_USER) and is dropped when the dialog ends, so a late message finds no
// object. Every call into the object runs inside the handler boundary.
#pragma once

#include <windows.h>

namespace zel {

// Moves the window to the middle of the monitor its owner shows on (its own when the owner is
// null or put away), size unchanged; DialogBase does it once the controls are filled.
void CentreOnMonitor(HWND window, HWND owner);

class DialogBase {
public:
    DialogBase(HWND owner, int resourceId) : owner(owner), resourceId(resourceId) {}
    virtual ~DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Runs the dialog from the template resourceId of instance: 1 for OK, 2 for Cancel or the
    // close box (0 or -1 when the dialog manager could not make it).
    INT_PTR runModal(HINSTANCE instance);

    // The object bound to a dialog window, or null (before WM_INITDIALOG and once it ended).
    static DialogBase* FromWindow(HWND dialog);

    // The dialog window exists; fill the controls.
    virtual void init() {}
    // A command message, the word parameter as it came.
    virtual void command(WPARAM wParam) {}
    // OK was pressed: false keeps the dialog open (the object has told the user why).
    virtual bool accept() { return true; }
    // The dialog is ending: true for OK, false for Cancel and the close box.
    virtual void end(bool ok) {}

    HWND dialog = nullptr;  // while the dialog is shown
    HWND owner = nullptr;
    int resourceId = 0;

    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace zel
