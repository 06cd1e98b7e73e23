#include "settings/settings_dialog_win32.h"

#include <shlobj.h>

#include <cstring>

#include "resources/resource_ids.h"
#include "settings/settings_dialog_ids.h"

namespace zel {
namespace {

constexpr int kPanelButtonFirst = IDC_PANEL_BUTTON0;
constexpr int kCornerFirst = IDC_CORNER_TOP_LEFT;
constexpr int kCornerLast = IDC_CORNER_BOTTOM_RIGHT;
// Room for any text a user types or pastes; the copy cuts it to what the record holds.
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

void Check(HWND dialog, int id, int32_t flag) { CheckDlgButton(dialog, id, flag ? BST_CHECKED : BST_UNCHECKED); }

int32_t Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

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

SettingsDialog::SettingsDialog(HWND owner, const Settings& settings) : DialogBase(owner, IDD_SETTINGS) {
    copy.takeFrom(settings);
}

void SettingsDialog::readText(int controlId, char* out, std::size_t size) const {
    if (GetDlgItemTextA(dialog, controlId, out, static_cast<int>(size)) <= 0) out[0] = '\0';
}

void SettingsDialog::init() {
    for (std::size_t i = 0; i < Settings::kPanelButtonCount; ++i) {
        Check(dialog, kPanelButtonFirst + static_cast<int>(i), copy.panelButtons[i]);
    }
    if (copy.panelCorner >= 1 && copy.panelCorner <= 4) {
        CheckRadioButton(dialog, kCornerFirst, kCornerLast, kCornerFirst - 1 + copy.panelCorner);
    }
    for (const NumberField& f : kNumberFields) SetDlgItemInt(dialog, f.controlId, static_cast<UINT>(f.field(copy)), TRUE);
    for (const FlagField& f : kFlagFields) Check(dialog, f.controlId, copy.*f.field);
    // What the record holds and no more, so that nothing typed is cut at OK.
    SendDlgItemMessageA(dialog, IDC_SEQUENCE_NAME, EM_LIMITTEXT, SettingsCopy::kNameMaxBytes, 0);
    SendDlgItemMessageA(dialog, IDC_SAVE_FOLDER, EM_LIMITTEXT, SettingsCopy::kFolderMaxBytes, 0);
    SetDlgItemTextA(dialog, IDC_SEQUENCE_NAME, copy.name);
    SetDlgItemTextA(dialog, IDC_SAVE_FOLDER, copy.folder);
    SetDlgItemTextA(dialog, IDC_VERSION, copy.version);
}

void SettingsDialog::command(WPARAM wParam) {
    if (LOWORD(wParam) != IDC_BROWSE_FOLDER) return;
    // The browser starts at the folder as the field shows it now, typed changes included.
    char typed[kTextBufferSize];
    readText(IDC_SAVE_FOLDER, typed, sizeof typed);
    copy.setFolder(typed);
    char chosen[MAX_PATH] = "";
    if (BrowseForFolder(dialog, copy.folder, chosen, sizeof chosen) != 1) return;
    char folder[SettingsCopy::kFolderSize];
    FolderTextOf(chosen, folder, sizeof folder);
    copy.setFolder(folder);
    SetDlgItemTextA(dialog, IDC_SAVE_FOLDER, copy.folder);
}

void SettingsDialog::end(bool ok) {
    for (std::size_t i = 0; i < Settings::kPanelButtonCount; ++i) {
        copy.panelButtons[i] = Checked(dialog, kPanelButtonFirst + static_cast<int>(i));
    }
    char text[kTextBufferSize];
    for (const NumberField& f : kNumberFields) {
        readText(f.controlId, text, kNumberTextChars + 1);
        f.field(copy) = DialogNumber(text);
    }
    copy.limit();
    bool corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = Checked(dialog, kCornerFirst + i) != 0;
    copy.panelCorner = CornerOf(corners, copy.panelCorner);
    for (const FlagField& f : kFlagFields) copy.*f.field = Checked(dialog, f.controlId);
    readText(IDC_SEQUENCE_NAME, text, sizeof text);
    copy.setName(text);
    readText(IDC_SAVE_FOLDER, text, sizeof text);
    copy.setFolder(text);
}

}  // namespace zel
