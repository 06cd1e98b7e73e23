// The drawing and system helpers against the system's own view: pixels read back, headers accepted
// by GDI, records accepted by the shell, the clipboard read back by the clipboard's own calls.
#include "shell/dib_section_win32.h"
#include "shell/draw_helpers_win32.h"
#include "shell/gdi_owner_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win32/dib_info_win32.h"

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zel {
namespace {

// A 32-bit top-down memory surface whose pixels the test reads directly.
class Surface {
public:
    // Each pixel byte starts as 0x11, so a pixel the tested helper leaves alone reads back as
    // 0x111111. The order is fixed: the section needs the DC, the select needs both, and pixels_
    // is only valid once CreateDIBSection has filled it in.
    Surface(int width, int height) : width_(width) {
        BITMAPINFO info = test::TopDownInfo(width, height, 32);
        dc_.reset(CreateCompatibleDC(nullptr));
        dc = dc_.get();
        bitmap_.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0));
        selected_.emplace(dc, bitmap_.get());
        std::memset(pixels_, 0x11, size_t(width) * height * 4);
    }
    // GDI may batch drawing calls, so the flush makes sure they have reached memory before it is
    // read directly. The mask drops the unused top byte, which GDI need not keep at any particular
    // value. Rows need no padding at 32 bits, so py * width_ + px is the exact index.
    uint32_t at(int px, int py) const {
        GdiFlush();
        return pixels_[py * width_ + px] & 0x00FFFFFF;
    }
    // A plain copy of the handle dc_ owns, valid only as long as the Surface.
    HDC dc;

private:
    int width_;
    // Destroyed in reverse: the select is undone, the DC deleted, then the bitmap.
    OwnedBitmap bitmap_;
    OwnedDC dc_;
    // Optional because the DC and bitmap it needs exist only once the constructor body runs.
    std::optional<ScopedSelect> selected_;
    uint32_t* pixels_ = nullptr;
};

// Position 2,3 with size 6 by 4 means columns 2 to 7 and rows 3 to 6; the right and bottom edges
// are exclusive. The fill paints all 24 pixels, the frame only the 16 on the one-pixel border,
// leaving 4 by 2 inside untouched.
TEST(ColorHelpers, FillCoversTheRectangleAndFrameItsInnerBorder) {
    const uint32_t background = 0x111111;
    // The byte order differs from a COLORREF: RGB(10, 20, 30) is 0x1E140A with red lowest, while
    // the DIB pixel has blue lowest.
    const uint32_t color = 0x0A141E;  // RGB(10, 20, 30) as a 32-bit pixel
    struct Row { const char* name; bool frame; };
    for (const Row& row : {Row{"fill", false}, Row{"frame", true}}) {
        SCOPED_TRACE(row.name);
        Surface s(12, 10);
        if (row.frame) FrameRectColor(s.dc, 2, 3, 6, 4, RGB(10, 20, 30));
        else FillRectColor(s.dc, 2, 3, 6, 4, RGB(10, 20, 30));
        for (int py = 0; py < 10; ++py) {
            for (int px = 0; px < 12; ++px) {
                const bool inside = px >= 2 && px < 8 && py >= 3 && py < 7;
                const bool border = inside && (px == 2 || px == 7 || py == 3 || py == 6);
                const bool painted = row.frame ? border : inside;
                ASSERT_EQ(s.at(px, py), painted ? color : background) << "pixel " << px << "," << py;
            }
        }
    }
}

TEST(InitLogFont, NormalFixedPitchDefaultCharsetWithTheFaceCut) {
    LOGFONTA font;
    // Filling with 0xCC first proves that the zero fields checked below were written by the helper
    // and not just left over.
    std::memset(&font, 0xCC, sizeof font);
    const std::string longFace(40, 'F');
    InitLogFont(&font, longFace.c_str(), -12);
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_EQ(font.lfPitchAndFamily, 1);
    EXPECT_EQ(font.lfQuality, 0);
    // lfFaceName holds 32 characters, so a 40-character name is cut to 31 plus the terminator.
    EXPECT_EQ(std::string(font.lfFaceName), std::string(31, 'F'));

    InitLogFont(&font, "MS UI Gothic", 12);
    HFONT created = CreateFontIndirectA(&font);
    EXPECT_NE(created, nullptr);
    DeleteObject(created);
}

