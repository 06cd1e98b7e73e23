"""The program's own popup menu: a right click opens it at the pointer with its Japanese texts,
flipped left of and above the pointer near the right and bottom edges; hovering the format entry
opens its submenu beside it; a choice there runs, the next save follows it and the marks move.
The texts are compared with a rendering of the same texts made in the same prefix by
text_render.exe, never with pictures drawn by hand."""
import io
import os
import shutil
import subprocess

from PIL import Image, ImageChops

import harness
from harness import WIDTH, HEIGHT, wait_for

BLACK = (0, 0, 0)
LINE = (204, 204, 204)       # separators and the icon column
HIGHLIGHT = (255, 238, 170)  # the hovered row

# The command menu (sub-menu 0 of menu 125) as the panel shows it: None for a separator; labels
# before the tab, accelerators after it.
ROWS = [
    ("画像フォーマット", ""), ("設定...", ""), None,
    ("フォルダを開く", "Ctrl+O"), ("最後の画像を開く", "Ctrl+Shift+O"), None,
    ("連番保存", "Ctrl+S"), ("連番保存 [Bitmap]", "Ctrl+B"), ("連番保存 [PNG]", "Ctrl+P"),
    ("連番保存 [JPEG]", "Ctrl+J"), ("名前を付けて保存...", "Ctrl+Shift+S"), None,
    ("コピー", "Ctrl+C"), ("減色コピー", "Ctrl+Shift+C"), None,
    ("拡大表示", "Space"), ("タスクトレイに入れる", ""), ("ウィンドウを固定する", "Ctrl+F"), ("選択範囲のクリア", ""), None,
    ("最小化", "範囲外を左クリック"), ("終了", "Ctrl+Q/Esc"),
]
FORMAT_ROWS = [
    "Bitmap 形式", "  24 bit (Full Color)", "  16 bit (R5 G6 B5)", "  16 bit (R5 G5 B5)", "  8 bit (Index Color)", None,
    "PNG 形式", "  24 bit (Full Color)", "  8 bit (Index Color)", None,
    "JPEG 形式", "  高画質", "  標準", "  中画質", "  低画質",
]


