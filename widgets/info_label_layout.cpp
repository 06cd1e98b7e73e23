/*
 * Turns a label text into measured lines, a box and a countdown, without drawing. setText stores
 * the cut text, splits that copy and sizes the box from the measured lines; placeAt then needs
 * this size to centre it. show runs both and makes the label visible, after which each tick brings
 * it nearer to hiding.
 */
#include "widgets/info_label_layout.h"

#include <algorithm>

#include "shell/cp932.h"

namespace zel {
namespace {

// The longest prefix of at most `limit` bytes that does not end inside a two-byte character.
std::string_view CutToCharacters(std::string_view t, std::size_t limit) {
    if (t.size() <= limit) return t;
    std::size_t end = 0;
    // Walks from the start because a trail byte cannot be told from a single byte on its own. With
    // limit 1023, a lead byte at 1022 would need 1024 bytes, so the cut falls at 1022.
    while (end < limit) {
        const std::size_t step = IsCp932LeadByte(static_cast<unsigned char>(t[end])) ? 2 : 1;
        if (end + step > limit) break;
        end += step;
    }
    return t.substr(0, end);
}

}  // namespace

std::vector<std::string_view> SplitLabelLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    std::size_t lineStart = 0;
    std::size_t lastChar = std::string_view::npos;  // start of the line's last character so far
    std::size_t i = 0;
    while (i < text.size()) {
        // "AB\r\nC" gives "AB" and "C", while "AB\nC" gives "A" and "C". In an empty line lastChar
        // is still npos, so nothing before lineStart is touched.
        if (text[i] == '\n') {
            // The character before the line feed is dropped whole, so a two-byte one never leaves
            // its lead byte behind.
            const std::size_t end = lastChar == std::string_view::npos ? lineStart : lastChar;
            lines.push_back(text.substr(lineStart, end - lineStart));
            lineStart = ++i;
            lastChar = std::string_view::npos;
            continue;
        }
        lastChar = i;
        // A lead byte at the end of the text or before a line feed counts as one byte, so the line
        // feed still splits.
        const bool pair = IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
                          text[i + 1] != '\n';
        i += pair ? 2 : 1;
    }
    lines.push_back(text.substr(lineStart));
    return lines;
}

void InfoLabelLayout::setText(std::string_view t, TextMeasurer& measurer) {
    text = CutToCharacters(t, kLabelTextSize - 1);
    textWidth = textHeight = 0;
    for (std::string_view line : SplitLabelLines(text)) {
        TextExtent extent;
        if (!measurer.measure(line, extent)) continue;
        textWidth = std::max(textWidth, extent.width);
        lineHeight = extent.height;
        textHeight += extent.height;
    }
    setSize(textWidth + 2 * inset, textHeight + 2 * inset);
}

void InfoLabelLayout::placeAt(int32_t px, int32_t py, bool centred) {
    if (centred) {
        px -= width >> 1;
        py -= height >> 1;
    }
    moveTo(px, py);
}

void InfoLabelLayout::showTimed() {
    visible = 1;
    countdown = duration();
}

void InfoLabelLayout::show(int32_t px, int32_t py, bool centred, std::string_view t, bool restart,
                           TextMeasurer& measurer) {
    // Measuring precedes placing, since centring uses the new width and height.
    setText(t, measurer);
    placeAt(px, py, centred);
    if (restart) countdown = duration();
    visible = 1;
}

bool InfoLabelLayout::tick() {
    if (!visible) return false;
    // A countdown of 4 hides the label on the fourth tick; one of 0 hides it on the first.
    --countdown;
    if (countdown > 0) return false;
    visible = 0;
    return true;
}

}  // namespace zel
