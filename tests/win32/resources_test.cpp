// Reads the resources compiled into this test program back through the system's own loaders and
// compares them with the tables the program relies on. Texts are checked twice: as UTF-16, exactly
// as stored, and as the cp932 bytes the program's ANSI calls get under the Japanese code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "resources/version.h"
#include "resources/frame_patterns.h"
#include "shell/gdi_owner_win32.h"
#include "tests/win32/ansi_text_win32.h"
#include "tests/win32/dib_info_win32.h"

namespace {

// The loaders below get this handle, so they read the resources linked into the running executable
// and not those of another module.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

std::wstring Wide(const char8_t* utf8) {
    const char* s = reinterpret_cast<const char*>(utf8);
    // The length -1 makes the call count the terminating null as well: "ab" gives 3. Malformed
    // UTF-8 gives 0 and so an empty string, which then fails the comparison with a stored text.
    std::wstring w(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), static_cast<int>(w.size()));
    // Drops the terminating null that was counted above, so "ab" ends with size 2 and compares
    // equal to a string without one.
    w.resize(w.empty() ? 0 : w.size() - 1);
    return w;
}

// A character without a cp932 form would reach the program's ANSI calls as '?'.
bool HasCp932Form(const char8_t* utf8) {
    const std::wstring w = Wide(utf8);
    BOOL usedDefault = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a character could be swapped for a similar one without setting
    // usedDefault. The output size of 0 asks for the length alone, so no buffer is needed.
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

// ---- menu 125 ----

struct MenuRow {
    int depth;          // 0 for the two sub-menus of the bar
    UINT id;            // 0 for separators and pop-ups
    const char8_t* text;  // null for separators
    bool popup;
    bool checked;
};

// Names for the two bool columns of the table. kItem and kPlain are both false, so the compiler
// will not notice values put in the wrong column.
constexpr bool kPopup = true, kItem = false, kChecked = true, kPlain = false;

// Identifiers as numbers, so a wrong definition in resources/command_ids.h shows here too (the
// resource identifiers below are written the same way).
const MenuRow kMenuRows[] = {
    {0, 0, u8"popup", kPopup, kPlain},
    {1, 0, u8"画像フォーマット", kPopup, kPlain},
    {2, 40011, u8"Bitmap 形式", kItem, kChecked},
    {2, 40012, u8"  24 bit (Full Color)", kItem, kChecked},
    {2, 40013, u8"  16 bit (R5 G6 B5)", kItem, kChecked},
    {2, 40014, u8"  16 bit (R5 G5 B5)", kItem, kChecked},
    {2, 40015, u8"  8 bit (Index Color)", kItem, kChecked},
    {2, 0, nullptr, kItem, kPlain},
    {2, 40016, u8"PNG 形式", kItem, kChecked},
    {2, 40017, u8"  24 bit (Full Color)", kItem, kChecked},
    {2, 40018, u8"  8 bit (Index Color)", kItem, kChecked},
    {2, 0, nullptr, kItem, kPlain},
    {2, 40019, u8"JPEG 形式", kItem, kChecked},
    {2, 40020, u8"  高画質", kItem, kChecked},
    {2, 40021, u8"  標準", kItem, kChecked},
    {2, 40022, u8"  中画質", kItem, kChecked},
    {2, 40023, u8"  低画質", kItem, kChecked},
    {1, 40026, u8"設定...", kItem, kPlain},
    {1, 0, nullptr, kItem, kPlain},
    {1, 40009, u8"フォルダを開く\tCtrl+O", kItem, kPlain},
    {1, 40010, u8"最後の画像を開く\tCtrl+Shift+O", kItem, kPlain},
    {1, 0, nullptr, kItem, kPlain},
    {1, 40005, u8"連番保存\tCtrl+S", kItem, kPlain},
    {1, 40051, u8"連番保存 [Bitmap]\tCtrl+B", kItem, kPlain},
    {1, 40052, u8"連番保存 [PNG]\tCtrl+P", kItem, kPlain},
    {1, 40053, u8"連番保存 [JPEG]\tCtrl+J", kItem, kPlain},
    {1, 40006, u8"名前を付けて保存...\tCtrl+Shift+S", kItem, kPlain},
    {1, 0, nullptr, kItem, kPlain},
    {1, 40001, u8"コピー\tCtrl+C", kItem, kPlain},
    {1, 40004, u8"減色コピー\tCtrl+Shift+C", kItem, kPlain},
    {1, 0, nullptr, kItem, kPlain},
    {1, 40008, u8"拡大表示\tSpace", kItem, kChecked},
    {1, 40054, u8"タスクトレイに入れる", kItem, kChecked},
    {1, 40056, u8"ウィンドウを固定する\tCtrl+F", kItem, kChecked},
    {1, 40024, u8"選択範囲のクリア", kItem, kPlain},
    {1, 0, nullptr, kItem, kPlain},
    {1, 40003, u8"最小化\t範囲外を左クリック", kItem, kPlain},
    {1, 40002, u8"終了\tCtrl+Q/Esc", kItem, kPlain},
    {0, 0, u8"tasktray", kPopup, kPlain},
    {1, 40055, u8"タスクトレイから復帰", kItem, kPlain},
    {1, 40002, u8"終了", kItem, kPlain},
};

struct ReadItem {
    int depth;
    // hSubMenu in here belongs to the loaded menu and is valid until that menu is destroyed.
    MENUITEMINFOA info;
    std::string text;    // as the ANSI call reads it
    std::wstring wide;   // as stored
};

// Depth-first, in menu order, the way the menu panel walks the tree.
void ReadMenu(HMENU menu, int depth, std::vector<ReadItem>& out) {
    // The count is -1 if the call fails; the loop then does not run and the missing rows show up
    // in the caller's size check.
    const int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
        // Built anew for each position, because the call below overwrites cch with the length of
        // the text it found.
        ReadItem item{depth, {}, {}, {}};
        item.info.cbSize = sizeof item.info;
        item.info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
        // Zeroed so that a separator, which has no text, reads as an empty string. A text that
        // does not fit is cut and then differs from the table.
        char text[256] = {};
        item.info.dwTypeData = text;
        item.info.cch = sizeof text;
        // TRUE selects by position. Identifiers would be ambiguous: separators share 0, and 40002
        // appears in both sub-menus.
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(pos), TRUE, &item.info)) {
            ADD_FAILURE() << "GetMenuItemInfoA failed at depth " << depth << " position " << pos;
            continue;
        }
        item.text = text;
        // The pointer leads to a buffer of this loop pass, so it is cleared before the item is
        // copied into the list.
        item.info.dwTypeData = nullptr;
        wchar_t wide[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(pos), wide, 256, MF_BYPOSITION);
        item.wide = wide;
        out.push_back(item);
        // The parent is already in the list when its children are added, which gives the order of
        // the table: "popup" at depth 0, "画像フォーマット" at 1, 40011 at 2, and later 40026 back at 1.
        if (item.info.hSubMenu) ReadMenu(item.info.hSubMenu, depth + 1, out);
    }
}

