#!/usr/bin/env python3
"""Writes the Windows package zip from a built zelkovar.exe, the guides in docs/ and the licence
texts of the libraries linked into the program. The same inputs give the same bytes: every entry
has the time of SOURCE_DATE_EPOCH, fixed attributes and a fixed place.

Entry names are for the extractors of Japanese Windows, which read the header's name in the system's
code page and ignore the UTF-8 flag (Windows 7 and 8): each name is stored in cp932 without that
flag, with Info-ZIP's Unicode path field (0x7075) holding the UTF-8 name for extractors that read
it (Info-ZIP's unzip, 7-Zip, Windows 10's own).

Texts are for Notepad on any Windows: CRLF line ends; the Japanese guide in cp932; other texts
that are not plain ASCII (the English guide names the Japanese menus) in UTF-8 with a byte order
mark.
"""
import argparse
import os
import re
import struct
import sys
import time
import zipfile
import zlib
from pathlib import Path

MINGW = Path("/usr/i686-w64-mingw32")
JA_GUIDE = "はじめにお読みください.txt"
EN_GUIDE = "README.txt"


def header_comments(path, count):
    """The first `count` C comments of a header: where zlib and libpng keep their licences."""
    text = Path(path).read_text(encoding="utf-8")
    parts, at = [], 0
    for _ in range(count):
        start = text.index("/*", at)
        at = text.index("*/", start)
        body = text[start + 2:at]
        parts.append("\n".join(re.sub(r"^ ?\* ?", "", line).rstrip() for line in body.splitlines()).strip("\n"))
    return "\n\n".join(parts) + "\n"


def licences(deps):
    """(file name, text) of each library's licence, as the library's own sources state it."""
    jpeg_doc = Path(deps) / "share" / "doc" / "libjpeg-turbo"
    return [
        ("zlib.txt", header_comments(MINGW / "include" / "zlib.h", 1)),
        # The authors, then the licence.
        ("libpng.txt", header_comments(Path(deps) / "include" / "png.h", 2)),
        ("libjpeg-turbo.txt", (jpeg_doc / "LICENSE.md").read_text(encoding="utf-8") + "\n\n"
         + (jpeg_doc / "README.ijg").read_text(encoding="utf-8")),
        # The deflate library behind the PNG writer; its build keeps the licence beside it.
        ("libdeflate.txt", (Path(deps).parent / "libdeflate-current" / "COPYING.libdeflate").read_text(encoding="utf-8")),
        # The C runtime and winpthreads of mingw-w64, as Debian's package of them lists them.
        ("mingw-w64.txt", Path("/usr/share/doc/mingw-w64-common/copyright").read_text(encoding="utf-8")),
        # libgcc and libstdc++ (GPL with the GCC Runtime Library Exception).
        ("gcc-runtime.txt", Path("/usr/share/doc/gcc-mingw-w64-base/copyright").read_text(encoding="utf-8")),
    ]


def guide(path, version):
    """A guide from docs/ as plain text: the title carries the version, Markdown marks go."""
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    assert lines and lines[0].startswith("# "), f"{path} starts with its title"
    title = lines[0][2:].replace("ZELKOVAR", f"ZELKOVAR {version}", 1)
    out = [title, "=" * 40]
    for line in lines[1:]:
        line = re.sub(r"^#+ (.*)$", r"[\1]", line)
        out.append(line.replace("`", ""))
    return "\n".join(out).rstrip("\n") + "\n"


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def text_bytes(text, encoding=None):
    if encoding:
        return crlf(text).encode(encoding)  # strict: a character cp932 lacks is an error here
    data = crlf(text).encode("utf-8")
    return data if data.isascii() else b"\xef\xbb\xbf" + data


class Cp932Entry(zipfile.ZipInfo):
    """An entry whose header name is in cp932, never flagged as UTF-8."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp932"), self.flag_bits & ~0x800


def unicode_path_field(name):
    """Info-ZIP's Unicode path extra field: version 1, the CRC-32 of the header's name, the UTF-8 name."""
    header, utf8 = name.encode("cp932"), name.encode("utf-8")
    return struct.pack("<HHBI", 0x7075, 5 + len(utf8), 1, zlib.crc32(header)) + utf8


def entry(name, epoch, directory=False, executable=False):
    info = Cp932Entry(name, time.gmtime(epoch)[:6])
    if not name.isascii():
        info.extra = unicode_path_field(name)
    # Fixed Unix modes (and the DOS directory bit), the same on every build machine.
    info.create_system = 3
    info.external_attr = (0o40755 << 16) | 0x10 if directory else (0o100755 if executable else 0o100644) << 16
    info.compress_type = zipfile.ZIP_STORED if directory else zipfile.ZIP_DEFLATED
    return info


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--docs", required=True)
    parser.add_argument("--deps", required=True, help="the Windows builds of libpng and libjpeg-turbo")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)  # zip times start in 1980

    top = f"zelkovar-{args.version}/"
    files = [
        ("zelkovar.exe", Path(args.exe).read_bytes()),
        (JA_GUIDE, text_bytes(guide(Path(args.docs) / "ja" / "guide.md", args.version), "cp932")),
        (EN_GUIDE, text_bytes(guide(Path(args.docs) / "en" / "guide.md", args.version))),
    ]
    files += [("licenses/" + name, text_bytes(text)) for name, text in licences(args.deps)]

    out = Path(args.out)
    tmp = out.with_name(out.name + ".tmp")
    with zipfile.ZipFile(tmp, "w") as z:
        for directory in (top, top + "licenses/"):
            z.writestr(entry(directory, epoch, directory=True), b"")
        for name, data in files:
            z.writestr(entry(top + name, epoch, executable=name.endswith(".exe")), data, compresslevel=9)
    tmp.replace(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
