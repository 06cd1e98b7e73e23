// The saver's Win32 side: the system's services for the rules, the save command with its dialog,
// messages and top-most band, and the shell's "open" on the folder and the last image.
#include "output/image_saver.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include "app/capture_app_win32.h"
#include "shell/core_app.h"

namespace zel {
namespace {

std::string LoadText(int id) {
    char text[ImageSaver::kMessageSize];
    const int length = LoadStringA(AppInstance(), static_cast<UINT>(id), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool EnterFolder(const char* folder) { return SetCurrentDirectoryA(folder) != FALSE; }

// At (0, 0) with the size unchanged, in or out of the top-most band.
void PlaceInBand(HWND window, bool topMost) {
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
}

}  // namespace

bool ImageSaver::bind(Settings& settings) {
    if (!services.enterFolder) services.enterFolder = EnterFolder;
    if (!services.loadString) services.loadString = LoadText;
    return bind(settings, AppModuleDirectory());
}

bool ImageSaver::save(bool saveAs) {
    CaptureApp& app = App();
    if (!settings_) return false;
    // In fixed-window mode the live desktop shows through the ring: save what is there now.
    if (app.fixedWindow) app.screenView.grabScreen();
    ImageBuffer* image = app.screenView.regionGrabber.capture();
    if (!image) return false;  // no selection: nothing to save, nothing to say

    app.focusGuard = saveAs ? TRUE : FALSE;
    PlaceInBand(app.window, false);

    bool saved = false;
    bool failed = false;
    if (saveAs) {
        // The dialog gets its own empty name buffer, so a cancel leaves the last saved path as it was.
        char chosen[kPathSize] = "";
        OPENFILENAMEA dialog{};
        dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // the 76-byte form
        dialog.hwndOwner = app.window;
        dialog.lpstrFilter = filter_;
        filterIndex = filterIndexForCurrentFormat();
        dialog.nFilterIndex = static_cast<DWORD>(filterIndex);
        dialog.lpstrFile = chosen;
        dialog.nMaxFile = sizeof chosen;
        dialog.lpstrInitialDir = folderPart_;
        dialog.lpstrTitle = title_;
        dialog.Flags = 0;  // no prompt before replacing a file
        dialog.lpstrDefExt = "";  // empty, not null: a name without extension gets the filter's
        if (GetSaveFileNameA(&dialog)) {
            saved = saveChosen(*image, chosen, static_cast<int>(dialog.nFilterIndex));
            failed = !saved;
        }
    } else {
        saved = saveSequential(*image);
        failed = !saved;
    }

    if (saved && hooks.showNotice) hooks.showNotice(savedNotice().c_str());
    if (failed) {
        app.focusGuard = TRUE;
        MessageBoxA(app.window, message_, "ZELKOVAR", MB_OK);
    }
    if (hooks.refreshMenuChecks) hooks.refreshMenuChecks();
    PlaceInBand(app.window, true);
    return saved;
}

void ImageSaver::openFolder() const {
    ShellExecuteA(AppWindow(), "open", folderPart_, nullptr, nullptr, SW_SHOWNORMAL);
}

void ImageSaver::openLastImage() const {
    ShellExecuteA(AppWindow(), "open", fullPath_, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zel