def render_texts(desk, texts):
    """Each text as the panel draws it (black on white), by text_render.exe in the desk's prefix."""
    exe = os.environ.get("ZEL_TEXT_RENDER")
    assert exe, "ZEL_TEXT_RENDER names the built text_render.exe (ctest sets it)"
    folder = desk.tmp / "rendered"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    r = subprocess.run(["wine", exe, harness.win_path(folder), *texts], env=desk.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    assert r.returncode == 0, "text_render failed"
    return [Image.open(folder / f"{i}.bmp").convert("RGB") for i in range(len(texts))]


class Layout:
    """Row positions of one panel whose content box starts at (x, y)."""

    def __init__(self, x, y, rows, row_height):
        self.x, self.y, self.rows, self.rh = x, y, rows, row_height

    def top(self, index):
        """Where the text of row `index` starts (y + 1 + margin, then rows and separators)."""
        t = self.y + 5
        for row in self.rows[:index]:
            t += 8 if row is None else self.rh
        return t

    def label_at(self, index):
        return self.x + 25, self.top(index)

    def middle(self, index):
        return self.x + 40, self.top(index) + self.rh // 2 - 2


def content_box(shot, x, y):
    """The panel's content box from its top-left frame corner: the black frame's far column and row."""
    assert shot.getpixel((x, y)) == BLACK and shot.getpixel((x + 5, y + 1)) == LINE, "no panel corner here"
    right = x + 22
    while shot.getpixel((right, y + 1)) != BLACK:
        right += 1
    bottom = y + 1
    while shot.getpixel((right - 2, bottom)) != BLACK:
        bottom += 1
    return (x, y, right + 1, bottom + 1)


def panel_at(desk, x, y):
    """Waits until a panel's corner is drawn at (x, y) and returns the screenshot."""
    def drawn():
        shot = desk.screenshot()
        return shot if shot.getpixel((x, y)) == BLACK and shot.getpixel((x + 5, y + 1)) == LINE else None
    return wait_for(f"the menu panel at {x}, {y}", drawn)


def same(shot, at, reference):
    x, y = at
    crop = shot.crop((x, y, x + reference.width, y + reference.height))
    return ImageChops.difference(crop, reference).getbbox() is None


def checked(shot, layout, index):
    """Whether the check icon is drawn in the icon column of row `index`."""
    x, top = layout.x + 4, layout.top(index) - 1
    cells = shot.crop((x, top, x + 14, top + 14))
    return any(p != LINE for p in cells.getdata())


def start(desk, program, **settings):
    program.settings_path.write_bytes(harness.settings_bytes(harness.win_path(program.folder), resetSequenceAtStart=0,
                                                             minimizeAfterCopy=0, **{**harness.WIDGETS_OFF, **settings}))
    program.start()
    program.main_window()
    wait_for("the frozen picture", lambda: not ImageChops.difference(desk.screenshot(), desk.picture(0)).getbbox())


def test_right_click_shows_the_menu_at_the_pointer_in_japanese_and_flips_at_the_edges(desk, program):
    desk.show_picture(0)
    start(desk, program)
    labels = [row[0] for row in ROWS if row]
    accelerators = [row[1] for row in ROWS if row and row[1]]
    rendered = render_texts(desk, labels + accelerators)
    label_refs = dict(zip(labels, rendered))
    accel_refs = dict(zip(accelerators, rendered[len(labels):]))
    row_height = rendered[0].height + 4
    label_column = max(r.width for r in rendered[:len(labels)]) + 8

    px, py = 200, 150
    desk.xdotool("mousemove", px, py, "click", 3)
    shot = panel_at(desk, px, py)
    box = content_box(shot, px, py)
    layout = Layout(px, py, ROWS, row_height)
    assert box[3] - box[1] == 2 + 4 + 17 * row_height + 5 * 8, "17 rows and 5 separators"
    for index, row in enumerate(ROWS):
        if row is None:
            x, y = layout.x + 40, layout.top(index)
            assert shot.getpixel((x, y)) == LINE, f"separator before row {index + 1}"
            continue
        label, accel = row
        assert same(shot, layout.label_at(index), label_refs[label]), f"label {label}"
        if accel:
            at = (layout.x + 25 + label_column, layout.top(index))
            assert same(shot, at, accel_refs[accel]), f"accelerator {accel}"
    assert not checked(shot, layout, ROWS.index(("拡大表示", "Space"))), "the magnifier is off"
    assert not checked(shot, layout, ROWS.index(("ウィンドウを固定する", "Ctrl+F"))), "only the refresh's marks"
    content = shot.crop(box)

    # A left click outside closes it and runs nothing.
    desk.xdotool("mousemove", 900, 600, "click", 1)
    wait_for("the menu to close", lambda: desk.screenshot().getpixel((px, py)) == desk.picture(0).getpixel((px, py)))
    assert program.running()

    # Near the bottom-right corner: the panel and its 4-pixel shadow end at the pointer.
    w, h = box[2] - box[0], box[3] - box[1]
    qx, qy = WIDTH - 10, HEIGHT - 10
    desk.xdotool("mousemove", qx, qy, "click", 3)
    x, y = qx - (w + 4), qy - (h + 4)
    shot = panel_at(desk, x, y)
    assert content_box(shot, x, y) == (x, y, x + w, y + h)
    assert ImageChops.difference(shot.crop((x, y, x + w, y + h)), content).getbbox() is None, \
        "the same panel, left of and above the pointer"


def open_format_submenu(desk, px, py, row_height):
    """The menu opened by a right click at px, py and the format entry hovered, which opens its
    submenu: the screenshot then, the menu's layout and width, and the submenu's corner."""
    desk.xdotool("mousemove", px, py, "click", 3)
    shot = panel_at(desk, px, py)
    w = content_box(shot, px, py)[2] - px
    layout = Layout(px, py, ROWS, row_height)
    desk.xdotool("mousemove", *layout.middle(0))
    sx, sy = px + w - 5, layout.top(0) - 4
    return panel_at(desk, sx, sy), layout, w, sx, sy


def test_format_submenu_choice_then_save_writes_an_8_bit_png_and_the_marks_move(desk, program):
    desk.show_picture(0)
    start(desk, program)
    rendered = render_texts(desk, ["画像フォーマット", "Bitmap 形式", "PNG 形式"])
    row_height = rendered[0].height + 4
    desk.xdotool("mousemove", 430, 300, "mousedown", 1, "mousemove", 500, 340, "mousemove", 629, 419, "mouseup", 1)

    # Hovering the format entry highlights it and opens its submenu beside it, 5 pixels over it.
    px, py = 200, 150
    shot, layout, w, sx, sy = open_format_submenu(desk, px, py, row_height)
    sub = Layout(sx, sy, FORMAT_ROWS, row_height)
    assert shot.getpixel((px + w - 10, layout.top(0) + 1)) == HIGHLIGHT
    assert same(shot, sub.label_at(0), rendered[1]), "Bitmap 形式"
    assert same(shot, sub.label_at(6), rendered[2]), "PNG 形式"
    before = [checked(shot, sub, i) for i, row in enumerate(FORMAT_ROWS) if row]
    assert before == [True, True, False, False, False, False, False, True, False, False, True, False, False]

    # Into the submenu, onto "  8 bit (Index Color)" of PNG, and a left click.
    png8 = FORMAT_ROWS.index("  8 bit (Index Color)", 6)
    desk.xdotool("mousemove", sx + 60, sub.top(png8) + row_height // 2 - 2)
    wait_for("the PNG 8 bit row highlighted",
             lambda: desk.screenshot().getpixel((sx + w // 2, sub.top(png8) + 1)) == HIGHLIGHT)
    desk.xdotool("click", 1)
    wait_for("the menu to close", lambda: desk.screenshot().getpixel((px, py)) == desk.picture(0).getpixel((px, py)))

    desk.key("ctrl+s")
    path = program.folder / "img0000.png"
    wait_for("the saved PNG", lambda: path.exists() and path.stat().st_size > 0 and harness.decodes_whole(path))
    data = path.read_bytes()
    harness.palette_png_entries(data)
    with Image.open(path) as image:
        assert image.mode == "P" and image.size == (200, 120)

    # The next opening shows the file type's mark on PNG; the remembered depths stay.
    desk.xdotool("mousemove", px, py, "click", 3)
    panel_at(desk, px, py)
    desk.xdotool("mousemove", *layout.middle(0))
    shot = panel_at(desk, sx, sy)
    after = [checked(shot, sub, i) for i, row in enumerate(FORMAT_ROWS) if row]
    assert after == [False, True, False, False, False, True, False, True, False, False, True, False, False]


def test_esc_closes_the_menu_and_its_submenu_and_a_key_command_closes_it_before_it_runs(desk, program):
    picture = desk.show_picture(0)
    start(desk, program)
    rendered = render_texts(desk, ["画像フォーマット"])
    row_height = rendered[0].height + 4
    # A selection, which the Esc of the menu must leave alone.
    desk.xdotool("mousemove", 430, 300, "mousedown", 1, "mousemove", 500, 340, "mousemove", 629, 419, "mouseup", 1)
    region = (430, 300, 630, 420)

    def closed():
        shot = desk.screenshot()
        return shot.getpixel((200, 150)) == picture.getpixel((200, 150)) and \
            not ImageChops.difference(shot.crop(region), picture.crop(region)).getbbox()

    px, py = 200, 150
    desk.xdotool("mousemove", px, py, "click", 3)
    panel_at(desk, px, py)
    desk.key("Escape")
    wait_for("the menu to close", closed, timeout=5)
    assert program.running(), "Esc in the menu ended the program"

    # With its submenu open too: both close, the frozen view and the selection stay.
    _, _, _, sx, sy = open_format_submenu(desk, px, py, row_height)
    desk.key("Escape")
    wait_for("the menu and its submenu to close",
             lambda: closed() and desk.screenshot().getpixel((sx + 2, sy + 2)) == picture.getpixel((sx + 2, sy + 2)),
             timeout=5)
    assert program.running()

    # Ctrl+C in the open menu: the menu closes and the copy runs; the next click is the desktop's.
    desk.xdotool("mousemove", px, py, "click", 3)
    panel_at(desk, px, py)
    desk.key("ctrl+c")
    wait_for("the menu to close", closed, timeout=5)
    data = wait_for("the copy", lambda: desk.clipboard("image/bmp"))
    assert Image.open(io.BytesIO(data)).size == (200, 120)

    # Without a menu, Esc ends the program as the first-run notice says.
    desk.key("Escape")
    assert program.wait_exit(20) == 0


def test_space_moves_the_magnifier_mark_as_the_menu_entry_does(desk, program):
    desk.show_picture(0)
    start(desk, program)
    row_height = render_texts(desk, ["拡大表示"])[0].height + 4
    px, py = 200, 150
    row = ROWS.index(("拡大表示", "Space"))
    for shown in (True, False):
        desk.xdotool("mousemove", px, py)
        desk.key("space")
        desk.xdotool("click", 3)
        shot = panel_at(desk, px, py)
        assert checked(shot, Layout(px, py, ROWS, row_height), row) == shown, "the mark after Space"
        desk.key("Escape")
        # Away from the pointer, where the magnifier may show.
        wait_for("the menu to close", lambda: desk.screenshot().getpixel((px + 100, py + 200)) ==
                 desk.picture(0).getpixel((px + 100, py + 200)), timeout=5)
