// The widgets drawn into memory and read back: the shadow's values, the magnifier's zoom and
// frames, the labels' boxes, the tool panel's icons, and a paint clipped to the repaint areas
// against a full recomposition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "shell/gdi_owner_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "shell/draw_helpers_win32.h"
#include "shell/gdi_owner_win32.h"
#include "tests/win32/dib_info_win32.h"
#include "widgets/info_label_win32.h"
#include "widgets/magnifier_win32.h"
#include "widgets/overlay_widgets_win32.h"
#include "widgets/tool_panel_win32.h"

namespace zel {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 24-bit top-down surface in its own memory DC, read pixel by pixel.
class Canvas {
public:
    // The info comes from TopDownInfo, so row 0 of the bits is the top line and `at` needs no
    // flip, unlike the bottom-up DibSection handled by PaintCoordinates.
    Canvas(HDC reference, int w, int h) : width(w), height(h) {
        BITMAPINFO info = test::TopDownInfo(w, h, 24);
        void* pixels = nullptr;
        bitmap_.reset(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
        bits_ = static_cast<uint8_t*>(pixels);
        // Rows of a DIB are padded to a multiple of four bytes: a width of 77 has 231 bytes of
        // pixels and a stride of 232, while a width of 100 has 300 for both.
        stride_ = (w * 3 + 3) & ~3;
        dc_.attach(reference, bitmap_.get());
    }
    HDC dc() const { return dc_.dc(); }
    // Outside the surface the answer is CLR_INVALID, which equals no RGB value, so a wrong
    // coordinate fails a colour check instead of reading foreign memory.
    COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
        // GDI may batch drawing calls; the flush makes them land in the bits before these are read
        // directly.
        GdiFlush();
        const uint8_t* p = bits_ + y * stride_ + x * 3;
        // A 24-bit DIB stores blue, green, red in that order, so the bytes are swapped back for
        // RGB.
        return RGB(p[2], p[1], p[0]);
    }
    void fill(COLORREF color) { FillRectColor(dc(), 0, 0, width, height, color); }
    // Both canvases must have the same size, since this one's height, width and stride are used
    // for both. Only the pixel bytes of a row are compared, not the padding. `where` is optional
    // and gets the first difference in reading order: top row first, then from the left.
    bool sameAs(const Canvas& other, std::string* where = nullptr) const {
        GdiFlush();
        for (int y = 0; y < height; ++y)
            if (std::memcmp(bits_ + y * stride_, other.bits_ + y * stride_, width * 3) != 0) {
                // The pixel search runs only in a row already known to differ, and only if the
                // caller wants the place.
                for (int x = 0; x < width && where; ++x)
                    if (at(x, y) != other.at(x, y)) {
                        *where = "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                        break;
                    }
                return false;
            }
        return true;
    }
    const int width;
    const int height;

private:
    OwnedBitmap bitmap_;
    SelectedDC dc_;
    uint8_t* bits_ = nullptr;
    int stride_ = 0;
};

// Every pixel tells where it is: red and green the low bytes of x and y, blue their high bits.
COLORREF CoordinatePixel(int x, int y) { return RGB(x & 255, y & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4)); }

// Replaces the whole picture, writing the bits directly. The flush comes first so that no pending
// GDI drawing lands on top afterwards. Since each colour is unique for coordinates below 4096, a
// pixel copied from the wrong place shows up: (300, 260) becomes red 44, green 4, blue 17.
void PaintCoordinates(DibSection& dib) {
    GdiFlush();
    for (int y = 0; y < dib.height; ++y) {
        // Bottom-up rows.
        uint8_t* row = dib.bits + (dib.height - 1 - y) * dib.stride;
        for (int x = 0; x < dib.width; ++x) {
            const COLORREF c = CoordinatePixel(x, y);
            row[x * 3] = GetBValue(c), row[x * 3 + 1] = GetGValue(c), row[x * 3 + 2] = GetRValue(c);
        }
    }
}

