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
 * Exits 1 when the program's window (class "CORE") is not there, except for the last four. */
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
    if (strcmp(argv[1], "box") == 0) {
        HWND box = FindWindowA("#32770", "ZELKOVAR");
        if (!box) return 2;
        EnumChildWindows(box, PrintText, 0);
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
