// The command handler: the identifier's entry in the command table, its action, then the menu's
// check marks when the entry asks for them.
#include "app/capture_app_win32.h"
#include "app/command_table.h"
#include "app/tool_button_actions.h"
#include "settings/format_select.h"

namespace zel {

void CaptureApp::ToggleMagnifier() {
    settings.magnifierShown = settings.magnifierShown ? 0 : 1;
    widgets.magnifier.setVisible(settings.magnifierShown != 0);
}

void CaptureApp::RunCommand(const CommandEntry& command) {
    switch (command.action) {
    case CommandAction::SettingsDialog: SettingsCommand(); break;
    case CommandAction::ToggleMagnifier: ToggleMagnifier(); break;
    case CommandAction::ClearSelection:
        screenView.selection.clear();
        UpdateFixedShape();
        screenView.invalidateOverlays();
        break;
    case CommandAction::ToggleTray: SetTray(!settings.trayMode); break;
    case CommandAction::BackFromTray:
        SetTray(false);
        Minimize();
        break;
    // Again while fixed: the shape is built anew for the current selection and panel.
    case CommandAction::FixWindow: SetFixedMode(true); break;
    case CommandAction::SaveSequential: SaveCommand(false); break;
    case CommandAction::SaveAs: SaveCommand(true); break;
    case CommandAction::OpenFolder: imageSaver.openFolder(); break;
    case CommandAction::OpenLastImage: OpenLastImageCommand(); break;
    case CommandAction::SaveSequentialAs:
        SetFormat(settings, command.format, command.full);
        SaveCommand(false);
        break;
    // Both minimize afterwards when minimizeAfterCopy is on.
    case CommandAction::Copy: CopyCommand(false); break;
    case CommandAction::CopyReduced: CopyCommand(true); break;
    case CommandAction::SetFormat: SetFormat(settings, command.format, command.full); break;
    case CommandAction::Exit: ExitCommand(); break;
    case CommandAction::Minimize: MinimizeCommand(); break;
    }
}

int CaptureApp::OnCommand(WPARAM wParam) {
    // An identifier the program does not know is ignored.
    const CommandEntry* command = FindCommand(LOWORD(wParam));
    if (!command) return 0;
    // A key's command ends the program's own menu first; left open but not drawn (fixed mode, a
    // dialog) it would take the next click. Esc in the menu only closes it, as in any menu.
    if (widgets.menuPanel.visible()) {
        widgets.menuPanel.close();
        screenView.invalidateOverlays();
        if (ClosesMenuOnly(wParam, (GetKeyState(VK_ESCAPE) & 0x8000) != 0)) return 0;
    }
    RunCommand(*command);
    if (command->refreshMarks) widgets.menuPanel.refreshMenuChecks(settings);
    return 0;
}

void CaptureApp::RunToolButton(int button) {
    for (const uint16_t command : ToolButtonActionOf(button).commands)
        if (command) OnCommand(command);
}

}  // namespace zel