TEST(InitBitmapInfoHeader, StrideAgreesWithTheSystemAndTheFileHeaderWithTheBytes) {
    struct Row { int width, height, bitCount, stride; };
    // Strides are rounded up to whole 4-byte units. Width 5 at 24 bits is 120 bits, which rounds
    // to 128, or 16 bytes; width 33 at 1 bit rounds from 33 to 64 bits, or 8 bytes.
    const Row rows[] = {{3, 2, 24, 12}, {4, 2, 24, 12}, {5, 3, 24, 16}, {7, 1, 8, 8}, {9, 4, 16, 20},
                      {33, 2, 1, 8}, {9, 2, 4, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " at " +
                     std::to_string(row.bitCount));
        // For depths of 8 bits and below GDI reads a colour table right behind the header, so
        // there is room for the largest one, 256 entries.
        struct { BITMAPINFOHEADER header; RGBQUAD colors[256]; } info{};
        BITMAPFILEHEADER file;
        std::memset(&file, 0xCC, sizeof file);
        EXPECT_EQ(InitBitmapInfoHeader(&info.header, &file, row.width, row.height, row.bitCount), row.stride);
        EXPECT_EQ(info.header.biSize, 40u);
        EXPECT_EQ(info.header.biPlanes, 1);
        EXPECT_EQ(info.header.biCompression, DWORD(BI_RGB));
        EXPECT_EQ(info.header.biSizeImage, DWORD(row.stride * row.height));
        // The letters "BM" as a little-endian word.
        EXPECT_EQ(file.bfType, 0x4D42);
        EXPECT_EQ(file.bfReserved1, 0);
        EXPECT_EQ(file.bfReserved2, 0);
        // 14 bytes of file header plus 40 of info header. For the 5 by 3 row, bfSize is then 16 *
        // 3 + 54 = 102.
        EXPECT_EQ(file.bfOffBits, 54u);
        EXPECT_EQ(file.bfSize, DWORD(row.stride * row.height + 54));
        // GDI takes the header and lays the rows out with the same stride.
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                          nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        DIBSECTION section{};
        // GetObject fills a whole DIBSECTION only for a bitmap made by CreateDIBSection, so the
        // returned size also confirms the kind of bitmap.
        ASSERT_EQ(GetObjectA(bitmap, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBm.bmWidthBytes, row.stride);
        DeleteObject(bitmap);
    }
    BITMAPINFOHEADER header;
    // The file header is optional; with null the stride is still computed and returned.
    EXPECT_EQ(InitBitmapInfoHeader(&header, nullptr, 5, 5, 24), 16);
}

TEST(InitNotifyIconData, FirstVersionRecordWithTheTipCutAndNothingWrittenPastIt) {
    NOTIFYICONDATAA data;
    // The 0xCC pattern serves as a guard: the loop below finds any byte written beyond the
    // first-version size.
    std::memset(&data, 0xCC, sizeof data);
    const std::string longTip(100, 'T');
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    InitNotifyIconData(&data, reinterpret_cast<HWND>(0x1234), 7, icon, 1095, longTip.c_str());
    // 88 bytes in the 32-bit program; a 64-bit build's handles are wider.
    const size_t firstVersion = sizeof(void*) == 4 ? 88 : NOTIFYICONDATAA_V1_SIZE;
    EXPECT_EQ(data.cbSize, DWORD(firstVersion));
    EXPECT_EQ(data.hWnd, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(data.uID, 7u);
    // NIF_MESSAGE, NIF_ICON and NIF_TIP together: 1 + 2 + 4.
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 1095u);
    EXPECT_EQ(data.hIcon, icon);
    // The first-version tip has 64 characters including the terminator, although the full
    // structure's szTip is longer. The cut must follow the old limit.
    EXPECT_EQ(std::string(data.szTip), std::string(63, 'T'));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&data);
    for (size_t i = firstVersion; i < sizeof data; ++i) ASSERT_EQ(bytes[i], 0xCC) << "byte " << i;

    // The shell takes the record as it is.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    InitNotifyIconData(&data, window, 1, icon, WM_APP, "zel");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    // The icon is identified by window and ID, so it is removed while the window still exists.
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    DestroyWindow(window);
}

