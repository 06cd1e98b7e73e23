#include "settings/settings.h"

#include "settings/format_code.h"
#include "resources/settings_dialog_ids.h"
#include "shell/cp932.h"
#include "shell/atomic_file.h"

#include <cstdio>
#include <cstring>

namespace zel {
namespace {

namespace off = settings_offset;

// What a value read from the file must satisfy; anything else becomes its default.
// The file is trusted with nothing: a grid of 0 divides by zero, a digit count of 40 overflows
// a 260-byte name, a text without terminator runs off its field.
//
//   field                          accepted                 why
//   flags (9 + 20 panel buttons)   0, 1
//   dragThreshold                  0 .. 100                 no dialog; pixels of pointer travel
//   gridSize                       2 .. 100                 dialog
//   frameWidth                     1 .. 16                  no dialog; a frame must show, and
//                                                           it is also the redraw margin
//   grabOutside                    0 .. 100                 no dialog; pixels
//   grabInside                     1 .. 100                 no dialog; 0 leaves no edge band
//   the four colours               0 .. 0x00FFFFFF          plain RGB, no palette flags
//   jpegQuality[i]                 0 .. 100                 dialog
//   magnifierRadius                1 .. 49                  dialog side 3 .. 99
//   magnification                  1 .. 8                   dialog
//   noticeTicks                    1 .. 240                 no dialog; up to a minute
//   sequenceDigits                 1 .. 8                   dialog
//   sequenceNumber                 0 .. 10^sequenceDigits   dialog; the top value is what a
//                                                           save of the last number leaves
//   panelCorner                    1 .. 4                   dialog
//   currentFormat                  a FormatCode in use      0x00, 0x10/14/18/1C, 0x20/2C, 0x30..33
//   bmpDepth / pngDepth            0,4,8,0x0C / 0,0x0C      depths of that type
//   jpegSlot                       0 .. 3
//   sequenceName, saveFolder       cut to 100 / 259 bytes, terminated, no half character at the
//                                  end; an empty saveFolder becomes the program folder
//   reserved                       kept as held
//   captureKey (block "ckey")      no key, or a key IsAcceptedCaptureKey takes; a block of another
//                                  length, one running past the end of the file, or none at all
//                                  gives Print Screen

bool IsBmpDepth(uint8_t d) {
    return d == kDepth24 || d == kDepth16R5G6B5 || d == kDepth16R5G5B5 || d == kDepth8Index;
}
bool IsPngDepth(uint8_t d) { return d == kDepth24 || d == kDepth8Index; }
bool IsJpegSlot(uint8_t s) { return s <= kFormatSlotMask; }

// The codes in use: BMP at its four depths, PNG at 24 and 8 bits, JPEG (24 bits) at its four
// slots, and 0x00, which Save As with "All Files" leaves behind.
bool IsFormatCode(FormatCode code) {
    const FormatCode depth = FormatDepth(code);
    const int slot = FormatSlot(code);
    if (code & 0xC0) return false;
    switch (FormatType(code)) {
        case kFormatTypeFromName: return depth == 0 && slot == 0;
        case kFormatBmp: return slot == 0;
        case kFormatPng: return slot == 0 && IsPngDepth(depth);
        case kFormatJpeg: return depth == kDepth24;
        default: return false;
    }
}

constexpr int32_t kRgbMax = 0x00FFFFFF;

constexpr int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// The table of the 32-bit fields (IntField): resetToFirstRun(), validate(), encode(), decode() and the
// settings dialog all walk it. A row ends with its dialog control and form, if it has one.
#define ZEL_FIELD(member, offset, low, high, initial, ...) \
    IntField { [](Settings& s) -> int32_t& { return s.member; }, offset, low, high, initial __VA_OPT__(,) __VA_ARGS__ }
#define ZEL_PANEL_BUTTON(i, initial) \
    ZEL_FIELD(panelButtons[i], off::kPanelButtons + 4 * (i), 0, 1, initial, IDC_PANEL_BUTTON0 + (i), DialogForm::Flag)

constexpr DialogForm kNumber = DialogForm::Number;
constexpr DialogForm kFlag = DialogForm::Flag;

constexpr IntField kIntFields[] = {
    ZEL_FIELD(magnifierSnap, off::kMagnifierSnap, 0, 1, 0, IDC_MAGNIFIER_SNAP, kFlag),
    ZEL_FIELD(magnifierShown, off::kMagnifierShown, 0, 1, 1),
    ZEL_FIELD(toolPanelShown, off::kToolPanelShown, 0, 1, 1, IDC_TOOL_PANEL_SHOWN, kFlag),
    ZEL_FIELD(dragThreshold, off::kDragThreshold, 0, 100, 3),
    ZEL_FIELD(gridSize, off::kGridSize, 2, 100, 8, IDC_GRID_SIZE, kNumber),
    ZEL_FIELD(drawShadow, off::kDrawShadow, 0, 1, 1, IDC_DRAW_SHADOW, kFlag),
    ZEL_FIELD(minimizeAfterCopy, off::kMinimizeAfterCopy, 0, 1, 1, IDC_MINIMIZE_AFTER_COPY, kFlag),
    ZEL_FIELD(autoSelectOnDoubleClick, off::kAutoSelectOnDoubleClick, 0, 1, 1, IDC_AUTO_SELECT_ON_DOUBLE_CLICK, kFlag),
    ZEL_FIELD(trayMode, off::kTrayMode, 0, 1, 0),
    ZEL_FIELD(frameWidth, off::kFrameWidth, 1, 16, 2),
    ZEL_FIELD(grabOutside, off::kGrabOutside, 0, 100, 24),
    ZEL_FIELD(grabInside, off::kGrabInside, 1, 100, 12),
    ZEL_FIELD(frameColors.frameColor, off::kFrameColor, 0, kRgbMax, Rgb(0, 0, 0)),
    ZEL_FIELD(frameColors.frameBackColor, off::kFrameBackColor, 0, kRgbMax, Rgb(255, 255, 255)),
    ZEL_FIELD(frameColors.fixedFrameColor, off::kFixedFrameColor, 0, kRgbMax, Rgb(255, 102, 102)),
    ZEL_FIELD(frameColors.fixedFrameBackColor, off::kFixedFrameBackColor, 0, kRgbMax, Rgb(255, 255, 255)),
    ZEL_FIELD(jpegQuality[0], off::kJpegQuality + 0, 0, 100, 80, IDC_JPEG_QUALITY0, kNumber),
    ZEL_FIELD(jpegQuality[1], off::kJpegQuality + 4, 0, 100, 60, IDC_JPEG_QUALITY1, kNumber),
    ZEL_FIELD(jpegQuality[2], off::kJpegQuality + 8, 0, 100, 40, IDC_JPEG_QUALITY2, kNumber),
    ZEL_FIELD(jpegQuality[3], off::kJpegQuality + 12, 0, 100, 20, IDC_JPEG_QUALITY3, kNumber),
    ZEL_FIELD(magnifierRadius, off::kMagnifierRadius, 1, 49, 12, IDC_MAGNIFIER_SIDE, DialogForm::Side),
    ZEL_FIELD(magnification, off::kMagnification, 1, 8, 3, IDC_MAGNIFICATION, kNumber),
    ZEL_FIELD(noticeTicks, off::kNoticeTicks, 1, 240, 4),
    // A file's top is INT32_MAX, then 10 to the power sequenceDigits (validate()).
    ZEL_FIELD(sequenceNumber, off::kSequenceNumber, 0, INT32_MAX, 0, IDC_SEQUENCE_NUMBER, kNumber, true),
    ZEL_FIELD(sequenceDigits, off::kSequenceDigits, 1, 8, 4, IDC_SEQUENCE_DIGITS, kNumber),
    ZEL_FIELD(overwriteExisting, off::kOverwriteExisting, 0, 1, 0, IDC_OVERWRITE_EXISTING, kFlag),
    ZEL_FIELD(resetSequenceAtStart, off::kResetSequenceAtStart, 0, 1, 1, IDC_RESET_SEQUENCE_AT_START, kFlag),
    ZEL_PANEL_BUTTON(0, 1), ZEL_PANEL_BUTTON(1, 0), ZEL_PANEL_BUTTON(2, 0), ZEL_PANEL_BUTTON(3, 1),
    ZEL_PANEL_BUTTON(4, 0), ZEL_PANEL_BUTTON(5, 0), ZEL_PANEL_BUTTON(6, 1), ZEL_PANEL_BUTTON(7, 0),
    ZEL_PANEL_BUTTON(8, 0), ZEL_PANEL_BUTTON(9, 0), ZEL_PANEL_BUTTON(10, 0), ZEL_PANEL_BUTTON(11, 1),
    ZEL_PANEL_BUTTON(12, 0), ZEL_PANEL_BUTTON(13, 0), ZEL_PANEL_BUTTON(14, 0), ZEL_PANEL_BUTTON(15, 0),
    ZEL_PANEL_BUTTON(16, 0), ZEL_PANEL_BUTTON(17, 1), ZEL_PANEL_BUTTON(18, 0), ZEL_PANEL_BUTTON(19, 1),
    ZEL_FIELD(panelCorner, off::kPanelCorner, 1, 4, 3, IDC_CORNER_TOP_LEFT, DialogForm::Corner),
};

#undef ZEL_PANEL_BUTTON
#undef ZEL_FIELD

constexpr TextField kTextFields[] = {
    {[](Settings& s) -> char* { return s.sequenceName; }, Settings::kSequenceNameSize, IDC_SEQUENCE_NAME,
     TextForm::Text, Settings::kSequenceNameSize - 1},
    {[](Settings& s) -> char* { return s.saveFolder; }, Settings::kSaveFolderSize, IDC_SAVE_FOLDER, TextForm::Folder,
     Settings::kSaveFolderSize - 2},
    {[](Settings& s) -> char* { return s.versionTag; }, Settings::kTagSize + 1, IDC_VERSION, TextForm::Shown, 0},
};

// The one-byte format fields: each with its own rule of what is in use.
struct ByteField {
    uint8_t Settings::*field;
    std::size_t offset;
    bool (*accepted)(uint8_t);
    uint8_t initial;
};

constexpr ByteField kByteFields[] = {
    {&Settings::currentFormat, off::kCurrentFormat, IsFormatCode, kFormatBmp | kDepth24},
    {&Settings::bmpDepth, off::kBmpDepth, IsBmpDepth, kDepth24},
    {&Settings::pngDepth, off::kPngDepth, IsPngDepth, kDepth8Index},
    {&Settings::jpegSlot, off::kJpegSlot, IsJpegSlot, 1},
};

void Put32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t Get32(const uint8_t* p) {
    const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                       uint32_t{p[3]} << 24;
    return static_cast<int32_t>(v);
}

// The capture key from the blocks after the record (data, size: what follows byte 568).
CaptureKey KeyFromBlocks(const uint8_t* data, std::size_t size) {
    namespace ext = settings_extension;
    std::size_t at = 0;
    while (size - at >= ext::kHeaderSize) {
        const uint8_t* block = data + at;
        const auto length = static_cast<uint32_t>(Get32(block + 4));
        // A length running past the end: nothing after it can be trusted.
        if (length > size - at - ext::kHeaderSize) break;
        if (std::memcmp(block, ext::kKeyTag, sizeof ext::kKeyTag) == 0) {
            if (length != ext::kKeyLength) break;
            const CaptureKey key{static_cast<uint32_t>(Get32(block + 8)), static_cast<uint32_t>(Get32(block + 12))};
            return IsAcceptedCaptureKey(key) ? key : kDefaultCaptureKey;
        }
        at += ext::kHeaderSize + length;
    }
    return kDefaultCaptureKey;
}

}  // namespace

std::span<const IntField> IntFields() { return kIntFields; }

std::span<const TextField> TextFields() { return kTextFields; }

std::string Settings::FilePath(const char* programFolder) {
    return std::string(programFolder ? programFolder : "") + kFileName;
}

const Settings& Settings::FirstRunValues() {
    static const Settings initial = [] {
        Settings s;
        s.resetToFirstRun("");
        return s;
    }();
    return initial;
}

void Settings::resetToFirstRun(const char* programFolder) {
    for (const IntField& f : kIntFields) f.field(*this) = f.initial;
    for (const ByteField& f : kByteFields) this->*f.field = f.initial;
    // Whole fields go to the file: what follows the terminator is zero, not an older text.
    std::memset(sequenceName, 0, sizeof sequenceName);
    std::memset(saveFolder, 0, sizeof saveFolder);
    CopyText(sequenceName, sizeof sequenceName, "img");
    CopyText(saveFolder, sizeof saveFolder, programFolder);
    captureKey = kDefaultCaptureKey;
}

void Settings::validate(const char* programFolder) {
    for (const IntField& f : kIntFields) {
        int32_t& value = f.field(*this);
        if (value < f.low || value > f.high) value = f.initial;
    }
    for (const IntField& f : kIntFields) {
        int32_t& value = f.field(*this);
        if (f.topByDigits && value > SequenceLimit(sequenceDigits)) value = f.initial;  // digits are 1..8 by now
    }
    for (const ByteField& f : kByteFields) {
        if (!f.accepted(this->*f.field)) this->*f.field = f.initial;
    }
    if (!IsAcceptedCaptureKey(captureKey)) captureKey = kDefaultCaptureKey;
    TerminateText(sequenceName, sizeof sequenceName);
    TerminateText(saveFolder, sizeof saveFolder);
    if (saveFolder[0] == '\0') {
        std::memset(saveFolder, 0, sizeof saveFolder);
        CopyText(saveFolder, sizeof saveFolder, programFolder);
    }
}

Settings::FileImage Settings::encode() const {
    FileImage image{};
    std::memcpy(&image[off::kVersionTag], versionTag, kTagSize);
    Settings& self = const_cast<Settings&>(*this);  // the table's accessors only read here
    for (const IntField& f : kIntFields) Put32(&image[f.offset], f.field(self));
    for (const ByteField& f : kByteFields) image[f.offset] = this->*f.field;
    std::memcpy(&image[off::kSequenceName], sequenceName, sizeof sequenceName);
    std::memcpy(&image[off::kSaveFolder], saveFolder, sizeof saveFolder);
    std::memcpy(&image[off::kReserved], reserved, sizeof reserved);
    return image;
}

std::vector<uint8_t> Settings::encodeFile() const {
    namespace ext = settings_extension;
    const FileImage record = encode();
    std::vector<uint8_t> file(ext::kFileSize, 0);
    std::memcpy(file.data(), record.data(), record.size());
    uint8_t* block = file.data() + ext::kKeyBlock;
    std::memcpy(block, ext::kKeyTag, sizeof ext::kKeyTag);
    Put32(block + 4, static_cast<int32_t>(ext::kKeyLength));
    Put32(block + 8, static_cast<int32_t>(captureKey.virtualKey));
    Put32(block + 12, static_cast<int32_t>(captureKey.modifiers));
    return file;
}

bool Settings::decode(const uint8_t* data, std::size_t size, const char* programFolder) {
    if (size < kTagSize || std::memcmp(data, versionTag, kTagSize) != 0) return false;
    // The record comes in seven blocks (file offsets 8, 44, 72, 88, 96, 100, 484 to 568), each
    // needed whole; as nothing of a refused file is kept, that is: all 568 bytes are there.
    if (size < kFileSize) return false;
    // Filled into a copy so that a refused file never leaves unchecked values behind.
    Settings next = *this;
    for (const IntField& f : kIntFields) f.field(next) = Get32(data + f.offset);
    for (const ByteField& f : kByteFields) next.*f.field = data[f.offset];
    std::memcpy(next.sequenceName, data + off::kSequenceName, sizeof next.sequenceName);
    std::memcpy(next.saveFolder, data + off::kSaveFolder, sizeof next.saveFolder);
    std::memcpy(next.reserved, data + off::kReserved, sizeof next.reserved);
    next.captureKey = KeyFromBlocks(data + kFileSize, size - kFileSize);
    next.validate(programFolder);
    *this = next;
    return true;
}

bool Settings::read(const char* programFolder) {
    const std::string path = FilePath(programFolder);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> image(settings_extension::kReadLimit);
    const std::size_t size = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    return decode(image.data(), size, programFolder);
}

bool Settings::write(const char* programFolder) const {
    const std::string path = FilePath(programFolder);
    const std::vector<uint8_t> image = encodeFile();
    AtomicFile file(path.c_str());
    return file.commit(file.write(image.data(), image.size()));
}

int SequenceLimit(int digits) {
    int limit = 1;
    for (int i = 0; i < digits && i < 9; ++i) limit *= 10;
    return limit;
}

}  // namespace zel
