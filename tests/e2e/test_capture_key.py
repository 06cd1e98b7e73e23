"""The capture key (Print Screen unless the settings say otherwise) and a second start.

Wine 8 delivers a hot key when the key reaches any Wine window, not an X program outside Wine:
the key is pressed in another Wine program's window (poke's), with the pointer over it and the X
focus on it. The settings file is read and written here without the program's own code."""
import io
import struct
import subprocess
import time

import pytest
from PIL import Image

import harness
from harness import differing_pixels, full_screen_shown, wait_for, window_boxes
from test_fixed_mode import FIXED_BUTTONS, FRAME_WIDTH, flash_watch, panel_box, ring_problem, wait_until
from test_saving import DRAG, REGION, save_folder, select, written

PRINT_SCREEN = 0x2C
MOD_CONTROL, MOD_SHIFT = 0x2, 0x4
ICONIC, HIDDEN = 4, 5  # poke state
OTHER = "zel-other"


def settings(program, **fields):
    return harness.settings_bytes(harness.win_path(program.folder), **{**harness.WIDGETS_OFF, **fields})


def other_program(desk, x=760, y=560):
    """Another program's small Wine window, which takes the foreground."""
    p = subprocess.Popen(["wine", desk.poke_exe, "window", OTHER, str(x), str(y)], env=desk.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(p)
    return wait_for("the other program's window", lambda: desk.windows(OTHER))[0]


def focus(desk, window):
    """Pointer over the window and the X focus on it: X keys go to the window under the pointer."""
    wid, x, y, w, h = window
    desk.xdotool("mousemove", x + w // 2, y + h // 2)
    desk.xdotool("windowfocus", wid)


def press_in(desk, window, key="Print"):
    focus(desk, window)
    desk.key(key)


def foreground(desk):
    return desk.poke_output("foreground")[1].strip()


def put_away(desk, main, other):
    """The other program takes the focus: the full-screen view goes away (it may already be: the
    other window took the foreground when it came)."""
    desk.xdotool("windowfocus", main[0], check=False)
    focus(desk, other)
    wait_for("the window to go away", lambda: desk.poke("state") in (ICONIC, HIDDEN))


def expect_back_with(desk, picture):
    wait_for("the full-screen view", lambda: full_screen_shown(desk), timeout=10)
    # The other windows were on the screen the picture was taken of.
    others = window_boxes(desk, OTHER, "Wine System Tray")
    wait_for("the fresh picture", lambda: differing_pixels(desk.screenshot(), picture, skip=others) == 0, timeout=10)
    # In front, as after a click on its task-bar button (Wine leaves the X focus where it was).
    wait_for("the program in front", lambda: foreground(desk) == "CORE|ZELKOVAR", timeout=5)


def quit_with_escape(desk, program):
    desk.xdotool("mousemove", 640, 300)
    desk.xdotool("windowfocus", full_screen_shown(desk)[0][0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def hold_key(desk, vk, modifiers=0):
    """Another process holds the hot key, as the screen capture of Windows 11 holds Print Screen."""
    p = subprocess.Popen(["wine", desk.poke_exe, "hold", str(vk), str(modifiers)], env=desk.env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    desk.procs.append(p)
    assert p.stdout.readline().strip() == "held"
    return p


def box_lines(desk):
    """The message box's texts, a line a control ("|" for a line break in one)."""
    def read():
        code, out = desk.poke_output("box")
        return out if code == 0 and out.strip() else None
    return wait_for("the message box", read)


@pytest.mark.parametrize("tray", [0, 1], ids=["task-bar", "tray"])
def test_put_away_the_key_in_another_program_brings_the_view_back_with_a_fresh_picture(desk, program, tray):
    desk.show_picture(0)
    program.settings_path.write_bytes(settings(program, trayMode=tray))
    program.start()
    main = program.main_window()
    other = other_program(desk)
    put_away(desk, main, other)
    fresh = desk.show_picture(1)
    press_in(desk, other)
    expect_back_with(desk, fresh)
    quit_with_escape(desk, program)


def test_with_the_view_up_the_key_does_nothing(desk, program):
    shown = desk.show_picture(0)
    program.settings_path.write_bytes(settings(program))
    program.start()
    main = program.main_window()
    wait_for("the frozen picture", lambda: differing_pixels(desk.screenshot(), shown) == 0)
    desk.xdotool("windowfocus", main[0])
    desk.show_picture_nowait(1)
    desk.xdotool("mousemove", 640, 300)
    desk.key("Print")
    time.sleep(1.0)
    assert full_screen_shown(desk)
    assert differing_pixels(desk.screenshot(), shown) == 0, "the key grabbed the screen again"
    quit_with_escape(desk, program)


def start_fixed(desk, program, folder, **fields):
    """The program started with its panel and without the magnifier, the region selected and fixed."""
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), saveFolder=harness.win_path(folder), toolPanelShown=1, magnifierShown=0,
        **fields))
    program.start()
    desk.xdotool("windowfocus", program.main_window()[0])
    select(desk, DRAG)
    desk.key("ctrl+f")
    wait_until("the ring", lambda: ring_problem(desk.screenshot()))


def test_in_fixed_mode_the_key_saves_the_live_region_and_leaves_the_focus_with_the_other_program(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start_fixed(desk, program, folder, resetSequenceAtStart=0, currentFormat=0x10, bmpDepth=0)

    other = other_program(desk)
    focus(desk, other)
    wait_for("the other program in front", lambda: foreground(desk) == f"zel-other-class|{OTHER}", timeout=10)
    live = desk.show_picture(1)
    flash = flash_watch(desk)
    press_in(desk, other)
    saved = Image.open(io.BytesIO(written(folder / "img0000.bmp"))).convert("RGB")
    assert differing_pixels(saved, live.crop(REGION)) == 0, "not the live screen inside the ring"
    flash.wait("the ring's flash")
    assert foreground(desk) == f"zel-other-class|{OTHER}", "the save took the focus"
    # The flash ends; the ring and the panel stay over the live desktop.
    wait_until("the red and white ring again", lambda: ring_problem(desk.screenshot()))
    assert full_screen_shown(desk)

    # Again, with another picture: the next number.
    newer = desk.show_picture(2)
    press_in(desk, other)
    saved = Image.open(io.BytesIO(written(folder / "img0001.bmp"))).convert("RGB")
    assert differing_pixels(saved, newer.crop(REGION)) == 0
    assert foreground(desk) == f"zel-other-class|{OTHER}"
    # The panel still works: its minimize leaves the mode.
    box = panel_box(FIXED_BUTTONS)
    x = box[0] + 28 * FIXED_BUTTONS.index(18) + 12
    desk.xdotool("mousemove", x, box[1] + 12, "click", 1)
    wait_for("the window to go away", lambda: desk.poke("state") in (ICONIC, HIDDEN), timeout=5)


@pytest.mark.parametrize("first_run", [False, True], ids=["settings-file", "first-run"])
def test_a_key_held_by_another_program_is_told_once_at_start_and_the_program_runs(desk, program, first_run):
    desk.show_picture(0)
    hold_key(desk, PRINT_SCREEN)
    if not first_run:
        program.settings_path.write_bytes(settings(program))
    program.start()
    program.main_window()
    program.notice()
    text = box_lines(desk)
    assert "キャプチャキー「Print Screen」を登録できませんでした．" in text, text
    assert "他のプログラムがこのキーを使っています．" in text, text
    assert "Print Screen キーを使用して画面キャプチャを開く" in text, text
    assert "「設定...」の「キャプチャキー」" in text, text
    assert ("初回起動か" in text) == first_run, "one box, the first-run notice in it when due"
    desk.key("Return")
    wait_for("the box to close", lambda: program.no_notice(settle=0.2), timeout=10)
    assert program.no_notice(settle=1.0), "told once"
    assert program.running() and full_screen_shown(desk)
    quit_with_escape(desk, program)
    # The key stays chosen: the other program may be gone at the next start.
    assert program.settings_path.read_bytes()[harness.SETTINGS_SIZE:] == harness.key_block(PRINT_SCREEN, 0)


DAMAGED = [
    ("568-bytes", b"", "Print"),
    ("length-past-the-end", b"ckey" + struct.pack("<III", 100, ord("Z"), MOD_CONTROL), "Print"),
    ("wrong-length", b"ckey" + struct.pack("<IIII", 12, ord("Z"), MOD_CONTROL, 0), "Print"),
    ("a-modifier-key", harness.key_block(0x10, MOD_CONTROL), "Print"),
    ("unknown-block-then-key", b"xtra" + struct.pack("<I", 2) + b"ab" + harness.key_block(ord("Z"), MOD_CONTROL | MOD_SHIFT),
     "ctrl+shift+z"),
]


@pytest.mark.parametrize("after, key", [(a, k) for _, a, k in DAMAGED], ids=[n for n, _, _ in DAMAGED])
def test_the_key_from_the_file_or_print_screen_and_the_rest_of_the_record_kept(desk, program, after, key):
    desk.show_picture(0)
    record = settings(program, sequenceNumber=7, gridSize=16, resetSequenceAtStart=0)
    program.settings_path.write_bytes(record + after)
    program.start()
    main = program.main_window()
    assert program.no_notice(settle=0.5), "the record was taken: no first-run notice"
    other = other_program(desk)
    put_away(desk, main, other)
    if key != "Print":
        # Print Screen is not the key then.
        press_in(desk, other, "Print")
        time.sleep(1.0)
        assert desk.poke("state") in (ICONIC, HIDDEN)
    fresh = desk.show_picture(1)
    press_in(desk, other, key)
    expect_back_with(desk, fresh)
    quit_with_escape(desk, program)
    data = program.settings_path.read_bytes()
    # The record as it was, byte for byte: a reader of the first 568 bytes reads it as before.
    assert data[:harness.SETTINGS_SIZE] == record
    assert harness.read_settings(program.settings_path)["sequenceNumber"] == 7
    expected = harness.key_block(ord("Z"), MOD_CONTROL | MOD_SHIFT) if key != "Print" else harness.key_block()
    assert data[harness.SETTINGS_SIZE:] == expected


def start_second(desk, program, exe):
    second = harness.Program(desk, exe, folder=program.folder)
    second.start()
    assert second.wait_exit(30) == 0
    return second


def test_a_second_start_brings_the_running_one_back_and_ends_with_status_0(desk, program, exe):
    desk.show_picture(0)
    program.settings_path.write_bytes(settings(program))
    program.start()
    main = program.main_window()
    other = other_program(desk)
    put_away(desk, main, other)
    fresh = desk.show_picture(1)
    start_second(desk, program, exe)
    expect_back_with(desk, fresh)
    assert [w[0] for w in desk.windows("ZELKOVAR")] == [main[0]], "one window, the first one's"
    # With the view up a second start changes nothing.
    desk.show_picture_nowait(2)
    start_second(desk, program, exe)
    time.sleep(0.5)
    others = window_boxes(desk, OTHER)
    assert differing_pixels(desk.screenshot(), fresh, skip=others) == 0
    quit_with_escape(desk, program)


def test_a_second_start_leaves_the_fixed_window_alone(desk, program, exe):
    desk.show_picture(0)
    folder = save_folder(desk)
    start_fixed(desk, program, folder)
    live = desk.show_picture(1)
    start_second(desk, program, exe)
    time.sleep(0.8)
    outer = (REGION[0] - FRAME_WIDTH, REGION[1] - FRAME_WIDTH, REGION[2] + FRAME_WIDTH, REGION[3] + FRAME_WIDTH)
    assert differing_pixels(desk.screenshot(), live, skip=[outer, panel_box(FIXED_BUTTONS)]) == 0, \
        "the fixed window covered the live desktop"
    assert not list(folder.iterdir()), "a second start saved"
    assert program.running()


def choose_key(desk, program, key=None, no_key=False, before_ok=None):
    """In the settings dialog: the capture key typed into its control (or "なし" clicked), then OK
    (Return would be taken by the hot-key control as the key)."""
    from test_settings_dialog import click, open_dialog
    dialog = open_dialog(desk, program)
    if no_key:
        click(desk, dialog, "no key")
    else:
        click(desk, dialog, "key")
        desk.key(key)
    if before_ok:
        before_ok()
    click(desk, dialog, "ok")
    return dialog


def test_a_key_chosen_in_the_dialog_replaces_the_old_one_and_a_refused_one_keeps_it(desk, program):
    desk.show_picture(0)
    program.settings_path.write_bytes(settings(program))
    program.start()
    main = program.main_window()

    # A key another program takes before OK (once held, the key no longer reaches the control):
    # the dialog says so, shows the old key again and stays open.
    choose_key(desk, program, "ctrl+shift+x", before_ok=lambda: hold_key(desk, ord("X"), MOD_CONTROL | MOD_SHIFT))
    text = box_lines(desk)
    assert "キャプチャキー「Ctrl+Shift+X」を登録できませんでした．" in text, text
    assert "他のプログラムがこのキーを使っています．" in text, text
    assert "キャプチャキーは「Print Screen」のままです．" in text, text
    desk.key("Return")
    wait_for("the message box to close", lambda: desk.poke_output("box")[0] == 2, timeout=10)
    assert desk.windows("設定"), "the dialog stays open"
    from test_settings_dialog import click, closed
    click(desk, desk.dialog("設定"), "ok")
    closed(desk)

    # Print Screen still works.
    other = other_program(desk)
    put_away(desk, main, other)
    press_in(desk, other, "Print")
    expect_back_with(desk, desk.picture(0))

    # Ctrl+Shift+Z: the old key does nothing any more, the new one works.
    desk.xdotool("windowfocus", main[0])
    choose_key(desk, program, "ctrl+shift+z")
    from test_settings_dialog import closed
    closed(desk)
    put_away(desk, main, other)
    press_in(desk, other, "Print")
    time.sleep(1.0)
    assert desk.poke("state") in (ICONIC, HIDDEN), "the old key still brought the window back"
    fresh = desk.show_picture(1)
    press_in(desk, other, "ctrl+shift+z")
    expect_back_with(desk, fresh)
    quit_with_escape(desk, program)
    data = program.settings_path.read_bytes()
    assert data[harness.SETTINGS_SIZE:] == harness.key_block(ord("Z"), MOD_CONTROL | MOD_SHIFT)
    assert data[:harness.SETTINGS_SIZE] == settings(program), "the rest of the record as it was"


def test_no_key_chosen_in_the_dialog_frees_print_screen(desk, program):
    desk.show_picture(0)
    program.settings_path.write_bytes(settings(program))
    program.start()
    main = program.main_window()
    choose_key(desk, program, no_key=True)
    from test_settings_dialog import closed
    closed(desk)
    other = other_program(desk)
    put_away(desk, main, other)
    press_in(desk, other, "Print")
    time.sleep(1.0)
    assert desk.poke("state") in (ICONIC, HIDDEN)
    # Another program can have it now.
    hold_key(desk, PRINT_SCREEN)
    assert desk.poke("restore") == 0
    wait_for("the full-screen view", lambda: full_screen_shown(desk))
    quit_with_escape(desk, program)
    assert program.settings_path.read_bytes()[harness.SETTINGS_SIZE:] == harness.key_block(0, 0)