TEST(Resources, MenuHasEveryItemInOrderWithItsTextAndMark) {
    HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCEA(125));
    ASSERT_NE(menu, nullptr);
    std::vector<ReadItem> items;
    ReadMenu(menu, 0, items);
    // The loop uses one index for both lists, so a different size has to end the test here.
    ASSERT_EQ(items.size(), std::size(kMenuRows));
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuRow& want = kMenuRows[i];
        const ReadItem& got = items[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " "
                                        << (want.text ? reinterpret_cast<const char*>(want.text) : "(separator)"));
        EXPECT_EQ(got.depth, want.depth);
        EXPECT_EQ(got.info.hSubMenu != nullptr, want.popup);
        EXPECT_EQ((got.info.fState & MFS_CHECKED) != 0, want.checked);
        if (!want.text) {
            EXPECT_TRUE(got.info.fType & MFT_SEPARATOR);
            // A separator has neither text nor a command, so the remaining checks do not apply to
            // it.
            continue;
        }
        EXPECT_FALSE(got.info.fType & MFT_SEPARATOR);
        // The stored UTF-16 text is checked apart from the ANSI one below: a character lost in the
        // conversion to cp932 would leave this one correct.
        EXPECT_TRUE(got.wide == Wide(want.text));
        EXPECT_EQ(got.text, zel::test::Ansi(want.text));
        EXPECT_TRUE(HasCp932Form(want.text));
        if (want.popup) {
            // The menu panel takes an item with identifier 0 for a separator; a pop-up of a MENU
            // template reports its sub-menu handle there, so "画像フォーマット" stays a pop-up.
            EXPECT_NE(got.info.wID, 0u);
        } else {
            EXPECT_EQ(got.info.wID, want.id);
        }
    }
    // Destroys the sub-menus too, so the handles kept in items are dead from here on.
    DestroyMenu(menu);
}

