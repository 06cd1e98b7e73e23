#include "output/region_grabber_win32.h"

#include <cstdint>
#include <memory>
#include <new>

#include "screen/auto_select.h"
#include "screen/memory_dc_win32.h"
#include "screen/screen_view_win32.h"
#include "screen/selection_win32.h"

namespace zel {

namespace {

// Rows first..first+count-1 (counted from the top) of a bitmap, full width, as a bottom-up DIB of
// the given depth in one read. Null when the read fails.
std::unique_ptr<std::uint8_t[]> ReadRows(HDC dc, HBITMAP bitmap, int bitmapWidth, int bitmapHeight, int first,
                                         int count, int bitCount, std::size_t& stride) {
    stride = DibStride(bitmapWidth, bitCount);
    std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[stride * static_cast<std::size_t>(count)]);
    if (!rows) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bitmapWidth;
    info.bmiHeader.biHeight = bitmapHeight;  // bottom-up: scan line 0 is the bottom row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    info.bmiHeader.biCompression = BI_RGB;
    const UINT startScan = static_cast<UINT>(bitmapHeight - (first + count));
    const int got = GetDIBits(dc, bitmap, startScan, static_cast<UINT>(count), rows.get(), &info, DIB_RGB_COLORS);
    if (got != count) return nullptr;
    return rows;
}

bool BitmapSize(HBITMAP bitmap, int& width, int& height) {
    BITMAP desc{};
    if (!bitmap || GetObjectA(bitmap, sizeof desc, &desc) != sizeof desc) return false;
    width = desc.bmWidth;
    height = desc.bmHeight < 0 ? -desc.bmHeight : desc.bmHeight;
    return width > 0 && height > 0;
}

}  // namespace

ImageHandle ImageCut(HDC dc, int left, int top, int width, int height) {
    if (!dc || width <= 0 || height <= 0 || left < 0 || top < 0) return nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    int bitmapWidth = 0, bitmapHeight = 0;
    if (!BitmapSize(bitmap, bitmapWidth, bitmapHeight)) return nullptr;
    if (width > bitmapWidth - left || height > bitmapHeight - top) return nullptr;

    // The band of the selected rows at full width, then the selected columns out of it.
    std::size_t stride = 0;
    const auto rows = ReadRows(dc, bitmap, bitmapWidth, bitmapHeight, top, height, 24, stride);
    if (!rows) return nullptr;
    const std::uint8_t* topRow = rows.get() + stride * static_cast<std::size_t>(height - 1) + std::size_t(left) * 3;
    return ImageFromRows24(width, height, topRow, -static_cast<std::ptrdiff_t>(stride));
}

ImageBuffer* RegionGrabber::capture() {
    if (!view_ || !selection_) return nullptr;
    MemoryDC memory;
    if (!memory.attach(view_->displayDC(), view_->snapshot())) return nullptr;
    buffer_.free();
    ImageHandle image = ImageCut(memory.dc(), selection_->left, selection_->top, selection_->width,
                                 selection_->height);
    if (!image) return nullptr;
    buffer_.adopt(image);
    return &buffer_;
}

void RegionGrabber::autoSelect(int x, int y) {
    if (!view_ || !selection_) return;
    const int width = view_->screenWidth();
    const int height = view_->screenHeight();
    if (x < 0 || y < 0 || x >= width || y >= height) return;

    // The whole snapshot in one read; 32 bits keep the rows unpadded, as the view expects.
    MemoryDC memory;
    if (!memory.attach(view_->displayDC(), view_->snapshot())) return;
    std::size_t stride = 0;
    const auto rows = ReadRows(memory.dc(), view_->snapshot(), width, height, 0, height, 32, stride);
    memory.release();
    if (!rows) return;

    PixelView pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.stride = static_cast<std::ptrdiff_t>(stride);
    pixels.bytesPerPixel = 4;
    pixels.pixels = rows.get();
    pixels.bottomUp = true;
    const auto found = AutoSelectRect(pixels, x, y);
    if (!found) return;
    selection_->left = found->left;
    selection_->top = found->top;
    selection_->width = found->right - found->left;
    selection_->height = found->bottom - found->top;
    selection_->anchorX = found->left;
    selection_->anchorY = found->top;
}

}  // namespace zel
