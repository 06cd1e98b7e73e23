// The menu panel on the window system: its tree read from the real menu resource, its marks
// mirrored into that menu, its measurements in the real font and its drawing read back from a
// bitmap.
#include "widgets/menu_panel_win32.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "shell/gdi_owner_win32.h"
#include "screen/screen_view_win32.h"
#include "settings/format_select.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "shell/gdi_owner_win32.h"
#include "tests/core/menu_script.h"
#include "tests/win32/dib_info_win32.h"
#include "widgets/check_target.h"
#include "widgets/menu_resource_win32.h"

namespace zel {
namespace {

class TestApp : public CoreApp {
public:
    // Points the application at the test executable's own module, the one SetUp loads the menu
    // resource from.
    TestApp() { instance = GetModuleHandleA(nullptr); }
};

// Works by length, not by a terminating zero. The output allows three UTF-8 bytes for each UTF-16
// unit: one kanji of 2 cp932 bytes becomes 1 unit, then 3 bytes in a buffer of 4. Empty text
// converts to 0 units and comes back empty.
std::string Utf8FromCp932(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(932, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    std::string out(size_t(n) * 3 + 1, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), int(out.size()), nullptr, nullptr);
    out.resize(size_t(m));
    return out;
}

// Walks both trees in step and carries the position along in the message, as in "menu 125/0/3". A
// size mismatch ends only the call it happens in, so the entries are not indexed past the shorter
// list while the caller goes on with its next entry.
void ExpectSameTree(const std::vector<MenuEntry>& read, const std::vector<MenuEntry>& script, const std::string& where) {
    ASSERT_EQ(read.size(), script.size()) << where;
    for (size_t i = 0; i < read.size(); ++i) {
        const std::string at = where + "/" + std::to_string(i);
        EXPECT_EQ(read[i].kind, script[i].kind) << at;
        if (read[i].kind == MenuEntry::Kind::Separator) continue;
        EXPECT_EQ(Utf8FromCp932(read[i].text), script[i].text) << at;
        // A submenu entry has no command identifier to compare; it is matched by its text and,
        // below, by its children.
        if (read[i].kind == MenuEntry::Kind::Command) {
            EXPECT_EQ(read[i].id, script[i].id) << at;
        }
        ExpectSameTree(read[i].entries, script[i].entries, at);
    }
}

// For an identifier the menu does not hold, GetMenuState returns -1, which has every bit set and
// so reads as checked here. An expectation of "not checked" therefore also proves that the entry
// exists.
bool MenuChecked(HMENU menu, int32_t id) { return (GetMenuState(menu, UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Collects depth first, an item before those of its submenu. The pointers lead into the panel's
// own items, so they hold only as long as the panel is not rebuilt.
void CollectItems(const MenuPanelCore& panel, std::vector<const MenuItem*>& out) {
    for (const MenuItem& item : panel.items()) {
        out.push_back(&item);
        if (item.submenu) CollectItems(*item.submenu, out);
    }
}

std::set<int32_t> CheckedIds(const MenuPanelCore& panel) {
    std::vector<const MenuItem*> items;
    CollectItems(panel, items);
    std::set<int32_t> out;
    for (const MenuItem* item : items)
        if (item->checked) out.insert(item->id);
    return out;
}

// A fatal failure in SetUp keeps the test body from running. Members are destroyed in reverse
// order, so the panel goes before the menu it was built from and the view it was placed on.
class MenuPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.resetToFirstRun("C:\\");
        ASSERT_TRUE(view.Init(settings));
        panel.place(OwnerOf(view));
        menu.reset(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MENU)));
        // The popup belongs to the loaded menu and goes away with it, so it is held as a plain
        // handle.
        commandMenu = GetSubMenu(menu.get(), 0);
        ASSERT_NE(commandMenu, nullptr);
        panel.build(commandMenu);
    }
    TestApp app;
    Settings settings;
    ScreenView view;
    OwnedMenu menu;  // as the widgets hold it
    MenuPanel panel;
    HMENU commandMenu = nullptr;
};

TEST_F(MenuPanelTest, TreeReadFromTheResourceIsTheScriptsTree) {
    const std::vector<MenuEntry> script = test::ProgramMenu(125);
    ASSERT_FALSE(script.empty());
    // Reads from the menu's root, so the entries beside the command popup are compared too; the
    // panel below is built from that popup alone.
    ExpectSameTree(ReadMenuEntries(menu.get()), script, "menu 125");

    // The panel: 22 rows, 5 separators, the one submenu first with 15 rows and 2 separators.
    ASSERT_EQ(panel.items().size(), 22u);
    int separators = 0;
    for (const MenuItem& item : panel.items()) separators += item.separator();
    EXPECT_EQ(separators, 5);
    const MenuItem& format = panel.items().front();
    ASSERT_TRUE(format.submenu);
    EXPECT_EQ(Utf8FromCp932(format.text), "画像フォーマット");
    EXPECT_EQ(format.submenu->items().size(), 15u);
    // The submenu's panel must refer to the popup itself, not to a copy, or its marks would not
    // reach the menu.
    EXPECT_EQ(static_cast<MenuPanel&>(*format.submenu).menu(), GetSubMenu(commandMenu, 0));
}

// One panel goes through all cases in turn, so each refresh must also clear the marks the case
// before it left.
TEST_F(MenuPanelTest, WindowSystemsMenuCarriesThePanelsMarksAfterARefresh) {
    struct Case {
        const char* name;
        void (*change)(Settings&);
        std::set<int32_t> checked;
    };
    // Choosing PNG swaps only the file type mark, 40011 for 40016; the depth and quality marks of
    // the other types stay. In the last case no PNG depth entry matches, so 40018 drops out and
    // nothing takes its place.
    const Case cases[] = {
        {"first run", [](Settings&) {}, {40011, 40012, 40018, 40021, 40008}},
        {"PNG 8 bit chosen", [](Settings& s) { SetFormat(s, kFormatPng | kDepth8Index, true); },
         {40016, 40012, 40018, 40021, 40008}},
        {"JPEG low, tray, no magnifier",
         [](Settings& s) {
             SetFormat(s, kFormatJpeg | 3, true);
             s.trayMode = 1;
             s.magnifierShown = 0;
         },
         {40019, 40012, 40018, 40023, 40054}},
        {"a PNG depth without entry", [](Settings& s) { s.pngDepth = 0x04; }, {40011, 40012, 40021, 40008}},
    };
    std::vector<const MenuItem*> items;
    CollectItems(panel, items);
    const MenuCheckIds& ids = kMenuCheckIds;
    std::set<int32_t> marked = {ids.magnifier, ids.taskTray};
    marked.insert(std::begin(ids.fileType), std::end(ids.fileType));
    marked.insert(std::begin(ids.bmpDepth), std::end(ids.bmpDepth));
    marked.insert(std::begin(ids.pngDepth), std::end(ids.pngDepth));
    marked.insert(std::begin(ids.jpegSlot), std::end(ids.jpegSlot));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a copy, so it starts again from the first-run values.
        Settings s = settings;
        c.change(s);
        panel.refreshMenuChecks(s);
        EXPECT_EQ(CheckedIds(panel), c.checked);
        // Every refresh writes every entry that has a mark; the others keep the resource's there.
        for (const MenuItem* item : items) {
            if (marked.count(item->id)) {
                EXPECT_EQ(MenuChecked(commandMenu, item->id), item->checked) << "entry " << item->id;
            }
        }
    }
    EXPECT_TRUE(MenuChecked(commandMenu, 40056)) << "fix window keeps the resource's mark";
    EXPECT_FALSE(panel.findItem(40056)->checked);

