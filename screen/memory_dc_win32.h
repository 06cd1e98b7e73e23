// A temporary memory device context with one bitmap selected into it, for the span of one
// operation. The bitmap is never owned; the previous object is put back before the DC goes.
#pragma once

#include <windows.h>

namespace zel {

class MemoryDC {
public:
    MemoryDC() = default;
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    virtual ~MemoryDC() { MemoryDC::release(); }

    // Releases what is held, then makes a DC compatible with reference and selects bitmap into it.
    virtual bool attach(HDC reference, HBITMAP bitmap) {
        release();
        dc_ = CreateCompatibleDC(reference);
        if (!dc_) return false;
        previous_ = SelectObject(dc_, bitmap);
        return true;
    }

    virtual void release() {
        if (dc_) {
            SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
        previous_ = nullptr;
        dc_ = nullptr;
    }

    HDC dc() const { return dc_; }

private:
    HGDIOBJ previous_ = nullptr;
    HDC dc_ = nullptr;
};

}  // namespace zel
