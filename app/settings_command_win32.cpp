// The settings command (40026 and the tool panel's "設定"): the dialog edits a copy of the record;
// on OK the record takes its dialog fields, the parts that keep their own state from it are set again and the
// saver is bound to it anew.
#include "app/capture_app_win32.h"
#include "settings/settings_dialog_win32.h"

namespace zel {

void CaptureApp::ApplySettings() {
    widgets.applySettings(settings);
    // Opened from the fixed window's popup, the panel may have changed its size or been hidden.
    UpdateFixedShape();
    screenView.invalidateOverlays();
}

void CaptureApp::SettingsCommand() {
    SettingsDialog dialog(window, settings);
    dialog.changeCaptureKey = [this](CaptureKey key, std::string& message) { return ChangeCaptureKey(key, message); };
    // The dialog takes the focus: the capture window must neither hide nor grab the screen again.
    focusGuard = true;
    const INT_PTR endCode = dialog.runModal(AppInstance());
    if (TakeDialogResult(static_cast<int>(endCode), dialog.values, settings)) {
        ApplySettings();
        if (!imageSaver.bind(settings)) {
            focusGuard = true;
            MessageBoxA(window, imageSaver.message(), "ZELKOVAR", MB_OK);
        }
    }
    focusGuard = false;
}

}  // namespace zel
