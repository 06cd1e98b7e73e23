#include "shell/gdi_census_win32.h"

#include <windows.h>

namespace zel {

long CountLiveGdiObjects() {
    long live = 0;
    for (UINT_PTR index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
    return live;
}

}  // namespace zel
