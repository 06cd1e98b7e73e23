/*
 * Measures one line of text in a memory DC made for the call and released on return. The extent is
 * written only on success, so after false the caller's value is unchanged.
 */
#include "widgets/text_measurer_win32.h"

#include "shell/gdi_owner_win32.h"

namespace zel {

bool GdiTextMeasurer::measure(std::string_view line, TextExtent& extent) {
    OwnedDC dc(CreateCompatibleDC(reference_));
    if (!dc) return false;
    // Declared after dc, so the selection ends while the DC still exists.
    ScopedSelect font(dc.get(), font_);
    if (line.empty()) {
        TEXTMETRICA metrics{};
        if (!GetTextMetricsA(dc.get(), &metrics)) return false;
        extent = {0, static_cast<int32_t>(metrics.tmHeight)};
        return true;
    }
    SIZE size{};
    if (!GetTextExtentPoint32A(dc.get(), line.data(), static_cast<int>(line.size()), &size)) return false;
    extent = {static_cast<int32_t>(size.cx), static_cast<int32_t>(size.cy)};
    return true;
}

}  // namespace zel
