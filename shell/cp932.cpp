/*
 * Cuts and scans code page 932 text from its first byte, since only the bytes before a 0x5C tell
 * whether it is a backslash or the second half of a character.
 */
#include "shell/cp932.h"

#include <cstring>

namespace zel {

void CopyText(char* out, std::size_t size, const char* text, std::size_t length) {
    if (size == 0) return;
    if (!text) text = "";
    std::size_t n = 0;
    while (n < length && text[n] != '\0' && n + 1 < size) {
        const bool lead = IsCp932LeadByte(static_cast<unsigned char>(text[n]));
        // A lead byte without its second byte is no character: a backslash appended later would pair with it.
        if (lead && (n + 1 >= length || text[n + 1] == '\0')) break;
        const std::size_t step = lead ? 2 : 1;
        // With size 4 and two double-byte characters, the second one stops here because 2 + 2 + 1
        // > 4, so only the first is copied.
        if (n + step + 1 > size) break;
        n += step;
    }
    std::memmove(out, text, n);
    out[n] = '\0';
}

void TerminateText(char* text, std::size_t size) {
    if (size == 0) return;
    text[size - 1] = '\0';
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(text[i]))) continue;
        // Reading i + 1 stays within size: the last byte is already zero, and a lead byte is not.
        if (text[i + 1] == '\0') {
            text[i] = '\0';
            break;
        }
        ++i;
    }
}

bool EndsWithSeparator(const char* path, std::size_t length) {
    bool last = false;
    for (std::size_t i = 0; i < length && path[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsCp932LeadByte(c) && i + 1 < length && path[i + 1]) {
            ++i;
            last = false;
        } else {
            last = c == '\\' || c == '/';
        }
    }
    return last;
}

}  // namespace zel
