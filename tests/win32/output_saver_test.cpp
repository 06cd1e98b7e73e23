// The saver with the system's services: the missing-folder message from the string table, the
// current directory, the saved notice text, and the system's reason under a failed save.
#include "output/image_saver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "output/image_saver_win32.h"
#include "shell/core_app_win32.h"
#include "tests/win32/ansi_text_win32.h"

namespace zel {
namespace {

// Each test builds one of these before its saver and takes moduleDirectory from it, both for the
// settings and for the expected texts. The folder is the user's temporary one, so files a test
// writes there are real and the test has to delete them itself.
class TestApp : public CoreApp {
public:
    TestApp() {
        // A null name yields the handle of the running test executable, so strings loaded through
        // it come from the resources linked into this program.
        instance = GetModuleHandleA(nullptr);
        GetTempPathA(sizeof moduleDirectory, moduleDirectory);  // an existing folder, with its "\"
    }
};

TEST(SaverOnWindows, MissingFolderFallsBackWithStringTwoAndEntersTheProgramFolder) {
    TestApp app;
    Settings s;
    s.resetToFirstRun(app.moduleDirectory);
    // The settings are input and output here: bind() gets a missing folder, returns false and
    // overwrites saveFolder with the program folder.
    std::strcpy(s.saveFolder, "C:\\no such folder\\");
    ImageSaver saver;
    EXPECT_FALSE(saver.bind(s));
    // String 2 with both of its %s filled, the missing folder first and the replacement second.
    const std::string expected = test::Ansi(u8"「C:\\no such folder\\」\nが存在しません．\n「") + app.moduleDirectory +
                                 test::Ansi(u8"」\nを保存ディレクトリに設定します．");
    EXPECT_EQ(std::string(saver.message()), expected);
    EXPECT_STREQ(s.saveFolder, app.moduleDirectory);
    EXPECT_STREQ(saver.folderPart(), app.moduleDirectory);

    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    std::string folder = app.moduleDirectory;
    folder.pop_back();  // the current directory has no final "\"
    // Windows paths ignore case, so the comparison does too; 0 means equal.
    EXPECT_EQ(lstrcmpiA(current, folder.c_str()), 0) << current;
}

TEST(SaverOnWindows, TextsComeFromTheStringTable) {
    TestApp app;
    Settings s;
    s.resetToFirstRun(app.moduleDirectory);
    ImageSaver saver;
    ASSERT_TRUE(saver.bind(s));
    // Changed after bind(), yet the saver sees it: it works on the bound settings, which therefore
    // have to outlive it. 10000 no longer fits the four digits of a name, so no name comes back
    // and string 4 is the message.
    s.sequenceNumber = 10000;
    EXPECT_EQ(saver.nextSequentialName(), nullptr);
    EXPECT_EQ(std::string(saver.message()),
              test::Ansi(u8"連番保存の番号が 10000 に達しました．\n 0 にリセットされます．\nもう一度保存して下さい．"));

    ImageBuffer image;
    image.adopt(ImageCreate24(2, 2));
    // The last number with four digits is still usable and gives img9999.bmp.
    s.sequenceNumber = 9999;
    ASSERT_TRUE(saver.saveSequential(image));
    EXPECT_EQ(saver.savedNotice(), test::Ansi(u8"「 img9999.bmp 」を保存しました．"));
    DeleteFileA(saver.fullPath());
}

TEST(SaverOnWindows, AFailedWriteNamesTheFileAndTheSystemsReasonUnderStringThree) {
    TestApp app;
    Settings s;
    s.resetToFirstRun(app.moduleDirectory);
    ImageSaver saver;
    ASSERT_TRUE(saver.bind(s));
    ImageBuffer image;
    image.adopt(ImageCreate24(2, 2));
    const std::string failed = test::Ansi(u8"イメージの保存に失敗しました．\n「") + app.moduleDirectory + "img0000.bmp" +
                               test::Ansi(u8"」");
    // Each reason starts with a space because it is appended directly after the closing bracket of
    // the file name. Code 0 must add nothing, not the system's text for success.
    struct Case {
        DWORD code;  // what the writer leaves behind
        const char8_t* reason;
    } cases[] = {
        {ERROR_DISK_FULL, u8" ディスクがいっぱいです。"},
        {ERROR_ACCESS_DENIED, u8" アクセスが拒否されました。"},
        {ERROR_FILENAME_EXCED_RANGE, u8" ファイル名が長すぎます。"},
        {0, u8""},  // an encoder that gave up: the file alone
    };
    for (const Case& c : cases) {
        // Replaces the real writer, so no file is touched. The error code is set last, just before
        // the return, so no other call can overwrite it.
        saver.services.writeImage = [&](ImageBuffer&, const char*, FormatCode) {
            SetLastError(c.code);
            return false;
        };
        s.sequenceNumber = 0;
        EXPECT_FALSE(saver.saveSequential(image));
        EXPECT_EQ(SaveMessageText(saver), failed + test::Ansi(c.reason)) << c.code;
        // A failed save uses up no number, so the next attempt gets img0000.bmp again.
        EXPECT_EQ(s.sequenceNumber, 0);
    }
    // Messages other than string 3 stand alone.
    s.sequenceNumber = 10000;
    EXPECT_FALSE(saver.saveSequential(image));
    EXPECT_EQ(SaveMessageText(saver), std::string(saver.message()));
}

TEST(SaverOnWindows, TheSystemsReasonForARefusedFileReachesTheMessage) {
    TestApp app;
    char folder[MAX_PATH];
    // The process id keeps test programs running at the same time out of each other's folder.
    std::snprintf(folder, sizeof folder, "%szel-refused-%lu\\", app.moduleDirectory, GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
    // Overwriting is on. A folder with the temporary file's name while an image is replaced (it
    // cannot be opened; the image stays), or with the file's own name (the written temporary
    // file cannot take its place and is removed).
    for (const char* blocker : {"img0000.bm~", "img0000.bmp"}) {
        const std::string old = std::string(folder) + "img0000.bmp";
        const bool replacing = std::strcmp(blocker, "img0000.bm~") == 0;
        if (replacing) {
            // CREATE_NEW fails if the file is already there. The handle shares nothing, so it has
            // to be closed before the saver tries to replace the file.
            HANDLE f = CreateFileA(old.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(f, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(f, "old", 3, &written, nullptr);
            CloseHandle(f);
        }
        Settings s;
        s.resetToFirstRun(app.moduleDirectory);
        std::strcpy(s.saveFolder, folder);
        s.overwriteExisting = 1;
        ImageSaver saver;
        ASSERT_TRUE(saver.bind(s));
        const std::string blocking = std::string(folder) + blocker;
        ASSERT_TRUE(CreateDirectoryA(blocking.c_str(), nullptr));
        ImageBuffer image;
        image.adopt(ImageCreate24(2, 2));
        EXPECT_FALSE(saver.saveSequential(image));
        // Opening a file where a folder has that name and moving a file onto a folder both end in
        // the same code.
        EXPECT_EQ(saver.failure().systemCode, static_cast<unsigned long>(ERROR_ACCESS_DENIED)) << blocker;
        EXPECT_EQ(SaveMessageText(saver), test::Ansi(u8"イメージの保存に失敗しました．\n「") + folder + "img0000.bmp" +
                                              test::Ansi(u8"」 アクセスが拒否されました。"));
        // The blocker goes first: in the first pass it has the temporary file's name itself and
        // would be found by the next check. In the second pass that check shows the written
        // temporary file was removed.
        RemoveDirectoryA(blocking.c_str());
        EXPECT_EQ(GetFileAttributesA((std::string(folder) + "img0000.bm~").c_str()), INVALID_FILE_ATTRIBUTES);
        if (replacing) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            ASSERT_TRUE(GetFileAttributesExA(old.c_str(), GetFileExInfoStandard, &data));
            // Three bytes are the length of "old", so the earlier content was not replaced.
            EXPECT_EQ(data.nFileSizeLow, 3u) << "the old image stays";
            DeleteFileA(old.c_str());
        }
    }
    // A folder that is a process's current directory cannot be removed, so the test steps out of
    // it first. RemoveDirectoryA also refuses a folder that still has entries, which makes its
    // success the proof that both passes cleaned up.
    SetCurrentDirectoryA(app.moduleDirectory);
    EXPECT_TRUE(RemoveDirectoryA(folder)) << "nothing left behind";
}

}  // namespace
}  // namespace zel
