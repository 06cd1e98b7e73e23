// What each of the twenty tool-panel buttons runs: one command, or a format command followed by
// the sequential save (so the chosen format stays current afterwards).
#pragma once

#include <array>
#include <cstdint>

namespace zel {

struct ToolButtonAction {
    std::array<uint16_t, 2> commands{};  // 0 for none
};

// The action of button i; no command for the blank button 16 and for an index out of range.
ToolButtonAction ToolButtonActionOf(int i);

}  // namespace zel
