/*
 * Holds one bitmap together with its header, sizes and pixel pointer: Create starts from the empty
 * state that Release sets, and fills in the sizes and the pointer only once the bitmap exists.
 */
#include "shell/dib_section_win32.h"

#include "shell/draw_helpers_win32.h"
#include "shell/helper_math.h"

namespace zel {

DibSection::DibSection() { Release(); }

bool DibSection::Create(HDC dc, int newWidth, int newHeight, int bitCount) {
    Release();
    // Rows stay bottom-up: a negative height would turn them over.
    if (newWidth <= 0 || newHeight <= 0 || (bitCount != 24 && bitCount != 32)) return false;
    InitBitmapInfoHeader(&info.bmiHeader, nullptr, newWidth, newHeight, bitCount);
    void* pixels = nullptr;
    bitmap_.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap_) {
        Release();
        return false;
    }
    // The pixels live in the bitmap and go when it is deleted.
    bits = static_cast<uint8_t*>(pixels);
    width = newWidth;
    height = newHeight;
    // A 24-bit row of width 5 takes 16 bytes, 15 of pixels and 1 of padding.
    stride = RowStride(newWidth, bitCount);
    bytesPerPixel = bitCount / 8;
    return true;
}

void DibSection::Release() {
    bitmap_.reset();
    info = BITMAPINFO{};
    InitBitmapInfoHeader(&info.bmiHeader, nullptr, 0, 0, 24);
    bits = nullptr;
    width = height = stride = 0;
    bytesPerPixel = 3;
}

}  // namespace zel
