"""Saving and copying the selection: sequential BMP, PNG and JPEG saves, Save As, a save that
cannot be written, the clipboard copies, and the shell's "open" of the folder and the last image.
Files and the clipboard are decoded with Pillow or by hand, never with the program's own code."""
import io
import math
import os
import struct
import time

from PIL import Image, ImageChops, ImageStat

import harness
from harness import differing_pixels, wait_for

# Press and release points of the drag: the selection runs from one to the other, both included.
# It takes in the checker, a gradient and part of a framed box.
DRAG = [(30, 30), (200, 150), (529, 349)]
REGION = (30, 30, 530, 350)  # left, top, right, bottom (exclusive)
BOX = (420, 120, 700, 330)  # a framed box of the desktop picture: two colours, border included


def start(desk, program, save_folder, shown=0, **settings):
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), saveFolder=harness.win_path(save_folder), minimizeAfterCopy=0,
        resetSequenceAtStart=0, **{**harness.WIDGETS_OFF, **settings}))
    program.start()
    main = program.main_window()
    try:
        wait_for("the frozen picture", lambda: not ImageChops.difference(desk.screenshot(), desk.picture(shown)).getbbox())
    except AssertionError:
        shot, picture = desk.screenshot(), desk.picture(shown)
        box = ImageChops.difference(shot, picture).getbbox()
        centre = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2) if box else (0, 0)
        raise AssertionError(f"timed out waiting for the frozen picture: {differing_pixels(shot, picture)} pixels "
                             f"differ within {box}, at {centre} {shot.getpixel(centre)} for "
                             f"{picture.getpixel(centre)}; windows {desk.windows('ZELKOVAR')}") from None
    return main


def select(desk, points):
    (x0, y0), rest = points[0], points[1:]
    args = ["mousemove", x0, y0, "mousedown", 1]
    for x, y in rest:
        args += ["mousemove", x, y]
    desk.xdotool(*args, "mouseup", 1)


def save_folder(desk):
    folder = desk.tmp / "shots"
    folder.mkdir()
    return folder


def written(path):
    """The file's bytes once it is there and complete (the save writes it in one go)."""
    def ready():
        if not path.exists():
            return None
        data = path.read_bytes()
        try:
            Image.open(io.BytesIO(data)).load()
        except Exception:
            return None
        return data
    return wait_for(f"{path.name}", ready)


def psnr(a, b):
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB"))
    mse = sum(v * v for v in ImageStat.Stat(diff).rms) / 3
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def jpeg_frames(data):
    """The start-of-frame markers of a JPEG stream, read segment by segment up to the scan."""
    assert data[:2] == b"\xff\xd8"
    frames, i = [], 2
    while i + 4 <= len(data):
        assert data[i] == 0xFF, f"no marker at {i}"
        marker = data[i + 1]
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            frames.append(marker)
        if marker == 0xDA:
            break
        i += 2 + length
    return frames


def nearest(value, bits):
    top = (1 << bits) - 1
    return (value * top * 2 + 255) // 510  # round(value * top / 255); no value lies half way


def check_565_bmp(data, expected):
    """A 16-bit BI_BITFIELDS BMP with the 5-6-5 masks whose pixels are the nearest levels of expected's."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    assert (width, height, bits, compression) == (expected.width, expected.height, 16, 3)
    assert struct.unpack_from("<3I", data, 54) == (0xF800, 0x07E0, 0x001F)
    stride = (width * 2 + 3) // 4 * 4
    px = expected.load()
    wrong = 0
    for y in range(height):
        row = offset + (height - 1 - y) * stride
        for x in range(width):
            v, = struct.unpack_from("<H", data, row + 2 * x)
            r, g, b = px[x, y]
            if (v >> 11, (v >> 5) & 63, v & 31) != (nearest(r, 5), nearest(g, 6), nearest(b, 5)):
                wrong += 1
    assert wrong == 0, f"{wrong} pixels are not the nearest 5-6-5 levels"


def test_a_full_hd_jpeg_of_a_grainy_screen_has_the_standard_encodes_pixels(request):
    """A screen large enough for the JPEG writer's stripes on helper threads, grainy enough that
    refinement scans may pay: the file still decodes to an independent encoder's standard encode."""
    desk = harness.Desk(poke=request.config.getoption("--poke"), width=1920, height=1080)
    try:
        picture = desk.show_picture("grain")
        folder = save_folder(desk)
        program = harness.Program(desk, request.config.getoption("--exe"))
        start(desk, program, folder, shown="grain")
        # From the far corner: a press at (0, 0) would move the empty selection that sits there.
        select(desk, [(1919, 1079), (960, 540), (0, 0)])
        desk.key("ctrl+j")
        jpg = written(folder / "img0000.jpg")
        assert jpeg_frames(jpg) == [0xC2], "one progressive frame"
        image = Image.open(io.BytesIO(jpg)).convert("RGB")
        assert image.size == (1920, 1080)
        reference = io.BytesIO()
        picture.save(reference, "JPEG", quality=60)
        assert differing_pixels(image, Image.open(reference).convert("RGB")) == 0
        desk.key("Escape")
        assert program.wait_exit(20) == 0
    finally:
        desk.close()


