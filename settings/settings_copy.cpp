/*
 * Holds the settings dialog's working copy of the options and the rules for turning its texts and
 * numbers into valid settings. takeFrom() fills the copy from the live record, and copyBackTo()
 * limits the values and stores them again. TakeDialogResult() calls the latter only for an OK
 * result, so a cancelled dialog changes nothing in the record. The field tables tie control ids to
 * members, and limit() walks the number table.
 */
#include "settings/settings_copy.h"

#include <cstring>

#include "settings/settings_dialog_ids.h"
#include "shell/cp932.h"

namespace zel {

// The digits entry must stay before the sequence number, because limit() goes in table order and
// the number's upper bound depends on the digits. With 0 digits and number 250, digits become 1
// first and the number then becomes 10.
const NumberField kNumberFields[9] = {
    {IDC_JPEG_QUALITY0, [](SettingsCopy& c) -> int32_t& { return c.jpegQuality[0]; }, 0, 100},
    {IDC_JPEG_QUALITY1, [](SettingsCopy& c) -> int32_t& { return c.jpegQuality[1]; }, 0, 100},
    {IDC_JPEG_QUALITY2, [](SettingsCopy& c) -> int32_t& { return c.jpegQuality[2]; }, 0, 100},
    {IDC_JPEG_QUALITY3, [](SettingsCopy& c) -> int32_t& { return c.jpegQuality[3]; }, 0, 100},
    {IDC_GRID_SIZE, [](SettingsCopy& c) -> int32_t& { return c.gridSize; }, 2, 100},
    {IDC_MAGNIFIER_SIDE, [](SettingsCopy& c) -> int32_t& { return c.magnifierSide; }, 3, 99},
    {IDC_MAGNIFICATION, [](SettingsCopy& c) -> int32_t& { return c.magnification; }, 1, 8},
    {IDC_SEQUENCE_DIGITS, [](SettingsCopy& c) -> int32_t& { return c.sequenceDigits; }, 1, 8},
    {IDC_SEQUENCE_NUMBER, [](SettingsCopy& c) -> int32_t& { return c.sequenceNumber; }, 0, kHighByDigits},
};

const FlagField kFlagFields[7] = {
    {IDC_OVERWRITE_EXISTING, &SettingsCopy::overwriteExisting},
    {IDC_RESET_SEQUENCE_AT_START, &SettingsCopy::resetSequenceAtStart},
    {IDC_MINIMIZE_AFTER_COPY, &SettingsCopy::minimizeAfterCopy},
    {IDC_AUTO_SELECT_ON_DOUBLE_CLICK, &SettingsCopy::autoSelectOnDoubleClick},
    {IDC_TOOL_PANEL_SHOWN, &SettingsCopy::toolPanelShown},
    {IDC_MAGNIFIER_SNAP, &SettingsCopy::magnifierSnap},
    {IDC_DRAW_SHADOW, &SettingsCopy::drawShadow},
};

int32_t DialogNumber(const char* text) {
    if (!text) return 0;
    std::size_t i = 0;
    // Reads past kNumberTextChars yield a terminator, so every loop below stops there even if the
    // text has none.
    const auto at = [&](std::size_t n) { return n < kNumberTextChars ? text[n] : '\0'; };
    while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')) ++i;
    bool negative = false;
    // At most one sign is consumed: "-12x" gives -12, while "+-5" gives 0.
    if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
    int64_t value = 0;
    for (; at(i) >= '0' && at(i) <= '9'; ++i) {
        // 15 digits stay far inside int64_t.
        value = value * 10 + (at(i) - '0');
    }
    if (negative) value = -value;
    // The sum is kept in 64 bits so that a number too big for the field saturates here instead of
    // wrapping.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t LimitNumber(const NumberField& field, int32_t value, int32_t sequenceDigits) {
    // The limit itself is accepted: 4 digits allow 10000, the value left after number 9999 is
    // used.
    const int32_t high = field.high == kHighByDigits ? SequenceLimit(sequenceDigits) : field.high;
    if (value < field.low) return field.low;
    if (value > high) return high;
    return value;
}

void FolderTextOf(const char* saveFolder, char* out, std::size_t size) {
    if (size == 0) return;
    CopyText(out, size, saveFolder);
    const std::size_t length = std::strlen(out);
    // Only one trailing separator is dropped, and SaveFolderOf() puts it back: "C:\shots\" is
    // shown as "C:\shots".
    if (EndsWithSeparator(out, length)) out[length - 1] = '\0';
}

void SaveFolderOf(const char* folderText, char* out, std::size_t size) {
    if (size == 0) return;
    CopyText(out, size, folderText);
    std::size_t length = std::strlen(out);
    // An empty text stays empty rather than becoming "\"; Settings::validate() later replaces an
    // empty folder with the program folder.
    if (length == 0 || EndsWithSeparator(out, length)) return;
    // The separator and the terminator need two bytes after the text. With size 260, a text of 259
    // bytes is cut to at most 258.
    if (length + 2 > size) {
        // No room for the separator: one character less, unless the cut text ends in one.
        length = Cp932Fit(out, size - 2);
        out[length] = '\0';
        if (EndsWithSeparator(out, length)) return;
    }
    out[length] = '\\';
    out[length + 1] = '\0';
}

// The first checked button wins and its index becomes a corner from 1 to 4; with none checked,
// previous is kept.
int32_t CornerOf(const bool checked[4], int32_t previous) {
    for (int32_t i = 0; i < 4; ++i) {
        if (checked[i]) return i + 1;
    }
    return previous;
}

void SettingsCopy::takeFrom(const Settings& s) {
    std::memcpy(panelButtons, s.panelButtons, sizeof panelButtons);
    panelCorner = s.panelCorner;
    std::memcpy(jpegQuality, s.jpegQuality, sizeof jpegQuality);
    gridSize = s.gridSize;
    magnification = s.magnification;
    // The dialog works with the side length, the record with the radius: radius 1 to 49
    // corresponds to side 3 to 99.
    magnifierSide = MagnifierSide(s.magnifierRadius);
    sequenceNumber = s.sequenceNumber;
    sequenceDigits = s.sequenceDigits;
    overwriteExisting = s.overwriteExisting;
    resetSequenceAtStart = s.resetSequenceAtStart;
    minimizeAfterCopy = s.minimizeAfterCopy;
    autoSelectOnDoubleClick = s.autoSelectOnDoubleClick;
    drawShadow = s.drawShadow;
    toolPanelShown = s.toolPanelShown;
    magnifierSnap = s.magnifierSnap;
    CopyText(name, sizeof name, s.sequenceName);
    FolderTextOf(s.saveFolder, folder, sizeof folder);
    CopyText(version, sizeof version, s.versionTag);
}

void SettingsCopy::limit() {
    for (const NumberField& f : kNumberFields) {
        int32_t& value = f.field(*this);
        // sequenceDigits is read afresh on each pass, so the sequence number sees the digits
        // already limited.
        value = LimitNumber(f, value, sequenceDigits);
    }
}

void SettingsCopy::setName(const char* text) { CopyText(name, kNameMaxBytes + 1, text); }

void SettingsCopy::setFolder(const char* text) { CopyText(folder, kFolderMaxBytes + 1, text); }

void SettingsCopy::copyBackTo(Settings& s) const {
    // Limiting a copy keeps this method const and leaves the dialog's own values as entered.
    SettingsCopy c = *this;
    c.limit();
    // Flags are stored as exactly 0 or 1, since Settings::validate() resets anything else to its
    // default.
    for (std::size_t i = 0; i < Settings::kPanelButtonCount; ++i) s.panelButtons[i] = c.panelButtons[i] ? 1 : 0;
    // A corner outside 1 to 4 leaves the record's present one in place.
    if (c.panelCorner >= 1 && c.panelCorner <= 4) s.panelCorner = c.panelCorner;
    std::memcpy(s.jpegQuality, c.jpegQuality, sizeof s.jpegQuality);
    s.gridSize = c.gridSize;
    s.magnification = c.magnification;
    s.magnifierRadius = MagnifierRadius(c.magnifierSide);
    s.sequenceNumber = c.sequenceNumber;
    s.sequenceDigits = c.sequenceDigits;
    s.overwriteExisting = c.overwriteExisting ? 1 : 0;
    s.resetSequenceAtStart = c.resetSequenceAtStart ? 1 : 0;
    s.minimizeAfterCopy = c.minimizeAfterCopy ? 1 : 0;
    s.autoSelectOnDoubleClick = c.autoSelectOnDoubleClick ? 1 : 0;
    s.drawShadow = c.drawShadow ? 1 : 0;
    s.toolPanelShown = c.toolPanelShown ? 1 : 0;
    s.magnifierSnap = c.magnifierSnap ? 1 : 0;
    CopyText(s.sequenceName, sizeof s.sequenceName, c.name);
    SaveFolderOf(c.folder, s.saveFolder, sizeof s.saveFolder);
}

bool TakeDialogResult(int endCode, const SettingsCopy& copy, Settings& settings) {
    // 1 is IDOK; Cancel (2) and a dialog that could not be made (0 or -1) leave settings
    // untouched.
    if (endCode != 1) return false;
    copy.copyBackTo(settings);
    return true;
}

}  // namespace zel
