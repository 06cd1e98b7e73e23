// The settings dialog (resource 129): moves the working copy's values into the controls at init
// and back at the end, through the copy's limits; "..." opens the folder browser.
#pragma once

#include <windows.h>

#include <cstddef>

#include "shell/dialog_base_win32.h"
#include "settings/settings.h"
#include "settings/settings_copy.h"

namespace zel {

// "フォルダの選択" in code page 932 (the sources are UTF-8 and compiled without a conversion).
inline constexpr char kFolderBrowserTitle[] = "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x91\x49\x91\xF0";

// The shell's folder browser from the desktop, with initialFolder (may be null) selected at
// start. 1 with the chosen folder's path in out, 2 when cancelled or when the choice has no
// path in the file system (out is then untouched).
int BrowseForFolder(HWND owner, const char* initialFolder, char* out, std::size_t size);

class SettingsDialog : public DialogBase {
public:
    // Owned by owner, from resource 129, with the copy taken from settings.
    SettingsDialog(HWND owner, const Settings& settings);

    void init() override;
    void command(WPARAM wParam) override;
    // Reads every control back into the copy, for OK and Cancel alike; only OK's copy is used.
    void end(bool ok) override;

    SettingsCopy copy;

private:
    void readText(int controlId, char* out, std::size_t size) const;
};

}  // namespace zel
