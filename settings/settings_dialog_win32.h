// The settings dialog (resource 129): shows its Settings value in the controls at init and reads
// them back at the end, through the field tables' forms and limits; "..." opens the folder browser.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

#include "shell/dialog_base_win32.h"
#include "settings/settings.h"
#include "settings/settings_form.h"

namespace zel {

// "フォルダの選択" in code page 932 (the sources are UTF-8 and compiled without a conversion).
inline constexpr char kFolderBrowserTitle[] = "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x91\x49\x91\xF0";

// The shell's folder browser from the desktop, with initialFolder (may be null) selected at
// start. 1 with the chosen folder's path in out, 2 when cancelled or when the choice has no
// path in the file system (out is then untouched).
int BrowseForFolder(HWND owner, const char* initialFolder, char* out, std::size_t size);

class SettingsDialog : public DialogBase, private DialogControls {
public:
    // Owned by owner, from resource 129, editing a copy of settings.
    SettingsDialog(HWND owner, const Settings& settings);

    void init() override;
    void command(WPARAM wParam) override;
    // A capture key other than the one shown must be registered before OK ends the dialog; when
    // that fails the dialog says why, shows the old key again and stays open.
    bool accept() override;
    // Reads every control back into values, for OK and Cancel alike; only OK's are taken.
    void end(bool ok) override;

    Settings values;
    // Registers the chosen key (the old one released), or says in message why it could not.
    std::function<bool(CaptureKey chosen, std::string& message)> changeCaptureKey;

private:
    void setNumber(int controlId, int32_t value) override;
    void setChecked(int controlId, bool on) override;
    void setText(int controlId, const char* text, std::size_t maxBytes) override;
    std::string text(int controlId) const override;
    bool checked(int controlId) const override;
    void setHotKey(int controlId, uint16_t word) override;
    uint16_t hotKey(int controlId) const override;
    // The hot-key control is greyed while "なし" is checked.
    void enableKeyControl();
    // The key the control showed before なし blanked it; unticking なし brings it back.
    uint16_t keyBeforeNone = ControlWordOf(kDefaultCaptureKey);
};

}  // namespace zel