class TestApp : public CoreApp {
public:
    TestApp() { instance = GetModuleHandleA(nullptr); }
};

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display.reset(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(display);
        settings.resetToFirstRun("C:\\");
    }
    OverlayOwner owner(int w, int h, const DibSection* snapshot = nullptr) const {
        return {display.get(), snapshot, w, h};
    }
    TestApp app;
    OwnedDC display;
    Settings settings;
};

// A plain box that only casts its shadow.
class ShadowBox : public GeometryWidget<OverlayGeometry> {
public:
    // Nothing is drawn for the box itself, so its inside keeps the background and each changed
    // pixel belongs to the shadow.
    void draw(HDC dc) override { castShadow(dc, geometry.x, geometry.y, geometry.width, geometry.height); }
};

// The shadow rule written out pixel by pixel for a box over uniform grey `g`: the bottom strip
// first, then the right strip over its result.
std::vector<int> ExpectedShadow(int W, int H, int x, int y, int w, int h, int g) {
    std::vector<int> v(W * H, g);
    // Integer arithmetic, as the checked colours need it: 200 becomes 200 - 50 = 150 here and 100
    // with `half`.
    auto three = [](int b) { return b - b / 4; };
    auto half = [](int b) { return b / 2; };
    // The bottom strip is four rows high and shifted right by 4. Its first three rows are halved,
    // except for a lighter first pixel and the last four, which stay as they are; the fourth row
    // is lighter and leaves out both ends. For w = 40 the halved pixels are i = 1 to 35.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < w; ++i) {
            int& p = v[(y + h + r) * W + x + 4 + i];
            if (r < 3) p = i == 0 ? three(p) : (i <= w - 5 ? half(p) : p);
            else if (i >= 1 && i <= w - 2) p = three(p);
        }
    // The right strip is four columns wide and shifted down by 4, so its last four rows overlap
    // the last four columns of the bottom strip. No pixel there is darkened twice: the bottom
    // strip leaves its first three rows alone in those columns, and this strip leaves out its last
    // row, r = h - 1.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < 4; ++c) {
            int& p = v[(y + 4 + r) * W + x + w + c];
            if (r == 0) p = c < 3 ? three(p) : p;
            else if (r <= h - 2) p = c < 3 ? half(p) : three(p);
        }
    return v;
}

TEST_F(WidgetsTest, ShadowOverUniformGreyHasItsValuesAndTouchesNothingElse) {
    constexpr int W = 100, H = 80, X = 10, Y = 12, BW = 40, BH = 30;
    ShadowBox box;
    // The flag is not touched in this test, so it also requires that a widget casts its shadow
    // unless setShadow turns it off.
    box.place(owner(W, H));
    box.geometry.setSize(BW, BH);
    box.geometry.moveTo(X, Y);
    ASSERT_TRUE(box.makeShadowStrips(BW, BH));
    Canvas canvas(display.get(), W, H);
    canvas.fill(RGB(200, 200, 200));
    box.draw(canvas.dc());

    const std::vector<int> expected = ExpectedShadow(W, H, X, Y, BW, BH, 200);
    // The whole canvas is compared, not just the strips, so a stray pixel inside the box or far
    // from it fails too.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int e = expected[y * W + x];
            ASSERT_EQ(canvas.at(x, y), RGB(e, e, e)) << "at (" << x << ", " << y << ")";
        }
    // The figures as a user reads them: inner lines 100, outer line 150, the far corner untouched.
    EXPECT_EQ(canvas.at(X + 10, Y + BH + 1), RGB(100, 100, 100));
    // These points sit in the fourth line of a strip, the lighter one; the points with + 1 sit in
    // the second, which is halved.
    EXPECT_EQ(canvas.at(X + 10, Y + BH + 3), RGB(150, 150, 150));
    EXPECT_EQ(canvas.at(X + BW + 1, Y + 10), RGB(100, 100, 100));
    EXPECT_EQ(canvas.at(X + BW + 3, Y + 10), RGB(150, 150, 150));
    EXPECT_EQ(canvas.at(X + BW + 3, Y + BH + 3), RGB(200, 200, 200));
}

