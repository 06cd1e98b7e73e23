// Texts and paths are ANSI bytes in code page 932, where a lead byte starts a two-byte character
// whose second byte may be 0x5C ('\'): code that cuts texts or splits paths must step over it.
#pragma once

namespace zel {

constexpr bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace zel
