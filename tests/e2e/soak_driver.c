/* Drives the running program's window through its own paths, fast, for the long-use run:
 *   soak_driver FIRST LAST EVERY
 * Cycles FIRST to LAST; one cycle: restore (the tray icon's left click), a drag of the selection
 * (the first cycle of a run draws it anew), the next format of the rotation and a sequential
 * save, both copies, minimize. Sent, not posted, so each step has run when the next one starts.
 * Every EVERY cycles (and after cycle 1) it prints one line
 *   sample CYCLE WORKING_SET PRIVATE_BYTES GDI USER SOURCE LIVE_GDI
 * with the program's memory in bytes and its GDI and USER object counts: the system's
 * (GetGuiResources, SOURCE "system") where it answers, else the program's handle owners
 * (SOURCE "owners"); LIVE_GDI is every GDI object of the program, whoever made it, counted from
 * its handle table by the program itself (0 where the table cannot be walked so). Exits 0 after
 * the last cycle; 1 when there is no window, 2 when the program stopped answering (a message box
 * waiting, for example), 3 when it did not minimize. */
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#define TRAY_CALLBACK (WM_USER + 71)
#define IDM_COPY 40001
#define IDM_MINIMIZE 40003
#define IDM_COPY_REDUCED 40004
#define IDM_SAVE_SEQUENTIAL 40005

/* Every save format: BMP 24, 16 (565), 16 (555), 8; PNG 24, 8; JPEG in its four qualities. */
static const int kFormats[] = {40012, 40013, 40014, 40015, 40017, 40018, 40020, 40021, 40022, 40023};
#define FORMAT_COUNT (int)(sizeof kFormats / sizeof kFormats[0])

static HWND window;

static LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 30000, &result)) {
        fprintf(stderr, "soak: no answer to message %u (%lu)\n", message, (unsigned long)wParam);
        exit(2);
    }
    return (LRESULT)result;
}

static void Command(int id) { Send(WM_COMMAND, (WPARAM)id, 0); }

static void Mouse(UINT message, int x, int y, WPARAM keys) { Send(message, keys, MAKELPARAM(x, y)); }

static void Sample(int cycle, HANDLE process, UINT countsMessage) {
    PROCESS_MEMORY_COUNTERS memory;
    DWORD gdi, user, live;
    const char* source = "system";
    memset(&memory, 0, sizeof memory);
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process, &memory, sizeof memory);
    SetLastError(0);
    gdi = GetGuiResources(process, GR_GDIOBJECTS);
    user = GetGuiResources(process, GR_USEROBJECTS);
    if (gdi == 0 && user == 0) {
        gdi = (DWORD)Send(countsMessage, 0, 0);
        user = (DWORD)Send(countsMessage, 1, 0);
        source = "owners";
    }
    live = (DWORD)Send(countsMessage, 2, 0);
    printf("sample %d %lu %lu %lu %lu %s %lu\n", cycle, (unsigned long)memory.WorkingSetSize,
           (unsigned long)memory.PagefileUsage, (unsigned long)gdi, (unsigned long)user, source, (unsigned long)live);
    fflush(stdout);
}

int main(int argc, char** argv) {
    int first, last, every, cycle;
    DWORD pid = 0;
    HANDLE process;
    UINT countsMessage = RegisterWindowMessageA("ZELKOVAR.OwnedHandles");
    /* The selection: drawn once, then moved to and fro by its middle. */
    const int left = 200, top = 160, width = 96, height = 64;
    if (argc < 4) return 1;
    first = atoi(argv[1]);
    last = atoi(argv[2]);
    every = atoi(argv[3]);
    window = FindWindowA("CORE", NULL);
    if (!window) return 1;
    GetWindowThreadProcessId(window, &pid);
    process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);

    for (cycle = first; cycle <= last; ++cycle) {
        int step, x, y, to;
        Send(TRAY_CALLBACK, 0, WM_LBUTTONUP);
        if (cycle == first) {
            Mouse(WM_LBUTTONDOWN, left, top, MK_LBUTTON);
            for (step = 1; step <= 4; ++step)
                Mouse(WM_MOUSEMOVE, left + width * step / 4, top + height * step / 4, MK_LBUTTON);
            Mouse(WM_LBUTTONUP, left + width, top + height, 0);
        } else {
            /* Even cycles move it 12 pixels right, odd ones back. */
            x = left + width / 2 + (cycle % 2 ? 12 : 0);
            y = top + height / 2;
            to = cycle % 2 ? x - 12 : x + 12;
            Mouse(WM_MOUSEMOVE, x, y, 0);
            Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
            Mouse(WM_MOUSEMOVE, (x + to) / 2, y, MK_LBUTTON);
            Mouse(WM_MOUSEMOVE, to, y, MK_LBUTTON);
            Mouse(WM_LBUTTONUP, to, y, 0);
        }
        RedrawWindow(window, NULL, NULL, RDW_UPDATENOW);
        Command(kFormats[(cycle - 1) % FORMAT_COUNT]);
        Command(IDM_SAVE_SEQUENTIAL);
        Command(IDM_COPY);
        Command(IDM_COPY_REDUCED);
        Command(IDM_MINIMIZE);
        /* The minimize command posts the focus loss that puts the window away. */
        for (step = 0; !IsIconic(window) && IsWindowVisible(window); ++step) {
            if (step > 5000) {
                fprintf(stderr, "soak: cycle %d: the window did not go away\n", cycle);
                return 3;
            }
            Sleep(1);
        }
        if (cycle == 1 || cycle % every == 0) Sample(cycle, process, countsMessage);
    }
    return 0;
}
