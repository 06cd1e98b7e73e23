// The settings dialog's template as compiled into this test program, read back byte by byte
// (DLGTEMPLATEEX) and through the dialog manager, against the dialog's table: every control in tab
// order with its identifier, class, text, rectangle and style.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/ansi_text_win32.h"

namespace {

// A null name gives the running executable, which is where the template is linked in.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// Passing -1 makes the count include the terminating zero, which is then trimmed: "OK" is reported
// as 3 and ends with size 2. A failed conversion reports 0, and the check keeps the size from
// wrapping below zero.
std::wstring Wide(const char8_t* utf8) {
    const char* s = reinterpret_cast<const char*>(utf8);
    std::wstring w(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), static_cast<int>(w.size()));
    w.resize(w.empty() ? 0 : w.size() - 1);
    return w;
}

// The reverse of Wide, with the same trimming of the terminator. The last two arguments have to be
// null for CP_UTF8. Used so that failures print readable text and compare with the table's u8
// literals.
std::string Utf8(const std::wstring& w) {
    std::string s(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), static_cast<int>(s.size()), nullptr, nullptr);
    s.resize(s.empty() ? 0 : s.size() - 1);
    return s;
}

// ---- the table ----

constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;
// The style word is compared whole, so bits that a resource script need not mention have to be
// spelled out in the table.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The two ways a template can name a window class; a non-null className decides which one the test
// expects.
struct Kind {
    WORD windowClass;  // a predefined class by ordinal, or 0 with className
    DWORD style;
    const wchar_t* className = nullptr;
};
const Kind kOk{kButtonClass, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP};
const Kind kPush{kButtonClass, kChild | BS_PUSHBUTTON | WS_TABSTOP};
const Kind kGroup{kButtonClass, kChild | BS_GROUPBOX};
const Kind kCheck{kButtonClass, kChild | BS_AUTOCHECKBOX | WS_TABSTOP};
const Kind kCheckLines{kButtonClass, kChild | BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP};
const Kind kCheckOff{kButtonClass, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED};
// Neither radio kind has WS_TABSTOP, and the corner buttons use the first for the left side, where
// the text stands before the circle.
const Kind kRadioTextLeft{kButtonClass, kChild | BS_AUTORADIOBUTTON | BS_LEFTTEXT};
const Kind kRadio{kButtonClass, kChild | BS_AUTORADIOBUTTON};
const Kind kFrame{kStaticClass, kChild | SS_BLACKFRAME};
const Kind kLabel{kStaticClass, kChild | SS_LEFT};
const Kind kEdit{kEditClass, kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP};
// Not one of the predefined classes, so it has no ordinal and the template has to store the name.
const Kind kHotKey{0, kChild | WS_BORDER | WS_TABSTOP, L"msctls_hotkey32"};

// An id of -1 is compared as 0xFFFFFFFF in the template's 32-bit field and as 0xFFFF against the
// created window. Positions and sizes are in dialog units, as the template stores them.
struct ControlRow {
    int id;  // -1 for the controls without one
    Kind kind;
    const char8_t* text;
    short x, y, cx, cy;
};

