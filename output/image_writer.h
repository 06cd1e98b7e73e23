// Writers of the three file types. Each takes the image in the depth it holds, leaves it as it
// was, and returns false (with no file left behind) when the file could not be written.
#pragma once

#include "output/image.h"

namespace zel {

// 24 bit as is, 16 bit with its bit-field masks, 8 bit with its colour table.
bool WriteBmp(const Image& image, const char* path);

// 24 and 16 bit as 8-bit RGB, 8 bit as a palette image whose PLTE holds the colours used.
bool WritePng(const Image& image, const char* path);

// Progressive JPEG decoding to the pixels of libjpeg's standard encode, quality 0..100 (clamped),
// from the image's colours at any depth.
bool WriteJpeg(const Image& image, const char* path, int quality);

}  // namespace zel
