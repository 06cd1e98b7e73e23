// The header the Windows tests use to read and write whole bitmaps: top-down rows, BI_RGB.
#pragma once

#include <windows.h>

namespace zel::test {

inline BITMAPINFO TopDownInfo(int width, int height, WORD bitCount) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace zel::test
