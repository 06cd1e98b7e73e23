// Draws the program's cursors, icons and bitmaps and writes them as .cur, .ico and .bmp files for
// windres. Runs on the build machine, so it is plain standard C++ with its own file writers.
//
//   artgen OUTPUT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/frame_patterns.h"

namespace {

// ---- little-endian file writing ------------------------------------------------------------

struct Bytes {
    std::vector<uint8_t> data;
    void u8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
};

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data.data(), 1, bytes.data.size(), f) == bytes.data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return ok;
}

void InfoHeader(Bytes& b, int width, int height, int bitCount, uint32_t imageSize, uint32_t colorsUsed) {
    b.u32(40);
    b.u32(static_cast<uint32_t>(width));
    b.u32(static_cast<uint32_t>(height));
    b.u16(1);
    b.u16(static_cast<uint32_t>(bitCount));
    b.u32(0);  // BI_RGB
    b.u32(imageSize);
    b.u32(2835);  // 72 dpi
    b.u32(2835);
    b.u32(colorsUsed);
    b.u32(0);
}

// Rows of a 1-bit image, bottom-up and padded to 4 bytes, bit 7 leftmost.
template <typename BitAt>
void MonoRows(Bytes& b, int width, int height, BitAt bitAt) {
    const int stride = (width + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < width; ++x)
            if (bitAt(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.data.insert(b.data.end(), row.begin(), row.end());
    }
}

// ---- monochrome cursors --------------------------------------------------------------------

enum Pen : uint8_t { Clear = 0, Black, White, Invert };

struct CursorArt {
    static constexpr int kSize = 32;
    std::array<uint8_t, kSize * kSize> px{};
    int hotX = 0, hotY = 0;

    uint8_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= kSize || y >= kSize ? uint8_t{Clear} : px[static_cast<size_t>(y * kSize + x)];
    }
    void set(int x, int y, uint8_t pen) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) px[static_cast<size_t>(y * kSize + x)] = pen;
    }
};

// The classic Windows look: black ink with a one-pixel white halo, so the shape shows on any picture.
void AddHalo(CursorArt& art) {
    CursorArt out = art;
    for (int y = 0; y < CursorArt::kSize; ++y)
        for (int x = 0; x < CursorArt::kSize; ++x) {
            if (art.at(x, y) != Clear) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (art.at(x + dx, y + dy) == Black) out.set(x, y, White);
        }
    art = out;
}

// A filled shape (white) with a black outline on its 8-neighbourhood: used for the hands.
void OutlineFill(CursorArt& art, const std::function<bool(int, int)>& inside) {
    for (int y = 0; y < CursorArt::kSize; ++y)
        for (int x = 0; x < CursorArt::kSize; ++x) {
            if (inside(x, y)) {
                art.set(x, y, White);
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inside(x + dx, y + dy)) edge = true;
            if (edge) art.set(x, y, Black);
        }
}

Bytes CursorFile(const CursorArt& art) {
    constexpr int n = CursorArt::kSize;
    Bytes image;
    const uint32_t maskBytes = n * 4;  // 32 pixels a row = 4 bytes
    InfoHeader(image, n, 2 * n, 1, 2 * maskBytes, 2);
    image.u32(0x000000);  // palette: 0 black, 1 white
    image.u32(0xFFFFFF);
    // XOR mask then AND mask: clear = AND 1 XOR 0, black = 0 0, white = 0 1, invert = 1 1.
    MonoRows(image, n, n, [&](int x, int y) { return art.at(x, y) == White || art.at(x, y) == Invert; });
    MonoRows(image, n, n, [&](int x, int y) { return art.at(x, y) == Clear || art.at(x, y) == Invert; });

    Bytes file;
    file.u16(0);
    file.u16(2);  // cursor
    file.u16(1);
    file.u8(n);
    file.u8(n);
    file.u8(2);
    file.u8(0);
    file.u16(static_cast<uint32_t>(art.hotX));
    file.u16(static_cast<uint32_t>(art.hotY));
    file.u32(static_cast<uint32_t>(image.data.size()));
    file.u32(6 + 16);
    file.append(image);
    return file;
}

