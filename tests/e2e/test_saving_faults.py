"""Saves that go wrong: the program killed in the middle of a run of saves leaves only whole images
under image names and its numbering intact, and a disk too full for the image says so in the
system's words."""
import os
import random
import re
import signal
import subprocess
import time

import pytest
from PIL import Image

import harness
from harness import wait_for
from test_hostile_folders import SAVE_FAILED, box_lines, close_box
from test_saving import save_folder, select, start

IMAGE = re.compile(r"img(\d{4})\.(bmp|png|jpg)")
LEFTOVER = re.compile(r"img(\d{4})\.(bm|pn|jp)~")
# BMP 24 bits, PNG 24 bits, JPEG: a quick write, a slow encode and one in between.
FORMATS = [0x10, 0x20, 0x31]


def check_folder(folder, size):
    """The numbers of the images in the folder; each decodes whole at the selection's size, and
    nothing else is there but a temporary file of a killed save."""
    numbers, leftovers = [], []
    for p in sorted(folder.iterdir()):
        if m := IMAGE.fullmatch(p.name):
            with Image.open(p) as image:
                image.load()
                assert image.size == size, p.name
            numbers.append(int(m[1]))
        elif LEFTOVER.fullmatch(p.name):
            leftovers.append(p.name)
        else:
            raise AssertionError(f"{p.name} in the save folder")
    return numbers, leftovers


def test_killed_during_saves_leaves_only_whole_images_and_the_numbering_goes_on(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    # Most of the screen, both corners included.
    whole_screen = [(30, 30), (200, 150), (desk.width - 31, desk.height - 31)]
    size = (desk.width - 60, desk.height - 60)
    rng = random.Random(int(os.environ.get("ZEL_KILL_SEED", "22")))
    killed_mid_write = 0
    for trial in range(6):
        # Settings from before the crashes: number 0, so each start counts the images there.
        start(desk, program, folder, sequenceNumber=0, currentFormat=FORMATS[trial % len(FORMATS)])
        select(desk, whole_screen)
        before = len(check_folder(folder, size)[0])
        keys = subprocess.Popen(["xdotool", "key", "--repeat", "200", "--delay", "15", "ctrl+s"], env=desk.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desk.procs.append(keys)
        try:
            # At least one save done, then a moment anywhere in the following ones.
            wait_for(f"a first save in run {trial}", lambda: len(check_folder(folder, size)[0]) > before)
            time.sleep(rng.uniform(0.0, 0.6))
            program.proc.send_signal(signal.SIGKILL)
            program.proc.wait(20)
        finally:
            keys.kill()
            keys.wait()
            # Killed between a press and its release, xdotool leaves Ctrl or S down, and the X
            # server then repeats them into the next start ("nothing is selected" over its picture).
            desk.xdotool("keyup", "ctrl+s")
        numbers, leftovers = check_folder(folder, size)
        assert numbers == list(range(len(numbers))), f"trial {trial}: numbers {numbers}"
        assert len(leftovers) <= 1, leftovers
        killed_mid_write += bool(leftovers)

    # The next run saves under the next number and clears what the killed ones left.
    start(desk, program, folder, sequenceNumber=0)
    select(desk, whole_screen)
    count = len(check_folder(folder, size)[0])

    def saved():
        # A key pressed before Wine gave the new window the X focus can be lost: press again.
        desk.key("ctrl+s")
        return harness.wait_quietly(lambda: len(check_folder(folder, size)[0]) > count, 2.0)
    wait_for("the save after the crashes", saved, timeout=30, interval=0)
    time.sleep(0.5)
    numbers, leftovers = check_folder(folder, size)
    assert numbers == list(range(len(numbers))), numbers
    assert not leftovers, leftovers
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert harness.read_settings(program.settings_path)["sequenceNumber"] == len(numbers)
    print(f"{count} images in 6 killed runs; {killed_mid_write} kills fell in the middle of a write")


@pytest.fixture
def small_disk(desk):
    """A file system of 64 KB with a few KB left (tmpfs, mounted here and unmounted after)."""
    mount = desk.tmp / "small"
    mount.mkdir()
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0777", "tmpfs", str(mount)],
                       capture_output=True, text=True)
    if r.returncode != 0:
        mount.rmdir()
        pytest.skip(f"a small file system cannot be mounted here: {r.stderr.strip() or 'mount failed'}")
    try:
        folder = mount / "shots"
        folder.mkdir()
        free = os.statvfs(mount).f_bavail * os.statvfs(mount).f_frsize
        (mount / "filler").write_bytes(b"\0" * (free - 6 * 1024))
        yield folder
    finally:
        subprocess.run(["umount", "-l", str(mount)], check=False)
        mount.rmdir()


def test_a_save_onto_a_nearly_full_disk_names_the_reason(desk, program, small_disk):
    desk.show_picture(0)
    free = os.statvfs(small_disk).f_bavail * os.statvfs(small_disk).f_frsize
    assert 0 < free <= 8 * 1024
    start(desk, program, small_disk, sequenceNumber=3)
    # 500 x 320 at 24 bits: far more than is left.
    select(desk, [(30, 30), (200, 150), (529, 349)])
    desk.key("ctrl+s")
    text = box_lines(desk)
    target = harness.win_path(small_disk) + "img0003.bmp"
    assert f"{SAVE_FAILED}|「{target}」 ディスクがいっぱいです。" in text, text
    close_box(desk, program)
    assert not list(small_disk.iterdir()), "the part that fitted is gone"
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert harness.read_settings(program.settings_path)["sequenceNumber"] == 3
