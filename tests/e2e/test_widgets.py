"""The widgets over the frozen picture: the magnifier's zoom and frames, the tool panel at the
selection with its icons, a hovered button's name, the PNG button's save and its notice, the size
read-out and the widgets' shadow."""
import time

from PIL import Image

import desktop
import harness
from harness import wait_for

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
RADIUS, FACTOR = 12, 3
SIDE = (2 * RADIUS + 1) * FACTOR + 2  # 77
FIRST_RUN_BUTTONS = [0, 3, 6, 11, 17, 19]
FLAT = (236, 233, 216)  # the framed panels of desktop picture 0


def start(desk, program, **settings):
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder), **settings))
    program.start()
    return program.main_window()


def move(desk, x, y):
    desk.xdotool("mousemove", x, y)


def drag(desk, a, b):
    desk.xdotool("mousemove", *a, "mousedown", 1, "mousemove", a[0] + 5, a[1] + 5, "mousemove", *b, "mouseup", 1)


def zoom_problem(shot, picture, px, py, selection=None):
    """None when the magnifier for a pointer at (px, py) shows what it must, else what is wrong.

    Every pixel of the zoom is its source pixel replicated 3 x 3, except the frame around the
    pointer pixel and, with a selection (left, top, width, height), its outline lines."""
    s, p = shot.load(), picture.load()
    x, y = px + RADIUS - 3, py + RADIUS - 3
    sx, sy = px - RADIUS, py - RADIUS
    cx, cy = x + RADIUS * FACTOR, y + RADIUS * FACTOR  # the marked pixel's frame, 5 x 5
    lines = set()
    if selection:
        left, top, width, height = selection
        ol, ot = x + 1 + (left - sx) * FACTOR - 1, y + 1 + (top - sy) * FACTOR - 1
        orr, ob = x + 1 + (left + width - sx) * FACTOR, y + 1 + (top + height - sy) * FACTOR
        for i in range(x + 1, x + SIDE - 1):
            for j in range(y + 1, y + SIDE - 1):
                on_x = i in (ol, orr) and ot <= j <= ob
                on_y = j in (ot, ob) and ol <= i <= orr
                if on_x or on_y:
                    lines.add((i, j))
    stripes = []
    for j in range(y, y + SIDE):
        for i in range(x, x + SIDE):
            got = s[i, j]
            if i in (x, x + SIDE - 1) or j in (y, y + SIDE - 1):
                if got != BLACK:
                    return f"outer frame at {(i, j)} is {got}"
                continue
            if cx <= i < cx + 5 and cy <= j < cy + 5 and (i in (cx, cx + 4) or j in (cy, cy + 4)):
                along = i - cx if j in (cy, cy + 4) else j - cy
                if got != (WHITE if along == 2 else BLACK):
                    return f"marked pixel's frame at {(i, j)} is {got}"
                continue
            if (i, j) in lines:
                if got not in (BLACK, WHITE):
                    return f"selection outline at {(i, j)} is {got}"
                stripes.append(got)
                continue
            want = p[sx + (i - x - 1) // FACTOR, sy + (j - y - 1) // FACTOR]
            if got != want:
                return f"zoom pixel {(i, j)} is {got}, not its source {want}"
    if selection and not (BLACK in stripes and WHITE in stripes):
        return "the outline in the zoom is not striped"
    return None


def wait_zoom(desk, picture, px, py, selection=None):
    seen = []

    def ok():
        seen[:] = [zoom_problem(desk.screenshot(), picture, px, py, selection)]
        return seen[0] is None

    try:
        wait_for(f"the magnifier at {(px, py)}", ok, timeout=10, interval=0.1)
    except AssertionError as e:
        raise AssertionError(f"{e}: {seen[0]}") from None


def test_magnifier_replicates_the_pointer_pixels_and_runs_the_frame_through(desk, program):
    picture = desk.show_picture("coordinates")
    start(desk, program)
    move(desk, 400, 300)
    wait_zoom(desk, picture, 400, 300)
    # A selection whose corner is in the zoom: its marching outline runs through it.
    drag(desk, (380, 280), (409, 309))
    move(desk, 412, 313)
    wait_zoom(desk, picture, 412, 313, selection=(380, 280, 30, 30))
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def strip_cells(exe):
    return Image.open(exe.parent / "resources" / "art" / "tool_strip.bmp").convert("RGB")


def icon_shown(shot, strip, x, y, index, highlighted, rows=24):
    """Whether the icon's cell is at (x, y); only its top `rows` rows when a label lies over the rest."""
    top = 24 if highlighted else 0
    cell = strip.crop((index * 24, top, index * 24 + 24, top + rows))
    return list(shot.crop((x, y, x + 24, y + rows)).getdata()) == list(cell.getdata())


def label_box(shot, x, y):
    """(width, height) of a white box framed black whose top-left is (x, y), or None."""
    px = shot.load()
    if px[x, y] != BLACK or px[x + 1, y + 1] != WHITE:
        return None
    w = 1
    while px[x + w, y] == BLACK:
        w += 1
    h = 1
    while px[x, y + h] == BLACK:
        h += 1
    return w, h


def test_tool_panel_hover_click_notice_read_out_and_shadow(desk, program, exe):
    picture = desk.show_picture(0)
    # PNG in full colour, so the file is the picture exactly.
    start(desk, program, noticeTicks=4, sequenceNumber=0, resetSequenceAtStart=0, pngDepth=0x00)
    strip = strip_cells(exe)

    # The magnifier over a flat panel: its shadow halves the inner lines, takes a quarter off the outer.
    left, top, right, bottom = desktop.BOXES[2]
    mx, my = left + 30, top + 20
    move(desk, mx, my)
    x, y = mx + RADIUS - 3, my + RADIUS - 3
    half = tuple(v // 2 for v in FLAT)
    three = tuple(v - v // 4 for v in FLAT)
    want = {(x + 30, y + SIDE + 1): half, (x + 30, y + SIDE + 3): three, (x + SIDE + 1, y + 30): half,
            (x + SIDE + 3, y + 30): three, (x + SIDE + 3, y + SIDE + 3): FLAT}
    wait_for("the magnifier's shadow", lambda: all(desk.screenshot().getpixel(p) == v for p, v in want.items()))

    # A (100, 100, 300 x 200) selection: the first-run panel at corner 3 starts at (101, 300).
    drag(desk, (100, 100), (399, 299))
    move(desk, 395, 295)
    px, py = 101, 300

    def panel_at_rest():
        shot = desk.screenshot()
        return all(icon_shown(shot, strip, px + 28 * k + 2, py + 4, i, False) for k, i in enumerate(FIRST_RUN_BUTTONS))
    wait_for("the six icons at rest", panel_at_rest)
    # The size read-out: a label at (left + 2, top - 26) for corner 3, 3 pixels around the text.
    # It goes a few ticks after the last move, which a slow wait for the panel can outlast: keep
    # the pointer moving inside the selection, as a user's hand does.
    steps = iter(range(10 ** 6))

    def read_out():
        move(desk, 395 + next(steps) % 2, 295)
        return label_box(desk.screenshot(), 102, 74)
    wait_for("the size read-out", read_out)

    # Over the PNG button: it stands up highlighted, and its name replaces the magnifier.
    hx, hy = px + 28 + 10, py + 12
    move(desk, hx, hy)
    wait_for("the PNG button lifted", lambda: icon_shown(desk.screenshot(), strip, px + 28, py + 2, 3, True, rows=16))
    # The name goes a few ticks after the last move, which a slow look on a busy machine can
    # outlast: each look comes after a move of one pixel, as a user's hand keeps moving.
    def kept_up(what, x, look, timeout=20.0):
        steps = iter(range(10 ** 6))

        def once():
            at = x + next(steps) % 2
            move(desk, at, hy)
            return look(at)
        return wait_for(what, once, timeout)
    png_name = kept_up("the name label", hx, lambda at: label_box(desk.screenshot(), at + 8, hy + 8))

    # Nothing but the name label and the picture where the magnifier would be. The paint reaches the
    # screen rectangle by rectangle, the label's first: a screenshot may fall between the two.
    def magnifier_hidden(at):
        outside_label = [(i, j) for i in range(at + 9, at + 9 + SIDE) for j in range(hy + 9, hy + 9 + SIDE)
                         if not (at + 8 <= i < at + 8 + png_name[0] + 4 and hy + 8 <= j < hy + 8 + png_name[1] + 4)]
        shot = desk.screenshot()
        return all(shot.getpixel(p) == picture.getpixel(p) for p in outside_label)
    kept_up("the magnifier hidden", hx, magnifier_hidden, timeout=5.0)
    # Another button's name is another width: the label shows the hovered one's text.
    bmp_name = kept_up("the BMP name label", px + 10, lambda at: label_box(desk.screenshot(), at + 8, hy + 8))
    assert bmp_name != png_name

    # A click on PNG: the next numbered PNG, and the notice with its name over the selection.
    move(desk, hx, hy)
    wait_for("the PNG button lifted again", lambda: icon_shown(desk.screenshot(), strip, px + 28, py + 2, 3, True, rows=16))
    def notice(strip):
        # Centred on (250, 200): find its frame on the row through the centre.
        row = list(strip.getdata())
        if WHITE not in row:
            return None
        first = 100 + row.index(WHITE) - 1
        last = 100 + len(row) - 1 - row[::-1].index(WHITE) + 1
        return first, last
    # Watched from the click on: it lasts four ticks, which reading the file could outlast.
    shown = desk.watch((100, 200, 400, 201), notice)
    desk.xdotool("click", 1)
    saved = program.folder / "img0000.png"
    wait_for("the saved PNG", saved.exists)
    time.sleep(0.3)
    image = Image.open(saved)
    assert image.format == "PNG" and image.size == (300, 200)
    assert list(image.convert("RGB").getdata()) == list(picture.crop((100, 100, 400, 300)).getdata())
    edges = shown.wait("the notice")
    assert abs((edges[0] + edges[1]) / 2 - 250) <= 1, edges
    # Four ticks of 250 ms later it is gone, the selection's inside is the picture again.
    inside = (120, 150, 380, 250)
    wait_for("the notice to go", lambda: list(desk.screenshot().crop(inside).getdata()) == list(picture.crop(inside).getdata()),
             timeout=4)
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_after_a_restore_the_panel_shows_the_button_under_the_pointer_lifted_and_no_other(desk, program, exe):
    desk.show_picture(0)
    # Normal mode shows 0, 17 and 18; fixed mode 0 and 18, so minimize sits one place further left.
    start(desk, program, magnifierShown=0, panelButtons=[1 if i in (0, 17, 18) else 0 for i in range(20)])
    strip = strip_cells(exe)
    drag(desk, (100, 100), (399, 299))
    px, py = 101, 300
    desk.key("ctrl+f")
    # The fixed panel's minimize lifts under the pointer; its click leaves the mode and minimizes.
    move(desk, px + 28 + 12, py + 12)
    wait_for("the minimize button lifted", lambda: icon_shown(desk.screenshot(), strip, px + 28, py + 2, 18, True, rows=16))
    desk.xdotool("click", 1)
    wait_for("the window to go away", lambda: desk.poke("state") == 4, timeout=5)
    # Back by the task bar, the pointer unmoved: over the second button, which is now "設定".
    assert desk.poke("restore") == 0
    program.main_window()

    def as_expected():
        shot = desk.screenshot()
        return (icon_shown(shot, strip, px + 2, py + 4, 0, False) and icon_shown(shot, strip, px + 28, py + 2, 17, True, rows=16)
                and icon_shown(shot, strip, px + 56 + 2, py + 4, 18, False))
    wait_for("設定 lifted, minimize at rest", as_expected, timeout=5)
    time.sleep(0.5)
    assert as_expected()
    desk.key("Escape")
    assert program.wait_exit(20) == 0
