// The magnifier on screen: the source square of the snapshot stretched by plain pixel
// replication, the selection's marching frame through the zoom, the framed pointer pixel and
// the shadow. Where it goes and what it frames are MagnifierGeometry's.
#pragma once

#include <windows.h>

#include "screen/selection_win32.h"
#include "widgets/magnifier_geometry.h"
#include "widgets/overlay_widget_win32.h"

namespace zel {

struct Settings;

class Magnifier : public GeometryWidget<MagnifierGeometry> {
public:
    // Links the selection whose frame runs through the zoom; sizes from magnifierRadius and
    // magnification, centred on (0, 0) the first time, visibility from magnifierShown and shadow
    // from drawShadow. Called after place, and again (without the move) after the settings changed.
    void init(const Selection* selection, const Settings& settings);
    void applySettings(const Settings& settings);
    // Radius and zoom factor: sizes, shadow strips for the new side, edge rule, source clamped.
    void setup(int radius, int factor);
    // The square centred on the pointer, the magnifier just below and right of it.
    void follow(int px, int py) { geometry.follow(px, py); }

    void draw(HDC dc) override;

private:
    const Selection* selection_ = nullptr;
    bool shadowDecided_ = false;
};

}  // namespace zel
