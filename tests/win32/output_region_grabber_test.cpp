// The cut of the selection out of a real snapshot (a DIB section made on the display, as the
// program makes it) into a 24-bit bottom-up image, and the automatic selection read from the same
// snapshot.
#include "output/region_grabber_win32.h"

#include <gtest/gtest.h>

#include "tests/win32/dib_info_win32.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/gdi_owner_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"

namespace zel {
namespace {

// Every pixel of the test picture differs from its neighbours in each channel.
struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};
Bgr PatternAt(int x, int y) {
    return {static_cast<std::uint8_t>(x * 7 + y * 3), static_cast<std::uint8_t>(y * 5 + 1),
            static_cast<std::uint8_t>(x ^ (y * 13))};
}

class TestApp : public CoreApp {
public:
    TestApp() { instance = GetModuleHandleA(nullptr); }
};

class GrabberTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.resetToFirstRun("C:\\");
        ASSERT_TRUE(view.Init(settings));
        width = view.screenWidth();
        height = view.screenHeight();
        ASSERT_GT(width, 320);
        ASSERT_GT(height, 240);
    }

    // Writes a whole 32-bit top-down picture into the snapshot.
    void paint(const std::vector<std::uint32_t>& bgrx) {
        BITMAPINFO info = test::TopDownInfo(width, height, 32);
        ASSERT_EQ(SetDIBits(view.displayDC(), view.snapshot().bitmap(), 0, UINT(height), bgrx.data(), &info,
                            DIB_RGB_COLORS),
                  height);
    }
    void paintPattern() {
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Bgr p = PatternAt(x, y);
                pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = p.b | p.g << 8 | p.r << 16;
            }
        paint(pixels);
    }
    void select(int left, int top, int w, int h) {
        view.selection.left = left;
        view.selection.top = top;
        view.selection.width = w;
        view.selection.height = h;
    }

    ImageBuffer* capture() { return grabber.capture(view.snapshot(), view.selection.bounds()); }

    TestApp app;
    Settings settings;
    ScreenView view;
    RegionGrabber grabber;
    int width = 0;
    int height = 0;
};

// The packed DIB the clipboard and the BMP writer take: header, then bottom-up padded BGR rows.
void ExpectExactCut(const ImageBuffer& buffer, int left, int top, int w, int h) {
    const ImageDescriptor* d = buffer.descriptor();
    ASSERT_NE(d, nullptr);
    DibHeader header;
    std::memcpy(&header, d->packedDib, sizeof header);
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, w);
    EXPECT_EQ(header.height, h) << "positive height: bottom-up rows";
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.compression, kBiRgb);
    const std::size_t stride = DibStride(w, 24);
    EXPECT_EQ(d->headerSize, 40u);
    EXPECT_EQ(d->pixelSize, stride * std::size_t(h));
    EXPECT_EQ(buffer.packedSize(), d->headerSize + d->pixelSize);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = d->packedDib + d->headerSize + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const Bgr got{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
            if (!(got == PatternAt(left + x, top + y)) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the cut at (" << left << ", " << top << ")";
        }
        for (std::size_t pad = std::size_t(w) * 3; pad < stride; ++pad)
            EXPECT_EQ(row[pad], 0) << "row padding of row " << y;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GrabberTest, CutCopiesTheSelectedPixelsExactlyBottomUp) {
    paintPattern();
    struct Case {
        const char* name;
        int left, top, w, h;
    };
    const Case cases[] = {
        {"interior, odd width for row padding", 37, 21, 101, 53},
        {"one pixel at the top-left corner", 0, 0, 1, 1},
        {"one pixel at the bottom-right corner", width - 1, height - 1, 1, 1},
        {"full-width band", 0, 100, width, 7},
        {"full height column", 5, 0, 3, height},
        {"whole screen", 0, 0, width, height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.left, c.top, c.w, c.h);
        ImageBuffer* buffer = capture();
        ASSERT_NE(buffer, nullptr);
        ExpectExactCut(*buffer, c.left, c.top, c.w, c.h);
    }
}

