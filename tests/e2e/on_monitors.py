"""Runs one Windows program under Wine on the end-to-end tests' three-monitor desk
(harness.MultiDesk: its own Xorg display and prefix copy) and ends everything it started:
    on_monitors.py POKE.exe PROGRAM.exe [ARGS...]
Exits with the program's exit code. Used by tools/bench for the capture on a secondary monitor."""
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))

import harness  # noqa: E402


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    desk = harness.MultiDesk(poke=sys.argv[1])
    try:
        return subprocess.run(["wine", *sys.argv[2:]], env=desk.env).returncode
    finally:
        desk.close()


if __name__ == "__main__":
    sys.exit(main())
