// The twelve pointer shapes; shared system and resource cursors, so nothing here is freed.
#pragma once

#include <windows.h>


namespace zel {

struct CursorTable {
    static constexpr int kCount = 12;
    HCURSOR cursors[kCount] = {};

    void load(HINSTANCE instance);
    HCURSOR operator[](int index) const { return index >= 0 && index < kCount ? cursors[index] : cursors[0]; }
};

}  // namespace zel
