#include "output/image_file.h"
#include "output/image_writer.h"

namespace zel {
namespace {

void Put16(unsigned char* p, unsigned v) { p[0] = static_cast<unsigned char>(v), p[1] = static_cast<unsigned char>(v >> 8); }
void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool WriteBmp(const Image& image, const char* path) {
    ImageFile file(path);
    if (!file.isOpen()) return false;
    // Two direct writes: through the stdio buffer the block would be copied once more.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    const ImageDescriptor& d = image.descriptor();
    // BITMAPFILEHEADER, then the packed DIB exactly as held.
    unsigned char fileHeader[14] = {'B', 'M'};
    Put32(fileHeader + 2, 14 + d.headerSize + d.pixelSize);
    Put16(fileHeader + 6, 0);
    Put16(fileHeader + 8, 0);
    Put32(fileHeader + 10, 14 + d.headerSize);
    const bool ok = file.write(fileHeader, sizeof fileHeader) && file.write(d.packedDib, d.headerSize + d.pixelSize);
    return file.commit(ok);
}

}  // namespace zel
