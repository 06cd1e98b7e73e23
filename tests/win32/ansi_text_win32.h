// Tests write expected Japanese texts as UTF-8 literals; the program's texts are cp932 bytes
// (ANSI functions under the Japanese code page). The program's own conversion does the turn.
#pragma once

#include <string>

#include "shell/ansi_text_win32.h"

namespace zel::test {

inline std::string Ansi(const char8_t* utf8) {
    char out[1024];
    return Cp932FromUtf8(utf8, out, sizeof out);
}

}  // namespace zel::test
