// Turns a captured region into a file: sequential names in the save folder or a name chosen in the
// Save As dialog, the format state in the settings, and the last saved path for the open commands.
// The naming and format rules are portable; the dialog, message boxes, the window's top-most band
// and the shell's "open" are in image_saver_win32.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "settings/format_code.h"
#include "output/image_buffer.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/cp932.h"

namespace zel {

// The Save As filter pairs; indexes 1 to 4 in this order.
struct SaveFilter {
    const char* description;
    const char* pattern;
};
inline constexpr SaveFilter kSaveFilters[] = {
    {"Bitmap Files (*.bmp)", "*.bmp"},
    {"PNG Files (*.png)", "*.png"},
    {"JPEG Files (*.jpg)", "*.jpg;*.jpeg"},
    {"All Files (*.*)", "*.*"},
};
inline constexpr int kFilterIndexBmp = 1;
inline constexpr int kFilterIndexPng = 2;
inline constexpr int kFilterIndexJpeg = 3;
inline constexpr int kFilterIndexAll = 4;

// String-table texts the saver formats (their numbers are the resource script's).
inline constexpr int kTextSaveFolderMissing = IDS_SAVE_FOLDER_MISSING;  // %s folder, %s program folder
inline constexpr int kTextSaveFailed = IDS_SAVE_FAILED;
inline constexpr int kTextSequenceLimit = IDS_SEQUENCE_LIMIT;  // %d limit
inline constexpr int kTextSaved = IDS_SAVED;  // %s file name

// Whether a file name is what a save killed in the middle left of a sequential image: the base
// name, digits, a dot and the start of an image extension with '~' for its last letter (see
// AtomicFile::TemporaryPath). Such a file is never an image, and it takes no number.
bool IsLeftoverOfSave(const char* fileName, const char* sequenceName);

// Splits an ANSI (code page 932) path after its last '\' or '/', or after a drive "X:": folder =
// drive and directory with the separator, name = the rest. A trail byte 0x5C of a double-byte
// character is not a separator. Both buffers hold kPathSize bytes; longer parts are cut.
void SplitPath(const char* path, char* folder, char* name);

// Whether a sequence name names a file in the save folder: no path separator ('\\' outside a
// double-byte character, '/'), no colon (a drive, or a stream of a file) and no ".." component.
bool SequenceNameStaysInFolder(const char* name);

class ImageSaver {
public:
    static constexpr std::size_t kPathSize = 260;
    static constexpr std::size_t kFilterSize = 512;
    static constexpr std::size_t kMessageSize = 512;
    static constexpr std::size_t kTitleSize = 256;

    // What the rules need from the system; the Win32 side fills in the system's own on bind.
    struct Services {
        // Something of that name exists (a file, a folder, one that cannot be opened): the name
        // is taken. Defaults to the standard library's stat.
        std::function<bool(const char* path)> fileExists;
        // Makes the folder the current directory; false when it is missing.
        std::function<bool(const char* folder)> enterFolder;
        // A text of the string table ("" when missing).
        std::function<std::string(int id)> loadString;
        // Converts and writes the image; defaults to ImageBuffer::write.
        std::function<bool(ImageBuffer& image, const char* path, FormatCode code)> writeImage;
        // The names in a folder (ending in a separator); defaults to the C library's directory
        // reading, which takes ANSI paths on both systems.
        std::function<std::vector<std::string>(const char* folder)> listFolder;
    };
    // Parts of other layers the save calls when set: the saved notice and the check marks.
    struct Hooks {
        std::function<void(const char* text)> showNotice;
        std::function<void()> refreshMenuChecks;
    };

    ImageSaver();
    ImageSaver(const ImageSaver&) = delete;
    ImageSaver& operator=(const ImageSaver&) = delete;

    // The filter text: a zero-filled buffer of (description, pattern) strings, each with its zero.
    void clearFilters();
    // False, and nothing added, when the pair does not fit with the final zero.
    bool addFilter(const char* description, const char* pattern);
    // The four pairs of kSaveFilters.
    void addStandardFilters();
    const char* filterText() const { return filter_; }
    std::size_t filterLength() const { return filterLength_; }

    void setTitle(const char* title);
    const char* title() const { return title_; }

    // Links the settings; enters saveFolder or, when it is missing, the program folder (message
    // string 2, false). The full path becomes the save folder. The number stays as the record has
    // it: binding again after the settings dialog keeps the number the dialog held.
    bool bind(Settings& settings, const char* programFolder);
    // The same with the system's services and the program's folder (Win32).
    bool bind(Settings& settings);

    // The path for the next sequential save, or null (message string 4, the number back to 0; or
    // string 3 when the name would not fit a path or leaves the save folder). Numbers taken by .bmp, .png or .jpg files are
    // skipped unless overwriting is on.
    const char* nextSequentialName();

    void SetFormat(FormatCode code, bool full);
    int filterIndexForCurrentFormat() const;
    FormatCode formatForFilterIndex(int index) const;

    // Writes the image under the next sequential name and advances the number. False with the
    // message set when there is no name or the write failed; the number then stays.
    bool saveSequential(ImageBuffer& image);
    // Writes the image to a path chosen with a filter index; the format becomes that of the index.
    // False (message string 3) when the write failed.
    bool saveChosen(ImageBuffer& image, const char* path, int chosenFilterIndex);
    // The saved notice for the last saved file (string 7).
    std::string savedNotice() const;

    // Win32: the shell's "open" on the folder part (40009) and on the full path (40010); the
    // latter answers 0 when the shell took it, else the system's code for why not.
    void openFolder() const;
    unsigned long openLastImage() const;
    // Whether a save has written a file yet (until then the full path is the folder).
    bool hasSavedImage() const { return fileNamePart_[0] != '\0'; }

    const char* fullPath() const { return fullPath_; }
    const char* folderPart() const { return folderPart_; }
    const char* fileNamePart() const { return fileNamePart_; }
    const char* message() const { return message_; }
    // Why the last save failed with string 3, for the message's second line (reason None for the
    // other messages and after a save that worked).
    enum class FailureReason { None, System, PathTooLong, OutOfMemory, InvalidName };
    struct Failure {
        std::string path;             // the file that could not be written
        FailureReason reason = FailureReason::None;
        unsigned long systemCode = 0;  // with System: the system's own code, 0 when it gave none
    };
    const Failure& failure() const { return failure_; }
    Settings* settings() const { return settings_; }

    int filterIndex = kFilterIndexBmp;  // of the Save As dialog, 1-based
    Services services;
    Hooks hooks;

private:
    // A string-table text with "%s" and "%d" filled in order from args.
    std::string text(int textId, std::initializer_list<std::string> args = {}) const;
    void setMessage(int textId, std::initializer_list<std::string> args = {});
    // Takes path as the last saved file and splits it; paths too long for the buffer are refused.
    bool setFullPath(const char* path);
    bool writeTo(ImageBuffer& image, const char* path);
    // Removes what a killed save left in the folder of path, once per folder and base name in a
    // run (while the program runs, a failed write removes its own temporary file), so a folder of
    // thousands of images is read once, not at every change between two folders.
    void removeLeftovers(const char* path);

    Settings* settings_ = nullptr;
    char filter_[kFilterSize] = {};
    std::size_t filterLength_ = 0;
    char title_[kTitleSize] = {};
    char fullPath_[kPathSize] = {};
    char folderPart_[kPathSize] = {};
    char fileNamePart_[kPathSize] = {};
    char message_[kMessageSize] = {};
    char nextName_[kPathSize] = {};
    Failure failure_;
    std::set<std::string> swept_;
};

}  // namespace zel
