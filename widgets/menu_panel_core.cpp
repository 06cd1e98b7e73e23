/*
 * Runs a popup menu as a tree of panels: it builds rows from entries, measures them, follows the
 * pointer and hands out a layout to draw. Each panel keeps its own rows, hovered identifier and
 * open row index, and passes pointer events to its open submenu before testing its own rows. Place
 * a panel before building it, since placing discards the rows, and build before opening it. After
 * a release, the choice is read from the hovered identifiers down the chain of open submenus.
 */
#include "widgets/menu_panel_core.h"

#include <algorithm>

namespace zel {

// For "Copy\tCtrl+C" this is "Copy"; without a tab it is the whole text. The view points into the
// item's text.
std::string_view MenuItem::label() const {
    const std::string_view t = text;
    return t.substr(0, t.find('\t'));
}

// Keeps the tab so that measuring counts its width too; accelerator() drops it for drawing.
std::string_view MenuItem::acceleratorWithTab() const {
    const std::string_view t = text;
    const size_t tab = t.find('\t');
    return tab == std::string_view::npos ? std::string_view() : t.substr(tab);
}

std::string_view MenuItem::accelerator() const {
    const std::string_view a = acceleratorWithTab();
    return a.empty() ? a : a.substr(1);
}

MenuPanelCore::~MenuPanelCore() = default;

void MenuPanelCore::placePanel(int32_t screenWidth, int32_t screenHeight) {
    OverlayGeometry& b = box();
    b.placeOnScreen(screenWidth, screenHeight);
    b.setVisible(false);
    freeItems();
    metrics_ = MenuMetrics{};
    hoveredId_ = 0;
}

void MenuPanelCore::build(std::span<const MenuEntry> entries, TextMeasurer& measurer) {
    int32_t submenuCount = 0;
    buildFrom(entries, measurer, submenuCount);
}

// The counter is shared by the whole recursion, so popup identifiers differ across the tree. A
// popup is numbered after its contents: if A holds B and C follows A, then B gets 1, A gets 2 and
// C gets 3, each times kSubmenuIdStep.
void MenuPanelCore::buildFrom(std::span<const MenuEntry> entries, TextMeasurer& measurer, int32_t& submenuCount) {
    freeItems();
    items_.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        MenuItem item;
        switch (e.kind) {
        case MenuEntry::Kind::Separator:
            item.text = kMenuTextUnreadable;
            break;
        case MenuEntry::Kind::Command:
            item.id = e.id;
            item.text = e.id == 0 ? std::string(kMenuTextUnreadable) : e.text;
            break;
        case MenuEntry::Kind::Popup:
            item.submenu = makeSubmenu(i);
            // Drops the popup's row altogether, so positions in items_ can fall behind those in
            // entries.
            if (!item.submenu) continue;
            item.submenu->buildFrom(e.entries, measurer, submenuCount);
            item.id = ++submenuCount * kSubmenuIdStep;
            item.text = e.text;
            break;
        }
        items_.push_back(std::move(item));
    }
    // Runs parallel to items_, so it is sized once the dropped popups are known.
    everOpen_.assign(items_.size(), false);
    measure(measurer);
}

void MenuPanelCore::measure(TextMeasurer& measurer) {
    MenuMetrics& m = metrics_;
    m.labelColumn = 0;
    m.rowWidth = 0;
    m.contentHeight = m.margin;
    // A row's width counts the label column as it stands after that row, but drawing puts every
    // accelerator at the final column: each is checked against it afterwards, so none sticks out.
    int32_t widestAccelerator = 0;
    for (const MenuItem& item : items_) {
        if (item.separator()) {
            m.contentHeight += kMenuSeparatorHeight;
            continue;
        }
        TextExtent label;
        // A failed measurement ends the loop, and the box is sized from what was counted so far.
        if (!measurer.measure(item.label(), label)) break;
        m.labelColumn = std::max(m.labelColumn, label.width + kMenuLabelGap);
        // One height serves all command and popup rows: the last label measured decides it for hit
        // testing and drawing.
        m.rowHeight = label.height + m.margin;
        m.contentHeight += m.rowHeight;
        int32_t rowWidth = m.labelColumn + label.width;
        if (const std::string_view accel = item.acceleratorWithTab(); !accel.empty()) {
            TextExtent size;
            if (!measurer.measure(accel, size)) break;
            rowWidth = m.labelColumn + size.width;
            widestAccelerator = std::max(widestAccelerator, size.width);
        }
        m.rowWidth = std::max(m.rowWidth, rowWidth);
    }
    // With a gap of 10, labels 40 and 100 wide and accelerators 60 and 20, the rows count 110 and
    // 130, but the final column 110 plus 60 needs 170.
    if (widestAccelerator > 0) m.rowWidth = std::max(m.rowWidth, m.labelColumn + widestAccelerator);
    box().setSize(m.rowWidth + 2 * m.margin + kMenuWidthExtra, m.contentHeight + 2);
}

