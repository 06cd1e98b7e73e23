// Image layer figures on a folder of PNG screenshots: for each image and output, size, time and
// PSNR beside a reference measured in the same run, then a summary per output and kind of image
// (the sub-folder name: ui, photo, ...).
//
//   image_bench FOLDER [--repeat N] [--png-sweep]
//
// References: libpng at zlib level 6 with its default filters (24-bit PNG; also the time budget of
// the 8-bit outputs), libjpeg-turbo's own encoder on top-down RGB rows (JPEG), two memcpy of the
// packed image (BMP).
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
#include <vector>

#include <jpeglib.h>

#include "output/image.h"
#include "output/image_writer.h"
#include "output/png_writer.h"
#include "output/quantize.h"

namespace fs = std::filesystem;
using zel::Image;

namespace {

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top-down RGB
};

bool ReadPng(const std::string& path, Rgb8& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    const png_color white = {255, 255, 255};
    const bool ok = png_image_finish_read(&img, &white, out.rgb.data(), 0, nullptr);
    png_image_free(&img);
    return ok;
}

bool ReadJpeg(const std::string& path, Rgb8& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.rgb.data() + std::size_t(d.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

double Psnr(const Rgb8& a, const Rgb8& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    double se = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - b.rgb[i];
        se += d * d;
    }
    if (se == 0) return INFINITY;
    const double mse = se / double(a.rgb.size());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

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
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    JSAMPROW rows[16];
    while (c.next_scanline < c.image_height) {
        JDIMENSION n = 0;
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
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        setup();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

std::uintmax_t FileSize(const std::string& p) {
    std::error_code ec;
    const auto s = fs::file_size(p, ec);
    return ec ? 0 : s;
}

struct Figure {
    std::uintmax_t size = 0;
    double ms = 0, psnr = 0;
};

struct Row {
    std::string output;
    Figure ours, ref;
    const char* refName;
};

struct Totals {
    std::uintmax_t size = 0, refSize = 0;
    double ms = 0, refMs = 0, minPsnr = INFINITY, minRefPsnr = INFINITY, worstTimeRatio = 0, worstSizeRatio = 0;
    int n = 0;
};

void PrintPsnr(double p) {
    if (std::isinf(p)) std::printf(" %7s", "exact");
    else std::printf(" %7.2f", p);
}

void Sweep(const Rgb8& src, const std::unique_ptr<Image>& image, const std::string& tmp, int repeat) {
    using zel::PngFilter;
    const std::string ref = tmp + "/ref.png", out = tmp + "/sweep.png";
    const double refMs = TimeIt(repeat, [] {}, [&] { ReferencePng(src, ref.c_str()); });
    const auto refSize = FileSize(ref);
    std::printf("    %-28s %10ju %8.1f\n", "reference", refSize, refMs);
    struct Named { const char* name; PngFilter f; };
    const Named filters[] = {{"auto", PngFilter::kAuto}, {"none", PngFilter::kNone}, {"sub", PngFilter::kSub},
                             {"up", PngFilter::kUp}, {"paeth", PngFilter::kPaeth}, {"entropy", PngFilter::kEntropy}};
    const struct { const char* name; int s; } strategies[] = {
        {"auto", zel::kPngStrategyAuto}, {"default", Z_DEFAULT_STRATEGY}, {"filtered", Z_FILTERED}, {"rle", Z_RLE}};
    // ZEL_PNG_SWEEP="none/default/6,auto/auto/6" limits the sweep to those settings.
    const char* only = std::getenv("ZEL_PNG_SWEEP");
    for (const Named& f : filters)
        for (const auto& st : strategies)
            for (int level : {1, 3, 4, 5, 6, 7, 9}) {
                char key[64];
                std::snprintf(key, sizeof key, "%s/%s/%d", f.name, st.name, level);
                if (only ? !std::strstr((std::string(",") + only + ",").c_str(), (std::string(",") + key + ",").c_str())
                         : (st.s == Z_RLE || st.s == zel::kPngStrategyAuto) && level != 6)
                    continue;  // without a list: RLE at one level only, the level hardly matters for it
                zel::PngSettings s = zel::DefaultPngSettings(24);
                s.level = level, s.strategy = st.s, s.filter = f.f;
                if (const char* bias = std::getenv("ZEL_PNG_NONE_BIAS")) s.noneBias = float(std::atof(bias));
                const double ms = TimeIt(repeat, [] {}, [&] { zel::WritePngWith(*image, out.c_str(), s); });
                const auto size = FileSize(out);
                char name[64];
                std::snprintf(name, sizeof name, "%s/%s/%d", f.name, st.name, level);
                std::printf("    %-28s %10ju %8.1f  size %6.1f%%  time %6.1f%%\n", name, size, ms,
                            100.0 * double(size) / double(refSize), 100.0 * ms / refMs);
            }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--repeat N] [--png-sweep]\n", argv[0]);
        return 2;
    }
    int repeat = 3;
    bool sweep = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--png-sweep")) sweep = true;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (it->is_regular_file() && ext == ".png") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no PNG files under %s\n", argv[1]);
        return 1;
    }
    char tmpl[] = "/tmp/zel-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string tmp = tmpl;

    std::map<std::string, std::map<std::string, Totals>> totals;  // kind -> output -> totals
    std::vector<std::string> outputOrder;
    std::printf("%-34s %-10s %10s %8s %7s | %-9s %10s %8s %7s | %6s %6s\n", "image", "output", "bytes", "ms", "PSNR",
                "reference", "bytes", "ms", "PSNR", "size%", "time%");
    for (const fs::path& file : files) {
        Rgb8 src;
        if (!ReadPng(file.string(), src)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            continue;
        }
        const fs::path rel = fs::relative(file, root);
        const std::string kind = rel.has_parent_path() ? rel.parent_path().string() : std::string("all");
        const auto base = ToImage(src);
        if (!base) continue;
        const std::string name = rel.string();
        if (sweep) {
            std::printf("%s (%dx%d)\n", name.c_str(), src.width, src.height);
            Sweep(src, base, tmp, repeat);
            continue;
        }
        std::vector<Row> rows;
        const std::string refPng = tmp + "/ref.png", out = tmp + "/out";
        Figure refPngFig;
        refPngFig.ms = TimeIt(repeat, [] {}, [&] { ReferencePng(src, refPng.c_str()); });
        refPngFig.size = FileSize(refPng);
        refPngFig.psnr = INFINITY;

        // 24-bit PNG.
        {
            Row r{"png24", {}, refPngFig, "libpng-6"};
            const std::string p = out + ".png";
            r.ours.ms = TimeIt(repeat, [] {}, [&] { zel::WritePng(*base, p.c_str()); });
            r.ours.size = FileSize(p);
            Rgb8 back;
            r.ours.psnr = ReadPng(p, back) ? Psnr(src, back) : -1;
            rows.push_back(r);
        }
        // 8-bit PNG: reduction plus encoding, against the reference's 24-bit encode time.
        {
            Row r{"png8", {}, refPngFig, "libpng-6"};
            const std::string p = out + "8.png";
            std::unique_ptr<Image> work;
            r.ours.ms = TimeIt(repeat, [&] { work = ToImage(src); }, [&] {
                work->to8();
                zel::WritePng(*work, p.c_str());
            });
            r.ours.size = FileSize(p);
            Rgb8 back;
            r.ours.psnr = ReadPng(p, back) ? Psnr(src, back) : -1;
            rows.push_back(r);
        }
        // BMP at 24, 16 (5-6-5) and 8 bits; reference: two copies of the packed image.
        Figure copies;
        {
            std::vector<std::uint8_t> a(base->packedSize()), b(base->packedSize());
            copies.ms = TimeIt(repeat, [] {}, [&] {
                std::memcpy(a.data(), base->descriptor().packedDib, a.size());
                std::memcpy(b.data(), a.data(), b.size());
            });
            copies.size = base->packedSize();
            copies.psnr = INFINITY;
        }
        const struct { const char* name; int depth; } bmps[] = {{"bmp24", 24}, {"bmp16", 16}, {"bmp8", 8}};
        for (const auto& bm : bmps) {
            Row r{bm.name, {}, copies, "2 memcpy"};
            const std::string p = out + ".bmp";
            std::unique_ptr<Image> work;
            r.ours.ms = TimeIt(repeat, [&] { work = ToImage(src); }, [&] {
                if (bm.depth == 16) work->to16(zel::kMasksR5G6B5);
                if (bm.depth == 8) work->to8();
                zel::WriteBmp(*work, p.c_str());
            });
            r.ours.size = FileSize(p);
            r.ours.psnr = Psnr(src, FromImage(*work));
            rows.push_back(r);
        }
        // JPEG at the four default qualities.
        for (int q : {80, 60, 40, 20}) {
            char label[16];
            std::snprintf(label, sizeof label, "jpeg%d", q);
            Row r{label, {}, {}, "libjpeg"};
            const std::string p = out + ".jpg", rp = tmp + "/ref.jpg";
            r.ours.ms = TimeIt(repeat, [] {}, [&] { zel::WriteJpeg(*base, p.c_str(), q); });
            r.ref.ms = TimeIt(repeat, [] {}, [&] { ReferenceJpeg(src, rp.c_str(), q); });
            r.ours.size = FileSize(p);
            r.ref.size = FileSize(rp);
            Rgb8 back;
            r.ours.psnr = ReadJpeg(p, back) ? Psnr(src, back) : -1;
            r.ref.psnr = ReadJpeg(rp, back) ? Psnr(src, back) : -1;
            rows.push_back(r);
        }
        for (const Row& r : rows) {
            std::printf("%-34s %-10s %10ju %8.1f", name.c_str(), r.output.c_str(), r.ours.size, r.ours.ms);
            PrintPsnr(r.ours.psnr);
            std::printf(" | %-9s %10ju %8.1f", r.refName, r.ref.size, r.ref.ms);
            PrintPsnr(r.ref.psnr);
            std::printf(" | %6.1f %6.1f\n", 100.0 * double(r.ours.size) / double(r.ref.size), 100.0 * r.ours.ms / r.ref.ms);
            Totals& t = totals[kind][r.output];
            if (std::find(outputOrder.begin(), outputOrder.end(), r.output) == outputOrder.end()) outputOrder.push_back(r.output);
            t.size += r.ours.size;
            t.refSize += r.ref.size;
            t.ms += r.ours.ms;
            t.refMs += r.ref.ms;
            t.minPsnr = std::min(t.minPsnr, r.ours.psnr);
            t.minRefPsnr = std::min(t.minRefPsnr, r.ref.psnr);
            t.worstTimeRatio = std::max(t.worstTimeRatio, r.ours.ms / r.ref.ms);
            t.worstSizeRatio = std::max(t.worstSizeRatio, double(r.ours.size) / double(r.ref.size));
            ++t.n;
        }
        std::fflush(stdout);
    }
    if (!sweep) {
        std::printf("\nsummary (per kind of image and output; sizes and times summed, ratios ours/reference)\n");
        std::printf("%-8s %-8s %3s %12s %12s %7s %9s %9s %7s %7s %8s %8s\n", "kind", "output", "n", "bytes", "ref bytes",
                    "size%", "ms", "ref ms", "time%", "worst t", "min PSNR", "ref PSNR");
        for (const auto& [kind, outputs] : totals)
            for (const std::string& o : outputOrder) {
                auto it = outputs.find(o);
                if (it == outputs.end()) continue;
                const Totals& t = it->second;
                std::printf("%-8s %-8s %3d %12ju %12ju %7.1f %9.1f %9.1f %7.1f %7.2f", kind.c_str(), o.c_str(), t.n, t.size,
                            t.refSize, 100.0 * double(t.size) / double(t.refSize), t.ms, t.refMs, 100.0 * t.ms / t.refMs,
                            t.worstTimeRatio);
                PrintPsnr(t.minPsnr);
                PrintPsnr(t.minRefPsnr);
                std::printf("\n");
            }
    }
    fs::remove_all(tmp, ec);
    return 0;
}