TEST_F(WidgetsTest, NoShadowWithoutTheFlagWithoutStripsOrBeyondTheStrips) {
    constexpr int W = 120, H = 80;
    struct Case {
        const char* what;
        bool strips;
        bool flag;
        int stripW, stripH;
    } cases[] = {
        {"flag off", true, false, 40, 30},
        {"no strips", false, true, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShadowBox box;
        box.place(owner(W, H));
        box.geometry.setSize(40, 30);
        box.geometry.moveTo(10, 10);
        // The strips are made only in the first row, so each row lacks exactly one of the two
        // conditions and shows that this one alone prevents the shadow.
        if (c.strips) box.makeShadowStrips(c.stripW, c.stripH);
        box.setShadow(c.flag);
        Canvas canvas(display.get(), W, H);
        canvas.fill(RGB(200, 200, 200));
        box.draw(canvas.dc());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) ASSERT_EQ(canvas.at(x, y), RGB(200, 200, 200)) << x << ", " << y;
    }
    // A box wider and taller than its strips: the shadow stops where the strips end.
    ShadowBox wide;
    wide.place(owner(W, H));
    wide.geometry.setSize(80, 50);
    wide.geometry.moveTo(5, 5);
    // The strips are shorter than the box's sides of 80 and 50. The pattern still follows the box
    // and is merely cut off: pixel 19 of the bottom strip is fully halved, although a box 20 wide
    // would already have its untouched end there.
    ASSERT_TRUE(wide.makeShadowStrips(20, 10));
    Canvas canvas(display.get(), W, H);
    canvas.fill(RGB(200, 200, 200));
    wide.draw(canvas.dc());
    // The bottom strip starts at x = 5 + 4 = 9 and covers 20 pixels, so 28 is its last column and
    // 29 is background again. The right strip starts at y = 9 and covers 10 rows, 9 to 18.
    EXPECT_EQ(canvas.at(5 + 4 + 19, 5 + 50 + 1), RGB(100, 100, 100)) << "last pixel of the bottom strip";
    EXPECT_EQ(canvas.at(5 + 4 + 20, 5 + 50 + 1), RGB(200, 200, 200)) << "beyond the bottom strip";
    EXPECT_EQ(canvas.at(5 + 80 + 1, 5 + 4 + 9), RGB(100, 100, 100)) << "last row of the right strip";
    EXPECT_EQ(canvas.at(5 + 80 + 1, 5 + 4 + 10), RGB(200, 200, 200)) << "beyond the right strip";
}

// A selection with the program's stripe brushes, from the test program's resources.
bool LoadPatterns(Selection& selection) {
    const int ids[kFramePhaseCount] = {IDB_FRAME_PHASE0, IDB_FRAME_PHASE1, IDB_FRAME_PHASE2, IDB_FRAME_PHASE3};
    HBITMAP bitmaps[kFramePhaseCount];
    // The order of the ids is the order of the phases, as `selection.phase` picks the brush that
    // currentBrush returns.
    for (int i = 0; i < kFramePhaseCount; ++i) bitmaps[i] = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids[i]));
    return selection.setPatterns(bitmaps);
}

