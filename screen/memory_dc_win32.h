// A temporary memory device context with one bitmap selected into it, for the span of one
// operation. The bitmap is never owned; the previous object is put back before the DC goes.
#pragma once

#include <windows.h>

#include <optional>

#include "shell/gdi_owner_win32.h"

namespace zel {

class MemoryDC {
public:
    MemoryDC() = default;
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC() { release(); }

    // Releases what is held, then makes a DC compatible with reference and selects bitmap into it.
    bool attach(HDC reference, HBITMAP bitmap) {
        release();
        dc_.reset(CreateCompatibleDC(reference));
        if (!dc_) return false;
        selected_.emplace(dc_.get(), bitmap);
        return true;
    }

    void release() {
        selected_.reset();
        dc_.reset();
    }

    HDC dc() const { return dc_.get(); }

private:
    OwnedDC dc_;
    std::optional<ScopedSelect> selected_;
};

}  // namespace zel
