// The settings dialog's side of the record, without the dialog manager: the field tables'
// rows with a control (IntFields, TextFields) shown into controls and read back in the forms the
// controls show them (the magnifier's side, the folder without its final separator). The dialog
// edits a Settings value; OK takes its dialog fields into the record, Cancel and the close box
// drop it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/capture_key.h"
#include "settings/settings.h"

namespace zel {

// The dialog's controls as the form sees them; the Win32 dialog and the tests each have one.
class DialogControls {
public:
    virtual ~DialogControls() = default;
    virtual void setNumber(int controlId, int32_t value) = 0;
    virtual void setChecked(int controlId, bool on) = 0;
    // maxBytes limits what the user can type (0: no limit, a text only shown).
    virtual void setText(int controlId, const char* text, std::size_t maxBytes) = 0;
    virtual std::string text(int controlId) const = 0;
    virtual bool checked(int controlId) const = 0;
    // A hot-key control's word (ControlWordOf, CaptureKeyFromControl).
    virtual void setHotKey(int controlId, uint16_t word) = 0;
    virtual uint16_t hotKey(int controlId) const = 0;
};

// Fills the controls of every row with a dialog form from values.
void ShowInDialog(const Settings& values, DialogControls& controls);
// Reads every control back into values, for OK and Cancel alike: the numbers limited to their
// ranges (sequenceDigits first, as it sets sequenceNumber's top), the side made a radius, the
// texts cut on whole characters to what the record holds, the folder given its final separator.
void ReadFromDialog(const DialogControls& controls, Settings& values);

// The capture key as the row shows it: the key in the hot-key control, "なし" checked for no key.
void ShowCaptureKey(CaptureKey key, DialogControls& controls);
// What the row holds now. The control cannot show the Win modifier: a control left as it was shown
// gives `shown` back whole; a control emptied gives no key, as "なし" does.
CaptureKey ReadCaptureKey(const DialogControls& controls, CaptureKey shown);

// The end of a dialog run: only end code 1 (OK) takes the dialog's fields of values into record;
// true when it did, and the new values are then to be applied. Cancel (2), the close box (2) and
// a failed run change nothing. Fields without a control, and versionTag, stay as they are.
bool TakeDialogResult(int endCode, const Settings& values, Settings& record);

// A number field's text as the dialog reads it: at most kNumberTextChars characters converted as
// a decimal integer like atoi (leading blanks, a sign, digits up to the first other character);
// text that is no number gives 0. Beyond the range of int32_t it saturates.
inline constexpr std::size_t kNumberTextChars = 15;
int32_t DialogNumber(const char* text);
// The value put into the row's dialog range; sequenceDigits sets the top of a topByDigits row.
// The grid goes to 100 although its label reads 2-99.
int32_t LimitNumber(const IntField& field, int32_t value, int32_t sequenceDigits);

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
