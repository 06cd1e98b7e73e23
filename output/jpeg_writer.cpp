#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace
}  // namespace zel

// libjpeg's own optimal-table builder (jchuff.c), exported but not declared in jpeglib.h.
extern "C" void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* htbl, long freq[]);

namespace zel {
namespace {

constexpr int kRowsPerCall = 16;  // one MCU row at 2x2 subsampling
// Huffman statistics come from every kSampleStrip-th MCU row: a full gathering pass (libjpeg's
// optimize_coding) doubles the time, a sample costs a fraction of it and codes nearly as tightly.
constexpr int kSampleStrip = 8;

// Code lengths per symbol of the four tables (DC 0, DC 1, AC 0, AC 1); 0 where unused.
struct CodeLengths {
    std::uint8_t len[4][256];
};

// The rows y .. y + n - 1 as libjpeg takes them.
void FetchRows(const Image& image, int y, int n, std::uint8_t* rowBuffer, JSAMPROW* rows) {
    for (int i = 0; i < n; ++i) {
        if (image.bitCount() == 24) {
            rows[i] = const_cast<JSAMPROW>(image.row(y + i));
        } else {
            rows[i] = rowBuffer + std::size_t(i) * std::size_t(image.width()) * 3;
            image.rowToBgr(y + i, rows[i]);
        }
    }
}

void SetUp(jpeg_compress_struct& cinfo, int width, int height, int quality) {
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;  // the DIB's byte order, converted by libjpeg-turbo's SIMD code
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
}

// Encodes the sample strips into memory with optimal tables and keeps their code lengths.
// No C++ objects live in this frame: libjpeg leaves it by longjmp on errors.
bool SampleCodeLengths(const Image& image, int quality, std::uint8_t* rowBuffer, CodeLengths& out) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegErrorExit;
    errors.mgr.output_message = JpegOutputMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    const int strips = (image.height() + kRowsPerCall - 1) / kRowsPerCall;
    const int sampled = (strips + kSampleStrip - 1) / kSampleStrip;
    // Whole strips only (the last may be short), so the sample's blocks are the image's own.
    int height = 0;
    for (int k = 0; k < sampled; ++k)
        height += std::min(kRowsPerCall, image.height() - k * kSampleStrip * kRowsPerCall);
    SetUp(cinfo, image.width(), height, quality);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kRowsPerCall];
    for (int k = 0; k < sampled; ++k) {
        const int y0 = k * kSampleStrip * kRowsPerCall;
        const int n = std::min(kRowsPerCall, image.height() - y0);
        FetchRows(image, y0, n, rowBuffer, rows);
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
    jpeg_finish_compress(&cinfo);
    // The gathering pass left its optimal tables in place of the standard ones.
    std::memset(&out, 0, sizeof out);
    for (int t = 0; t < 4; ++t) {
        const JHUFF_TBL* h = t < 2 ? cinfo.dc_huff_tbl_ptrs[t] : cinfo.ac_huff_tbl_ptrs[t - 2];
        if (!h) continue;
        int k = 0;
        for (int l = 1; l <= 16; ++l)
            for (int i = 0; i < h->bits[l]; ++i, ++k) out.len[t][h->huffval[k]] = std::uint8_t(l);
    }
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return true;
}

// Tables from the sample's code lengths in which every symbol the image could need has a code:
// those the sample never used get the longest ones.
void MakeTables(jpeg_compress_struct& cinfo, const CodeLengths& lengths) {
    for (int t = 0; t < 4; ++t) {
        const bool dc = t < 2;
        JHUFF_TBL*& h = dc ? cinfo.dc_huff_tbl_ptrs[t] : cinfo.ac_huff_tbl_ptrs[t - 2];
        if (!h) h = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&cinfo));
        long freq[257] = {};
        for (int v = 0; v < 256; ++v) {
            const int run = v >> 4, size = v & 15;
            const bool valid = dc ? v <= 11 : (v == 0x00 || v == 0xF0 || (size >= 1 && size <= 10 && run <= 15));
            if (!valid) continue;
            freq[v] = lengths.len[t][v] ? 1L << (24 - lengths.len[t][v]) : 1;
        }
        jpeg_gen_optimal_table(&cinfo, h, freq);
    }
}

// No C++ objects live in this frame: libjpeg leaves it by longjmp on errors.
bool Encode(std::FILE* file, const Image& image, int quality, std::uint8_t* rowBuffer, const CodeLengths* lengths) {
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
    SetUp(cinfo, image.width(), image.height(), quality);
    // Huffman tables made for the image: the same coefficients in fewer bytes, still a baseline
    // (SOF0) file that every decoder reads. Without a sample, libjpeg's own gathering pass.
    cinfo.optimize_coding = lengths ? FALSE : TRUE;
    if (lengths) MakeTables(cinfo, *lengths);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kRowsPerCall];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y0 = int(cinfo.next_scanline);
        const int n = std::min(kRowsPerCall, image.height() - y0);
        FetchRows(image, y0, n, rowBuffer, rows);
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
    CodeLengths lengths;
    const bool sampled = SampleCodeLengths(image, quality, rowBuffer.data(), lengths);
    return file.commit(Encode(file.get(), image, quality, rowBuffer.data(), sampled ? &lengths : nullptr));
}

}  // namespace zel