// Cross-hair of inverted pixels, arms `arm` long on each side, the centre left open.
CursorArt Cross(int hot, int arm) {
    CursorArt art;
    art.hotX = art.hotY = hot;
    for (int d = 1; d <= arm; ++d) {
        art.set(hot - d, hot, Invert);
        art.set(hot + d, hot, Invert);
        art.set(hot, hot - d, Invert);
        art.set(hot, hot + d, Invert);
    }
    return art;
}

// Double arrow along one axis from `from` to `to` (inclusive), arrow heads 3 pixels deep.
void DoubleArrowInk(CursorArt& art, int fromX, int fromY, int toX, int toY) {
    const int dx = (toX > fromX) - (toX < fromX), dy = (toY > fromY) - (toY < fromY);
    const int length = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
    for (int i = 0; i <= length; ++i) art.set(fromX + dx * i, fromY + dy * i, Black);
    for (int depth = 0; depth < 3; ++depth)
        for (int w = -depth; w <= depth; ++w) {
            // Perpendicular to (dx, dy) is (-dy, dx).
            art.set(fromX + dx * depth - dy * w, fromY + dy * depth + dx * w, Black);
            art.set(toX - dx * depth - dy * w, toY - dy * depth + dx * w, Black);
        }
}

CursorArt HorizontalArrow() {  // hot spot (9, 3)
    CursorArt art;
    art.hotX = 9, art.hotY = 3;
    DoubleArrowInk(art, 1, 3, 17, 3);
    AddHalo(art);
    return art;
}

CursorArt VerticalArrow() {  // hot spot (3, 9)
    CursorArt art;
    art.hotX = 3, art.hotY = 9;
    DoubleArrowInk(art, 3, 1, 3, 17);
    AddHalo(art);
    return art;
}

CursorArt MoveArrow() {  // hot spot (8, 8)
    CursorArt art;
    art.hotX = art.hotY = 8;
    DoubleArrowInk(art, 1, 8, 15, 8);
    DoubleArrowInk(art, 8, 1, 8, 15);
    AddHalo(art);
    return art;
}

// Diagonal double arrow in a 15 x 15 box with the hot spot (7, 7) at its middle; `mirror` turns
// top-left/bottom-right into top-right/bottom-left.
CursorArt DiagonalArrow(bool mirror) {
    CursorArt art;
    art.hotX = art.hotY = 7;
    auto put = [&](int x, int y) { art.set(mirror ? 14 - x : x, y, Black); };
    for (int i = 1; i <= 13; ++i) put(i, i);
    for (int y = 1; y <= 13; ++y)
        for (int x = 1; x <= 13; ++x) {
            if (x + y <= 6) put(x, y);    // head at (1, 1)
            if (x + y >= 22) put(x, y);   // head at (13, 13)
        }
    AddHalo(art);
    return art;
}

bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// Palm with four raised fingers and the thumb out to the left; hot spot (9, 9) in the palm.
CursorArt OpenHand() {
    CursorArt art;
    art.hotX = art.hotY = 9;
    OutlineFill(art, [](int x, int y) {
        const bool palm = InBox(x, y, 4, 8, 15, 16) && !((x == 4 || x == 15) && y == 16);
        const bool fingers = InBox(x, y, 4, 3, 5, 8) || InBox(x, y, 7, 1, 8, 8) || InBox(x, y, 10, 1, 11, 8) ||
                             InBox(x, y, 13, 3, 14, 8);
        const bool thumb = InBox(x, y, 1, 10, 3, 14) && !(x == 1 && y == 10);
        return palm || fingers || thumb;
    });
    // Lines between the fingers run down into the palm a little.
    for (int gap : {6, 9, 12}) art.set(gap, 8, Black);
    return art;
}

// Fist with the knuckles on top; hot spot (9, 9).
CursorArt GrabHand() {
    CursorArt art;
    art.hotX = art.hotY = 9;
    OutlineFill(art, [](int x, int y) {
        const bool palm = InBox(x, y, 4, 7, 15, 15) && !((x == 4 || x == 15) && y == 15);
        const bool knuckles = InBox(x, y, 4, 5, 5, 6) || InBox(x, y, 7, 4, 8, 6) || InBox(x, y, 10, 4, 11, 6) ||
                              InBox(x, y, 13, 5, 14, 6);
        const bool thumb = InBox(x, y, 2, 9, 3, 12);
        return palm || knuckles || thumb;
    });
    for (int gap : {6, 9, 12}) art.set(gap, 7, Black);
    return art;
}