void MenuPanelCore::openAt(int32_t px, int32_t py) {
    box().moveTo(px, py);
    box().setVisible(true);
}

// Finds the first row whose bottom edge lies below the pointer. Separators add height without
// being tested, so a pointer on one yields the next row down, and one in the top margin yields the
// first row. The box's outermost pixels and the space below the last row yield null.
const MenuItem* MenuPanelCore::itemAt(int32_t px, int32_t py) const {
    const OverlayGeometry& b = box();
    if (!b.visible) return nullptr;
    if (!(b.x < px && px < b.x + b.width && b.y < py && py < b.y + b.height)) return nullptr;
    int32_t t = b.y + metrics_.margin;
    for (const MenuItem& item : items_) {
        if (item.separator()) {
            t += kMenuSeparatorHeight;
            continue;
        }
        t += metrics_.rowHeight;
        if (t > py) return &item;
    }
    return nullptr;
}

// The row must have a submenu, as it is used unchecked. Opening the row that is already open just
// places its submenu again.
void MenuPanelCore::open(size_t index) {
    if (openIndex_ >= 0 && size_t(openIndex_) != index) closeOpen();
    openIndex_ = int32_t(index);
    MenuPanelCore& sub = *items_[index].submenu;
    // Placed now rather than only when drawn, so moves before the next paint test it where it
    // will be drawn.
    placeSubmenu(sub, rowTop(index));
    sub.box().setVisible(true);
}

void MenuPanelCore::closeOpen() {
    if (MenuPanelCore* sub = openSubmenu()) sub->box().setVisible(false);
    openIndex_ = -1;
}

// Closes the chain of open submenus from this panel down and forgets the hover, so a later
// chosenCommand finds nothing here.
void MenuPanelCore::close() {
    if (MenuPanelCore* sub = openSubmenu()) sub->close();
    openIndex_ = -1;
    hoveredId_ = 0;
    box().setVisible(false);
}

void MenuPanelCore::pointerMoved(int32_t px, int32_t py) {
    // The submenu goes first, so its own hover and open row are up to date before this panel
    // decides whether to keep it.
    if (MenuPanelCore* sub = openSubmenu()) sub->pointerMoved(px, py);
    // This panel's rows win where the submenu overlaps them. A row without a submenu closes
    // whichever one is open.
    if (const MenuItem* item = itemAt(px, py)) {
        hoveredId_ = item->id;
        if (item->submenu) {
            open(size_t(item - items_.data()));
        } else {
            closeOpen();
        }
        return;
    }
    hoveredId_ = 0;
    if (MenuPanelCore* sub = openSubmenu()) {
        // Only the open submenu's own rows keep it open; the parent reports their identifier.
        if (const MenuItem* subItem = sub->box().visible ? sub->itemAt(px, py) : nullptr) {
            hoveredId_ = subItem->id;
        } else {
            closeOpen();
        }
    }
}

void MenuPanelCore::pointerReleased(int32_t px, int32_t py) {
    if (MenuPanelCore* sub = openSubmenu()) sub->pointerReleased(px, py);
    const MenuItem* item = itemAt(px, py);
    // Zero for a release off this panel's rows, which lets chosenCommand look further down. The
    // open index is left alone, so the submenu can still be reached after hiding.
    hoveredId_ = item ? item->id : 0;
    // Only a release on a popup row keeps the panel up.
    if (!item || !item->submenu) box().setVisible(false);
}

// Takes the first nonzero hover from this panel downwards. A release on a popup row gives that
// popup's identifier, and one off all rows gives 0, so the caller must tell these from commands.
int32_t MenuPanelCore::chosenCommand() const {
    const MenuPanelCore* panel = this;
    while (panel->hoveredId_ == 0 && panel->openSubmenu()) panel = panel->openSubmenu();
    return panel->hoveredId_;
}

int32_t MenuPanelCore::chooseAt(int32_t px, int32_t py) {
    pointerReleased(px, py);
    return chosenCommand();
}

// Searches depth first: a popup's contents are looked through before its own identifier is
// compared.
const MenuItem* MenuPanelCore::findItem(int32_t id) const {
    for (const MenuItem& item : items_) {
        if (item.submenu) {
            if (const MenuItem* found = item.submenu->findItem(id)) return found;
        }
        if (item.id == id) return &item;
    }
    return nullptr;
}

MenuItem* MenuPanelCore::findItem(int32_t id) {
    // Casting const away is allowed because the items belong to this non-const panel.
    return const_cast<MenuItem*>(static_cast<const MenuPanelCore*>(this)->findItem(id));
}

bool MenuPanelCore::setItemCheck(int32_t id, bool on) {
    MenuItem* item = findItem(id);
    if (!item) return false;
    item->checked = on;
    return true;
}

void MenuPanelCore::setCheck(int32_t id, bool on) {
    // An identifier that is not in this menu is not mirrored.
    if (setItemCheck(id, on)) mirrorCheck(id, on);
}

