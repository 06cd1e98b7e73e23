/*
 * Fills in Win32 records and wraps short GDI and clipboard sequences, so that callers handle no
 * temporary brush, global block or open clipboard. The header filler takes its row and image sizes
 * from the shared arithmetic, which keeps headers and pixel buffers in agreement. Raw clipboard
 * bytes take the same path as bytes written by a callback, and the rectangle helpers convert to
 * the portable type for their work.
 */
#include "shell/draw_helpers_win32.h"

#include <cstring>

#include "shell/cp932.h"
#include "shell/gdi_owner_win32.h"
#include "shell/helper_math.h"
#include "shell/rect_win32.h"

namespace zel {

void FillRectColor(HDC dc, int x, int y, int width, int height, COLORREF color) {
    OwnedBrush brush(CreateSolidBrush(color));
    RECT r{x, y, x + width, y + height};
    if (brush) FillRect(dc, &r, brush.get());
}

void FrameRectColor(HDC dc, int x, int y, int width, int height, COLORREF color) {
    OwnedBrush brush(CreateSolidBrush(color));
    RECT r{x, y, x + width, y + height};
    if (brush) FrameRect(dc, &r, brush.get());
}

std::vector<RECT> RegionRectangles(HRGN region) {
    // With a null buffer GetRegionData returns the number of bytes needed, header included; 0
    // means failure.
    const DWORD size = region ? GetRegionData(region, 0, nullptr) : 0;
    if (size < sizeof(RGNDATAHEADER)) return {};
    std::vector<unsigned char> data(size);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (GetRegionData(region, size, header) != size) return {};
    const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
    return std::vector<RECT>(rects, rects + header->rdh.nCount);
}

void InitLogFont(LOGFONTA* font, const char* faceName, int height) {
    *font = LOGFONTA{};
    font->lfHeight = height;
    font->lfWeight = FW_NORMAL;
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfPitchAndFamily = FIXED_PITCH;
    CopyText(font->lfFaceName, sizeof font->lfFaceName, faceName);
}

int InitBitmapInfoHeader(BITMAPINFOHEADER* info, BITMAPFILEHEADER* file, int width, int height, int bitCount) {
    const int stride = RowStride(width, bitCount);
    *info = BITMAPINFOHEADER{};
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = width;
    info->biHeight = height;
    info->biPlanes = 1;
    info->biBitCount = WORD(bitCount);
    info->biCompression = BI_RGB;
    // biHeight keeps its sign, but the image size counts the rows without it.
    info->biSizeImage = ImageSize(width, height, bitCount);
    if (file) {
        *file = BITMAPFILEHEADER{};
        file->bfType = 0x4D42;  // "BM"
        file->bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        // A 24-bit 3 × 2 image has a stride of 12 and 24 pixel bytes; with 54 bytes of headers
        // bfSize is 78.
        file->bfSize = info->biSizeImage + file->bfOffBits;
    }
    return stride;
}

void InitNotifyIconData(NOTIFYICONDATAA* data, HWND window, UINT id, HICON icon, UINT callbackMessage,
                        const char* tip) {
    // Only the first version belongs to the record we declare; the newer tail stays untouched.
    std::memset(data, 0, kNotifyIconDataSize);
    data->cbSize = kNotifyIconDataSize;
    data->hWnd = window;
    data->uID = id;
    data->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data->uCallbackMessage = callbackMessage;
    data->hIcon = icon;
    // 64 is the tip's room in the first-version record; sizeof szTip can be larger and would let
    // the copy run past the cleared bytes.
    CopyText(data->szTip, 64, tip);
}

bool PutClipboardData(const void* data, size_t size, UINT format) {
    if (!data && size) return false;
    struct Source { const void* data; size_t size; } source{data, size};
    // A lambda without captures converts to a plain function pointer, so the bytes travel through
    // context; source outlives the call, which runs fill before it returns.
    return PutClipboardBlock(size, format, [](void* target, void* context) {
        const Source& s = *static_cast<const Source*>(context);
        if (s.size) std::memcpy(target, s.data, s.size);
        return true;
    }, &source);
}

bool PutClipboardBlock(size_t size, UINT format, bool (*fill)(void* target, void* context), void* context) {
    if (!fill) return false;
    if (!OpenClipboard(nullptr)) return false;
    HGLOBAL block = nullptr;
    // The thrown int is the result, 0 or 1, so success and failure share the clean-up in the
    // handler.
    try {
        EmptyClipboard();
        // Every byte is written next: zeroing it first would be one more pass over the image.
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        if (!block) throw 0;
        void* target = GlobalLock(block);
        if (!target) throw 0;
        const bool filled = fill(target, context);
        // The block must be unlocked before the clipboard takes it.
        GlobalUnlock(block);
        if (!filled) throw 0;
        // The clipboard owns the block only when it took it.
        if (!SetClipboardData(format, block)) throw 0;
        // Cleared so that the handler does not free memory the system now owns.
        block = nullptr;
        throw 1;
    } catch (int result) {
        if (block) GlobalFree(block);
        CloseClipboard();
        return result != 0;
    }
}

bool IsRectZero(const RECT* rect) { return rect && IsRectZero(FromRECT(*rect)); }

bool ScaleRect(RECT* rect, int factor) {
    if (!rect) return false;
    *rect = ToRECT(ScaledRect(FromRECT(*rect), factor));
    return true;
}

}  // namespace zel