TEST_F(WidgetsTest, MagnifierReplicatesTheSourceFramesThePixelAndRunsTheSelectionFrameThrough) {
    constexpr int W = 320, H = 240;
    DibSection snapshot;
    ASSERT_TRUE(snapshot.Create(display.get(), W, H));
    PaintCoordinates(snapshot);
    Selection selection;
    ASSERT_TRUE(LoadPatterns(selection));
    selection.linkSettings(&settings);
    // Chosen so that the top-left corner of the selection falls inside the magnified area while
    // its right and bottom edges, at 130 and 110, lie beyond it.
    selection.left = 100, selection.top = 90, selection.width = 30, selection.height = 20;
    selection.phase = 1;

    Magnifier magnifier;
    magnifier.place(owner(W, H, &snapshot));
    magnifier.init(&selection, settings);  // radius 12, factor 3, shadow on
    constexpr int PX = 105, PY = 95;  // inside the selection, near its top-left corner
    magnifier.follow(PX, PY);
    const MagnifierGeometry& g = magnifier.geometry;
    // Radius 12 means 2 * 12 + 1 = 25 source pixels a side; times 3 gives 75, and the frame adds
    // one pixel on either side.
    ASSERT_EQ(g.width, 77);
    ASSERT_EQ(g.x, PX + 9);
    ASSERT_EQ(g.sourceX, PX - 12);

    Canvas canvas(display.get(), W, H);
    canvas.fill(RGB(200, 200, 200));
    magnifier.draw(canvas.dc());
    // What the selection's brush paints at each pixel, black and white as in the zoom.
    Canvas stripes(display.get(), W, H);
    // A monochrome pattern brush takes its two colours from the text and background colours of the
    // DC, so they must be set before the fill. The fill starts at the origin, so the stripes can
    // be compared at the same x and y as the canvas.
    SetTextColor(stripes.dc(), kBlack);
    SetBkColor(stripes.dc(), kWhite);
    RECT all{0, 0, W, H};
    FillRect(stripes.dc(), &all, selection.currentBrush());

    // The zoomed picture starts one pixel inside the black frame, hence the + 1. Dividing the
    // distance from zx by f gives the source pixel: offsets 0, 1 and 2 all show sourceX.
    const int f = 3, zx = g.x + 1, zy = g.y + 1;
    // The marked pixel's frame: the pointer pixel's enlarged square with one pixel around it.
    const int cx = g.x + g.cellX * f, cy = g.y + g.cellY * f;
    // With g.x = 114 the marked pixel's frame starts at 114 + 36 = 150 and spans five pixels; the
    // enlarged pixel lies inside it at 151 to 153.
    EXPECT_EQ(g.cellX, 12);
    // The selection's outline in the zoom: its edges one pixel outside its enlarged pixels.
    const int ol = zx + (selection.left - g.sourceX) * f - 1, ot = zy + (selection.top - g.sourceY) * f - 1;
    // The selection starts 7 source pixels right of sourceX (100 - 93), so the outline's left edge
    // is 7 * 3 - 1 = 20 pixels into the zoom. The loops sort each zoom pixel into one of three
    // kinds, with the cell frame first, and the counters prove that the other two really occurred.
    int replicated = 0, outline = 0;
    for (int y = zy; y < zy + 75; ++y)
        for (int x = zx; x < zx + 75; ++x) {
            const COLORREF got = canvas.at(x, y);
            const bool onCell = x >= cx && x < cx + f + 2 && y >= cy && y < cy + f + 2 &&
                                (x == cx || x == cx + f + 1 || y == cy || y == cy + f + 1);
            if (onCell) {
                // The distance along the side decides the colour: 0 to 4 for f = 3, of which only
                // 2 is white. Corners and their neighbours are black, so it does not matter from
                // which side a corner is counted.
                const int along = (y == cy || y == cy + f + 1) ? x - cx : y - cy;
                const bool white = along >= 2 && along <= f - 1;
                ASSERT_EQ(got, white ? kWhite : kBlack) << "cell frame at " << x << ", " << y;
                continue;
            }
            // The selection reaches past the zoom's right and bottom: only its left and top edges show.
            const bool onOutline = (x == ol && y >= ot) || (y == ot && x >= ol);
            if (onOutline) {
                ASSERT_EQ(got, stripes.at(x, y)) << "the marching frame at " << x << ", " << y;
                ++outline;
                continue;
            }
            ASSERT_EQ(got, CoordinatePixel(g.sourceX + (x - zx) / f, g.sourceY + (y - zy) / f))
                << "zoom pixel " << x << ", " << y;
            ++replicated;
        }
    // Each edge shows 75 - 20 = 55 pixels and they share the corner, which makes 109. The cell
    // frame takes 16 more, leaving 5500 replicated pixels; the limits sit a little below these
    // figures.
    EXPECT_GT(outline, 100);
    EXPECT_GT(replicated, 75 * 75 - 300);
    // The frame around the whole content box.
    for (int i = 0; i < 77; ++i) {
        ASSERT_EQ(canvas.at(g.x + i, g.y), kBlack);
        ASSERT_EQ(canvas.at(g.x + i, g.y + 76), kBlack);
        ASSERT_EQ(canvas.at(g.x, g.y + i), kBlack);
        ASSERT_EQ(canvas.at(g.x + 76, g.y + i), kBlack);
    }
    // And its shadow: half of the grey below and right of it.
    EXPECT_EQ(canvas.at(g.x + 40, g.y + 77 + 1), RGB(100, 100, 100));
}

