"""The long-use run: one zelkovar.exe under Wine driven through many cycles of restore, drag, save
(rotating through every format), both copies and minimize by soak_driver.exe, which samples the
program's memory and its GDI and USER object counts; and every `by_hand` cycles one cycle of real
X input (xdotool) through the paths users take: the capture key pressed in another program's
window (it brings the put-away window back with a fresh picture, and in fixed mode saves the live
screen while that program keeps the focus), a drag, the tool panel's buttons, the popup menu and a
command chosen in it, fixed mode on with saves and a copy and off again, a second start of the
program that brings the running one back, Save As with a typed name, a Save As that fails and its
message box, the settings dialog opened and OK'd.
tools/soak runs 10,000 cycles; test_soak.py a short form of the same check.

Growth is judged from the sample at `baseline` (start-up and first-use caches settled) to the last:
the object counts (the owners' GDI and USER counts, and every live GDI object from the program's
handle table, which also sees handles made outside an owner) may not grow at all, the private
bytes by no more than MEMORY_SLACK (the heap keeps a little of what it was handed back). Every
file written must decode and the numbers must run from 0 without gaps.
"""
import argparse
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image, ImageChops, ImageStat

sys.path.insert(0, str(Path(__file__).parent))

import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from test_menu import HIGHLIGHT, ROWS, Layout, content_box, panel_at  # noqa: E402

MEMORY_SLACK = 1 << 20
# The rotation of soak_driver.c: extension and kind (see file_kind) for each format in turn.
FORMATS = [("bmp", "24 bit"), ("bmp", "16 bit 565"), ("bmp", "16 bit 555"), ("bmp", "8 bit"),
           ("png", "colour type 2"), ("png", "colour type 3"),
           ("jpg", "JPEG"), ("jpg", "JPEG"), ("jpg", "JPEG"), ("jpg", "JPEG")]
NAME = "soak"
TYPED = "typed"  # Save As names of the input cycles, in a folder of their own
# The selection the input cycles draw, far from the driver's (a press near its edge would drag
# that), and its tool panel (panelCorner 3: under its bottom left).
HAND_DRAG = [(560, 420), (660, 480), (759, 549)]
PANEL_LEFT, PANEL_TOP, PITCH, ICON = 561, 550, 28, 24
NORMAL_BUTTONS = [0, 3, 6, 11, 17, 19]  # BMP, PNG, JPEG saves; copy; settings; exit
FIXED_BUTTONS = [0, 3, 6, 11, 18]       # ... minimize instead of settings and exit
# Another program's window, where the capture key is pressed (Wine hands a hot key on when the key
# reaches any of its windows): clear of the selections, the panel, the menu and the dialogs.
OTHER, OTHER_AT = "zel-soak-other", (1020, 20)
OTHER_FOREGROUND = f"zel-other-class|{OTHER}"


def taken_from(image, box, new, old):
    """Whether `image` shows `box` of the desktop picture `new` rather than of `old` (the saves by
    hand may be palette formats: near, not equal)."""
    image = image.convert("RGB")
    box = box[:2] + (box[0] + image.width, box[1] + image.height)

    def distance(picture):
        return sum(ImageStat.Stat(ImageChops.difference(image, picture.crop(box))).mean)
    near, far = distance(new), distance(old)
    return near < 12 and near * 4 < far, f"{near:.1f} from the new picture, {far:.1f} from the old"


def file_kind(data):
    """The format of a saved file read from its header, not from a decoder's guess (Pillow reads an
    8-bit BMP whose palette happens to be grey as a greyscale image)."""
    if data[:2] == b"BM" and len(data) >= 66:
        bits = int.from_bytes(data[28:30], "little")
        if bits == 16:
            green = int.from_bytes(data[58:62], "little")
            return {0x07E0: "16 bit 565", 0x03E0: "16 bit 555"}.get(green, f"16 bit green mask {green:#x}")
        return f"{bits} bit"
    if data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) >= 26:
        return f"colour type {data[25]}"
    if data[:2] == b"\xff\xd8":
        return "JPEG"
    return "unknown"


def parse_samples(text):
    rows = []
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 8 and parts[0] == "sample":
            cycle, ws, private, gdi, user = map(int, parts[1:6])
            rows.append(dict(cycle=cycle, working_set=ws, private=private, gdi=gdi, user=user, source=parts[6],
                             live_gdi=int(parts[7])))
    return rows