// ---- accelerators 124 ----

TEST(Resources, AcceleratorsAreTheTableInOrder) {
    // The flags are compared as whole bytes: 1 + 2 + 8 = 11 for Ctrl, and 15 with Shift's 4.
    // FVIRTKEY makes the key a virtual-key code, which for a letter equals its capital in ASCII,
    // hence 'B' and not 'b'.
    constexpr BYTE kCtrl = FVIRTKEY | FNOINVERT | FCONTROL, kCtrlShift = kCtrl | FSHIFT;
    const ACCEL want[] = {
        {kCtrl, 'B', 40051},     {kCtrl, 'C', 40001},
        {kCtrlShift, 'C', 40004},       {kCtrl, 'F', 40056},
        {kCtrl, 'J', 40053},    {kCtrl, 'O', 40009},
        {kCtrlShift, 'O', 40010},    {kCtrl, 'P', 40052},
        {kCtrl, 'Q', 40002},                    {kCtrl, 'S', 40005},
        {kCtrlShift, 'S', 40006},            {FVIRTKEY | FNOINVERT, VK_ESCAPE, 40002},
    };
    HACCEL table = LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(124));
    ASSERT_NE(table, nullptr);
    // With no buffer the call returns the number of entries; the second call then fills a vector
    // of exactly that size.
    std::vector<ACCEL> got(static_cast<size_t>(CopyAcceleratorTableA(table, nullptr, 0)));
    ASSERT_EQ(got.size(), std::size(want));
    CopyAcceleratorTableA(table, got.data(), static_cast<int>(got.size()));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i << " key " << char(want[i].key));
        EXPECT_EQ(got[i].fVirt, want[i].fVirt);
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_EQ(got[i].cmd, want[i].cmd);
    }
    DestroyAcceleratorTable(table);
}

// ---- string table ----