def test_sequential_saves_in_each_format(desk, program):
    picture = desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, bmpDepth=0x04, currentFormat=0x10)
    select(desk, DRAG)
    crop = picture.crop(REGION)

    # Ctrl+S: the current format, BMP 24 bit, pixel for pixel the desktop's region.
    desk.key("ctrl+s")
    bmp = written(folder / "img0000.bmp")
    assert struct.unpack_from("<H", bmp, 28)[0] == 24
    image = Image.open(io.BytesIO(bmp))
    assert image.size == crop.size
    assert differing_pixels(image.convert("RGB"), crop) == 0

    # Ctrl+P: PNG with its remembered depth, 8-bit palette.
    desk.key("ctrl+p")
    png = written(folder / "img0001.png")
    entries = harness.palette_png_entries(png)
    image = Image.open(io.BytesIO(png))
    assert image.mode == "P" and image.size == crop.size
    assert len(image.getcolors(256)) <= entries
    assert psnr(image, crop) > 30

    # Ctrl+J: JPEG with quality slot 1, progressive.
    desk.key("ctrl+j")
    jpg = written(folder / "img0002.jpg")
    assert jpeg_frames(jpg) == [0xC2], "one progressive frame"
    image = Image.open(io.BytesIO(jpg))
    assert image.size == crop.size
    # The coefficients of an independent encoder's standard encode at quality 60, hence its pixels.
    reference = io.BytesIO()
    crop.save(reference, "JPEG", quality=60)
    assert psnr(image, crop) > psnr(Image.open(reference), crop) - 2
    assert differing_pixels(image.convert("RGB"), Image.open(reference).convert("RGB")) == 0

    # Ctrl+B: BMP with the remembered depth 5-6-5, which stays the current format.
    desk.key("ctrl+b")
    check_565_bmp(written(folder / "img0003.bmp"), crop)

    desk.key("Escape")
    assert program.wait_exit(20) == 0
    s = harness.read_settings(program.settings_path)
    assert (s["currentFormat"], s["bmpDepth"], s["pngDepth"], s["jpegSlot"]) == (0x14, 0x04, 0x0C, 1)
    assert s["sequenceNumber"] == 4
    assert sorted(p.name for p in folder.iterdir()) == ["img0000.bmp", "img0001.png", "img0002.jpg", "img0003.bmp"]


