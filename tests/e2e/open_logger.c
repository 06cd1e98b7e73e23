/* Stands in for the shell's "open" handlers in the end-to-end tests: appends its command line as
   one line to the file next to itself named like it with ".log", and ends. */
#include <windows.h>

#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    char path[MAX_PATH + 4];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    HANDLE file;
    DWORD written;
    (void)instance;
    (void)previous;
    (void)show;
    if (n == 0 || n >= MAX_PATH) return 1;
    if (n > 4 && lstrcmpiA(path + n - 4, ".exe") == 0) n -= 4;
    memcpy(path + n, ".log", 5);
    file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    WriteFile(file, commandLine, (DWORD)strlen(commandLine), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    CloseHandle(file);
    return 0;
}
