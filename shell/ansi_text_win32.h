// Japanese texts outside the string table are written in the sources as UTF-8; the ANSI
// functions take code page 932 bytes.
#pragma once

#include <windows.h>

#include <cstddef>

namespace zel {

// Converts into out (always terminated, cut to size); returns out.
inline char* Cp932FromUtf8(const char8_t* utf8, char* out, size_t size) {
    wchar_t wide[512];
    int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(utf8), -1, wide, 512);
    if (n <= 0 || size == 0 || WideCharToMultiByte(932, 0, wide, -1, out, int(size), nullptr, nullptr) <= 0) {
        if (size) out[0] = '\0';
    }
    if (size) out[size - 1] = '\0';
    return out;
}

}  // namespace zel
