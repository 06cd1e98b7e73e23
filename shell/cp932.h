// Texts and paths are ANSI bytes in code page 932, where a lead byte starts a two-byte character
// whose second byte may be 0x5C ('\'): code that cuts texts or splits paths must step over it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

constexpr bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The program's one text copy: at most size - 1 bytes of text (up to its terminator or length
// bytes, whichever comes first) into out, always terminated, never ending in half a double-byte
// character. A null text gives an empty one; size 0 writes nothing.
void CopyText(char* out, std::size_t size, const char* text, std::size_t length = SIZE_MAX);

// Terminates a text within its size bytes and drops a lead byte left without its second byte,
// so the text ends on a whole character however it was cut.
void TerminateText(char* text, std::size_t size);

// True when the last character of path (up to its terminator or length bytes) is a real '\\' or
// '/', never the second byte 0x5C of a double-byte character such as 表.
bool EndsWithSeparator(const char* path, std::size_t length = SIZE_MAX);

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

}  // namespace zel