// The bytes of one clipboard format, or nothing when it is not there.
std::vector<unsigned char> ReadClipboard(UINT format, size_t size) {
    std::vector<unsigned char> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE block = GetClipboardData(format)) {
        // A global block may be larger than was asked for, so a bigger size is accepted and only
        // the first size bytes are copied.
        if (GlobalSize(block) >= size) {
            const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(block));
            if (p) bytes.assign(p, p + size);
            // Only unlocked, never freed: the clipboard owns the block.
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}

// A packed 2 × 2 24-bit DIB: header and two 8-byte rows.
std::vector<unsigned char> PackedDib() {
    std::vector<unsigned char> dib(40 + 16);
    BITMAPINFOHEADER header;
    InitBitmapInfoHeader(&header, nullptr, 2, 2, 24);
    std::memcpy(dib.data(), &header, 40);
    // The values wrap at 256, running from 24 (40 * 7 = 280) to 129 (55 * 7 = 385) without a
    // repeat, so a shifted or shortened copy would not compare equal.
    for (size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<unsigned char>(i * 7);
    return dib;
}

TEST(PutClipboardData, RoundTripEmptiesTheOldFormats) {
    const UINT privateFormat = RegisterClipboardFormatA("ZelShellTestBytes");
    // The embedded zeros show that the length comes from the size argument and not from a
    // terminator.
    const std::vector<unsigned char> other = {0, 1, 0, 2, 0xFF};
    ASSERT_TRUE(PutClipboardData(other.data(), other.size(), privateFormat));
    EXPECT_EQ(ReadClipboard(privateFormat, other.size()), other);

    const std::vector<unsigned char> dib = PackedDib();
    ASSERT_TRUE(PutClipboardData(dib.data(), dib.size(), CF_DIB));
    EXPECT_EQ(ReadClipboard(CF_DIB, dib.size()), dib);
    // The private format put there first must be gone, since a put replaces the whole content and
    // does not add to it.
    EXPECT_FALSE(IsClipboardFormatAvailable(privateFormat));
    // The clipboard was closed again: anyone may open it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
}

TEST(PutClipboardData, FalseAndNothingChangedWhileAnotherWindowHoldsTheClipboard) {
    const std::vector<unsigned char> dib = PackedDib();
    ASSERT_TRUE(PutClipboardData(dib.data(), dib.size(), CF_DIB));

    // The clipboard is held by an open window; a second thread stands in for another program.
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool held = false;
    // The window is created and destroyed on this same thread because DestroyWindow works only on
    // the calling thread's own windows. held is written before the event is set, so the main
    // thread reads it only after that write.
    std::thread holder([&] {
        HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        held = window && OpenClipboard(window);
        SetEvent(opened);
        WaitForSingleObject(release, 10000);
        if (held) CloseClipboard();
        if (window) DestroyWindow(window);
    });
    WaitForSingleObject(opened, 10000);
    ASSERT_TRUE(held);
    const std::vector<unsigned char> text = {'n', 'e', 'w', 0};
    EXPECT_FALSE(PutClipboardData(text.data(), text.size(), CF_TEXT));
    // The holder must close the clipboard and finish first, or ReadClipboard below could not open
    // it and would return nothing.
    SetEvent(release);
    holder.join();
    CloseHandle(opened);
    CloseHandle(release);

    EXPECT_EQ(ReadClipboard(CF_DIB, dib.size()), dib);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(RectHelpers, ZeroTestAndScaleOnWin32Rectangles) {
    RECT zero{0, 0, 0, 0}, pointLike{5, 5, 5, 5}, oneHigh{0, 0, 0, 1};
    EXPECT_TRUE(IsRectZero(&zero));
    // The test is for four zero coordinates, not for an empty area: this rectangle has no area but
    // is not zero.
    EXPECT_FALSE(IsRectZero(&pointLike));
    EXPECT_FALSE(IsRectZero(&oneHigh));
    EXPECT_FALSE(IsRectZero(nullptr));
    RECT r{1, -2, 3, 4};
    EXPECT_TRUE(ScaleRect(&r, 3));
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, -6);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 12);
    // A factor of 0 still counts as success and collapses the rectangle to zero; only a null
    // pointer gives false.
    EXPECT_TRUE(ScaleRect(&r, 0));
    EXPECT_TRUE(IsRectZero(&r));
    EXPECT_FALSE(ScaleRect(nullptr, 2));
}

