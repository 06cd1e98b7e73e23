// The pointer and key handlers of the capture application: each gathers the facts, asks the
// pointer logic and applies the answer (capture, cursor, widgets, invalidation).
#include <windows.h>

#include "app/capture_app_win32.h"
#include "screen/pointer_logic.h"

namespace zel {

PointerState CaptureApp::pointerState() {
    return {screenView.selection, pointer.leftButtonHeld, pointer.target};
}

// The facts are a snapshot of widgets, settings and the Shift key at the time of the call; a
// handler that has run a command since must gather them again.
PointerFacts CaptureApp::pointerFacts(int x, int y) const {
    PointerFacts facts;
    facts.menuOpen = widgets.menuPanel.visible();
    facts.overToolPanel = widgets.toolPanel.contains(x, y);
    facts.fixed = screenView.fixed;
    facts.shiftDown = IsShiftDown();
    facts.gridSize = settings.gridSize;
    facts.magnifierSnap = settings.magnifierSnap != 0;
    facts.magnifierShown = settings.magnifierShown != 0;
    facts.panelCorner = settings.panelCorner;
    facts.autoSelectOnDoubleClick = settings.autoSelectOnDoubleClick != 0;
    return facts;
}

void CaptureApp::setZoneCursor(int zone, bool buttonHeld) {
    // A zone that gives an index outside the table still gets a shape, since CursorTable falls
    // back to its entry 0.
    SetCursor(cursors[ZoneCursor(zone, buttonHeld, settings.magnifierSnap != 0)]);
}

void CaptureApp::RunPendingCommand() {
    const int command = pointer.pendingCommand;
    // Cleared before the command runs, since a command may open a dialog that pumps messages, and
    // a release handled there must not find the same command still pending.
    pointer.pendingCommand = 0;
    if (!PendingCommandRuns(command)) return;
    OnCommand(static_cast<WPARAM>(command));
    POINT p{};
    // The pointer may have moved while the command ran, for example in a dialog, so the magnifier
    // follows its present place and not that of the click. If the position cannot be read, the
    // magnifier is left as it is.
    if (GetCursorPos(&p)) {
        const PixelPoint at = screenView.monitor().toClient(p.x, p.y);
        widgets.magnifier.follow(at.x, at.y);
    }
}

void CaptureApp::OnLButtonDown(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    // With the mouse captured, the moves and the release of a drag still reach this window when
    // the pointer leaves it.
    SetCapture(window);
    if (PointerPress(state, facts, x, y).toolPanelPress) widgets.toolPanel.press();
    // The zone is asked for after PointerPress, so the shape fits what the press has begun.
    setZoneCursor(PointerZone(state, facts), true);
    screenView.invalidateOverlays();
}

void CaptureApp::OnMouseMove(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    const MoveOutcome move = PointerMove(state, facts, x, y);
    if (move.captureMouse) SetCapture(window);
    if (move.menuPanelMove) widgets.menuPanel.pointerMoved(x, y);
    if (move.toolPanelHover) widgets.toolPanel.hoverAt(x, y);
    if (move.toolName != ToolName::Keep) {
        widgets.showToolName(move.toolName == ToolName::Show, x, y);
    }
    if (move.positionMagnifier)
        widgets.positionMagnifier(x, y, move.dragging, false, pointer.target == PointerTarget::ToolPanel);
    setZoneCursor(PointerZone(state, facts), pointer.leftButtonHeld != 0);
    if (move.tail.releaseCapture) ReleaseCapture();
    switch (move.tail.label) {
    case SizeLabel::Show: {
        // The text is built after PointerMove, so it reads the selection as it stands once this
        // move is applied.
        const std::string text = SizeReadoutText(screenView.selection.width, screenView.selection.height);
        widgets.showLabel(widgets.pointerLabel, move.tail.labelAt.x, move.tail.labelAt.y, false, text, true);
        break;
    }
    case SizeLabel::Hide: widgets.pointerLabel.setVisible(false); break;
    case SizeLabel::Keep: break;
    }
    screenView.invalidateOverlays();
}

void CaptureApp::OnLButtonUp(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    // Capture ends before any action runs, so a dialog or menu opened by the action does not find
    // the mouse still held by this window.
    ReleaseCapture();
    const ReleaseOutcome release = PointerRelease(state, facts, x, y);
    // The menu's choice and the tool panel's click are stored before the switch, because the
    // actions there read them from pointer.
    if (release.menuPanelRelease) pointer.pendingCommand = widgets.menuPanel.chooseAt(x, y);
    if (release.toolPanelTakeClick) pointer.releasedToolButton = widgets.toolPanel.takeClick();
    switch (release.action) {
    case ReleaseAction::RunPendingCommand: RunPendingCommand(); break;
    // Posted and not sent, so the window handles it as a lost focus only after this handler has
    // finished.
    case ReleaseAction::MinimizeNow: PostMessageA(window, WM_KILLFOCUS, 0, 0); break;
    // The wait of 300 ms leaves room for a second click, whose handler sets cancelDelayedMinimize.
    case ReleaseAction::MinimizeDelayed: ScheduleDelayedCall(kDelayedMinimizeMs); break;
    case ReleaseAction::ToolButton:
        RunToolButton(pointer.releasedToolButton);
        // Back to -1, the value for which RunToolButton does nothing, so a click is run once.
        pointer.releasedToolButton = -1;
        break;
    case ReleaseAction::None: break;
    }
    if (!release.refresh) return;
    // The command just run may have changed the settings or closed the menu, so the facts are
    // gathered anew instead of reusing those from the start.
    setZoneCursor(PointerZone(state, pointerFacts(x, y)), false);
    screenView.invalidateOverlays();
}

void CaptureApp::OnLButtonDblClk(int x, int y) {
    PointerState state = pointerState();
    const PointerFacts facts = pointerFacts(x, y);
    if (!PointerDoubleClickSelects(state, facts)) return;
    cancelDelayedMinimize = true;
    // The fixed window's ring lies over live programs: find the box in what they show now.
    if (fixedWindow) GrabLiveScreen();
    // Selecting comes after the live grab, and the fixed shape is rebuilt after both, so the ring
    // encloses the box just found.
    screenView.autoSelect(x, y);
    UpdateFixedShape();
    setZoneCursor(PointerZone(state, facts), pointer.leftButtonHeld != 0);
    screenView.invalidateOverlays();
}

void CaptureApp::OnRButtonUp(int x, int y) {
    const PointerFacts facts = pointerFacts(x, y);
    switch (PointerRightRelease(facts)) {
    case RightRelease::FixedPopupMenu: {
        // The handler gets client coordinates but TrackPopupMenu wants screen ones. The chosen
        // item arrives later as a WM_COMMAND and so passes through OnCommand.
        POINT at{x, y};
        ClientToScreen(window, &at);
        // The menu the panel was built from, which carries the panel's marks.
        TrackPopupMenu(widgets.menuPanel.menu(), TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
        break;
    }
    case RightRelease::MenuPanelRelease:
        // The right button chooses from the open panel along the same path as the left: store the
        // command, then run it.
        pointer.pendingCommand = widgets.menuPanel.chooseAt(x, y);
        RunPendingCommand();
        break;
    case RightRelease::OpenMenuPanel: widgets.menuPanel.openAt(x, y); break;
    }
    screenView.invalidateOverlays();
}

void CaptureApp::OnKeyDown(WPARAM virtualKey) {
    const int32_t step = PointerStep(IsShiftDown(), settings.gridSize);
    const KeyOutcome key = PointerKey(static_cast<int>(virtualKey), step);
    switch (key.action) {
    case KeyAction::Nudge:
        screenView.selection.nudge(key.dx, key.dy);
        // A key press brings no pointer position, so 0, 0 is passed and the fourth argument is
        // true, where a mouse move passes false.
        widgets.positionMagnifier(0, 0, false, true, pointer.target == PointerTarget::ToolPanel);
        UpdateFixedShape();
        screenView.invalidateOverlays();
        break;
    case KeyAction::ToggleMagnifier:
        // This calls the toggle directly and bypasses OnCommand, so the refresh that the table's
        // flag would bring has to be done here.
        ToggleMagnifier();
        // The same setting as the menu's 拡大表示: its mark must not tell the old state.
        widgets.menuPanel.refreshMenuChecks(settings);
        screenView.invalidateOverlays();
        break;
    case KeyAction::None: break;
    }
}

}  // namespace zel
