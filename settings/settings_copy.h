// The settings dialog's working copy: the record's fields that have a dialog range, in the forms
// the controls show them (the magnifier's side, the folder without its final separator). The
// dialog edits only the copy; OK copies it back into the record, Cancel and the close box drop it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

namespace zel {

struct SettingsCopy {
    static constexpr std::size_t kNameSize = 128;
    static constexpr std::size_t kFolderSize = 260;
    static constexpr std::size_t kVersionSize = Settings::kTagSize + 1;
    // What the record can hold: the name without terminator, the folder without its terminator
    // and the separator that the copy-back adds. The edit fields are limited to these.
    static constexpr std::size_t kNameMaxBytes = Settings::kSequenceNameSize - 1;
    static constexpr std::size_t kFolderMaxBytes = Settings::kSaveFolderSize - 2;

    int32_t panelButtons[Settings::kPanelButtonCount] = {};
    int32_t panelCorner = 0;
    int32_t jpegQuality[Settings::kJpegSlots] = {};
    int32_t gridSize = 0;
    int32_t magnification = 0;
    int32_t magnifierSide = 0;  // 2 x magnifierRadius + 1
    int32_t sequenceNumber = 0;
    int32_t sequenceDigits = 0;
    int32_t overwriteExisting = 0;
    int32_t resetSequenceAtStart = 0;
    int32_t minimizeAfterCopy = 0;
    int32_t autoSelectOnDoubleClick = 0;
    int32_t drawShadow = 0;
    int32_t toolPanelShown = 0;
    int32_t magnifierSnap = 0;
    char name[kNameSize] = {};
    char folder[kFolderSize] = {};  // saveFolder without its final separator
    char version[kVersionSize] = {};

    // Copy-in from the record.
    void takeFrom(const Settings& settings);
    // Puts every number into its range (kNumberFields, in table order).
    void limit();
    // Copy-back after OK: the numbers limited, radius = (side - 1) / 2, the name and the folder
    // cut on whole characters to what the record holds, the folder given its final separator.
    // Fields without a dialog range, and versionTag, stay as they are.
    void copyBackTo(Settings& settings) const;

    // The texts as typed, cut on whole characters to what the record holds.
    void setName(const char* text);
    void setFolder(const char* text);
};

// The end of a dialog run: only end code 1 (OK) copies back; true when it did, and the new
// values are then to be applied. Cancel (2), the close box (2) and a failed run change nothing.
bool TakeDialogResult(int endCode, const SettingsCopy& copy, Settings& settings);

// A numeric edit field: its control, its field in the copy and the range it is limited to.
struct NumberField {
    int controlId;
    int32_t& (*field)(SettingsCopy& copy);
    int32_t low;
    int32_t high;  // kHighByDigits: 10 to the power of the (already limited) sequenceDigits
};
inline constexpr int32_t kHighByDigits = -1;

// In the order of limiting: sequenceDigits comes before sequenceNumber, whose range it sets.
// The grid goes to 100 although its label reads 2-99.
extern const NumberField kNumberFields[9];

// A checkbox of a single flag of the copy (the 20 panel buttons have their own run of controls).
struct FlagField {
    int controlId;
    int32_t SettingsCopy::*field;
};
extern const FlagField kFlagFields[7];

// A number field's text as the dialog reads it: at most kNumberTextChars characters converted as
// a decimal integer like atoi (leading blanks, a sign, digits up to the first other character);
// text that is no number gives 0. Beyond the range of int32_t it saturates.
inline constexpr std::size_t kNumberTextChars = 15;
int32_t DialogNumber(const char* text);
// The value put into the field's range; sequenceDigits sets the top of a kHighByDigits row.
int32_t LimitNumber(const NumberField& field, int32_t value, int32_t sequenceDigits);

constexpr int32_t MagnifierSide(int32_t radius) { return 2 * radius + 1; }
// An even side becomes the odd side below it: 24 gives radius 11, side 23.
constexpr int32_t MagnifierRadius(int32_t side) { return (side - 1) / 2; }

// saveFolder without its final separator ('\' or '/', never the second byte of a character).
void FolderTextOf(const char* saveFolder, char* out, std::size_t size);
// The folder text with one final '\' (none added when it already ends in a separator; an empty
// text stays empty, so that binding reports it). Cut on whole characters to fit size.
void SaveFolderOf(const char* folderText, char* out, std::size_t size);

// panelCorner from the four radio buttons (top left, top right, bottom left, bottom right): the
// first checked one; none checked keeps the previous corner.
int32_t CornerOf(const bool checked[4], int32_t previous);

}  // namespace zel
