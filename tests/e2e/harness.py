"""Runs the real zelkovar.exe under Wine on a private Xvfb display and drives it with xdotool.

One `Desk` is one X display with one Wine prefix; a test starts the program in a program folder
of its own, sends keys and mouse input, takes screenshots and reads the files the program writes.
A `MultiDesk` is the same with three monitors (Xorg's dummy driver in place of Xvfb, which gives
Wine only one). Everything started here is ended here, by PID (and wineserver -k for the private
prefix).
"""
import os
import re
import shutil
import struct
import ctypes
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from PIL import Image, ImageChops

import desktop

ROOT = Path(__file__).resolve().parents[2]
# Where the machine cannot start 32-bit programs, tools/test runs the 64-bit build (tools/wine-env).
WIDE = os.environ.get("ZEL_WINE_BITS") == "64"
WINEARCH = "win64" if WIDE else "win32"
BUILD = ROOT / "build" / WINEARCH
WIDTH, HEIGHT = 1280, 800
_PICTURES = {}  # desktop pictures made once per test process


def wait_quietly(predicate, timeout, interval=0.05):
    """Polls until predicate() is truthy and returns its value; None when the timeout passes."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(interval)


def wait_for(what, predicate, timeout=20.0, interval=0.05):
    """Polls until predicate() is truthy and returns its value; fails with `what` otherwise."""
    value = wait_quietly(predicate, timeout, interval)
    if not value:
        raise AssertionError(f"timed out waiting for {what}")
    return value


def differing_pixels(a, b, skip=()):
    """How many pixels differ between two equally sized RGB images, outside the boxes in `skip`
    (one box or a list of them)."""
    assert a.size == b.size, (a.size, b.size)
    diff = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
    for box in ([skip] if skip and isinstance(skip[0], int) else skip):
        diff.paste(0, box)
    return diff.histogram()[255]


def palette_png_entries(data):
    """Checks that `data` is an indexed-colour PNG whose indices are as narrow as its palette allows
    (1, 2, 4 or 8 bits); returns the number of palette entries."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    depth, color_type = data[24], data[25]
    assert color_type == 3, "palette colour type"
    assert data[37:41] == b"PLTE", "the palette follows the header"
    entries = struct.unpack(">I", data[33:37])[0] // 3
    assert 1 <= entries <= 256
    assert depth == next(b for b in (1, 2, 4, 8) if entries <= 1 << b), (depth, entries)
    return entries


def full_screen_shown(desk):
    """The program's windows that cover the whole desk (the full-screen view is up)."""
    return [w for w in desk.windows("ZELKOVAR") if (w[3], w[4]) == (desk.width, desk.height)]


def window_boxes(desk, *names, border=2):
    """Screen boxes of other programs' windows, with their X borders, to leave out of comparisons."""
    return [(x - border, y - border, x + w + border, y + h + border)
            for name in names for (_, x, y, w, h) in desk.windows(name)]


def decodes_whole(path):
    """Whether Pillow reads the image file to its last pixel."""
    try:
        with Image.open(path) as image:
            image.load()
        return True
    except Exception:
        return False


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class BoxGrabber:
    """Reads a box of the X root straight from the server (XGetImage): a few milliseconds where a
    whole screenshot through ImageMagick takes a tenth of a second or more, so a watcher sees a
    state that lasts under a second even on a busy machine. One per thread (its own connection)."""

    _x11 = None

    def __init__(self, display):
        if BoxGrabber._x11 is None:
            x11 = ctypes.CDLL("libX11.so.6")
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            x11.XGetImage.restype = ctypes.POINTER(_XImage)
            x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            BoxGrabber._x11 = x11
        self.display = self._x11.XOpenDisplay(display.encode())
        if not self.display:
            raise AssertionError(f"cannot open X display {display}")
        self.root = self._x11.XDefaultRootWindow(self.display)

    def grab(self, box):
        """The box (left, top, right, bottom) as an RGB image; a 24-bit screen only."""
        l, t, r, b = box
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self._x11.XGetImage(self.display, self.root, l, t, r - l, b - t, all_planes, z_pixmap)
        if not image:
            raise AssertionError(f"XGetImage {box} failed")
        try:
            x = image.contents
            assert x.bits_per_pixel == 32 and x.byte_order == 0, "a box grab needs a 24-bit little-endian screen"
            data = ctypes.string_at(x.data, x.bytes_per_line * x.height)
            return Image.frombuffer("RGB", (x.width, x.height), data, "raw", "BGRX", x.bytes_per_line, 1)
        finally:
            self._x11.XDestroyImage(image)

    def close(self):
        if self.display:
            self._x11.XCloseDisplay(self.display)
            self.display = None


