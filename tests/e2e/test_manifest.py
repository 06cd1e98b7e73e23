"""The manifest read back from the built program: per-monitor DPI awareness as Windows reads it,
whatever Wine does with it (Wine 8 treats every program as per-monitor aware in a default prefix).
The test-only build for the scaled-display test differs in that one line and nowhere else."""
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest

import pe

ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def manifest(path):
    return pe.Pe(Path(path).read_bytes()).resource(pe.RT_MANIFEST, 1)


def dpi_settings(text):
    root = ET.fromstring(text)
    settings = root.findall(f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings")
    assert len(settings) == 1
    aware = [e.text.strip() for e in settings[0].iter(f"{{{SETTINGS_2005}}}dpiAware")]
    awareness = [e.text.strip() for e in settings[0].iter(f"{{{SETTINGS_2016}}}dpiAwareness")]
    return aware, awareness


def test_the_program_asks_for_per_monitor_v2_then_per_monitor(exe):
    aware, awareness = dpi_settings(manifest(exe))
    # Windows 10 1703 and later take the first entry it knows; 8.1 takes "true/pm" as per-monitor.
    assert aware == ["true/pm"]
    assert awareness == ["PerMonitorV2, PerMonitor"]


def test_the_test_only_build_has_dpi_aware_alone(exe, request):
    variant = request.config.getoption("--pm-only-exe")
    if not variant:
        pytest.skip("run with --pm-only-exe")
    shipped, test_only = manifest(exe), manifest(variant)
    assert dpi_settings(test_only) == (["true/pm"], [])
    removed = [line for line in shipped.decode().splitlines() if line not in test_only.decode().splitlines()]
    assert len(removed) == 1 and "<dpiAwareness" in removed[0]