// Index finger up with its tip near the hot spot (9, 6), the other fingers folded.
CursorArt PointingHand() {
    CursorArt art;
    art.hotX = 9, art.hotY = 6;
    OutlineFill(art, [](int x, int y) {
        const bool finger = InBox(x, y, 8, 1, 10, 10);
        const bool palm = InBox(x, y, 5, 10, 16, 18) && !((x == 5 || x == 16) && y == 18);
        const bool knuckles = InBox(x, y, 12, 8, 13, 10) || InBox(x, y, 15, 9, 16, 10);
        const bool thumb = InBox(x, y, 2, 11, 4, 14) && !(x == 2 && y == 11);
        return finger || palm || knuckles || thumb;
    });
    art.set(11, 10, Black);
    art.set(14, 10, Black);
    return art;
}

// ---- color icons --------------------------------------------------------------------------

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct ColorImage {
    int width, height;
    std::vector<Rgba> px;
    ColorImage(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h)) {}
    Rgba& at(int x, int y) { return px[static_cast<size_t>(y * width + x)]; }
    const Rgba& at(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
};

// A 32-bit icon with alpha; the AND mask marks the fully transparent pixels for older renderers.
Bytes IconFile(const std::vector<ColorImage>& images) {
    std::vector<Bytes> bodies;
    for (const ColorImage& img : images) {
        Bytes b;
        const uint32_t maskStride = static_cast<uint32_t>((img.width + 31) / 32 * 4);
        InfoHeader(b, img.width, 2 * img.height, 32,
                   static_cast<uint32_t>(img.width * img.height * 4) + maskStride * static_cast<uint32_t>(img.height),
                   0);
        for (int y = img.height - 1; y >= 0; --y)
            for (int x = 0; x < img.width; ++x) {
                const Rgba& p = img.at(x, y);
                b.u8(p.b);
                b.u8(p.g);
                b.u8(p.r);
                b.u8(p.a);
            }
        MonoRows(b, img.width, img.height, [&](int x, int y) { return img.at(x, y).a == 0; });
        bodies.push_back(b);
    }
    Bytes file;
    file.u16(0);
    file.u16(1);  // icon
    file.u16(static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        file.u8(static_cast<uint32_t>(images[i].width));
        file.u8(static_cast<uint32_t>(images[i].height));
        file.u8(0);
        file.u8(0);
        file.u16(1);
        file.u16(32);
        file.u32(static_cast<uint32_t>(bodies[i].data.size()));
        file.u32(offset);
        offset += static_cast<uint32_t>(bodies[i].data.size());
    }
    for (const Bytes& b : bodies) file.append(b);
    return file;
}

// Paints `color` over the image with the coverage of `inside` (unit coordinates), 4 x 4 samples
// per pixel, so the small icon keeps smooth edges.
void Paint(ColorImage& img, Rgba color, const std::function<bool(double, double)>& inside) {
    constexpr int kSamples = 4;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double u = (x + (sx + 0.5) / kSamples) / img.width;
                    const double v = (y + (sy + 0.5) / kSamples) / img.height;
                    hits += inside(u, v);
                }
            if (!hits) continue;
            const double cover = color.a / 255.0 * hits / (kSamples * kSamples);
            Rgba& dst = img.at(x, y);
            const double outA = cover + dst.a / 255.0 * (1 - cover);
            auto mix = [&](uint8_t s, uint8_t d) {
                return static_cast<uint8_t>(std::lround((s * cover + d * (dst.a / 255.0) * (1 - cover)) / outA));
            };
            dst = {mix(color.r, dst.r), mix(color.g, dst.g), mix(color.b, dst.b),
                   static_cast<uint8_t>(std::lround(outA * 255))};
        }
}

bool InEllipse(double u, double v, double cu, double cv, double ru, double rv) {
    const double du = (u - cu) / ru, dv = (v - cv) / rv;
    return du * du + dv * dv <= 1.0;
}

