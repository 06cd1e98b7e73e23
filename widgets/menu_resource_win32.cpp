#include "widgets/menu_resource_win32.h"

#include "shell/cp932.h"

namespace zel {

namespace {

// The menu resource has one level of nesting; a deeper tree (or a menu that holds itself) ends here.
constexpr int kMaxMenuDepth = 8;

void ReadEntries(HMENU menu, int depth, std::vector<MenuEntry>& out) {
    const int count = GetMenuItemCount(menu);
    if (count <= 0) return;
    out.reserve(size_t(count));
    for (int position = 0; position < count; ++position) {
        MenuEntry entry;
        char text[kMenuTextSize] = "";
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        if (!GetMenuItemInfoA(menu, UINT(position), TRUE, &info)) {
            out.push_back(std::move(entry));
            continue;
        }
        if (info.fType & MFT_SEPARATOR) {
            entry.kind = MenuEntry::Kind::Separator;
            out.push_back(std::move(entry));
            continue;
        }
        // A text cut at the buffer's end may end in half a double-byte character.
        TerminateText(text, sizeof text);
        entry.text = text;
        if (info.hSubMenu) {
            entry.kind = MenuEntry::Kind::Popup;
            if (depth < kMaxMenuDepth) ReadEntries(info.hSubMenu, depth + 1, entry.entries);
        } else {
            entry.id = int32_t(info.wID);
        }
        out.push_back(std::move(entry));
    }
}

}  // namespace

std::vector<MenuEntry> ReadMenuEntries(HMENU menu) {
    std::vector<MenuEntry> entries;
    if (menu) ReadEntries(menu, 0, entries);
    return entries;
}

}  // namespace zel