TEST_F(WidgetsTest, MagnifierFramesTheMarkedPixelByFactor) {
    constexpr int W = 400, H = 300;
    DibSection snapshot;
    ASSERT_TRUE(snapshot.Create(display.get(), W, H));
    PaintCoordinates(snapshot);
    for (int factor : {1, 2, 3, 5}) {
        SCOPED_TRACE(factor);
        // The factor has to be set before init, which takes it from the settings; a new magnifier
        // for each round starts without leftovers.
        settings.magnification = factor;
        Magnifier magnifier;
        magnifier.place(owner(W, H, &snapshot));
        // No selection is linked here, so no outline can cross the frame being counted.
        magnifier.init(nullptr, settings);
        magnifier.follow(100, 90);
        const MagnifierGeometry& g = magnifier.geometry;
        ASSERT_EQ(g.cellX, 12);
        Canvas canvas(display.get(), W, H);
        magnifier.draw(canvas.dc());
        const int side = factor + 2;
        int white = 0;
        // The enlarged pixel begins at g.x + 1 + 12 * factor, and its frame one pixel before that.
        const int fx = g.x + 12 * factor, fy = g.y + 12 * factor;
        for (int i = 0; i < side; ++i)
            for (COLORREF c : {canvas.at(fx + i, fy), canvas.at(fx + i, fy + side - 1), canvas.at(fx, fy + i),
                               canvas.at(fx + side - 1, fy + i)}) {
                ASSERT_TRUE(c == kWhite || c == kBlack);
                white += c == kWhite;
            }
        // Corners are visited twice but are black, so they do not distort the count. Factor 5 has
        // sides of 7 with white at 2, 3 and 4, so 12 in all; factors 1 and 2 leave no room for
        // white.
        EXPECT_EQ(white, factor > 2 ? 4 * (factor - 2) : 0);
        EXPECT_EQ(canvas.at(fx + 1, fy + 1), CoordinatePixel(100, 90)) << "the framed pixel itself";
    }
}

TEST_F(WidgetsTest, LabelBoxFitsItsLinesMeasuredWithTheLabelFont) {
    LOGFONTA logFont;
    InitLogFont(&logFont, "MS UI Gothic", 12);
    OwnedFont font(CreateFontIndirectA(&logFont));
    ASSERT_TRUE(font);
    GdiTextMeasurer measurer(display.get(), font.get());
    TextExtent empty, ab, cd;
    ASSERT_TRUE(measurer.measure("", empty));
    ASSERT_TRUE(measurer.measure("ab", ab));
    ASSERT_TRUE(measurer.measure("cd", cd));
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, ab.height) << "an empty line is as high as the font";
    EXPECT_GT(ab.width, 0);

    constexpr int W = 200, H = 100;
    InfoLabel label;
    label.place(owner(W, H));
    label.init(kPointerLabelInset, &settings, font.get(), false);
    // Empty text: a white box of twice the inset with a black frame.
    label.show(20, 20, false, "", true);
    EXPECT_EQ(label.geometry.width, 6);
    EXPECT_EQ(label.geometry.height, 6);
    {
        Canvas canvas(display.get(), W, H);
        canvas.fill(RGB(50, 60, 70));
        label.draw(canvas.dc());
        for (int y = 20; y < 26; ++y)
            for (int x = 20; x < 26; ++x)
                ASSERT_EQ(canvas.at(x, y), (x == 20 || x == 25 || y == 20 || y == 25) ? kBlack : kWhite);
        EXPECT_EQ(canvas.at(26, 22), RGB(50, 60, 70)) << "no shadow while drawShadow is off";
    }

    label.show(20, 20, false, "ab\r\ncd", true);
    EXPECT_EQ(label.geometry.width, std::max(ab.width, cd.width) + 6);
    EXPECT_EQ(label.geometry.height, ab.height + cd.height + 6);
    Canvas canvas(display.get(), W, H);
    canvas.fill(RGB(50, 60, 70));
    label.draw(canvas.dc());
    // Ink on both lines, and only inside the box.
    auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 23; x < 23 + ab.width; ++x)
                if (canvas.at(x, y) != kWhite) return true;
        return false;
    };
    EXPECT_TRUE(inked(23, 23 + ab.height));
    EXPECT_TRUE(inked(23 + ab.height, 23 + 2 * ab.height));
    EXPECT_EQ(canvas.at(20 + label.geometry.width, 21), RGB(50, 60, 70));
}

