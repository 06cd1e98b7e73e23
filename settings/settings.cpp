#include "settings/settings.h"

#include "output/format_code.h"
#include "shell/cp932.h"
#include "settings/file_replace.h"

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

struct IntField {
    int32_t Settings::*field;
    std::size_t offset;
    int32_t low, high;
};

constexpr int32_t kRgbMax = 0x00FFFFFF;

constexpr IntField kIntFields[] = {
    {&Settings::magnifierSnap, off::kMagnifierSnap, 0, 1},
    {&Settings::magnifierShown, off::kMagnifierShown, 0, 1},
    {&Settings::toolPanelShown, off::kToolPanelShown, 0, 1},
    {&Settings::dragThreshold, off::kDragThreshold, 0, 100},
    {&Settings::gridSize, off::kGridSize, 2, 100},
    {&Settings::drawShadow, off::kDrawShadow, 0, 1},
    {&Settings::minimizeAfterCopy, off::kMinimizeAfterCopy, 0, 1},
    {&Settings::autoSelectOnDoubleClick, off::kAutoSelectOnDoubleClick, 0, 1},
    {&Settings::trayMode, off::kTrayMode, 0, 1},
    {&Settings::frameWidth, off::kFrameWidth, 1, 16},
    {&Settings::grabOutside, off::kGrabOutside, 0, 100},
    {&Settings::grabInside, off::kGrabInside, 1, 100},
    {&Settings::frameColor, off::kFrameColor, 0, kRgbMax},
    {&Settings::frameBackColor, off::kFrameBackColor, 0, kRgbMax},
    {&Settings::fixedFrameColor, off::kFixedFrameColor, 0, kRgbMax},
    {&Settings::fixedFrameBackColor, off::kFixedFrameBackColor, 0, kRgbMax},
    {&Settings::magnifierRadius, off::kMagnifierRadius, 1, 49},
    {&Settings::magnification, off::kMagnification, 1, 8},
    {&Settings::noticeTicks, off::kNoticeTicks, 1, 240},
    {&Settings::sequenceDigits, off::kSequenceDigits, 1, 8},
    {&Settings::overwriteExisting, off::kOverwriteExisting, 0, 1},
    {&Settings::resetSequenceAtStart, off::kResetSequenceAtStart, 0, 1},
    {&Settings::panelCorner, off::kPanelCorner, 1, 4},
    // sequenceNumber's range depends on sequenceDigits: see validate().
    {&Settings::sequenceNumber, off::kSequenceNumber, 0, INT32_MAX},
};

constexpr int32_t kJpegQualityDefaults[Settings::kJpegSlots] = {80, 60, 40, 20};
constexpr int kPanelButtonsOn[] = {0, 3, 6, 11, 17, 19};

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

int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// Terminates text within its field and drops a lead byte left without its second byte, so
// the text ends on a whole character however it was cut.
void TerminateText(char* text, std::size_t size) {
    text[size - 1] = '\0';
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(text[i]))) continue;
        if (text[i + 1] == '\0') {
            text[i] = '\0';
            break;
        }
        ++i;
    }
}

void CopyText(char* field, std::size_t size, const char* text) {
    std::strncpy(field, text ? text : "", size);
    TerminateText(field, size);
}

}  // namespace

std::string Settings::FilePath(const char* programFolder) {
    return std::string(programFolder ? programFolder : "") + kFileName;
}

void Settings::defaults(const char* programFolder) {
    magnifierSnap = 0;
    magnifierShown = 1;
    toolPanelShown = 1;
    dragThreshold = 3;
    gridSize = 8;
    drawShadow = 1;
    minimizeAfterCopy = 1;
    autoSelectOnDoubleClick = 1;
    trayMode = 0;
    frameWidth = 2;
    grabOutside = 24;
    grabInside = 12;
    frameColor = Rgb(0, 0, 0);
    frameBackColor = Rgb(255, 255, 255);
    fixedFrameColor = Rgb(255, 102, 102);
    fixedFrameBackColor = Rgb(255, 255, 255);
    std::memcpy(jpegQuality, kJpegQualityDefaults, sizeof jpegQuality);
    magnifierRadius = 12;
    magnification = 3;
    noticeTicks = 4;
    sequenceNumber = 0;
    sequenceDigits = 4;
    overwriteExisting = 0;
    resetSequenceAtStart = 1;
    CopyText(sequenceName, sizeof sequenceName, "img");
    CopyText(saveFolder, sizeof saveFolder, programFolder);
    currentFormat = kFormatBmp | kDepth24;
    bmpDepth = kDepth24;
    pngDepth = kDepth8Index;
    jpegSlot = 1;
    for (int32_t& flag : panelButtons) flag = 0;
    for (int i : kPanelButtonsOn) panelButtons[i] = 1;
    panelCorner = 3;
}