    // An identifier without an item changes neither side, not even the tray menu's own entry.
    const std::set<int32_t> before = CheckedIds(panel);
    panel.setCheck(40055, true);
    panel.setCheck(12345, true);
    EXPECT_EQ(CheckedIds(panel), before);
    // Asked of the root menu, because the tray menu's entry lies outside the command popup.
    EXPECT_FALSE(MenuChecked(menu.get(), 40055));
}

TEST_F(MenuPanelTest, MeasuredOnceInTheMenuFont) {
    OwnedDC dc(CreateCompatibleDC(view.displayDC()));
    // Declared after the DC, so the font is deselected before the DC is deleted.
    ScopedSelect font(dc.get(), panel.font());
    auto extent = [&](std::string_view t) {
        SIZE s{};
        GetTextExtentPoint32A(dc.get(), t.data(), int(t.size()), &s);
        return s;
    };
    int widest = 0;
    for (const MenuItem& item : panel.items())
        if (!item.separator()) widest = std::max(widest, int(extent(item.label()).cx));
    const MenuMetrics& m = panel.metrics();
    EXPECT_GT(m.rowHeight, 4 + 8) << "a real text height";
    // The 4 is the row's own margin, so the text itself must be more than 8 pixels high.
    EXPECT_EQ(m.rowHeight, extent("設定").cy + 4);
    EXPECT_EQ(m.labelColumn, widest + 8);
    // 22 items less 5 separators leave 17 rows. With a text height of 12 a row is 16, which gives
    // 4 + 272 + 40 = 316, and 318 for the panel with its frame.
    EXPECT_EQ(m.contentHeight, 4 + 17 * m.rowHeight + 5 * 8);
    EXPECT_EQ(panel.geometry.width, m.rowWidth + 2 * 4 + 22);
    EXPECT_EQ(panel.geometry.height, m.contentHeight + 2);
}