TEST_F(WidgetsTest, ToolPanelSitsAtTheCornerWithIconsFromTheStripLiftedWhenHovered) {
    constexpr int W = 640, H = 480;
    DibSection snapshot;
    ASSERT_TRUE(snapshot.Create(display.get(), W, H));
    SelectionGeometry selection;
    selection.left = 100, selection.top = 100, selection.width = 300, selection.height = 200;
    ToolPanel panel;
    panel.place(owner(W, H, &snapshot));
    ASSERT_TRUE(panel.loadIconStrip(GetModuleHandleA(nullptr)));
    panel.init(&selection, settings);  // first run: six buttons, corner 3
    ASSERT_EQ(panel.geometry.shownCount, 6);

    // The strip as 24-bit pixels, to compare the icons with.
    Canvas strip(display.get(), kToolStripWidth, kToolStripHeight);
    {
        HBITMAP loaded = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_TOOL_STRIP));
        OwnedBitmap owned(loaded);
        SelectedDC source;
        ASSERT_TRUE(source.attach(display.get(), loaded));
        BitBlt(strip.dc(), 0, 0, kToolStripWidth, kToolStripHeight, source.dc(), 0, 0, SRCCOPY);
    }
    auto iconAt = [&](const Canvas& canvas, int x, int y, int cellX, int cellY) {
        for (int j = 0; j < 24; ++j)
            for (int i = 0; i < 24; ++i)
                if (canvas.at(x + i, y + j) != strip.at(cellX + i, cellY + j)) return false;
        return true;
    };
    const int shown[] = {0, 3, 6, 11, 17, 19};

    Canvas canvas(display.get(), W, H);
    canvas.fill(RGB(200, 200, 200));
    panel.draw(canvas.dc());
    ASSERT_EQ(panel.geometry.x, 101);
    ASSERT_EQ(panel.geometry.y, 300);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(iconAt(canvas, 101 + 28 * k + 2, 304, shown[k] * 24, 0)) << k;

    // Over the second button: it stands up, highlighted, over its whole shadow.
    EXPECT_EQ(panel.hoverAt(101 + 28 + 5, 310), 3);
    canvas.fill(RGB(200, 200, 200));
    panel.draw(canvas.dc());
    EXPECT_TRUE(iconAt(canvas, 101 + 28, 302, 3 * 24, 24));
    EXPECT_EQ(canvas.at(101 + 28 + 24 + 1, 302 + 10), RGB(100, 100, 100)) << "its shadow shows in full";
    EXPECT_TRUE(iconAt(canvas, 101 + 2, 304, 0, 0)) << "the others rest";
    // Pressed: sunk one pixel further, still highlighted.
    panel.press();
    canvas.fill(RGB(200, 200, 200));
    panel.draw(canvas.dc());
    EXPECT_TRUE(iconAt(canvas, 101 + 28 + 3, 305, 3 * 24, 24));
    EXPECT_EQ(panel.takeClick(), 3);

    // Fixed mode with no buttons chosen: only minimize, over a grey box in the frame alone.
    for (int32_t& flag : settings.panelButtons) flag = 0;
    panel.setFixed(true);
    EXPECT_EQ(panel.geometry.shownCount, 1);
    canvas.fill(RGB(50, 50, 50));
    GdiFlush();
    const std::vector<uint8_t> desktop(snapshot.bits, snapshot.bits + std::size_t(snapshot.stride) * snapshot.height);
    panel.draw(canvas.dc());
    const Rect box = panel.geometry.fixedBackground();
    EXPECT_TRUE(iconAt(canvas, panel.geometry.x + 2, panel.geometry.y + 4, 18 * 24, 0));
    EXPECT_EQ(canvas.at(box.left, box.top), kFixedPanelFrame);
    EXPECT_EQ(canvas.at(box.right - 2, box.top + 1), kFixedPanelFill);
    // The snapshot stays the desktop: a selection moved or grown over where the box was must
    // not cut grey stripes out of it later.
    GdiFlush();
    EXPECT_TRUE(std::equal(desktop.begin(), desktop.end(), snapshot.bits)) << "the box was painted into the snapshot";
}

