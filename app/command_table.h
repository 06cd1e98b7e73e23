// The command table: every command identifier, the action it runs and whether the menu check
// marks are refreshed afterwards. OnCommand looks the identifier up, runs the action and refreshes.
#pragma once

#include <cstdint>
#include <span>

#include "settings/format_code.h"

namespace zel {

enum class CommandAction {
    SettingsDialog,
    ToggleMagnifier,
    ClearSelection,
    ToggleTray,
    BackFromTray,
    FixWindow,
    SaveSequential,
    SaveAs,
    OpenFolder,
    OpenLastImage,
    SaveSequentialAs,  // SetFormat (keep) with the entry's format, then the sequential save
    Copy,
    CopyReduced,
    SetFormat,
    Exit,
    Minimize,
};

struct CommandEntry {
    uint16_t id;
    CommandAction action;
    bool refreshMarks;      // the menu's check marks are refreshed after the action
    FormatCode format = 0;  // SetFormat and SaveSequentialAs
    bool full = false;      // SetFormat full (true) or keep (false)
};

std::span<const CommandEntry> CommandTable();

// The entry of an identifier; null for one the program does not know (it is ignored).
const CommandEntry* FindCommand(uint16_t id);

// Whether a WM_COMMAND's wParam that arrives while the program's menu is open only closes it: the
// exit accelerator of the Esc key (Ctrl+Q, the same command, still exits).
bool ClosesMenuOnly(uintptr_t wParam, bool escapeDown);

}  // namespace zel
