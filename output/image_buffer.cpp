/*
 * Keeps at most one image through its handle and turns it into a file: write settles the format
 * code, convert brings the image to that code's depth, and the writer for its type does the rest.
 * The conversion works on the held image itself, so colours lost in one write stay lost for later
 * ones.
 */
#include "output/image_buffer.h"

namespace zel {

void ImageBuffer::adopt(ImageHandle image) {
    free();
    image_ = image;
    descriptor_ = ImageDescribe(image);
}

void ImageBuffer::free() {
    ImageFree(image_);
    image_ = nullptr;
    descriptor_ = nullptr;
}

std::uint32_t ImageBuffer::packedSize() const {
    return descriptor_ ? descriptor_->headerSize + descriptor_->pixelSize : 0;
}

bool ImageBuffer::convert(FormatCode depthBits) {
    if (empty()) return false;
    switch (FormatDepth(depthBits)) {
        case kDepth16R5G6B5: return ImageTo16(image_, kMasksR5G6B5);
        case kDepth16R5G5B5: return ImageTo16(image_, kMasksR5G5B5);
        case kDepth8Index: return ImageTo8(image_);
        default: return ImageTo24(image_);
    }
}

bool ImageBuffer::write(const char* path, FormatCode code) {
    if (empty()) return false;
    if (FormatType(code) == kFormatTypeFromName) {
        // The code found by name replaces the whole one passed in, so depth and JPEG slot come
        // from it too.
        const auto byName = FormatForImageType(ImageTypeFromPath(path));
        if (!byName) return false;
        code = *byName;
    }
    if (!convert(FormatDepth(code))) return false;
    // The writers' results count: a file that could not be written is not a saved image.
    switch (FormatType(code)) {
        case kFormatPng: return ImageWritePng(path, image_);
        case kFormatJpeg: return ImageWriteJpeg(path, image_, quality(FormatSlot(code)));
        default: return ImageWriteBmp(path, image_);
    }
}

}  // namespace zel
