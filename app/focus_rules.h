// When a focus change or a minimize request puts the window away or brings it back. focusGuard is
// set before a modal window of the program opens, so the focus it takes and gives back does
// neither.
#pragma once

namespace zel {

// The focus came back. A guard is used up in either mode: left set in fixed-window mode, it would
// swallow the next minimize the user asks for. True when the window must grab the screen and
// cover it anew, which fixed-window mode never does.
bool TakeFocusGain(bool fixedWindow, bool& focusGuard);

// A minimize request (the focus lost, a click outside, a copy, the minimize command after it left
// fixed-window mode): true when the window is put away.
inline bool MinimizeAllowed(bool fixedWindow, bool focusGuard) { return !fixedWindow && !focusGuard; }

// What the capture key does, and a second start of the program (which never saves).
enum class CaptureKeyUse { Nothing, Restore, SaveLive };
// modalOpen: a message box or dialog of the program is up and has the user's attention.
// putAway: minimized or hidden behind the tray icon.
CaptureKeyUse CaptureKeyAction(bool fixedWindow, bool putAway, bool modalOpen);
inline bool SecondStartRestores(bool fixedWindow, bool putAway, bool modalOpen) {
    return CaptureKeyAction(fixedWindow, putAway, modalOpen) == CaptureKeyUse::Restore;
}

}  // namespace zel
