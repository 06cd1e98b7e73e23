#include "output/region_grabber_win32.h"

#include <windows.h>

#include <new>

namespace zel {

const std::uint8_t* AreaTopRow(const DibSection& source, const Rect& area) {
    if (!source.bits || area.empty() || area.left < 0 || area.top < 0) return nullptr;
    if (area.right > source.width || area.bottom > source.height) return nullptr;
    // GDI may still be drawing into the section from its batch.
    GdiFlush();
    // Bottom-up rows: the picture's top row is the last one in memory.
    return source.bits + std::ptrdiff_t(source.stride) * (source.height - 1 - area.top) +
           std::ptrdiff_t(area.left) * source.bytesPerPixel;
}

ImageHandle ImageCut(const DibSection& source, const Rect& area) {
    const std::uint8_t* topRow = AreaTopRow(source, area);
    if (!topRow) return nullptr;
    try {
        return ImageFromRows24(area.width(), area.height(), topRow, -std::ptrdiff_t(source.stride), source.bytesPerPixel);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ImageBuffer* RegionGrabber::capture(const DibSection& snapshot, const Rect& area) {
    buffer_.free();
    ImageHandle image = ImageCut(snapshot, area);
    if (!image) return nullptr;
    buffer_.adopt(image);
    return &buffer_;
}

}  // namespace zel
