#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "output/image_file.h"
#include "output/image_writer.h"

namespace zel {
namespace {

// libjpeg's default error handler ends the process; ours jumps back and fails the write.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
void JpegOutputMessage(j_common_ptr) {}

constexpr int kRowsPerCall = 16;  // one MCU row at 2x2 subsampling

// No C++ objects live in this frame: libjpeg leaves it by longjmp on errors.
bool Encode(std::FILE* file, const Image& image, int quality, std::uint8_t* rowBuffer) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegErrorExit;
    errors.mgr.output_message = JpegOutputMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;  // the DIB's byte order, converted by libjpeg-turbo's SIMD code
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Huffman tables made for the image: the same coefficients in fewer bytes, still a baseline
    // (SOF0) file that every decoder reads.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kRowsPerCall];
    const bool direct = image.bitCount() == 24;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y0 = int(cinfo.next_scanline);
        int n = 0;
        for (; n < kRowsPerCall && y0 + n < image.height(); ++n) {
            if (direct) {
                rows[n] = const_cast<JSAMPROW>(image.row(y0 + n));
            } else {
                rows[n] = rowBuffer + std::size_t(n) * std::size_t(image.width()) * 3;
                image.rowToBgr(y0 + n, rows[n]);
            }
        }
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool WriteJpeg(const Image& image, const char* path, int quality) {
    const int bits = image.bitCount();
    if (bits != 8 && bits != 16 && bits != 24) return false;
    quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    ImageFile file(path);
    if (!file.isOpen()) return false;
    std::vector<std::uint8_t> rowBuffer(bits == 24 ? 0 : std::size_t(image.width()) * 3 * kRowsPerCall);
    return file.commit(Encode(file.get(), image, quality, rowBuffer.data()));
}

}  // namespace zel
