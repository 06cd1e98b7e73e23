// The save and copy commands: they capture through the screen view, write through the saver or
// the clipboard copy, and tell the user through the application's message boxes.
#include <windows.h>

#include "app/capture_app_win32.h"
#include "output/clipboard_copy_win32.h"
#include "output/image_saver_win32.h"
#ifdef ZEL_SOAK_LEAK_BITMAP
#include "shell/gdi_owner_win32.h"
#endif

namespace zel {
namespace {

// At (0, 0) with the size unchanged, in or out of the top-most band.
void PlaceInBand(HWND window, bool topMost) {
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
}

}  // namespace

bool CaptureApp::SaveCommand(bool saveAs) {
    if (!imageSaver.settings()) return false;
    // In fixed-window mode the live desktop shows through the ring: save what is there now.
    if (fixedWindow) screenView.grabScreen();
    ImageBuffer* image = screenView.capture();
    if (!image) return false;  // no selection: nothing to save, nothing to say

    focusGuard = saveAs;
    PlaceInBand(window, false);
#ifdef ZEL_SOAK_LEAK_BITMAP
    // The long-use run's proof build: one bitmap per save in an owner that is never destroyed.
    (void)new OwnedBitmap(CreateBitmap(256, 256, 1, 32, nullptr));
#endif
#ifdef ZEL_SOAK_LEAK_UNOWNED
    // The other proof build: a region, a brush and a DC per save that no owner ever sees.
    (void)CreateRectRgn(0, 0, 8, 8), (void)CreateSolidBrush(RGB(1, 2, 3)), (void)CreateCompatibleDC(nullptr);
#endif

    bool saved = false;
    bool failed = false;
    if (saveAs) {
        char chosen[ImageSaver::kPathSize];
        int chosenFilterIndex = 0;
        if (ChooseSavePath(imageSaver, window, chosen, chosenFilterIndex)) {
            saved = imageSaver.saveChosen(*image, chosen, chosenFilterIndex);
            failed = !saved;
        }
    } else {
        saved = imageSaver.saveSequential(*image);
        failed = !saved;
    }

    if (saved && imageSaver.hooks.showNotice) imageSaver.hooks.showNotice(imageSaver.savedNotice().c_str());
    if (failed) ShowMessage(SaveMessageText(imageSaver).c_str());
    if (imageSaver.hooks.refreshMenuChecks) imageSaver.hooks.refreshMenuChecks();
    PlaceInBand(window, true);
    return saved;
}

void CaptureApp::CopyCommand(bool reduced) {
    // The snapshot is not taken anew, also not in fixed-window mode. Full colour goes from the
    // snapshot straight into the clipboard's block; 256 colours need the image to reduce.
    const Rect area = screenView.selection.bounds();
    bool failed = false;
    if (!reduced) {
        failed = !area.empty() && !CopyAreaToClipboard(screenView.snapshot(), area);
    } else if (ImageBuffer* image = screenView.capture()) {
        failed = !CopyImageToClipboard(*image, reduced);
    }
    if (failed) {
        char text[ImageSaver::kMessageSize] = {};
        LoadStringA(AppInstance(), kTextSaveFailed, text, sizeof text);
        ShowMessage(text);
    }
    // Minimize itself stays put in fixed-window mode, where the frame is meant to stay.
    if (settings.minimizeAfterCopy) Minimize();
}

}  // namespace zel
