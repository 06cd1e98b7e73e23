// The overlay widgets as the handlers see them: each is an overlay of the screen view's list,
// and the operations that tie several of them to the selection and the settings (the magnifier's
// positioning, the labels' shows and countdowns) live here, above the screen view.
#pragma once

#include <windows.h>

#include <string_view>

#include "screen/overlay_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/settings.h"
#include "shell/gdi_owner_win32.h"
#include "shell/rect.h"
#include "widgets/info_label_win32.h"
#include "widgets/magnifier_win32.h"
#include "widgets/menu_panel_win32.h"
#include "widgets/tool_panel_win32.h"

namespace zel {

// An overlay drawn only while fixed mode is off; its repaint area is asked for all the same, so
// it is cleared when fixed mode starts.
class UnlessFixed : public Overlay {
public:
    explicit UnlessFixed(Overlay& inner) : inner_(inner) {}
    void link(const bool* fixed) { fixed_ = fixed; }
    bool visible() const override { return !(fixed_ && *fixed_) && inner_.visible(); }
    Rect dirtyRect() override { return inner_.dirtyRect(); }
    void draw(HDC dc) override { inner_.draw(dc); }

private:
    Overlay& inner_;
    const bool* fixed_ = nullptr;
};

// The outline of the magnifier's source square on the frozen picture, black inside white, while
// magnifierSnap is on and no tool button is hovered (in fixed mode too).
class SourceOutline : public Overlay {
public:
    SourceOutline(Magnifier& magnifier, const ToolPanel& panel) : magnifier_(magnifier), panel_(panel) {}
    void link(const Settings* settings) { settings_ = settings; }
    bool visible() const override;
    Rect dirtyRect() override { return magnifier_.geometry.sourceDirtyRect(); }
    void draw(HDC dc) override;

private:
    Magnifier& magnifier_;
    const ToolPanel& panel_;
    const Settings* settings_ = nullptr;
};

// The five widgets. They are constructed in the order below; they are drawn as: tool panel,
// magnifier, notice label, source outline, pointer label, menu panel (later ones on top).
struct OverlayWidgets {
private:
    // The program's menu (resource 125: the command menu and the tray's) and the labels' font, made
    // by init; declared first, so they outlive the widgets that use them.
    OwnedMenu menu_;
    OwnedFont labelFont_;

public:
    Magnifier magnifier;
    ToolPanel toolPanel;
    InfoLabel pointerLabel;
    InfoLabel noticeLabel;
    MenuPanel menuPanel;

    OverlayWidgets() = default;
    OverlayWidgets(const OverlayWidgets&) = delete;
    OverlayWidgets& operator=(const OverlayWidgets&) = delete;

    // After the screen view's Init: each widget placed on it, linked and sized from the settings
    // (the record outlives the widgets' use of it), then the shadow as drawShadow decides.
    void init(ScreenView& view, const Settings& settings, HINSTANCE instance);
    HMENU menu() const { return menu_.get(); }
    HFONT labelFont() const { return labelFont_.get(); }
    void releaseMenuAndFont();
    // After the settings changed: sizes, button set, visibility and shadows again; positions stay.
    void applySettings(const Settings& settings);
    // Puts them into the screen view's list in drawing order.
    void attach(ScreenView& view);
    // After the screen view took a monitor of another size: every edge rule keeps to that size.
    void fitScreen(const ScreenView& view);

    // Follows the pointer, or centres on the selection's corner (keyboard, snapping, dragging).
    void positionMagnifier(int px, int py, bool dragging, bool keyboard, bool overToolPanel = false);
    // showLabel: text, place, countdown restarted when `restart`, shown.
    void showLabel(InfoLabel& label, int x, int y, bool centred, std::string_view text, bool restart);
    // With `show`: the hovered button's name at the pointer, the magnifier hidden; without: the
    // pointer label hidden, the magnifier back when magnifierShown is on.
    void showToolName(bool show, int px, int py);
    // The saved-file notice centred on the selection.
    void showNotice(std::string_view text);
    // The idle tick's countdowns.
    void tick();

private:
    ScreenView* view_ = nullptr;
    const Settings* settings_ = nullptr;
    UnlessFixed magnifierDrawn_{magnifier};
    UnlessFixed noticeDrawn_{noticeLabel};
    UnlessFixed pointerLabelDrawn_{pointerLabel};
    UnlessFixed menuPanelDrawn_{menuPanel};
    SourceOutline sourceOutline_{magnifier, toolPanel};
};

}  // namespace zel