Rect MenuPanelCore::dirtyRect() {
    // The base's own rule, also when the widget that holds the box overrides dirtyRect with this.
    OverlayGeometry& b = box();
    Rect dirty = b.OverlayGeometry::dirtyRect();
    // The mark stays until the rows are freed, so a submenu that has closed is still asked and the
    // area it covered can be repainted. Only rows opened before are marked, so each has a submenu
    // to ask.
    if (openIndex_ >= 0) everOpen_[size_t(openIndex_)] = true;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (everOpen_[i]) dirty = Union(dirty, items_[i].submenu->dirtyRect());
    }
    return dirty;
}

void MenuPanelCore::setShadowWithSubmenus(bool on) {
    box().setShadow(on);
    for (MenuItem& item : items_) {
        if (item.submenu) item.submenu->setShadowWithSubmenus(on);
    }
}

void MenuPanelCore::setScreenSizeWithSubmenus(int32_t screenWidth, int32_t screenHeight) {
    // Submenus need the size as well, because placeSubmenu tests against the submenu's own screen
    // width.
    box().setScreenSize(screenWidth, screenHeight);
    for (MenuItem& item : items_) {
        if (item.submenu) item.submenu->setScreenSizeWithSubmenus(screenWidth, screenHeight);
    }
}

void MenuPanelCore::freeItems() {
    items_.clear();
    everOpen_.clear();
    // The index refers to items_, so it must not outlive the rows.
    openIndex_ = -1;
}

int32_t MenuPanelCore::rowTop(size_t index) const {
    // Starts and advances as layout() does, so a submenu placed on opening stays put when drawn.
    int32_t top = box().y + 1 + metrics_.margin;
    for (size_t i = 0; i < index; ++i) top += items_[i].separator() ? kMenuSeparatorHeight : metrics_.rowHeight;
    return top;
}

void MenuPanelCore::placeSubmenu(MenuPanelCore& submenu, int32_t top) const {
    const OverlayGeometry& b = box();
    OverlayGeometry& s = submenu.box();
    const int32_t right = b.x + b.width - kMenuSubmenuOverlap;
    // Opens to the right only if it ends short of the screen edge, otherwise to the left,
    // overlapping this panel by 3 pixels. On an 800 wide screen with right at 700, a width of 150
    // would reach 850, so with b.x at 500 it goes to 353 and ends at 503.
    const int32_t sx = right + s.width < s.screenWidth ? right : b.x + 3 - s.width;
    s.moveTo(sx, top - 4);
}

// Not const, because it places the open submenu again and so keeps it beside a panel that has
// moved. The rows point into items_ and are valid until the next build or placePanel.
MenuLayout MenuPanelCore::layout() {
    MenuLayout out;
    const OverlayGeometry& b = box();
    if (!b.visible) return out;
    const int32_t x = b.x, y = b.y, w = b.width, h = b.height;
    const MenuMetrics& m = metrics_;
    out.visible = true;
    out.content = RectFromSize(x, y, w, h);
    out.background = RectFromSize(x + 1, y + 1, w - 2, h - 2);
    out.iconColumn = RectFromSize(x + 1, y + 1, kMenuIconColumn, m.contentHeight);
    out.rows.reserve(items_.size());
    const int32_t textX = x + 1 + m.margin + kMenuIconColumn;
    int32_t top = y + 1 + m.margin;
    for (size_t i = 0; i < items_.size(); ++i) {
        const MenuItem& item = items_[i];
        MenuRowLayout row;
        row.item = &item;
        if (item.separator()) {
            row.separator = true;
            row.lineLeft = textX;
            row.lineRight = x + 1 + w - m.margin;
            row.lineY = top;
            out.rows.push_back(row);
            top += kMenuSeparatorHeight;
            continue;
        }
        const bool isOpen = openIndex_ == int32_t(i);
        // An open popup row stays highlighted while the pointer is in its submenu.
        row.highlighted = hoveredId_ == item.id || isOpen;
        if (row.highlighted) {
            // The frame surrounds the fill by one pixel: with top 50 and row height 16 it covers
            // 47 to 64, the fill 48 to 63.
            row.hoverFrame = RectFromSize(x + 2, top - 3, w - 4, m.rowHeight + 2);
            row.hoverFill = RectFromSize(x + 3, top - 2, w - 6, m.rowHeight);
            row.textColor = kMenuHighlightTextColor;
            row.backColor = kMenuHighlightBackColor;
            if (isOpen) placeSubmenu(*item.submenu, top);
        }
        row.textY = top;
        row.labelX = textX;
        row.acceleratorX = textX + m.labelColumn;
        row.label = item.label();
        row.accelerator = item.accelerator();
        row.checked = item.checked;
        row.checkX = x + 4;
        row.checkY = top - 1;
        out.rows.push_back(row);
        top += m.rowHeight;
    }
    out.submenu = openSubmenu();
    return out;
}

}  // namespace zel
