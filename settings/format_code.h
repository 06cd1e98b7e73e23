// The one-byte save and copy format, and the file type a path names. These numbers reach the
// settings file, so they are written here once.
#pragma once

#include <cstdint>
#include <optional>

namespace zel {

using FormatCode = std::uint8_t;

// Bits 4-5: file type.
inline constexpr FormatCode kFormatTypeMask = 0x30;
inline constexpr FormatCode kFormatTypeFromName = 0x00;  // decided by the file name when saving
inline constexpr FormatCode kFormatBmp = 0x10;
inline constexpr FormatCode kFormatPng = 0x20;
inline constexpr FormatCode kFormatJpeg = 0x30;

// Bits 2-3: colour depth.
inline constexpr FormatCode kFormatDepthMask = 0x0C;
inline constexpr FormatCode kDepth24 = 0x00;
inline constexpr FormatCode kDepth16R5G6B5 = 0x04;
inline constexpr FormatCode kDepth16R5G5B5 = 0x08;
inline constexpr FormatCode kDepth8Index = 0x0C;

// Bits 0-1: JPEG quality slot 0-3 (高画質, 標準, 中画質, 低画質).
inline constexpr FormatCode kFormatSlotMask = 0x03;
inline constexpr int kJpegSlots = 4;

constexpr FormatCode FormatType(FormatCode code) { return code & kFormatTypeMask; }
constexpr FormatCode FormatDepth(FormatCode code) { return code & kFormatDepthMask; }
constexpr int FormatSlot(FormatCode code) { return code & kFormatSlotMask; }

// File types as the image layer reports them for a path.
inline constexpr int kImageTypeUnknown = 0;
inline constexpr int kImageTypeBmp = 1;
inline constexpr int kImageTypeJpeg = 2;
inline constexpr int kImageTypePng = 3;

// By the extension, ASCII case-insensitive: .bmp/.dib 1, .jpg/.jpeg/.jpe/.jfif 2, .png 3, else 0.
// Safe for code page 932 paths: a '.' byte is never the second byte of a double-byte character.
int ImageTypeFromPath(const char* path);

// The code a save by file name uses for a type: BMP 24 bit, JPEG slot 1, PNG 8 bit; none for
// a type that is not recognised.
std::optional<FormatCode> FormatForImageType(int imageType);

// Extension without the dot for the type bits: 0x00 and 0x10 "bmp", 0x20 "png", 0x30 "jpg".
const char* FormatExtension(FormatCode code);

}  // namespace zel
