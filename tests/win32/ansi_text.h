// Tests write expected Japanese texts as UTF-8 literals; the program's texts are cp932 bytes
// (ANSI functions under the Japanese code page). This turns one into the other.
#pragma once

#include <windows.h>

#include <string>

namespace zel::test {

inline std::string Ansi(const char8_t* utf8, UINT codePage = 932) {
    const char* s = reinterpret_cast<const char*>(utf8);
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), wide);
    int narrow = WideCharToMultiByte(codePage, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(narrow), '\0');
    WideCharToMultiByte(codePage, 0, w.c_str(), -1, out.data(), narrow, nullptr, nullptr);
    out.resize(out.empty() ? 0 : out.size() - 1);
    return out;
}

}  // namespace zel::test
