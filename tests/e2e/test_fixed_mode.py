"""Fixed-window mode: Ctrl+F cuts the window down to the selection's ring and the tool panel, the
live desktop shows everywhere else, saves and copies take the live screen without a pixel of the
program's own, and only the minimize command leaves the mode. Files and the clipboard are decoded with Pillow."""
import io
import struct
import time

from PIL import Image, ImageChops

import desktop
import harness
from harness import differing_pixels, full_screen_shown, wait_for
from test_saving import DRAG, REGION, clipboard_image, save_folder, select, written
from test_selecting import PATTERNS

RED, WHITE = (255, 102, 102), (255, 255, 255)  # fixedFrameColor 0x6666FF and its white stripes
FLASH = (0, 176, 80)  # the ring's colour for a moment after a save or copy
FRAME_WIDTH = 2
MINIMIZE_COMMAND = 40003
# First run's buttons in fixed mode: 0, 3, 6, 11 and minimize (18); settings (17) and exit (19) go.
FIXED_BUTTONS = [0, 3, 6, 11, 18]
ICON, PITCH = 24, 28


def start(desk, program, folder, **settings):
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), saveFolder=harness.win_path(folder), resetSequenceAtStart=0,
        **{"toolPanelShown": 1, "magnifierShown": 0, **settings}))
    program.start()
    main = program.main_window()
    # The panel sits at the empty selection's corner, the top left of the screen.
    others = harness.window_boxes(desk, "zel-other") + [(0, 0, 172, 34)]
    wait_for("the frozen picture", lambda: differing_pixels(desk.screenshot(), desk.picture(0), skip=others) == 0)
    desk.xdotool("windowfocus", main[0])
    return main


def panel_box(buttons):
    """The panel at the bottom left of REGION (panelCorner 3): its buttons and the 4-pixel shadow."""
    left, bottom = REGION[0] + 1, REGION[3]
    return (left, bottom, left + PITCH * len(buttons) - 2 + 4, bottom + PITCH + 4)


def ring_pixels():
    l, t, r, b = REGION
    for y in range(t - FRAME_WIDTH, b + FRAME_WIDTH):
        for x in range(l - FRAME_WIDTH, r + FRAME_WIDTH):
            if not (l <= x < r and t <= y < b):
                yield x, y


def flash_watch(desk):
    """Watches the ring's top edge for the flash from before the action that should bring it: its
    three ticks can pass while the test still reads the file or the clipboard."""
    l, t, r, _ = REGION
    box = (l - FRAME_WIDTH, t - FRAME_WIDTH, r + FRAME_WIDTH, t)
    return desk.watch(box, lambda image: FLASH in (c for _, c in image.getcolors(1 << 16) or []))


def ring_problem(shot):
    """None when the ring is one phase of the stripes in red and white."""
    px = shot.load()
    pixels = list(ring_pixels())
    for phase in range(4):
        def want(x, y):
            return WHITE if (PATTERNS[phase][y % 8] >> (7 - x % 8)) & 1 else RED
        if all(px[x, y] == want(x, y) for x, y in pixels):
            return None
    return f"not the red and white stripes: {[(x, y, px[x, y]) for x, y in pixels[:4]]}"


def live_problem(shot, picture, panel):
    """None when everything but the ring and the panel shows `picture`."""
    l, t, r, b = REGION
    if differing_pixels(shot.crop(REGION), picture.crop(REGION)):
        return "inside the ring is not the live desktop"
    outer = (l - FRAME_WIDTH, t - FRAME_WIDTH, r + FRAME_WIDTH, b + FRAME_WIDTH)
    if differing_pixels(shot, picture, skip=[outer, panel]):
        return f"outside the ring is not the live desktop: {ImageChops.difference(shot, picture).getbbox()}"
    return ring_problem(shot)


