/*
 * Maps a path's extension to an image type, that type to a one-byte format code, and a code back
 * to an extension, with no state kept between calls.
 */
#include "settings/format_code.h"

#include <cstring>

namespace zel {
namespace {

// Only a is folded to lower case, so lowerB must already be lower case. Both texts must end
// together: "jp" does not match "jpg".
bool EqualsAsciiNoCase(const char* a, const char* lowerB) {
    for (; *a && *lowerB; ++a, ++lowerB) {
        char c = *a;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *lowerB) return false;
    }
    return *a == 0 && *lowerB == 0;
}

}  // namespace

int ImageTypeFromPath(const char* path) {
    if (path == nullptr) return kImageTypeUnknown;
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return kImageTypeUnknown;
    // A dot in a folder name is not an extension ("C:\a.png\shot").
    if (std::strchr(dot, '\\') != nullptr || std::strchr(dot, '/') != nullptr) return kImageTypeUnknown;
    // A path that ends in a dot leaves an empty extension here, which matches no entry.
    const char* ext = dot + 1;
    struct Entry { const char* ext; int type; };
    static constexpr Entry kTable[] = {
        {"bmp", kImageTypeBmp},   {"dib", kImageTypeBmp},  {"jpg", kImageTypeJpeg}, {"jpeg", kImageTypeJpeg},
        {"jpe", kImageTypeJpeg},  {"jfif", kImageTypeJpeg}, {"png", kImageTypePng},
    };
    for (const Entry& e : kTable)
        if (EqualsAsciiNoCase(ext, e.ext)) return e.type;
    return kImageTypeUnknown;
}

std::optional<FormatCode> FormatForImageType(int imageType) {
    switch (imageType) {
        case kImageTypeBmp: return FormatCode(kFormatBmp | kDepth24);
        case kImageTypeJpeg: return FormatCode(kFormatJpeg | 1);
        case kImageTypePng: return FormatCode(kFormatPng | kDepth8Index);
        default: return std::nullopt;
    }
}

// Depth and slot bits are masked off first, so 0x31 and 0x33 both give "jpg".
const char* FormatExtension(FormatCode code) {
    switch (FormatType(code)) {
        case kFormatPng: return "png";
        case kFormatJpeg: return "jpg";
        default: return "bmp";
    }
}

}  // namespace zel
