/*
 * Fills the table that setZoneCursor indexes, with two system shapes first and ten from the
 * program's resources after them.
 */
#include "app/cursor_table_win32.h"

#include "resources/resource_ids.h"

namespace zel {

void CursorTable::load(HINSTANCE instance) {
    static constexpr int kResources[kCount - 2] = {IDCUR_CROSSHAIR, IDCUR_SMALL_CROSS, IDCUR_MOVE,      IDCUR_SIZE_WE,
                                                   IDCUR_SIZE_NWSE, IDCUR_SIZE_NS,     IDCUR_SIZE_NESW, IDCUR_HAND_OPEN,
                                                   IDCUR_HAND_GRAB, IDCUR_HAND_POINT};
    cursors[0] = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    cursors[1] = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    // Resource i lands in slot i + 2: IDCUR_CROSSHAIR is cursor 2, IDCUR_HAND_POINT cursor 11.
    for (int i = 0; i < kCount - 2; ++i) cursors[i + 2] = LoadCursorA(instance, MAKEINTRESOURCEA(kResources[i]));
}

}  // namespace zel
