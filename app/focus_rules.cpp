/*
 * Decides whether regained focus leads to a new screen grab.
 */
#include "app/focus_rules.h"

namespace zel {

bool TakeFocusGain(bool fixedWindow, bool& focusGuard) {
    if (focusGuard) {
        focusGuard = false;
        return false;
    }
    return !fixedWindow;
}

}  // namespace zel
