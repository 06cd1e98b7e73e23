"""Selecting with the pointer and the keys: drag out, move, resize, the Shift grid, arrow keys, a
click outside, the automatic selection on a double click, and the exit keys."""
import time

from PIL import ImageChops

import desktop
import harness
from harness import wait_for

FRAME_WIDTH = 2
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
# The frame's stripe patterns, phase 0 to 3: rows top to bottom, bit 7 leftmost; 0 black, 1 white.
PATTERNS = [
    [0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70],
    [0x38, 0x70, 0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C],
    [0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83, 0x07],
    [0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1],
]


def stripe(phase, x, y):
    return WHITE if (PATTERNS[phase][y % 8] >> (7 - x % 8)) & 1 else BLACK


def ring(box):
    """The pixels of the frame around box = (left, top, width, height)."""
    left, top, width, height = box
    for y in range(top - FRAME_WIDTH, top + height + FRAME_WIDTH):
        for x in range(left - FRAME_WIDTH, left + width + FRAME_WIDTH):
            if not (left <= x < left + width and top <= y < top + height):
                yield x, y


def frame_problem(shot, picture, box):
    """None when the screen shows the picture with exactly the frame around box, else what differs."""
    left, top, width, height = box
    outer = (left - FRAME_WIDTH, top - FRAME_WIDTH, left + width + FRAME_WIDTH, top + height + FRAME_WIDTH)
    changed = ImageChops.difference(shot, picture).getbbox()
    if changed != outer:
        return f"changed area {changed}, expected the frame {outer}"
    inside = (left, top, left + width, top + height)
    if ImageChops.difference(shot.crop(inside), picture.crop(inside)).getbbox():
        return "pixels inside the selection were painted"
    px = shot.load()
    pixels = list(ring(box))
    # The phase moves every 250 ms: one of the four, the same for the whole ring.
    for phase in range(4):
        if all(px[x, y] == stripe(phase, x, y) for x, y in pixels):
            return None
    wrong = [(x, y, px[x, y]) for x, y in pixels if px[x, y] not in (BLACK, WHITE)]
    return f"the ring is no single phase of the stripes; not black or white: {wrong[:5]}"


def wait_for_frame(desk, picture, box, timeout=10.0):
    seen = []

    def check():
        seen[:] = [frame_problem(desk.screenshot(), picture, box)]
        return seen[0] is None

    try:
        wait_for(f"the frame around {box}", check, timeout=timeout, interval=0.1)
    except AssertionError as e:
        raise AssertionError(f"{e}: {seen[0]}") from None


def shown(desk):
    return [w for w in desk.windows("ZELKOVAR") if (w[3], w[4]) == (harness.WIDTH, harness.HEIGHT)]


def start(desk, program, **settings):
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder),
                                                             **{**harness.WIDGETS_OFF, **settings}))
    program.start()
    main = program.main_window()
    # The window takes the focus and shows the frozen picture before it gets input.
    wait_for("the frozen picture", lambda: not ImageChops.difference(desk.screenshot(), desk.picture(0)).getbbox())
    return main


def bring_back(desk, main):
    """The task-bar button: restore and activate, then the keys go to the window again."""
    assert desk.poke("restore") == 0
    wait_for("the window to come back", lambda: shown(desk))
    desk.xdotool("windowfocus", main[0])


def drag(desk, points, shift=False):
    """Press at the first point, move through the others, release at the last."""
    (x0, y0), rest = points[0], points[1:]
    args = ["mousemove", x0, y0]
    if shift:
        args = ["keydown", "shift"] + args
    args += ["mousedown", 1]
    for x, y in rest:
        args += ["mousemove", x, y]
    args += ["mouseup", 1]
    if shift:
        args += ["keyup", "shift"]
    desk.xdotool(*args)


