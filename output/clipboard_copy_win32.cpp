#include "output/clipboard_copy_win32.h"

#include <windows.h>

#include <new>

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

}  // namespace zel