TEST(Resources, StringsComeBackExactly) {
    struct Row {
        UINT id;
        const char8_t* text;
    };
    // The texts are compared unformatted, placeholders included. Arguments are matched to them by
    // position, so their number and order are part of the contract: string 2 takes two texts,
    // string 4 a number, string 23 three texts.
    const Row rows[] = {
        {1,
         u8"初回起動か，新しいバージョンです．設定が初期化されます．\n\nこのアプリケーションは，一時的に全画面を占有します．\n"
         u8"「右クリック」でメニュー表示，「Esc キー」で強制終了します．"},
        {2, u8"「%s」\nが存在しません．\n「%s」\nを保存ディレクトリに設定します．"},
        {3, u8"イメージの保存に失敗しました．"},
        {4, u8"連番保存の番号が %d に達しました．\n 0 にリセットされます．\nもう一度保存して下さい．"},
        {6, u8"名前を付けて保存"},
        {7, u8"「 %s 」を保存しました．"},
        {9, u8"クリップボードにコピーしました．"},
        {10, u8"クリップボードにコピーしました（256色）．"},
        {11, u8"範囲が選択されていません．"},
        {12, u8"まだ画像を保存していません．"},
        {13, u8"画像を開けませんでした．"},
        {20, u8"キャプチャキー「%s」を登録できませんでした．\n%s\n\nキャプチャキーなしで動作を続けます．\n"
             u8"右クリックメニューの「設定...」の「キャプチャキー」で別のキーを選ぶか，「なし」にしてください．"},
        {21, u8"他のプログラムがこのキーを使っています．"},
        {22, u8"Windows 11 では「Print Screen キーを使用して画面キャプチャを開く」（設定 → アクセシビリティ → キーボード）"
             u8"がオンのとき，このキーは Windows の画面キャプチャが使います．"},
        {23, u8"キャプチャキー「%s」を登録できませんでした．\n%s\n\nキャプチャキーは「%s」のままです．"},
        {24, u8"なし"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "string " << row.id << " " << reinterpret_cast<const char*>(row.text));
        wchar_t wide[512] = {};
        // The length excludes the terminating null and is 0 for a missing string, which then fails
        // against the row's text.
        const int wideLength = LoadStringW(Module(), row.id, wide, 512);
        EXPECT_TRUE(std::wstring(wide, static_cast<size_t>(std::max(wideLength, 0))) == Wide(row.text));
        char ansi[512] = {};  // the program's largest buffer for these texts
        // The length counts bytes here, two for a kanji in cp932. A text longer than the buffer
        // would be cut and so fail the comparison.
        const int length = LoadStringA(Module(), row.id, ansi, sizeof ansi);
        EXPECT_EQ(std::string(ansi, static_cast<size_t>(std::max(length, 0))), zel::test::Ansi(row.text));
        EXPECT_TRUE(HasCp932Form(row.text));
    }
    char none[16] = {};
    // Strings are stored in blocks of 16, so number 5 has a slot beside its neighbours; an empty
    // slot reads as length 0, just like a missing block.
    EXPECT_EQ(LoadStringA(Module(), 5, none, sizeof none), 0) << "no string 5 in the table";
}

// ---- cursors ----