class Watch:
    """Looks at a box of the screen over and over in a thread, from before an action until a
    predicate of the box's image holds (or it is stopped): for states that last a moment, such as
    the ring's flash, which a look after a slow check of the action's result could miss."""

    def __init__(self, desk, box, predicate, interval=0.005):
        self.seen = threading.Event()
        self.value = None
        self._stop = threading.Event()
        self._failure = None

        def run():
            grabber = BoxGrabber(desk.display)
            try:
                while not self._stop.is_set():
                    value = predicate(grabber.grab(box))
                    if value:
                        self.value = value
                        self.seen.set()
                        return
                    time.sleep(interval)
            except Exception as e:  # reported by wait(), not lost in the thread
                self._failure = e
            finally:
                grabber.close()
        self._thread = threading.Thread(target=run, daemon=True)
        self._thread.start()

    def wait(self, what, timeout=5.0):
        """The predicate's first truthy value; fails with `what` when it never held."""
        held = self.seen.wait(timeout)
        self.stop()
        if self._failure:
            raise self._failure
        if not held:
            raise AssertionError(f"timed out waiting for {what}")
        return self.value

    def stop(self):
        self._stop.set()
        self._thread.join(10)


class Desk:
    def __init__(self, poke=None, width=WIDTH, height=HEIGHT, registry=(), depth=24):
        """`registry`: `wine reg add` argument lists applied to the prefix before Wine's desktop
        starts (settings such as the display's DPI are read when it starts); `depth`: the X
        screen's bits per pixel (16 gives a 5-6-5 display)."""
        self.poke_exe = poke
        self.width, self.height, self.depth = width, height, depth
        self.tmp = Path(tempfile.mkdtemp(prefix="zel-e2e-"))
        self.procs = []
        rfd, wfd = os.pipe()
        self.xserver = subprocess.Popen(self._server_command(wfd), pass_fds=(wfd,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(wfd)
        with os.fdopen(rfd) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError(f"the X server did not start: {self._server_failure()}")
        self.display = f":{number}"
        self.prefix = self.tmp / "prefix"
        subprocess.run([str(ROOT / "tools" / "wine-prefix"), str(self.prefix)], check=True)
        self.env = dict(os.environ, DISPLAY=self.display, WINEPREFIX=str(self.prefix), WINEARCH=WINEARCH,
                        WINEDEBUG="-all", LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.pictures = {}
        for args in registry:
            self.reg("add", *args, "/f")
        if registry:
            subprocess.run(["wineserver", "-w"], env=self.env)
        # Wine's desktop paints the root window black when it starts: keep it running for the
        # whole desk, and put pictures on the root only after it painted (grey until then).
        self.show_picture_nowait("blank")
        for _ in range(3):
            if self._start_desktop():
                break
            # Now and then Wine's desktop process stops partway through its start (one thread
            # short, no window on the X server) and every later Wine program waits for it: start
            # Wine's side of the desk again.
            print(f"Wine's desktop on {self.display} came up without its window; starting it again:\n"
                  f"{self.describe()}", file=sys.stderr)
            self._stop_wine()
        else:
            raise AssertionError(f"Wine's desktop did not come up in three starts\n{self.describe()}")
        self._desktop_started()

    def _start_desktop(self):
        """Starts Wine's desktop process; whether it came up whole (its window on the X server)."""
        keeper = subprocess.Popen(["wine", "cmd", "/c", "ping -n 3600 127.0.0.1 >nul"], env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(keeper)
        since = []

        def desktop_up():
            # The desktop process paints the root once it runs; on a busy machine the black may also
            # come before we look, so its process running a while is enough then.
            if not since:
                if not self._explorer_running():
                    return False
                since.append(time.monotonic())
            if self.screenshot().getpixel((self.width // 2, self.height // 2)) == (0, 0, 0):
                return True
            return time.monotonic() - since[0] > 3
        wait_for("Wine's desktop", desktop_up, timeout=90, interval=0.1)

        def its_window():
            r = subprocess.run(["xdotool", "search", "--name", "^Default IME$"], env=self.env, capture_output=True,
                               text=True)
            return bool(r.stdout.split())
        return wait_quietly(its_window, 30, interval=0.1)

    def _stop_wine(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        self.procs.clear()
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _server_command(self, fd):
        """The X server that writes its display number to `fd` once it takes connections."""
        return ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{self.width}x{self.height}x{self.depth}", "-nolisten", "tcp"]

    def _server_failure(self):
        return f"exit code {self.xserver.poll()}"

    def _desktop_started(self):
        """Runs once Wine's desktop is up, before any test uses the desk."""

    def _prefix_processes(self):
        """(/proc entry, command line) of every process running in this desk's Wine prefix."""
        mine = f"WINEPREFIX={self.prefix}".encode()
        for proc in Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                if mine in (proc / "environ").read_bytes().split(b"\0"):
                    yield proc, (proc / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                continue

    def _explorer_running(self):
        """Whether Wine's desktop process (explorer.exe) of this desk's prefix runs."""
        return any("explorer.exe" in command for _, command in self._prefix_processes())

    # --- desktop -------------------------------------------------------------------------------
    def picture(self, variant=0):
        """The desktop picture `variant` as an RGB image (made once per desk)."""
        if variant not in self.pictures:
            path = self.tmp / f"desktop{variant}.png"
            key = (variant, self.width, self.height)
            if key not in _PICTURES:
                # Grey, so Wine's black desktop is seen when it arrives.
                _PICTURES[key] = (Image.new("RGB", (self.width, self.height), (128, 128, 128)) if variant == "blank"
                                  else desktop.coordinates(self.width, self.height) if variant == "coordinates"
                                  else desktop.coordinates(self.width, self.height, inverted=True)
                                  if variant == "coordinates-inverted"
                                  else desktop.grain(self.width, self.height) if variant == "grain"
                                  else desktop.make(self.width, self.height, variant))
            _PICTURES[key].save(path)
            self.pictures[variant] = path
        return Image.open(self.pictures[variant]).convert("RGB")

    def show_picture(self, variant=0):
        """Puts desktop picture `variant` on the root window and waits until the screen shows it."""
        expected = self.picture(variant)
        # `display` exits 1 even when it worked; the screenshot below is the real check.
        subprocess.run(["display", "-window", "root", str(self.pictures[variant])], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the desktop picture", lambda: self.screenshot().getpixel((1150, 650)) == expected.getpixel((1150, 650)))
        return expected

    def show_picture_nowait(self, variant):
        """Puts a picture on the root window without waiting to see it (it may be covered)."""
        self.picture(variant)
        subprocess.run(["display", "-window", "root", str(self.pictures[variant])], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def screenshot(self):
        out = self.tmp / "shot.png"
        subprocess.run(["import", "-window", "root", str(out)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return Image.open(out).convert("RGB")

    def watch(self, box, predicate, interval=0.005):
        """Starts watching a box of the screen for a moment that `predicate(image)` recognises."""
        return Watch(self, box, predicate, interval)

    # --- X input and windows ---------------------------------------------------------------------
    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise AssertionError(f"xdotool {args} failed: {r.stderr}")
        return r.stdout

    def move_pointer(self, x, y):
        """Moves the pointer and waits until Windows programs see it there: with no Wine window
        under the pointer, Wine answers GetCursorPos from the position it last heard of for a
        tenth of a second, and a capture started at once would take the old position's monitor."""
        self.xdotool("mousemove", x, y)
        if self.poke_exe:
            wait_for(f"Wine to see the pointer at {x}, {y}",
                     lambda: self.poke_output("cursor")[1].split() == [str(x), str(y)], timeout=10, interval=0)

    def windows(self, name):
        """X windows whose title matches `name` that are mapped, as (id, x, y, width, height)."""
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{name}$", check=False)
        found = []
        for wid in out.split():
            geo = self.xdotool("getwindowgeometry", "--shell", wid, check=False)
            values = dict(line.split("=", 1) for line in geo.split() if "=" in line)
            if values:
                found.append((wid, int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])))
        return found

    def describe(self):
        """What a failed wait should show: every named X window (mapped or not) and the state of
        each Wine process of this desk's prefix."""
        lines = []
        server = Path(f"/proc/{self.xserver.pid}")
        try:
            state = (server / "stat").read_text().split(")")[-1].split()[0]
        except OSError:
            state = "gone"
        lines.append(f"  X server {self.display} pid {self.xserver.pid} exit {self.xserver.poll()} state {state}")
        r = subprocess.run(["xdotool", "search", "--name", "."], env=self.env, capture_output=True, text=True)
        if r.returncode not in (0, 1) or r.stderr.strip():
            lines.append(f"  xdotool search exited {r.returncode}: {r.stderr.strip()[-300:]}")
        for wid in r.stdout.split():
            name = self.xdotool("getwindowname", wid, check=False).strip()
            info = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True, text=True).stdout
            state = re.search(r"Map State: (\w+)", info)
            geo = re.search(r"-geometry (\S+)", info)
            lines.append(f"  window {wid} {name!r} {state[1] if state else '?'} {geo[1] if geo else '?'}")
        for proc, command in self._prefix_processes():
            try:
                threads = [f"{(t / 'stat').read_text().split(')')[-1].split()[0]}:{(t / 'wchan').read_text()}"
                           for t in (proc / "task").iterdir()]
            except OSError:
                continue
            lines.append(f"  process {proc.name} {command[:80]} threads {' '.join(threads)}")
            if "zelkovar" in command or "wineserver" in command:
                lines += self._stuck_process(proc)
        if self.poke_exe:
            # What Windows itself holds: a window that exists but never showed, or no window yet.
            try:
                r = subprocess.run(["wine", self.poke_exe, "windows"], env=self.env, capture_output=True,
                                   text=True, timeout=20)
                lines += [f"  win32 {line}" for line in r.stdout.splitlines() if line.strip()]
                if r.returncode or not r.stdout.strip():
                    lines.append(f"  win32: poke.exe windows exited {r.returncode}: {r.stderr.strip()[-500:]}")
            except subprocess.TimeoutExpired:
                lines.append("  win32: poke.exe windows did not answer in 20 s")
        return "\n".join(lines)

    @staticmethod
    def _stuck_process(proc):
        """Where a process waits: its system call, its open files and a second of its calls."""
        lines = []
        try:
            for t in sorted((proc / "task").iterdir()):
                lines.append(f"    thread {t.name} syscall {(t / 'syscall').read_text().strip()}")
            for fd in sorted((proc / "fd").iterdir(), key=lambda f: int(f.name))[:40]:
                lines.append(f"    fd {fd.name} -> {os.readlink(fd)}")
        except OSError as e:
            lines.append(f"    ({e})")
        try:
            r = subprocess.run(["strace", "-f", "-tt", "-p", proc.name], capture_output=True, text=True, timeout=3)
            calls = r.stderr
        except subprocess.TimeoutExpired as e:
            calls = (e.stderr or b"").decode(errors="replace") if isinstance(e.stderr, bytes) else (e.stderr or "")
        except OSError:
            calls = ""
        lines += [f"    strace {line}" for line in calls.splitlines()[-25:]]
        return lines

    def dialog(self, title, timeout=20.0, size=None):
        """The mapped window `title` (of a size `size` accepts), given a moment to take the X
        focus. Without a window manager Wine hands the focus to a new window a little after
        mapping it; one closed before that makes Wine drop the foreground, which the owner
        then takes as the focus lost. Wine may also leave the focus on the owner for good
        (keys still reach the window that has the Windows focus), so the wait is short."""
        def found():
            return [w for w in self.windows(title) if size is None or size(w[3], w[4])]
        windows = wait_for(f"the window {title}", found, timeout)
        end = time.monotonic() + 3.0
        while time.monotonic() < end:
            focus = self.xdotool("getwindowfocus", check=False).strip()
            windows = found() or windows
            focused = [w for w in windows if w[0] == focus]
            if focused:
                return focused[0]
            time.sleep(0.05)
        return windows[0]

    def pointer(self):
        """The pointer's screen position."""
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def pointer_box(self, reach):
        """The box `reach` pixels around the pointer in every direction."""
        x, y = self.pointer()
        return (x - reach, y - reach, x + reach, y + reach)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def poke(self, *args):
        """Runs poke.exe (what the task bar and the tray would send the program's window)."""
        assert self.poke_exe, "run with --poke"
        return subprocess.run(["wine", self.poke_exe, *map(str, args)], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def poke_output(self, *args):
        """Runs poke.exe and returns (exit code, what it printed)."""
        assert self.poke_exe, "run with --poke"
        r = subprocess.run(["wine", self.poke_exe, *map(str, args)], env=self.env, capture_output=True, text=True)
        return r.returncode, r.stdout

    def popup_menu_box(self):
        """The screen rectangle of the shown standard popup menu (class "#32768"), or None."""
        _, out = self.poke_output("windows")
        for line in out.splitlines():
            cls, _, visible, rect = line.split("|")
            if cls == "#32768" and visible == "1":
                return tuple(map(int, rect.split()))
        return None

    def clipboard(self, target):
        """The X clipboard's content as `target` (e.g. image/bmp), read while its owner runs."""
        r = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], env=self.env,
                           capture_output=True, timeout=20)
        return r.stdout if r.returncode == 0 else b""

    def use_open_logger(self):
        """Points the shell's "open" of folders and images at open_logger.exe; returns its log path."""
        exe = self.tmp / "open_logger.exe"
        built = os.environ.get("ZEL_OPEN_LOGGER")
        assert built, "ZEL_OPEN_LOGGER names the built open_logger.exe (ctest sets it)"
        shutil.copy(built, exe)
        command = f'"{win_path(exe)}" "%1"'
        for key in [r"HKCR\Folder\shell\open\command", r"HKCR\zeltest.image\shell\open\command"]:
            self.reg("add", key, "/ve", "/d", command, "/f")
        # DDE would reach Wine's own file manager before the command is tried.
        self.reg("delete", r"HKCR\Folder\shell\open\ddeexec", "/f", check=False)
        for ext in (".bmp", ".png", ".jpg"):
            self.reg("add", "HKCR\\" + ext, "/ve", "/d", "zeltest.image", "/f")
        return exe.with_suffix(".log")

    def reg(self, *args, check=True):
        subprocess.run(["wine", "reg", *args], env=self.env, check=check, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def start_xterm(self):
        """A small X window of another program, to take the focus away."""
        p = subprocess.Popen(["xterm", "-geometry", "20x4+600+700", "-title", "zel-other"], env=self.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return wait_for("the other window", lambda: self.windows("zel-other"))[0][0]

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.xserver.kill()
        self.xserver.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


# The three monitors of a MultiDesk by output: the primary at the X root's corner (Wine 8 places
# windows wrongly when it is elsewhere), one right of it and one below it, all of different sizes.
MONITORS = {"DUMMY0": (0, 0, 1920, 1080), "DUMMY1": (1920, 0, 3200, 1024), "DUMMY2": (0, 1080, 1024, 1848)}
PRIMARY_OUTPUT = "DUMMY0"
_MODELINES = {
    "1920x1080": "148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync",
    "1280x1024": "108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync",
    "1024x768": "65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync",
}
_XORG_CONFIG = """Section "ServerFlags"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
{modelines}
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 5200 2200
    Modes "1920x1080"
  EndSubSection
EndSection
"""


class MultiDesk(Desk):
    """A desk of three monitors (MONITORS) on one X screen of their bounding size. Starting one
    takes a few seconds more than a Desk: tests that need it share one (a module fixture) and put
    the layout back when they change it. The X root keeps its size whatever the layout, and no
    window covers all of it: find the program's window with Program.window_covering(monitor)."""

    def __init__(self, poke):
        assert poke, "a multi-monitor desk reads Wine's monitors with poke.exe"
        self.layout = {}
        super().__init__(poke=poke, width=max(b[2] for b in MONITORS.values()),
                         height=max(b[3] for b in MONITORS.values()))

    def _server_command(self, fd):
        config = self.tmp / "xorg.conf"
        config.write_text(_XORG_CONFIG.format(modelines="\n".join(
            f'  Modeline "{name}" {line}' for name, line in _MODELINES.items())))
        (self.tmp / "xorg.conf.d").mkdir()
        return ["Xorg", "-displayfd", str(fd), "-noreset", "-nolisten", "tcp", "-config", str(config),
                "-configdir", str(self.tmp / "xorg.conf.d"), "-logfile", str(self.tmp / "xorg.log")]

    def _server_failure(self):
        log = self.tmp / "xorg.log"
        tail = log.read_text(errors="replace").splitlines()[-15:] if log.exists() else []
        return "\n".join([f"exit code {self.xserver.poll()}", *tail])

    def _desktop_started(self):
        for name, box in MONITORS.items():
            if name != PRIMARY_OUTPUT:
                self.xrandr("--addmode", name, f"{box[2] - box[0]}x{box[3] - box[1]}")
        self.set_layout(MONITORS)

    def xrandr(self, *args):
        r = subprocess.run(["xrandr", *map(str, args)], env=self.env, capture_output=True, text=True)
        if r.returncode != 0:
            raise AssertionError(f"xrandr {args} failed: {r.stderr}")
        return r.stdout

    def monitors(self):
        """Wine's monitors as a program sees them: {(left, top, right, bottom): primary}."""
        code, out = self.poke_output("monitors")
        assert code == 0, f"poke monitors exited {code}"
        return {tuple(int(v) for v in line.split()[:4]): line.endswith("primary") for line in out.splitlines() if line}

    def set_layout(self, outputs):
        """Switches on the outputs of {name: box} at their boxes and every other one off, and waits
        until Wine reports exactly those monitors."""
        args = ["--fb", f"{self.width}x{self.height}"]
        for name in MONITORS:
            if name in outputs:
                l, t, r, b = outputs[name]
                args += ["--output", name, "--mode", f"{r - l}x{b - t}", "--pos", f"{l}x{t}"]
                if name == PRIMARY_OUTPUT:
                    args.append("--primary")
            else:
                args += ["--output", name, "--off"]
        self.xrandr(*args)
        want = {box: name == PRIMARY_OUTPUT for name, box in outputs.items()}

        def seen():
            # A plain query makes the server probe its outputs and tell Wine's desktop of the change.
            self.xrandr()
            return self.monitors() == want
        wait_for(f"Wine's monitors {sorted(want)}", seen, timeout=30, interval=0.5)
        self.layout = dict(outputs)


class Program:
    """zelkovar.exe copied into a program folder of its own, where it keeps its settings file."""

    def __init__(self, desk, exe, folder=None):
        self.desk = desk
        self.folder = Path(folder) if folder else Path(tempfile.mkdtemp(prefix="prog-", dir=desk.tmp))
        self.exe = self.folder / "zelkovar.exe"
        if not self.exe.exists():
            shutil.copy(exe, self.exe)
        self.proc = None

    @property
    def settings_path(self):
        return self.folder / "zel_setting.bin"

    def start(self):
        self.proc = subprocess.Popen(["wine", str(self.exe)], env=self.desk.env, cwd=self.folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desk.procs.append(self.proc)
        return self.proc

    def main_window(self, timeout=30.0):
        """The full-screen window (the notice is captioned the same, so tell them apart by size)."""
        try:
            return wait_for("the full-screen window", lambda: full_screen_shown(self.desk), timeout)[0]
        except AssertionError:
            raise AssertionError(f"timed out waiting for the full-screen window: program running {self.running()}, "
                                 f"windows captioned ZELKOVAR {self.desk.windows('ZELKOVAR')}\n{self.desk.describe()}") from None

    def window_covering(self, box, timeout=20.0):
        """The program's window when it covers exactly the screen box (left, top, right, bottom)."""
        l, t, r, b = box

        def find():
            return [w for w in self.desk.windows("ZELKOVAR") if w[1:] == (l, t, r - l, b - t)]
        try:
            return wait_for(f"the window over {box}", find, timeout)[0]
        except AssertionError:
            raise AssertionError(f"timed out waiting for the window over {box}: program running {self.running()}, "
                                 f"windows captioned ZELKOVAR {self.desk.windows('ZELKOVAR')}\n{self.desk.describe()}") from None

    def notice(self, timeout=20.0):
        """The message box over the window (see Desk.dialog)."""
        return self.desk.dialog("ZELKOVAR", timeout, size=lambda w, h: w < self.desk.width or h < self.desk.height)

    def no_notice(self, settle=1.0):
        time.sleep(settle)
        return not [w for w in self.desk.windows("ZELKOVAR") if w[3] < self.desk.width or w[4] < self.desk.height]

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=20.0):
        return self.proc.wait(timeout)


# --- the settings file ---------------------------------------------------------------------------
SETTINGS_SIZE = 568
_INTS = {  # file offset of each 32-bit field
    "magnifierSnap": 8, "magnifierShown": 12, "toolPanelShown": 16, "dragThreshold": 20, "gridSize": 24,
    "drawShadow": 28, "minimizeAfterCopy": 32, "autoSelectOnDoubleClick": 36, "trayMode": 40, "frameWidth": 44,
    "grabOutside": 48, "grabInside": 52, "frameColor": 56, "frameBackColor": 60, "fixedFrameColor": 64,
    "fixedFrameBackColor": 68, "magnifierRadius": 88, "magnification": 92, "noticeTicks": 96,
    "sequenceNumber": 100, "sequenceDigits": 104, "overwriteExisting": 108, "resetSequenceAtStart": 112,
    "panelCorner": 564,
}
_BYTES = {"currentFormat": 477, "bmpDepth": 478, "pngDepth": 479, "jpegSlot": 480}


# For tests about something else: no magnifier, tool panel or size read-out over the picture.
WIDGETS_OFF = {"magnifierShown": 0, "toolPanelShown": 0}


def settings_bytes(program_folder_win, **fields):
    """A valid settings file with the defaults and the given fields changed."""
    values = dict(magnifierSnap=0, magnifierShown=1, toolPanelShown=1, dragThreshold=3, gridSize=8, drawShadow=1,
                  minimizeAfterCopy=1, autoSelectOnDoubleClick=1, trayMode=0, frameWidth=2, grabOutside=24,
                  grabInside=12, frameColor=0, frameBackColor=0xFFFFFF, fixedFrameColor=0x6666FF,
                  fixedFrameBackColor=0xFFFFFF, magnifierRadius=12, magnification=3, noticeTicks=4,
                  sequenceNumber=0, sequenceDigits=4, overwriteExisting=0, resetSequenceAtStart=1, panelCorner=3,
                  currentFormat=0x10, bmpDepth=0, pngDepth=0x0C, jpegSlot=1, sequenceName="img",
                  saveFolder=program_folder_win, jpegQuality=(80, 60, 40, 20),
                  panelButtons=[1 if i in (0, 3, 6, 11, 17, 19) else 0 for i in range(20)])
    values.update(fields)
    data = bytearray(SETTINGS_SIZE)
    data[0:8] = b"ver_0_87"
    for name, off in _INTS.items():
        struct.pack_into("<i", data, off, values[name])
    for name, off in _BYTES.items():
        data[off] = values[name]
    struct.pack_into("<4i", data, 72, *values["jpegQuality"])
    name = values["sequenceName"].encode("cp932")[:100]
    data[116:116 + len(name)] = name
    folder = values["saveFolder"].encode("cp932")[:259]
    data[217:217 + len(folder)] = folder
    struct.pack_into("<20i", data, 484, *values["panelButtons"])
    return bytes(data)


def key_block(virtual_key=0x2C, modifiers=0):
    """The capture key's block after the record: tag "ckey", length 8, key, modifiers
    (RegisterHotKey's bits: Alt 1, Ctrl 2, Shift 4, Win 8). Print Screen alone by default."""
    return b"ckey" + struct.pack("<III", 8, virtual_key, modifiers)


def read_settings(path):
    data = Path(path).read_bytes()
    out = {name: struct.unpack_from("<i", data, off)[0] for name, off in _INTS.items()}
    out.update({name: data[off] for name, off in _BYTES.items()})
    out["tag"] = data[0:8]
    out["size"] = len(data)
    out["after"] = data[SETTINGS_SIZE:]
    return out


def win_path(path):
    """The Z: path Wine gives a Unix path, with a trailing backslash for folders."""
    p = "Z:" + str(Path(path)).replace("/", "\\")
    return p + "\\" if Path(path).is_dir() else p
