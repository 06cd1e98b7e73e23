// Image layer figures on a folder of PNG screenshots: for each image and output, size, time and
// PSNR beside a reference measured in the same run, each goal checked image by image, then a
// summary per class of image (the first sub-folder: ui, photo, ...; symlinked folders are followed)
// with the geometric means of the ratios.
//
//   image_bench FOLDER [--repeat N] [--keep DIR] [--pngquant DIR] [--peers DIR] [--png-sweep] [--only OUT,...]
//
// References: libpng at zlib level 6 with its default filters (24-bit PNG; also the time budget of
// the 8-bit outputs), pngquant's files (8-bit PNG; made beforehand by tools/bench, the same path
// under DIR), libjpeg-turbo's default encoder on top-down RGB rows (JPEG), a plain fopen, fwrite,
// fclose of the same bytes in the same folder (BMP). --keep DIR writes every output there.
// --peers DIR: the files of the programs a user would otherwise run, made by tools/bench at the
// image's path under DIR (NAME.o1.png: optipng -o1 -nc, NAME.o2.png: optipng -o2, NAME.cjpegQ.jpg:
// cjpeg -optimize -progressive -quality Q) with their wall times in NAME.ms; each row shows our size
// and time against each, and the goals that name a peer are checked against it.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <jpeglib.h>
#include <libdeflate.h>

#include "output/image.h"
#include "output/image_writer.h"
#include "output/png_writer.h"
#include "output/quantize.h"

namespace fs = std::filesystem;
using zel::Image;

