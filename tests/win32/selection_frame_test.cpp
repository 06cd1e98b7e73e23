// The selection frame drawn by GDI into a 24-bit memory DC, compared pixel by pixel with the
// pattern rule; and the frame region compared with the ring.
#include "screen/selection_win32.h"

#include <gtest/gtest.h>

#include "tests/win32/dib_info_win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "resources/frame_patterns.h"
#include "shell/gdi_owner_win32.h"

namespace zel {
namespace {

// The canvas bounds also set the edge cases in kFrameCases, which subtract from these two values
// to touch the right and bottom borders.
constexpr int kCanvasW = 40;
constexpr int kCanvasH = 30;
// Three different bytes, equal to no colour in kColorSets, so a pixel the frame left alone cannot
// be mistaken for one it painted, and swapped channels would show.
constexpr COLORREF kUntouched = RGB(0x12, 0x34, 0x56);

// A top-down 24-bit DIB section selected into a memory DC.
class Canvas {
public:
    // The bitmap is selected only when both handles exist, so a failure leaves selected_ empty and
    // is reported through ok(); callers assert that before they touch bits_.
    Canvas() {
        BITMAPINFO info = test::TopDownInfo(kCanvasW, kCanvasH, 24);
        dc_.reset(CreateCompatibleDC(nullptr));
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<uint8_t*>(bits);
        if (dc_ && bitmap_) selected_.emplace(dc_.get(), bitmap_.get());
    }

    bool ok() const { return dc_ && bitmap_ && bits_ && selected_ && selected_->ok(); }
    HDC dc() const { return dc_.get(); }

    // Writes the bits directly, so GDI's batched calls are flushed first; otherwise a pending draw
    // could land on top of the fresh fill. A 24-bit DIB stores blue, green, red.
    void fill(COLORREF c) {
        GdiFlush();
        for (int y = 0; y < kCanvasH; ++y)
            for (int x = 0; x < kCanvasW; ++x) {
                uint8_t* p = bits_ + y * kStride + x * 3;
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
    }
    // Reads memory without flushing: after GDI drawing the caller has to call GdiFlush first.
    // Coordinates are not range-checked.
    COLORREF pixel(int x, int y) const {
        const uint8_t* p = bits_ + y * kStride + x * 3;
        return RGB(p[2], p[1], p[0]);
    }

private:
    // DIB rows are padded to a multiple of four bytes. Here 40 * 3 = 120 needs no padding; a width
    // of 41 would give 123 bytes, rounded up to 124.
    static constexpr int kStride = (kCanvasW * 3 + 3) & ~3;
    // Destroyed in reverse: the select is undone, the DC deleted, then the bitmap.
    OwnedBitmap bitmap_;
    OwnedDC dc_;
    std::optional<ScopedSelect> selected_;
    // Points into the DIB section's memory, so it is valid only as long as bitmap_ lives and is
    // not freed on its own.
    uint8_t* bits_ = nullptr;
};

// The four patterns as monochrome bitmaps, as LoadBitmap gives them from 1-bit resources.
void MakePatterns(HBITMAP (&out)[kFramePhaseCount]) {
    for (int phase = 0; phase < kFramePhaseCount; ++phase) {
        uint8_t rows[kFramePatternSize * 2] = {};  // monochrome rows are WORD-aligned
        // One pattern byte fills the first half of each two-byte row and the second half stays
        // zero: row 3 occupies bytes 6 and 7, with the pattern in byte 6.
        for (int r = 0; r < kFramePatternSize; ++r) rows[2 * r] = kFramePatternRows[phase][r];
        // CreateBitmap copies the rows, so the local array may go away. The caller owns the
        // bitmaps until it hands them to setPatterns.
        out[phase] = CreateBitmap(kFramePatternSize, kFramePatternSize, 1, 1, rows);
    }
}

// A COLORREF holds blue in its high byte, so the digits read blue, green, red: kUntouched prints
// as 563412.
std::string Hex(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
    return text;
}

struct FrameCase {
    const char* name;
    int32_t left, top, width, height;
    int32_t frameWidth;
};

// The region ownership test picks entry 1 by index and works with its numbers, so new cases belong
// after it. With the whole canvas selected the ring lies outside and no pixel may change; with all
// but the last column and row selected, only column 39 and row 29 can show it.
const FrameCase kFrameCases[] = {
    {"frame width 1", 10, 8, 13, 9, 1},
    {"frame width 2", 10, 8, 13, 9, 2},
    {"frame width 3, size off the 8 grid", 11, 9, 5, 3, 3},
    {"one pixel", 20, 15, 1, 1, 2},
    {"touching the top-left edge", 0, 0, 6, 5, 2},
    {"touching the bottom-right edge", kCanvasW - 7, kCanvasH - 4, 7, 4, 2},
    {"whole canvas selected", 0, 0, kCanvasW, kCanvasH, 2},
    {"all but the last column and row", 0, 0, kCanvasW - 1, kCanvasH - 1, 2},
    {"no width", 5, 5, 0, 10, 2},
    {"no height", 5, 5, 10, 0, 2},
    {"empty after clear", 0, 0, 0, 0, 2},
    {"frame width 0", 10, 8, 13, 9, 0},
    {"negative frame width", 10, 8, 13, 9, -2},
    {"frame wider than the canvas", 10, 8, 13, 9, 1000000},
};

struct ColorSet {
    const char* name;
    int32_t colors[4];  // frameColor, frameBackColor, fixedFrameColor, fixedFrameBackColor
};

// The defaults use white for both back colours, so they cannot reveal the normal one being used in
// fixed mode. The second set has four different colours and can.
const ColorSet kColorSets[] = {
    {"defaults", {int32_t(RGB(0, 0, 0)), int32_t(RGB(255, 255, 255)), int32_t(RGB(255, 102, 102)),
                  int32_t(RGB(255, 255, 255))}},
    {"four distinct", {int32_t(RGB(10, 20, 30)), int32_t(RGB(200, 210, 220)), int32_t(RGB(255, 102, 102)),
                       int32_t(RGB(240, 230, 0))}},
};

class SelectionFrame : public ::testing::Test {
protected:
    // setPatterns takes over the bitmaps, so nothing is deleted here. Settings are linked once;
    // later changes to the colours and the frame width are expected to reach the selection through
    // that link.
    void SetUp() override {
        HBITMAP patterns[kFramePhaseCount];
        MakePatterns(patterns);
        ASSERT_TRUE(selection.setPatterns(patterns));
        selection.setMaxSize(kCanvasW, kCanvasH);
        selection.linkSettings(&settings);
        ASSERT_TRUE(canvas.ok());
    }