// Monochrome cursor masks read back: the AND mask above the XOR mask, 32 pixels wide.
struct CursorMasks {
    // The height covers both masks: 64 for a cursor 32 pixels high, so the XOR mask begins at
    // height / 2.
    int width = 0, height = 0;
    std::vector<BYTE> bits;
    // Coordinates are not checked. Callers have to keep x below width and y below height, or for
    // drawn() below half the height.
    bool bit(int x, int y) const {
        // Rows are padded to 16-bit words: a width of 32 gives 47 / 16 = 2 words, 4 bytes.
        const int stride = (width + 15) / 16 * 2;
        // The leftmost pixel is the highest bit of its byte: x = 9 lies in byte 1 and is shifted
        // down by 6.
        return (bits[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
    }
    // A pixel that shows: black, white or inverted; only AND 1 with XOR 0 is see-through.
    bool drawn(int x, int y) const { return !bit(x, y) || bit(x, y + height / 2); }
};

TEST(Resources, CursorsHaveTheirHotSpotsOnTheirShapes) {
    struct Row {
        WORD id;
        const char* shape;
        DWORD hotX, hotY;
        int openCentreArm;  // cross-hairs: arm length on each side of the open hot spot; 0 otherwise
    };
    const Row rows[] = {
        {115, "cross-hair, lines 17 long", 8, 8, 8},
        {128, "5 x 5 cross", 2, 2, 2},
        {104, "move arrow", 8, 8, 0},
        {108, "horizontal double arrow", 9, 3, 0},
        {107, "diagonal top-left to bottom-right", 7, 7, 0},
        {106, "vertical double arrow", 3, 9, 0},
        {105, "diagonal top-right to bottom-left", 7, 7, 0},
        {102, "open hand", 9, 9, 0},
        {103, "grabbing hand", 9, 9, 0},
        {110, "pointing hand", 9, 6, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "cursor " << row.id << " " << row.shape);
        // LoadCursorA returns a shared cursor, which must not be destroyed; that is why the
        // clean-up below deletes the bitmaps alone.
        HCURSOR cursor = LoadCursorA(Module(), MAKEINTRESOURCEA(row.id));
        ASSERT_NE(cursor, nullptr);
        ICONINFO info{};
        // Hands out copies of the cursor's bitmaps, which belong to the caller from here on.
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, row.hotX);
        EXPECT_EQ(info.yHotspot, row.hotY);
        // A colour cursor would have its picture in a separate bitmap and a mask of single height,
        // and the mask checks below would no longer fit.
        EXPECT_EQ(info.hbmColor, nullptr) << "a cursor should be monochrome";
        BITMAP mask{};
        ASSERT_EQ(GetObjectA(info.hbmMask, sizeof mask, &mask), static_cast<int>(sizeof mask));
        EXPECT_EQ(mask.bmWidth, 32);
        EXPECT_EQ(mask.bmHeight, 64);  // 32 x 32, AND and XOR masks stacked
        // 4 bytes a row times 64 rows make 256 bytes, with the same row padding that bit()
        // assumes.
        CursorMasks masks{mask.bmWidth, mask.bmHeight, std::vector<BYTE>(static_cast<size_t>(mask.bmWidthBytes * mask.bmHeight))};
        ASSERT_EQ(GetBitmapBits(info.hbmMask, static_cast<LONG>(masks.bits.size()), masks.bits.data()),
                  static_cast<LONG>(masks.bits.size()));
        const int x = static_cast<int>(row.hotX), y = static_cast<int>(row.hotY);
        if (const int arm = row.openCentreArm) {
            EXPECT_FALSE(masks.drawn(x, y)) << "centre pixel should stay open";
            for (int d : {1, arm}) {
                EXPECT_TRUE(masks.drawn(x - d, y) && masks.drawn(x + d, y)) << "horizontal line at " << d;
                EXPECT_TRUE(masks.drawn(x, y - d) && masks.drawn(x, y + d)) << "vertical line at " << d;
            }
            // One pixel past the tip has to be empty: 17 for cursor 115, 5 for cursor 128. The
            // left and top sides are left out because 8 - 9 and 2 - 3 are both -1, outside the
            // mask.
            EXPECT_FALSE(masks.drawn(x + arm + 1, y) || masks.drawn(x, y + arm + 1)) << "lines too long";
        } else {
            EXPECT_TRUE(masks.drawn(x, y)) << "hot spot off the shape";
        }
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

// ---- frame patterns ----

// The selection loads its patterns through frame_patterns.h, the script through resource_ids.h:
// both must name bitmaps 114, 112, 113, 111 for phases 0 to 3.
static_assert(zel::kFramePatternResourceIds[0] == 114 && IDB_FRAME_PHASE0 == 114 &&
              zel::kFramePatternResourceIds[1] == 112 && IDB_FRAME_PHASE1 == 112 &&
              zel::kFramePatternResourceIds[2] == 113 && IDB_FRAME_PHASE2 == 113 &&
              zel::kFramePatternResourceIds[3] == 111 && IDB_FRAME_PHASE3 == 111);

TEST(Resources, FramePatternsLoadAsMonochromeBitmapsWithTheirRows) {
    for (int phase = 0; phase < zel::kFramePhaseCount; ++phase) {
        const int id = zel::kFramePatternResourceIds[phase];
        SCOPED_TRACE(testing::Message() << "phase " << phase << " bitmap " << id);
        HBITMAP bitmap = LoadBitmapA(Module(), MAKEINTRESOURCEA(id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_TRUE(GetObjectA(bitmap, sizeof info, &info));
        EXPECT_EQ(info.bmWidth, zel::kFramePatternSize);
        EXPECT_EQ(info.bmHeight, zel::kFramePatternSize);
        // Only a monochrome bitmap makes a pattern brush that paints in the text and back colours.
        EXPECT_EQ(info.bmBitsPixel, 1);
        BYTE bits[16] = {};  // 8 rows of one 16-bit word each
        // The full 16 bytes also confirm the row layout that the comparison below depends on.
        ASSERT_EQ(GetBitmapBits(bitmap, sizeof bits, bits), static_cast<LONG>(sizeof bits));
        // Eight pixels fill the first byte of a row's word and the second is padding, so row 3 is
        // found at byte 6.
        for (int row = 0; row < zel::kFramePatternSize; ++row)
            EXPECT_EQ(bits[2 * row], zel::kFramePatternRows[phase][row]) << "row " << row;
        DeleteObject(bitmap);
    }
}

// ---- icons and the tool strip ----

// Draws an icon on white into a 32-bit DIB and returns its pixels (0x00RRGGBB, top-down).
std::vector<DWORD> RenderIcon(HICON icon, int size) {
    BITMAPINFO bi = zel::test::TopDownInfo(size, size, 32);
    void* pixels = nullptr;
    // Destroyed in reverse: the select is undone, the DC deleted, then the bitmap.
    zel::OwnedBitmap dib;
    zel::OwnedDC dc(CreateCompatibleDC(nullptr));
    // The pixel memory belongs to the bitmap and goes away with it, which is why the pixels are
    // copied into the result.
    dib.reset(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &pixels, nullptr, 0));
    std::vector<DWORD> out;
    // If the bitmap could not be made the result stays empty; the callers assert on that before
    // counting pixels.
    if (dib && pixels) {
        zel::ScopedSelect selected(dc.get(), dib.get());
        RECT all{0, 0, size, size};
        // See-through parts of the icon keep this white, so the tests can recognise them.
        FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        // GDI may still hold drawing calls in its queue. They have to be finished before the
        // memory is read directly.
        GdiFlush();
        const DWORD* p = static_cast<const DWORD*>(pixels);
        // Rows of 32-bit pixels need no padding, so size * size values follow each other without
        // gaps.
        out.assign(p, p + size * size);
    }
    return out;
}

// Green is the second lowest byte of 0x00RRGGBB: 0x00204010 gives 0x40, and Red() gives 0x20.
int Green(DWORD c) { return (c >> 8) & 0xFF; }
int Red(DWORD c) { return (c >> 16) & 0xFF; }

TEST(Resources, ProgramIconIsInColorAtBothSizes) {
    for (int size : {32, 16}) {
        SCOPED_TRACE(testing::Message() << size << " x " << size);
        // Loaded without LR_SHARED, so this icon is owned here and destroyed at the end of the
        // pass.
        HICON icon = static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(109), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        // An icon without a colour bitmap is black and white.
        ASSERT_NE(info.hbmColor, nullptr);
        BITMAP color{};
        GetObjectA(info.hbmColor, sizeof color, &color);
        EXPECT_EQ(color.bmWidth, size);
        EXPECT_EQ(color.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        const std::vector<DWORD> pixels = RenderIcon(icon, size);
        ASSERT_FALSE(pixels.empty());
        int green = 0, white = 0;
        for (DWORD c : pixels) {
            // The comparison adds 1 or 0. The margin of 40 keeps greys and faint tints out of the
            // count, which has to exceed a quarter of the area: 256 of 1024 pixels at 32 x 32, 64
            // of 256 at 16 x 16.
            green += Green(c) > Red(c) + 40;
            // The top byte is masked off because it is no part of the colour and drawing may leave
            // anything in it.
            white += (c & 0xFFFFFF) == 0xFFFFFF;
        }
        EXPECT_GT(green, size * size / 4) << "the crown";
        EXPECT_GT(white, 0) << "a see-through background";
        DestroyIcon(icon);
    }
    // LoadIconA is a second way to the same resource. It returns a shared icon, so nothing is
    // destroyed.
    EXPECT_NE(LoadIconA(Module(), MAKEINTRESOURCEA(109)), nullptr);
}

TEST(Resources, CheckIconIsFourteenPixelsSquare) {
    HICON icon = static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(134), IMAGE_ICON, 14, 14, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP color{};
    ASSERT_NE(info.hbmColor, nullptr);
    GetObjectA(info.hbmColor, sizeof color, &color);
    EXPECT_EQ(color.bmWidth, 14);
    EXPECT_EQ(color.bmHeight, 14);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Grey on grey: the mark is darker than the box and nothing is coloured.
    const std::vector<DWORD> pixels = RenderIcon(icon, 14);
    ASSERT_FALSE(pixels.empty());
    int dark = 0;
    for (DWORD c : pixels) {
        EXPECT_EQ(Red(c), Green(c));
        // Counts pixels darker than the middle of the range; at least 11 of the 196 have to be.
        dark += Red(c) < 128;
    }
    EXPECT_GT(dark, 10);
    DestroyIcon(icon);
}

TEST(Resources, ToolStripHasTwoRowsOfThirtyCells) {
    // LR_CREATEDIBSECTION keeps the stored format. Without it the bitmap would be converted to the
    // display's and the check for 8 bits would fail. The sizes of 0 ask for the resource's own
    // size.
    HBITMAP strip = static_cast<HBITMAP>(
        LoadImageA(Module(), MAKEINTRESOURCEA(127), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(strip, nullptr);
    DIBSECTION dib{};
    // The full structure comes back for a DIB section alone; for another bitmap the returned size
    // is smaller and the test ends here.
    ASSERT_EQ(GetObjectA(strip, sizeof dib, &dib), static_cast<int>(sizeof dib));
    // 30 cells of 24 pixels across, and two rows of 24 below each other.
    EXPECT_EQ(dib.dsBm.bmWidth, 720);
    EXPECT_EQ(dib.dsBm.bmHeight, 48);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 8);

    // Read it as 32-bit pixels, top-down, to compare cells.
    std::vector<DWORD> pixels(720 * 48);
    BITMAPINFO bi{};
    // The negative height asks for the top row first, so pixel (x, y) is at y * 720 + x.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 720, -48, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    // The system looks up the palette colours during this copy. Afterwards the pixels stand alone,
    // so the DC and the strip can go.
    ASSERT_EQ(GetDIBits(dc, strip, 0, 48, pixels.data(), &bi, DIB_RGB_COLORS), 48);
    DeleteDC(dc);
    DeleteObject(strip);

    // Copies one cell as 576 pixels, row by row. Column 17 of the lower row starts at 24 * 720 +
    // 17 * 24 = 17688.
    auto cell = [&](int column, int row) {
        std::vector<DWORD> c;
        for (int y = row * 24; y < row * 24 + 24; ++y)
            for (int x = column * 24; x < column * 24 + 24; ++x) c.push_back(pixels[static_cast<size_t>(y * 720 + x)]);
        return c;
    };
    // Reads c[0] without a check, so it must not get an empty list; cell() returns 576 pixels.
    auto uniform = [](const std::vector<DWORD>& c) {
        for (DWORD p : c)
            if (p != c[0]) return false;
        return true;
    };
    for (int column = 0; column < 30; ++column) {
        SCOPED_TRACE(testing::Message() << "cell " << column);
        // Column 16 and columns 20 to 29 hold no icon, which leaves 19 drawn ones. A blank cell
        // has to be one flat colour in both rows.
        const bool blank = column == 16 || column >= 20;
        EXPECT_EQ(uniform(cell(column, 0)), blank);
        EXPECT_EQ(uniform(cell(column, 1)), blank);
        if (!blank) {
            EXPECT_NE(cell(column, 0), cell(column, 1)) << "highlighted icon should differ";
        }
    }

    // The normal icons are grey; their symbols (above the caption) are heavy enough to read at
    // 24 x 24 and tell the kinds of button apart by shape alone; the save buttons share one.
    for (DWORD p : std::vector<DWORD>(pixels.begin(), pixels.begin() + 720 * 24)) {
        // An assertion, so one coloured pixel ends the test instead of reporting thousands. ink()
        // depends on the result: it reads the lowest byte alone as the brightness.
        ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    }
    // Marks the dark pixels of a symbol in rows 1 to 15 and the inner 22 columns, 330 flags in
    // all. The cell's edge and the caption from row 16 down are left out.
    auto ink = [&](int column) {
        std::vector<bool> dark;
        for (int y = 1; y < 16; ++y)
            for (int x = column * 24 + 1; x < column * 24 + 23; ++x)
                dark.push_back((pixels[static_cast<size_t>(y * 720 + x)] & 0xFF) < 128);
        return dark;
    };
    // Captions may differ between the save buttons, since ink() does not see them.
    for (int column = 1; column <= 10; ++column) EXPECT_EQ(ink(column), ink(0)) << "save button " << column;
    EXPECT_EQ(ink(12), ink(11)) << "the two copies";
    // One column for each shape: 0 stands for the save buttons up to 10, and 11 for both copies.
    const struct {
        const char* name;
        int column;
    } kinds[] = {{"save", 0}, {"copy", 11}, {"open folder", 13}, {"last image", 14}, {"fix", 15},
                 {"settings", 17}, {"minimize", 18}, {"exit", 19}};
    for (const auto& a : kinds)
        for (const auto& b : kinds) {
            // Skips an icon paired with itself and the mirrored pair, so 8 kinds give 28
            // comparisons.
            if (a.column >= b.column) continue;
            const std::vector<bool> inkA = ink(a.column), inkB = ink(b.column);
            int differ = 0;
            for (size_t i = 0; i < inkA.size(); ++i) differ += inkA[i] != inkB[i];
            // The limit is 70 of the 330 flags, so a shape that differs in a few pixels does not
            // pass as another kind.
            EXPECT_GE(differ, 70) << a.name << " and " << b.name << " look alike";
        }
    for (const auto& a : kinds) {
        const std::vector<bool> dark = ink(a.column);
        // 55 dark pixels are a sixth of the 330 looked at.
        EXPECT_GE(std::count(dark.begin(), dark.end(), true), 55) << a.name << " is drawn too thin";
    }
}

// ---- version and manifest ----

TEST(Resources, VersionNamesTheProgram) {
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD handle = 0;
    // The call sets handle to zero and nothing uses it afterwards; the returned size is what
    // matters.
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));

    void* value = nullptr;
    UINT length = 0;
    // The block name joins language 0x0411, Japanese, with code page 0x04B0, which is 1200 for
    // Unicode. The result points into data and is valid as long as that vector lives.
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\041104B0\\ProductName", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "ZELKOVAR");
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\041104B0\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), ZEL_VERSION_TEXT);
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\041104B0\\ProductVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), ZEL_VERSION_TEXT);
    // The root path returns the binary version block rather than a text.
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // MAKELONG takes the low word first, so the major number lands in the high word: major 1,
    // minor 2 gives 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(ZEL_VERSION_MINOR, ZEL_VERSION_MAJOR));
    // Here the patch number is in the high word and the low word has to be 0.
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, ZEL_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(ZEL_VERSION_MINOR, ZEL_VERSION_MAJOR));
}

