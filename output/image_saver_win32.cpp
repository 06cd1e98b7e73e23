// The saver's Win32 side: the system's services for the rules, the Save As dialog and the shell's
// "open" on the folder and the last image.
#include "output/image_saver_win32.h"

#include <commdlg.h>
#include <shellapi.h>

#include "shell/core_app_win32.h"
#include "shell/system_error_win32.h"

namespace zel {
namespace {

bool EnterFolder(const char* folder) { return SetCurrentDirectoryA(folder) != FALSE; }

// Any entry of the name, also one that cannot be opened.
bool EntryExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool ImageSaver::bind(Settings& settings) {
    if (!services.enterFolder) services.enterFolder = EnterFolder;
    if (!services.loadString) services.loadString = AppString;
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
    // An existing name is replaced only once the user said so: without the system's question a
    // name picked from the list silently lost that file.
    dialog.Flags = OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = "";  // empty, not null: a name without extension gets the filter's
    if (!GetSaveFileNameA(&dialog)) return false;
    chosenFilterIndex = static_cast<int>(dialog.nFilterIndex);
    return true;
}

void ImageSaver::openFolder() const {
    ShellExecuteA(AppWindow(), "open", folderPart_, nullptr, nullptr, SW_SHOWNORMAL);
}

unsigned long ImageSaver::openLastImage() const {
    const INT_PTR result =
        reinterpret_cast<INT_PTR>(ShellExecuteA(AppWindow(), "open", fullPath_, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return 0;
    // The shell answers in its own small numbers; the message wants the system's words.
    switch (result) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_ACCESS_DENIED:
        case ERROR_BAD_FORMAT: return static_cast<unsigned long>(result);
        case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
        case SE_ERR_NOASSOC:
        case SE_ERR_ASSOCINCOMPLETE: return ERROR_NO_ASSOCIATION;
        case SE_ERR_DDETIMEOUT:
        case SE_ERR_DDEFAIL:
        case SE_ERR_DDEBUSY: return ERROR_DDE_FAIL;
        case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
        default: return ERROR_OUTOFMEMORY;  // 0 and SE_ERR_OOM
    }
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
        case ImageSaver::FailureReason::InvalidName: code = ERROR_INVALID_NAME; break;
    }
    return text + "\n" + FileFailureLine(failure.path.c_str(), code);
}

}  // namespace zel
