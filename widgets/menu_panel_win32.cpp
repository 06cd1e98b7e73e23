/*
 * Gives the menu core its Win32 side: a font and display DC to measure with, the system menu to
 * read entries from and mirror checks into, and GDI painting. place has to run before build, which
 * measures with the font created there. draw asks the core for a layout, paints it from back to
 * front and then repeats this for the open submenu.
 */
#include "widgets/menu_panel_win32.h"

#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "shell/draw_helpers_win32.h"
#include "widgets/check_target.h"
#include "widgets/menu_resource_win32.h"
#include "widgets/text_measurer_win32.h"

namespace zel {

// Hidden from construction on, so a draw before place gets an empty layout and paints nothing.
MenuPanel::MenuPanel() { geometry.visible = 0; }

MenuPanel::~MenuPanel() = default;

void MenuPanel::place(const OverlayOwner& owner) {
    GeometryWidget::place(owner);
    placePanel(owner.screenWidth, owner.screenHeight);
    InitLogFont(&fontSpec_, kMenuFontFace, kMenuFontHeight);
    font_.reset(CreateFontIndirectA(&fontSpec_));
    checkIcon_.reset(static_cast<HICON>(LoadImageA(AppInstance(), MAKEINTRESOURCEA(IDI_CHECK), IMAGE_ICON,
                                                   kMenuCheckIconSize, kMenuCheckIconSize, 0)));
    makeShadowStrips(owner.screenWidth, owner.screenHeight);
    RegisterMenuGroups(*this, kMenuCheckIds);
}

void MenuPanel::build(HMENU menu) {
    // Set before the core builds, because makeSubmenu looks nested popups up in menu_. The handle
    // is kept for later check marks.
    menu_ = menu;
    const std::vector<MenuEntry> entries = ReadMenuEntries(menu);
    GdiTextMeasurer measurer(owner().displayDC, font_.get());
    // The same measurer goes down the tree, so submenus are measured with this panel's font.
    MenuPanelCore::build(entries, measurer);
}

// Covers this panel's rows only; submenu panels keep their sizes.
void MenuPanel::measure() {
    GdiTextMeasurer measurer(owner().displayDC, font_.get());
    MenuPanelCore::measure(measurer);
}

std::unique_ptr<MenuPanelCore> MenuPanel::makeSubmenu(size_t position) {
    auto sub = std::make_unique<MenuPanel>();
    sub->place(owner());
    // The entries are read one per menu position, so the index fits GetSubMenu directly. The new
    // panel needs its own menu_ before its entries are built, for popups nested deeper.
    sub->menu_ = GetSubMenu(menu_, int(position));
    sub->setShadowWithSubmenus(geometry.shadow != 0);
    return sub;
}

void MenuPanel::mirrorCheck(int32_t id, bool on) {
    if (menu_) CheckMenuItem(menu_, UINT(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MenuPanel::refreshMenuChecks(const Settings& settings) {
    RefreshMenuChecks(*this, MenuMarkValues::From(settings), kMenuCheckIds);
}

void MenuPanel::draw(HDC dc) {
    // Also moves the open submenu beside its row, so it must come before that submenu is drawn.
    const MenuLayout layout = MenuPanelCore::layout();
    if (!layout.visible) return;
    const Rect& c = layout.content;
    castShadow(dc, c.left, c.top, c.width(), c.height());
    // The pen outlives the saved state, which deselects it before it is deleted.
    const GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, kMenuLineColor));
    {
        SavedDCState saved(dc);
        SelectObject(dc, pen.get());
        SelectObject(dc, font_.get());
        const Rect& b = layout.background;
        FillRectColor(dc, b.left, b.top, b.width(), b.height(), kMenuBackColor);
        const Rect& icons = layout.iconColumn;
        FillRectColor(dc, icons.left, icons.top, icons.width(), icons.height(), kMenuLineColor);
        // Each text fills its own cell with the row's back colour, which is why highlighted rows
        // carry the highlight colour there.
        SetBkMode(dc, OPAQUE);
        for (const MenuRowLayout& row : layout.rows) drawRow(dc, row);
        FrameRectColor(dc, c.left, c.top, c.width(), c.height(), kMenuFrameColor);
    }
    // Each submenu panel comes from makeSubmenu, which creates a MenuPanel, so the downcast holds.
    if (layout.submenu) static_cast<MenuPanel*>(layout.submenu)->draw(dc);
}

// Relies on the pen, font and opaque mode that draw has set in the DC. The highlight goes first,
// as its fill would cover the text.
void MenuPanel::drawRow(HDC dc, const MenuRowLayout& row) {
    if (row.separator) {
        MoveToEx(dc, row.lineLeft, row.lineY, nullptr);
        LineTo(dc, row.lineRight, row.lineY);
        return;
    }
    if (row.highlighted) {
        const Rect& f = row.hoverFrame;
        FrameRectColor(dc, f.left, f.top, f.width(), f.height(), kMenuHoverFrameColor);
        const Rect& h = row.hoverFill;
        FillRectColor(dc, h.left, h.top, h.width(), h.height(), kMenuHighlightBackColor);
    }
    SetTextColor(dc, row.textColor);
    SetBkColor(dc, row.backColor);
    TextOutA(dc, row.labelX, row.textY, row.label.data(), int(row.label.size()));
    if (!row.accelerator.empty())
        TextOutA(dc, row.acceleratorX, row.textY, row.accelerator.data(), int(row.accelerator.size()));
    if (row.checked && checkIcon_)
        DrawIconEx(dc, row.checkX, row.checkY, checkIcon_.get(), kMenuCheckIconSize, kMenuCheckIconSize, 0, nullptr,
                   DI_NORMAL);
}

}  // namespace zel
