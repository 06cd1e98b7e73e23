// The program's own popup menu without its GDI side: the items built from a popup of the menu
// resource, their measurement through a text-measuring interface, the positions drawing uses, the
// hit test, the pointer logic that highlights items and opens submenus, the chosen command and
// the repaint areas. The Win32 MenuPanel reads the menu, measures with its font, draws the layout
// this hands it and calls it for every decision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/rect.h"
#include "widgets/check_target.h"
#include "widgets/overlay_geometry.h"
#include "widgets/text_measurer.h"

namespace zel {

// One entry of a popup menu as the menu resource holds it.
struct MenuEntry {
    enum class Kind : uint8_t { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int32_t id = 0;                  // Command only; the panel picks the identifier of a Popup
    std::string text;                // cp932; a tab separates the accelerator text
    std::vector<MenuEntry> entries;  // Popup only
};

// Layout, in pixels.
inline constexpr int32_t kMenuMargin = 4;
inline constexpr int32_t kMenuSeparatorHeight = 8;
inline constexpr int32_t kMenuIconColumn = 20;
inline constexpr int32_t kMenuLabelGap = 8;         // the accelerator column starts this far past the widest label
inline constexpr int32_t kMenuWidthExtra = 22;      // content width = row width + 2 margins + this
inline constexpr int32_t kMenuSubmenuOverlap = 5;   // a submenu on the right covers its parent's edge by this
inline constexpr int32_t kMenuCheckIconSize = 14;

// Colours, 0x00BBGGRR.
inline constexpr uint32_t kMenuBackColor = 0x00FFFFFF;
inline constexpr uint32_t kMenuHighlightBackColor = 0x00AAEEFF;  // RGB(255, 238, 170)
inline constexpr uint32_t kMenuTextColor = 0x00000000;
inline constexpr uint32_t kMenuHighlightTextColor = 0x00000000;
inline constexpr uint32_t kMenuHoverFrameColor = 0x0099CCEE;     // RGB(238, 204, 153)
inline constexpr uint32_t kMenuLineColor = 0x00CCCCCC;           // separators and the icon column
inline constexpr uint32_t kMenuFrameColor = 0x00000000;

// Shown for an entry whose text is never drawn (separators and entries without an identifier).
inline constexpr std::string_view kMenuTextUnreadable = "< CANNOT READ >";

// The entry of a nested popup reports n << 16 for the n-th popup built in the tree: nonzero, so
// it is no separator; distinct, so two such rows never highlight together; and with the low 16
// bits clear, so the release handler runs nothing for it while it runs every command.
inline constexpr int32_t kSubmenuIdStep = 0x10000;

// The release handler runs a chosen identifier only when its low 16 bits are set.
constexpr bool IsRunnableCommand(int32_t id) { return (id & 0xFFFF) != 0; }

class MenuPanelCore;

struct MenuItem {
    std::string text;
    int32_t id = 0;  // 0: separator, whatever the text
    bool checked = false;
    std::unique_ptr<MenuPanelCore> submenu;

    bool separator() const { return id == 0; }
    // The text up to the first tab, or all of it (a tab is never the second byte of a cp932
    // character).
    std::string_view label() const;
    // From the first tab to the end, tab included: what the row's width counts; empty without one.
    std::string_view acceleratorWithTab() const;
    // After the first tab: what the accelerator column shows.
    std::string_view accelerator() const;
};

struct MenuMetrics {
    int32_t rowHeight = 0;      // text height + margin
    int32_t margin = kMenuMargin;
    int32_t rowWidth = 0;       // widest row
    int32_t contentHeight = 0;  // margin plus every row and separator
    int32_t labelColumn = 0;    // widest label + kMenuLabelGap
};

// Where drawing puts one entry; screen pixels.
struct MenuRowLayout {
    const MenuItem* item = nullptr;
    bool separator = false;
    // Separator: a line from (lineLeft, lineY) to lineRight, the end point not drawn.
    int32_t lineLeft = 0;
    int32_t lineRight = 0;
    int32_t lineY = 0;
    // Other rows.
    bool highlighted = false;
    Rect hoverFrame;  // 1-pixel frame, highlighted rows only
    Rect hoverFill;
    uint32_t textColor = kMenuTextColor;
    uint32_t backColor = kMenuBackColor;  // behind the texts (opaque)
    int32_t textY = 0;
    int32_t labelX = 0;
    int32_t acceleratorX = 0;
    std::string_view label;
    std::string_view accelerator;  // nothing drawn when empty
    bool checked = false;
    int32_t checkX = 0;  // the check icon, kMenuCheckIconSize square
    int32_t checkY = 0;
};

struct MenuLayout {
    bool visible = false;  // nothing else is set for a hidden panel
    Rect content;          // the 1-pixel black frame runs along its inside edge
    Rect background;
    Rect iconColumn;       // filled with kMenuLineColor
    std::vector<MenuRowLayout> rows;
    // Drawn after this panel, so it lies on top; null when no submenu is open.
    MenuPanelCore* submenu = nullptr;
};

// The check marks are the items' own (setCheck); the window system's menu that fixed mode shows
// gets each mark through mirrorCheck.
class MenuPanelCore : public CheckTarget {
public:
    MenuPanelCore() = default;
    MenuPanelCore(const MenuPanelCore&) = delete;
    MenuPanelCore& operator=(const MenuPanelCore&) = delete;
    virtual ~MenuPanelCore();

