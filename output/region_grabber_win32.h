// Cuts the selection out of the frozen snapshot into the image buffer. The snapshot is a DIB
// section, so its pixels are read from memory: no GetDIBits on a bitmap that a DC holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/image_buffer.h"
#include "output/image_library.h"
#include "shell/dib_section_win32.h"
#include "shell/rect.h"

namespace zel {

// The first byte of the area's top row in the DIB section (bottom-up: the rows below it lie
// `source.stride` bytes lower in memory), after GDI has finished drawing into it; null when the
// area is empty or leaves the bitmap.
const std::uint8_t* AreaTopRow(const DibSection& source, const Rect& area);

// A 24-bit bottom-up image of the rectangle of the 24-bit DIB section; the pixels are copied.
// 0 when the rectangle is empty or leaves the bitmap, or memory runs out.
ImageHandle ImageCut(const DibSection& source, const Rect& area);

class RegionGrabber {
public:
    RegionGrabber() = default;
    RegionGrabber(const RegionGrabber&) = delete;
    RegionGrabber& operator=(const RegionGrabber&) = delete;

    // The record whose JPEG qualities the buffer's writes read.
    void linkSettings(const Settings* settings) { buffer_.linkSettings(settings); }

    // The area's pixels from the snapshot, replacing the image held before; null for an empty
    // area or when the cut fails.
    ImageBuffer* capture(const DibSection& snapshot, const Rect& area);

    ImageBuffer& buffer() { return buffer_; }
    const ImageBuffer& buffer() const { return buffer_; }

private:
    ImageBuffer buffer_;
};

}  // namespace zel