void Settings::validate(const char* programFolder) {
    Settings d;
    d.defaults(programFolder);

    for (const IntField& f : kIntFields) {
        if (this->*f.field < f.low || this->*f.field > f.high) this->*f.field = d.*f.field;
    }
    int32_t limit = 1;
    for (int32_t i = 0; i < sequenceDigits; ++i) limit *= 10;  // digits are 1..8 by now
    if (sequenceNumber > limit) sequenceNumber = d.sequenceNumber;

    for (std::size_t i = 0; i < kJpegSlots; ++i) {
        if (jpegQuality[i] < 0 || jpegQuality[i] > 100) jpegQuality[i] = d.jpegQuality[i];
    }
    for (std::size_t i = 0; i < kPanelButtonCount; ++i) {
        if (panelButtons[i] != 0 && panelButtons[i] != 1) panelButtons[i] = d.panelButtons[i];
    }

    if (!IsFormatCode(currentFormat)) currentFormat = d.currentFormat;
    if (!IsBmpDepth(bmpDepth)) bmpDepth = d.bmpDepth;
    if (!IsPngDepth(pngDepth)) pngDepth = d.pngDepth;
    if (!IsJpegSlot(jpegSlot)) jpegSlot = d.jpegSlot;

    TerminateText(sequenceName, sizeof sequenceName);
    TerminateText(saveFolder, sizeof saveFolder);
    if (saveFolder[0] == '\0') std::memcpy(saveFolder, d.saveFolder, sizeof saveFolder);
}

Settings::FileImage Settings::encode() const {
    FileImage image{};
    std::memcpy(&image[off::kVersionTag], versionTag, kTagSize);
    for (const IntField& f : kIntFields) Put32(&image[f.offset], this->*f.field);
    for (std::size_t i = 0; i < kJpegSlots; ++i) Put32(&image[off::kJpegQuality + 4 * i], jpegQuality[i]);
    for (std::size_t i = 0; i < kPanelButtonCount; ++i) {
        Put32(&image[off::kPanelButtons + 4 * i], panelButtons[i]);
    }
    std::memcpy(&image[off::kSequenceName], sequenceName, sizeof sequenceName);
    std::memcpy(&image[off::kSaveFolder], saveFolder, sizeof saveFolder);
    image[off::kCurrentFormat] = currentFormat;
    image[off::kBmpDepth] = bmpDepth;
    image[off::kPngDepth] = pngDepth;
    image[off::kJpegSlot] = jpegSlot;
    std::memcpy(&image[off::kReserved], reserved, sizeof reserved);
    return image;
}

bool Settings::decode(const uint8_t* data, std::size_t size, const char* programFolder) {
    if (size < kTagSize || std::memcmp(data, versionTag, kTagSize) != 0) return false;
    // The record comes in seven blocks (file offsets 8, 44, 72, 88, 96, 100, 484 to 568), each
    // needed whole; as nothing of a refused file is kept, that is: all 568 bytes are there.
    if (size < kFileSize) return false;
    // Filled into a copy so that a refused file never leaves unchecked values behind.
    Settings next = *this;
    for (const IntField& f : kIntFields) next.*f.field = Get32(data + f.offset);
    for (std::size_t i = 0; i < kJpegSlots; ++i) next.jpegQuality[i] = Get32(data + off::kJpegQuality + 4 * i);
    for (std::size_t i = 0; i < kPanelButtonCount; ++i) {
        next.panelButtons[i] = Get32(data + off::kPanelButtons + 4 * i);
    }
    std::memcpy(next.sequenceName, data + off::kSequenceName, sizeof next.sequenceName);
    std::memcpy(next.saveFolder, data + off::kSaveFolder, sizeof next.saveFolder);
    next.currentFormat = data[off::kCurrentFormat];
    next.bmpDepth = data[off::kBmpDepth];
    next.pngDepth = data[off::kPngDepth];
    next.jpegSlot = data[off::kJpegSlot];
    std::memcpy(next.reserved, data + off::kReserved, sizeof next.reserved);
    next.validate(programFolder);
    *this = next;
    return true;
}

bool Settings::read(const char* programFolder) {
    const std::string path = FilePath(programFolder);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    FileImage image{};
    const std::size_t size = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    return decode(image.data(), size, programFolder);
}

bool Settings::write(const char* programFolder) const {
    const std::string path = FilePath(programFolder);
    const std::string temp = path + ".tmp";
    const FileImage image = encode();

    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;  // nothing created, nothing to remove
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    ok = ok && std::fflush(f) == 0 && FlushToDisk(f);
    ok = std::fclose(f) == 0 && ok;
    ok = ok && MoveFileOver(temp.c_str(), path.c_str());
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace zel
