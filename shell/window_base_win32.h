// Binds an object to its window: the window stores the object's address from WM_NCCREATE on, the
// class's procedure forwards every message to the object's OnMessage inside the handler
// boundary, and WM_NCDESTROY unbinds it. DialogBase (shell/dialog_base_win32.h) does the same
// with WM_INITDIALOG and DWLP_USER.
#pragma once

#include <windows.h>

namespace zel {

class WindowBase {
public:
    WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    // Destroys a window still bound to this object, so no message reaches a dead object.
    virtual ~WindowBase();

    // Registers the class once per process with Procedure as its window procedure.
    static bool RegisterWindowClass(HINSTANCE instance, const char* className, UINT classStyle = 0,
                                    HCURSOR cursor = nullptr, HICON icon = nullptr, HBRUSH background = nullptr);
    // Creates a window of such a class bound to this object; false when it could not be made.
    bool Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x, int y, int width,
                int height, HWND parent, HINSTANCE instance, HMENU menu = nullptr);

    HWND window() const { return window_; }
    // The object bound to a window of such a class, or null.
    static WindowBase* FromWindow(HWND window);

    // The class's window procedure.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // One message; the default is DefWindowProc. A throw counts as not handled: the message then
    // gets the default handling.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
};

}  // namespace zel
