// The one text-measuring interface of the widgets: the labels and the menu panel lay their texts
// out with it, the Win32 side measures with a font (GdiTextMeasurer) and the tests with a fake.
#pragma once

#include <cstdint>
#include <string_view>

namespace zel {

struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The extent of one line (cp932, no line breaks); an empty line is 0 wide and one line high.
    // False when it cannot be measured.
    virtual bool measure(std::string_view line, TextExtent& extent) = 0;
};

}  // namespace zel
