// The faces the program and its dialogs ask for are drawn with a Japanese font of the test prefix
// (tools/wine-prefix), so labels, menus and dialogs show real glyphs rather than boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FaceCase {
    const wchar_t* requested;
    const wchar_t* realised;  // font of fonts-ipafont-gothic
};

// The font file's full name: a replaced face keeps the requested name as its family and face.
std::wstring FullFontName(HDC dc) {
    const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size == 0) return L"";
    std::vector<char> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (!GetOutlineTextMetricsW(dc, size, metrics)) return L"";
    return reinterpret_cast<const wchar_t*>(buffer.data() + reinterpret_cast<size_t>(metrics->otmpFullName));
}

TEST(WineFonts, JapaneseFacesAreTheIpaFontsWithEveryGlyph) {
    const FaceCase cases[] = {
        {L"MS UI Gothic", L"IPAPGothic"},
        {L"ＭＳ Ｐゴシック", L"IPAPGothic"},
        {L"ＭＳ ゴシック", L"IPAGothic"},
        {L"MS Shell Dlg", L"IPAPGothic"},  // a substitute of "MS UI Gothic" on a Japanese system
    };
    // Texts of the labels, the menu and the settings dialog, kana and kanji of both levels.
    const std::wstring text = L"連番保存しました。選択範囲のクリア　タスクトレイから復帰　減色コピー　拡大表示";
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "face #" << (&c - cases));
        // As the program's label font asks (InitLogFont): height 12, default charset, fixed pitch.
        LOGFONTW desc{};
        desc.lfHeight = 12;
        desc.lfWeight = FW_NORMAL;
        desc.lfCharSet = DEFAULT_CHARSET;
        desc.lfPitchAndFamily = FIXED_PITCH;
        lstrcpynW(desc.lfFaceName, c.requested, LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&desc);
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        const std::wstring full = FullFontName(dc);
        EXPECT_TRUE(full.substr(0, full.find(L' ')) == c.realised) << "realised with another font";
        std::wstring glyphs(text.size(), L'\0');
        ASSERT_EQ(GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                                   reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS),
                  text.size());
        for (size_t i = 0; i < text.size(); ++i)
            EXPECT_NE(static_cast<WORD>(glyphs[i]), 0xFFFF) << "no glyph for character " << i;
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        EXPECT_EQ(metrics.tmCharSet, SHIFTJIS_CHARSET);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

// Caption buttons draw their marks with Marlett (Wine's own fonts, fonts-wine); without it they
// show the letters that stand for the marks.
TEST(WineFonts, MarlettIsThere) {
    LOGFONTW desc{};
    desc.lfHeight = 12;
    desc.lfCharSet = SYMBOL_CHARSET;
    lstrcpynW(desc.lfFaceName, L"Marlett", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&desc);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_NE(FullFontName(dc).find(L"Marlett"), std::wstring::npos);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
