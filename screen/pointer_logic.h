// Every decision of the pointer and key handlers: what the pointer is over, which selection
// operation a press, move or release runs, which cursor shows, what the tail of a move does, and
// what the arrow keys and Space do. The Win32 handlers gather the facts, call one of these and
// apply the answer.
#pragma once

#include <cstdint>
#include <string>

#include "screen/selection.h"

namespace zel {

// What the pointer is over.
enum class PointerTarget { Nothing, GrabArea, ToolPanel };

// Pointer zones: 1 to 10 are the selection's hit codes, plus these two.
inline constexpr int kZoneMenuPanel = 0;
inline constexpr int kZoneToolPanel = 11;

// Entries of the cursor table.
inline constexpr int kCursorArrow = 0;
inline constexpr int kCursorWait = 1;
inline constexpr int kCursorCrossHair = 2;
inline constexpr int kCursorSmallCross = 3;
inline constexpr int kCursorMove = 4;
inline constexpr int kCursorSizeWE = 5;
inline constexpr int kCursorSizeNWSE = 6;
inline constexpr int kCursorSizeNS = 7;
inline constexpr int kCursorSizeNESW = 8;
inline constexpr int kCursorHandOpen = 9;
inline constexpr int kCursorHandGrab = 10;
inline constexpr int kCursorHandPoint = 11;

// The virtual keys the key handler acts on (Windows' numbers).
inline constexpr int kKeySpace = 0x20;
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyUp = 0x26;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyDown = 0x28;

// The tool panel at the bottom left: the size read-out goes above the selection instead.
inline constexpr int32_t kPanelCornerBottomLeft = 3;

// Facts a handler gathers from the window system and the settings before it asks.
struct PointerFacts {
    bool menuOpen = false;       // the popup menu panel is open
    bool overToolPanel = false;  // the tool panel contains the pointer
    bool fixed = false;          // fixed-window mode
    bool shiftDown = false;
    int32_t gridSize = 1;
    bool magnifierSnap = false;
    bool magnifierShown = false;
    int32_t panelCorner = 0;
    bool autoSelectOnDoubleClick = false;
};

// What the application keeps of the pointer between messages, all in one place.
struct PointerHome {
    int leftButtonHeld = 0;  // set by a press, cleared by the release; the logic takes it as an int
    PointerTarget target = PointerTarget::Nothing;
    int releasedToolButton = -1;  // tool button completed by the last release, -1 none
    int pendingCommand = 0;       // chosen in the menu panel, dispatched after the release
};

// The state the pointer logic works on: the selection's hit code and anchor with the pointer's.
struct PointerState {
    SelectionGeometry& selection;  // hit code and anchor of the gesture
    int& leftButtonHeld;
    PointerTarget& pointerTarget;
};

PointerTarget PointerTargetAt(const SelectionGeometry& selection, bool overToolPanel, bool fixed, int32_t x,
                              int32_t y);
int PointerZone(bool menuOpen, PointerTarget pointerTarget, bool fixed, int32_t hitCode);
int PointerZone(const PointerState& state, const PointerFacts& facts);
// Cursor table entry for a zone; unknown zones get the arrow.
int ZoneCursor(int zone, bool buttonHeld, bool magnifierSnap);
// The grid while Shift is held, else 1; a grid below 1 from a damaged file counts as 1.
int32_t PointerStep(bool shiftDown, int32_t gridSize);

// The pointer label's size read-out, "%d x %d", and where it goes relative to the selection.
std::string SizeReadoutText(int32_t width, int32_t height);
struct LabelPlace {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const LabelPlace&, const LabelPlace&) = default;
};
LabelPlace SizeReadoutPlace(const SelectionGeometry& selection, int32_t panelCorner);

// --- left press ---------------------------------------------------------------------------------
struct PressOutcome {
    bool toolPanelPress = false;  // the tool panel's pressed button takes its hovered one
};
// Sets leftButtonHeld, the pointer target, the hit code and the anchor (beginMove / beginResize).
PressOutcome PointerPress(PointerState& state, const PointerFacts& facts, int32_t x, int32_t y);

// --- pointer move -------------------------------------------------------------------------------
enum class ToolName { Keep, Show, Hide };    // showToolName(true / false)
enum class SizeLabel { Keep, Hide, Show };   // the pointer label with the size read-out

// The tail every move ends with (after the cursor for the zone is set).
struct MoveTail {
    bool releaseCapture = false;  // the capture a move in fixed mode took
    SizeLabel label = SizeLabel::Keep;
    LabelPlace labelAt;  // for Show
};
MoveTail PointerMoveTail(const PointerState& state, const PointerFacts& facts);

struct MoveOutcome {
    bool captureMouse = false;       // fixed mode without the button: see the pointer leave the tool panel
    bool menuPanelMove = false;      // the menu panel's pointerMoved (x, y)
    bool toolPanelHover = false;     // the tool panel's hoverAt (x, y)
    ToolName toolName = ToolName::Keep;
    bool positionMagnifier = false;  // positionMagnifier (x, y, dragging, 0)
    bool dragging = false;
    MoveTail tail;
};
// With the button held: the threshold, then resizing or moving; without: the hover hit code.
MoveOutcome PointerMove(PointerState& state, const PointerFacts& facts, int32_t x, int32_t y);

// --- left release -------------------------------------------------------------------------------
enum class ReleaseAction {
    None,
    RunPendingCommand,  // the menu panel's choice goes to OnCommand
    MinimizeNow,        // post the focus-loss message
    MinimizeDelayed,    // the delayed call, 300 ms later, asks for it
    ToolButton,         // the released tool button's action
};

struct ReleaseOutcome {
    bool menuPanelRelease = false;  // its pointerReleased (x, y), then pending command = chosenCommand
    bool toolPanelTakeClick = false;  // released tool button = takeClick
    ReleaseAction action = ReleaseAction::None;
    bool refresh = true;  // set the cursor for the zone anew and invalidate; not after a minimize request
};
// A release that no press began (the one that ends a double click, or one whose press went to
// another window) changes nothing: the anchor it would drag from was never set up by a press.
ReleaseOutcome PointerRelease(PointerState& state, const PointerFacts& facts, int32_t x, int32_t y);

// --- left double click --------------------------------------------------------------------------
// True when the double click cancels the delayed minimize and selects automatically.
bool PointerDoubleClickSelects(const PointerState& state, const PointerFacts& facts);

// --- right release ------------------------------------------------------------------------------
enum class RightRelease {
    FixedPopupMenu,    // the standard popup of sub-menu 0 at the pointer
    MenuPanelRelease,  // acts on the open menu panel like a left release
    OpenMenuPanel,     // the menu panel's moveTo (x, y) and setVisible (true)
};
RightRelease PointerRightRelease(const PointerFacts& facts);

// A menu-panel choice is run when its low 16 bits, the command identifier, are not 0.
constexpr bool PendingCommandRuns(int command) { return (command & 0xFFFF) != 0; }

// --- keys ---------------------------------------------------------------------------------------
enum class KeyAction { None, Nudge, ToggleMagnifier };
struct KeyOutcome {
    KeyAction action = KeyAction::None;
    int32_t dx = 0;
    int32_t dy = 0;
};
KeyOutcome PointerKey(int virtualKey, int32_t step);

}  // namespace zel