def test_drag_move_resize_grid_keys_then_a_click_outside_minimizes_at_once(desk, program):
    picture = desk.show_picture(0)
    main = start(desk, program, autoSelectOnDoubleClick=0, gridSize=8, dragThreshold=3,
                 currentFormat=0x2C, bmpDepth=0x04, pngDepth=0x0C)
    # Ctrl+B with nothing selected: BMP with its remembered depth, and no save of an empty area.
    desk.key("ctrl+b")

    # Drag out: the press point and the release point are both inside.
    drag(desk, [(100, 100), (200, 180), (300, 250)])
    wait_for_frame(desk, picture, (100, 100, 201, 151))

    # Move by dragging the inside.
    drag(desk, [(200, 175), (230, 195), (260, 215)])
    wait_for_frame(desk, picture, (160, 140, 201, 151))

    # Resize from the bottom-right handle (anchor: the top-left corner) ...
    drag(desk, [(365, 295), (380, 310), (400, 320)])
    wait_for_frame(desk, picture, (160, 140, 241, 181))
    # ... and from the top-left one (anchor: one past the bottom-right corner, 401, 321).
    drag(desk, [(155, 135), (130, 120), (120, 110)])
    wait_for_frame(desk, picture, (120, 110, 282, 212))

    # Shift: a new selection from the press point in multiples of the grid, 45 x 21 -> 40 x 16.
    drag(desk, [(700, 500), (710, 510), (745, 521)], shift=True)
    wait_for_frame(desk, picture, (700, 500, 40, 16))

    # Arrow keys: 1 pixel, 8 with Shift.
    desk.key("Right")
    wait_for_frame(desk, picture, (701, 500, 40, 16))
    desk.key("shift+Down")
    wait_for_frame(desk, picture, (701, 508, 40, 16))
    desk.key("shift+Left", "Up")
    wait_for_frame(desk, picture, (693, 507, 40, 16))

    # A click outside puts the window away at once.
    desk.xdotool("mousemove", 1000, 300, "click", 1)
    wait_for("the window to go away", lambda: not shown(desk))
    assert program.running()

    bring_back(desk, main)
    desk.key("ctrl+q")
    assert program.wait_exit(20) == 0
    written = harness.read_settings(program.settings_path)
    assert (written["currentFormat"], written["bmpDepth"], written["pngDepth"]) == (0x14, 0x04, 0x0C)
    assert not list(program.folder.glob("img*")), "nothing was selected, so nothing was saved"


def test_double_click_selects_a_box_and_a_single_click_minimizes_later(desk, program):
    picture = desk.show_picture(0)
    main = start(desk, program, autoSelectOnDoubleClick=1)

    # A framed box: its 1-pixel border stays outside, its inside is selected exactly. The first
    # click cannot have minimized at once, or there would be no second one.
    left, top, right, bottom = desktop.BOXES[0]
    first = (left + 1, top + 1, right - left - 2, bottom - top - 2)
    desk.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2, "click", "--repeat", 2, "--delay", 80, 1)
    wait_for_frame(desk, picture, first)
    # Well past the first click's delayed minimize, which the double click cancelled.
    time.sleep(1.0)
    assert shown(desk)
    wait_for_frame(desk, picture, first, timeout=2)

    # The release that ends a double click has no press: moving onto the new selection before it
    # must not drag the selection from the anchor the automatic selection left.
    left, top, right, bottom = desktop.BOXES[1]
    second = (left + 1, top + 1, right - left - 2, bottom - top - 2)
    cx, cy = (left + right) // 2, (top + bottom) // 2
    desk.xdotool("mousemove", cx, cy, "mousedown", 1, "mouseup", 1, "sleep", 0.08, "mousedown", 1,
                 "mousemove", cx + 10, cy + 5, "mousemove", cx + 20, cy + 10, "mouseup", 1)
    wait_for_frame(desk, picture, second)
    time.sleep(1.0)
    assert shown(desk)
    wait_for_frame(desk, picture, second, timeout=2)

    # A single click outside: the window goes away once the delay has passed.
    desk.xdotool("mousemove", 200, 740, "click", 1)
    wait_for("the window to go away", lambda: not shown(desk))
    assert program.running()

    bring_back(desk, main)
    desk.key("space")  # the magnifier setting flips and is written at exit
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert harness.read_settings(program.settings_path)["magnifierShown"] == 1
