// The selection frame's four 8 x 8 monochrome stripe patterns, in phase order. Shared by the frame
// drawing and by the art generator that writes bitmap resources 111-114; it lives with the
// resources, the bottom of the tree, and needs only <cstdint> and the resource numbers.
#pragma once

#include <cstdint>

#include "resources/resource_ids.h"

namespace zel {

inline constexpr int kFramePhaseCount = 4;
inline constexpr int kFramePatternSize = 8;  // pixels per side

// Rows top to bottom, bit 7 is the leftmost pixel; a 0 bit takes the text colour, a 1 bit the
// background colour. Each phase is the previous one moved down two rows, so the stripes crawl.
inline constexpr uint8_t kFramePatternRows[kFramePhaseCount][kFramePatternSize] = {
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0x38, 0x70, 0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C},
    {0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83, 0x07},
    {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1},
};

// Bitmap resource of each phase.
inline constexpr int kFramePatternResourceIds[kFramePhaseCount] = {IDB_FRAME_PHASE0, IDB_FRAME_PHASE1, IDB_FRAME_PHASE2,
                                                                   IDB_FRAME_PHASE3};

}  // namespace zel
