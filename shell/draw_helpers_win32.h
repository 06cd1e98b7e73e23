// Small drawing and system helpers shared by many parts of the program.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <vector>

namespace zel {

// The rectangle (x, y, x + width, y + height) filled, or framed one pixel inside, in a colour.
void FillRectColor(HDC dc, int x, int y, int width, int height, COLORREF color);
void FrameRectColor(HDC dc, int x, int y, int width, int height, COLORREF color);

// A normal-weight, fixed-pitch font of the default character set; the face name is cut to 31
// characters.
void InitLogFont(LOGFONTA* font, const char* faceName, int height);

// The program's one header filler: the header (and the file header when one is given) of a BI_RGB
// bitmap, bottom-up for a positive height and top-down for a negative one; returns the row stride
// in bytes.
int InitBitmapInfoHeader(BITMAPINFOHEADER* info, BITMAPFILEHEADER* file, int width, int height, int bitCount);

// The first-version record (88 bytes in the 32-bit program, which every shell accepts; wider
// handles in a 64-bit build): message, icon and tip, the tip cut to 63 characters.
constexpr DWORD kNotifyIconDataSize = NOTIFYICONDATAA_V1_SIZE;
static_assert(sizeof(void*) != 4 || kNotifyIconDataSize == 88);
void InitNotifyIconData(NOTIFYICONDATAA* data, HWND window, UINT id, HICON icon, UINT callbackMessage,
                        const char* tip);

// Empties the clipboard and puts a copy of the bytes on it in the given format; false when the
// clipboard could not be opened (then it is left untouched) or the data could not be put.
bool PutClipboardData(const void* data, size_t size, UINT format);
// The same with the block's bytes written by fill(target, context) instead of copied; a fill that
// returns false fails the call and leaves the emptied clipboard empty.
bool PutClipboardBlock(size_t size, UINT format, bool (*fill)(void* target, void* context), void* context);

// The rectangles a region is made of; empty for a null or failing region.
std::vector<RECT> RegionRectangles(HRGN region);

// All four coordinates 0; (5, 5, 5, 5) is empty but not zero.
bool IsRectZero(const RECT* rect);
// All four coordinates times the factor.
bool ScaleRect(RECT* rect, int factor);

}  // namespace zel
