/* Stands in for the shell's side of the program's window in end-to-end tests:
 *   poke restore            what a click on the task-bar button does (restore and activate)
 *   poke tray EVENT         the tray icon's callback message with the mouse event EVENT (e.g. 514)
 *   poke command ID         the command ID as a menu would send it (e.g. 40026, the settings dialog)
 *   poke tray-delete        takes the program's tray icon away, as an Explorer that ends does
 *   poke taskbar-created    broadcasts "TaskbarCreated", as a new Explorer does
 *   poke state              exits 0 when the window is shown, 4 when iconic, 5 when hidden
 *   poke windows            lists the top-level windows: "class|title|visible|left top right bottom"
 *   poke client CLASS       prints the client rectangle of the top-level window of CLASS in screen
 *                           coordinates ("left top right bottom"); 2 when there is none
 *   poke dpichanged DPI     what Windows does when the window comes onto a monitor of another DPI:
 *                           the window first takes the old rectangle scaled to DPI (as a program
 *                           that follows the suggestion would), then gets WM_DPICHANGED
 *   poke box                prints the texts of the controls of the message box captioned
 *                           "ZELKOVAR" in UTF-8, one control a line ("|" for a line break in
 *                           one); 2 when there is none
 *   poke monitors           prints the monitors as the program sees them, one a line:
 *                           "left top right bottom", the primary's line ending in " primary"
 *   poke window TITLE X Y   another program's small window at X, Y that takes the foreground and
 *                           runs until it is ended (the capture key is pressed in it)
 *   poke hold VK MODS       holds the hot key VK with RegisterHotKey's modifier bits MODS, as
 *                           another program would, until it is ended; prints "held" (3: refused)
 *   poke foreground         prints the class and title of the foreground window ("class|title")
 * Exits 1 when the program's window (class "CORE") is not there, except for windows, client,
 * box, monitors, window, hold and foreground. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static BOOL CALLBACK List(HWND w, LPARAM unused) {
    char cls[64] = "", title[64] = "";
    RECT r;
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, title, sizeof title);
    GetWindowRect(w, &r);
    printf("%s|%s|%d|%ld %ld %ld %ld\n", cls, title, IsWindowVisible(w) ? 1 : 0, r.left, r.top, r.right, r.bottom);
    return TRUE;
}

static BOOL CALLBACK PrintText(HWND w, LPARAM unused) {
    char text[1024] = "";
    wchar_t wide[1024];
    char utf8[3072];
    char* c;
    int n = GetWindowTextA(w, text, sizeof text);
    if (n <= 0) return TRUE;
    MultiByteToWideChar(932, 0, text, -1, wide, 1024);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, NULL, NULL);
    for (c = utf8; *c; ++c)
        if (*c == '\r') *c = ' ';
        else if (*c == '\n') *c = '|';
    printf("%s\n", utf8);
    return TRUE;
}

static BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC dc, LPRECT clip, LPARAM unused) {
    MONITORINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        printf("%ld %ld %ld %ld%s\n", info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
               info.rcMonitor.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    return TRUE;
}

static LRESULT CALLBACK OtherProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(w, message, wParam, lParam);
}

static int Loop(void) {
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}

int main(int argc, char** argv) {
    HWND w = FindWindowA("CORE", NULL);
    if (argc < 2) return 1;
    if (strcmp(argv[1], "windows") == 0) return !EnumWindows(List, 0);
    if (strcmp(argv[1], "client") == 0 && argc > 2) {
        HWND target = FindWindowA(argv[2], NULL);
        RECT r;
        POINT origin = {0, 0};
        if (!target || !IsWindowVisible(target) || !GetClientRect(target, &r) || !ClientToScreen(target, &origin))
            return 2;
        printf("%ld %ld %ld %ld\n", origin.x, origin.y, origin.x + r.right, origin.y + r.bottom);
        return 0;
    }
    if (strcmp(argv[1], "monitors") == 0) return !EnumDisplayMonitors(NULL, NULL, PrintMonitor, 0);
    if (strcmp(argv[1], "cursor") == 0) {
        POINT p;
        if (!GetCursorPos(&p)) return 2;
        printf("%ld %ld\n", p.x, p.y);
        return 0;
    }
    if (strcmp(argv[1], "box") == 0) {
        HWND box = FindWindowA("#32770", "ZELKOVAR");
        if (!box) return 2;
        EnumChildWindows(box, PrintText, 0);
        return 0;
    }
    if (strcmp(argv[1], "window") == 0 && argc > 4) {
        WNDCLASSA c;
        HWND other;
        memset(&c, 0, sizeof c);
        c.lpfnWndProc = OtherProc;
        c.hInstance = GetModuleHandleA(NULL);
        c.hCursor = LoadCursorA(NULL, IDC_ARROW);
        c.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        c.lpszClassName = "zel-other-class";
        RegisterClassA(&c);
        other = CreateWindowExA(0, c.lpszClassName, argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, atoi(argv[3]),
                                atoi(argv[4]), 240, 120, NULL, NULL, c.hInstance, NULL);
        if (!other) return 3;
        SetForegroundWindow(other);
        return Loop();
    }
    if (strcmp(argv[1], "hold") == 0 && argc > 3) {
        if (!RegisterHotKey(NULL, 1, (UINT)atoi(argv[3]), (UINT)atoi(argv[2]))) return 3;
        printf("held\n");
        fflush(stdout);
        return Loop();
    }
    if (strcmp(argv[1], "foreground") == 0) {
        char cls[64] = "", title[64] = "";
        HWND f = GetForegroundWindow();
        if (f) {
            GetClassNameA(f, cls, sizeof cls);
            GetWindowTextA(f, title, sizeof title);
        }
        printf("%s|%s\n", cls, title);
        return 0;
    }
    if (!w) return 1;
    if (strcmp(argv[1], "restore") == 0) {
        ShowWindow(w, SW_RESTORE);
        SetForegroundWindow(w);
        return 0;
    }
    if (strcmp(argv[1], "tray") == 0 && argc > 2) {
        PostMessageA(w, WM_USER + 71, 0, (LPARAM)atoi(argv[2]));
        return 0;
    }
    if (strcmp(argv[1], "state") == 0) return IsIconic(w) ? 4 : IsWindowVisible(w) ? 0 : 5;
    if (strcmp(argv[1], "tray-delete") == 0) {
        NOTIFYICONDATAA icon;
        memset(&icon, 0, sizeof icon);
        icon.cbSize = sizeof icon;
        icon.hWnd = w;
        icon.uID = 0;
        return Shell_NotifyIconA(NIM_DELETE, &icon) ? 0 : 3;
    }
    if (strcmp(argv[1], "taskbar-created") == 0) {
        return PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0) ? 0 : 3;
    }
    if (strcmp(argv[1], "dpichanged") == 0 && argc > 2) {
        int dpi = atoi(argv[2]);
        RECT r;
        GetWindowRect(w, &r);
        r.right = r.left + MulDiv(r.right - r.left, dpi, 96);
        r.bottom = r.top + MulDiv(r.bottom - r.top, dpi, 96);
        SetWindowPos(w, NULL, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(w, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), (LPARAM)&r);
        return 0;
    }
    if (strcmp(argv[1], "command") == 0 && argc > 2) {
        PostMessageA(w, WM_COMMAND, (WPARAM)atoi(argv[2]), 0);
        return 0;
    }
    return 1;
}