    // The panel's position, size and visibility (the widget base of the Win32 panel).
    virtual OverlayGeometry& box() = 0;
    virtual const OverlayGeometry& box() const = 0;
    // A new panel for the nested popup at this position of the entries being built, already
    // placed on the same screen; null skips the entry.
    virtual std::unique_ptr<MenuPanelCore> makeSubmenu(size_t position) = 0;
    // The mark of an item that exists, for the window system's menu the panel was built from.
    virtual void mirrorCheck(int32_t id, bool on) = 0;

    // The item's mark, mirrored; nothing at all for an identifier without an item. Called on the
    // top panel it reaches the submenus' items too.
    void setCheck(int32_t id, bool on) final;

    // The core half of place: position, size and repaint area reset (the first repaint covers the
    // screen), hidden, no items, nothing hovered or open.
    void placePanel(int32_t screenWidth, int32_t screenHeight);
    // Replaces the items by the entries (a panel per nested popup) and measures them.
    void build(std::span<const MenuEntry> entries, TextMeasurer& measurer);
    // Label column, row height and width, content height, and the panel's size; the edge rule
    // follows. Stops at the first text that cannot be measured and keeps what it reached.
    void measure(TextMeasurer& measurer);

    // The right click: top-left corner at the pointer, flipped left of or above it when the panel
    // does not fit, and shown. Highlight and open submenu stay until the first move.
    void openAt(int32_t px, int32_t py);

    // The item under the point, never a separator (a point on one belongs to the item below);
    // strictly inside the content box, and only while shown.
    const MenuItem* itemAt(int32_t px, int32_t py) const;
    void pointerMoved(int32_t px, int32_t py);
    void pointerReleased(int32_t px, int32_t py);
    // What a release chose: the highlighted identifier, looked for down the open submenus while
    // a panel has none; 0 for nothing.
    int32_t chosenCommand() const;
    // A left or right release while open: pointerReleased, then chosenCommand. The handler runs
    // the result after the release when IsRunnableCommand holds.
    int32_t chooseAt(int32_t px, int32_t py);
    bool isOpen() const { return box().visible != 0; }
    // Hidden with its submenus, nothing highlighted: a command from a key or Esc ends the menu.
    void close();

    // Anywhere in the tree: each item's submenu is searched before the item itself.
    MenuItem* findItem(int32_t id);
    const MenuItem* findItem(int32_t id) const;
    // setCheck without the mirror: false, and nothing changed, without such an item.
    bool setItemCheck(int32_t id, bool on);

    // This panel's area, widened by every submenu that has been open at a call before or now.
    Rect dirtyRect();
    void freeItems();

    // Positions for drawing; places the open submenu beside its row as drawing requires.
    MenuLayout layout();

    // The shadow setting for this panel and every submenu panel, so none keeps a shadow the
    // setting has turned off; positions stay.
    void setShadowWithSubmenus(bool on);
    void setScreenSizeWithSubmenus(int32_t screenWidth, int32_t screenHeight);

    const std::vector<MenuItem>& items() const { return items_; }
    const MenuMetrics& metrics() const { return metrics_; }
    int32_t hoveredId() const { return hoveredId_; }
    const MenuItem* openItem() const { return openIndex_ < 0 ? nullptr : &items_[size_t(openIndex_)]; }
    MenuPanelCore* openSubmenu() const { return openIndex_ < 0 ? nullptr : items_[size_t(openIndex_)].submenu.get(); }

private:
    void buildFrom(std::span<const MenuEntry> entries, TextMeasurer& measurer, int32_t& submenuCount);
    // The row top drawing uses for the item at this index.
    int32_t rowTop(size_t index) const;
    void placeSubmenu(MenuPanelCore& submenu, int32_t top) const;
    void open(size_t index);
    void closeOpen();

    std::vector<MenuItem> items_;
    // Per item: its submenu's area joins every later repaint area (a closed one must be erased).
    std::vector<bool> everOpen_;
    MenuMetrics metrics_;
    int32_t hoveredId_ = 0;
    int32_t openIndex_ = -1;
};

}  // namespace zel
