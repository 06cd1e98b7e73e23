/* Stands in for the shell's side of the program's window in end-to-end tests:
 *   poke restore        what a click on the task-bar button does (restore and activate)
 *   poke tray EVENT     the tray icon's callback message with the mouse event EVENT (e.g. 514)
 *   poke command ID     the command ID as a menu would send it (e.g. 40026, the settings dialog)
 * Exits 1 when the program's window (class "CORE") is not there. */
#include <windows.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    HWND w = FindWindowA("CORE", NULL);
    if (!w || argc < 2) return 1;
    if (strcmp(argv[1], "restore") == 0) {
        ShowWindow(w, SW_RESTORE);
        SetForegroundWindow(w);
        return 0;
    }
    if (strcmp(argv[1], "tray") == 0 && argc > 2) {
        PostMessageA(w, WM_USER + 71, 0, (LPARAM)atoi(argv[2]));
        return 0;
    }
    if (strcmp(argv[1], "command") == 0 && argc > 2) {
        PostMessageA(w, WM_COMMAND, (WPARAM)atoi(argv[2]), 0);
        return 0;
    }
    return 1;
}
