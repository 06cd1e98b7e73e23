// The saver with the system's services: the missing-folder message from the string table, the
// current directory, and the saved notice text.
#include "output/image_saver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "shell/core_app_win32.h"
#include "tests/win32/ansi_text_win32.h"

namespace zel {
namespace {

class TestApp : public CoreApp {
public:
    TestApp() {
        instance = GetModuleHandleA(nullptr);
        GetTempPathA(sizeof moduleDirectory, moduleDirectory);  // an existing folder, with its "\"
    }
};

TEST(SaverOnWindows, MissingFolderFallsBackWithStringTwoAndEntersTheProgramFolder) {
    TestApp app;
    Settings s;
    s.defaults(app.moduleDirectory);
    std::strcpy(s.saveFolder, "C:\\no such folder\\");
    ImageSaver saver;
    EXPECT_FALSE(saver.bind(s));
    const std::string expected = test::Ansi(u8"「C:\\no such folder\\」\nが存在しません．\n「") + app.moduleDirectory +
                                 test::Ansi(u8"」\nを保存ディレクトリに設定します．");
    EXPECT_EQ(std::string(saver.message()), expected);
    EXPECT_STREQ(s.saveFolder, app.moduleDirectory);
    EXPECT_STREQ(saver.folderPart(), app.moduleDirectory);

    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    std::string folder = app.moduleDirectory;
    folder.pop_back();  // the current directory has no final "\"
    EXPECT_EQ(lstrcmpiA(current, folder.c_str()), 0) << current;
}

TEST(SaverOnWindows, TextsComeFromTheStringTable) {
    TestApp app;
    Settings s;
    s.defaults(app.moduleDirectory);
    ImageSaver saver;
    ASSERT_TRUE(saver.bind(s));
    s.sequenceNumber = 10000;
    EXPECT_EQ(saver.nextSequentialName(), nullptr);
    EXPECT_EQ(std::string(saver.message()),
              test::Ansi(u8"連番保存の番号が 10000 に達しました．\n 0 にリセットされます．\nもう一度保存して下さい．"));

    ImageBuffer image;
    image.adopt(ImageCreate24(2, 2));
    s.sequenceNumber = 9999;
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_EQ(saver.savedNotice(), test::Ansi(u8"「 img9999.bmp 」を保存しました．"));
    DeleteFileA(saver.fullPath());
}

}  // namespace
}  // namespace zel
