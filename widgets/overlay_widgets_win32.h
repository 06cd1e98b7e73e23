// The overlay widgets as the handlers see them, before each is built: every one is an overlay of
// the screen view's list and takes the calls the handlers make, and none draws or reacts yet. Each
// widget replaces its class here with its real one (core geometry plus this Win32 side).
#pragma once

#include <windows.h>

#include "screen/overlay_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/settings.h"
#include "shell/rect.h"
#include "widgets/tool_panel_win32.h"

namespace zel {

// What every widget here shares until it has its own geometry: hidden, nothing to repaint.
class PendingWidget : public Overlay {
public:
    bool visible() const override { return false; }
    Rect dirtyRect() override { return {}; }
    void draw(HDC) override {}
    void setVisible(bool) {}
};

class Magnifier : public PendingWidget {
public:
    // Places the magnifier for a pointer at (x, y); keyboard centres it on the selection's corner.
    void position(int x, int y, bool dragging, bool keyboard) {}
    // After a command: follows the cursor's current screen position.
    void follow(int x, int y) {}
};

class InfoLabel : public PendingWidget {
public:
    void show(int x, int y, const char* text) {}
    // Centred over the area (the notice of a saved file over the selection).
    void showCentred(const Rect& over, const char* text) {}
};

class MenuPanel : public PendingWidget {
public:
    void moveTo(int x, int y) {}
    void pointerMoved(int x, int y) {}
    void pointerReleased(int x, int y) {}
    // The chosen command, 0 for none.
    int chosenCommand() { return 0; }
    // The check marks of the format and mode items follow the settings.
    void refreshChecks(const Settings& settings) {}
};

// The five widgets, in drawing order (later on top), put into the screen view's overlay list.
struct OverlayWidgets {
    Magnifier magnifier;
    ToolPanel toolPanel;
    InfoLabel pointerLabel;
    InfoLabel noticeLabel;
    MenuPanel menuPanel;

    // After the screen view's Init: each widget placed on it, linked and sized from the settings.
    void init(ScreenView& view, const Settings& settings, HINSTANCE instance) {
        const OverlayOwner owner = OwnerOf(view);
        toolPanel.place(owner);
        toolPanel.loadIconStrip(instance);
        toolPanel.init(&view.selection, settings);
    }

    void attach(ScreenView& view) {
        for (Overlay* o : {static_cast<Overlay*>(&magnifier), static_cast<Overlay*>(&toolPanel),
                           static_cast<Overlay*>(&pointerLabel), static_cast<Overlay*>(&noticeLabel),
                           static_cast<Overlay*>(&menuPanel)})
            view.overlays().add(*o);
    }
};

}  // namespace zel
