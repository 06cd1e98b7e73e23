// A menu panel without a window system for the tests: the geometry in a member, submenu panels of
// the same kind, text sizes from a fixed rule, and the marks recorded as the window system's
// menu would hold them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tests/core/menu_script.h"
#include "widgets/check_target.h"
#include "widgets/menu_panel_core.h"

namespace zel::test {

inline constexpr int32_t kScreenW = 1280;
inline constexpr int32_t kScreenH = 800;

// 6 pixels per ASCII byte (the tab too) and 12 per other character, like a Japanese font's half-
// and full-width forms; 12 high. One text can be made unmeasurable.
class FakeMeasurer : public TextMeasurer {
public:
    static constexpr int32_t kHeight = 12;
    std::optional<std::string> failOn;
    int calls = 0;

    static int32_t Width(std::string_view text) {
        int32_t w = 0;
        for (unsigned char c : text) {
            if (c < 0x80) w += 6;
            else if (c >= 0xC0) w += 12;  // a UTF-8 lead byte
        }
        return w;
    }

    bool measure(std::string_view text, TextExtent& extent) override {
        ++calls;
        if (failOn && text == *failOn) return false;
        extent = {Width(text), kHeight};
        return true;
    }
};

class TestPanel : public MenuPanelCore {
public:
    OverlayGeometry geometry;
    // The window system's menu as the marks are mirrored into it.
    std::map<int32_t, bool>* systemMarks = nullptr;

    explicit TestPanel(int32_t screenW = kScreenW, int32_t screenH = kScreenH) : screenW_(screenW), screenH_(screenH) {
        placePanel(screenW, screenH);
    }

    OverlayGeometry& box() override { return geometry; }
    const OverlayGeometry& box() const override { return geometry; }
    std::unique_ptr<MenuPanelCore> makeSubmenu(size_t) override {
        auto sub = std::make_unique<TestPanel>(screenW_, screenH_);
        sub->geometry.setShadow(geometry.shadow != 0);
        return sub;
    }

    void mirrorCheck(int32_t id, bool on) override {
        if (systemMarks) (*systemMarks)[id] = on;
    }

    TestPanel& sub() { return static_cast<TestPanel&>(*items().front().submenu); }

private:
    int32_t screenW_;
    int32_t screenH_;
};

// Sub-menu 0 of menu 125, the one the panel is built from.
inline std::vector<MenuEntry> CommandMenu() {
    std::vector<MenuEntry> bar = ProgramMenu(125);
    if (bar.empty()) return {};
    return bar.front().entries;
}

// Identifiers of every checked item in the tree.
inline void CollectChecked(const MenuPanelCore& panel, std::set<int32_t>& out) {
    for (const MenuItem& item : panel.items()) {
        if (item.checked) out.insert(item.id);
        if (item.submenu) CollectChecked(*item.submenu, out);
    }
}

}  // namespace zel::test
