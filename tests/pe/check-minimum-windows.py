#!/usr/bin/python3
"""Checks that a program keeps what its PE header promises: a 32-bit Windows
GUI program for Windows 7 SP1 (6.1) and later, importing nothing that
Windows 7 SP1 lacks, copied to the page file before it runs when started from
removable media or the network (so that an ejected disc cannot fault it),
with a checksum that matches the file (as osslsigncode, an implementation
other than the build's, computes it).
    check-minimum-windows.py program.exe allowed-imports.txt

The allowed imports are "dll: function ..." lines; # starts a comment."""

import re
import subprocess
import sys

from pe import Pe, PeError
from tap import Checks

I386 = 0x14C
WINDOWS_GUI = 2
WINDOWS_7 = (6, 1)
RUN_FROM_SWAP = {0x0400: "IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP", 0x0800: "IMAGE_FILE_NET_RUN_FROM_SWAP"}


def read_allowed(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            dll, _, names = line.partition(":")
            allowed.setdefault(dll.strip().lower(), set()).update(names.split())
    return allowed


def calculated_checksum(program):
    """The file's checksum as osslsigncode computes it: it names it
    "Calculated" where the header's differs, and prints just the one where
    they agree. None where it says neither."""
    try:
        done = subprocess.run(["osslsigncode", "verify", "-in", program], capture_output=True, text=True)
    except OSError as error:
        print("# osslsigncode: %s" % error.strerror)
        return None
    said = done.stdout + done.stderr
    found = (re.search(r"^Calculated PE checksum: *([0-9A-Fa-f]+)$", said, re.M) or
             re.search(r"^PE checksum *: *([0-9A-Fa-f]+)$", said, re.M))
    return int(found.group(1), 16) if found else None


def main(program, allowed_path):
    try:
        pe = Pe(program)
        imports = pe.imports()
    except PeError as error:
        print("%s: %s" % (program, error))
        return 1
    checks = Checks()
    checks.check(pe.machine == I386 and pe.subsystem == WINDOWS_GUI,
                 "a 32-bit Windows GUI program: machine %#x, subsystem %d" % (pe.machine, pe.subsystem))
    for what, version in (("subsystem", pe.subsystem_version), ("operating system", pe.os_version)):
        checks.check(tuple(version) == WINDOWS_7,
                     "%s version %d.%d, for %d.%d (Windows 7)" % ((what,) + tuple(version) + WINDOWS_7))
    for flag, name in sorted(RUN_FROM_SWAP.items()):
        checks.check(bool(pe.characteristics & flag), "characteristics %#06x have %s" % (pe.characteristics, name))
    calculated = calculated_checksum(program)
    checks.check(pe.checksum == calculated,
                 "checksum %#x, the file's own %s" % (pe.checksum, "unknown" if calculated is None else
                                                       "%#x" % calculated))
    allowed = read_allowed(allowed_path)
    checks.check(bool(imports), "imports read")
    for dll, functions in sorted(imports.items()):
        missing = sorted(function for function in functions if function not in allowed.get(dll, ()))
        checks.check(not missing, "imports from %s only what Windows 7 SP1 has%s"
                     % (dll, "; not among them (%s): %s" % (allowed_path, " ".join(missing)) if missing else ""))
    for dll, functions in sorted(allowed.items()):
        stale = sorted(functions - set(imports.get(dll, ())))
        if stale:
            print("# note: listed but no longer imported from %s: %s" % (dll, " ".join(stale)))
    return checks.finish()

if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check-minimum-windows.py program.exe allowed-imports.txt")
    sys.exit(main(sys.argv[1], sys.argv[2]))
