// The format state of the settings: the FormatCode of the next save and the part remembered
// for each file type (BMP depth, PNG depth, JPEG quality slot).
#pragma once

#include "settings/format_code.h"
#include "settings/settings.h"

namespace zel {

// full: currentFormat = code, and its depth or slot bits are remembered for its type.
// keep: only the type bits of code count; currentFormat = that type with its remembered bits.
// Type 0x00 (decided by the file name) changes only currentFormat with full, nothing with keep.
void SetFormat(Settings& settings, FormatCode code, bool full);

}  // namespace zel
