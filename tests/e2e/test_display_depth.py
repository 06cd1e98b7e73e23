"""On a 16-bit display (5-6-5, and 5-5-5) the frozen view is the desktop exactly, pixel for pixel,
and a save holds the same colours. (Wine makes a 16-bit compatible bitmap 5-5-5; painting through one lost
green's lowest bit, up to 4 levels of green.) Screens are compared as the X server holds them,
read by ImageMagick's import."""
import io
import time

import pytest
from PIL import Image, ImageChops

import harness
from harness import differing_pixels, wait_for
from test_saving import DRAG, REGION, save_folder, select, start, written


@pytest.fixture(params=[16, 15])
def low_depth_desk(request):
    d = harness.Desk(poke=request.config.getoption("--poke"), depth=request.param)
    try:
        yield d
    finally:
        d.close()


def settled_screen(desk):
    """The screen once two screenshots a moment apart agree."""
    last = [None]

    def same():
        shot = desk.screenshot()
        done = last[0] is not None and not ImageChops.difference(shot, last[0]).getbbox()
        last[0] = shot
        return shot if done else None
    return wait_for("the screen to settle", same, interval=0.3)


def to_565(image):
    """The 5-6-5 value of every pixel, as a list."""
    return [(r >> 3, g >> 2, b >> 3) for r, g, b in image.convert("RGB").getdata()]


def test_the_frozen_view_and_a_save_on_a_16_bit_display_are_the_desktop_exactly(low_depth_desk, exe):
    desk = low_depth_desk
    desk.show_picture_nowait(0)
    wait_for("the picture on the root", lambda: desk.screenshot().getpixel((1150, 650)) != (0, 0, 0))
    desktop = settled_screen(desk)
    # The picture's gradients in 5-6-5: (nearly) every level of green is on the screen, odd ones too.
    if desk.depth == 16:
        assert len({g for _, g, _ in to_565(desktop)}) >= 60
    program = harness.Program(desk, exe)
    folder = save_folder(desk)
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), saveFolder=harness.win_path(folder), resetSequenceAtStart=0,
        **harness.WIDGETS_OFF))
    program.start()
    program.main_window()
    time.sleep(0.5)
    view = settled_screen(desk)
    assert differing_pixels(view, desktop) == 0, "the frozen view shows other colours than the desktop"

    select(desk, DRAG)
    desk.key("ctrl+s")
    saved = Image.open(io.BytesIO(written(folder / "img0000.bmp"))).convert("RGB")
    assert to_565(saved) == to_565(desktop.crop(REGION))
    desk.key("Escape")
    assert program.wait_exit(20) == 0
