"""Start, first-run notice, frozen picture, exit and the settings file, second instance."""
import pytest

import harness
from harness import differing_pixels, wait_for


def dismiss_notice(program):
    program.notice()
    program.desk.key("Return")
    wait_for("the notice to close", lambda: program.no_notice(settle=0.2), timeout=10)


def quit_with_escape(program):
    program.desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_first_start_shows_notice_then_the_frozen_desktop(desk, program):
    picture = desk.show_picture(0)
    program.start()
    program.main_window()
    dismiss_notice(program)
    # The first-run settings show the tool panel (at the corner of no selection, top left) and the
    # magnifier beside the pointer; everything else is the picture.
    widgets = [(0, 0, 180, 40), desk.pointer_box(120)]
    assert differing_pixels(desk.screenshot(), picture, skip=widgets) == 0
    # The window shows the snapshot, not the live desktop: a new picture underneath stays unseen.
    desk.show_picture_nowait(1)
    assert differing_pixels(desk.screenshot(), picture, skip=widgets) == 0
    quit_with_escape(program)


def test_exit_writes_the_settings_and_the_next_start_has_no_notice(desk, program):
    desk.show_picture(0)
    program.start()
    dismiss_notice(program)
    quit_with_escape(program)
    data = program.settings_path.read_bytes()
    assert data[:8] == b"ver_0_87"
    # Byte for byte the first-run record, encoded here independently of the program, then the
    # capture key's block (Print Screen).
    assert data[:harness.SETTINGS_SIZE] == harness.settings_bytes(harness.win_path(program.folder))
    assert data[harness.SETTINGS_SIZE:] == harness.key_block()

    program.start()
    program.main_window()
    assert program.no_notice(settle=1.5)
    quit_with_escape(program)


@pytest.mark.parametrize("content", [b"ver_0_87" + b"\0" * 100, b"ver_0_88" + b"\0" * 560, b"", b"garbage"],
                         ids=["short", "wrong-tag", "empty", "garbage"])
def test_a_bad_settings_file_gives_the_notice_and_is_rewritten(desk, program, content):
    desk.show_picture(0)
    program.settings_path.write_bytes(content)
    program.start()
    dismiss_notice(program)
    quit_with_escape(program)
    data = program.settings_path.read_bytes()
    assert len(data) == harness.SETTINGS_SIZE + len(harness.key_block()) and data[:8] == b"ver_0_87"


def test_a_second_start_with_the_view_up_ends_with_status_0_and_the_first_keeps_running(desk, program, exe):
    desk.show_picture(0)
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder)))
    program.start()
    first = program.main_window()
    second = harness.Program(desk, exe, folder=program.folder)
    second.start()
    assert second.wait_exit(30) == 0, "the request was handed to the running one"
    assert program.running()
    assert program.no_notice(settle=0.5)
    assert [w[0] for w in desk.windows("ZELKOVAR")] == [first[0]]
    quit_with_escape(program)
