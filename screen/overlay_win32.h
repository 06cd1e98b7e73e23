// The seam between the screen view and what is drawn over the frozen picture: an overlay reports
// where it needs repainting and draws itself into the frame being composed. The screen view keeps
// them in drawing order (later ones on top) and walks that one list for the composition and for
// the invalidation, so the two can never disagree.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "shell/rect.h"

namespace zel {

class Overlay {
public:
    Overlay() = default;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    virtual ~Overlay() = default;

    virtual bool visible() const = 0;
    // Where it was last drawn together with where it is now (the dirty rule); empty for nothing.
    virtual Rect dirtyRect() = 0;
    // Draws into the frame under composition; called only while visible.
    virtual void draw(HDC dc) = 0;
};

// Holds no overlay, only their order; each overlay's owner outlives the list's use of it.
class OverlayList {
public:
    void add(Overlay& overlay) {
        if (std::find(items_.begin(), items_.end(), &overlay) == items_.end()) items_.push_back(&overlay);
    }
    void remove(Overlay& overlay) { std::erase(items_, &overlay); }
    void clear() { items_.clear(); }

    void draw(HDC dc) const {
        for (Overlay* overlay : items_)
            if (overlay->visible()) overlay->draw(dc);
    }
    template <typename Visit>
    void forEachDirty(Visit visit) const {
        for (Overlay* overlay : items_) visit(overlay->dirtyRect());
    }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<Overlay*> items_;
};

}  // namespace zel
