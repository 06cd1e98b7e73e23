// A modal dialog of the dialog manager bound to an object: one dialog procedure, shared by every
// dialog of the program, forwards to the object that is running now. Only one modal dialog of
// this kind runs at a time.
#pragma once

#include <windows.h>

namespace zel {

class DialogBase {
public:
    DialogBase(HWND owner, int resourceId) : owner(owner), resourceId(resourceId) {}
    virtual ~DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Runs the dialog from the template resourceId of instance: 1 for OK, 2 for Cancel or the
    // close box (0 or -1 when the dialog manager could not make it).
    INT_PTR runModal(HINSTANCE instance);

    // Called for the init-dialog, command and close messages after the object's own handling.
    virtual INT_PTR messageHook(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The dialog window exists; fill the controls.
    virtual void init() {}
    // A command message, the word parameter as it came.
    virtual void command(WPARAM wParam) {}
    // The dialog is ending: true for OK, false for Cancel and the close box.
    virtual void end(bool ok) {}

    HWND dialog = nullptr;  // while the dialog is shown
    HWND owner = nullptr;
    int resourceId = 0;

    static INT_PTR CALLBACK SharedDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The dialog object that is running; the shared dialog procedure forwards to it.
extern DialogBase* currentDialog;

}  // namespace zel
