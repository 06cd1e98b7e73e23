/*
 * Turns a tool-panel button index into command identifiers, which RunToolButton hands to OnCommand
 * one after the other, skipping zeros.
 */
#include "app/tool_button_actions.h"

#include "resources/command_ids.h"

namespace zel {
namespace {

// The position in the array is the button index, so the order of the rows matters. The format
// command stands first: button 4 sets 24-bit PNG, then saves with it. Buttons 0, 3 and 6 need one
// command, as SaveSequentialAs sets the format itself.
constexpr ToolButtonAction kActions[20] = {
    {{IDM_SAVE_SEQUENTIAL_BMP, 0}},                     // 0
    {{IDM_FORMAT_BMP_24, IDM_SAVE_SEQUENTIAL}},         // 1
    {{IDM_FORMAT_BMP_8, IDM_SAVE_SEQUENTIAL}},          // 2
    {{IDM_SAVE_SEQUENTIAL_PNG, 0}},                     // 3
    {{IDM_FORMAT_PNG_24, IDM_SAVE_SEQUENTIAL}},         // 4
    {{IDM_FORMAT_PNG_8, IDM_SAVE_SEQUENTIAL}},          // 5
    {{IDM_SAVE_SEQUENTIAL_JPEG, 0}},                    // 6
    {{IDM_FORMAT_JPEG_HIGH, IDM_SAVE_SEQUENTIAL}},      // 7
    {{IDM_FORMAT_JPEG_STANDARD, IDM_SAVE_SEQUENTIAL}},  // 8
    {{IDM_FORMAT_JPEG_MEDIUM, IDM_SAVE_SEQUENTIAL}},    // 9
    {{IDM_FORMAT_JPEG_LOW, IDM_SAVE_SEQUENTIAL}},       // 10
    {{IDM_COPY, 0}},                                    // 11
    {{IDM_COPY_REDUCED, 0}},                            // 12
    {{IDM_OPEN_FOLDER, 0}},                             // 13
    {{IDM_OPEN_LAST_IMAGE, 0}},                         // 14
    {{IDM_FIX_WINDOW, 0}},                              // 15
    {{0, 0}},                                           // 16, blank
    {{IDM_SETTINGS, 0}},                                // 17
    {{IDM_MINIMIZE, 0}},                                // 18
    {{IDM_EXIT, 0}},                                    // 19
};

}  // namespace

// An index such as -1 gives two zeros, so RunToolButton does nothing.
ToolButtonAction ToolButtonActionOf(int i) { return i >= 0 && i < 20 ? kActions[i] : ToolButtonAction{}; }

}  // namespace zel
