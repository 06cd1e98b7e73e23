// The image layer's operations on image handles, one named function each. The program uses only
// these: cut (the Win32 layer's, which copies rows of the snapshot's DIB section with
// ImageFromRows24), describe, free, the three conversions, type from path and the three writers.
#pragma once

#include <cstdint>

#include "settings/format_code.h"
#include "output/image.h"

namespace zel {

// One image; 0 = none. The handle stays the same across conversions.
using ImageHandle = Image*;

// A 24-bit image of that size with black rows (the cut fills it); 0 for an empty or too large
// size or when memory runs out.
ImageHandle ImageCreate24(int width, int height);
// A 24-bit copy of BGR rows in memory (top = top row, stride negative for bottom-up rows).
ImageHandle ImageFromRows24(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride,
                            int sourceBytesPerPixel = 3);

// The current packed DIB: sizes A (header and table) and B (rows) and its address. The same
// pointer for the life of the handle; its words follow every conversion. Null for handle 0.
const ImageDescriptor* ImageDescribe(ImageHandle image);

void ImageFree(ImageHandle image);

// In place; false (image unchanged) on failure or for handle 0.
bool ImageTo24(ImageHandle image);
bool ImageTo16(ImageHandle image, const BitMasks& masks);
bool ImageTo8(ImageHandle image);

// ImageTypeFromPath (1 BMP, 2 JPEG, 3 PNG, 0 not recognised) is declared in format_code.h.

// The image in its current depth; the handle stays valid. False, and no file left, on failure.
bool ImageWriteBmp(const char* path, ImageHandle image);
bool ImageWritePng(const char* path, ImageHandle image);
bool ImageWriteJpeg(const char* path, ImageHandle image, int quality);

}  // namespace zel
