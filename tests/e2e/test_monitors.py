"""Several monitors: every capture freezes the monitor under the pointer (the nearest when it is on
none), as the layout is at that moment; the window covers exactly that monitor, saves are its
pixels, fixed mode saves its live pixels, the widgets keep to its edges. All tests here share one
three-monitor desk (starting Xorg costs more than Xvfb) and put its layout back when they change it.
Files are decoded with Pillow."""
import io
import time

import pytest
from PIL import Image, ImageChops

import harness
from harness import MONITORS, differing_pixels, wait_for
from test_saving import written

EXIT_COMMAND, MINIMIZE_COMMAND = 40002, 40003
FRAME_WIDTH = 2


@pytest.fixture(scope="module")
def multi(request):
    d = harness.MultiDesk(poke=request.config.getoption("--poke"))
    try:
        yield d
    finally:
        d.close()


@pytest.fixture
def program(multi, exe):
    p = harness.Program(multi, exe)
    try:
        yield p
    finally:
        # A program left running would keep the next test's from starting (one instance at a time).
        if p.running():
            p.proc.kill()
            p.proc.wait()
        windows_gone(multi)
        if multi.layout != MONITORS:
            multi.set_layout(MONITORS)


def windows_gone(desk):
    wait_for("the program's windows to go", lambda: not desk.windows("ZELKOVAR"), timeout=10)


def start(desk, program, **settings):
    folder = program.folder / "shots"
    folder.mkdir(exist_ok=True)
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), saveFolder=harness.win_path(folder), resetSequenceAtStart=0,
        currentFormat=0x10, bmpDepth=0, minimizeAfterCopy=0, **{**harness.WIDGETS_OFF, **settings}))
    program.start()
    return folder


def shows(desk, box, picture, skip=()):
    """The screen inside box shows picture's pixels there (outside the boxes in skip)."""
    shot = desk.screenshot()
    return differing_pixels(shot.crop(box), picture.crop(box), skip=[
        (l - box[0], t - box[1], r - box[0], b - box[1]) for (l, t, r, b) in skip]) == 0


def drag(desk, x0, y0, x1, y1):
    """A selection from (x0, y0) to (x1, y1), both pixels included."""
    desk.xdotool("mousemove", x0, y0, "mousedown", 1, "mousemove", (x0 + x1) // 2, (y0 + y1) // 2,
                 "mousemove", x1, y1, "mouseup", 1)


def saved(folder, number):
    return Image.open(io.BytesIO(written(folder / f"img{number:04d}.bmp"))).convert("RGB")


def put_away(desk):
    """The minimize command; the window is gone from every monitor."""
    assert desk.poke("command", MINIMIZE_COMMAND) == 0
    wait_for("the window to go away", lambda: not [w for w in desk.windows("ZELKOVAR") if w[3] > 400], timeout=10)


def end(desk, program):
    assert desk.poke("command", EXIT_COMMAND) == 0
    assert program.wait_exit(20) == 0


@pytest.mark.parametrize("output", ["DUMMY0", "DUMMY1", "DUMMY2"])
def test_started_on_a_monitor_it_covers_shows_and_saves_exactly_that_monitor(multi, program, output):
    assert multi.monitors() == {box: name == harness.PRIMARY_OUTPUT for name, box in MONITORS.items()}
    picture = multi.show_picture("coordinates")
    box = MONITORS[output]
    multi.move_pointer(box[0] + 300, box[1] + 250)
    folder = start(multi, program)
    main = program.window_covering(box)
    wait_for("the monitor's frozen picture", lambda: shows(multi, box, picture))
    # The other monitors are left alone: no window of the program over them.
    assert len([w for w in multi.windows("ZELKOVAR") if w[3] > 400]) == 1

    multi.xdotool("windowfocus", main[0])
    x0, y0 = box[0] + 37, box[1] + 29
    drag(multi, x0, y0, x0 + 310, y0 + 205)
    multi.key("ctrl+s")
    image = saved(folder, 0)
    assert image.size == (311, 206)
    # The coordinate picture tells each pixel's place: exactly the monitor's pixels under the drag.
    assert differing_pixels(image, picture.crop((x0, y0, x0 + 311, y0 + 206))) == 0
    # The save left the window where it was.
    program.window_covering(box, timeout=2)
    end(multi, program)


