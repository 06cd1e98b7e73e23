#include "screen/selection_win32.h"

#include "shell/rect_win32.h"

namespace zel {

namespace {

// The frame colours come from the brush only when it is an 8 x 8 monochrome bitmap: a colour
// bitmap would paint its own colours and ignore the text and background colours.
bool IsMonochromePattern(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || GetObjectA(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return false;
    return info.bmBitsPixel == 1 && info.bmPlanes == 1 && info.bmWidth == kFramePatternSize &&
           info.bmHeight == kFramePatternSize;
}

}  // namespace

bool Selection::setPatterns(const HBITMAP (&bitmaps)[kFramePhaseCount]) {
    release();
    bool ok = true;
    for (int i = 0; i < kFramePhaseCount; ++i) {
        bitmaps_[i].reset(bitmaps[i]);
        if (IsMonochromePattern(bitmaps[i])) brushes_[i].reset(CreatePatternBrush(bitmaps[i]));
        if (!brushes_[i]) ok = false;
    }
    return ok;
}

void Selection::drawFrame(HDC dc, bool fixed) const {
    if (width <= 0 || height <= 0) return;
    const HBRUSH brush = currentBrush();
    RECT clip{};
    if (!dc || !brush || GetClipBox(dc, &clip) == ERROR) return;

    // A paint of other parts (a widget moving over the inside) need not draw the frame at all.
    const Rect outer = frameRect(), inner = bounds();
    bool seen = false;
    for (const RECT& strip : {RECT{outer.left, outer.top, outer.right, inner.top}, RECT{outer.left, inner.bottom, outer.right, outer.bottom},
                              RECT{outer.left, inner.top, inner.left, inner.bottom}, RECT{inner.right, inner.top, outer.right, inner.bottom}})
        seen = seen || (strip.left < strip.right && strip.top < strip.bottom && RectVisible(dc, &strip));
    if (!seen) return;

    SavedDCState saved(dc);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, frameColor(fixed));
    SetBkColor(dc, frameBackColor(fixed));
    // The stripes are tied to the window's pixel grid, and a pattern brush starts at the DC's
    // brush origin, so that has to be (0, 0) here whatever the caller left in it.
    SetBrushOrgEx(dc, 0, 0, nullptr);

    RECT ring = ToRECT(bounds());
    const int32_t rings = frameWidth();
    for (int32_t i = 0; i < rings; ++i) {
        InflateRect(&ring, 1, 1);
        // Once a border lies wholly outside the clip box, so do all the wider ones: a huge frame
        // width costs no more than the visible part.
        if (ring.left < clip.left && ring.top < clip.top && ring.right > clip.right && ring.bottom > clip.bottom)
            break;
        FrameRect(dc, &ring, brush);
    }
}

OwnedRegion Selection::makeFrameRegion() const {
    const Rect outer = frameRect();
    const Rect inner = bounds();
    OwnedRegion ring(CreateRectRgn(outer.left, outer.top, outer.right, outer.bottom));
    OwnedRegion hole(CreateRectRgn(inner.left, inner.top, inner.right, inner.bottom));
    if (!ring) return ring;
    // Without the hole the shape would cover the selected pixels; better no ring at all.
    if (hole) CombineRgn(ring.get(), ring.get(), hole.get(), RGN_DIFF);
    else SetRectRgn(ring.get(), 0, 0, 0, 0);
    return ring;
}

void Selection::release() {
    for (OwnedBrush& brush : brushes_) brush.reset();
    for (OwnedBitmap& bitmap : bitmaps_) bitmap.reset();
}

}  // namespace zel
