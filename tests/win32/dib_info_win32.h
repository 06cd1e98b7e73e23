// The header the Windows tests use to read and write whole bitmaps: top-down rows, BI_RGB.
#pragma once

#include <windows.h>

#include "shell/draw_helpers_win32.h"

namespace zel::test {

inline BITMAPINFO TopDownInfo(int width, int height, WORD bitCount) {
    BITMAPINFO info{};
    InitBitmapInfoHeader(&info.bmiHeader, nullptr, width, -height, bitCount);
    return info;
}

}  // namespace zel::test