def test_fixed_mode_on_a_secondary_monitor_saves_its_live_pixels(multi, program):
    multi.show_picture("coordinates")
    box = MONITORS["DUMMY1"]
    multi.move_pointer(box[0] + 500, box[1] + 400)
    folder = start(multi, program)
    main = program.window_covering(box)
    multi.xdotool("windowfocus", main[0])
    x0, y0 = box[0] + 700, box[1] + 600
    region = (x0, y0, x0 + 400, y0 + 300)
    drag(multi, x0, y0, region[2] - 1, region[3] - 1)
    multi.key("ctrl+f")
    live = multi.show_picture("coordinates-inverted")
    # The live desktop shows inside the ring, which sits on this monitor.
    wait_for("the live desktop inside the ring", lambda: shows(multi, region, live), timeout=10)
    ring = (region[0] - FRAME_WIDTH, region[1] - FRAME_WIDTH, region[2] + FRAME_WIDTH, region[3] + FRAME_WIDTH)
    assert not shows(multi, ring, live, skip=[region]), "no ring around the selection"
    multi.key("ctrl+s")
    image = saved(folder, 0)
    assert differing_pixels(image, live.crop(region)) == 0
    program.window_covering(box, timeout=2)
    end(multi, program)


def start_on_the_primary_then_restore_at(desk, program, x, y, box, **settings):
    """Started on the primary (the largest monitor), put away, brought back with the pointer at
    (x, y): the widgets must take the new monitor's size at that capture."""
    primary = MONITORS[harness.PRIMARY_OUTPUT]
    desk.move_pointer(primary[0] + 600, primary[1] + 500)
    start(desk, program, **settings)
    program.window_covering(primary)
    put_away(desk)
    desk.move_pointer(x, y)
    assert desk.poke("restore") == 0
    return program.window_covering(box)


def test_the_magnifier_and_the_tool_panel_flip_at_the_monitors_edges(multi, program):
    picture = multi.show_picture("coordinates")
    # The monitor below the primary ends at x = 1024; the primary would leave room to the right.
    below = MONITORS["DUMMY2"]
    px, py = below[2] - 14, below[1] + 320
    start_on_the_primary_then_restore_at(multi, program, px, py, below, magnifierShown=1)
    # 77 pixels square, 4 of shadow, 9 right of and below the pointer; mirrored across the pointer
    # (gap 8) when that would come within 8 pixels of the monitor's right edge.
    left, top = px + 9 - 16 - 81, py + 9

    def magnifier_box():
        return ImageChops.difference(multi.screenshot().crop(below), picture.crop(below)).getbbox()
    drawn = wait_for("the magnifier", magnifier_box)
    drawn = (drawn[0] + below[0], drawn[1] + below[1], drawn[2] + below[0], drawn[3] + below[1])
    assert drawn[:2] == (left, top), drawn
    assert drawn[2] <= px, f"the magnifier {drawn} is not left of the pointer at x = {px}"
    end(multi, program)

    # The right-hand monitor ends 56 rows above the primary's bottom: a selection ending 14 rows
    # above it leaves no room for the panel below it (28 + 4 of shadow), so the panel goes up
    # over the selection.
    right = MONITORS["DUMMY1"]
    main = start_on_the_primary_then_restore_at(multi, program, right[0] + 300, right[1] + 300, right,
                                                toolPanelShown=1, panelCorner=3)
    multi.xdotool("windowfocus", main[0])
    x0, y1 = right[0] + 80, right[3] - 15
    drag(multi, x0, y1 - 200, x0 + 299, y1)
    bottom = y1 + 1
    panel = (x0 + 1, bottom - 32, x0 + 1 + 6 * 28 - 2 + 4, bottom)
    below_ring = (x0 + 1, bottom + FRAME_WIDTH, panel[2], right[3])
    # (The size read-out by the pointer goes after a second.)
    wait_for("the panel above the selection's bottom, nothing below the ring",
             lambda: not shows(multi, panel, picture) and shows(multi, below_ring, picture), timeout=10)
    end(multi, program)


