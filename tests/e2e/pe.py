"""Reads a Windows program's header, imports and resources straight from its bytes, with no
Windows and none of the program's own code: what the tests check the built and packaged exe with."""
import struct

RT_VERSION = 16
RT_MANIFEST = 24


class Pe:
    def __init__(self, data):
        self.data = data
        assert data[:2] == b"MZ", "no DOS header"
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0", "no PE header"
        (self.machine, sections, self.timestamp, self.symbol_table, self.symbols, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        assert magic in (0x10B, 0x20B), "not a Windows program"
        # The 64-bit header (the build the tests run where 32-bit programs cannot start) has an
        # 8-byte image base and stack sizes, so its directories start 16 bytes later.
        wide = 16 if magic == 0x20B else 0
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        count = struct.unpack_from("<I", data, optional + 92 + wide)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + wide + 8 * i) for i in range(count)]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
            if name.startswith("/") and self.symbol_table:
                # A long name (.eh_frame, .debug_info) lives in the string table after the symbols.
                s = self.symbol_table + 18 * self.symbols + int(name[1:])
                name = data[s:data.index(b"\0", s)].decode("ascii", "replace")
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((name, rva, max(vsize, raw_size), raw))

    def offset(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} is in no section")

    def cstring(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imported_dlls(self):
        rva, _ = self.directories[1]
        names, at = [], self.offset(rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if not (lookup or name or thunks):
                return names
            names.append(self.cstring(name))
            at += 20

    def resources(self):
        """{(type, name, language): bytes}; named entries are keyed by their text."""
        root_rva, _ = self.directories[2]
        root = self.offset(root_rva)
        found = {}

        def walk(at, path):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                if key & 0x80000000:
                    s = root + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, s)[0]
                    key = self.data[s + 2:s + 2 + 2 * length].decode("utf-16-le")
                if target & 0x80000000:
                    walk(root + (target & 0x7FFFFFFF), path + (key,))
                else:
                    rva, size = struct.unpack_from("<II", self.data, root + target)
                    found[path + (key,)] = self.data[self.offset(rva):self.offset(rva) + size]

        walk(root, ())
        return found

    def resource(self, type_id, name_id):
        matches = [v for (t, n, _), v in self.resources().items() if t == type_id and n == name_id]
        assert len(matches) == 1, f"{len(matches)} resources of type {type_id} named {name_id}"
        return matches[0]


def version_info(block):
    """A VS_VERSIONINFO resource as (fixed file info words, {string name: value})."""
    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = block.index(b"\0\0", at + 6)
        while (end - at - 6) % 2:
            end = block.index(b"\0\0", end + 1)
        key = block[at + 6:end].decode("utf-16-le")
        value_at = (end + 2 + 3) & ~3
        size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + size]
        children, child = [], (value_at + size + 3) & ~3
        while child < at + length:
            children.append(node(child))
            child = (child + children[-1][3] + 3) & ~3
        return key, value, children, length

    key, fixed, children, _ = node(0)
    assert key == "VS_VERSION_INFO"
    words = struct.unpack_from("<13I", fixed)
    assert words[0] == 0xFEEF04BD, "no fixed file info"
    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return {"file": (words[2] >> 16, words[2] & 0xFFFF, words[3] >> 16, words[3] & 0xFFFF),
            "product": (words[4] >> 16, words[4] & 0xFFFF, words[5] >> 16, words[5] & 0xFFFF)}, strings
