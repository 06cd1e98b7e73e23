// The twelve pointer shapes; the table links the settings so the cross-hair entry can follow
// magnifierSnap.
#pragma once

#include <windows.h>

#include "settings/settings.h"

namespace zel {

struct CursorTable {
    static constexpr int kCount = 12;
    HCURSOR cursors[kCount] = {};
    Settings* settings = nullptr;

    void load(HINSTANCE instance, Settings* linked);
    HCURSOR operator[](int index) const { return index >= 0 && index < kCount ? cursors[index] : cursors[0]; }
};

}  // namespace zel
