/*
 * Carries the settings between a Settings record and the dialog's controls by walking the
 * IntFields and TextFields tables, so each row's form decides how it is shown, read and limited.
 * ShowInDialog fills the controls, ReadFromDialog brings them back into a working copy, and
 * TakeDialogResult moves that copy into the record after OK. The small converters come in opposite
 * pairs, side with radius and bare folder with terminated folder. Reading needs the values that
 * were shown, because unreadable or untouched controls fall back on them.
 */
#include "settings/settings_form.h"

#include <cstring>

#include "resources/settings_dialog_ids.h"
#include "shell/cp932.h"

namespace zel {

namespace {

bool IsNumber(DialogForm form) { return form == DialogForm::Number || form == DialogForm::Side; }

}  // namespace

void ShowInDialog(const Settings& values, DialogControls& controls) {
    for (const IntField& f : IntFields()) {
        const int32_t value = f.get(values);
        switch (f.form) {
        case DialogForm::None: break;
        case DialogForm::Number: controls.setNumber(f.controlId, value); break;
        case DialogForm::Side: controls.setNumber(f.controlId, MagnifierSide(value)); break;
        case DialogForm::Flag: controls.setChecked(f.controlId, value != 0); break;
        case DialogForm::Corner:
            // A corner outside 1 to 4 leaves all four buttons as they are. Corner 3 checks
            // controlId + 2 and clears the other three, so the four ids must be consecutive.
            if (value >= 1 && value <= 4)
                for (int32_t i = 1; i <= 4; ++i) controls.setChecked(f.controlId + i - 1, i == value);
            break;
        }
    }
    for (const TextField& f : TextFields()) {
        char shown[Settings::kSaveFolderSize] = "";
        if (f.form == TextForm::Folder) FolderTextOf(f.get(values), shown, sizeof shown);
        else CopyText(shown, sizeof shown, f.get(values));
        controls.setText(f.controlId, shown, f.maxBytes);
    }
    ShowCaptureKey(values.captureKey, controls);
}

void ShowCaptureKey(CaptureKey key, DialogControls& controls) {
    controls.setHotKey(IDC_CAPTURE_KEY, ControlWordOf(key));
    controls.setChecked(IDC_CAPTURE_KEY_NONE, key.none());
}

CaptureKey ReadCaptureKey(const DialogControls& controls, CaptureKey shown) {
    // The checkbox wins over whatever key the hot-key control still holds.
    if (controls.checked(IDC_CAPTURE_KEY_NONE)) return {};
    const uint16_t word = controls.hotKey(IDC_CAPTURE_KEY);
    if (word == ControlWordOf(shown) && !shown.none()) return shown;
    const CaptureKey key = CaptureKeyFromControl(word);
    // A key no registration would take (a modifier alone) leaves the key as it was.
    return IsAcceptedCaptureKey(key) ? key : shown;
}

void ReadFromDialog(const DialogControls& controls, Settings& values) {
    // Taken before the first loop overwrites the numbers, since the test for an unchanged sequence
    // number compares with the old ones.
    const Settings held = values;
    // The numbers as typed, then limited: the digits before the number whose top they set.
    for (const IntField& f : IntFields())
        if (IsNumber(f.form)) f.field(values) = DialogNumber(controls.text(f.controlId).c_str());
    // Two passes, so that the digit count is already in range when it sets the top of the
    // topByDigits rows, whatever the table's order.
    for (const bool byDigits : {false, true}) {
        for (const IntField& f : IntFields()) {
            if (!IsNumber(f.form) || f.topByDigits != byDigits) continue;
            int32_t& value = f.field(values);
            // 10^digits, left by a save of the last number, stays when nothing changed it: as 10^digits - 1
            // it would let the next save overwrite the last file instead of bringing the limit message.
            const bool untouched = f.topByDigits && value == f.get(held) && values.sequenceDigits == held.sequenceDigits &&
                                   value == SequenceLimit(values.sequenceDigits);
            // With 3 digits, a held 1000 left alone stays 1000, but 1000 typed over 5 becomes 999.
            if (!untouched) value = LimitNumber(f, value, values.sequenceDigits);
            // Converted last, because LimitNumber compares sides, not radii, for this form.
            if (f.form == DialogForm::Side) value = MagnifierRadius(value);
        }
    }
    for (const IntField& f : IntFields()) {
        int32_t& value = f.field(values);
        if (f.form == DialogForm::Flag) value = controls.checked(f.controlId) ? 1 : 0;
        if (f.form == DialogForm::Corner) {
            bool corners[4];
            for (int i = 0; i < 4; ++i) corners[i] = controls.checked(f.controlId + i);
            value = CornerOf(corners, value);
        }
    }
    for (const TextField& f : TextFields()) {
        if (f.form == TextForm::Shown) continue;
        // Cut on whole characters to what the edit field takes.
        char typed[Settings::kSaveFolderSize];
        // The extra byte is for the terminator, so maxBytes must stay below kSaveFolderSize.
        CopyText(typed, f.maxBytes + 1, controls.text(f.controlId).c_str());
        if (f.form == TextForm::Folder) SaveFolderOf(typed, f.text(values), f.size);
        else CopyText(f.text(values), f.size, typed);
    }
    // values.captureKey still holds the key that was shown, which serves as the fallback.
    values.captureKey = ReadCaptureKey(controls, values.captureKey);
}

bool TakeDialogResult(int endCode, const Settings& values, Settings& record) {
    if (endCode != 1) return false;
    for (const IntField& f : IntFields())
        if (f.form != DialogForm::None) f.field(record) = f.get(values);
    for (const TextField& f : TextFields())
        if (f.form != TextForm::Shown) CopyText(f.text(record), f.size, f.get(values));
    record.captureKey = values.captureKey;
    return true;
}

int32_t DialogNumber(const char* text) {
    if (!text) return 0;
    std::size_t i = 0;
    // Positions from kNumberTextChars on read as a terminator, so leading blanks and the sign use
    // up part of the 15 characters.
    const auto at = [&](std::size_t n) { return n < kNumberTextChars ? text[n] : '\0'; };
    while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')) ++i;
    bool negative = false;
    // The index moves past either sign, but only '-' negates.
    if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
    int64_t value = 0;
    for (; at(i) >= '0' && at(i) <= '9'; ++i) {
        // 15 digits stay far inside int64_t.
        value = value * 10 + (at(i) - '0');
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t LimitNumber(const IntField& field, int32_t value, int32_t sequenceDigits) {
    const bool side = field.form == DialogForm::Side;
    // The row stores radii while the user types sides: a low of 5 becomes 11.
    const int32_t low = side ? MagnifierSide(field.low) : field.low;
    // The last number a save can still use: 10^digits itself only brings the limit message.
    const int32_t high = field.topByDigits ? SequenceLimit(sequenceDigits) - 1
                         : side            ? MagnifierSide(field.high)
                                           : field.high;
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

void FolderTextOf(const char* saveFolder, char* out, std::size_t size) {
    if (size == 0) return;
    CopyText(out, size, saveFolder);
    const std::size_t length = std::strlen(out);
    if (EndsWithSeparator(out, length)) out[length - 1] = '\0';
}

void SaveFolderOf(const char* folderText, char* out, std::size_t size) {
    if (size == 0) return;
    CopyText(out, size, folderText);
    std::size_t length = std::strlen(out);
    if (length == 0 || EndsWithSeparator(out, length)) return;
    // The separator and the terminator need two bytes. With size 8, a 7-byte text is cut to at
    // most 6, or to 5 if the cut would split a double-byte character. A size of 1 has already
    // returned with an empty text, so size - 2 cannot wrap.
    if (length + 2 > size) {
        // No room for the separator: one character less, unless the cut text ends in one.
        length = Cp932Fit(out, size - 2);
        out[length] = '\0';
        if (EndsWithSeparator(out, length)) return;
    }
    out[length] = '\\';
    out[length + 1] = '\0';
}

int32_t CornerOf(const bool checked[4], int32_t previous) {
    for (int32_t i = 0; i < 4; ++i) {
        if (checked[i]) return i + 1;
    }
    return previous;
}

}  // namespace zel
