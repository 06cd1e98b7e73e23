"""On a display scaled to 144 and 192 DPI the program, when the system reports it per-monitor
aware, freezes the screen pixel for pixel and saves exactly the dragged region.

Wine 8 cannot show this with the shipped manifest: with scaling on it reads only the first word
of dpiAwareness, so "PerMonitorV2, PerMonitor" comes out unaware there. The test runs the same
program built with dpiAware "true/pm" alone (tests/e2e/CMakeLists.txt), which Wine honours; the
shipped manifest's text is checked in test_manifest.py."""
import io

import pytest
from PIL import Image

import harness
from harness import differing_pixels, wait_for
from test_saving import select, written

WIDTH, HEIGHT = 1920, 1080
# Press and release points, both included: all of it lies beyond the 1280 x 720 that an unaware
# program sees of this screen at 144 DPI (960 x 540 at 192).
DRAG = [(1500, 850), (1600, 900), (1700, 1000)]
REGION = (1500, 850, 1701, 1001)


@pytest.fixture(params=[144, 192], ids=["144dpi", "192dpi"])
def scaled_desk(request):
    desk = harness.Desk(poke=request.config.getoption("--poke"), width=WIDTH, height=HEIGHT, registry=[
        (r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(request.param)),
        (r"HKCU\Control Panel\Desktop", "/v", "DpiScalingVer", "/t", "REG_DWORD", "/d", "0x1000"),
    ])
    try:
        yield desk
    finally:
        desk.close()


def test_the_frozen_screen_is_the_desktop_and_a_drag_saves_exactly_its_region(scaled_desk, request):
    exe = request.config.getoption("--pm-only-exe")
    if not exe:
        pytest.skip("run with --pm-only-exe")
    desk = scaled_desk
    picture = desk.show_picture(0)
    program = harness.Program(desk, exe)
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder), minimizeAfterCopy=0,
                                                                 **harness.WIDGETS_OFF))
    program.start()
    program.main_window()
    wait_for("the frozen picture", lambda: differing_pixels(desk.screenshot(), picture) == 0)

    select(desk, DRAG)
    desk.key("ctrl+s")
    image = Image.open(io.BytesIO(written(program.folder / "img0000.bmp")))
    assert image.size == (201, 151)
    assert differing_pixels(image.convert("RGB"), picture.crop(REGION)) == 0
    # The program still answers its keys.
    desk.key("Escape")
    assert program.wait_exit(20) == 0
