"""The settings dialog opened by its command (40026, what the menu sends): values typed and taken
with OK are in the settings file after exit, a JPEG quality is used by the next save at once,
Cancel and the close box change nothing, a missing folder gives the message and the program
folder, the folder browser's Cancel keeps the text. The file is read by offsets and the JPEG by
Pillow, never with the program's own code."""
import io
import struct
import time

from PIL import Image, ImageChops

import harness
from harness import wait_for
from test_saving import DRAG, select, written

SETTINGS_COMMAND = 40026
# Rectangles of the fields in dialog units (left, top, width, height), as the template has them.
FIELDS = {"quality1": (245, 185, 30, 12), "grid": (375, 103, 30, 12), "side": (375, 20, 30, 12), "number": (265, 20, 30, 12),
          "digits": (265, 37, 30, 12), "name": (265, 55, 30, 12), "folder": (245, 74, 40, 12),
          "browse": (285, 74, 10, 11), "reset": (200, 120, 95, 10),
          "button0": (10, 20, 91, 10), "button1": (10, 35, 86, 10),
          "key": (65, 241, 120, 12), "no key": (190, 242, 30, 10), "ok": (360, 220, 50, 14)}
# The template's height in dialog units: 239, and the capture key's row below.
DIALOG_HEIGHT = 259
# Wine's frame around a dialog's client area: borders and caption, in pixels.
FRAME_SIDE, FRAME_TOP = 3, 22


def start(desk, program, **settings):
    # The whole file this version writes: the record, then the capture key's block.
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), resetSequenceAtStart=0, **settings) + harness.key_block())
    program.start()
    program.main_window()
    return program.settings_path.read_bytes()


def open_dialog(desk, program):
    assert desk.poke("command", SETTINGS_COMMAND) == 0
    return desk.dialog("設定")


def click(desk, dialog, field):
    """Clicks the middle of a control; dialog units scale with the dialog's size on the screen."""
    _, x, y, w, h = dialog
    left, top, width, height = FIELDS[field]
    sx = (w - 2 * FRAME_SIDE) / 414
    sy = (h - FRAME_TOP - FRAME_SIDE) / DIALOG_HEIGHT
    desk.xdotool("mousemove", round(x + FRAME_SIDE + (left + width / 2) * sx),
                 round(y + FRAME_TOP + (top + height / 2) * sy), "click", 1)


def type_into(desk, dialog, field, text):
    click(desk, dialog, field)
    desk.key("End", "shift+Home")
    desk.xdotool("type", "--delay", "20", text)


def closed(desk):
    return wait_for("the dialog to close", lambda: not desk.windows("設定"))


def exit_program(desk, program):
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def field_text(data, offset, size):
    return data[offset:offset + size].split(b"\0", 1)[0]


def test_values_taken_with_ok_are_in_the_file_after_exit(desk, program):
    start(desk, program)
    dialog = open_dialog(desk, program)
    _, x, y, w, h = dialog
    # In the middle of the screen it belongs to, not at its corner.
    assert abs(x + w // 2 - harness.WIDTH // 2) <= 4 and abs(y + h // 2 - harness.HEIGHT // 2) <= 4, dialog

    def dark_pixels():
        shot = desk.screenshot().crop((x, y, x + w, y + h)).convert("L")
        return sum(1 for v in shot.getdata() if v < 80)
    # A busy machine may still be painting the controls when the dialog has the focus.
    wait_for("the dialog's texts drawn", lambda: dark_pixels() > 500, timeout=10)
    for field, text in (("grid", "100"), ("side", "24"), ("number", "150"), ("digits", "2"), ("name", "shot")):
        type_into(desk, dialog, field, text)
    desk.key("Return")  # the default button, OK
    closed(desk)
    exit_program(desk, program)

    data = program.settings_path.read_bytes()
    s = harness.read_settings(program.settings_path)
    assert s["gridSize"] == 100, "100 accepted although the label reads 2-99"
    assert s["magnifierRadius"] == 11, "side 24 becomes 23"
    assert s["sequenceDigits"] == 2
    assert s["sequenceNumber"] == 99, "150 limited to the last number two digits hold"
    assert field_text(data, 116, 101) == b"shot"
    assert field_text(data, 217, 260) == harness.win_path(program.folder).encode("cp932")


def test_the_typed_number_survives_ok_with_reset_at_start_checked_and_the_next_save_uses_it(desk, program):
    desk.show_picture(0)
    folder = desk.tmp / "shots"
    folder.mkdir()
    # "起動時に連番をリセット" on: the 5 of the file is 0 once the program runs, and stays on.
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), sequenceNumber=5, resetSequenceAtStart=1, saveFolder=harness.win_path(folder),
        **harness.WIDGETS_OFF))
    program.start()
    program.main_window()
    dialog = open_dialog(desk, program)
    type_into(desk, dialog, "number", "7")
    desk.key("Return")
    closed(desk)
    select(desk, DRAG)
    desk.key("ctrl+s")
    written(folder / "img0007.bmp")
    exit_program(desk, program)
    s = harness.read_settings(program.settings_path)
    assert (s["resetSequenceAtStart"], s["sequenceNumber"]) == (1, 8), "OK threw the typed number away"


