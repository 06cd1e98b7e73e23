"""Folders and files that refuse the program's writes: a save that fails says which file and why
in the system's Japanese words, under string 3's text; settings that cannot be written at exit are
reported once, naming the file and the reason, and the program still ends normally. Nothing that
was there is lost."""
import pytest

import harness
from harness import wait_for
from test_saving import DRAG, save_folder, select, start

SAVE_FAILED = "イメージの保存に失敗しました．"
SETTINGS_NOT_WRITTEN = "設定ファイルを書き込めませんでした．|今回の設定は次回の起動に引き継がれません．"


def box_lines(desk):
    """The texts of the ZELKOVAR message box once it is there ("|" for its line breaks)."""
    def read():
        code, out = desk.poke_output("box")
        return out.splitlines() if code == 0 and out.strip() else None
    return wait_for("the message box", read, timeout=20)


def close_box(desk, program):
    desk.key("Return")
    wait_for("the message box to close", lambda: desk.poke_output("box")[0] == 2, timeout=10)


def deny_by_folder(folder):
    """An image is being replaced, and its temporary file has the name of a folder: the system
    refuses to open it."""
    (folder / "img0000.bmp").write_bytes(b"old image")
    (folder / "img0000.bm~").mkdir()
    return "アクセスが拒否されました。"


def folder_became_file(folder):
    """The save folder was taken away after start and a file has its name now."""
    for p in folder.iterdir():
        p.rmdir()
    folder.rmdir()
    folder.write_bytes(b"not a folder")
    return "パスが見つかりません。"


@pytest.mark.parametrize("make_hostile", [deny_by_folder, folder_became_file])
def test_a_failed_save_names_the_file_and_the_systems_reason(desk, program, make_hostile):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, sequenceNumber=0, overwriteExisting=1)
    select(desk, DRAG)
    target = harness.win_path(folder) + "img0000.bmp"
    reason = make_hostile(folder)
    desk.key("ctrl+s")
    text = box_lines(desk)
    assert f"{SAVE_FAILED}|「{target}」 {reason}" in text, text
    if folder.is_dir():
        assert (folder / "img0000.bmp").read_bytes() == b"old image", "the image being replaced stays"
    close_box(desk, program)
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert harness.read_settings(program.settings_path)["sequenceNumber"] == 0, "the number stays for the retry"


def test_a_path_too_long_for_the_system_is_named_with_the_reason(desk, program):
    desk.show_picture(0)
    # The folder fits a path; the folder with the file's name does not.
    folder = desk.tmp / "shots"
    win = harness.win_path(desk.tmp)
    deep = folder / ("d" * (250 - len(win) - len("shots\\") - 1))
    deep.mkdir(parents=True)
    start(desk, program, deep, sequenceNumber=0)
    select(desk, DRAG)
    desk.key("ctrl+s")
    text = box_lines(desk)
    assert f"{SAVE_FAILED}|「{harness.win_path(deep)}img0000.bmp」 ファイル名が長すぎます。" in text, text
    close_box(desk, program)
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert not list(deep.iterdir())


def test_settings_that_cannot_be_written_at_exit_are_reported_once_and_the_program_ends(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, sequenceNumber=7)
    before = program.settings_path.read_bytes()
    # As in a program folder the user may not write to (root writes to read-only folders anyway,
    # so the settings file's temporary name is taken by a folder instead).
    temporary = program.folder / "zel_setting.bi~"
    temporary.mkdir()
    select(desk, DRAG)
    desk.key("ctrl+s")
    wait_for("the saved file", lambda: (folder / "img0007.bmp").exists())
    desk.key("Escape")
    text = box_lines(desk)
    assert f"{SETTINGS_NOT_WRITTEN}|「{harness.win_path(program.folder)}zel_setting.bin」 アクセスが拒否されました。" \
        in text, text
    close_box(desk, program)
    assert program.wait_exit(20) == 0
    assert program.settings_path.read_bytes() == before, "the old settings file is kept as it was"
    assert temporary.is_dir() and not list(temporary.iterdir())



@pytest.mark.parametrize("name", ["..\\esc", "sub/esc", "C:esc"])
def test_a_sequence_name_that_would_leave_the_save_folder_is_refused_with_the_reason(desk, program, name):
    desk.show_picture(0)
    folder = save_folder(desk)
    (folder / "sub").mkdir()
    start(desk, program, folder, sequenceNumber=3, sequenceName=name)
    select(desk, DRAG)
    desk.key("ctrl+s")
    text = box_lines(desk)
    line = next((t for t in text if t.startswith(SAVE_FAILED + "|")), None)
    assert line, text
    assert line.startswith(f"{SAVE_FAILED}|「{harness.win_path(folder)}{name}」 ") and len(line.split("」 ", 1)[1]) > 2, \
        f"no file or reason: {line}"
    close_box(desk, program)
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    written = [p for p in desk.tmp.rglob("esc*") if p.is_file()] + list((program.folder).glob("*esc*"))
    assert not written, f"written outside the save folder: {written}"
    assert harness.read_settings(program.settings_path)["sequenceNumber"] == 3
