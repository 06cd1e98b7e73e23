// A device-independent bitmap with directly addressable pixels: bottom-up rows, stride bytes apart,
// in blue-green-red byte order (24-bit) or blue-green-red-unused (32-bit).
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/gdi_owner_win32.h"

namespace zel {

class DibSection {
public:
    DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;
    ~DibSection() = default;

    // Replaces the held bitmap (the old one is deleted first); on failure the holder is empty.
    bool Create(HDC dc, int width, int height, int bitCount = 24);
    void Release();

    HBITMAP bitmap() const { return bitmap_.get(); }

    BITMAPINFO info;
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 3;

private:
    OwnedBitmap bitmap_;
};

}  // namespace zel
