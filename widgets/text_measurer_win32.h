// Text sizes in a font, for the widgets' layouts.
#pragma once

#include <windows.h>

#include <string_view>

#include "widgets/text_measurer.h"

namespace zel {

// Measures lines with a font in a memory DC compatible with the display. An empty line is 0 wide
// and as high as the font.
class GdiTextMeasurer : public TextMeasurer {
public:
    GdiTextMeasurer(HDC reference, HFONT font) : reference_(reference), font_(font) {}
    bool measure(std::string_view line, TextExtent& extent) override;

private:
    HDC reference_;
    HFONT font_;
};

}  // namespace zel
