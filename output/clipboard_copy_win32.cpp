#include "output/clipboard_copy_win32.h"

#include <windows.h>

#include <new>

#include "output/image.h"
#include "shell/draw_helpers_win32.h"

namespace zel {

bool CopyImageToClipboard(ImageBuffer& image, bool reduced) {
    if (image.empty()) return false;
    try {
        // A reduction that fails leaves the image in full colour, which still belongs on the
        // clipboard; running out of memory fails the copy instead of the program.
        if (reduced) image.convert(kDepth8Index);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const ImageDescriptor* d = image.descriptor();
    return PutClipboardData(d->packedDib, image.packedSize(), CF_DIB);
}

bool CopyAreaToClipboard(const DibSection& snapshot, const Rect& area) {
    if (!snapshot.bits || area.empty() || area.left < 0 || area.top < 0) return false;
    if (area.right > snapshot.width || area.bottom > snapshot.height) return false;
    const std::uint32_t size = Image::PackedSize24(area.width(), area.height());
    if (size == 0) return false;
    // GDI may still be drawing into the section from its batch.
    GdiFlush();
    struct Cut {
        const DibSection& source;
        const Rect& area;
        std::uint32_t size;
    } cut{snapshot, area, size};
    return PutClipboardBlock(size, CF_DIB, [](void* target, void* context) {
        const Cut& c = *static_cast<const Cut*>(context);
        const std::ptrdiff_t stride = c.source.stride;
        const int step = c.source.bytesPerPixel;
        // Bottom-up rows: the picture's top row is the last one in memory.
        const std::uint8_t* topRow =
            c.source.bits + stride * (c.source.height - 1 - c.area.top) + std::ptrdiff_t(c.area.left) * step;
        return Image::PackRows24(c.area.width(), c.area.height(), topRow, -stride, step,
                                 static_cast<std::uint8_t*>(target), c.size);
    }, &cut);
}

}  // namespace zel
