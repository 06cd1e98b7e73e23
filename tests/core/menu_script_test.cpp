/*
 * Checks the menu script parser on short scripts held in the tests, without reading the program's
 * own resources. One test follows a script that mixes comments, a directive, two menus, escapes
 * and options through to the finished tree. The other feeds broken scripts and expects no menu and
 * a reason.
 */
#include "tests/core/menu_script.h"

#include <gtest/gtest.h>

#include <string>

namespace zel::test {
namespace {

TEST(MenuScript, TextsIdentifiersAndOptionsAsTheResourceCompilerReadsThem) {
    const Defines defines = ParseDefines("#define IDR_M 7\n#define IDM_A   40001  // note\n#define IDM_B 0x9C42\n");
    ASSERT_EQ(defines.at("IDM_B"), 40002);
    // A raw string, so quotes and backslashes reach the lexer as they would stand in a script.
    // Menu 8 comes first to show that the search passes over it.
    const char* script = R"(
        // A MENU in a comment is no resource.
        #include "x.h"
        8 MENU BEGIN MENUITEM "wrong", IDM_A END
        IDR_M MENU DISCARDABLE
        BEGIN
            POPUP "p&op", GRAYED
            BEGIN
                MENUITEM "say ""hi""\tCtrl+\\", IDM_A, CHECKED, GRAYED
                MENUITEM SEPARATOR
                MENUITEM "n", 12
            END
            MENUITEM "b", IDM_B
        END
    )";
    std::string error;
    const auto menu = ParseMenuScript(script, defines, 7, error);
    ASSERT_TRUE(menu) << error;
    ASSERT_EQ(menu->size(), 2u);
    const MenuEntry& popup = (*menu)[0];
    EXPECT_EQ(popup.kind, MenuEntry::Kind::Popup);
    EXPECT_EQ(popup.text, "p&op");
    ASSERT_EQ(popup.entries.size(), 3u);
    // The doubled quotes became single ones, `\t` a tab and `\\` one backslash.
    EXPECT_EQ(popup.entries[0].text, "say \"hi\"\tCtrl+\\");
    EXPECT_EQ(popup.entries[0].id, 40001);
    EXPECT_EQ(popup.entries[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(popup.entries[2].id, 12);
    EXPECT_EQ((*menu)[1].id, 40002);
}

TEST(MenuScript, FaultsAreReported) {
    const Defines defines = ParseDefines("#define IDR_M 7\n");
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"no such menu", "8 MENU BEGIN END"},
        {"unknown identifier", "IDR_M MENU BEGIN MENUITEM \"a\", IDM_NONE END"},
        {"END missing", "IDR_M MENU BEGIN MENUITEM \"a\", 5"},
        {"unterminated text", "IDR_M MENU BEGIN MENUITEM \"a, 5 END"},
        {"no text", "IDR_M MENU BEGIN MENUITEM 5 END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, because the parser does not overwrite a reason that is already
        // there.
        std::string error;
        EXPECT_FALSE(ParseMenuScript(c.script, defines, 7, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace zel::test
