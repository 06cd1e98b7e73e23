// The menus of the resource script, read as the resource compiler would, so the menu panel's
// tests build from the very menu the program carries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/menu_panel_core.h"

namespace zel::test {

using Defines = std::map<std::string, int32_t, std::less<>>;

// "#define NAME number" lines.
Defines ParseDefines(std::string_view header);

// The popups of the MENU resource whose name resolves to menuId; texts as written (UTF-8 in our
// script), with the script's escapes decoded. nullopt with a reason in error when it cannot be read.
std::optional<std::vector<MenuEntry>> ParseMenuScript(std::string_view script, const Defines& defines, int32_t menuId,
                                                      std::string& error);

// A file of the source tree, by its path from the top; empty when it cannot be read.
std::string ReadSourceFile(const char* relativePath);

// Menu menuId of resources/zelkovar.rc with the identifiers of the headers it includes; records a
// test failure and returns nothing when it cannot be read.
std::vector<MenuEntry> ProgramMenu(int32_t menuId);

}  // namespace zel::test
