/*
 * Holds the program's commands as rows of one constant array and finds a row by its identifier.
 * CaptureApp::OnCommand looks up the low word of wParam here, runs the row's action through
 * RunCommand and refreshes the menu marks when the row asks for it. Rows of the ExitOrMinimize
 * case carry no work of their own, since OnCommand passes them on to CaptureApp::ExitOrMinimize.
 */
#include "app/command_table.h"

#include "resources/command_ids.h"

namespace zel {

namespace {

using A = CommandAction;
using C = CommandCase;

// A row that stops early gets format 0 and full false. The SaveSequentialAs rows rely on that for
// full, so SetFormat runs in its keep mode, while IDM_FORMAT_PNG_8 passes kFormatPng |
// kDepth8Index with full true.
constexpr CommandEntry kCommands[] = {
    {IDM_SETTINGS, A::SettingsDialog, C::SettingsDialog, true},

    {IDM_MAGNIFIER, A::ToggleMagnifier, C::WindowState, true},
    {IDM_CLEAR_SELECTION, A::ClearSelection, C::WindowState, true},
    {IDM_TASK_TRAY, A::ToggleTray, C::WindowState, true},
    {IDM_BACK_FROM_TRAY, A::BackFromTray, C::WindowState, true},
    {IDM_FIX_WINDOW, A::FixWindow, C::WindowState, true},

    // The saves refresh the marks themselves.
    {IDM_SAVE_SEQUENTIAL, A::SaveSequential, C::SaveOrOpen, false},
    {IDM_SAVE_AS, A::SaveAs, C::SaveOrOpen, false},
    {IDM_OPEN_FOLDER, A::OpenFolder, C::SaveOrOpen, false},
    {IDM_OPEN_LAST_IMAGE, A::OpenLastImage, C::SaveOrOpen, false},
    {IDM_SAVE_SEQUENTIAL_BMP, A::SaveSequentialAs, C::SaveOrOpen, false, kFormatBmp},
    {IDM_SAVE_SEQUENTIAL_PNG, A::SaveSequentialAs, C::SaveOrOpen, false, kFormatPng},
    {IDM_SAVE_SEQUENTIAL_JPEG, A::SaveSequentialAs, C::SaveOrOpen, false, kFormatJpeg},

    {IDM_COPY, A::Copy, C::Copy, false},
    {IDM_COPY_REDUCED, A::CopyReduced, C::Copy, false},

    {IDM_FORMAT_BMP, A::SetFormat, C::Format, true, kFormatBmp, false},
    {IDM_FORMAT_BMP_24, A::SetFormat, C::Format, true, kFormatBmp | kDepth24, true},
    {IDM_FORMAT_BMP_16_565, A::SetFormat, C::Format, true, kFormatBmp | kDepth16R5G6B5, true},
    {IDM_FORMAT_BMP_16_555, A::SetFormat, C::Format, true, kFormatBmp | kDepth16R5G5B5, true},
    {IDM_FORMAT_BMP_8, A::SetFormat, C::Format, true, kFormatBmp | kDepth8Index, true},
    {IDM_FORMAT_PNG, A::SetFormat, C::Format, true, kFormatPng, false},
    {IDM_FORMAT_PNG_24, A::SetFormat, C::Format, true, kFormatPng | kDepth24, true},
    {IDM_FORMAT_PNG_8, A::SetFormat, C::Format, true, kFormatPng | kDepth8Index, true},
    {IDM_FORMAT_JPEG, A::SetFormat, C::Format, true, kFormatJpeg, false},
    {IDM_FORMAT_JPEG_HIGH, A::SetFormat, C::Format, true, kFormatJpeg | 0, true},
    {IDM_FORMAT_JPEG_STANDARD, A::SetFormat, C::Format, true, kFormatJpeg | 1, true},
    {IDM_FORMAT_JPEG_MEDIUM, A::SetFormat, C::Format, true, kFormatJpeg | 2, true},
    {IDM_FORMAT_JPEG_LOW, A::SetFormat, C::Format, true, kFormatJpeg | 3, true},

    {IDM_EXIT, A::Exit, C::ExitOrMinimize, false},
    {IDM_MINIMIZE, A::Minimize, C::ExitOrMinimize, false},
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

// Searches from the top, so the first row would win over a repeated identifier. The pointer leads
// into the static table and stays valid.
const CommandEntry* FindCommand(uint16_t id) {
    for (const CommandEntry& entry : kCommands)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace zel