def icons_problem(shot, buttons, box):
    """None when the panel shows exactly these buttons' icons (resting: 2 right of and 4 below each
    button's corner), taken from the icon strip the build made."""
    strip = Image.open(harness.BUILD / "resources" / "art" / "tool_strip.bmp").convert("RGB")
    for k, i in enumerate(buttons):
        x, y = box[0] + PITCH * k + 2, box[1] + 4
        drawn = shot.crop((x, y, x + ICON, y + ICON))
        if differing_pixels(drawn, strip.crop((i * ICON, 0, i * ICON + ICON, ICON))):
            return f"button {k} of the panel is not icon {i}"
    return None


def wait_until(what, problem, timeout=10.0):
    seen = [None]

    def check():
        seen[0] = problem()
        return seen[0] is None
    try:
        wait_for(what, check, timeout=timeout, interval=0.1)
    except AssertionError as e:
        raise AssertionError(f"{e}: {seen[0]}") from None


def minimize_restore_and_exit(desk, program, main):
    """Command 40003 puts the fixed window away, the task bar brings it back, Esc ends the program."""
    assert desk.poke("command", MINIMIZE_COMMAND) == 0
    wait_for("the window to go away", lambda: not full_screen_shown(desk), timeout=5)
    assert desk.poke("restore") == 0
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_fixed_mode_shows_the_live_desktop_saves_and_copies_it_and_minimize_leaves(desk, program):
    old = desk.show_picture(0)
    folder = save_folder(desk)
    # Copies would minimize afterwards, but not in fixed mode.
    start(desk, program, folder, minimizeAfterCopy=1, currentFormat=0x10, bmpDepth=0)
    select(desk, DRAG)
    desk.key("ctrl+f")
    box = panel_box(FIXED_BUTTONS)

    new = desk.show_picture(1)
    wait_until("the live desktop around the ring", lambda: live_problem(desk.screenshot(), new, box))
    shot = desk.screenshot()
    assert icons_problem(shot, FIXED_BUTTONS, box) is None, icons_problem(shot, FIXED_BUTTONS, box)
    # The grey box behind the buttons: no pixel of the desktop under the panel shows.
    assert differing_pixels(shot.crop(box), new.crop(box)) > (box[2] - box[0]) * (box[3] - box[1]) // 2

    # A copy takes what the user sees inside the ring, the live desktop, and stays put.
    flash = flash_watch(desk)
    desk.key("ctrl+c")
    _, image = clipboard_image(desk, lambda d: struct.unpack_from("<H", d, 28)[0] == 24)
    assert differing_pixels(image.convert("RGB"), new.crop(REGION)) == 0, "the copy is not the live desktop"
    assert differing_pixels(image.convert("RGB"), old.crop(REGION)) > 0
    # No label shows in fixed mode: the ring flashes instead.
    flash.wait("the ring's flash after the copy")
    time.sleep(0.5)
    assert full_screen_shown(desk), "the copy minimized in fixed mode"

    # A save grabs the live screen first: the new picture's pixels, without the ring.
    desk.key("ctrl+s")
    saved = Image.open(io.BytesIO(written(folder / "img0000.bmp"))).convert("RGB")
    assert differing_pixels(saved, new.crop(REGION)) == 0
    # The desktop changes under the ring: the next copy follows it.
    desk.show_picture_nowait(0)
    wait_until("the old desktop inside the ring", lambda: "differs" if differing_pixels(
        desk.screenshot().crop(REGION), old.crop(REGION)) else None)
    desk.key("ctrl+c")
    _, image = clipboard_image(desk, lambda d: differing_pixels(Image.open(io.BytesIO(d)).convert("RGB"), old.crop(REGION)) == 0)

    # The panel's minimize: the window gets its full rectangle back and goes away at once.
    x = box[0] + PITCH * FIXED_BUTTONS.index(18) + ICON // 2
    desk.xdotool("mousemove", x, box[1] + ICON // 2, "click", 1)
    wait_for("the window to go away", lambda: not full_screen_shown(desk), timeout=5)

    # The next restore shows the full frozen view of that moment, in the normal colours (the
    # pointer away from the panel, whose buttons then all rest).
    latest = desk.show_picture(2)
    desk.xdotool("mousemove", 900, 600)
    assert desk.poke("restore") == 0
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    wait_for("the whole frozen picture", lambda: differing_pixels(desk.screenshot(), latest, skip=[
        (REGION[0] - FRAME_WIDTH, REGION[1] - FRAME_WIDTH, REGION[2] + FRAME_WIDTH, REGION[3] + FRAME_WIDTH),
        panel_box([0, 3, 6, 11, 17, 19])]) == 0)
    shot = desk.screenshot()
    assert icons_problem(shot, [0, 3, 6, 11, 17, 19], panel_box([0, 3, 6, 11, 17, 19])) is None, "normal buttons again"
    assert shot.getpixel((REGION[0] - 1, REGION[1] + 10)) != RED
    # The live desktop changed; the frozen view does not follow it.
    desk.show_picture_nowait(0)
    time.sleep(1.0)
    assert differing_pixels(desk.screenshot().crop(REGION), latest.crop(REGION)) == 0
    desk.xdotool("windowfocus", full_screen_shown(desk)[0][0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_focus_changes_leave_the_fixed_window_and_a_save_message_does_not_swallow_the_minimize(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    other = desk.start_xterm()
    main = start(desk, program, folder)
    select(desk, DRAG)
    desk.key("ctrl+f")
    box = panel_box(FIXED_BUTTONS)
    wait_until("the ring", lambda: ring_problem(desk.screenshot()))

    # Another program takes the focus and gives it back: no minimize, no new grab.
    desk.xdotool("windowfocus", other)
    time.sleep(0.8)
    assert full_screen_shown(desk), "the focus loss minimized the fixed window"
    new = desk.show_picture(1)
    assert desk.poke("restore") == 0  # the task-bar button: activated, not restored
    time.sleep(0.8)
    others = harness.window_boxes(desk, "zel-other")
    assert differing_pixels(desk.screenshot(), new, skip=[
        (REGION[0] - FRAME_WIDTH, REGION[1] - FRAME_WIDTH, REGION[2] + FRAME_WIDTH, REGION[3] + FRAME_WIDTH), box] + others) == 0, \
        "the focus coming back covered the live desktop"

    # A save that fails shows its message; after it the minimize must still put the window away.
    folder.chmod(0o555)
    folder.rename(folder.with_name("moved"))
    desk.key("ctrl+s")
    program.notice()
    desk.key("Return")
    wait_for("the message box to close", lambda: program.no_notice(settle=0.2), timeout=10)
    assert full_screen_shown(desk), "the message box put the fixed window away"
    minimize_restore_and_exit(desk, program, main)


def test_the_panels_fix_button_leaves_minimize_alone_and_the_ring_follows_the_arrow_keys(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    # Only the three buttons fixed mode drops.
    start(desk, program, folder, panelButtons=[1 if i in (15, 17, 19) else 0 for i in range(20)])
    select(desk, DRAG)
    normal = panel_box([15, 17, 19])
    wait_until("the panel", lambda: icons_problem(desk.screenshot(), [15, 17, 19], normal))
    desk.xdotool("mousemove", normal[0] + ICON // 2, normal[1] + ICON // 2, "click", 1)

    box = panel_box([18])
    new = desk.show_picture(1)
    wait_until("the fixed window", lambda: live_problem(desk.screenshot(), new, box))
    shot = desk.screenshot()
    assert icons_problem(shot, [18], box) is None, "minimize alone"
    # Below the ring, where the normal panel's other two buttons were.
    gone = (box[2], box[1] + FRAME_WIDTH, normal[2], box[3])
    assert differing_pixels(shot.crop(gone), new.crop(gone)) == 0, "nothing of the normal panel is left"

    # Three steps right: the ring moves with the selection, the live desktop shows where it was.
    desk.xdotool("mousemove", 900, 600)
    desk.key("Right", "Right", "Right")
    moved = (REGION[0] + 3, REGION[1], REGION[2] + 3, REGION[3])

    def moved_problem():
        shot = desk.screenshot()
        px = shot.load()
        l, t, r, b = moved
        ring = [(x, y) for y in range(t - 2, b + 2) for x in range(l - 2, r + 2) if not (l <= x < r and t <= y < b)]
        if any(px[x, y] not in (RED, WHITE) for x, y in ring):
            return "the ring is not around the moved selection"
        if differing_pixels(shot.crop((REGION[0] - 2, REGION[1], REGION[0] + 1, REGION[3])),
                            new.crop((REGION[0] - 2, REGION[1], REGION[0] + 1, REGION[3]))):
            return "the old ring's left side still shows"
        return None
    wait_until("the ring around the moved selection", moved_problem)

    # A double click on the ring's right side, inside a framed box of the desktop: the box is
    # selected from the snapshot and the ring goes around it.
    box_l, box_t, box_r, box_b = desktop.BOXES[0]
    desk.xdotool("mousemove", moved[2], 200, "click", "--repeat", 2, "--delay", 80, 1)
    desk.xdotool("mousemove", 900, 600)

    def around_box():
        px = desk.screenshot().load()
        if any(px[x, box_t - 1] not in (RED, WHITE) for x in range(box_l, box_r)):
            return "no ring above the box"
        if any(px[box_r, y] not in (RED, WHITE) for y in range(box_t, box_b)):
            return "no ring right of the box"
        return None
    wait_until("the ring around the found box", around_box)
    box = (box_l + 1, box_b, box_l + 1 + PITCH - 2 + 4, box_b + PITCH + 4)

    desk.xdotool("mousemove", box[0] + ICON // 2, box[1] + ICON // 2, "click", 1)
    wait_for("the window to go away", lambda: not full_screen_shown(desk), timeout=5)
    assert desk.poke("restore") == 0
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    desk.xdotool("windowfocus", full_screen_shown(desk)[0][0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def popup_picture(desk, at):
    """Right-clicks at `at` and returns the popup's box and its picture once two looks agree."""
    desk.xdotool("mousemove", *at, "click", 3)
    box = wait_for("the popup", lambda: desk.popup_menu_box())
    seen = [None]

    def settled():
        crop = desk.screenshot().crop(box)
        same = seen[0] is not None and differing_pixels(crop, seen[0]) == 0
        seen[0] = crop
        return same
    wait_for("the popup drawn", settled)
    return box, seen[0]


def test_a_right_click_on_the_ring_opens_the_standard_popup_and_its_choices_run(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    main = start(desk, program, folder)
    select(desk, DRAG)
    desk.key("ctrl+f")
    wait_until("the ring", lambda: ring_problem(desk.screenshot()))
    on_ring = (REGION[0] - 1, 200)

    # Escape closes it and runs nothing: still fixed, still shown, nothing saved.
    box, before = popup_picture(desk, on_ring)
    assert abs(box[0] - on_ring[0]) <= 2 and abs(box[1] - on_ring[1]) <= 2, f"the popup at {box}, not at the pointer"
    desk.key("Escape")
    wait_for("the popup to close", lambda: desk.popup_menu_box() is None)
    assert program.running() and full_screen_shown(desk)
    assert not any(folder.iterdir()), "something was saved"
    # The popup covered part of the ring: it comes back, so the mode is still on.
    wait_until("the ring after the popup", lambda: ring_problem(desk.screenshot()))

    # Up from the bottom: 終了, 最小化, 選択範囲のクリア, ウィンドウを固定する, タスクトレイに入れる, 拡大表示.
    desk.xdotool("mousemove", *on_ring, "click", 3)
    wait_for("the popup", lambda: desk.popup_menu_box())
    desk.key(*["Up"] * 6, "Return")
    wait_for("the popup to close", lambda: desk.popup_menu_box() is None)
    wait_until("the ring after the choice", lambda: ring_problem(desk.screenshot()))

    # The next opening carries the new mark: only the check column of one row changed.
    box2, after = popup_picture(desk, on_ring)
    assert box2 == box
    changed = ImageChops.difference(before, after).getbbox()
    assert changed and changed[2] < 24 and changed[3] - changed[1] < 24, f"the marks did not follow: {changed}"
    desk.key("Escape")
    wait_for("the popup to close", lambda: desk.popup_menu_box() is None)
    minimize_restore_and_exit(desk, program, main)
    assert harness.read_settings(program.settings_path)["magnifierShown"] == 1, "拡大表示 was not chosen"


def ring_around_problem(shot, region):
    """None when every on-screen pixel of the ring just outside `region` is red or white."""
    px = shot.load()
    l, t, r, b = region
    for y in range(max(0, t - FRAME_WIDTH), min(harness.HEIGHT, b + FRAME_WIDTH)):
        for x in range(max(0, l - FRAME_WIDTH), min(harness.WIDTH, r + FRAME_WIDTH)):
            if not (l <= x < r and t <= y < b) and px[x, y] not in (RED, WHITE):
                return f"no ring at {x}, {y}: {px[x, y]}"
    return None


def saved_bmp(path):
    return Image.open(io.BytesIO(written(path))).convert("RGB")


def fixed_panel_box(left, top, buttons=FIXED_BUTTONS):
    return (left, top, left + PITCH * len(buttons) - 2 + 4, top + PITCH + 4)


def test_fixed_mode_captures_only_the_desktop_under_the_ring_wherever_the_ring_and_the_panel_go(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, gridSize=8, minimizeAfterCopy=1, currentFormat=0x10, bmpDepth=0)
    select(desk, DRAG)
    desk.key("ctrl+f")
    wait_until("the ring", lambda: ring_problem(desk.screenshot()))
    # The desktop changes under the ring; a save takes it, the ring and the panel lie on the screen too.
    first = desk.show_picture(1)
    desk.key("ctrl+s")
    assert differing_pixels(saved_bmp(folder / "img0000.bmp"), first.crop(REGION)) == 0

    # A double click on the ring's right side, where it crosses a framed box of the desktop: the
    # box is found in what lies under the ring, not in the ring's own stripes.
    box_l, box_t, box_r, box_b = desktop.BOXES[0]
    found = (box_l + 1, box_t + 1, box_r - 1, box_b - 1)
    desk.xdotool("mousemove", REGION[2], 200, "click", "--repeat", 2, "--delay", 80, 1)
    desk.xdotool("mousemove", 900, 600)
    wait_until("the ring around the found box", lambda: ring_around_problem(desk.screenshot(), found))

    # Five grid steps down: the selection now covers where the old ring and the old grey box were.
    desk.key(*["shift+Down"] * 5)
    moved = (found[0], found[1] + 40, found[2], found[3] + 40)
    wait_until("the ring moved down", lambda: ring_around_problem(desk.screenshot(), moved))
    second = desk.show_picture(2)
    desk.key("ctrl+c")
    _, image = clipboard_image(desk, lambda d: differing_pixels(
        Image.open(io.BytesIO(d)).convert("RGB").resize((1, 1)), second.crop(moved).resize((1, 1))) == 0)
    assert differing_pixels(image.convert("RGB"), second.crop(moved)) == 0, "the copy is not the desktop inside the ring"
    time.sleep(0.5)
    assert full_screen_shown(desk), "the copy minimized in fixed mode"
    desk.key("ctrl+s")
    assert differing_pixels(saved_bmp(folder / "img0001.bmp"), second.crop(moved)) == 0

    # Down to the screen's bottom edge: the panel would flip onto the selection; it goes above it
    # instead, and the save holds none of its icons.
    desk.key(*["shift+Down"] * 60)
    bottom = (found[0], harness.HEIGHT - (found[3] - found[1]), found[2], harness.HEIGHT)
    panel = fixed_panel_box(bottom[0] + 1, bottom[1] - PITCH - 6)
    wait_until("the panel above the selection", lambda: icons_problem(desk.screenshot(), FIXED_BUTTONS, panel))
    third = desk.show_picture(0)
    wait_until("the ring at the bottom", lambda: ring_around_problem(desk.screenshot(), bottom))
    desk.key("ctrl+s")
    assert differing_pixels(saved_bmp(folder / "img0002.bmp"), third.crop(bottom)) == 0, "the panel is in the save"
    minimize_restore_and_exit(desk, program, full_screen_shown(desk)[0])


def test_a_whole_screen_selection_in_fixed_mode_saves_the_desktop_without_the_panel(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, currentFormat=0x10, bmpDepth=0)
    # From the far corner: a press at (0, 0) would move the empty selection that sits there.
    select(desk, [(harness.WIDTH - 1, harness.HEIGHT - 1), (600, 400), (0, 0)])
    desk.key("ctrl+f")
    # No room around the selection: the panel stays where the edge rule puts it, over it.
    panel = fixed_panel_box(1, harness.HEIGHT - PITCH - 4)
    wait_until("the fixed panel", lambda: icons_problem(desk.screenshot(), FIXED_BUTTONS, panel))
    picture = desk.show_picture(1)
    desk.key("ctrl+s")
    saved = saved_bmp(folder / "img0000.bmp")
    assert saved.size == (harness.WIDTH, harness.HEIGHT)
    assert differing_pixels(saved, picture) == 0, f"not the desktop: {ImageChops.difference(saved, picture).getbbox()}"
    # The panel is back in the window's shape after the grab.
    wait_until("the panel back", lambda: icons_problem(desk.screenshot(), FIXED_BUTTONS, panel))
    minimize_restore_and_exit(desk, program, full_screen_shown(desk)[0])


def test_a_command_from_a_key_closes_the_open_menu_so_the_next_click_reaches_the_panel(desk, program):
    picture = desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, currentFormat=0x10, bmpDepth=0)
    select(desk, DRAG)
    box = panel_box(FIXED_BUTTONS)
    button = (box[0] + ICON // 2, box[1] + ICON // 2)  # "Bitmap保存", first in both modes
    # The program's own menu, opened over the panel; then Ctrl+F.
    desk.xdotool("mousemove", *button, "click", 3)
    wait_for("the menu panel", lambda: desk.screenshot().getpixel(button) == (0, 0, 0))
    desk.key("ctrl+f")
    wait_until("the fixed window without the menu", lambda: live_problem(desk.screenshot(), picture, box))
    desk.xdotool("mousemove", button[0] + 1, button[1], "click", 1)
    assert differing_pixels(saved_bmp(folder / "img0000.bmp"), picture.crop(REGION)) == 0
    assert not desk.windows("設定"), "the hidden menu's item ran"
    minimize_restore_and_exit(desk, program, full_screen_shown(desk)[0])


def test_a_save_chosen_in_the_fixed_popup_holds_the_desktop_not_the_popup(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, currentFormat=0x10, bmpDepth=0)
    select(desk, DRAG)
    desk.key("ctrl+f")
    wait_until("the ring", lambda: ring_problem(desk.screenshot()))
    picture = desk.show_picture(1)
    # The popup opens at the ring's left side, over the selection; "連番保存" is its fifth item.
    desk.xdotool("mousemove", REGION[0] - 1, 100, "click", 3)
    box = wait_for("the popup", lambda: desk.popup_menu_box())
    assert box[0] < REGION[2] and box[2] > REGION[0], "the popup does not cover the selection"
    desk.key(*["Down"] * 5, "Return")
    saved = saved_bmp(folder / "img0000.bmp")
    assert differing_pixels(saved, picture.crop(REGION)) == 0, \
        f"not the desktop: {ImageChops.difference(saved, picture.crop(REGION)).getbbox()}"
    minimize_restore_and_exit(desk, program, full_screen_shown(desk)[0])
