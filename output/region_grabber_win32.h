// Cuts the selection out of the frozen snapshot into the image buffer, and finds the automatic
// selection around a double-clicked pixel. Lives in the ScreenView and reads the snapshot and the
// selection through links set by link().
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "output/image_buffer.h"
#include "output/image_library.h"

namespace zel {

class ScreenView;
class Selection;

// A 24-bit bottom-up image of the rectangle of the bitmap selected into dc; the pixels are copied.
// 0 when the rectangle is empty or leaves the bitmap, or the pixels cannot be read.
ImageHandle ImageCut(HDC dc, int left, int top, int width, int height);

class RegionGrabber {
public:
    RegionGrabber() = default;
    RegionGrabber(const RegionGrabber&) = delete;
    RegionGrabber& operator=(const RegionGrabber&) = delete;

    // The screen view gives its display DC, snapshot and screen size; the selection its rectangle.
    void link(ScreenView& view, Selection& selection) {
        view_ = &view;
        selection_ = &selection;
    }
    // The four JPEG qualities (jpegQuality of the settings), at start and after the settings dialog.
    void setQualities(const int32_t (&quality)[kJpegSlots]) {
        for (int slot = 0; slot < kJpegSlots; ++slot) buffer_.qualityTable()[std::size_t(slot)] = quality[slot];
    }

    // The selection's pixels from the snapshot, replacing the image held before; null for an
    // empty selection or when the cut fails.
    ImageBuffer* capture();

    // Sets the selection (rectangle and anchor) to the box found around (x, y) in the snapshot;
    // leaves it unchanged when the snapshot cannot be read or the point is off the screen.
    void autoSelect(int x, int y);

    ImageBuffer& buffer() { return buffer_; }
    const ImageBuffer& buffer() const { return buffer_; }

private:
    ScreenView* view_ = nullptr;
    Selection* selection_ = nullptr;
    ImageBuffer buffer_;
};

}  // namespace zel