namespace {

// Common pixel form for the comparisons here: three bytes a pixel, rows packed with no padding, so
// the buffer holds width * height * 3 bytes. Psnr and the JPEG check compare these buffers byte by
// byte, so a function that fills one must keep this order and packing.
struct Rgb8 {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top-down RGB
};

// Decodes through libpng's simplified API, which converts palette, grey or deeper files to 8-bit
// RGB. False means the header or the pixel data could not be read; in the second case the size
// fields are already set, so callers use the result only on true.
bool ReadPng(const std::string& path, Rgb8& out) {
    png_image img;
    // The simplified API wants the structure zeroed and its version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    img.format = PNG_FORMAT_RGB;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    // The output format has no alpha channel, so transparent pixels are blended onto this colour.
    // Source and outputs come through the same reader and so get the same treatment.
    const png_color white = {255, 255, 255};
    const bool ok = png_image_finish_read(&img, &white, out.rgb.data(), 0, nullptr);
    png_image_free(&img);
    return ok;
}

// Decodes with the library's default settings, so our JPEG and the reference go through the same
// decoder and differences come from the encoders.
bool ReadJpeg(const std::string& path, Rgb8& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_decompress, which can itself report an
    // error.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    // Must stand between the two calls: jpeg_read_header picks a default output colour space, and
    // jpeg_start_decompress fixes the choice.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    // jpeg_read_scanlines advances output_scanline itself, so the loop has no counter of its own
    // and takes the row's address from that field before each call.
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.rgb.data() + std::size_t(d.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

// Peak signal-to-noise ratio in dB over all three channels together. If every byte is off by 1,
// mse is 1 and the result is 10 * log10(65025), about 48.13. Images of different size give -1, a
// free marker because mse cannot exceed 255 * 255 and a real result is therefore at least 0.
double Psnr(const Rgb8& a, const Rgb8& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    double se = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - b.rgb[i];
        se += d * d;
    }
    // Identical pixels would divide by zero below. Infinity stands for "exact", and main tests for
    // it with isinf.
    if (se == 0) return INFINITY;
    const double mse = se / double(a.rgb.size());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// Reads the pixels back from an Image in memory instead of a file. main uses it for the 8-bit BMP,
// a depth that ReadBmp does not take.
Rgb8 FromImage(const Image& image) {
    Rgb8 out;
    out.width = image.width();
    out.height = image.height();
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    std::vector<std::uint8_t> bgr(std::size_t(out.width) * 3);
    for (int y = 0; y < out.height; ++y) {
        image.rowToBgr(y, bgr.data());
        std::uint8_t* d = out.rgb.data() + std::size_t(y) * out.width * 3;
        for (int x = 0; x < out.width; ++x) d[3 * x] = bgr[3 * x + 2], d[3 * x + 1] = bgr[3 * x + 1], d[3 * x + 2] = bgr[3 * x];
    }
    return out;
}

// Swaps red and blue, as FromImage does in the other direction, and passes the rows top-down with
// a stride of exactly width * 3. main calls it again wherever an output converts the image, so
// that each conversion starts from the full colours.
std::unique_ptr<Image> ToImage(const Rgb8& src) {
    std::vector<std::uint8_t> bgr(src.rgb.size());
    for (std::size_t i = 0; i < src.rgb.size(); i += 3) bgr[i] = src.rgb[i + 2], bgr[i + 1] = src.rgb[i + 1], bgr[i + 2] = src.rgb[i];
    return Image::FromRows24(src.width, src.height, bgr.data(), std::ptrdiff_t(src.width) * 3);
}

// libpng as an application would call it: defaults, level 6.
bool ReferencePng(const Rgb8& src, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure by jumping back to this point, so an error in a later call ends
    // here with the structures freed and the file closed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, src.width, src.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < src.height; ++y) png_write_row(png, src.rgb.data() + std::size_t(y) * src.width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the file only at the close, so a failed fclose counts as a failed
    // write.
    return std::fclose(f) == 0;
}

// libjpeg-turbo's encoder on top-down RGB, 16 rows a call, standard settings.
bool ReferenceJpeg(const Rgb8& src, const char* path, int quality) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(src.width);
    c.image_height = JDIMENSION(src.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space and input_components set first, and must come before jpeg_set_quality,
    // since it resets the quantisation tables that the quality then scales.
    jpeg_set_defaults(&c);
    // TRUE holds the table entries to 255, the limit for baseline JPEG.
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    JSAMPROW rows[16];
    while (c.next_scanline < c.image_height) {
        JDIMENSION n = 0;
        // Gathers up to 16 rows and stops at the image's end: 1080 rows make 67 batches of 16 and
        // a last one of 8. next_scanline moves only in the write call below, so n is added to it
        // here.
        for (; n < 16 && c.next_scanline + n < c.image_height; ++n)
            rows[n] = const_cast<JSAMPROW>(src.rgb.data() + std::size_t(c.next_scanline + n) * src.width * 3);
        jpeg_write_scanlines(&c, rows, n);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// Best of n runs in milliseconds; setup runs untimed before each.
double TimeIt(int n, const std::function<void()>& setup, const std::function<void()>& work) {
    // Larger than any real run, so the first run replaces it. The callers pass at least 1 for n.
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        setup();
        // The clock starts after setup, so removing an old file or rebuilding an image costs
        // nothing in the figure. steady_clock does not jump when the system time is set.
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// Two writers timed in turns, best of n each: a write's time swings with the system's writeback and
// other work, which then falls on both alike.
std::pair<double, double> TimeInTurns(int n, const std::function<void()>& setupA, const std::function<void()>& a,
                                      const std::function<void()>& setupB, const std::function<void()>& b) {
    // Each side keeps its own best, so the two figures may come from different rounds.
    double bestA = 1e300, bestB = 1e300;
    for (int i = 0; i < n; ++i) {
        bestA = std::min(bestA, TimeIt(1, setupA, a));
        bestB = std::min(bestB, TimeIt(1, setupB, b));
    }
    return {bestA, bestB};
}

// Gives 0 when the size cannot be read. The verdict code in main treats a reference size of 0 as
// "no reference".
std::uintmax_t FileSize(const std::string& p) {
    std::error_code ec;
    const auto s = fs::file_size(p, ec);
    return ec ? 0 : s;
}

// A size of 0 means there is no file to compare; psnr is infinite for exact pixels and -1 where
// nothing could be measured.
struct Figure {
    std::uintmax_t size = 0;
    double ms = 0, psnr = 0;
};

struct Peer {
    std::string name;
    Figure fig;
};

// One output of one image beside its reference and its peers, with the goal's verdict.
struct Row {
    std::string output;
    Figure ours, ref;
    const char* refName;
    bool goal = true;
    std::string why;  // the goals missed
    std::vector<Peer> peers;
};

// A peer's file and time (see --peers), or nothing when it has none.
bool FindPeer(const std::string& peersDir, const std::string& rel, const std::string& name, const std::string& suffix, Peer& p) {
    if (peersDir.empty()) return false;
    const std::string base = (fs::path(peersDir) / rel).string();
    p.name = name;
    p.fig.size = 0;
    std::error_code ec;
    p.fig.size = fs::file_size(base + suffix, ec);
    if (ec || !p.fig.size) return false;
    p.fig.ms = NAN;
    if (std::FILE* f = std::fopen((base + ".ms").c_str(), "r")) {
        char n[64];
        double ms;
        while (std::fscanf(f, "%63s %lf", n, &ms) == 2)
            if (name == n) p.fig.ms = ms;
        std::fclose(f);
    }
    return true;
}

// Goals per image and per class (geometric mean); the outputs of a class with no goal are shown only.
struct Goal {
    double maxSize;  // ours / reference, every image
    double maxMeanSize;  // geometric mean over the class
    double maxTime;  // ours / reference, every image
    bool psnrAtLeast;  // PSNR at least the reference's
    const char* peer;  // every image at most this peer's size, when it has one
};

bool GoalFor(const std::string& kind, const std::string& output, Goal& g) {
    // Each image at most optipng -o1 -nc's size (the same colour type, lossless).
    if (output == "png24" && kind == "ui") return g = {INFINITY, 0.85, 1.0, false, "optipng-o1"}, true;
    if (output == "png24" && kind == "photo") return g = {1.0, 0.97, 1.0, false, nullptr}, true;
    if (output == "png8") return g = {1.0, 1.0, 1.0, true, nullptr}, true;
    if (output == "bmp24") return g = {1.0, 1.0, 1.1, false, nullptr}, true;
    if (output.rfind("jpeg", 0) == 0) return g = {INFINITY, INFINITY, 1.5, false, "cjpeg"}, true;
    return false;
}

struct PeerTotals {
    double logSize = 0, logTime = 0, worstSize = 0;
    int n = 0, nTime = 0;
};

struct Totals {
    double logSize = 0, logTime = 0, worstSize = 0, worstTime = 0, minPsnr = INFINITY, minRefPsnr = INFINITY;
    int n = 0, missed = 0;
    std::map<std::string, PeerTotals> peers;
    std::vector<std::string> peerOrder;
};

// Each branch prints a space and seven characters, which keeps the table's columns aligned.
void PrintPsnr(double p) {
    if (std::isinf(p)) std::printf(" %7s", "exact");
    else if (p < 0) std::printf(" %7s", "-");
    else std::printf(" %7.2f", p);
}

// Writes one image with many combinations of filter, deflate engine and level and prints each
// beside one libpng reference. With no environment setting it takes levels 6, 9 and 12 for
// libdeflate and 6 and 9 for zlib, which with six filters makes 30 combinations, each timed repeat
// times.
void Sweep(const Rgb8& src, const std::unique_ptr<Image>& image, const std::string& tmp, int repeat) {
    using zel::PngFilter;
    const std::string ref = tmp + "/ref.png", out = tmp + "/sweep.png";
    // The empty setup leaves the old file in place, so later runs overwrite it; the settings below
    // are timed the same way.
    const double refMs = TimeIt(repeat, [] {}, [&] { ReferencePng(src, ref.c_str()); });
    const auto refSize = FileSize(ref);
    std::printf("    %-28s %10ju %8.1f\n", "reference", refSize, refMs);
    struct Named { const char* name; PngFilter f; };
    const Named filters[] = {{"auto", PngFilter::kAuto}, {"none", PngFilter::kNone}, {"sub", PngFilter::kSub},
                             {"up", PngFilter::kUp}, {"paeth", PngFilter::kPaeth}, {"entropy", PngFilter::kEntropy}};
    // ZEL_PNG_SWEEP="auto/ld/9,none/zlib/6" limits the sweep to those settings (filter/engine/level).
    const char* only = std::getenv("ZEL_PNG_SWEEP");
    for (const Named& f : filters)
        for (const char* engine : {"ld", "zlib"})
            for (int level = 1; level <= 12; ++level) {
                // Names the combination, as in "auto/ld/9", both for the match against the
                // environment variable and for the printed row.
                char key[64];
                std::snprintf(key, sizeof key, "%s/%s/%d", f.name, engine, level);
                const bool zlib = !std::strcmp(engine, "zlib");
                // zlib's levels end at 9; libdeflate's go on to 12.
                if (zlib && level > 9) continue;
                // Commas are put around both strings so that only whole entries match; without
                // them "none/ld/1" would also be found inside "none/ld/12".
                if (only ? !std::strstr((std::string(",") + only + ",").c_str(), (std::string(",") + key + ",").c_str())
                         : level != 6 && level != 9 && level != 12)
                    continue;
                // Starts from the 24-bit defaults and replaces just the three swept fields, so the
                // other settings stay as a normal save has them.
                zel::PngSettings s = zel::DefaultPngSettings(24);
                s.level = level, s.filter = f.f;
                s.deflate = zlib ? zel::PngDeflate::kZlib : zel::PngDeflate::kLibdeflate;
                const double ms = TimeIt(repeat, [] {}, [&] { zel::WritePngWith(*image, out.c_str(), s); });
                const auto size = FileSize(out);
                std::printf("    %-28s %10ju %8.1f  size %6.1f%%  time %6.1f%%\n", key, size, ms,
                            100.0 * double(size) / double(refSize), 100.0 * ms / refMs);
            }
}

// A file of exactly these bytes, as any program would write it: the BMP writer's reference.
bool PlainWrite(const std::string& path, const std::uint8_t* a, std::size_t an, const std::uint8_t* b, std::size_t bn) {
    // main passes the first 14 bytes of the BMP, its file header, and then the rest, so the
    // reference makes two writes.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(a, 1, an, f) == an && std::fwrite(b, 1, bn, f) == bn;
    // fclose comes first in the condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// A BMP file (24 or 16 bit 5-6-5, bottom-up as our writer makes them) expanded as Pillow does:
// each field scaled by 255 / its maximum, rounded down.
bool ReadBmp(const std::string& path, Rgb8& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> d;
    std::uint8_t buf[1 << 16];
    // Reads blocks of 64 KiB until fread returns 0, so the file's size need not be known
    // beforehand.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    // Builds the value from little-endian bytes whatever the host's byte order. The top byte is
    // widened to unsigned first, as shifting it as an int could run into the sign bit. It checks
    // no bounds; the size test below has to come before its first use.
    auto u32 = [&](std::size_t at) { return std::uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24); };
    // 54 bytes are the 14-byte file header and a 40-byte info header, enough for the fixed fields
    // read below, the last of which ends at byte 29.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    // The pixels are found by the stored offset, so colour masks placed between the headers and
    // the pixels are skipped.
    const std::uint32_t offset = u32(10);
    const int w = int(u32(18)), hRaw = int(u32(22)), bits = d[28] | d[29] << 8;
    // A negative height marks rows stored top-down; the sign is used again when the rows are
    // located.
    const int h = hRaw < 0 ? -hRaw : hRaw;
    if (bits != 24 && bits != 16) return false;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const std::size_t stride = (std::size_t(w) * bits / 8 + 3) & ~std::size_t(3);
    if (d.size() < offset + stride * h) return false;
    out.width = w, out.height = h;
    out.rgb.resize(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Turns bottom-up storage into top-down output: with a height of 3, output row 0 comes
        // from stored row 2.
        const std::uint8_t* s = d.data() + offset + stride * std::size_t(hRaw < 0 ? y : h - 1 - y);
        std::uint8_t* o = out.rgb.data() + std::size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            if (bits == 24) {
                o[3 * x] = s[3 * x + 2], o[3 * x + 1] = s[3 * x + 1], o[3 * x + 2] = s[3 * x];
            } else {
                // The layout is taken as 5-6-5 without reading the masks, which fits the one
                // 16-bit format main asks for.
                const unsigned p = s[2 * x] | s[2 * x + 1] << 8;
                // Integer division rounds down: a five-bit 16 becomes 16 * 255 / 31 = 131, and a
                // six-bit 32 in the line below becomes 32 * 255 / 63 = 129.
                o[3 * x] = std::uint8_t(((p >> 11) & 31) * 255 / 31);
                o[3 * x + 1] = std::uint8_t(((p >> 5) & 63) * 255 / 63);
                o[3 * x + 2] = std::uint8_t((p & 31) * 255 / 31);
            }
        }
    }
    return true;
}

std::size_t CountColors(const Rgb8& src, std::size_t stopAt) {
    std::vector<std::uint8_t> seen(1 << 21);
    std::size_t n = 0;
    for (std::size_t i = 0; i < src.rgb.size() && n <= stopAt; i += 3) {
        const std::uint32_t k = src.rgb[i] << 16 | src.rgb[i + 1] << 8 | src.rgb[i + 2];
        if (!(seen[k >> 3] & (1 << (k & 7)))) seen[k >> 3] |= std::uint8_t(1 << (k & 7)), ++n;
    }
    return n;
}

// Copies a finished output into the --keep folder under the image's relative path, making
// sub-folders as needed. Errors go into ec and are dropped, so a failed copy does not stop the
// measurements. It is called after the timing of the output it copies.
void Keep(const std::string& keepDir, const std::string& rel, const std::string& suffix, const std::string& from) {
    if (keepDir.empty()) return;
    const fs::path to = fs::path(keepDir) / (rel + suffix);
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

std::string Pct(double r) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f%%", 100 * r);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--repeat N] [--keep DIR] [--pngquant DIR] [--peers DIR] [--png-sweep] [--only OUT,...]\n",
                     argv[0]);
        return 2;
    }
    int repeat = 3;
    bool sweep = false;
    std::string keepDir, quantDir, peersDir, only;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) keepDir = argv[++i];
        else if (!std::strcmp(argv[i], "--pngquant") && i + 1 < argc) quantDir = argv[++i];
        else if (!std::strcmp(argv[i], "--peers") && i + 1 < argc) peersDir = argv[++i];
        else if (!std::strcmp(argv[i], "--png-sweep")) sweep = true;
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = std::string(",") + argv[++i] + ",";
    }
    // --only png24,bmp24 measures just those outputs (quicker loops on one writer).
    const auto wanted = [&](const char* output) { return only.empty() || only.find(std::string(",") + output + ",") != std::string::npos; };
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    std::error_code ec;
    const auto options = fs::directory_options::follow_directory_symlink;
    for (auto it = fs::recursive_directory_iterator(root, options, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (it->is_regular_file() && ext == ".png") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no PNG files under %s\n", argv[1]);
        return 1;
    }
    const fs::path tmpPath = fs::temp_directory_path(ec) /
                             ("zel-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(tmpPath, ec);
    if (ec) return 1;
    const std::string tmp = tmpPath.string();
    std::printf("deflate: zlib %s, libdeflate %s; %d runs each, best time (BMP and JPEG: %d in turns with the reference)\n", zlibVersion(),
                LIBDEFLATE_VERSION_STRING, repeat, std::max(repeat, 7));

    std::map<std::string, std::map<std::string, Totals>> totals;  // kind -> output -> totals
    std::vector<std::string> outputOrder;
    std::printf("%-44s %-6s %10s %8s %7s | %-10s %10s %8s %7s | %6s %6s  %s\n", "image", "output", "bytes", "ms", "PSNR",
                "reference", "bytes", "ms", "PSNR", "size%", "time%", "goal");
    for (const fs::path& file : files) {
        Rgb8 src;
        if (!ReadPng(file.string(), src)) {
            std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
            continue;
        }
        const fs::path rel = file.lexically_relative(root);
        const std::string kind = rel.has_parent_path() ? rel.begin()->string() : std::string("all");
        const auto base = ToImage(src);
        if (!base) continue;
        const std::string name = rel.generic_string(), stem = (rel.parent_path() / rel.stem()).generic_string();
        if (sweep) {
            std::printf("%s (%dx%d)\n", name.c_str(), src.width, src.height);
            Sweep(src, base, tmp, repeat);
            continue;
        }
        std::vector<Row> rows;
        const std::string refPng = tmp + "/ref.png", out = tmp + "/out";
        Figure refPngFig;
        if (wanted("png24") || wanted("png8")) {
            refPngFig.ms = TimeIt(repeat, [&] { std::remove(refPng.c_str()); }, [&] { ReferencePng(src, refPng.c_str()); });
            refPngFig.size = FileSize(refPng);
            refPngFig.psnr = INFINITY;
            Keep(keepDir, stem, ".ref.png", refPng);
        }

        // 24-bit PNG.
        if (wanted("png24")) {
            Row r{"png24", {}, refPngFig, "libpng-6", true, {}, {}};
            const std::string p = out + ".png";
            // Every writer saves a new file each time, as a save under the next number does
            // (replacing a file would add the wait for the disk).
            r.ours.ms = TimeIt(repeat, [&] { std::remove(p.c_str()); }, [&] { zel::WritePng(*base, p.c_str()); });
            r.ours.size = FileSize(p);
            Rgb8 back;
            r.ours.psnr = ReadPng(p, back) ? Psnr(src, back) : -1;
            if (!std::isinf(r.ours.psnr)) r.goal = false, r.why += " not exact";
            for (const auto& [peer, suffix] : {std::pair{"optipng-o1", ".o1.png"}, std::pair{"optipng-o2", ".o2.png"}}) {
                Peer pr;
                if (FindPeer(peersDir, name, peer, suffix, pr)) r.peers.push_back(pr);
            }
            Keep(keepDir, stem, ".png24.png", p);
            rows.push_back(r);
        }
        // 8-bit PNG: reduction plus encoding, beside pngquant's file; time against the 24-bit reference.
        if (wanted("png8")) {
            Row r{"png8", {}, {}, "pngquant", true, {}, {}};
            const std::string p = out + "8.png";
            std::unique_ptr<Image> work;
            r.ours.ms = TimeIt(repeat, [&] { work = ToImage(src), std::remove(p.c_str()); }, [&] {
                work->to8();
                zel::WritePng(*work, p.c_str());
            });
            r.ours.size = FileSize(p);
            Rgb8 back;
            r.ours.psnr = ReadPng(p, back) ? Psnr(src, back) : -1;
            r.ref.ms = refPngFig.ms;
            const std::string q = quantDir.empty() ? std::string() : (fs::path(quantDir) / rel).string();
            Rgb8 quant;
            if (!q.empty() && ReadPng(q, quant)) {
                r.ref.size = FileSize(q);
                r.ref.psnr = Psnr(src, quant);
            } else {
                r.ref.psnr = -1;
            }
            if (CountColors(src, 256) <= 256 && !std::isinf(r.ours.psnr)) r.goal = false, r.why += " not exact";
            if (r.ref.size && r.ours.psnr < r.ref.psnr) r.goal = false, r.why += " PSNR";
            Peer pq;
            if (FindPeer(peersDir, name, "pngquant", ".pngquant.png", pq)) r.peers.push_back(pq);
            Keep(keepDir, stem, ".png8.png", p);
            rows.push_back(r);
        }
        // BMP at 24, 16 (5-6-5) and 8 bits beside a plain write of the same bytes; PSNR from the file.
        const struct { const char* name; int depth; } bmps[] = {{"bmp24", 24}, {"bmp16", 16}, {"bmp8", 8}};
#ifndef _WIN32
        // The PNG files written before leave dirty pages whose writeback would fall on a few
        // of the BMP writes, which take only milliseconds.
        sync();
#endif
        for (const auto& bm : bmps) {
            if (!wanted(bm.name)) continue;
            Row r{bm.name, {}, {}, "fwrite", true, {}, {}};
            const std::string p = out + ".bmp", plain = tmp + "/plain.bmp";
            std::unique_ptr<Image> work = ToImage(src);
            if (bm.depth == 16) work->to16(zel::kMasksR5G6B5);
            if (bm.depth == 8) work->to8();
            // Both write a new file, as a save usually does (its name holds the time).
            zel::WriteBmp(*work, p.c_str());
            r.ours.size = FileSize(p);
            std::vector<std::uint8_t> bytes(r.ours.size);
            if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
                std::fclose(f);
            }
            // A few milliseconds each: more turns cost little and steady the figure.
            std::tie(r.ours.ms, r.ref.ms) = TimeInTurns(
                std::max(repeat, 7), [&] { std::remove(p.c_str()); }, [&] { zel::WriteBmp(*work, p.c_str()); },
                [&] { std::remove(plain.c_str()); },
                [&] { PlainWrite(plain, bytes.data(), 14, bytes.data() + 14, bytes.size() - 14); });
            r.ref.size = FileSize(plain);
            r.ref.psnr = INFINITY;
            Rgb8 back;
            if (bm.depth == 8) r.ours.psnr = Psnr(src, FromImage(*work));
            else r.ours.psnr = ReadBmp(p, back) ? Psnr(src, back) : -1;
            Keep(keepDir, stem, std::string(".") + bm.name + ".bmp", p);
            rows.push_back(r);
        }
        // JPEG at the four default qualities, beside the library's default encode.
        for (int q : {80, 60, 40, 20}) {
            char label[16];
            std::snprintf(label, sizeof label, "jpeg%d", q);
            if (!wanted(label)) continue;
            Row r{label, {}, {}, "libjpeg", true, {}, {}};
            const std::string p = out + ".jpg", rp = tmp + "/ref.jpg";
            // In turns, as the BMP writers: a few milliseconds each, where one burst of the system's
            // work during three runs of one side made single rows swing by half their time.
            std::tie(r.ours.ms, r.ref.ms) = TimeInTurns(
                std::max(repeat, 7), [&] { std::remove(p.c_str()); }, [&] { zel::WriteJpeg(*base, p.c_str(), q); },
                [&] { std::remove(rp.c_str()); }, [&] { ReferenceJpeg(src, rp.c_str(), q); });
            r.ours.size = FileSize(p);
            r.ref.size = FileSize(rp);
            Rgb8 back, refBack;
            r.ours.psnr = ReadJpeg(p, back) ? Psnr(src, back) : -1;
            r.ref.psnr = ReadJpeg(rp, refBack) ? Psnr(src, refBack) : -1;
            if (back.rgb != refBack.rgb) r.goal = false, r.why += " pixels differ";
            Peer cj;
            if (FindPeer(peersDir, name, "cjpeg-" + std::to_string(q), ".cjpeg" + std::to_string(q) + ".jpg", cj)) {
                // The peer's pixels too must be those of the default encode, or its size says nothing.
                Rgb8 peerBack;
                if (!ReadJpeg((fs::path(peersDir) / name).string() + ".cjpeg" + std::to_string(q) + ".jpg", peerBack) ||
                    peerBack.rgb != refBack.rgb)
                    r.why += " (cjpeg's pixels differ)";
                cj.name = "cjpeg";
                r.peers.push_back(cj);
            }
            Keep(keepDir, stem, std::string(".") + label + ".jpg", p);
            Keep(keepDir, stem, std::string(".") + label + ".ref.jpg", rp);
            rows.push_back(r);
        }
        for (Row& r : rows) {
            const double sizeRatio = r.ref.size ? double(r.ours.size) / double(r.ref.size) : NAN;
            const double timeRatio = r.ours.ms / r.ref.ms;
            Goal g;
            const bool hasGoal = GoalFor(kind, r.output, g);
            if (hasGoal) {
                if (r.ref.size && sizeRatio > g.maxSize) r.goal = false, r.why += " size";
                if (!r.ref.size) r.goal = false, r.why += " no reference";
                if (timeRatio > g.maxTime) r.goal = false, r.why += " time";
                if (g.peer && !peersDir.empty()) {
                    bool found = false;
                    for (const Peer& p : r.peers)
                        if (p.name == g.peer) {
                            found = true;
                            if (r.ours.size > p.fig.size) r.goal = false, r.why += std::string(" size>") + g.peer;
                        }
                    if (!found) r.goal = false, r.why += std::string(" no ") + g.peer;
                }
            }
            std::printf("%-44s %-6s %10ju %8.1f", name.c_str(), r.output.c_str(), r.ours.size, r.ours.ms);
            PrintPsnr(r.ours.psnr);
            std::printf(" | %-10s %10ju %8.1f", r.refName, r.ref.size, r.ref.ms);
            PrintPsnr(r.ref.psnr);
            std::printf(" | %6.1f %6.1f  %s%s", 100 * sizeRatio, 100 * timeRatio, !hasGoal ? "-" : r.goal ? "ok" : "MISSED:",
                        r.goal ? "" : r.why.c_str());
            Totals& t = totals[kind][r.output];
            // Ours against each peer: size % and time x.
            for (const Peer& p : r.peers) {
                const double ps = double(r.ours.size) / double(p.fig.size), pt = r.ours.ms / p.fig.ms;
                std::printf("  [%s %.1f%% %.2fx]", p.name.c_str(), 100 * ps, pt);
                PeerTotals& pt0 = t.peers[p.name];
                if (std::find(t.peerOrder.begin(), t.peerOrder.end(), p.name) == t.peerOrder.end()) t.peerOrder.push_back(p.name);
                pt0.logSize += std::log(ps), pt0.worstSize = std::max(pt0.worstSize, ps), ++pt0.n;
                if (std::isfinite(pt)) pt0.logTime += std::log(pt), ++pt0.nTime;
            }
            std::printf("\n");
            if (std::find(outputOrder.begin(), outputOrder.end(), r.output) == outputOrder.end()) outputOrder.push_back(r.output);
            if (r.ref.size) t.logSize += std::log(sizeRatio);
            t.logTime += std::log(timeRatio);
            t.worstSize = std::max(t.worstSize, r.ref.size ? sizeRatio : 0);
            t.worstTime = std::max(t.worstTime, timeRatio);
            t.minPsnr = std::min(t.minPsnr, r.ours.psnr);
            t.minRefPsnr = std::min(t.minRefPsnr, r.ref.psnr);
            t.missed += hasGoal && !r.goal;
            ++t.n;
        }
        std::fflush(stdout);
    }
    if (!sweep) {
        std::printf("\nsummary per class: geometric means and worst of the ratios ours / reference\n");
        std::printf("%-8s %-6s %3s %9s %9s %9s %9s %8s %8s  %s\n", "class", "output", "n", "size", "worst", "time",
                    "worst", "min PSNR", "ref PSNR", "goal");
        int missedClasses = 0;
        for (const auto& [kind, outputs] : totals)
            for (const std::string& o : outputOrder) {
                auto it = outputs.find(o);
                if (it == outputs.end()) continue;
                const Totals& t = it->second;
                const double meanSize = std::exp(t.logSize / t.n), meanTime = std::exp(t.logTime / t.n);
                std::printf("%-8s %-6s %3d %8.1f%% %8.1f%% %8.1f%% %8.1f%%", kind.c_str(), o.c_str(), t.n, 100 * meanSize,
                            100 * t.worstSize, 100 * meanTime, 100 * t.worstTime);
                PrintPsnr(t.minPsnr);
                PrintPsnr(t.minRefPsnr);
                Goal g;
                if (!GoalFor(kind, o, g)) {
                    std::printf("  -\n");
                    continue;
                }
                const bool meanOk = meanSize <= g.maxMeanSize;
                const bool ok = meanOk && t.missed == 0;
                missedClasses += !ok;
                std::printf("  %s (every image: %s%s%stime <= %.1fx%s; class: %s)", ok ? "ok" : "MISSED",
                            std::isinf(g.maxSize) ? "" : ("size <= " + Pct(g.maxSize) + ", ").c_str(),
                            g.peer ? "size <= " : "", g.peer ? (std::string(g.peer) + ", ").c_str() : "", g.maxTime,
                            g.psnrAtLeast ? ", PSNR >= reference" : "",
                            std::isinf(g.maxMeanSize) ? "-" : ("size <= " + Pct(g.maxMeanSize)).c_str());
                if (!ok) std::printf(": %d image(s)%s", t.missed, meanOk ? "" : ", class mean");
                std::printf("\n");
            }
        if (!peersDir.empty()) {
            std::printf("\nagainst the peers per class: geometric means of ours / peer (size, worst image, time)\n");
            std::printf("%-8s %-6s %-12s %3s %9s %9s %9s\n", "class", "output", "peer", "n", "size", "worst", "time");
            for (const auto& [kind, outputs] : totals)
                for (const std::string& o : outputOrder) {
                    auto it = outputs.find(o);
                    if (it == outputs.end()) continue;
                    for (const std::string& name : it->second.peerOrder) {
                        const PeerTotals& p = it->second.peers.at(name);
                        std::printf("%-8s %-6s %-12s %3d %8.1f%% %8.1f%% %8.2fx\n", kind.c_str(), o.c_str(), name.c_str(), p.n,
                                    100 * std::exp(p.logSize / p.n), 100 * p.worstSize,
                                    p.nTime ? std::exp(p.logTime / p.nTime) : NAN);
                    }
                }
        }
        std::printf("\ngoals: %s\n", missedClasses ? "some MISSED" : "all met");
    }
    fs::remove_all(tmp, ec);
    return 0;
}