def test_a_quality_taken_with_ok_is_used_by_the_next_save(desk, program):
    desk.show_picture(0)
    folder = desk.tmp / "shots"
    folder.mkdir()
    start(desk, program, saveFolder=harness.win_path(folder))
    dialog = open_dialog(desk, program)
    type_into(desk, dialog, "quality1", "100")  # 標準, the remembered JPEG slot
    desk.key("Return")
    closed(desk)
    select(desk, DRAG)
    desk.key("ctrl+j")
    tables = Image.open(io.BytesIO(written(folder / "img0000.jpg"))).quantization
    assert tables and all(set(table) == {1} for table in tables.values()), "quality 100 divides by 1"
    exit_program(desk, program)
    assert struct.unpack_from("<4i", program.settings_path.read_bytes(), 72) == (80, 100, 40, 20)


def test_cancel_and_the_close_box_change_nothing(desk, program):
    before = start(desk, program)
    for leave in ("Escape", "alt+F4", "Return"):
        dialog = open_dialog(desk, program)
        type_into(desk, dialog, "grid", "50")
        type_into(desk, dialog, "name", "other" if leave != "Return" else "img")
        desk.key(leave)
        closed(desk)
    exit_program(desk, program)
    # Only the last run, left with OK, changed the grid: the typing reached the dialog each time.
    after = program.settings_path.read_bytes()
    assert harness.read_settings(program.settings_path)["gridSize"] == 50
    assert after[:24] + after[28:] == before[:24] + before[28:]


def test_a_missing_folder_gives_the_message_and_the_program_folder(desk, program):
    start(desk, program)
    dialog = open_dialog(desk, program)
    missing = harness.win_path(desk.tmp) + "no_such_folder"
    type_into(desk, dialog, "folder", missing)
    desk.key("Return")
    closed(desk)
    program.notice()  # the message box, captioned "ZELKOVAR"
    desk.key("Return")
    assert program.no_notice()
    exit_program(desk, program)
    data = program.settings_path.read_bytes()
    assert field_text(data, 217, 260) == harness.win_path(program.folder).encode("cp932")


def test_the_folder_browsers_cancel_keeps_the_folder_text(desk, program):
    before = start(desk, program)
    dialog = open_dialog(desk, program)
    known = {w[0] for w in desk.windows(".*")}
    click(desk, dialog, "browse")
    browser = wait_for("the folder browser", lambda: [w for w in desk.windows(".*")
                                                    if w[0] not in known and w[0] != dialog[0]])
    assert browser
    desk.key("Escape")
    wait_for("the browser to close", lambda: not [w for w in desk.windows(".*") if w[0] == browser[0][0]])
    # Into a field (Return on the "..." button would open the browser again), then OK.
    click(desk, dialog, "name")
    desk.key("Return")
    closed(desk)
    exit_program(desk, program)
    assert program.settings_path.read_bytes() == before


def test_the_panel_and_the_magnifier_taken_with_ok_show_at_once_from_the_menu_and_from_the_panels_button(desk, program):
    from test_fixed_mode import ICON, PITCH, icons_problem, panel_box

    def panel_shows(buttons):
        desk.xdotool("mousemove", 900, 500)  # no button lifted under the pointer
        wait_for(f"the panel with buttons {buttons}", lambda: icons_problem(desk.screenshot(), buttons, panel_box(buttons)) is None,
                 timeout=10)

    def magnifier_width():
        """Width of what covers the desktop picture right of the selection, where the pointer is."""
        area = (600, 200, 1280, 800)
        time.sleep(0.6)
        return ImageChops.difference(desk.screenshot().crop(area), picture.crop(area)).getbbox()

    picture = desk.show_picture(0)
    start(desk, program, toolPanelShown=1, magnifierShown=1, magnification=3, magnifierRadius=12)
    select(desk, DRAG)
    panel_shows([0, 3, 6, 11, 17, 19])
    before = magnifier_width()

    # The command the menu sends: one button more, and a magnifier of side 41 instead of 25.
    dialog = open_dialog(desk, program)
    click(desk, dialog, "button1")
    type_into(desk, dialog, "side", "41")
    desk.key("Return")
    closed(desk)
    panel_shows([0, 1, 3, 6, 11, 17, 19])
    after = magnifier_width()
    assert before and after
    assert (after[2] - after[0]) - (before[2] - before[0]) == (41 - 25) * 3, (before, after)

    # The panel's own "設定", the sixth button now: one button less.
    box = panel_box([0, 1, 3, 6, 11, 17, 19])
    desk.xdotool("mousemove", box[0] + PITCH * 5 + ICON // 2, box[1] + ICON // 2, "click", 1)
    dialog = desk.dialog("設定")
    click(desk, dialog, "button0")
    desk.key("Return")
    closed(desk)
    panel_shows([1, 3, 6, 11, 17, 19])

    exit_program(desk, program)
    flags = struct.unpack_from("<20i", program.settings_path.read_bytes(), 484)
    assert [i for i, on in enumerate(flags) if on] == [1, 3, 6, 11, 17, 19]
    assert harness.read_settings(program.settings_path)["magnifierRadius"] == 20