def growth(rows, baseline):
    """What grew from the sample at `baseline` (or the first after it) to the last: a list of texts."""
    start = next((r for r in rows if r["cycle"] >= baseline), None)
    end = rows[-1] if rows else None
    if not start or start is end:
        return [f"no samples after cycle {baseline} to compare"]
    found = []
    for key, what in (("gdi", "GDI objects of the owners"), ("live_gdi", "live GDI objects"),
                      ("user", "USER objects of the owners")):
        if end[key] > start[key]:
            found.append(f"{what} grew from {start[key]} at cycle {start['cycle']} "
                         f"to {end[key]} at cycle {end['cycle']}")
    if end["private"] - start["private"] > MEMORY_SLACK:
        found.append(f"private bytes grew by {end['private'] - start['private']} from cycle {start['cycle']} "
                     f"to cycle {end['cycle']}")
    return found


def check_files(folder, expected):
    """Problems with the saved files: every number 0..len(expected)-1 once, in its format (`expected`
    holds (extension, kind, run of the driver) for the driver's saves, None for those by hand),
    decoded whole, the driver's at one size in each of its runs (its first drag after an input
    cycle, made while another selection is there, comes out a pixel smaller each way)."""
    problems = []
    files = sorted(p for p in folder.iterdir() if p.name.startswith(NAME))
    by_number = {}
    sizes = {}
    for path in files:
        stem, dot, ext = path.name.partition(".")
        digits = stem[len(NAME):]
        if not digits.isdigit() or ext not in ("bmp", "png", "jpg"):
            problems.append(f"unexpected file {path.name}")
            continue
        by_number.setdefault(int(digits), []).append(path)
    missing = [n for n in range(len(expected)) if n not in by_number]
    if missing:
        problems.append(f"{len(missing)} numbers missing, first {missing[:5]}")
    extra = sorted(n for n in by_number if n >= len(expected) or len(by_number[n]) > 1)
    if extra:
        problems.append(f"numbers beyond the run or written twice: {extra[:5]}")
    for number, paths in sorted(by_number.items()):
        path = paths[0]
        want = expected[number] if number < len(expected) else None
        try:
            found = file_kind(path.read_bytes())
            if want and (path.suffix[1:] != want[0] or found != want[1]):
                problems.append(f"{path.name}: {found}, expected {want[0]} {want[1]}")
            with Image.open(path) as image:
                image.load()
                if want:
                    size = sizes.setdefault(want[2], image.size)
                    if image.size != size:
                        problems.append(f"{path.name}: size {image.size}, the others of its run {size}")
        except Exception as error:  # a torn or unreadable file
            problems.append(f"{path.name} does not decode: {error}")
        if len(problems) > 20:
            break
    return problems


def check_typed(folder, count):
    """The Save As files of the input cycles: one each, whole."""
    names = sorted(p.name for p in folder.iterdir() if p.is_file())
    want = [f"{TYPED}{i:05d}.png" for i in range(count)]
    problems = [] if names == want else [f"Save As files {names[:5]}..., expected {want[:5]}..."]
    for name in names:
        try:
            with Image.open(folder / name) as image:
                image.load()
        except Exception as error:
            problems.append(f"{name} does not decode: {error}")
    return problems


def table(rows):
    lines = [f"{'cycle':>6} {'working set':>12} {'private':>10} {'GDI':>5} {'USER':>5} {'live GDI':>9}  counted by"]
    for r in rows:
        lines.append(f"{r['cycle']:>6} {r['working_set']:>12} {r['private']:>10} {r['gdi']:>5} {r['user']:>5} "
                     f"{r['live_gdi']:>9}  {r['source']}, table")
    return "\n".join(lines)


