// The saver's Win32 side: the system's services for the rules, the Save As dialog and the shell's
// "open" on the folder and the last image.
#include "output/image_saver_win32.h"

#include <commdlg.h>
#include <shellapi.h>

#include "shell/core_app_win32.h"
#include "shell/system_error_win32.h"

namespace zel {
namespace {

std::string LoadText(int id) {
    char text[ImageSaver::kMessageSize];
    const int length = LoadStringA(AppInstance(), static_cast<UINT>(id), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool EnterFolder(const char* folder) { return SetCurrentDirectoryA(folder) != FALSE; }

// Any entry of the name, also one that cannot be opened.
bool EntryExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool ImageSaver::bind(Settings& settings) {
    if (!services.enterFolder) services.enterFolder = EnterFolder;
    if (!services.loadString) services.loadString = LoadText;
    services.fileExists = EntryExists;
    return bind(settings, AppModuleDirectory());
}

bool ChooseSavePath(ImageSaver& saver, HWND owner, char (&chosen)[ImageSaver::kPathSize], int& chosenFilterIndex) {
    // The dialog gets its own empty name buffer, so a cancel leaves the last saved path as it was.
    chosen[0] = '\0';
    OPENFILENAMEA dialog{};
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // the 76-byte form
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = saver.filterText();
    saver.filterIndex = saver.filterIndexForCurrentFormat();
    dialog.nFilterIndex = static_cast<DWORD>(saver.filterIndex);
    dialog.lpstrFile = chosen;
    dialog.nMaxFile = sizeof chosen;
    dialog.lpstrInitialDir = saver.folderPart();
    dialog.lpstrTitle = saver.title();
    dialog.Flags = 0;  // no prompt before replacing a file
    dialog.lpstrDefExt = "";  // empty, not null: a name without extension gets the filter's
    if (!GetSaveFileNameA(&dialog)) return false;
    chosenFilterIndex = static_cast<int>(dialog.nFilterIndex);
    return true;
}

void ImageSaver::openFolder() const {
    ShellExecuteA(AppWindow(), "open", folderPart_, nullptr, nullptr, SW_SHOWNORMAL);
}

void ImageSaver::openLastImage() const {
    ShellExecuteA(AppWindow(), "open", fullPath_, nullptr, nullptr, SW_SHOWNORMAL);
}

std::string SaveMessageText(const ImageSaver& saver) {
    std::string text = saver.message();
    const ImageSaver::Failure& failure = saver.failure();
    unsigned long code = failure.systemCode;
    switch (failure.reason) {
        case ImageSaver::FailureReason::None: return text;
        case ImageSaver::FailureReason::System: break;
        case ImageSaver::FailureReason::PathTooLong: code = ERROR_FILENAME_EXCED_RANGE; break;
        case ImageSaver::FailureReason::OutOfMemory: code = ERROR_OUTOFMEMORY; break;
    }
    return text + "\n" + FileFailureLine(failure.path.c_str(), code);
}

}  // namespace zel
