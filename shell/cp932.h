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

}  // namespace zel
