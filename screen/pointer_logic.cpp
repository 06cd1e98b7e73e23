/*
 * Turns the facts a handler gathered into an outcome for it to apply, making no window-system call
 * of its own. The functions share the selection, the button flag and the pointer target through
 * the references in PointerState, so a change made here is at once the application's. A press
 * classifies the pointer and stores target, hit code and anchor; moves with the button held act on
 * these stored values, and the release ends the gesture by them. Moves without the button classify
 * afresh. PointerZone folds menu, panel, fixed mode and hit code into the one number that picks
 * the cursor and the release action.
 */
#include "screen/pointer_logic.h"

#include <cstdio>

namespace zel {

namespace {

// Widens before subtracting, so even the ends of the 32-bit range cannot overflow: 2147483647 and
// -2147483648 give 4294967295.
int64_t Distance(int32_t a, int32_t b) {
    const int64_t d = int64_t{a} - b;
    return d < 0 ? -d : d;
}

}  // namespace

// The tool panel wins where it overlaps the grab area, and fixed mode never yields GrabArea.
PointerTarget PointerTargetAt(const SelectionGeometry& selection, bool overToolPanel, bool fixed, int32_t x,
                              int32_t y) {
    if (overToolPanel) return PointerTarget::ToolPanel;
    if (!fixed && selection.inGrabArea(x, y)) return PointerTarget::GrabArea;
    return PointerTarget::Nothing;
}

// The order of the tests is the priority. In fixed mode the selection's hit code is masked: a
// stored HitInside still reads as HitOutside.
int PointerZone(bool menuOpen, PointerTarget pointerTarget, bool fixed, int32_t hitCode) {
    if (menuOpen) return kZoneMenuPanel;
    if (pointerTarget == PointerTarget::ToolPanel) return kZoneToolPanel;
    if (fixed) return HitOutside;
    return hitCode;
}

int PointerZone(const PointerState& state, const PointerFacts& facts) {
    return PointerZone(facts.menuOpen, state.pointerTarget, facts.fixed, state.selection.hitCode);
}

int ZoneCursor(int zone, bool buttonHeld, bool magnifierSnap) {
    switch (zone) {
    case HitOutside: return magnifierSnap ? kCursorSmallCross : kCursorCrossHair;
    case HitBottomLeft:
    case HitTopRight: return kCursorSizeNESW;
    case HitBottom:
    case HitTop: return kCursorSizeNS;
    case HitBottomRight:
    case HitTopLeft: return kCursorSizeNWSE;
    case HitLeft:
    case HitRight: return kCursorSizeWE;
    case HitInside: return buttonHeld ? kCursorHandGrab : kCursorHandOpen;
    case kZoneToolPanel: return kCursorHandPoint;
    default: return kCursorArrow;
    }
}

// Never below 1, so the negated steps in PointerKey keep their direction.
int32_t PointerStep(bool shiftDown, int32_t gridSize) {
    if (!shiftDown || gridSize < 1) return 1;
    return gridSize;
}

std::string SizeReadoutText(int32_t width, int32_t height) {
    // The longest text is two numbers of 11 characters, 3 between them and the terminator: 26 of
    // the 32 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", static_cast<int>(width), static_cast<int>(height));
    return text;
}

// With top 100 and height 50, y is 74 for the bottom-left panel corner and 154 for any other.
LabelPlace SizeReadoutPlace(const SelectionGeometry& selection, int32_t panelCorner) {
    // The selection is clamped to the screen, so these sums stay far from overflow.
    const int32_t y = panelCorner == kPanelCornerBottomLeft ? selection.top - 26 : selection.top + selection.height + 4;
    return {selection.left + 2, y};
}

PressOutcome PointerPress(PointerState& state, const PointerFacts& facts, int32_t x, int32_t y) {
    PressOutcome out;
    // Set before the menu test, because PointerRelease runs a menu choice only when a press was
    // recorded.
    state.leftButtonHeld = 1;
    if (facts.menuOpen) return out;

    SelectionGeometry& selection = state.selection;
    // Holds for the whole gesture: PointerMove does not classify again while the button is down.
    state.pointerTarget = PointerTargetAt(selection, facts.overToolPanel, facts.fixed, x, y);
    if (state.pointerTarget == PointerTarget::ToolPanel) {
        out.toolPanelPress = true;
    } else if (!facts.fixed) {
        selection.hitCode = selection.hitTest(x, y);
        // Outside, beginResize only stores the press point as the anchor.
        if (selection.hitCode == HitInside) {
            selection.beginMove(x, y);
        } else {
            selection.beginResize(x, y);
        }
    }
    return out;
}

MoveTail PointerMoveTail(const PointerState& state, const PointerFacts& facts) {
    MoveTail tail;
    const int zone = PointerZone(state, facts);
    // The default tail leaves the label alone and keeps a capture this move took in fixed mode, so
    // moves still arrive once the pointer is off the panel.
    if (zone == kZoneToolPanel) return tail;
    // Only the capture taken for a move without the button: the one a press holds must stay,
    // or the release over a hole of the window's shape would never come back to us.
    tail.releaseCapture = facts.fixed && !state.leftButtonHeld;
    if (!facts.magnifierShown) return tail;
    // Without a selection there is no size to tell ("0 x 0" would only confuse).
    if (zone == HitOutside || state.selection.bounds().empty()) {
        tail.label = SizeLabel::Hide;
    } else {
        tail.label = SizeLabel::Show;
        tail.labelAt = SizeReadoutPlace(state.selection, facts.panelCorner);
    }
    return tail;
}

MoveOutcome PointerMove(PointerState& state, const PointerFacts& facts, int32_t x, int32_t y) {
    MoveOutcome out;
    SelectionGeometry& selection = state.selection;
    bool newDrag = false;
    if (state.leftButtonHeld) {
        if (facts.menuOpen) {
            out.menuPanelMove = true;
        } else {
            out.positionMagnifier = true;
            out.dragging = true;
            if (state.pointerTarget == PointerTarget::ToolPanel) {
                out.toolPanelHover = true;  // the pressed button stays
            } else if (!facts.fixed) {
                switch (selection.hitCode) {
                case HitOutside:
                    // Past the threshold the gesture becomes a resize from the press point; the
                    // rectangle itself first changes at the next move or at the release.
                    if (Distance(selection.anchorX, x) > selection.dragThreshold() ||
                        Distance(selection.anchorY, y) > selection.dragThreshold()) {
                        // The test is strict and one axis is enough: with a threshold of 4 and the
                        // anchor at x = 100, 104 is still a click and 105 starts the drag. The new
                        // hit code sends the next move to dragResize and keeps the release from
                        // minimizing.
                        selection.hitCode = HitBottomRight;
                        newDrag = true;
                    }
                    break;
                case HitInside: selection.dragMove(x, y); break;
                default: selection.dragResize(x, y, PointerStep(facts.shiftDown, facts.gridSize)); break;
                }
            }
        }
    } else {
        // Taken on each such move; the tail of the same call gives it back unless the zone is the
        // tool panel.
        out.captureMouse = facts.fixed;
        if (facts.menuOpen) {
            out.menuPanelMove = true;
        } else {
            state.pointerTarget = PointerTargetAt(selection, facts.overToolPanel, facts.fixed, x, y);
            out.toolPanelHover = true;
            if (state.pointerTarget == PointerTarget::ToolPanel) {
                out.toolName = ToolName::Show;
            } else {
                selection.hitCode = selection.hitTest(x, y);
                out.toolName = ToolName::Hide;
            }
            out.positionMagnifier = true;
        }
    }
    // Must come after the branches above, since it reads the target and hit code they may have
    // changed.
    out.tail = PointerMoveTail(state, facts);
    // The rectangle is still the old selection's until the next move: its size is not the new one.
    if (newDrag && out.tail.label == SizeLabel::Show) out.tail.label = SizeLabel::Hide;
    return out;
}

ReleaseOutcome PointerRelease(PointerState& state, const PointerFacts& facts, int32_t x, int32_t y) {
    ReleaseOutcome out;
    const bool pressed = state.leftButtonHeld != 0;
    state.leftButtonHeld = 0;
    // The outcome still has refresh set, so the handler renews the cursor and the overlays.
    if (!pressed) return out;

    // Read before finishDrag, so the action follows the zone the gesture had, whatever finishDrag
    // does to the selection.
    const int gestureZone = PointerZone(state, facts);
    if (facts.menuOpen) {
        out.menuPanelRelease = true;
    } else if (state.pointerTarget == PointerTarget::ToolPanel) {
        out.toolPanelTakeClick = true;
    } else if (!facts.fixed) {
        state.selection.finishDrag(x, y, PointerStep(facts.shiftDown, facts.gridSize));
    }

    switch (gestureZone) {
    case kZoneMenuPanel: out.action = ReleaseAction::RunPendingCommand; break;
    // Also reached in fixed mode by a release whose target is not the tool panel, as PointerZone
    // reports HitOutside there.
    case HitOutside:
        out.action = facts.autoSelectOnDoubleClick ? ReleaseAction::MinimizeDelayed : ReleaseAction::MinimizeNow;
        out.refresh = false;
        break;
    case kZoneToolPanel: out.action = ReleaseAction::ToolButton; break;
    default: break;
    }
    return out;
}

// Judges by the target and hit code that the first click or a later move left, since the
// double-click handler does not call PointerPress.
bool PointerDoubleClickSelects(const PointerState& state, const PointerFacts& facts) {
    if (facts.menuOpen || state.pointerTarget == PointerTarget::ToolPanel) return false;
    return facts.fixed || state.selection.hitCode == HitOutside;
}

// Fixed mode is tested before the open menu, the reverse of PointerZone's order.
RightRelease PointerRightRelease(const PointerFacts& facts) {
    if (facts.fixed) return RightRelease::FixedPopupMenu;
    if (facts.menuOpen) return RightRelease::MenuPanelRelease;
    return RightRelease::OpenMenuPanel;
}

// Client y grows downwards, so Up is negative: a step of 8 gives (0, -8).
KeyOutcome PointerKey(int virtualKey, int32_t step) {
    switch (virtualKey) {
    case kKeyLeft: return {KeyAction::Nudge, -step, 0};
    case kKeyRight: return {KeyAction::Nudge, step, 0};
    case kKeyUp: return {KeyAction::Nudge, 0, -step};
    case kKeyDown: return {KeyAction::Nudge, 0, step};
    case kKeySpace: return {KeyAction::ToggleMagnifier, 0, 0};
    default: return {};
    }
}

}  // namespace zel