TEST(Resources, ManifestAsksForPerMonitorAwarenessAndCommonControls6) {
    // Identifier 1 is the one the system uses for the manifest of an executable.
    HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(Module(), found)));
    ASSERT_NE(bytes, nullptr);
    // Resource data has no terminating null, so the length has to come from SizeofResource.
    const std::string text(bytes, SizeofResource(Module(), found));
    // The parts are searched as exact text, so different spacing or attribute order in the
    // manifest fails here even if the meaning is the same.
    for (const char* part : {
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10, 11
         })
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

// The loader read the manifest and bound common controls 6. (Wine reports per-monitor DPI
// awareness with or without a manifest, so awareness is checked on the text above only.)
TEST(Resources, ManifestBindsCommonControls6) {
    // Version 6 lives in the side-by-side store; without the dependency the loader takes the
    // system folder's version 5. (Wine's copy reports 5.81 from DllGetVersion either way.)
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    char path[MAX_PATH] = {};
    // Read while the library is still held; after FreeLibrary the handle may no longer be valid.
    GetModuleFileNameA(comctl, path, sizeof path);
    FreeLibrary(comctl);
    std::string lower = path;
    // The unsigned parameter matters: tolower is undefined for the negative values a plain char
    // can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The folder name in the side-by-side store carries the assembly's name, key token and
    // version, so the match stops after "6." and accepts any later part of the version.
    EXPECT_NE(lower.find("microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos) << path;
}

}  // namespace