def test_a_monitor_switched_off_or_added_is_honoured_at_the_next_capture(multi, program):
    picture = multi.show_picture("coordinates")
    right, primary = MONITORS["DUMMY1"], MONITORS["DUMMY0"]
    multi.move_pointer(right[0] + 580, right[1] + 500)
    folder = start(multi, program)
    program.window_covering(right)
    wait_for("the right-hand monitor's picture", lambda: shows(multi, right, picture))

    # Switched off while the program waits: the pointer is now on no monitor, the primary is nearest.
    put_away(multi)
    multi.set_layout({name: box for name, box in MONITORS.items() if name != "DUMMY1"})
    assert multi.poke("restore") == 0
    main = program.window_covering(primary)
    wait_for("the primary's picture", lambda: shows(multi, primary, picture))
    multi.xdotool("windowfocus", main[0])
    drag(multi, 1500, 700, 1900, 1000)
    multi.key("ctrl+s")
    assert differing_pixels(saved(folder, 0), picture.crop((1500, 700, 1901, 1001))) == 0

    # Plugged in again while the program waits: the next capture covers it, with its size.
    put_away(multi)
    multi.set_layout(MONITORS)
    multi.move_pointer(right[0] + 100, right[1] + 100)
    assert multi.poke("restore") == 0
    main = program.window_covering(right)
    # The selection kept from the primary (1500, 700, 401 x 301 in the window) was moved onto the
    # narrower monitor: it ends at its right edge; only its frame differs from the desktop.
    kept = (right[0] + 1280 - 401, right[1] + 700, right[2], right[1] + 1001)
    ring = (kept[0] - FRAME_WIDTH, kept[1] - FRAME_WIDTH, kept[2] + FRAME_WIDTH, kept[3] + FRAME_WIDTH)
    wait_for("the right-hand monitor's picture", lambda: shows(multi, right, picture, skip=[ring]))
    drawn = ImageChops.difference(multi.screenshot().crop(right), picture.crop(right)).getbbox()
    assert drawn == (ring[0] - right[0], ring[1] - right[1], right[2] - right[0], ring[3] - right[1]), drawn
    multi.xdotool("windowfocus", main[0])
    drag(multi, right[0] + 100, right[1] + 100, right[0] + 499, right[1] + 399)
    multi.key("ctrl+s")
    assert differing_pixels(saved(folder, 1), picture.crop((right[0] + 100, right[1] + 100, right[0] + 500, right[1] + 400))) == 0
    end(multi, program)


def test_a_dpi_change_keeps_the_window_exactly_on_its_monitor(multi, program):
    picture = multi.show_picture("coordinates")
    right = MONITORS["DUMMY1"]
    multi.move_pointer(right[0] + 300, right[1] + 300)
    start(multi, program)
    program.window_covering(right)
    # Windows moves the window to the old rectangle scaled by 1.5, then asks the program.
    assert multi.poke("dpichanged", 144) == 0
    time.sleep(0.5)
    program.window_covering(right, timeout=5)
    wait_for("the monitor's frozen picture", lambda: shows(multi, right, picture))
    end(multi, program)


def test_the_notice_and_the_settings_dialog_open_on_the_captured_monitor(multi, program):
    multi.show_picture("coordinates")
    below = MONITORS["DUMMY2"]
    multi.move_pointer(below[0] + 500, below[1] + 300)
    # No settings file: the first-run notice comes over the window.
    program.start()
    program.window_covering(below)

    def inside(window):
        _, x, y, w, h = window
        return below[0] <= x and below[1] <= y and x + w <= below[2] and y + h <= below[3]
    box = multi.dialog("ZELKOVAR", size=lambda w, h: (w, h) != (below[2] - below[0], below[3] - below[1]))
    assert inside(box), f"the notice {box} is not on the monitor {below}"
    multi.key("Return")
    wait_for("the notice to close", lambda: len(multi.windows("ZELKOVAR")) == 1, timeout=10)

    assert multi.poke("command", 40026) == 0
    dialog = multi.dialog("設定")
    assert inside(dialog), f"the settings dialog {dialog} is not on the monitor {below}"
    multi.key("Escape")
    wait_for("the dialog to close", lambda: not multi.windows("設定"), timeout=10)
    program.window_covering(below, timeout=2)
    end(multi, program)