TEST(DibSection, CreateTwiceDeletesTheFirstAndRowsAreBottomUpBgr) {
    HDC dc = CreateCompatibleDC(nullptr);
    DibSection dib;
    EXPECT_EQ(dib.bitmap(), nullptr);
    EXPECT_EQ(dib.info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(dib.info.bmiHeader.biWidth, 0);

    ASSERT_TRUE(dib.Create(dc, 5, 3));
    HBITMAP first = dib.bitmap();
    EXPECT_EQ(GetObjectType(first), DWORD(OBJ_BITMAP));
    EXPECT_EQ(dib.width, 5);
    EXPECT_EQ(dib.height, 3);
    EXPECT_EQ(dib.stride, 16);
    ASSERT_NE(dib.bits, nullptr);

    ASSERT_TRUE(dib.Create(dc, 4, 2));
    // GetObjectType returns 0 for a handle that no longer names an object, which shows that the
    // second Create deleted the first bitmap.
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(dib.stride, 12);

    // First byte of the buffer is the bottom-left pixel, blue first.
    dib.bits[0] = 0x30;
    dib.bits[1] = 0x20;
    dib.bits[2] = 0x10;
    // With a stride of 12 this is byte 12 + 9 + 2 = 23, the last of the 24-byte buffer. The second
    // row in memory is the top one on screen.
    dib.bits[dib.stride + 3 * 3 + 2] = 0xFF;  // top row, last pixel, red
    GdiFlush();
    HGDIOBJ old = SelectObject(dc, dib.bitmap());
    // GetPixel counts rows from the top, so the first row in memory is y = 1 in this two-row
    // bitmap.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0xFF, 0, 0));
    // Deselected before the next Create, because GDI does not delete a bitmap that is still
    // selected into a DC.
    SelectObject(dc, old);

    // A failed create leaves the holder empty, the old bitmap gone.
    HBITMAP second = dib.bitmap();
    EXPECT_FALSE(dib.Create(dc, 0, 5));
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_EQ(dib.bitmap(), nullptr);
    EXPECT_EQ(dib.bits, nullptr);
    EXPECT_EQ(dib.width, 0);
    EXPECT_EQ(dib.info.bmiHeader.biWidth, 0);

    ASSERT_TRUE(dib.Create(dc, 2, 2));
    HBITMAP third = dib.bitmap();
    dib.Release();
    EXPECT_EQ(GetObjectType(third), 0u);
    EXPECT_EQ(dib.bitmap(), nullptr);
    // Releasing an already empty holder must do no harm.
    dib.Release();
    DeleteDC(dc);
}

TEST(DibSection, ThirtyTwoBitRowsAreBlueGreenRedUnusedAndOtherDepthsAreRefused) {
    HDC dc = CreateCompatibleDC(nullptr);
    DibSection dib;
    ASSERT_TRUE(dib.Create(dc, 5, 3, 32));
    EXPECT_EQ(dib.info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(dib.bytesPerPixel, 4);
    EXPECT_EQ(dib.stride, 20);
    dib.bits[0] = 0x30;
    dib.bits[1] = 0x20;
    dib.bits[2] = 0x10;
    // Byte 2 * 20 + 4 * 4 + 2 = 58: third row in memory, fifth pixel, red after blue and green.
    dib.bits[2 * dib.stride + 4 * 4 + 2] = 0xFF;  // top row, last pixel, red
    GdiFlush();
    HGDIOBJ old = SelectObject(dc, dib.bitmap());
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0xFF, 0, 0));
    SelectObject(dc, old);

    // The first refusal meets a holder that still has the 32-bit bitmap, so it also shows that a
    // refused depth empties the holder.
    for (int bits : {0, 8, 16}) {
        EXPECT_FALSE(dib.Create(dc, 5, 3, bits)) << bits;
        EXPECT_EQ(dib.bitmap(), nullptr);
    }
    // Without a depth argument Create goes back to 24 bits instead of keeping the depth used last.
    ASSERT_TRUE(dib.Create(dc, 5, 3));
    EXPECT_EQ(dib.bytesPerPixel, 3) << "a 24-bit section after a 32-bit one";
    dib.Release();
    EXPECT_EQ(dib.bytesPerPixel, 3);
    DeleteDC(dc);
}

}  // namespace
}  // namespace zel
