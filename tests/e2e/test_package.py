"""The Windows package that tools/package writes: built twice it is the same bytes; it holds the
stripped program, the guides and the licences under one version; unpacked into a folder whose name
has Japanese characters and a space it runs, saves, copies and keeps its settings there."""
import io
import os
import re
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib
from pathlib import Path

import pytest
from PIL import Image

import harness
import pe
from harness import ROOT, differing_pixels, wait_for
from test_saving import DRAG, REGION, clipboard_image, select, written

JA_GUIDE = "はじめにお読みください.txt"
SYSTEM_DLLS = {"comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll", "winmm.dll",
               "advapi32.dll", "comctl32.dll", "ole32.dll", "version.dll"}


def project_version():
    """The version as the top CMakeLists.txt writes it, shown as major.minor[.patch unless 0]."""
    text = (ROOT / "CMakeLists.txt").read_text()
    major, minor, patch = re.search(r"project\(\s*zelkovar\s+VERSION\s+(\d+)\.(\d+)\.(\d+)", text).groups()
    return f"{major}.{minor}" + (f".{patch}" if int(patch) else ""), (int(major), int(minor), int(patch))


def build_package(out, *options, env=None):
    subprocess.run([str(ROOT / "tools" / "package"), "--no-setup", "--out", str(out), *options], check=True,
                   env=env, stdout=subprocess.DEVNULL)
    zips = list(Path(out).glob("*.zip"))
    assert len(zips) == 1, zips
    return zips[0]


@pytest.fixture(scope="module")
def package():
    with tempfile.TemporaryDirectory(prefix="zel-package-") as tmp:
        yield build_package(Path(tmp) / "dist")


def open_zip(path):
    """The zip as Japanese Windows reads it: header names in cp932."""
    return zipfile.ZipFile(path, metadata_encoding="cp932")


def entries(path):
    with open_zip(path) as z:
        return {i.filename: (z.read(i), i) for i in z.infolist()}


def unicode_path_fields(extra):
    """(version, name CRC-32, UTF-8 name) of each Info-ZIP Unicode path field (0x7075) in extra."""
    fields, i = [], 0
    while i + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, i)
        if tag == 0x7075:
            version, crc = struct.unpack_from("<BI", extra, i + 4)
            fields.append((version, crc, extra[i + 9:i + 4 + size]))
        i += 4 + size
    return fields


def test_info_zip_unzip_reads_the_japanese_name(package, tmp_path):
    """An independent reader: Info-ZIP's unzip takes the name from the Unicode path field."""
    unzip = shutil.which("unzip")
    assert unzip, "unzip is installed by tools/setup"
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    listing = subprocess.run([unzip, "-Z1", str(package)], env=env, capture_output=True, check=True).stdout
    version, _ = project_version()
    assert f"zelkovar-{version}/{JA_GUIDE}".encode("utf-8") in listing.splitlines(), listing
    subprocess.run([unzip, "-q", str(package), "-d", str(tmp_path)], env=env, check=True)
    with open_zip(package) as z:
        for info in z.infolist():
            if not info.is_dir():
                assert (tmp_path / info.filename).read_bytes() == z.read(info), info.filename


def test_two_builds_are_byte_identical(package, tmp_path):
    # Another folder, another time zone and locale, and every object compiled anew.
    env = dict(os.environ, TZ="Asia/Tokyo", LC_ALL="C", LANG="C")
    again = build_package(tmp_path / "dist", "--no-ccache", env=env)
    assert again.name == package.name
    if again.read_bytes() != package.read_bytes():
        first, second = entries(package), entries(again)
        differ = sorted(n for n in first.keys() | second.keys()
                        if n not in first or n not in second or first[n][0] != second[n][0])
        pytest.fail(f"the two zips differ; entries: {differ or 'none (only the zip records)'}")