    void place(const FrameCase& c) {
        selection.left = c.left;
        selection.top = c.top;
        selection.width = c.width;
        selection.height = c.height;
        frameWidth = c.frameWidth;
    }

    // The ring that the frame covers: frameWidth pixels just outside the selected ones.
    bool inRing(int x, int y) const {
        // The expected ring comes from the selection's own rectangles, so these tests check that
        // drawing and region agree with them. Both rectangles exclude their right and bottom
        // edges: for a selection at 10, 8, point (9, 8) can be in the ring, but (10, 8) is
        // selected and never is.
        const Rect outer = selection.frameRect();
        return outer.contains(x, y) && !selection.bounds().contains(x, y);
    }

    Settings settings = Settings::FirstRunValues();
    // An alias into settings, which therefore has to be declared before it. Writing it in place()
    // changes the value the selection is linked to.
    int32_t& frameWidth = settings.frameWidth;
    Selection selection;
    Canvas canvas;
};

TEST_F(SelectionFrame, EveryPixelFollowsThePatternRule) {
    for (const ColorSet& set : kColorSets) {
        settings.frameColors = {set.colors[0], set.colors[1], set.colors[2], set.colors[3]};
        for (const bool fixed : {false, true}) {
            const COLORREF fore = set.colors[fixed ? 2 : 0];
            const COLORREF back = set.colors[fixed ? 3 : 1];
            for (const FrameCase& c : kFrameCases) {
                for (int32_t phase = 0; phase < kFramePhaseCount; ++phase) {
                    SCOPED_TRACE(std::string(c.name) + ", " + set.name + (fixed ? ", fixed" : ", normal") +
                                 ", phase " + std::to_string(phase));
                    place(c);
                    selection.phase = phase;
                    // Refilled for each combination, so a pixel painted in the previous phase
                    // cannot pass for one painted now.
                    canvas.fill(kUntouched);
                    // Leftovers from other drawing that the frame must neither depend on nor keep.
                    // (The stripes are diagonal, so an origin whose x + y is a multiple of 8 would
                    // not show.)
                    SetBrushOrgEx(canvas.dc(), 3, 2, nullptr);
                    SetBkMode(canvas.dc(), TRANSPARENT);
                    SetTextColor(canvas.dc(), RGB(1, 1, 1));
                    // A monochrome pattern brush takes its two colours from the DC's text and
                    // background colours. If drawFrame failed to set either, these near-black
                    // values would turn up in the ring.
                    SetBkColor(canvas.dc(), RGB(2, 2, 2));

                    selection.drawFrame(canvas.dc(), fixed);
                    // The comparison reads the DIB memory directly, so the batched drawing has to
                    // be finished first.
                    GdiFlush();

                    const bool drawn = c.width > 0 && c.height > 0;
                    int wrong = 0;
                    for (int y = 0; y < kCanvasH; ++y) {
                        for (int x = 0; x < kCanvasW; ++x) {
                            COLORREF want = kUntouched;
                            // The pattern is looked up by canvas coordinates, not relative to the
                            // selection, so moving the selection does not shift the stripes. A set
                            // bit means the back colour, as GDI treats monochrome brushes.
                            if (drawn && inRing(x, y)) want = framePatternBit(phase, x, y) ? back : fore;
                            const COLORREF got = canvas.pixel(x, y);
                            // Only the first five mismatches are printed, but all are counted for
                            // the check below.
                            if (got != want && ++wrong <= 5)
                                ADD_FAILURE() << "pixel " << x << "," << y << ": got " << Hex(got) << ", want "
                                              << Hex(want);
                        }
                    }
                    EXPECT_EQ(wrong, 0);

                    // The DC has to come back as it was handed over: brush origin, background mode
                    // and both colours.
                    POINT origin{};
                    GetBrushOrgEx(canvas.dc(), &origin);
                    EXPECT_EQ(origin.x, 3);
                    EXPECT_EQ(origin.y, 2);
                    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
                    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(1, 1, 1));
                    EXPECT_EQ(GetBkColor(canvas.dc()), RGB(2, 2, 2));
                }
            }
        }
    }
}

TEST_F(SelectionFrame, FrameRegionIsExactlyTheRing) {
    for (const FrameCase& c : kFrameCases) {
        // With this case left out the widest frame is 3, so the margin of 6 below takes in the
        // complete ring and points beyond it.
        if (c.frameWidth > 100) continue;
        SCOPED_TRACE(c.name);
        place(c);
        const OwnedRegion owned = selection.makeFrameRegion();
        const HRGN region = owned.get();
        // An empty selection must still yield a region: SetWindowRgn takes a null one as "no
        // shape" and would show the full window.
        ASSERT_NE(region, nullptr);
        int wrong = 0;
        // A window around the canvas, so the part of the ring outside it counts too.
        for (int y = -6; y < kCanvasH + 6; ++y) {
            for (int x = -6; x < kCanvasW + 6; ++x) {
                const bool want = inRing(x, y);
                if (bool(PtInRegion(region, x, y)) != want && ++wrong <= 5)
                    ADD_FAILURE() << "point " << x << "," << y << (want ? " missing" : " extra");
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SelectionFrame, EachRegionIsFreshAndBelongsToItsTaker) {
    // A region handed to SetWindowRgn belongs to the window: the selection must never free it.
    place(kFrameCases[1]);
    OwnedRegion first = selection.makeFrameRegion();
    // Gives up ownership as a hand-over to the window would; from here the test itself has to
    // delete the region.
    const HRGN given = first.release();
    selection.left += 3;
    OwnedRegion second = selection.makeFrameRegion();
    EXPECT_NE(second.get(), given);
    EXPECT_EQ(GetObjectType(given), static_cast<DWORD>(OBJ_REGION)) << "the region given away was freed";
    EXPECT_EQ(GetObjectType(second.get()), static_cast<DWORD>(OBJ_REGION));
    // The selection moved from 10 to 13: x = 12 is the ring's last column on the left, and x = 13
    // is the first selected pixel, which is a hole.
    EXPECT_TRUE(PtInRegion(second.get(), 10 + 3 - 1, 10));
    EXPECT_FALSE(PtInRegion(second.get(), 10 + 3, 10));
    selection.release();
    EXPECT_EQ(GetObjectType(given), static_cast<DWORD>(OBJ_REGION));
    DeleteObject(given);
    const HRGN held = second.get();
    second.reset();
    // GetObjectType gives 0 for a deleted handle. It is asked right after the reset, before a new
    // object could reuse the value.
    EXPECT_EQ(GetObjectType(held), 0u) << "the owner frees its region";
}

TEST(SelectionPatterns, ReleasesEverything) {
    Selection selection;
    HBITMAP patterns[kFramePhaseCount];
    MakePatterns(patterns);
    ASSERT_TRUE(selection.setPatterns(patterns));

    HBRUSH brushes[kFramePhaseCount];
    for (int i = 0; i < kFramePhaseCount; ++i) {
        // The handles are saved now because the accessors return null after release(), and then
        // the objects could no longer be checked.
        brushes[i] = selection.patternBrush(i);
        EXPECT_EQ(selection.patternBitmap(i), patterns[i]);
        EXPECT_EQ(GetObjectType(brushes[i]), static_cast<DWORD>(OBJ_BRUSH));
    }
    selection.phase = 2;
    EXPECT_EQ(selection.currentBrush(), brushes[2]);

    selection.release();
    for (int i = 0; i < kFramePhaseCount; ++i) {
        SCOPED_TRACE("phase " + std::to_string(i));
        EXPECT_EQ(GetObjectType(brushes[i]), 0u);
        EXPECT_EQ(GetObjectType(patterns[i]), 0u);
        EXPECT_EQ(selection.patternBrush(i), nullptr);
        EXPECT_EQ(selection.patternBitmap(i), nullptr);
    }
    selection.release();  // a second release (the destructor's) finds nothing to delete

    // Drawing without patterns paints nothing.
    Canvas canvas;
    ASSERT_TRUE(canvas.ok());
    canvas.fill(kUntouched);
    selection.setMaxSize(kCanvasW, kCanvasH);
    selection.left = selection.top = 5;
    selection.width = selection.height = 5;
    selection.drawFrame(canvas.dc(), false);
    GdiFlush();
    // This pixel touches the corner of the selection at (5, 5), so a frame of any width would have
    // covered it.
    EXPECT_EQ(canvas.pixel(4, 4), kUntouched);
}

TEST(SelectionPatterns, NewPatternsReplaceTheOldOnes) {
    Selection selection;
    HBITMAP first[kFramePhaseCount], second[kFramePhaseCount];
    MakePatterns(first);
    MakePatterns(second);
    ASSERT_TRUE(selection.setPatterns(first));
    ASSERT_TRUE(selection.setPatterns(second));
    // The second call has to free the bitmaps it replaces, while the new ones stay alive.
    for (HBITMAP b : first) EXPECT_EQ(GetObjectType(b), 0u);
    for (HBITMAP b : second) EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BITMAP));
}

TEST(SelectionPatterns, RejectsPatternsThatCannotTakeTheFrameColors) {
    struct Row { const char* name; int w, h, bits; bool null; };
    const Row rows[] = {
        {"missing bitmap", 8, 8, 1, true},
        {"colour bitmap", 8, 8, 32, false},
        {"monochrome but 16 x 8", 16, 8, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Selection selection;
        HBITMAP patterns[kFramePhaseCount];
        MakePatterns(patterns);
        // The contents are left undefined, since only the size and colour depth decide the
        // refusal.
        HBITMAP odd = row.null ? nullptr : CreateBitmap(row.w, row.h, 1, row.bits, nullptr);
        // This bitmap is replaced before the hand-over, so the selection never learns of it and
        // the test frees it.
        DeleteObject(patterns[1]);
        patterns[1] = odd;
        EXPECT_FALSE(selection.setPatterns(patterns));
        // A refusal concerns the single slot: the call reports failure and phase 1 has no brush,
        // but phase 0 keeps the one made from its good bitmap.
        EXPECT_EQ(selection.patternBrush(1), nullptr);
        EXPECT_NE(selection.patternBrush(0), nullptr);
        selection.release();
        if (odd) {
            EXPECT_EQ(GetObjectType(odd), 0u) << "handed bitmaps are owned even when refused";
        }
    }
}

}  // namespace
}  // namespace zel
