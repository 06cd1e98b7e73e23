// Owners for GDI objects, device contexts, menus, icons and regions: exactly one owner per handle,
// movable, never copied, freed with the call that matches how it was made. release() gives the
// handle away (to SetWindowRgn, to a caller that takes ownership) without freeing it.
//
// Declare holders so that destruction runs in the right order: a ScopedSelect after the DC and the
// object it selects (it dies first and puts the old object back), the DC after the objects it
// holds (it is deleted before them).
#pragma once

#include <windows.h>

#include <optional>
#include <utility>

namespace zel {

// Handles the owners hold, by the system's two families. The long-use run reads them where
// GetGuiResources has no answer (Wine). A released handle leaves the count: its new owner (the
// window for a shape, a caller) frees it, so a shape handed over per change is no growth.
struct OwnedHandleCounts {
    long gdi = 0;   // GDI objects and DCs
    long user = 0;  // menus and icons
};
inline OwnedHandleCounts ownedHandleCounts;
// The registered message the program's window answers with them (wParam 0: GDI, 1: USER).
inline constexpr char kOwnedHandlesMessage[] = "ZELKOVAR.OwnedHandles";

template <typename Handle, typename Free>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {
        if (handle_) ++count();
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Frees the held handle and takes this one.
    void reset(Handle handle = nullptr) {
        if (handle_ == handle) return;
        if (handle_) {
            Free{}(handle_);
            --count();
        }
        handle_ = handle;
        if (handle_) ++count();
    }
    // The caller owns the handle from now on.
    [[nodiscard]] Handle release() {
        if (handle_) --count();
        return std::exchange(handle_, nullptr);
    }

private:
    static long& count() { return Free::kUserObject ? ownedHandleCounts.user : ownedHandleCounts.gdi; }

    Handle handle_ = nullptr;
};

struct DeleteGdiObject {
    static constexpr bool kUserObject = false;
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DeleteDeviceContext {
    static constexpr bool kUserObject = false;
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct DestroyMenuHandle {
    static constexpr bool kUserObject = true;
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct DestroyIconHandle {
    static constexpr bool kUserObject = true;
    void operator()(HICON icon) const { DestroyIcon(icon); }
};

template <typename T>
using GdiObject = UniqueHandle<T, DeleteGdiObject>;
using OwnedBitmap = GdiObject<HBITMAP>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedFont = GdiObject<HFONT>;
using OwnedRegion = GdiObject<HRGN>;
// A DC made by CreateDC or CreateCompatibleDC (not one from GetDC or BeginPaint).
using OwnedDC = UniqueHandle<HDC, DeleteDeviceContext>;
using OwnedMenu = UniqueHandle<HMENU, DestroyMenuHandle>;
// An icon made by CreateIcon or CopyIcon; shared icons from LoadIcon are not freed.
using OwnedIcon = UniqueHandle<HICON, DestroyIconHandle>;

// Selects an object into a DC for one scope and puts the previous one back before it ends.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect() {
        if (dc_ && previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    bool ok() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A memory DC with one bitmap selected into it: the one holder of that pair. Ending it puts the
// previous object back, then deletes the DC (the members end in that order; the select makes it
// neither copyable nor movable). The bitmap is not held: its owner declares it before the holder,
// so the bitmap outlives the select.
class SelectedDC {
public:
    // Ends what is held, then takes dc and selects bitmap into it; false when dc is null.
    bool take(OwnedDC dc, HBITMAP bitmap) {
        reset();
        if (!dc) return false;
        dc_ = std::move(dc);
        selected_.emplace(dc_.get(), bitmap);
        return true;
    }
    // The same with a new DC compatible with reference.
    bool attach(HDC reference, HBITMAP bitmap) { return take(OwnedDC(CreateCompatibleDC(reference)), bitmap); }
    void reset() {
        selected_.reset();
        dc_.reset();
    }

    HDC dc() const { return dc_.get(); }
    // The bitmap went into the DC.
    bool selected() const { return selected_ && selected_->ok(); }

private:
    OwnedDC dc_;
    std::optional<ScopedSelect> selected_;
};

// Saves the whole DC state (colours, modes, brush origin, selected objects, clip) and restores it
// when the scope ends.
class SavedDCState {
public:
    explicit SavedDCState(HDC dc) : dc_(dc), saved_(dc ? SaveDC(dc) : 0) {}
    SavedDCState(const SavedDCState&) = delete;
    SavedDCState& operator=(const SavedDCState&) = delete;
    ~SavedDCState() {
        if (saved_) RestoreDC(dc_, saved_);
    }
    bool ok() const { return saved_ != 0; }

private:
    HDC dc_;
    int saved_;
};

}  // namespace zel
