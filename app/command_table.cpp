/*
 * Maps each command identifier to an action, a flag for refreshing the check marks and, where a
 * format is set, the format code. The rows are constants with static lifetime, so a looked-up
 * entry or the span over the table stays valid for the whole run. A separate test reads the raw
 * wParam, because the table alone cannot tell which key or menu an exit command came from.
 */
#include "app/command_table.h"

#include "resources/command_ids.h"

namespace zel {

namespace {

using A = CommandAction;

// Fields a row leaves out take the defaults of CommandEntry, format 0 and full false, so the
// SaveSequentialAs rows set their format in keep mode.
constexpr CommandEntry kCommands[] = {
    {IDM_SETTINGS, A::SettingsDialog, true},

    {IDM_MAGNIFIER, A::ToggleMagnifier, true},
    {IDM_CLEAR_SELECTION, A::ClearSelection, true},
    {IDM_TASK_TRAY, A::ToggleTray, true},
    {IDM_BACK_FROM_TRAY, A::BackFromTray, true},
    {IDM_FIX_WINDOW, A::FixWindow, true},

    // The saves refresh the marks themselves.
    {IDM_SAVE_SEQUENTIAL, A::SaveSequential, false},
    {IDM_SAVE_AS, A::SaveAs, false},
    {IDM_OPEN_FOLDER, A::OpenFolder, false},
    {IDM_OPEN_LAST_IMAGE, A::OpenLastImage, false},
    {IDM_SAVE_SEQUENTIAL_BMP, A::SaveSequentialAs, false, kFormatBmp},
    {IDM_SAVE_SEQUENTIAL_PNG, A::SaveSequentialAs, false, kFormatPng},
    {IDM_SAVE_SEQUENTIAL_JPEG, A::SaveSequentialAs, false, kFormatJpeg},

    {IDM_COPY, A::Copy, false},
    {IDM_COPY_REDUCED, A::CopyReduced, false},

    {IDM_FORMAT_BMP, A::SetFormat, true, kFormatBmp, false},
    {IDM_FORMAT_BMP_24, A::SetFormat, true, kFormatBmp | kDepth24, true},
    {IDM_FORMAT_BMP_16_565, A::SetFormat, true, kFormatBmp | kDepth16R5G6B5, true},
    {IDM_FORMAT_BMP_16_555, A::SetFormat, true, kFormatBmp | kDepth16R5G5B5, true},
    {IDM_FORMAT_BMP_8, A::SetFormat, true, kFormatBmp | kDepth8Index, true},
    {IDM_FORMAT_PNG, A::SetFormat, true, kFormatPng, false},
    {IDM_FORMAT_PNG_24, A::SetFormat, true, kFormatPng | kDepth24, true},
    {IDM_FORMAT_PNG_8, A::SetFormat, true, kFormatPng | kDepth8Index, true},
    {IDM_FORMAT_JPEG, A::SetFormat, true, kFormatJpeg, false},
    {IDM_FORMAT_JPEG_HIGH, A::SetFormat, true, kFormatJpeg | 0, true},
    {IDM_FORMAT_JPEG_STANDARD, A::SetFormat, true, kFormatJpeg | 1, true},
    {IDM_FORMAT_JPEG_MEDIUM, A::SetFormat, true, kFormatJpeg | 2, true},
    {IDM_FORMAT_JPEG_LOW, A::SetFormat, true, kFormatJpeg | 3, true},

    {IDM_EXIT, A::Exit, false},
    {IDM_MINIMIZE, A::Minimize, false},
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

const CommandEntry* FindCommand(uint16_t id) {
    // The scan returns the first match, so a second row with the same identifier would never be
    // reached.
    for (const CommandEntry& entry : kCommands)
        if (entry.id == id) return &entry;
    return nullptr;
}

bool ClosesMenuOnly(uintptr_t wParam, bool escapeDown) {
    // The high word of wParam is 1 for an accelerator and 0 for a menu choice: 0x10000 | IDM_EXIT
    // with Esc down gives true, plain IDM_EXIT gives false.
    const bool fromAccelerator = ((wParam >> 16) & 0xFFFF) == 1;
    return fromAccelerator && (wParam & 0xFFFF) == IDM_EXIT && escapeDown;
}

}  // namespace zel
