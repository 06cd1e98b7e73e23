// The command table: every command identifier, the action it runs, the case of the command
// handler that takes it and whether the menu check marks are refreshed afterwards.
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

// The handler's cases, tried in this order; the first that holds the identifier ends it.
enum class CommandCase {
    SettingsDialog = 1,
    WindowState = 2,     // magnifier, clear, tray, back from tray, fix window
    SaveOrOpen = 3,
    Copy = 4,
    Format = 5,
    ExitOrMinimize = 6,  // handed to the exit-and-minimize routine
};

struct CommandEntry {
    uint16_t id;
    CommandAction action;
    CommandCase group;
    bool refreshMarks;  // the value the case throws: 1 asks for the check-mark refresh
    FormatCode format = 0;  // SetFormat and SaveSequentialAs
    bool full = false;      // SetFormat full (true) or keep (false)
};

// In the handler's case order.
std::span<const CommandEntry> CommandTable();

// The entry of an identifier; null for one the program does not know (it is ignored).
const CommandEntry* FindCommand(uint16_t id);

}  // namespace zel