TEST_F(MenuPanelTest, LongTextIsCutOnAWholeCharacter) {
    OwnedMenu menu(CreatePopupMenu());
    const std::string hiragana = "\x82\xA0";  // あ in cp932
    std::string longText;
    // Makes 300 bytes. A cut after 255 would keep the first byte of the 128th character without
    // its second, so 254 is the longest whole text below that.
    for (int i = 0; i < 150; ++i) longText += hiragana;
    AppendMenuA(menu.get(), MF_STRING, 40001, longText.c_str());
    AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
    const std::vector<MenuEntry> entries = ReadMenuEntries(menu.get());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, longText.substr(0, 254)) << "127 whole characters, no lone lead byte";
    EXPECT_EQ(entries[1].kind, MenuEntry::Kind::Separator);
    EXPECT_TRUE(ReadMenuEntries(nullptr).empty());
}

// The panel and its open submenu drawn over a grey frame, read back pixel by pixel.
TEST_F(MenuPanelTest, DrawsRowsMarksHighlightAndTheSubmenuOnTop) {
    const int W = view.screenWidth(), H = view.screenHeight();
    BITMAPINFO info = test::TopDownInfo(W, H, 24);
    void* bits = nullptr;
    OwnedBitmap frame(CreateDIBSection(view.displayDC(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(frame);
    // Declared after the bitmap, so the DC lets go of it before it is deleted.
    SelectedDC memory;
    ASSERT_TRUE(memory.attach(view.displayDC(), frame.get()));
    HDC dc = memory.dc();

    panel.setShadow(true);
    panel.refreshMenuChecks(settings);  // first run: 拡大表示 checked, タスクトレイに入れる not
    const int x = 100, y = 100;
    panel.openAt(x, y);
    const MenuMetrics& m = panel.metrics();
    const int rh = m.rowHeight;
    // One pixel of frame and 4 of padding lie above the first row, so it starts at 105.
    const int top0 = y + 1 + 4;
    panel.pointerMoved(x + 40, top0 + rh / 2);  // onto 画像フォーマット: its submenu opens
    ASSERT_NE(panel.openSubmenu(), nullptr);
    const RECT all{0, 0, W, H};
    OwnedBrush grey(CreateSolidBrush(RGB(200, 200, 200)));
    FillRect(dc, &all, grey.get());
    panel.draw(dc);
    // GDI may batch drawing calls; this completes them before the pixels are read.
    GdiFlush();

    const int w = panel.geometry.width, h = panel.geometry.height;
    // Row tops: 画像フォーマット, 設定..., sep, 2 rows, sep, 5 rows, sep, 2 rows, sep, 拡大表示, タスクトレイ...
    auto rowTop = [&](int rows, int seps) { return top0 + rows * rh + seps * 8; };
    // Eleven rows and four separators lie above the magnifier's row: with rows of 16 its top is
    // 105 + 176 + 32 = 313, and the tray row's is 329.
    const int magnifierTop = rowTop(11, 4), trayTop = rowTop(12, 4);

    EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 0, 0)) << "frame";
    EXPECT_EQ(GetPixel(dc, x, y + h - 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, x + 10, y + h - 10), kMenuLineColor) << "icon column";
    // Sampled 8 pixels in from the right edge, because the open submenu covers the last 5 columns.
    EXPECT_EQ(GetPixel(dc, x + w - 8, rowTop(1, 0) + 2), kMenuBackColor) << "row background";
    EXPECT_EQ(GetPixel(dc, x + 2, top0 - 3), kMenuHoverFrameColor) << "highlight frame";
    EXPECT_EQ(GetPixel(dc, x + w - 8, top0 + 1), kMenuHighlightBackColor) << "highlight fill";
    // The shadow halves the frame's grey, 200 to 100.
    EXPECT_EQ(GetPixel(dc, x + 10, y + h + 2), RGB(100, 100, 100)) << "shadow below";
    EXPECT_EQ(GetPixel(dc, x + 40, rowTop(2, 0)), kMenuLineColor) << "separator line";
    EXPECT_EQ(GetPixel(dc, x + 40, rowTop(2, 0) + 1), kMenuBackColor);

    // Text in the label column of 設定...: some dark pixels on the white row.
    int dark = 0;
    // Each comparison adds 0 or 1. The strip is 30 pixels wide and as high as the text, the row
    // less its margin of 4.
    for (int px = x + 25; px < x + 25 + 30; ++px)
        for (int py = rowTop(1, 0); py < rowTop(1, 0) + rh - 4; ++py) dark += GetRValue(GetPixel(dc, px, py)) < 128;
    EXPECT_GT(dark, 10) << "the label is drawn";

    // The check icon, 14 x 14 at (x + 4, top - 1), only on checked rows.
    auto iconCells = [&](int top) {
        // Counts the pixels of the icon's square that are not the column's plain colour, so 0
        // means nothing was drawn there.
        int differ = 0;
        for (int px = x + 4; px < x + 18; ++px)
            for (int py = top - 1; py < top + 13; ++py) differ += GetPixel(dc, px, py) != kMenuLineColor;
        return differ;
    };
    EXPECT_GT(iconCells(magnifierTop), 20) << "拡大表示 is checked";
    EXPECT_EQ(iconCells(trayTop), 0) << "タスクトレイに入れる is not";
    EXPECT_EQ(GetPixel(dc, x + 3, magnifierTop + 6), kMenuLineColor) << "nothing left of the icon";

    // The submenu beside the row, overlapping by 5 pixels and drawn on top.
    const OverlayGeometry& sub = static_cast<MenuPanel*>(panel.openSubmenu())->geometry;
    EXPECT_EQ(sub.x, x + w - 5);
    EXPECT_EQ(sub.y, top0 - 4);
    EXPECT_EQ(GetPixel(dc, sub.x, sub.y), RGB(0, 0, 0)) << "submenu frame";
    // Five rows stand above the submenu's first separator. A separator has no check icon, which
    // could otherwise cover the sampled pixel; that pixel is the parent's right frame column and
    // would be black if the parent were drawn last.
    const int subSeparator = sub.y + 1 + 4 + 5 * rh;
    EXPECT_EQ(GetPixel(dc, x + w - 1, subSeparator), kMenuLineColor) << "the submenu's icon column covers the parent's edge";
}

}  // namespace
}  // namespace zel
