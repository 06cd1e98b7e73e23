#include "settings/format_select.h"

namespace zel {

void SetFormat(Settings& settings, FormatCode code, bool full) {
    const FormatCode type = FormatType(code);
    if (full) {
        settings.currentFormat = code;
        switch (type) {
        case kFormatBmp: settings.bmpDepth = FormatDepth(code); break;
        case kFormatPng: settings.pngDepth = FormatDepth(code); break;
        case kFormatJpeg: settings.jpegSlot = static_cast<uint8_t>(FormatSlot(code)); break;
        default: break;
        }
        return;
    }
    // The remembered parts are masked to their own bits, so a stray value cannot change the type.
    switch (type) {
    case kFormatBmp: settings.currentFormat = static_cast<FormatCode>(type | FormatDepth(settings.bmpDepth)); break;
    case kFormatPng: settings.currentFormat = static_cast<FormatCode>(type | FormatDepth(settings.pngDepth)); break;
    case kFormatJpeg: settings.currentFormat = static_cast<FormatCode>(type | FormatSlot(settings.jpegSlot)); break;
    default: break;
    }
}

}  // namespace zel
