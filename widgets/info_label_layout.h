// An information label's text and box: the lines of its text, their measured size, where it goes
// and how long it stays. Texts are cp932 bytes; widths come from a measuring interface, so the
// Win32 InfoLabel measures with the screen view's font and the tests with a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "shell/rect.h"
#include "widgets/overlay_geometry.h"
#include "widgets/text_measurer.h"

namespace zel {

inline constexpr std::size_t kLabelTextSize = 1024;  // bytes, terminator included
inline constexpr int32_t kPointerLabelInset = 3;     // pixels between frame and text
inline constexpr int32_t kNoticeLabelInset = 6;
// Both labels' shadow strips: 480 x 4 and 4 x 320.
inline constexpr int32_t kLabelStripWidth = 480;
inline constexpr int32_t kLabelStripHeight = 320;
// Used while no noticeTicks is linked: one second at 250 ms a tick.
inline constexpr int32_t kDefaultNoticeTicks = 4;

// The lines of a label text: it is split at each line feed, and the character before a line feed
// (the carriage return of the pair) belongs to neither line; the last line runs to the end. An
// empty text has no lines. The views point into `text`.
std::vector<std::string_view> SplitLabelLines(std::string_view text);

class InfoLabelLayout : public OverlayGeometry {
public:
    int32_t countdown = 0;
    std::string text;  // at most kLabelTextSize - 1 bytes
    int32_t lineHeight = 0;  // of the last line measured; line k is drawn k line heights down
    int32_t inset = 0;
    int32_t textWidth = 0;   // of the widest line
    int32_t textHeight = 0;  // the line heights summed

    // The record whose noticeTicks each show reads; null: kDefaultNoticeTicks.
    void linkSettings(const Settings* settings) { settings_ = settings; }
    int32_t duration() const { return settings_ ? settings_->noticeTicks : kDefaultNoticeTicks; }

    // Takes the text (cut at a whole character to fit the buffer), measures it, sizes the box to
    // the text plus the inset on each side, and applies the edge rule. A line that cannot be
    // measured adds nothing to the size.
    void setText(std::string_view t, TextMeasurer& measurer);
    // Moves the label there, or its centre there when `centred`, with the edge rule.
    void placeAt(int32_t px, int32_t py, bool centred);
    void showTimed();
    // The screen view's showLabel: text, place, the countdown restarted when `restart`, shown.
    void show(int32_t px, int32_t py, bool centred, std::string_view t, bool restart, TextMeasurer& measurer);
    // The idle tick: a visible label counts down and hides at 0 or below; true when it hid now.
    bool tick();

    std::vector<std::string_view> lines() const { return SplitLabelLines(text); }
    // Where line k is drawn.
    PixelPoint lineOrigin(int32_t k) const { return {x + inset, y + inset + k * lineHeight}; }
    Rect box() const { return RectFromSize(x, y, width, height); }

private:
    const Settings* settings_ = nullptr;
};

}  // namespace zel
