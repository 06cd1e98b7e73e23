// The boundary around every message handler: an exception must not cross into the system's
// dispatcher (it would unwind through frames the system owns and end the program), so each
// window and dialog procedure runs its handler through this and treats a throw as "not handled".
#pragma once

#include <utility>

namespace zel {

// Runs the handler; true when it returned normally, false when it threw anything.
template <typename Handler>
bool RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace zel