class ByHand:
    """The input cycles: real X input through xdotool, as a user gives it."""

    def __init__(self, desk, program, saved, typed, exe):
        self.desk, self.program, self.saved, self.typed, self.exe = desk, program, saved, typed, exe
        self.count = 0
        self.other = None
        # A folder where the temporary file of "blocked.png" would go: the system refuses the save.
        (typed / "blocked.pn~").mkdir()

    def click(self, x, y, button=1):
        self.desk.xdotool("mousemove", x, y, "click", button)

    def button(self, buttons, index):
        return PANEL_LEFT + PITCH * buttons.index(index) + ICON // 2, PANEL_TOP + ICON // 2

    def saved_file(self, number, ext=None):
        def whole():
            for p in ([self.saved / f"{NAME}{number:05d}.{ext}"] if ext else self.saved.glob(f"{NAME}{number:05d}.*")):
                try:
                    with Image.open(p) as image:
                        image.load()
                    return p
                except Exception:
                    continue
            return None
        return wait_for(f"{NAME}{number:05d}", whole, timeout=30)

    def shown(self):
        return [w for w in self.desk.windows("ZELKOVAR") if (w[3], w[4]) == (self.desk.width, self.desk.height)]

    def start_other(self):
        """The other program, started before this one (its window takes the foreground as it comes)."""
        p = subprocess.Popen(["wine", self.desk.poke_exe, "window", OTHER, *map(str, OTHER_AT)], env=self.desk.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desk.procs.append(p)
        self.other = wait_for("the other program's window", lambda: self.desk.windows(OTHER))[0]

    def foreground(self):
        return self.desk.poke_output("foreground")[1].strip()

    def focus_other(self):
        """Pointer over the other program's window and the X focus on it (X keys go to the window
        under the pointer)."""
        wid, x, y, w, h = self.other
        self.desk.xdotool("mousemove", x + w // 2, y + h // 2)
        self.desk.xdotool("windowfocus", wid)

    def key_in_other(self):
        self.focus_other()
        self.desk.key("Print")

    def back_in_front(self):
        main = wait_for("the window back", self.shown)[0]
        wait_for("the program in front", lambda: self.foreground() == "CORE|ZELKOVAR", timeout=10)
        self.desk.xdotool("windowfocus", main[0])

    def menu_command(self, row, picture):
        """A right click opens the program's menu; `row` of ROWS is chosen with the pointer (over
        the view of `picture`)."""
        px, py = 700, 150
        self.click(px, py, 3)
        shot = panel_at(self.desk, px, py)
        x, y, right, bottom = content_box(shot, px, py)
        rows = sum(1 for r in ROWS if r)
        separators = len(ROWS) - rows
        # The panel's height: margin 4, the rows, 8 a separator, 2 of frame.
        layout = Layout(px, py, ROWS, round((bottom - y - 4 - 8 * separators - 2) / rows))
        mx, my = layout.middle(row)
        self.desk.xdotool("mousemove", mx, my)
        # The hovered row's fill, right of its texts.
        wait_for(f"menu row {row} highlighted", lambda: self.desk.screenshot().getpixel((right - 6, my)) == HIGHLIGHT)
        self.desk.xdotool("click", 1)
        under = picture.getpixel((px, py))
        wait_for("the menu to close", lambda: self.desk.screenshot().getpixel((px, py)) == under)

    def save_as(self, name):
        self.desk.key("ctrl+shift+s")
        _, x, y, w, h = self.desk.dialog("名前を付けて保存")
        self.desk.xdotool("mousemove", x + w // 2, y + h // 2)
        self.desk.key("ctrl+a")
        self.desk.xdotool("type", "--delay", 10, harness.win_path(self.typed) + name)
        self.desk.key("Return")

    def cycle(self, number):
        """One input cycle; saves take `number` on. Returns what it saved under numbers (None each)."""
        desk = self.desk
        # The desktop changes while the window is put away (picture 0 to 1); the capture key,
        # pressed in the other program, brings the window back with a picture taken then.
        old, new = desk.picture(0), desk.show_picture(1)
        self.key_in_other()
        self.back_in_front()
        (x0, y0), (x1, y1), (x2, y2) = HAND_DRAG
        desk.xdotool("mousemove", x0, y0, "mousedown", 1, "mousemove", x1, y1, "mousemove", x2, y2, "mouseup", 1)
        # The panel's BMP save, then the popup menu's copy.
        self.click(*self.button(NORMAL_BUTTONS, 0))
        with Image.open(self.saved_file(number, "bmp")) as image:
            fresh, how = taken_from(image, (x0, y0), new, old)
        assert fresh, f"the capture key's picture is not the screen of the moment: {how}"
        self.menu_command(ROWS.index(("コピー", "Ctrl+C")), new)
        # Fixed mode: the panel's PNG save and copy, a save by key (pointer on the panel, which
        # the window's shape keeps), then the panel's minimize leaves the mode.
        desk.xdotool("mousemove", *self.button(NORMAL_BUTTONS, 0))
        desk.key("ctrl+f")
        ring_x = HAND_DRAG[0][0] - 1
        wait_for("the fixed window's ring", lambda: (255, 102, 102) in [
            desk.screenshot().getpixel((ring_x, y)) for y in range(HAND_DRAG[0][1] + 4, HAND_DRAG[0][1] + 12)])
        self.click(*self.button(FIXED_BUTTONS, 3))
        self.saved_file(number + 1, "png")
        self.click(*self.button(FIXED_BUTTONS, 11))
        desk.key("ctrl+s")
        self.saved_file(number + 2, "png")
        # The capture key in the other program saves the live screen under the ring, and that
        # program keeps the focus.
        # The user clicks into the other program to work there (the X focus alone does not make
        # it the foreground window while the fixed window is up).
        self.focus_other()
        desk.xdotool("click", 1)
        wait_for("the other program in front", lambda: self.foreground() == OTHER_FOREGROUND, timeout=10)
        live = desk.show_picture(0)
        self.key_in_other()
        with Image.open(self.saved_file(number + 3, "png")) as image:
            live_saved, how = taken_from(image, (x0, y0), live, new)
        assert live_saved, f"the capture key in fixed mode did not save the live screen: {how}"
        assert self.foreground() == OTHER_FOREGROUND, "the capture key's save took the focus"
        self.click(*self.button(FIXED_BUTTONS, 18))
        wait_for("the window to go away", lambda: not self.shown() and self.program.running(), timeout=10)
        # A second start of the program brings the running one back and ends.
        second = harness.Program(desk, self.exe, folder=self.program.folder)
        second.start()
        assert second.wait_exit(30) == 0, "the second start did not end with status 0"
        self.back_in_front()
        # Save As with a typed name (the PNG filter of the current format adds .png); one that fails.
        name = f"{TYPED}{self.count:05d}"
        self.save_as(name)
        wait_for(name, lambda: (self.typed / (name + ".png")).exists() and harness.decodes_whole(self.typed / (name + ".png")),
                 timeout=30)
        wait_for("the window back", self.shown)
        self.save_as("blocked")
        self.program.notice()
        desk.key("Return")
        wait_for("the message box to close", lambda: self.program.no_notice(settle=0.1), timeout=10)
        # The settings dialog from the panel, OK'd: the save folder is bound again (the Save As
        # took the folder part elsewhere).
        self.click(*self.button(NORMAL_BUTTONS, 17))
        _, x, y, w, h = desk.dialog("設定")
        desk.xdotool("mousemove", x + w // 2, y + 12)
        desk.key("Return")
        wait_for("the settings dialog to close", lambda: not desk.windows("設定"))
        self.count += 1
        return [None] * 4



def run(exe, driver, cycles, every, baseline, by_hand=0, out=print):
    """Runs the soak, with an input cycle after every `by_hand` driver cycles (0: none); returns
    (rows, problems)."""
    desk = harness.Desk(poke=str(Path(driver).with_name("poke.exe")))
    try:
        # A picture under the selection: on the bare desktop it is one black colour, whose 8-bit BMP
        # (one palette entry, black) Pillow reads as greyscale, and the encoders would have no work.
        desk.show_picture(0)
        program = harness.Program(desk, exe)
        saved, typed = program.folder / "saved", program.folder / "typed"
        saved.mkdir()
        typed.mkdir()
        hand = ByHand(desk, program, saved, typed, exe)
        if by_hand:
            hand.start_other()
        program.settings_path.write_bytes(harness.settings_bytes(
            harness.win_path(saved), sequenceName=NAME, sequenceDigits=5, minimizeAfterCopy=0,
            resetSequenceAtStart=0, toolPanelShown=1, panelCorner=3))
        program.start()
        program.main_window()
        started = time.monotonic()
        rows, problems, expected = [], [], []
        first = 1
        while first <= cycles and not problems:
            last = min(cycles, (first // by_hand + 1) * by_hand) if by_hand else cycles
            r = subprocess.run(["wine", str(driver), str(first), str(last), str(every)], env=desk.env,
                               capture_output=True, text=True)
            rows += parse_samples(r.stdout)
            expected += [FORMATS[(c - 1) % len(FORMATS)] + (first,) for c in range(first, last + 1)]
            if r.returncode != 0:
                problems.append(f"the driver stopped ({r.returncode}) in cycles {first}-{last}: {r.stderr.strip()}")
            elif by_hand and last < cycles:
                try:
                    expected += hand.cycle(len(expected))
                except AssertionError as error:
                    shot = Path(tempfile.gettempdir()) / "zel-soak-by-hand.png"
                    desk.screenshot().save(shot)
                    problems.append(f"input cycle after cycle {last}: {error} (screen: {shot})")
            first = last + 1
        seconds = time.monotonic() - started
        out(table(rows))
        out(f"{cycles} cycles ({hand.count} of them by hand as well) in {seconds:.0f} s")
        problems += growth(rows, baseline)
        if not problems:
            problems += check_files(saved, expected) + check_typed(typed, hand.count)
        if program.running():
            desk.key("Escape")
        return rows, problems
    finally:
        desk.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--cycles", type=int, default=10000)
    parser.add_argument("--every", type=int, default=500)
    parser.add_argument("--baseline", type=int, default=1000)
    parser.add_argument("--by-hand", type=int, default=200, help="an input cycle after every N cycles (0: none)")
    args = parser.parse_args()
    _, problems = run(Path(args.exe).resolve(), Path(args.driver).resolve(), args.cycles, args.every, args.baseline,
                      args.by_hand)
    for p in problems:
        print("FAIL:", p)
    print("no growth, every file complete and numbered without gaps" if not problems else "soak FAILED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
