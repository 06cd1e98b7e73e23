// The one place where the core Rect meets the Win32 RECT.
#pragma once

#include <windows.h>

#include "shell/rect.h"

namespace zel {

inline RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace zel