// The zelkova's broad crown on its trunk, framed by the corners of a selection.
ColorImage ProgramIcon(int size) {
    ColorImage img(size, size);
    const double px = 1.0 / size;  // one pixel in unit coordinates
    // Trunk that forks into the crown, the zelkova's vase shape.
    Paint(img, {110, 72, 40, 255}, [](double u, double v) {
        if (v < 0.45 || v > 0.88) return false;
        const double half = 0.05 + (0.88 - v) * 0.12;
        return std::abs(u - 0.5) <= half && !(v < 0.6 && std::abs(u - 0.5) < half - 0.06);
    });
    Paint(img, {30, 95, 35, 255}, [](double u, double v) { return InEllipse(u, v, 0.5, 0.38, 0.40, 0.28); });
    Paint(img, {70, 160, 60, 255}, [px](double u, double v) {
        return InEllipse(u, v, 0.5, 0.38, 0.40 - 1.2 * px, 0.28 - 1.2 * px);
    });
    Paint(img, {140, 205, 90, 255}, [](double u, double v) { return InEllipse(u, v, 0.42, 0.30, 0.20, 0.12); });
    // Selection corners, two pixels thick at 32 and one at 16.
    const double t = (size >= 32 ? 2 : 1) * px, arm = std::round(0.28 * size) * px;
    Paint(img, {35, 70, 200, 255}, [=](double u, double v) {
        const double du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
        return (du < t && dv < arm) || (dv < t && du < arm);
    });
    return img;
}

// 14 x 14 grey check mark in a grey box, for the menu panel's checked items.
ColorImage CheckIcon() {
    constexpr int n = 14;
    ColorImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            img.at(x, y) = border ? Rgba{150, 150, 150, 255} : Rgba{236, 236, 236, 255};
        }
    // Two strokes, two pixels thick: down-right from (3, 6) to (5, 9), then up-right to (10, 3).
    auto ink = [&](int x, int y) { img.at(x, y) = {80, 80, 80, 255}; };
    for (int i = 0; i <= 3; ++i) {
        ink(3 + i, 6 + i);
        ink(3 + i, 7 + i);
    }
    for (int i = 0; i <= 5; ++i) {
        ink(6 + i, 8 - i);
        ink(6 + i, 9 - i);
    }
    return img;
}

// ---- bitmaps -------------------------------------------------------------------------------

Bytes FileHeader(uint32_t fileSize, uint32_t bitsOffset) {
    Bytes b;
    b.u8('B');
    b.u8('M');
    b.u32(fileSize);
    b.u32(0);
    b.u32(bitsOffset);
    return b;
}

// 1-bit bitmap with the palette black, white in this order: the system loads exactly that as a
// monochrome bitmap, whose pattern brush paints 0 bits in the text color and 1 bits in the back.
Bytes PatternBitmap(const uint8_t (&rows)[zel::kFramePatternSize]) {
    constexpr int n = zel::kFramePatternSize;
    Bytes body;
    InfoHeader(body, n, n, 1, n * 4, 2);
    body.u32(0x000000);
    body.u32(0xFFFFFF);
    MonoRows(body, n, n, [&](int x, int y) { return (rows[y] >> (7 - x)) & 1; });
    Bytes file = FileHeader(static_cast<uint32_t>(14 + body.data.size()), 14 + 40 + 8);
    file.append(body);
    return file;
}

Bytes Bitmap8(const ColorImage& img) {
    std::vector<uint32_t> palette;
    std::map<uint32_t, uint8_t> index;
    std::vector<uint8_t> pixels;
    for (const Rgba& p : img.px) {
        const uint32_t key = static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b;
        auto it = index.find(key);
        if (it == index.end()) {
            if (palette.size() == 256) {
                std::fprintf(stderr, "artgen: more than 256 colours in an 8-bit bitmap\n");
                return {};
            }
            it = index.emplace(key, static_cast<uint8_t>(palette.size())).first;
            palette.push_back(key);
        }
        pixels.push_back(it->second);
    }
    palette.resize(256, 0);
    const int stride = (img.width + 3) / 4 * 4;
    Bytes body;
    InfoHeader(body, img.width, img.height, 8, static_cast<uint32_t>(stride * img.height), 256);
    for (uint32_t c : palette) body.u32(c);  // RGBQUAD: blue, green, red, 0 = 0x00RRGGBB little-endian
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < stride; ++x)
            body.u8(x < img.width ? pixels[static_cast<size_t>(y * img.width + x)] : 0);
    }
    Bytes file = FileHeader(static_cast<uint32_t>(14 + body.data.size()), 14 + 40 + 256 * 4);
    file.append(body);
    return file;
}

