"""Reads a 32-bit Windows program (PE32) as Windows' loader does: its headers,
the functions it imports and its resources. Only what the checks beside it
need; a file that is no PE32 raises PeError."""

import struct


class PeError(Exception):
    pass


class Pe:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        if self.data[:2] != b"MZ":
            raise PeError("no MZ header")
        (pe_at,) = struct.unpack_from("<I", self.data, 0x3C)
        if self.data[pe_at:pe_at + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe_at + 4
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", self.data, coff)
        optional = coff + 20
        (magic,) = struct.unpack_from("<H", self.data, optional)
        if magic != 0x10B:
            raise PeError("not PE32 (optional header magic %#x)" % magic)
        self.os_version = struct.unpack_from("<HH", self.data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", self.data, optional + 48)
        (self.subsystem,) = struct.unpack_from("<H", self.data, optional + 68)
        (self.checksum,) = struct.unpack_from("<I", self.data, optional + 64)
        (directories,) = struct.unpack_from("<I", self.data, optional + 92)
        self.directories = [struct.unpack_from("<II", self.data, optional + 96 + 8 * i) for i in range(directories)]
        self.sections = []
        for i in range(sections):
            name, size, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", self.data, optional + optional_size + 40 * i)
            self.sections.append((rva, max(size, raw_size), raw_at))

    def offset(self, rva):
        for start, size, raw_at in self.sections:
            if start <= rva < start + size:
                return raw_at + rva - start
        raise PeError("address %#x is in no section" % rva)

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        """{dll name in lower case: [function names]}; an import by ordinal
        is named "#<ordinal>"."""
        rva, size = self.directories[1]
        found = {}
        if not size:
            return found
        at = self.offset(rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if not name:
                return found
            functions = found.setdefault(self.string(name).lower(), [])
            entry = self.offset(lookup or thunks)
            while True:
                (thunk,) = struct.unpack_from("<I", self.data, entry)
                if not thunk:
                    break
                functions.append("#%d" % (thunk & 0xFFFF) if thunk & 0x80000000 else self.string(thunk + 2))
                entry += 4
            at += 20

    def resources(self):
        """[(type, name, language, bytes)], types and names as numbers or
        strings."""
        rva, size = self.directories[2]
        if not size:
            return []
        base = self.offset(rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    (length,) = struct.unpack_from("<H", self.data, at)
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = []
        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                for language, leaf in entries(languages & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(data_rva)
                    found.append((kind, name, language, self.data[at:at + data_size]))
        return found
