// The program's own popup menu over the snapshot: the panel core's items, pointer logic and
// layout, drawn here with GDI, one panel per popup of the menu it was built from. It is also the
// check target of the menu's marks, which it mirrors into that menu for fixed mode's popup.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "shell/gdi_owner_win32.h"
#include "widgets/menu_panel_core.h"
#include "widgets/overlay_geometry.h"
#include "widgets/overlay_widget_win32.h"

namespace zel {

struct Settings;

inline constexpr const char* kMenuFontFace = "MS UI Gothic";
inline constexpr int kMenuFontHeight = 12;

class MenuPanel : public GeometryWidget<OverlayGeometry>, public MenuPanelCore {
public:
    MenuPanel();
    ~MenuPanel() override;

    // The base's place, then hidden and empty, the font, check icon 134, shadow strips of the
    // screen's size (a submenu can open anywhere) and the radio groups of the marks.
    void place(const OverlayOwner& owner) override;
    // The items of this popup, a submenu panel per nested popup, measured once with the font.
    void build(HMENU menu);
    void measure();
    // The panel, then the open submenu on top of it.
    void draw(HDC dc) override;
    // The panel's area and every submenu's that has been open; nothing while it stays hidden
    // (a paint asks only for what changed, and a hidden panel draws nothing either time).
    Rect dirtyRect() override {
        const bool shown = visible();
        const Rect dirty = MenuPanelCore::dirtyRect();
        const bool stayedHidden = !shown && !wasShown_;
        wasShown_ = shown;
        return stayedHidden ? Rect{} : dirty;
    }
    // For this panel and every submenu panel.
    void setShadow(bool on) override { setShadowWithSubmenus(on); }

    // Every mark from the settings: the current file type, the remembered depth or quality of
    // each type, the magnifier and the tray switch.
    void refreshMenuChecks(const Settings& settings);

    HMENU menu() const { return menu_; }
    HFONT font() const { return font_.get(); }

    OverlayGeometry& box() override { return geometry; }
    const OverlayGeometry& box() const override { return geometry; }

private:
    std::unique_ptr<MenuPanelCore> makeSubmenu(size_t position) override;
    // Only the check state of the entry with this command, anywhere under the menu.
    void mirrorCheck(int32_t id, bool on) override;
    void drawRow(HDC dc, const MenuRowLayout& row);

    LOGFONTA fontSpec_{};
    OwnedFont font_;
    OwnedIcon checkIcon_;
    HMENU menu_ = nullptr;  // the screen view's
    bool wasShown_ = true;  // so the first call, which covers the whole screen, is reported
};

}  // namespace zel