// ---- tool strip ----------------------------------------------------------------------------

// 5-row pixel glyphs for the button captions.
const std::map<char, std::vector<const char*>>& Glyphs() {
    static const std::map<char, std::vector<const char*>> glyphs = {
        {'A', {".X.", "X.X", "XXX", "X.X", "X.X"}}, {'B', {"XX.", "X.X", "XX.", "X.X", "XX."}},
        {'C', {".XX", "X..", "X..", "X..", ".XX"}}, {'D', {"XX.", "X.X", "X.X", "X.X", "XX."}},
        {'E', {"XXX", "X..", "XX.", "X..", "XXX"}}, {'F', {"XXX", "X..", "XX.", "X..", "X.."}},
        {'G', {".XX", "X..", "X.X", "X.X", ".XX"}}, {'H', {"X.X", "X.X", "XXX", "X.X", "X.X"}},
        {'I', {"XXX", ".X.", ".X.", ".X.", "XXX"}}, {'J', {"..X", "..X", "..X", "X.X", ".X."}},
        {'L', {"X..", "X..", "X..", "X..", "XXX"}}, {'M', {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"}},
        {'N', {"X..X", "XX.X", "X.XX", "X..X", "X..X"}}, {'O', {".X.", "X.X", "X.X", "X.X", ".X."}},
        {'P', {"XX.", "X.X", "XX.", "X..", "X.."}}, {'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}},
        {'S', {".XX", "X..", ".X.", "..X", "XX."}}, {'T', {"XXX", ".X.", ".X.", ".X.", ".X."}},
        {'X', {"X.X", "X.X", ".X.", "X.X", "X.X"}}, {'Y', {"X.X", "X.X", ".X.", ".X.", ".X."}},
        {'2', {"XX.", "..X", ".X.", "X..", "XXX"}}, {'4', {"X.X", "X.X", "XXX", "..X", "..X"}},
        {'5', {"XXX", "X..", "XX.", "..X", "XX."}}, {'6', {".XX", "X..", "XX.", "X.X", ".X."}},
        {'-', {"...", "...", "XXX", "...", "..."}},
    };
    return glyphs;
}

int TextWidth(const std::string& text) {
    int w = 0;
    for (char c : text) w += static_cast<int>(std::string(Glyphs().at(c)[0]).size()) + 1;
    return text.empty() ? 0 : w - 1;
}

void DrawText(ColorImage& img, int left, int top, const std::string& text, Rgba color) {
    int x = left;
    for (char c : text) {
        const auto& rows = Glyphs().at(c);
        const int w = static_cast<int>(std::string(rows[0]).size());
        for (int r = 0; r < 5; ++r)
            for (int i = 0; i < w; ++i)
                if (rows[static_cast<size_t>(r)][i] == 'X') img.at(x + i, top + r) = color;
        x += w + 1;
    }
}

enum class Symbol { None, Save, Copy, Folder, Picture, Pin, Gear, Minimize, Close };

struct Button {
    Symbol symbol;
    const char* caption;
    Rgba color;  // of the highlighted icon
};

constexpr Rgba kGreen{30, 150, 50, 255}, kBlue{30, 90, 215, 255}, kPurple{135, 55, 185, 255},
    kOrange{235, 130, 20, 255}, kYellow{200, 160, 0, 255}, kRed{205, 35, 35, 255};

// By button index; cells 16 and 20 to 29 stay blank.
const Button kButtons[20] = {
    {Symbol::Save, "BMP", kGreen},     {Symbol::Save, "B24", kGreen},     {Symbol::Save, "B256", kGreen},
    {Symbol::Save, "PNG", kBlue},      {Symbol::Save, "P24", kBlue},      {Symbol::Save, "P256", kBlue},
    {Symbol::Save, "JPG", kPurple},    {Symbol::Save, "J-HI", kPurple},   {Symbol::Save, "J-ST", kPurple},
    {Symbol::Save, "J-MD", kPurple},   {Symbol::Save, "J-LO", kPurple},   {Symbol::Copy, "COPY", kOrange},
    {Symbol::Copy, "C256", kOrange},   {Symbol::Folder, "DIR", kYellow},  {Symbol::Picture, "LAST", kYellow},
    {Symbol::Pin, "FIX", kYellow},     {Symbol::None, "", kYellow},       {Symbol::Gear, "SET", kYellow},
    {Symbol::Minimize, "MIN", kRed},   {Symbol::Close, "EXIT", kRed},
};

Rgba Blend(Rgba a, Rgba b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// The colours of one icon: dark ink for outlines and solid shapes, a tint for filled areas, paper
// for sheets and pictures.
struct Inks {
    Rgba ink, fill, paper, face;
};

// Paints whole pixels of one cell, no smoothing, so the 24 x 24 icon stays crisp and the 8-bit
// palette small.
class CellPainter {
public:
    CellPainter(ColorImage& img, int ox, int oy) : img_(img), ox_(ox), oy_(oy) {}
    void dot(int x, int y, Rgba c) {
        if (x >= 1 && y >= 1 && x <= 22 && y <= 22) img_.at(ox_ + x, oy_ + y) = c;
    }
    void fill(int l, int t, int r, int b, Rgba c) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) dot(x, y, c);
    }
    // An outlined box with a filled inside.
    void box(int l, int t, int r, int b, Rgba edge, Rgba inside) {
        fill(l, t, r, b, edge);
        if (r - l >= 2 && b - t >= 2) fill(l + 1, t + 1, r - 1, b - 1, inside);
    }
    template <typename Inside>
    void shape(int l, int t, int r, int b, Rgba c, Inside inside) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                if (inside(x, y)) dot(x, y, c);
    }

private:
    ColorImage& img_;
    int ox_, oy_;
};

// Symbol in the upper part (rows 2 to 15) of a 24 x 24 cell whose top-left corner is (ox, oy).
// The shapes differ in outline, not only in caption, so even the grey icons tell save (an arrow
// into a tray), copy (two sheets), open (an open folder) and exit (a heavy cross) apart.
void DrawSymbol(ColorImage& img, int ox, int oy, Symbol symbol, const Inks& k) {
    CellPainter pen(img, ox, oy);
    switch (symbol) {
    case Symbol::None:
        break;
    case Symbol::Save:  // a heavy down arrow into an open tray
        pen.fill(10, 2, 13, 7, k.ink);
        for (int r = 0; r < 5; ++r) pen.fill(6 + r, 8 + r, 17 - r, 8 + r, k.ink);
        pen.fill(3, 14, 20, 15, k.ink);
        pen.fill(3, 10, 4, 15, k.ink);
        pen.fill(19, 10, 20, 15, k.ink);
        break;
    case Symbol::Copy:  // two sheets, the front one with lines of text
        pen.box(3, 2, 12, 12, k.ink, k.fill);
        pen.box(8, 5, 19, 15, k.ink, k.paper);
        for (int y : {8, 10, 12}) pen.fill(10, y, 17, y, k.ink);
        break;
    case Symbol::Folder: {  // an open folder: the back with its tab, the front flap tilted open
        pen.box(2, 3, 8, 5, k.ink, k.fill);
        pen.box(2, 5, 17, 15, k.ink, k.fill);
        auto left = [](int y) { return 8 - (y - 8) * 5 / 7; };  // the flap's slanted sides
        pen.shape(2, 8, 21, 15, k.ink, [&](int x, int y) { return x >= left(y) && x <= left(y) + 13; });
        pen.shape(2, 9, 21, 14, k.paper, [&](int x, int y) { return x >= left(y) + 2 && x <= left(y) + 12; });
        break;
    }
    case Symbol::Picture:  // a framed picture: two hills and the sun
        pen.box(2, 2, 21, 15, k.ink, k.paper);
        pen.shape(3, 6, 16, 14, k.fill, [](int x, int y) { return y >= 6 + std::abs(x - 9); });
        pen.shape(10, 8, 20, 14, k.ink, [](int x, int y) { return y >= 8 + std::abs(x - 15); });
        pen.shape(15, 3, 19, 7, k.ink, [](int x, int y) { return (x - 17) * (x - 17) + (y - 5) * (y - 5) <= 2; });
        break;
    case Symbol::Pin:  // a push pin
        pen.fill(8, 2, 15, 3, k.ink);
        pen.box(9, 3, 14, 9, k.ink, k.fill);
        pen.fill(6, 9, 17, 10, k.ink);
        pen.fill(11, 11, 12, 15, k.ink);
        break;
    case Symbol::Gear:
        pen.shape(3, 1, 20, 16, k.ink, [](int x, int y) {
            const double dx = x - 11.5, dy = y - 8.5, r = std::sqrt(dx * dx + dy * dy);
            const bool tooth = std::cos(std::atan2(dy, dx) * 8 + 0.39) > 0.1 && r <= 7.4;
            return (r <= 5.0 || tooth) && r >= 2.0;
        });
        break;
    case Symbol::Minimize:  // the bar a window drops to
        pen.fill(4, 12, 19, 15, k.ink);
        break;
    case Symbol::Close:  // a heavy cross
        for (int i = 0; i <= 12; ++i)
            for (int d = -1; d <= 1; ++d) {
                pen.dot(5 + i + d, 2 + i, k.ink);
                pen.dot(18 - i + d, 2 + i, k.ink);
            }
        break;
    }
}

void DrawButton(ColorImage& img, int ox, int oy, const Button& button, bool highlighted) {
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const Inks inks = highlighted
        ? Inks{Blend(button.color, black, 0.15), Blend(button.color, white, 0.55), white,
               Blend(button.color, white, 0.85)}
        : Inks{{80, 80, 80, 255}, {190, 190, 190, 255}, {252, 252, 252, 255}, {236, 236, 236, 255}};
    const Rgba border = highlighted ? button.color : Rgba{160, 160, 160, 255};
    const Rgba text = highlighted ? Blend(button.color, black, 0.35) : Rgba{70, 70, 70, 255};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            img.at(ox + x, oy + y) = (x == 0 || y == 0 || x == 23 || y == 23) ? border : inks.face;
    DrawSymbol(img, ox, oy, button.symbol, inks);
    DrawText(img, ox + (24 - TextWidth(button.caption)) / 2, oy + 17, button.caption, text);
}

ColorImage ToolStrip() {
    ColorImage img(720, 48);
    const Rgba blank{238, 238, 238, 255};
    for (Rgba& p : img.px) p = blank;
    for (int i = 0; i < 20; ++i) {
        if (kButtons[i].symbol == Symbol::None) continue;
        DrawButton(img, i * 24, 0, kButtons[i], false);
        DrawButton(img, i * 24, 24, kButtons[i], true);
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;
    auto cursor = [&](const char* name, const CursorArt& art) { ok = WriteFile(dir + name, CursorFile(art)) && ok; };
    cursor("crosshair.cur", Cross(8, 8));   // lines 17 pixels long
    cursor("small_cross.cur", Cross(2, 2)); // 5 x 5
    cursor("move.cur", MoveArrow());
    cursor("size_we.cur", HorizontalArrow());
    cursor("size_ns.cur", VerticalArrow());
    cursor("size_nwse.cur", DiagonalArrow(false));
    cursor("size_nesw.cur", DiagonalArrow(true));
    cursor("hand_open.cur", OpenHand());
    cursor("hand_grab.cur", GrabHand());
    cursor("hand_point.cur", PointingHand());

    ok = WriteFile(dir + "program.ico", IconFile({ProgramIcon(32), ProgramIcon(16)})) && ok;
    ok = WriteFile(dir + "check.ico", IconFile({CheckIcon()})) && ok;

    for (int phase = 0; phase < zel::kFramePhaseCount; ++phase)
        ok = WriteFile(dir + "frame_phase" + std::to_string(phase) + ".bmp",
                       PatternBitmap(zel::kFramePatternRows[phase])) && ok;

    const Bytes strip = Bitmap8(ToolStrip());
    ok = !strip.data.empty() && WriteFile(dir + "tool_strip.bmp", strip) && ok;
    return ok ? 0 : 1;
}
