"""The short form of the long-use run (tools/soak runs 10,000 cycles): a few hundred cycles of
restore, drag, save in every format, both copies and minimize, with a cycle of real input after
every 50 (the capture key in another program's window, tool panel, popup menu, fixed mode and
the capture key's save there, a second start, Save As typed and failed, settings dialog), and no
growth of the program's GDI and USER objects (its owners' counts and every live GDI object) or of
its memory after the first 150 (two cycles by hand: the Save As dialog caches the icons of
the file types it has shown), and every file complete and numbered without gaps."""
import pytest

import soak


def test_a_few_hundred_cycles_leave_no_growth_and_every_file_whole(exe, request, capsys):
    driver = request.config.getoption("--soak-driver")
    if not driver:
        pytest.skip("run with --soak-driver")
    rows, problems = soak.run(exe, driver, cycles=300, every=50, baseline=150, by_hand=50)
    assert problems == []
    assert [r["cycle"] for r in rows] == [1, 50, 100, 150, 200, 250, 300]
    # The owners answer under Wine, where GetGuiResources does not; the counts are real ones, and
    # the table holds more than the owners know of (stock objects, the system's own).
    assert all(r["gdi"] > 0 and r["user"] > 0 and r["live_gdi"] > r["gdi"] for r in rows)