// In tab order, which is the template's order.
const ControlRow kControls[] = {
    {1, kOk, u8"OK", 360, 220, 50, 14},
    {2, kPush, u8"ｷｬﾝｾﾙ", 305, 220, 50, 14},
    {-1, kGroup, u8"ツールパネル", 5, 5, 185, 230},
    {1003, kCheck, u8"Bitmap(現在の設定) 保存", 10, 20, 91, 10},
    {1004, kCheck, u8"Bitmap(Full Color) 保存", 10, 35, 86, 10},
    {1005, kCheck, u8"Bitmap(256色) 保存", 10, 50, 74, 10},
    {1006, kCheck, u8"PNG(現在の設定) 保存", 10, 65, 84, 10},
    {1007, kCheck, u8"PNG(Full Color) 保存", 10, 80, 78, 10},
    {1008, kCheck, u8"PNG(256色) 保存", 10, 95, 67, 10},
    {1009, kCheck, u8"JPEG(現在の設定) 保存", 10, 110, 87, 10},
    {1010, kCheck, u8"JPEG(高画質) 保存", 10, 125, 74, 10},
    {1011, kCheck, u8"JPEG(標準) 保存", 10, 140, 67, 10},
    {1012, kCheck, u8"JPEG(中画質) 保存", 10, 155, 74, 10},
    {1013, kCheck, u8"JPEG(低画質) 保存", 10, 170, 74, 10},
    {1014, kCheck, u8"コピー(Full Color)", 110, 20, 67, 10},
    {1015, kCheck, u8"コピー(256色)", 110, 35, 56, 10},
    {1016, kCheck, u8"保存先フォルダを開く", 110, 50, 78, 10},
    {1017, kCheck, u8"保存した画像を開く", 110, 65, 71, 10},
    {1018, kCheck, u8"ウィンドウの固定", 110, 80, 64, 10},
    {1019, kCheckOff, u8"(Reserved)", 110, 95, 48, 10},
    {1020, kCheck, u8"設定", 110, 110, 30, 10},
    {1021, kCheck, u8"最小化", 110, 125, 37, 10},
    {1022, kCheck, u8"終了", 110, 140, 30, 10},
    {-1, kFrame, u8"", 125, 180, 35, 30},
    {1023, kRadioTextLeft, u8"左上", 105, 170, 25, 10},
    {1025, kRadioTextLeft, u8"左下", 105, 212, 25, 10},
    {1024, kRadio, u8"右上", 155, 170, 25, 10},
    {1026, kRadio, u8"右下", 155, 212, 25, 10},
    {-1, kGroup, u8"位置", 101, 155, 85, 75},
    {-1, kGroup, u8"範囲選択，メッセージ，その他", 305, 91, 105, 84},
    {1027, kCheck, u8"ツールパネルを表示", 10, 215, 75, 10},
    {1028, kEdit, u8"", 245, 171, 30, 12},
    {-1, kGroup, u8"JPEG画質値(0-100)", 200, 155, 95, 75},
    {-1, kLabel, u8"高画質", 215, 171, 22, 8},
    {1029, kEdit, u8"", 245, 185, 30, 12},
    {-1, kLabel, u8"標準", 215, 185, 15, 8},
    {1030, kEdit, u8"", 245, 201, 30, 12},
    {-1, kLabel, u8"中画質", 215, 201, 22, 8},
    {1031, kEdit, u8"", 245, 215, 30, 12},
    {-1, kLabel, u8"低画質", 215, 215, 22, 8},
    {-1, kLabel, u8"グリッドサイズ(2-99)", 310, 104, 60, 8},
    {1032, kEdit, u8"", 375, 103, 30, 12},
    {-1, kLabel, u8"拡大表示範囲(3-99)", 310, 22, 60, 8},
    {1033, kEdit, u8"", 375, 20, 30, 12},
    {1034, kEdit, u8"", 375, 38, 30, 12},
    {-1, kLabel, u8"拡大表示倍率(1-8)", 310, 40, 57, 8},
    {1035, kCheckLines, u8"拡大表示を選択範囲の角に\nスナップさせる", 310, 58, 95, 20},
    {1036, kCheck, u8"コピー後に最小化する", 310, 120, 81, 10},
    {1037, kEdit, u8"", 265, 20, 30, 12},
    {-1, kLabel, u8"現在の保存番号", 200, 22, 49, 8},
    {1038, kEdit, u8"", 265, 37, 30, 12},
    {-1, kLabel, u8"番号の桁数(1-8)", 200, 39, 50, 8},
    {-1, kLabel, u8"連番保存名", 200, 56, 35, 8},
    {1039, kEdit, u8"", 265, 55, 30, 12},
    {-1, kLabel, u8"保存フォルダ", 200, 75, 39, 8},
    {1040, kEdit, u8"", 245, 74, 40, 12},
    {1041, kPush, u8"...", 285, 74, 10, 11},
    {1042, kCheck, u8"影を描画する", 310, 160, 55, 10},
    {1043, kCheckLines, u8"連番保存で既存ファイルを\n上書きする", 200, 95, 95, 20},
    {-1, kGroup, u8"ファイル保存", 195, 5, 105, 230},
    {1044, kCheck, u8"起動時に連番をリセット", 200, 120, 95, 10},
    {-1, kGroup, u8"拡大表示", 305, 5, 105, 80},
    {1045, kCheckLines, u8"範囲外ダブルクリックで\n自動的に範囲選択", 310, 135, 85, 20},
    {-1, kLabel, u8"ZELKOVAR", 320, 190, 35, 8},
    {1046, kLabel, u8"VER_0_00", 360, 190, 29, 8},
    // The capture key's row below the groups.
    {-1, kLabel, u8"キャプチャキー", 10, 243, 50, 8},
    {1047, kHotKey, u8"", 65, 241, 120, 12},
    {1048, kCheck, u8"なし", 190, 242, 30, 10},
};

