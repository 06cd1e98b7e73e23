#pragma once

// The persisted options and their file "zel_setting.bin": an 8-byte version tag and a
// 560-byte record, 568 bytes, little-endian, laid out by the offsets below (never by the
// struct's own layout). Other objects keep a pointer to the record and read
// it when they need a value, so a change takes effect at their next use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "settings/capture_key.h"

namespace zel {

// File offsets of the fields. They reach a file, so they are written out once, here.
namespace settings_offset {
inline constexpr std::size_t kVersionTag = 0;
inline constexpr std::size_t kMagnifierSnap = 8;
inline constexpr std::size_t kMagnifierShown = 12;
inline constexpr std::size_t kToolPanelShown = 16;
inline constexpr std::size_t kDragThreshold = 20;
inline constexpr std::size_t kGridSize = 24;
inline constexpr std::size_t kDrawShadow = 28;
inline constexpr std::size_t kMinimizeAfterCopy = 32;
inline constexpr std::size_t kAutoSelectOnDoubleClick = 36;
inline constexpr std::size_t kTrayMode = 40;
inline constexpr std::size_t kFrameWidth = 44;
inline constexpr std::size_t kGrabOutside = 48;
inline constexpr std::size_t kGrabInside = 52;
inline constexpr std::size_t kFrameColor = 56;
inline constexpr std::size_t kFrameBackColor = 60;
inline constexpr std::size_t kFixedFrameColor = 64;
inline constexpr std::size_t kFixedFrameBackColor = 68;
inline constexpr std::size_t kJpegQuality = 72;  // 4 x int32
inline constexpr std::size_t kMagnifierRadius = 88;
inline constexpr std::size_t kMagnification = 92;
inline constexpr std::size_t kNoticeTicks = 96;
inline constexpr std::size_t kSequenceNumber = 100;
inline constexpr std::size_t kSequenceDigits = 104;
inline constexpr std::size_t kOverwriteExisting = 108;
inline constexpr std::size_t kResetSequenceAtStart = 112;
inline constexpr std::size_t kSequenceName = 116;  // 101 bytes
inline constexpr std::size_t kSaveFolder = 217;    // 260 bytes
inline constexpr std::size_t kCurrentFormat = 477;
inline constexpr std::size_t kBmpDepth = 478;
inline constexpr std::size_t kPngDepth = 479;
inline constexpr std::size_t kJpegSlot = 480;
inline constexpr std::size_t kReserved = 481;      // 3 bytes
inline constexpr std::size_t kPanelButtons = 484;  // 20 x int32
inline constexpr std::size_t kPanelCorner = 564;
inline constexpr std::size_t kFileSize = 568;
}  // namespace settings_offset

// What follows the record: tagged blocks, each a 4-byte tag, a 32-bit length and that many bytes.
// A reader of the record alone stops at byte 568 and never sees them; this one skips tags it does
// not know, so a later block can be added after the key's.
namespace settings_extension {
inline constexpr std::size_t kHeaderSize = 8;     // tag, length
inline constexpr char kKeyTag[4] = {'c', 'k', 'e', 'y'};
inline constexpr std::size_t kKeyLength = 8;      // virtual key, modifiers: two 32-bit numbers
inline constexpr std::size_t kKeyBlock = settings_offset::kFileSize;  // where this version writes it
inline constexpr std::size_t kFileSize = kKeyBlock + kHeaderSize + kKeyLength;  // 584
// Bytes read at most: the record, the key's block and room for blocks of later versions.
inline constexpr std::size_t kReadLimit = 64 * 1024;
}  // namespace settings_extension

// The selection frame's colours, 0x00BBGGRR: the normal pair and the pair of fixed mode.
struct FrameColors {
    int32_t frameColor = 0;
    int32_t frameBackColor = 0;
    int32_t fixedFrameColor = 0;
    int32_t fixedFrameBackColor = 0;
};

struct Settings {
    static constexpr std::size_t kFileSize = settings_offset::kFileSize;
    static constexpr std::size_t kTagSize = 8;
    static constexpr const char kVersion[] = "ver_0_87";  // the file's first 8 bytes
    static constexpr const char kFileName[] = "zel_setting.bin";
    static constexpr std::size_t kJpegSlots = 4;
    static constexpr std::size_t kPanelButtonCount = 20;
    static constexpr std::size_t kSequenceNameSize = 101;  // 100 characters + terminator
    static constexpr std::size_t kSaveFolderSize = 260;    // a path, terminator included

    using FileImage = std::array<std::uint8_t, kFileSize>;