def test_save_as_with_the_png_filter_and_a_name_without_extension(desk, program):
    picture = desk.show_picture(0)
    folder = save_folder(desk)
    # The dialog opens on the PNG filter (the current format); the format of that filter is the
    # remembered 24 bit, so the file tells which of the two the save used.
    start(desk, program, folder, currentFormat=0x2C, pngDepth=0x00)
    select(desk, DRAG)
    desk.key("ctrl+shift+s")
    _, x, y, w, h = desk.dialog("名前を付けて保存")
    desk.xdotool("mousemove", x + w // 2, y + h // 2)
    desk.key("ctrl+a")
    desk.xdotool("type", "--delay", 20, harness.win_path(folder) + "shot")
    desk.key("Return")

    png = written(folder / "shot.png")
    assert png[24:26] == bytes([8, 2]), "24-bit RGB"
    assert differing_pixels(Image.open(io.BytesIO(png)).convert("RGB"), picture.crop(REGION)) == 0
    wait_for("the window back in front", lambda: program.main_window())
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    s = harness.read_settings(program.settings_path)
    assert s["currentFormat"] == 0x20
    assert s["sequenceNumber"] == 0, "a Save As does not use a number"


def test_save_as_onto_an_existing_file_asks_first_and_no_keeps_it(desk, program):
    picture = desk.show_picture(0)
    folder = save_folder(desk)
    old = folder / "shot.png"
    old.write_bytes(b"an older image")
    start(desk, program, folder, currentFormat=0x2C, pngDepth=0x00)
    select(desk, DRAG)

    def save_as_shot():
        desk.key("ctrl+shift+s")
        _, x, y, w, h = desk.dialog("名前を付けて保存", size=lambda w, h: w > 300)
        desk.xdotool("mousemove", x + w // 2, y + h // 2)
        desk.key("ctrl+a")
        desk.xdotool("type", "--delay", 20, harness.win_path(folder) + "shot")
        desk.key("Return")
        # The system's own question, over the dialog: a small box of the same title.
        _, x, y, w, h = desk.dialog("名前を付けて保存", size=lambda w, h: w < 600 and h < 250)
        desk.xdotool("mousemove", x + w // 2, y + h // 2)

    save_as_shot()
    desk.key("n")  # いいえ: back in the dialog, which the user then leaves
    time.sleep(0.5)
    desk.key("Escape")
    wait_for("the window back in front", lambda: program.main_window())
    time.sleep(0.5)
    assert old.read_bytes() == b"an older image", "Save As replaced a file without asking"

    save_as_shot()
    desk.key("y")  # はい: replaced
    wait_for("the replaced image", lambda: old.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n")
    png = written(old)
    assert differing_pixels(Image.open(io.BytesIO(png)).convert("RGB"), picture.crop(REGION)) == 0
    wait_for("the window back in front", lambda: program.main_window())
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_a_save_that_cannot_be_written_says_so_and_keeps_the_number(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, sequenceNumber=5)
    select(desk, DRAG)
    # Read-only; root writes anyway, so then the folder goes away instead: either way the system
    # refuses the file.
    folder.chmod(0o555)
    if os.geteuid() == 0:
        folder.rename(folder.with_name("moved"))
    desk.key("ctrl+s")
    program.notice()  # the message box, captioned ZELKOVAR
    desk.key("Return")
    wait_for("the message box to close", lambda: program.no_notice(settle=0.2), timeout=10)
    assert program.main_window(), "the message box did not put the window away"
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    for place in (folder, folder.with_name("moved")):
        assert not place.exists() or not list(place.iterdir())
    # The limit message would have reset the number: this was the write failure.
    assert harness.read_settings(program.settings_path)["sequenceNumber"] == 5


def clipboard_image(desk, check):
    def read():
        data = desk.clipboard("image/bmp")
        if data[:2] != b"BM":
            return None
        image = Image.open(io.BytesIO(data))
        return (data, image) if check(data) else None
    return wait_for("the clipboard's bitmap", read)


def test_copies_reach_the_clipboard_in_256_and_in_full_colors(desk, program):
    picture = desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder)
    # A region of two colours comes back exactly through its two-entry palette.
    select(desk, [(BOX[0], BOX[1]), (BOX[0] + 50, BOX[1] + 50), (BOX[2] - 1, BOX[3] - 1)])
    desk.key("ctrl+shift+c")
    data, image = clipboard_image(desk, lambda d: struct.unpack_from("<H", d, 28)[0] == 8)
    assert struct.unpack_from("<I", data, 46)[0] == 2, "the palette holds the colours used"
    assert image.mode == "P"
    assert differing_pixels(image.convert("RGB"), picture.crop(BOX)) == 0

    # A new selection, pressed outside the first.
    select(desk, DRAG)
    desk.key("ctrl+c")
    data, image = clipboard_image(desk, lambda d: struct.unpack_from("<H", d, 28)[0] == 24)
    assert image.size == (REGION[2] - REGION[0], REGION[3] - REGION[1])
    assert differing_pixels(image.convert("RGB"), picture.crop(REGION)) == 0
    assert program.main_window(), "minimizeAfterCopy is off"
    desk.key("Escape")
    assert program.wait_exit(20) == 0
    assert not list(folder.iterdir())


def box_text(desk):
    """The lines of the program's message box (poke box), or None while there is none."""
    code, out = desk.poke_output("box")
    lines = [line for line in out.splitlines() if line != "OK"]
    return lines if code == 0 and lines else None


def test_open_folder_and_last_image_and_what_the_last_image_says_when_it_cannot(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    log = desk.use_open_logger()
    start(desk, program, folder)

    def opened(count):
        def lines():
            if not log.exists():
                return None
            got = [line.strip().strip('"') for line in log.read_bytes().decode("cp932").splitlines()]
            return got if len(got) >= count else None
        return wait_for(f"{count} opens", lines)

    # Before any save there is no last image: the program says so and opens nothing.
    desk.key("ctrl+shift+o")
    program.notice()
    assert wait_for("the message's text", lambda: box_text(desk)) == ["まだ画像を保存していません．"]
    desk.key("Return")
    wait_for("the message box to close", lambda: program.no_notice(settle=0.2), timeout=10)
    desk.key("ctrl+o")
    assert [p.lower() for p in opened(1)] == [harness.win_path(folder).lower()]
    select(desk, DRAG)
    desk.key("ctrl+s")
    written(folder / "img0000.bmp")
    desk.key("ctrl+shift+o")
    assert opened(2)[1].lower() == harness.win_path(folder / "img0000.bmp").lower()

    # The file is gone: the message names it and gives the system's reason, as a failed save does.
    (folder / "img0000.bmp").unlink()
    desk.key("ctrl+shift+o")
    program.notice()
    lines = wait_for("the message's text", lambda: box_text(desk))
    message = lines[-1].split("|")
    assert message[0] == "画像を開けませんでした．", lines
    assert message[1].startswith("「" + harness.win_path(folder / "img0000.bmp") + "」 "), message
    assert len(message[1]) > len(harness.win_path(folder / "img0000.bmp")) + 3, "no reason given"
    desk.key("Return")
    wait_for("the message box to close", lambda: program.no_notice(settle=0.2), timeout=10)
    assert len(opened(2)) == 2, "the shell was asked to open what is not there"
    assert program.main_window(), "the message put the window away"
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_a_shift_released_in_the_save_as_dialog_does_not_snap_later_drags_to_the_grid(desk, program):
    desk.show_picture(0)
    folder = save_folder(desk)
    start(desk, program, folder, gridSize=16)
    select(desk, DRAG)
    # Ctrl+Shift+S opens the dialog on the key's press; Shift goes up while the dialog has the focus.
    desk.key("ctrl+shift+s")
    desk.dialog("名前を付けて保存")
    desk.key("Escape")
    wait_for("the dialog to close", lambda: not desk.windows("名前を付けて保存"))
    time.sleep(0.5)
    # A plain drag of 201 x 103 outside the old selection.
    select(desk, [(600, 400), (700, 450), (800, 502)])
    desk.key("ctrl+s")
    image = Image.open(io.BytesIO(written(folder / "img0000.bmp")))
    assert image.size == (201, 103), f"{image.size}: the drag snapped to the grid of 16"
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def text_shown(shot, picture, text, around=None):
    """Whether the rendered `text` shows in `shot` where it differs from `picture` (within
    `around`, a box, when given)."""
    area = around or ImageChops.difference(shot, picture).getbbox()
    if not area:
        return False
    crop = shot.crop(area)
    for y in range(crop.height - text.height + 1):
        for x in range(crop.width - text.width + 1):
            if not ImageChops.difference(crop.crop((x, y, x + text.width, y + text.height)), text).getbbox():
                return True
    return False


def test_copies_and_a_missing_selection_say_so_in_the_notice(desk, program, exe):
    from test_menu import render_texts
    picture = desk.show_picture(0)
    folder = save_folder(desk)
    nothing, copied, reduced = render_texts(desk, [
        "範囲が選択されていません．", "クリップボードにコピーしました．", "クリップボードにコピーしました（256色）．"])
    # Without a selection: the notice, nothing written, nothing copied, and no minimize after it.
    program.settings_path.write_bytes(harness.settings_bytes(
        harness.win_path(program.folder), saveFolder=harness.win_path(folder), minimizeAfterCopy=1,
        resetSequenceAtStart=0, **harness.WIDGETS_OFF))
    program.start()
    program.main_window()
    wait_for("the frozen picture", lambda: not ImageChops.difference(desk.screenshot(), picture).getbbox())
    for keys in ("ctrl+c", "ctrl+shift+c", "ctrl+s"):
        desk.key(keys)
        wait_for(f"the notice after {keys}", lambda: text_shown(desk.screenshot(), picture, nothing), timeout=5)
        wait_for("the notice to go", lambda: not ImageChops.difference(desk.screenshot(), picture).getbbox(), timeout=5)
        assert program.main_window(timeout=1), f"{keys} put the window away"
    assert not list(folder.iterdir())
    assert desk.clipboard("image/bmp")[:2] != b"BM", "something was copied"
    desk.key("Escape")
    assert program.wait_exit(20) == 0

    # With one, each copy tells which it made, centred on the selection as the save's notice is.
    second = harness.Program(desk, exe)
    start(desk, second, folder)
    select(desk, DRAG)
    centre = ((REGION[0] + REGION[2]) // 2, (REGION[1] + REGION[3]) // 2)
    around = (centre[0] - 160, centre[1] - 16, centre[0] + 160, centre[1] + 16)
    for keys, text in (("ctrl+c", copied), ("ctrl+shift+c", reduced)):
        desk.key(keys)
        wait_for(f"the notice after {keys}", lambda: text_shown(desk.screenshot(), picture, text, around), timeout=5)
        clipboard_image(desk, lambda d: True)
        wait_for("the notice to go", lambda: not text_shown(desk.screenshot(), picture, text, around), timeout=5)
    desk.key("Escape")
    assert second.wait_exit(20) == 0