// ---- DLGTEMPLATEEX, read by hand ----

// A name or ordinal field: 0x0000 (none), 0xFFFF + ordinal, or a zero-terminated UTF-16 text.
struct NameOrOrdinal {
    // Stays 0 both for an absent field and for a text; isText tells those two apart.
    WORD ordinal = 0;  // when text is not used
    bool isText = false;
    std::wstring text;
};

// A forward cursor with a bounds check on each read. The first overrun clears ok_ for good, so a
// parser can read a run of fields and ask once at the end whether all of them were there.
class Reader {
public:
    Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    size_t at() const { return pos_; }
    template <typename T>
    T get() {
        T value{};
        // A failed read returns zero and does not advance. A shorter read after it may still
        // succeed, but ok_ stays false.
        if (pos_ + sizeof(T) > size_) {
            ok_ = false;
            return value;
        }
        // Copied rather than cast, because a field of four bytes may start at an offset that is
        // only a multiple of two.
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    std::wstring text() {
        std::wstring s;
        // A read past the end returns 0 as well, so an unterminated text ends the loop instead of
        // running on.
        for (wchar_t c; ok_ && (c = static_cast<wchar_t>(get<WORD>())) != 0;) s += c;
        return s;
    }
    NameOrOrdinal nameOrOrdinal() {
        NameOrOrdinal n;
        // The first word decides the form. 0xFFFF announces an ordinal, so FFFF 0080 is the button
        // class; 0 means nothing follows; any other value is already the first character and is
        // put back in front of the rest.
        const WORD first = get<WORD>();
        if (first == 0xFFFF) {
            n.ordinal = get<WORD>();
        } else if (first != 0) {
            n.isText = true;
            n.text = static_cast<wchar_t>(first) + text();
        }
        return n;
    }
    // Counted from the start of the template: offset 30 becomes 32, and 32 stays.
    void alignTo4() { pos_ = (pos_ + 3) & ~size_t{3}; }
    // The position may end up beyond the data, but then ok_ is false and later reads fail too.
    void skip(size_t n) { pos_ += n; ok_ = ok_ && pos_ <= size_; }

private:
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

struct ParsedControl {
    DWORD exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    NameOrOrdinal windowClass, title;
    WORD extraBytes;
};

// Holds copies of everything, so it does not depend on the resource memory. complete stays false
// unless the parser reached the end with all controls read.
struct ParsedDialog {
    WORD version, signature;
    DWORD exStyle, style;
    WORD count;
    short x, y, cx, cy;
    NameOrOrdinal menu, windowClass;
    std::wstring title;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring face;
    std::vector<ParsedControl> controls;
    bool complete = false;
};

// Each read moves the cursor, so the statements have to follow the layout exactly; even unused
// fields such as the help id must be read. Version and signature are only recorded here and left
// for the tests to judge.
ParsedDialog ParseTemplate(const BYTE* data, size_t size) {
    ParsedDialog d{};
    Reader r(data, size);
    d.version = r.get<WORD>();
    d.signature = r.get<WORD>();
    r.get<DWORD>();  // help id
    d.exStyle = r.get<DWORD>();
    d.style = r.get<DWORD>();
    d.count = r.get<WORD>();
    d.x = r.get<short>();
    d.y = r.get<short>();
    d.cx = r.get<short>();
    d.cy = r.get<short>();
    d.menu = r.nameOrOrdinal();
    d.windowClass = r.nameOrOrdinal();
    d.title = r.text();
    // The font fields are present only when the style asks for a font. Reading them without it
    // would consume the beginning of the first control.
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        d.pointSize = r.get<WORD>();
        d.weight = r.get<WORD>();
        d.italic = r.get<BYTE>();
        d.charset = r.get<BYTE>();
        d.face = r.text();
    }
    // Checking ok() stops the loop on truncated data, whatever count the header claims.
    for (WORD i = 0; i < d.count && r.ok(); ++i) {
        // Each control starts on a four-byte boundary, while the texts and creation data before it
        // can end elsewhere. Without this step the fields would be read shifted.
        r.alignTo4();
        ParsedControl c{};
        r.get<DWORD>();  // help id
        c.exStyle = r.get<DWORD>();
        c.style = r.get<DWORD>();
        c.x = r.get<short>();
        c.y = r.get<short>();
        c.cx = r.get<short>();
        c.cy = r.get<short>();
        c.id = r.get<DWORD>();
        c.windowClass = r.nameOrOrdinal();
        c.title = r.nameOrOrdinal();
        c.extraBytes = r.get<WORD>();
        // The count covers only the creation data after it, so skipping that many bytes leads to
        // the end of the control.
        r.skip(c.extraBytes);
        d.controls.push_back(c);
    }
    // Both conditions matter: a last control that was cut short is still appended, so the number
    // alone could look right.
    d.complete = r.ok() && d.controls.size() == d.count;
    return d;
}

// A missing resource yields an empty result with complete false, which the tests assert on before
// looking at any field. A loaded resource needs no freeing.
ParsedDialog LoadSettingsTemplate() {
    HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(129), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return {};
    HGLOBAL loaded = LoadResource(Module(), found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    return bytes ? ParseTemplate(bytes, SizeofResource(Module(), found)) : ParsedDialog{};
}

TEST(SettingsDialogTemplate, DialogIsAModalPopupWithItsTitleFontAndSize) {
    const ParsedDialog d = LoadSettingsTemplate();
    ASSERT_TRUE(d.complete) << "template 129 missing or cut short";
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.signature, 0xFFFF) << "an extended template";
    // Compared as a whole, so an additional style bit fails as much as a missing one.
    EXPECT_EQ(d.style, static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.cx, 414);
    EXPECT_EQ(d.cy, 259) << "239 and the capture key's row";
    // A menu counts as present when the field holds either a text or a nonzero ordinal.
    EXPECT_FALSE(d.menu.isText || d.menu.ordinal) << "no menu";
    EXPECT_FALSE(d.windowClass.isText || d.windowClass.ordinal) << "the dialog class";
    EXPECT_EQ(Utf8(d.title), reinterpret_cast<const char*>(u8"設定"));
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(Utf8(d.face), reinterpret_cast<const char*>(u8"ＭＳ Ｐゴシック"));
    EXPECT_EQ(d.weight, FW_NORMAL);
    EXPECT_EQ(d.italic, 0);
    EXPECT_EQ(d.charset, SHIFTJIS_CHARSET);
}

TEST(SettingsDialogTemplate, ControlsInTabOrderWithTheirIdsClassesTextsRectanglesAndStyles) {
    const ParsedDialog d = LoadSettingsTemplate();
    ASSERT_TRUE(d.complete);
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(d.controls.size(), std::size(kControls));
    for (size_t i = 0; i < d.controls.size(); ++i) {
        const ControlRow& want = kControls[i];
        const ParsedControl& got = d.controls[i];
        SCOPED_TRACE(testing::Message() << "control " << i << " id " << want.id << " "
                                        << reinterpret_cast<const char*>(want.text));
        // The cast turns -1 into 0xFFFFFFFF, the value expected in the template for controls
        // without an id.
        EXPECT_EQ(got.id, static_cast<DWORD>(want.id));
        if (want.kind.className) {
            // Stored as a text (windres upper-cases it; class names are compared without case).
            EXPECT_TRUE(got.windowClass.isText);
            EXPECT_EQ(lstrcmpiW(got.windowClass.text.c_str(), want.kind.className), 0);
        } else {
            EXPECT_FALSE(got.windowClass.isText) << "predefined classes by ordinal";
            EXPECT_EQ(got.windowClass.ordinal, want.kind.windowClass);
        }
        EXPECT_EQ(got.style, want.kind.style) << std::hex << got.style << " vs " << want.kind.style;
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        // An empty title is stored as a single zero word, which the reader does not report as
        // text. Only rows with an empty text may therefore lack the flag; an ordinal title on a
        // labelled control fails here.
        EXPECT_TRUE(got.title.isText || std::u8string(want.text).empty());
        EXPECT_EQ(Utf8(got.title.text), reinterpret_cast<const char*>(want.text));
        EXPECT_EQ(got.extraBytes, 0);
    }
}

// The template through the dialog manager: the child windows come in tab order, and the ANSI
// calls get the texts as cp932 bytes, the line breaks of the two-line checkboxes included.
INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(SettingsDialogTemplate, DialogManagerBuildsTheControlsWithTheirCp932Texts) {
    // Has to come before the dialog is created: if the class of one control is not registered, the
    // dialog manager gives up on the whole dialog.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_HOTKEY_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&classes)) << "the hot-key control's class";
    // Modeless, so the call returns at once and no message loop is needed. The template lacks
    // WS_VISIBLE, so the dialog stays hidden.
    HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(129), nullptr, Quiet, 0);
    ASSERT_NE(dialog, nullptr);
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_EQ(std::string(caption), zel::test::Ansi(u8"設定"));