    // Texts are ANSI bytes in code page 932; flags are 0 or 1; colours are 0x00BBGGRR.
    int32_t magnifierSnap = 0;
    int32_t magnifierShown = 0;
    int32_t toolPanelShown = 0;
    int32_t dragThreshold = 0;
    int32_t gridSize = 0;
    int32_t drawShadow = 0;
    int32_t minimizeAfterCopy = 0;
    int32_t autoSelectOnDoubleClick = 0;
    int32_t trayMode = 0;
    int32_t frameWidth = 0;
    int32_t grabOutside = 0;
    int32_t grabInside = 0;
    FrameColors frameColors;
    int32_t jpegQuality[kJpegSlots] = {};
    int32_t magnifierRadius = 0;
    int32_t magnification = 0;
    int32_t noticeTicks = 0;
    int32_t sequenceNumber = 0;
    int32_t sequenceDigits = 0;
    int32_t overwriteExisting = 0;
    int32_t resetSequenceAtStart = 0;
    char sequenceName[kSequenceNameSize] = {};
    char saveFolder[kSaveFolderSize] = {};
    uint8_t currentFormat = 0;  // FormatCode
    uint8_t bmpDepth = 0;
    uint8_t pngDepth = 0;
    uint8_t jpegSlot = 0;
    uint8_t reserved[3] = {};  // unused; written back as held
    int32_t panelButtons[kPanelButtonCount] = {};
    int32_t panelCorner = 0;  // 1 top left, 2 top right, 3 bottom left, 4 bottom right
    // Kept in the key block after the record; a file without one gives kDefaultCaptureKey.
    CaptureKey captureKey;

    // Compared with the file's first 8 bytes and written from; shown by the settings dialog.
    char versionTag[kTagSize + 1] = {};

    Settings() { std::memcpy(versionTag, kVersion, sizeof versionTag); }

    // Every field to its first-run value; versionTag and reserved stay as they are.
    // programFolder (ANSI, ending in the platform's separator) becomes saveFolder.
    void resetToFirstRun(const char* programFolder);

    // Fills the record from programFolder + "zel_setting.bin". False when the file is missing,
    // its tag differs from versionTag or it is shorter than 568 bytes; the record is then
    // untouched and the caller applies resetToFirstRun(). Values read are validated (validate()),
    // the key block too (decode()).
    bool read(const char* programFolder);

    // Writes the file through a temporary file in the same folder that then replaces it, so
    // a failed or interrupted write leaves the old file as it was. True on success.
    bool write(const char* programFolder) const;

    // The file image of the record: tag from versionTag, fields at their offsets.
    FileImage encode() const;
    // What write() puts in the file: the record, then the key block.
    std::vector<std::uint8_t> encodeFile() const;

    // Takes the record from a file image of `size` bytes with the same checks as read(). The
    // blocks after the 568th byte give the capture key; none, a damaged one or a key outside
    // IsAcceptedCaptureKey gives kDefaultCaptureKey, and the record is kept all the same.
    bool decode(const std::uint8_t* data, std::size_t size, const char* programFolder);

    // Puts every field that lies outside its range back to its default, cuts and terminates
    // the texts; an empty saveFolder becomes programFolder.
    void validate(const char* programFolder);

    static std::string FilePath(const char* programFolder);

    // A record with every field at its first-run value and an empty saveFolder: what a part of
    // the program reads while no record is linked to it.
    static const Settings& FirstRunValues();
};

// How the settings dialog shows a 32-bit field (None: the dialog has no control for it).
enum class DialogForm : uint8_t {
    None,
    Number,  // a numeric edit field, limited to low .. high
    Side,    // a numeric edit field of 2 x value + 1 (the magnifier's side from its radius)
    Flag,    // a checkbox
    Corner,  // four radio buttons from controlId on, for the values 1 to 4
};

// One 32-bit field of the record: where it lives in the record and the file, what a file may hold,
// its first-run value and its control in the settings dialog. Defaults, validation, encoding,
// decoding and the dialog all walk the one table of these.
struct IntField {
    int32_t& (*field)(Settings&);
    std::size_t offset;
    int32_t low, high;
    int32_t initial;
    int controlId = 0;
    DialogForm form = DialogForm::None;
    // The top is 10 to the power sequenceDigits (limited first) instead of high.
    bool topByDigits = false;

    int32_t get(const Settings& s) const { return field(const_cast<Settings&>(s)); }
};
std::span<const IntField> IntFields();

// How the settings dialog shows a text of the record.
enum class TextForm : uint8_t {
    Text,    // as held
    Folder,  // without its final separator, given one back (SaveFolderOf)
    Shown,   // shown only, never read back
};

// A text of the record with a control in the settings dialog; maxBytes is what the edit field
// takes: what the record holds, less the separator a folder is given back.
struct TextField {
    char* (*text)(Settings&);
    std::size_t size;
    int controlId;
    TextForm form;
    std::size_t maxBytes;

    const char* get(const Settings& s) const { return text(const_cast<Settings&>(s)); }
};
std::span<const TextField> TextFields();

// 10 to the power digits, the first sequence number that no longer fits: 1 for 0 digits or fewer;
// digits above 9 count as 9 (an int holds no more).
int SequenceLimit(int digits);

}  // namespace zel
