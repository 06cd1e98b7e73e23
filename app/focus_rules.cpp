#include "app/focus_rules.h"

namespace zel {

bool TakeFocusGain(bool fixedWindow, bool& focusGuard) {
    if (focusGuard) {
        focusGuard = false;
        return false;
    }
    return !fixedWindow;
}

CaptureKeyUse CaptureKeyAction(bool fixedWindow, bool putAway, bool modalOpen) {
    if (modalOpen) return CaptureKeyUse::Nothing;
    // Fixed mode keeps its window shown: the key saves what the ring shows of the live screen.
    if (fixedWindow) return CaptureKeyUse::SaveLive;
    // With the full-screen view up the user is already capturing.
    return putAway ? CaptureKeyUse::Restore : CaptureKeyUse::Nothing;
}

}  // namespace zel
