// An information label on screen: lines of text in a white box with a black frame and a shadow.
// Its text, box and countdown are InfoLabelLayout's; this side measures with the label font and
// draws.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "widgets/info_label_layout.h"
#include "widgets/overlay_widget_win32.h"
#include "widgets/text_measurer_win32.h"

namespace zel {

class InfoLabel : public GeometryWidget<InfoLabelLayout> {
public:
    // The inset, the record whose noticeTicks is the duration, the 480 x 320 strips, the font (not
    // owned) and the shadow from drawShadow. Called after place.
    void init(int inset, const Settings* settings, HFONT font, bool drawShadow);
    HFONT font() const { return font_; }

    void setText(std::string_view text);
    void placeAt(int px, int py, bool centred) { geometry.placeAt(px, py, centred); }
    void showTimed() { geometry.showTimed(); }
    // showLabel: text, place, countdown restarted when `restart`, shown.
    void show(int px, int py, bool centred, std::string_view text, bool restart);
    // The idle tick's countdown; true when the label hid itself now.
    bool tick() { return geometry.tick(); }

    GdiTextMeasurer measurer() const { return GdiTextMeasurer(owner_.displayDC, font_); }
    // Nothing while the label looks as it did at the last call (the size read-out is shown again
    // at every pointer move with the same text in the same place).
    Rect dirtyRect() override;
    void draw(HDC dc) override;

private:
    HFONT font_ = nullptr;
    struct Look {
        int32_t visible = -1, x = 0, y = 0, outerWidth = 0, outerHeight = 0;
        std::string text;
        bool operator==(const Look&) const = default;
    };
    Look lastLook_;
};

}  // namespace zel
