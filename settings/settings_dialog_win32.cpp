#include "settings/settings_dialog_win32.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>

#include "resources/resource_ids.h"
#include "resources/settings_dialog_ids.h"
#include "shell/cp932.h"

namespace zel {
namespace {

// Room for any text a user types or pastes; the form cuts it to what the record holds.
constexpr std::size_t kTextBufferSize = 1024;

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        // Twice: Wine's browser, the first time in a process, only unfolds the tree on the way to
        // the folder and selects nothing; the second selects it. Elsewhere it is a repeat.
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

}  // namespace

int BrowseForFolder(HWND owner, const char* initialFolder, char* out, std::size_t size) {
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = nullptr;
    info.lpszTitle = kFolderBrowserTitle;
    info.ulFlags = 0;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(initialFolder);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    if (!chosen) return 2;
    char path[MAX_PATH] = "";
    const bool hasPath = SHGetPathFromIDListA(chosen, path) && path[0] != '\0';
    CoTaskMemFree(chosen);
    // A virtual folder (the computer, the network) has no path: keep the folder text as it was.
    if (!hasPath || std::strlen(path) >= size) return 2;
    std::memcpy(out, path, std::strlen(path) + 1);
    return 1;
}

SettingsDialog::SettingsDialog(HWND owner, const Settings& settings)
    : DialogBase(owner, IDD_SETTINGS), values(settings) {
    // The capture key's hot-key control is a common control: without its class the dialog
    // manager makes no dialog at all.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_HOTKEY_CLASS};
    InitCommonControlsEx(&classes);
}

void SettingsDialog::setNumber(int controlId, int32_t value) {
    SetDlgItemInt(dialog, controlId, static_cast<UINT>(value), TRUE);
}

void SettingsDialog::setChecked(int controlId, bool on) {
    CheckDlgButton(dialog, controlId, on ? BST_CHECKED : BST_UNCHECKED);
}

void SettingsDialog::setText(int controlId, const char* text, std::size_t maxBytes) {
    // What the record holds and no more, so that nothing typed is cut at OK.
    if (maxBytes) SendDlgItemMessageA(dialog, controlId, EM_LIMITTEXT, maxBytes, 0);
    SetDlgItemTextA(dialog, controlId, text);
}

std::string SettingsDialog::text(int controlId) const {
    char text[kTextBufferSize];
    if (GetDlgItemTextA(dialog, controlId, text, sizeof text) <= 0) text[0] = '\0';
    return text;
}

bool SettingsDialog::checked(int controlId) const { return IsDlgButtonChecked(dialog, controlId) == BST_CHECKED; }

void SettingsDialog::setHotKey(int controlId, uint16_t word) {
    SendDlgItemMessageA(dialog, controlId, HKM_SETHOTKEY, word, 0);
}

uint16_t SettingsDialog::hotKey(int controlId) const {
    return LOWORD(SendDlgItemMessageA(dialog, controlId, HKM_GETHOTKEY, 0, 0));
}

void SettingsDialog::enableKeyControl() {
    // Greyed alone still shows the key under Wine, as if it were set: blank it while なし holds.
    const bool none = checked(IDC_CAPTURE_KEY_NONE);
    const uint16_t shown = hotKey(IDC_CAPTURE_KEY);
    if (none && shown) keyBeforeNone = shown;
    if (none == (shown != 0)) setHotKey(IDC_CAPTURE_KEY, none ? 0 : keyBeforeNone);
    EnableWindow(GetDlgItem(dialog, IDC_CAPTURE_KEY), !none);
}

void SettingsDialog::init() {
    ShowInDialog(values, *this);
    enableKeyControl();
}

bool SettingsDialog::accept() {
    const CaptureKey chosen = ReadCaptureKey(*this, values.captureKey);
    std::string message;
    if (chosen == values.captureKey || !changeCaptureKey || changeCaptureKey(chosen, message)) return true;
    MessageBoxA(dialog, message.c_str(), "ZELKOVAR", MB_OK);
    ShowCaptureKey(values.captureKey, *this);
    enableKeyControl();
    return false;
}

void SettingsDialog::command(WPARAM wParam) {
    if (LOWORD(wParam) == IDC_CAPTURE_KEY_NONE) enableKeyControl();
    if (LOWORD(wParam) != IDC_BROWSE_FOLDER) return;
    // The browser starts at the folder as the field shows it now, typed changes included.
    const std::size_t maxBytes = Settings::kSaveFolderSize - 2;
    char typed[Settings::kSaveFolderSize];
    CopyText(typed, maxBytes + 1, text(IDC_SAVE_FOLDER).c_str());
    char chosen[MAX_PATH] = "";
    if (BrowseForFolder(dialog, typed, chosen, sizeof chosen) != 1) return;
    char folder[Settings::kSaveFolderSize];
    FolderTextOf(chosen, folder, sizeof folder);
    CopyText(typed, maxBytes + 1, folder);
    SetDlgItemTextA(dialog, IDC_SAVE_FOLDER, typed);
}

void SettingsDialog::end(bool) { ReadFromDialog(*this, values); }

}  // namespace zel
