// Texts and paths are ANSI bytes in code page 932, where a lead byte starts a two-byte character
// whose second byte may be 0x5C ('\'): code that cuts texts or splits paths must step over it.
#pragma once

#include <cstddef>

namespace zel {

constexpr bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of the longest start of text that has at most maxBytes bytes and ends on a whole
// character. A lead byte without its second byte is no character and is left out: a '\'
// appended later would become its second byte.
constexpr std::size_t Cp932Fit(const char* text, std::size_t maxBytes) {
    std::size_t n = 0;
    while (n < maxBytes && text[n] != '\0') {
        const bool lead = IsCp932LeadByte(static_cast<unsigned char>(text[n]));
        if (lead && text[n + 1] == '\0') break;
        const std::size_t step = lead ? 2 : 1;
        if (n + step > maxBytes) break;
        n += step;
    }
    return n;
}

// Copies text into out (size bytes, terminator included), cut on a whole character; returns the
// bytes copied. A null text copies as "".
inline std::size_t CopyCp932(char* out, std::size_t size, const char* text) {
    if (size == 0) return 0;
    const std::size_t n = text ? Cp932Fit(text, size - 1) : 0;
    for (std::size_t i = 0; i < n; ++i) out[i] = text[i];
    out[n] = '\0';
    return n;
}

}  // namespace zel
