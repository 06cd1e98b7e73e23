// One captured image with its descriptor and the JPEG quality table: converts by depth bits and
// writes by FormatCode. The RegionGrabber fills it (adopt) and owns it.
#pragma once

#include <array>
#include <cstdint>

#include "settings/format_code.h"
#include "output/image_library.h"

namespace zel {

class ImageBuffer {
public:
    ImageBuffer();
    ~ImageBuffer() { free(); }
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Frees the held image and takes this one (0 leaves the buffer empty).
    void adopt(ImageHandle image);
    // Frees the image; handle and descriptor become empty.
    void free();

    bool empty() const { return image_ == nullptr; }
    ImageHandle handle() const { return image_; }
    const ImageDescriptor* descriptor() const { return descriptor_; }
    // Size A + size B; 0 when empty.
    std::uint32_t packedSize() const;

    // Depth bits 0x04 R5 G6 B5, 0x08 R5 G5 B5, 0x0C 8-bit index colour, anything else 24 bit.
    bool convert(FormatCode depthBits);
    // Type bits 0x00 take the code from the path's type; converts to the code's depth, then
    // writes. True only when the file was written.
    bool write(const char* path, FormatCode code);

    std::array<int, kJpegSlots>& qualityTable() { return quality_; }
    const std::array<int, kJpegSlots>& qualityTable() const { return quality_; }

private:
    ImageHandle image_ = nullptr;
    const ImageDescriptor* descriptor_ = nullptr;
    std::array<int, kJpegSlots> quality_{};  // the settings' first-run qualities until told
};

}  // namespace zel
