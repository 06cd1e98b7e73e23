/*
 * Puts plain functions over Image: the handle is the object's own pointer, owned by the caller
 * from creation until ImageFree. Handle 0 yields null or false instead of being dereferenced.
 */
#include "output/image_library.h"

#include "output/image_writer.h"

namespace zel {

// release() gives up ownership without deleting the image; an empty result comes out as handle 0.
ImageHandle ImageCreate24(int width, int height) { return Image::Create24(width, height).release(); }

ImageHandle ImageFromRows24(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride,
                            int sourceBytesPerPixel) {
    return Image::FromRows24(width, height, top, stride, sourceBytesPerPixel).release();
}

const ImageDescriptor* ImageDescribe(ImageHandle image) { return image ? &image->descriptor() : nullptr; }

// Deleting a null pointer does nothing, so handle 0 needs no test here.
void ImageFree(ImageHandle image) { delete image; }

bool ImageTo24(ImageHandle image) { return image && image->to24(); }
bool ImageTo16(ImageHandle image, const BitMasks& masks) { return image && image->to16(masks); }
bool ImageTo8(ImageHandle image) { return image && image->to8(); }

bool ImageWriteBmp(const char* path, ImageHandle image) { return image && WriteBmp(*image, path); }
bool ImageWritePng(const char* path, ImageHandle image) { return image && WritePng(*image, path); }
bool ImageWriteJpeg(const char* path, ImageHandle image, int quality) {
    return image && WriteJpeg(*image, path, quality);
}

}  // namespace zel