def test_the_zip_holds_the_program_the_guides_and_the_licences_under_one_version(package):
    version, numbers = project_version()
    assert package.name == f"zelkovar-{version}-win32.zip"
    files = entries(package)
    top = f"zelkovar-{version}/"
    assert sorted(files) == sorted([top, top + "licenses/", top + "zelkovar.exe", top + JA_GUIDE, top + "README.txt"]
                                   + [top + "licenses/" + n for n in ("zlib.txt", "libpng.txt", "libjpeg-turbo.txt", "libdeflate.txt",
                                                                      "mingw-w64.txt", "gcc-runtime.txt")])
    # One time for every entry. The Japanese name is cp932 in the header, not flagged as UTF-8
    # (Windows 7 and 8 ignore the flag), with the UTF-8 name in Info-ZIP's Unicode path field.
    assert len({info.date_time for _, info in files.values()}) == 1
    ja_info = files[top + JA_GUIDE][1]
    assert not ja_info.flag_bits & 0x800
    cp932 = (top + JA_GUIDE).encode("cp932")
    assert unicode_path_fields(ja_info.extra) == [(1, zlib.crc32(cp932), (top + JA_GUIDE).encode("utf-8"))]
    assert all(not unicode_path_fields(info.extra) for name, (_, info) in files.items() if name.isascii())
    raw = package.read_bytes()
    assert raw.count(cp932) == 2 and raw.count((top + JA_GUIDE).encode("utf-8")) == 2, "local and central headers"

    exe = pe.Pe(files[top + "zelkovar.exe"][0])
    assert exe.machine == 0x14C and exe.subsystem == 2, "32-bit x86, GUI"
    assert {d.lower() for d in exe.imported_dlls()} <= SYSTEM_DLLS, "static: only system DLLs"
    assert exe.symbols == 0, "stripped"
    assert not [name for name, *_ in exe.sections if name.startswith(".debug")], "stripped"
    fixed, strings = pe.version_info(exe.resource(pe.RT_VERSION, 1))
    assert fixed["file"] == fixed["product"] == numbers + (0,)
    assert strings["FileVersion"] == strings["ProductVersion"] == version
    assert strings["ProductName"] == "ZELKOVAR" and strings["OriginalFilename"] == "zelkovar.exe"

    # Notepad on any Windows: CRLF only; the Japanese guide in cp932, the English one in UTF-8
    # with a byte order mark (it names the Japanese menus).
    ja, en = files[top + JA_GUIDE][0], files[top + "README.txt"][0]
    for data in (ja, en):
        assert data.count(b"\n") == data.count(b"\r\n") > 10
    ja_text = ja.decode("cp932")
    assert en.startswith(b"\xef\xbb\xbf")
    en_text = en[3:].decode("utf-8")
    assert ja_text.splitlines()[0] == f"ZELKOVAR {version} 使い方"
    assert en_text.splitlines()[0] == f"ZELKOVAR {version} user guide"
    # What a new user was missing: where images go and their names, Ctrl+C putting the window
    # away and the setting against it, settings written at exit, getting the window back.
    for needle in ("img0000.bmp", "コピー後に最小化する", "zel_setting.bin", "終了したとき", "タスクバー",
                   "タスクトレイから復帰"):
        assert needle in ja_text, needle
    for needle in ("img0000.bmp", "コピー後に最小化する", "zel_setting.bin", "ends normally", "task bar",
                   "タスクトレイから復帰"):
        assert needle in en_text, needle

    licences = {
        "zlib.txt": ["Jean-loup Gailly and Mark Adler", "This notice may not be removed"],
        "libpng.txt": ["PNG Reference Library License version 2", "END OF COPYRIGHT NOTICE"],
        "libjpeg-turbo.txt": ["Independent JPEG Group", "Redistribution and use in source and binary forms"],
        "libdeflate.txt": ["Eric Biggers", "Permission is hereby granted"],
        "mingw-w64.txt": ["mingw-w64-libraries/winpthreads", "mingw-w64-crt"],
        "gcc-runtime.txt": ["GCC RUNTIME LIBRARY EXCEPTION"],
    }
    for name, needles in licences.items():
        data = files[top + "licenses/" + name][0]
        assert data.count(b"\n") == data.count(b"\r\n")
        text = data.decode("utf-8-sig")
        for needle in needles:
            assert needle in text, (name, needle)


def test_unpacked_into_a_japanese_folder_with_a_space_it_saves_copies_and_keeps_its_settings(package, desk):
    picture = desk.show_picture(0)
    # On the prefix's drive C:, where a user would unpack it.
    unpacked = desk.prefix / "drive_c" / "ゼルコバ 試験"
    with open_zip(package) as z:
        z.extractall(unpacked)
    folder = next(unpacked.iterdir())
    folder_win = "C:\\ゼルコバ 試験\\" + folder.name + "\\"
    if harness.WIDE:
        # This machine cannot start the packed 32-bit program: the 64-bit build stands in.
        shutil.copy(harness.BUILD / "zelkovar.exe", folder / "zelkovar.exe")
    program = harness.Program(desk, folder / "zelkovar.exe", folder=folder)
    program.start()
    program.main_window()
    program.notice()
    desk.key("Return")
    wait_for("the notice to close", lambda: program.no_notice(settle=0.2), timeout=10)
    # A first run: the tool panel at the empty selection's corner, the magnifier at the pointer.
    widgets = [(0, 0, 172, 34), desk.pointer_box(120)]
    wait_for("the frozen picture", lambda: differing_pixels(desk.screenshot(), picture, skip=widgets) == 0)

    select(desk, DRAG)
    crop = picture.crop(REGION)
    desk.key("ctrl+s")
    image = Image.open(io.BytesIO(written(folder / "img0000.bmp")))
    assert differing_pixels(image.convert("RGB"), crop) == 0
    desk.key("ctrl+c")
    data, image = clipboard_image(desk, lambda d: struct.unpack_from("<H", d, 28)[0] == 24)
    assert differing_pixels(image.convert("RGB"), crop) == 0
    # A copy puts the window away by default; the task bar brings it back, Esc ends it.
    wait_for("the window to go away", lambda: not [w for w in desk.windows("ZELKOVAR") if w[3] == harness.WIDTH])
    assert desk.poke("restore") == 0
    main = program.main_window()
    desk.xdotool("windowfocus", main[0])
    desk.key("Escape")
    assert program.wait_exit(20) == 0

    assert sorted(p.name for p in folder.iterdir()) == sorted(
        ["zelkovar.exe", JA_GUIDE, "README.txt", "licenses", "img0000.bmp", "zel_setting.bin"])
    settings = program.settings_path.read_bytes()
    assert settings == harness.settings_bytes(folder_win, sequenceNumber=1) + harness.key_block()
