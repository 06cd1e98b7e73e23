// The save and copy commands: they capture through the screen view, write through the saver or
// the clipboard copy, and tell the user through the application's message boxes.
#include <windows.h>

#include <string>

#include "app/capture_app_win32.h"
#include "output/clipboard_copy_win32.h"
#include "output/image_saver_win32.h"
#include "resources/resource_ids.h"
#include "shell/system_error_win32.h"
#ifdef ZEL_SOAK_LEAK_BITMAP
#include "shell/gdi_owner_win32.h"
#endif

namespace zel {
namespace {

// In or out of the top-most band, where it is: on a monitor right of the primary, (0, 0) would
// move it onto the primary. Never activated, so a save by the capture key in fixed mode leaves the
// focus with the program the user works in.
void PlaceInBand(HWND window, bool topMost) {
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

}  // namespace

bool CaptureApp::TellIfNothingSelected() {
    if (!screenView.selection.bounds().empty()) return false;
    widgets.showNotice(AppString(IDS_NO_SELECTION));
    screenView.invalidateOverlays();
    return true;
}

void CaptureApp::SignalFixedCapture() {
    // The fixed window shows no labels: the ring itself says that a save or copy happened, also
    // when it came from the capture key while another program has the focus.
    if (!fixedWindow) return;
    screenView.selection.flash(kSaveFlashTicks);
    screenView.invalidateFrame();
}

bool CaptureApp::SaveCommand(bool saveAs) {
    if (!imageSaver.settings()) return false;
    if (TellIfNothingSelected()) return false;
    // In fixed-window mode the live desktop shows through the ring: save what is there now.
    if (fixedWindow) GrabLiveScreen();
    ImageBuffer* image = CaptureSelection();
    if (!image) return false;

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
    if (saved) SignalFixedCapture();
    if (failed) ShowMessage(SaveMessageText(imageSaver).c_str());
    if (imageSaver.hooks.refreshMenuChecks) imageSaver.hooks.refreshMenuChecks();
    PlaceInBand(window, true);
    return saved;
}

void CaptureApp::CopyCommand(bool reduced) {
    // Nothing to copy: the clipboard keeps what it has and the window stays, so the user sees why.
    if (TellIfNothingSelected()) return;
    // In fixed-window mode the user sees the live desktop inside the ring: copy that, as a save does.
    if (fixedWindow) GrabLiveScreen();
    // Full colour goes from the snapshot straight into the clipboard's block; 256 colours need the
    // image to reduce.
    const Rect area = screenView.selection.bounds();
    bool failed = false;
    if (!reduced) {
        failed = !CopyAreaToClipboard(screenView.snapshot(), area);
    } else {
        ImageBuffer* image = CaptureSelection();
        failed = !image || !CopyImageToClipboard(*image, reduced);
    }
    if (failed) {
        ShowMessage(AppString(kTextSaveFailed).c_str());
    } else {
        widgets.showNotice(AppString(reduced ? IDS_COPIED_REDUCED : IDS_COPIED));
        screenView.invalidateOverlays();
        SignalFixedCapture();
    }
    // Minimize itself stays put in fixed-window mode, where the frame is meant to stay.
    if (settings.minimizeAfterCopy) Minimize();
}

void CaptureApp::OpenLastImageCommand() {
    std::string message;
    if (!imageSaver.hasSavedImage()) {
        message = AppString(IDS_NO_SAVED_IMAGE);
    } else if (const unsigned long reason = imageSaver.openLastImage()) {
        message = AppString(IDS_OPEN_FAILED) + "\n" + FileFailureLine(imageSaver.fullPath(), reason);
    }
    if (message.empty()) return;
    PlaceInBand(window, false);
    ShowMessage(message.c_str());
    PlaceInBand(window, true);
}

}  // namespace zel
