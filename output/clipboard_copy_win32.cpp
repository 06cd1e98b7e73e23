#include "output/clipboard_copy_win32.h"

#include <windows.h>

#include "app/capture_app_win32.h"
#include "shell/draw_helpers.h"

namespace zel {

bool CopyImageToClipboard(ImageBuffer& image, bool reduced) {
    if (image.empty()) return false;
    // A reduction that fails leaves the image in full colour, which still belongs on the clipboard.
    if (reduced) image.convert(kDepth8Index);
    const ImageDescriptor* d = image.descriptor();
    return PutClipboardData(d->packedDib, image.packedSize(), CF_DIB);
}

void CopySelectionToClipboard(bool reduced) {
    CaptureApp& app = App();
    // The snapshot is not taken anew, also not in fixed-window mode.
    if (ImageBuffer* image = app.screenView.regionGrabber.capture()) CopyImageToClipboard(*image, reduced);
    if (app.minimizeAfterCopy && *app.minimizeAfterCopy) app.Minimize();
}

}  // namespace zel
