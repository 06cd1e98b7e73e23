/*
 * Turns a Windows error code into text and puts it after a path in corner brackets, all in narrow
 * strings.
 */
#include "shell/system_error_win32.h"

#include <windows.h>

#include "shell/ansi_text_win32.h"

namespace zel {

std::string SystemErrorText(unsigned long code) {
    if (code == 0) return {};
    char text[512] = {};
    // IGNORE_INSERTS leaves sequences such as %1 as they are, since no arguments are passed. On
    // failure n is 0, which makes the result empty.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::string out(text, n);
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string FileFailureLine(const char* path, unsigned long code) {
    char open[8], close[8];
    std::string line = Cp932FromUtf8(u8"「", open, sizeof open);
    line += path ? path : "";
    line += Cp932FromUtf8(u8"」", close, sizeof close);
    const std::string reason = SystemErrorText(code);
    if (!reason.empty()) {
        line += ' ';
        line += reason;
    }
    return line;
}

}  // namespace zel