// The screen view with all widgets over a coordinate picture, composed two ways after each step:
// once into a surface that only gets the repaint areas (as a paint does), once in full.
class ClippedPaintTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        settings.magnifierSnap = 1;
        ASSERT_TRUE(view.Init(settings));
        // The screen's content would differ from run to run; the coordinate picture gives a known
        // background, where a pixel from a wrong place is noticed. The view hands out its snapshot
        // as const, hence the cast.
        PaintCoordinates(const_cast<DibSection&>(view.snapshot()));
        widgets.init(view, settings, GetModuleHandleA(nullptr));
        widgets.attach(view);
    }
    // The region a paint would get from the invalidations after the step.
    OwnedRegion dirtyRegion() {
        // Starts as an empty region, so a step that invalidates nothing yields a region that lets
        // nothing through, not an unrestricted one.
        OwnedRegion region(CreateRectRgn(0, 0, 0, 0));
        auto add = [&](const Rect& r) {
            if (r.empty()) return;
            OwnedRegion part(CreateRectRgn(r.left, r.top, r.right, r.bottom));
            CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
        };
        for (const Rect& strip : view.selection.frameDirtyStrips()) add(strip);
        view.overlays().forEachDirty(add);
        return region;
    }

public:
    // Public because the steps are plain functions that reach these members through a
    // ClippedPaintTest reference, which protected access would not allow. The widgets are declared
    // after the view they are attached to, so they are destroyed before it.
    ScreenView view;
    OverlayWidgets widgets;
};

