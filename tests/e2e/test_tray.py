"""The task-tray icon through the tray itself: Wine's stand-alone tray window (no tray manager on
the test display) shows the icon, and real clicks on it reach the program as the shell sends them,
not as a posted callback. Also the icon coming back after Explorer restarts ("TaskbarCreated"),
and the two commands of the icon's menu."""
from PIL import Image, ImageChops

import harness
from harness import differing_pixels, full_screen_shown, wait_for, window_boxes

TRAY_CLASS = "__winex11_standalone_tray"  # Wine's own tray window when no tray manager runs
SHOWN, ICONIC, HIDDEN = 0, 4, 5  # poke state


def start_hidden_in_tray(desk, program):
    """Starts in tray mode and puts the window away by a focus change; returns the other window."""
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder), trayMode=1,
                                                                 **harness.WIDGETS_OFF))
    other = desk.start_xterm()
    program.start()
    main = program.main_window()
    desk.xdotool("windowfocus", main[0])
    desk.xdotool("windowfocus", other)
    wait_for("the window to hide", lambda: desk.poke("state") == HIDDEN)
    # Only now: the full-screen window covers the tray window, and its frozen picture may show it.
    tray_icon(desk)
    return main


def icon_box(desk):
    """The screen box of the icon drawn in the tray window, or None when the tray shows none."""
    code, out = desk.poke_output("client", TRAY_CLASS)
    if code != 0:
        return None
    left, top, right, bottom = map(int, out.split())
    if right <= left or bottom <= top:
        return None
    client = desk.screenshot().crop((left, top, right, bottom))
    background = Image.new("RGB", client.size, client.getpixel((client.width - 1, client.height - 1)))
    box = ImageChops.difference(client, background).getbbox()
    return (left + box[0], top + box[1], left + box[2], top + box[3]) if box else None


def tray_icon(desk, timeout=10):
    return wait_for("the tray icon", lambda: icon_box(desk), timeout=timeout)


def click_icon(desk, button):
    left, top, right, bottom = tray_icon(desk)
    desk.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2, "click", button)


def tray_menu(desk):
    return wait_for("the tray menu", lambda: desk.popup_menu_box())


def pick_from_tray_menu(desk, index):
    """Right-clicks the icon and clicks item `index` of its menu's two equally high items."""
    click_icon(desk, 3)
    left, top, right, bottom = tray_menu(desk)
    desk.xdotool("mousemove", (left + right) // 2, top + (bottom - top) * (2 * index + 1) // 4, "click", 1)


def assert_restores_with_a_fresh_picture(desk, program, variant):
    fresh = desk.show_picture(variant)
    others = window_boxes(desk, "zel-other", "Wine System Tray")
    # A click on Wine's tray window is now and then lost under load: click again while the window
    # is still hidden (a second click on a window already back would land on it instead).
    for _ in range(3):
        click_icon(desk, 1)
        try:
            wait_for("the window to leave the tray", lambda: desk.poke("state") != HIDDEN, timeout=8.0)
            break
        except AssertionError:
            pass
    wait_for("the window to come back", lambda: full_screen_shown(desk))
    wait_for("the fresh picture", lambda: differing_pixels(desk.screenshot(), fresh, skip=others) == 0, timeout=10)


def test_a_click_on_the_tray_icon_itself_restores_the_window(desk, program):
    desk.show_picture(0)
    main = start_hidden_in_tray(desk, program)
    assert_restores_with_a_fresh_picture(desk, program, 1)
    assert desk.windows("Wine System Tray"), "the icon stays (the tray window goes with the last one)"
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_after_explorer_restarts_the_icon_comes_back_and_answers_a_click(desk, program):
    desk.show_picture(0)
    main = start_hidden_in_tray(desk, program)
    # An Explorer that ends takes every icon with it; the new one broadcasts "TaskbarCreated".
    assert desk.poke("tray-delete") == 0
    wait_for("the icon to go", lambda: icon_box(desk) is None)
    assert desk.poke("taskbar-created") == 0
    tray_icon(desk)
    assert desk.poke("state") == HIDDEN
    assert_restores_with_a_fresh_picture(desk, program, 2)
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_the_tray_menu_puts_the_window_on_the_task_bar(desk, program):
    desk.show_picture(0)
    start_hidden_in_tray(desk, program)
    pick_from_tray_menu(desk, 0)  # "タスクトレイから復帰"
    wait_for("the icon to go", lambda: icon_box(desk) is None)
    wait_for("the window on the task bar", lambda: desk.poke("state") == ICONIC)
    # The task-bar button brings it back; the run ends out of tray mode.
    assert desk.poke("restore") == 0
    main = program.main_window()
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert harness.read_settings(program.settings_path)["trayMode"] == 0


def test_the_tray_menu_ends_the_program(desk, program):
    desk.show_picture(0)
    start_hidden_in_tray(desk, program)
    pick_from_tray_menu(desk, 1)  # "終了"
    assert program.wait_exit(20) == 0
    # The file was written in tray mode, so the next run starts in it; the icon went with it (the
    # tray window goes when it has none to show).
    assert harness.read_settings(program.settings_path)["trayMode"] == 1
    wait_for("the icon to go", lambda: not desk.windows("Wine System Tray"))


def test_esc_closes_the_tray_menu_and_leaves_the_window_in_the_tray(desk, program):
    desk.show_picture(0)
    start_hidden_in_tray(desk, program)
    for _ in range(2):  # the second opening too: the first one's close leaves nothing stuck
        click_icon(desk, 3)
        left, top, right, bottom = tray_menu(desk)
        # The keyboard goes to the menu as the system gives it to a menu whose owner is in front.
        # Without a window manager Wine cannot move the X focus to a hidden window, so the menu's
        # own X window (the one under the pointer) takes it here.
        desk.xdotool("mousemove", left + 3, top + 3)
        location = dict(line.split("=", 1) for line in desk.xdotool("getmouselocation", "--shell").split())
        desk.xdotool("windowfocus", location["WINDOW"])
        desk.key("Escape")
        wait_for("the tray menu to close", lambda: not desk.popup_menu_box(), timeout=8)
        # Being put in front for its menu gives the hidden window the focus: that must not restore it.
        assert program.running() and desk.poke("state") == HIDDEN, "Esc or the menu brought the window back"
        assert icon_box(desk), "the icon went"
    pick_from_tray_menu(desk, 1)  # "終了"
    assert program.wait_exit(20) == 0
