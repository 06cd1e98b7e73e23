// The pointer and key handlers of the capture application: each gathers the facts, asks the
// pointer logic and applies the answer (capture, cursor, widgets, invalidation).
#include <windows.h>

#include "app/capture_app_win32.h"
#include "screen/pointer_logic.h"

namespace zel {

PointerState CaptureApp::pointerState() {
    return {screenView.selection, leftButtonHeld, screenView.pointerTarget};
}

PointerFacts CaptureApp::pointerFacts(int x, int y) const {
    PointerFacts facts;
    // The menu panel's visibility and the tool panel's contains (x, y) are read here once those
    // widgets exist; until then the menu is closed and the pointer never over the panel.
    facts.menuOpen = false;
    facts.overToolPanel = false;
    facts.fixed = screenView.fixed != FALSE;
    facts.shiftDown = IsShiftDown() != FALSE;
    facts.gridSize = settings.gridSize;
    facts.magnifierSnap = settings.magnifierSnap != 0;
    facts.magnifierShown = settings.magnifierShown != 0;
    facts.panelCorner = settings.panelCorner;
    facts.autoSelectOnDoubleClick = autoSelectOnDoubleClick && *autoSelectOnDoubleClick;
    return facts;
}

void CaptureApp::setZoneCursor(int zone, bool buttonHeld) {
    SetCursor(cursors[ZoneCursor(zone, buttonHeld, settings.magnifierSnap != 0)]);
}

void CaptureApp::runPendingCommand() {
    const int command = screenView.pendingCommand;
    screenView.pendingCommand = 0;
    if (!PendingCommandRuns(command)) return;
    OnCommand(static_cast<WPARAM>(command));
    // The magnifier's follow with GetCursorPos comes here with the magnifier.
}

void CaptureApp::OnLButtonDown(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    SetCapture(window);
    // With the tool panel, toolPanelPress makes its pressed button the hovered one.
    PointerPress(state, facts, x, y);
    setZoneCursor(PointerZone(state, facts), true);
    screenView.invalidateOverlays();
}

void CaptureApp::OnMouseMove(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    const MoveOutcome move = PointerMove(state, facts, x, y);
    if (move.captureMouse) SetCapture(window);
    // Widget calls of the move, each with its widget: menu panel pointerMoved (move.menuPanelMove),
    // tool panel hoverAt (move.toolPanelHover), showToolName (move.toolName) and
    // positionMagnifier (x, y, move.dragging, 0) (move.positionMagnifier).
    setZoneCursor(PointerZone(state, facts), leftButtonHeld != FALSE);
    if (move.tail.releaseCapture) ReleaseCapture();
    // The pointer label shows SizeReadoutText at move.tail.labelAt or hides (move.tail.label)
    // once the labels exist.
    screenView.invalidateOverlays();
}

void CaptureApp::OnLButtonUp(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    ReleaseCapture();
    const ReleaseOutcome release = PointerRelease(state, facts, x, y);
    // release.menuPanelRelease: the menu panel's pointerReleased and chosenCommand into
    // pendingCommand; release.toolPanelTakeClick: the tool panel's takeClick into
    // releasedToolButton. Both come with their widgets.
    switch (release.action) {
    case ReleaseAction::RunPendingCommand: runPendingCommand(); break;
    case ReleaseAction::MinimizeNow: PostMessageA(window, WM_KILLFOCUS, 0, 0); break;
    case ReleaseAction::MinimizeDelayed: ScheduleDelayedCall(kDelayedMinimizeMs); break;
    case ReleaseAction::ToolButton:
        // The released tool button's action (the tool panel's button table) runs here.
        screenView.releasedToolButton = -1;
        break;
    case ReleaseAction::None: break;
    }
    if (!release.refresh) return;
    setZoneCursor(PointerZone(state, pointerFacts(x, y)), false);
    screenView.invalidateOverlays();
}

void CaptureApp::OnLButtonDblClk(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    if (!PointerDoubleClickSelects(state, facts)) return;
    cancelDelayedMinimize = TRUE;
    screenView.regionGrabber.autoSelect(x, y);
    setZoneCursor(PointerZone(state, facts), leftButtonHeld != FALSE);
    screenView.invalidateOverlays();
}

void CaptureApp::OnRButtonUp(int x, int y) {
    const PointerFacts facts = pointerFacts(x, y);
    switch (PointerRightRelease(facts)) {
    case RightRelease::FixedPopupMenu: {
        POINT at{x, y};
        ClientToScreen(window, &at);
        TrackPopupMenu(GetSubMenu(screenView.menu(), 0), TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
        break;
    }
    case RightRelease::MenuPanelRelease:
        // The open submenu's pointerReleased, itemAt and chosenCommand set pendingCommand first,
        // with the menu panel.
        runPendingCommand();
        break;
    case RightRelease::OpenMenuPanel:
        // The menu panel's moveTo (x, y) and setVisible (true), with the menu panel.
        break;
    }
}

void CaptureApp::OnKeyDown(WPARAM virtualKey) {
    const int32_t step = PointerStep(IsShiftDown() != FALSE, settings.gridSize);
    const KeyOutcome key = PointerKey(static_cast<int>(virtualKey), step);
    switch (key.action) {
    case KeyAction::Nudge:
        screenView.selection.nudge(key.dx, key.dy);
        // positionMagnifier (0, 0, 0, 1) centres the magnifier on the selection's corner, with it.
        screenView.invalidateOverlays();
        break;
    case KeyAction::ToggleMagnifier:
        ToggleMagnifier();
        screenView.invalidateOverlays();
        break;
    case KeyAction::None: break;
    }
}

}  // namespace zel
