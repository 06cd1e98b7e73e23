/*
 * Ties a C++ object to its window through the window's GWLP_USERDATA slot. Create hands the
 * object's address to CreateWindowExA; Procedure stores it at WM_NCCREATE and afterwards looks it
 * up for each message to reach OnMessage. The slot and window_ are set together, and both are
 * cleared at WM_NCDESTROY or in the destructor. The class must be registered with Procedure before
 * Create can bind anything.
 */
#include "shell/window_base_win32.h"

#include "shell/handler_boundary.h"

namespace zel {

WindowBase::~WindowBase() {
    if (window_) {
        // Unbound first: the messages of the destruction must not call into a half-destroyed object.
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

bool WindowBase::RegisterWindowClass(HINSTANCE instance, const char* className, UINT classStyle, HCURSOR cursor,
                                     HICON icon, HBRUSH background) {
    WNDCLASSEXA windowClass{};
    // A class already known under this name is kept as it is, so the style, cursor, icon and
    // background of a repeated call have no effect.
    if (GetClassInfoExA(instance, className, &windowClass)) return true;
    windowClass = WNDCLASSEXA{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    return RegisterClassExA(&windowClass) != 0;
}

bool WindowBase::Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x, int y,
                        int width, int height, HWND parent, HINSTANCE instance, HMENU menu) {
    // One object holds one window at a time; a second would overwrite window_, and the destructor
    // could no longer destroy the first.
    if (window_) return false;
    // The address travels in the creation parameters and is stored at WM_NCCREATE.
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, this) !=
           nullptr;
}

WindowBase* WindowBase::FromWindow(HWND window) {
    return window ? reinterpret_cast<WindowBase*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

LRESULT CALLBACK WindowBase::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* self = static_cast<WindowBase*>(create->lpCreateParams);
        if (self) {
            self->window_ = window;
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    }
    WindowBase* self = FromWindow(window);
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has stored the
    // address.
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    // OnMessage does not see this message. With window_ null again, the destructor skips
    // DestroyWindow and Create may be called anew.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (RunGuarded([&] { result = self->OnMessage(message, wParam, lParam); })) return result;
    // Uses the parameter and not self->window_, which is null if the handler destroyed the window
    // before it threw.
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT WindowBase::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace zel
