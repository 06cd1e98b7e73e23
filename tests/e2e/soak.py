"""The long-use run: one zelkovar.exe under Wine driven through many cycles of restore, drag, save
(rotating through every format), both copies and minimize by soak_driver.exe, which samples the
program's memory and its GDI and USER object counts. tools/soak runs 10,000 cycles; test_soak.py a
short form of the same check.

Growth is judged from the sample at `baseline` (start-up and first-use caches settled) to the last:
the object counts may not grow at all, the private bytes by no more than MEMORY_SLACK (the heap
keeps a little of what it was handed back). Every file written must decode and the numbers must run
from 0 without gaps.
"""
import argparse
import subprocess
import sys
import time
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).parent))

import harness  # noqa: E402

MEMORY_SLACK = 1 << 20
# The rotation of soak_driver.c: extension and kind (see file_kind) for each format in turn.
FORMATS = [("bmp", "24 bit"), ("bmp", "16 bit 565"), ("bmp", "16 bit 555"), ("bmp", "8 bit"),
           ("png", "colour type 2"), ("png", "colour type 3"),
           ("jpg", "JPEG"), ("jpg", "JPEG"), ("jpg", "JPEG"), ("jpg", "JPEG")]
NAME = "soak"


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
        if len(parts) == 7 and parts[0] == "sample":
            cycle, ws, private, gdi, user = map(int, parts[1:6])
            rows.append(dict(cycle=cycle, working_set=ws, private=private, gdi=gdi, user=user, source=parts[6]))
    return rows


def growth(rows, baseline):
    """What grew from the sample at `baseline` (or the first after it) to the last: a list of texts."""
    start = next((r for r in rows if r["cycle"] >= baseline), None)
    end = rows[-1] if rows else None
    if not start or start is end:
        return [f"no samples after cycle {baseline} to compare"]
    found = []
    for key in ("gdi", "user"):
        if end[key] > start[key]:
            found.append(f"{key.upper()} objects grew from {start[key]} at cycle {start['cycle']} "
                         f"to {end[key]} at cycle {end['cycle']}")
    if end["private"] - start["private"] > MEMORY_SLACK:
        found.append(f"private bytes grew by {end['private'] - start['private']} from cycle {start['cycle']} "
                     f"to cycle {end['cycle']}")
    return found


def check_files(folder, cycles):
    """Problems with the saved files: every number 0..cycles-1 once, in its format, decoded whole."""
    problems = []
    files = sorted(p for p in folder.iterdir() if p.name.startswith(NAME))
    by_number = {}
    size = None
    for path in files:
        stem, dot, ext = path.name.partition(".")
        digits = stem[len(NAME):]
        if not digits.isdigit() or ext not in ("bmp", "png", "jpg"):
            problems.append(f"unexpected file {path.name}")
            continue
        by_number.setdefault(int(digits), []).append(path)
    missing = [n for n in range(cycles) if n not in by_number]
    if missing:
        problems.append(f"{len(missing)} numbers missing, first {missing[:5]}")
    extra = sorted(n for n in by_number if n >= cycles or len(by_number[n]) > 1)
    if extra:
        problems.append(f"numbers beyond the run or written twice: {extra[:5]}")
    for number, paths in sorted(by_number.items()):
        path = paths[0]
        ext, kind = FORMATS[number % len(FORMATS)]
        try:
            found = file_kind(path.read_bytes())
            if path.suffix[1:] != ext or found != kind:
                problems.append(f"{path.name}: {found}, expected {ext} {kind}")
            with Image.open(path) as image:
                image.load()
                size = size or image.size
                if image.size != size:
                    problems.append(f"{path.name}: size {image.size}, the others {size}")
        except Exception as error:  # a torn or unreadable file
            problems.append(f"{path.name} does not decode: {error}")
        if len(problems) > 20:
            break
    return problems


def table(rows):
    lines = [f"{'cycle':>6} {'working set':>12} {'private':>10} {'GDI':>5} {'USER':>5}  counted by"]
    for r in rows:
        lines.append(f"{r['cycle']:>6} {r['working_set']:>12} {r['private']:>10} {r['gdi']:>5} {r['user']:>5}  {r['source']}")
    return "\n".join(lines)


def run(exe, driver, cycles, every, baseline, out=print):
    """Runs the soak; returns (rows, problems)."""
    desk = harness.Desk()
    try:
        # A picture under the selection: on the bare desktop it is one black colour, whose 8-bit BMP
        # (one palette entry, black) Pillow reads as greyscale, and the encoders would have no work.
        desk.show_picture(0)
        program = harness.Program(desk, exe)
        saved = program.folder / "saved"
        saved.mkdir()
        program.settings_path.write_bytes(harness.settings_bytes(
            harness.win_path(saved), sequenceName=NAME, sequenceDigits=5, minimizeAfterCopy=0))
        program.start()
        program.main_window()
        started = time.monotonic()
        r = subprocess.run(["wine", str(driver), str(cycles), str(every)], env=desk.env, capture_output=True,
                           text=True)
        seconds = time.monotonic() - started
        rows = parse_samples(r.stdout)
        out(table(rows))
        out(f"{cycles} cycles in {seconds:.0f} s")
        problems = []
        if r.returncode != 0:
            problems.append(f"the driver stopped ({r.returncode}): {r.stderr.strip()}")
        problems += growth(rows, baseline)
        if not problems:
            problems += check_files(saved, cycles)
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
    args = parser.parse_args()
    _, problems = run(Path(args.exe).resolve(), Path(args.driver).resolve(), args.cycles, args.every, args.baseline)
    for p in problems:
        print("FAIL:", p)
    print("no growth, every file complete and numbered without gaps" if not problems else "soak FAILED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
