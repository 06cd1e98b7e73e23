// The entries of a popup menu as the window system's menu holds them, for the menu panel.
#pragma once

#include <windows.h>

#include <vector>

#include "widgets/menu_panel_core.h"

namespace zel {

// Texts longer than this (terminator included) are cut on a whole character.
inline constexpr int kMenuTextSize = 256;

// The entries of the popup in position order, nested popups with their own entries. An entry
// whose record cannot be read becomes one without identifier, which the panel draws as a separator.
std::vector<MenuEntry> ReadMenuEntries(HMENU menu);

}  // namespace zel
