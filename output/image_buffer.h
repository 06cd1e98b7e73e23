// One captured image with its descriptor: converts by depth bits and writes by FormatCode, a JPEG
// at the quality the linked record holds for its slot at the time of the write. The RegionGrabber
// fills it (adopt) and owns it.
#pragma once

#include <cstdint>

#include "settings/format_code.h"
#include "output/image_library.h"
#include "settings/settings.h"

namespace zel {

class ImageBuffer {
public:
    ImageBuffer() = default;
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

    // The record the JPEG qualities are read from; null: the first-run values.
    void linkSettings(const Settings* settings) { settings_ = settings ? settings : &Settings::FirstRunValues(); }
    // The JPEG quality of slot 0 to 3 as a write now takes it.
    int quality(int slot) const { return settings_->jpegQuality[slot]; }

private:
    ImageHandle image_ = nullptr;
    const ImageDescriptor* descriptor_ = nullptr;
    const Settings* settings_ = &Settings::FirstRunValues();
};

}  // namespace zel
