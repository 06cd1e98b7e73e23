// The menu panel's two links to the window system: the entries of a popup menu as the menu holds
// them, and the sizes of texts in the panel's font.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "shell/gdi_owner_win32.h"
#include "widgets/menu_panel_core.h"

namespace zel {

// Texts longer than this (terminator included) are cut on a whole character.
inline constexpr int kMenuTextSize = 256;

// The entries of the popup in position order, nested popups with their own entries. An entry
// whose record cannot be read becomes one without identifier, which the panel draws as a separator.
std::vector<MenuEntry> ReadMenuEntries(HMENU menu);

// Measures on a screen DC with the font selected, from construction to destruction.
class MenuTextMeasurer final : public TextMeasurer {
public:
    explicit MenuTextMeasurer(HFONT font);
    MenuTextMeasurer(const MenuTextMeasurer&) = delete;
    MenuTextMeasurer& operator=(const MenuTextMeasurer&) = delete;

    std::optional<TextSize> measure(std::string_view text) override;

private:
    struct ScreenDC {
        HDC dc = GetDC(nullptr);
        ScreenDC() = default;
        ScreenDC(const ScreenDC&) = delete;
        ScreenDC& operator=(const ScreenDC&) = delete;
        ~ScreenDC() {
            if (dc) ReleaseDC(nullptr, dc);
        }
    };
    // The DC before the select, so the font is put back before the DC is released.
    ScreenDC screen_;
    ScopedSelect font_;
};

}  // namespace zel