TEST_F(ClippedPaintTest, ClippedPaintEqualsFullRecompositionAfterEveryStep) {
    const int W = view.screenWidth(), H = view.screenHeight();
    Canvas painted(view.displayDC(), W, H), full(view.displayDC(), W, H);
    // The one unclipped paint of this surface. From here on it changes only inside the repaint
    // areas, so a place that a step forgot to invalidate keeps its old pixels and differs from
    // `full`.
    view.compose(painted.dc(), false);
    // Called only to use up the areas left from the set-up, which the paint above already covers;
    // otherwise they could hide a missing area in the first step.
    dirtyRegion();

    struct Step {
        const char* what;
        void (*apply)(ClippedPaintTest&);
    } steps[] = {
        {"a selection appears", [](ClippedPaintTest& t) {
             t.view.selection.left = 200, t.view.selection.top = 150;
             t.view.selection.width = 300, t.view.selection.height = 200;
         }},
        {"the pointer moves with the size read-out", [](ClippedPaintTest& t) {
             t.widgets.positionMagnifier(420, 260, false, false);
             t.widgets.showLabel(t.widgets.pointerLabel, 202, 124, false, "300 x 200", true);
         }},
        {"the pointer snaps inside the selection", [](ClippedPaintTest& t) {
             t.view.selection.hitCode = HitInside;
             t.widgets.positionMagnifier(450, 300, false, false);
         }},
        {"a button is hovered and named", [](ClippedPaintTest& t) {
             t.widgets.toolPanel.hoverAt(201 + 28 + 3, 360);
             t.widgets.showToolName(true, 201 + 28 + 3, 360);
         }},
        {"the notice of a save", [](ClippedPaintTest& t) { t.widgets.showNotice("saved"); }},
        {"ticks pass and the labels go", [](ClippedPaintTest& t) {
             for (int i = 0; i < 5; ++i) {
                 t.view.selection.advancePhase();
                 t.widgets.tick();
             }
         }},
        {"the menu opens and a row is highlighted", [](ClippedPaintTest& t) {
             t.widgets.menuPanel.openAt(600, 300);
             t.widgets.menuPanel.pointerMoved(620, 310);
         }},
        {"the menu closes with a choice", [](ClippedPaintTest& t) { t.widgets.menuPanel.chooseAt(620, 310); }},
        {"the selection moves by a key", [](ClippedPaintTest& t) {
             t.view.selection.nudge(-7, 3);
             t.widgets.positionMagnifier(0, 0, false, true);
         }},
    };
    // The steps build on each other and must keep their order: the hovered button at 232, 360
    // exists only below the selection made first, and the choice needs the open menu.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(*this);
        OwnedRegion region = dirtyRegion();
        // The DC takes a copy of the region. Passing nullptr after the paint removes the clipping
        // again.
        SelectClipRgn(painted.dc(), region.get());
        view.compose(painted.dc(), false);
        SelectClipRgn(painted.dc(), nullptr);
        view.compose(full.dc(), false);
        std::string where;
        // Stops at the first step that differs, since the stale pixels would carry over into the
        // steps after it.
        ASSERT_TRUE(painted.sameAs(full, &where)) << where;
    }
}

// A capture of a smaller monitor (here a part of the one screen): every widget keeps to its edges,
// the submenus too, and not to the screen the program started on.
TEST_F(ClippedPaintTest, AfterAMonitorOfAnotherSizeEveryWidgetKeepsToItsEdges) {
    constexpr int W = 640, H = 400;
    ASSERT_GT(view.screenWidth(), W + 300);
    ASSERT_TRUE(view.takeMonitor({{0, 0, W, H}}));
    widgets.fitScreen(view);

    widgets.magnifier.follow(W - 10, 200);
    const Rect magnifier = widgets.magnifier.area();
    EXPECT_LT(magnifier.right, W - 10) << "mirrored left of the pointer at the monitor's edge";
    widgets.magnifier.follow(W - 1, H - 1);
    EXPECT_EQ(widgets.magnifier.geometry.sourceRect().right, W);
    EXPECT_EQ(widgets.magnifier.geometry.sourceRect().bottom, H);

    widgets.showLabel(widgets.pointerLabel, W - 5, H - 5, false, "300 x 200", true);
    EXPECT_LE(widgets.pointerLabel.area().right, W);
    EXPECT_LE(widgets.pointerLabel.area().bottom, H);

    view.selection.left = 100, view.selection.top = H - 40, view.selection.width = 200, view.selection.height = 30;
    widgets.toolPanel.geometry.placeBySelection(view.selection);
    EXPECT_LE(widgets.toolPanel.area().bottom, H) << "the panel flips above the selection's bottom";

    // The menu fits with 10 pixels to spare; its first row's submenu would not fit right of it.
    MenuPanel& menu = widgets.menuPanel;
    const int x = W - menu.geometry.outerWidth - 10;
    menu.openAt(x, 60);
    ASSERT_EQ(menu.geometry.x, x);
    menu.pointerMoved(x + 20, menu.geometry.y + 1 + menu.metrics().margin + menu.metrics().rowHeight / 2);
    MenuPanelCore* sub = menu.openSubmenu();
    ASSERT_NE(sub, nullptr) << "the first row opens a submenu";
    EXPECT_LT(sub->box().x, x) << "the submenu opens on the left";
    EXPECT_LE(sub->box().x + sub->box().outerWidth, W);
}

}  // namespace
}  // namespace zel
