#include "output/clipboard_copy_win32.h"

#include <windows.h>

#include <new>

#include "output/image.h"
#include "output/region_grabber_win32.h"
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
    const std::uint8_t* topRow = AreaTopRow(snapshot, area);
    const std::uint32_t size = topRow ? Image::PackedSize24(area.width(), area.height()) : 0;
    if (size == 0) return false;
    struct Cut {
        const std::uint8_t* topRow;
        const DibSection& source;
        const Rect& area;
        std::uint32_t size;
    } cut{topRow, snapshot, area, size};
    return PutClipboardBlock(size, CF_DIB, [](void* target, void* context) {
        const Cut& c = *static_cast<const Cut*>(context);
        return Image::PackRows24(c.area.width(), c.area.height(), c.topRow, -std::ptrdiff_t(c.source.stride),
                                 c.source.bytesPerPixel, static_cast<std::uint8_t*>(target), c.size);
    }, &cut);
}

}  // namespace zel