    std::vector<HWND> children;
    // Siblings are walked in z-order, which for a freshly built dialog is the order in which its
    // controls were created.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    ASSERT_EQ(children.size(), std::size(kControls));
    for (size_t i = 0; i < children.size(); ++i) {
        const ControlRow& want = kControls[i];
        SCOPED_TRACE(testing::Message() << "control " << i << " id " << want.id);
        // Only the low 16 bits are compared, so -1 matches 0xFFFF however the id was widened.
        EXPECT_EQ(static_cast<WORD>(GetDlgCtrlID(children[i])), static_cast<WORD>(want.id));
        char text[256] = {};
        GetWindowTextA(children[i], text, sizeof text);
        EXPECT_EQ(std::string(text), zel::test::Ansi(want.text));
        // The length in characters, besides the bytes compared above: "設定" is four bytes in cp932
        // but two UTF-16 units.
        EXPECT_TRUE(GetWindowTextLengthW(children[i]) == static_cast<int>(Wide(want.text).size()));
    }
    // The one row of kind kCheckOff, checked on the living window and not just as a style bit.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1019))) << "(Reserved) is disabled";

    // Edit fields without a limit of their own in the template.
    EXPECT_GT(SendDlgItemMessageA(dialog, 1039, EM_GETLIMITTEXT, 0, 0), 1000);

    LOGFONTA font{};
    // GetObjectA returns the font as it was requested, so the face name can match even where the
    // font is not installed. The dialog made this font, so the test does not delete it.
    ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_EQ(std::string(font.lfFaceName), zel::test::Ansi(u8"ＭＳ Ｐゴシック"));
    // A modeless dialog is ended with DestroyWindow, which takes its controls along; EndDialog is
    // for modal ones.
    DestroyWindow(dialog);
}

}  // namespace
