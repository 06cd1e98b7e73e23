"""Putting the window away on focus loss and bringing it back with a fresh picture."""
import time

import harness
from harness import differing_pixels, full_screen_shown, wait_for, window_boxes


def start_without_notice(desk, program, **settings):
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder),
                                                             **{**harness.WIDGETS_OFF, **settings}))
    program.start()
    return program.main_window()


def test_focus_loss_minimizes_and_focus_back_restores_with_a_fresh_picture(desk, program):
    desk.show_picture(0)
    other = desk.start_xterm()
    main = start_without_notice(desk, program)
    # Focus moves between X windows only from a window that has it.
    desk.xdotool("windowfocus", main[0])
    desk.xdotool("windowfocus", other)
    wait_for("the window to go away", lambda: not full_screen_shown(desk))

    fresh = desk.show_picture(1)
    _, ox, oy, ow, oh = desk.windows("zel-other")[0]
    # The task-bar button: restore and activate.
    assert desk.poke("restore") == 0
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    # The snapshot is the desktop of that moment: the new picture (and the other window on it,
    # with its border).
    wait_for("the fresh picture", lambda: differing_pixels(desk.screenshot(), fresh, skip=(ox - 2, oy - 2, ox + ow + 2, oy + oh + 2)) == 0,
             timeout=10)
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_in_tray_mode_focus_loss_hides_and_a_tray_click_restores(desk, program):
    desk.show_picture(0)
    other = desk.start_xterm()
    main = start_without_notice(desk, program, trayMode=1)
    wait_for("the tray icon", lambda: desk.windows("Wine System Tray") or desk.xdotool(
        "search", "--name", "Wine System Tray", check=False).strip(), timeout=10)
    desk.xdotool("windowfocus", main[0])
    desk.xdotool("windowfocus", other)
    # Hidden, not iconic: no window of the program is mapped at all.
    wait_for("the window to hide", lambda: not desk.windows("ZELKOVAR"))

    fresh = desk.show_picture(2)
    others = window_boxes(desk, "zel-other", "Wine System Tray")
    assert desk.poke("tray", 0x202) == 0  # WM_LBUTTONUP on the icon
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    wait_for("the fresh picture", lambda: differing_pixels(desk.screenshot(), fresh, skip=others) == 0,
             timeout=10)
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    # The run ended in tray mode, so the next one starts in it too.
    assert harness.read_settings(program.settings_path)["trayMode"] == 1


def test_focus_lost_while_a_delayed_minimize_waits_leaves_the_next_restore_alone(desk, program):
    desk.show_picture(0)
    other = desk.start_xterm()
    main = start_without_notice(desk, program, autoSelectOnDoubleClick=1)
    desk.xdotool("windowfocus", main[0])
    wait_for("the window", lambda: full_screen_shown(desk))
    # A single click outside waits 300 ms for a second one; the focus goes elsewhere before that.
    desk.xdotool("mousemove", 200, 740, "click", 1, "windowfocus", other)
    wait_for("the window to go away", lambda: not full_screen_shown(desk))
    time.sleep(0.6)  # the delay runs out while the window is put away

    assert desk.poke("restore") == 0
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    # The idle tick runs again: a delayed call kept from before would put the window away now.
    time.sleep(1.5)
    assert full_screen_shown(desk), "the restored window was put away again"
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0