TEST_F(GrabberTest, CutOwnsItsPixelsAfterTheSnapshotChanges) {
    paintPattern();
    select(10, 20, 30, 40);
    ImageBuffer* buffer = capture();
    ASSERT_NE(buffer, nullptr);
    paint(std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), 0x00FFFFFF));
    ExpectExactCut(*buffer, 10, 20, 30, 40);
}

TEST_F(GrabberTest, EmptyOrOutsideSelectionGivesNoneAndDropsTheOldImage) {
    paintPattern();
    struct Case {
        const char* name;
        int left, top, w, h;
    };
    const Case cases[] = {
        {"cleared selection", 0, 0, 0, 0},
        {"no width", 10, 10, 0, 5},
        {"no height", 10, 10, 5, 0},
        {"reaches past the right edge", width - 2, 0, 3, 1},
        {"reaches past the bottom", 0, height - 1, 1, 2},
        {"negative size", 10, 10, -4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(1, 1, 4, 4);
        ASSERT_NE(capture(), nullptr);
        select(c.left, c.top, c.w, c.h);
        EXPECT_EQ(capture(), nullptr);
        EXPECT_TRUE(grabber.buffer().empty());
        EXPECT_EQ(grabber.buffer().packedSize(), 0u);
    }
}

TEST_F(GrabberTest, TheSnapshotIsReadFromMemoryNotThroughADC) {
    // Reading a bitmap with GetDIBits while a DC holds it is not allowed; a DIB section's pixels
    // are plain memory, which the cut and the automatic selection read directly.
    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(view.snapshot().bitmap(), sizeof section, &section), int(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, view.snapshot().bits);
    EXPECT_EQ(section.dsBmih.biBitCount, 32);  // the display's format: no conversion either way
    EXPECT_EQ(section.dsBm.bmWidth, width);
    EXPECT_EQ(section.dsBm.bmHeight, height);

    // A grab from the display lands in that memory.
    view.grabScreen();
    paintPattern();
    select(3, 4, 5, 6);
    ImageBuffer* buffer = capture();
    ASSERT_NE(buffer, nullptr);
    ExpectExactCut(*buffer, 3, 4, 5, 6);
}

TEST_F(GrabberTest, QualitiesComeFromTheSettings) {
    Settings settings = Settings::FirstRunValues();
    const int32_t qualities[kJpegSlots] = {95, 70, 33, 5};
    std::memcpy(settings.jpegQuality, qualities, sizeof qualities);
    grabber.linkSettings(&settings);
    const ImageBuffer& buffer = grabber.buffer();
    EXPECT_EQ(buffer.quality(0), 95);
    EXPECT_EQ(buffer.quality(3), 5);
    // Read at the write, so a change after OK needs no copy.
    settings.jpegQuality[3] = 60;
    EXPECT_EQ(buffer.quality(3), 60);
}

TEST_F(GrabberTest, AutoSelectFindsTheBoxAroundThePointInTheSnapshot) {
    // White desktop with a black 1-pixel box from (100, 80) to (300, 200) inclusive.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0x00FFFFFF);
    auto set = [&](int x, int y) { pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0; };
    for (int x = 100; x <= 300; ++x) set(x, 80), set(x, 200);
    for (int y = 80; y <= 200; ++y) set(100, y), set(300, y);
    paint(pixels);

    view.selection.hitCode = HitInside;
    view.autoSelect(150, 120);
    EXPECT_EQ(view.selection.left, 101);
    EXPECT_EQ(view.selection.top, 81);
    EXPECT_EQ(view.selection.width, 199);
    EXPECT_EQ(view.selection.height, 119);
    EXPECT_EQ(view.selection.anchorX, 101);
    EXPECT_EQ(view.selection.anchorY, 81);
    EXPECT_EQ(view.selection.hitCode, HitInside) << "the hit code is left alone";

    // Outside the box the uniform desktop reaches the screen edges on the free sides.
    view.autoSelect(20, 120);
    EXPECT_EQ(view.selection.left, 0);
    EXPECT_EQ(view.selection.top, 0);
    EXPECT_EQ(view.selection.width, 100);
    EXPECT_EQ(view.selection.height, height);
}

}  // namespace
}  // namespace zel
