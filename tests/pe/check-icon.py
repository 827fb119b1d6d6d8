#!/usr/bin/python3
"""Checks the icon Windows shows for the program (Explorer, the task bar, a
medium's drive through autorun.inf's icon=Autorun.exe,0), as Windows reads it
from the program's resources: check-icon.py program.exe MainIcon.ico

The first icon group is the program's icon; it must list every size of the
icon file, each picture carried byte for byte as the file has it."""

import struct
import sys

from pe import Pe, PeError
from tap import Checks

RT_ICON = 3
RT_GROUP_ICON = 14
SIZES = [16, 32, 48, 64, 128, 256]


def icon_file(path):
    """{side: (bits a pixel, picture bytes)} of an .ico file."""
    with open(path, "rb") as f:
        data = f.read()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    pictures = {}
    for i in range(count):
        width, _, _, _, _, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        pictures[width or 256] = (bits, data[offset:offset + length])
    return pictures


def main(program, ico):
    try:
        resources = Pe(program).resources()
    except PeError as error:
        print("%s: %s" % (program, error))
        return 1
    groups = [(name, data) for kind, name, _, data in resources if kind == RT_GROUP_ICON]
    icons = {name: data for kind, name, _, data in resources if kind == RT_ICON}
    if not groups:
        print("no icon group")
        return 1
    # Windows takes the first group for the program's icon (and for ",0").
    name, group = groups[0]
    checks = Checks()
    checks.check(name == "MAINICON", "the first icon group is MAINICON: %r" % (name,))
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    sides = []
    expected = icon_file(ico)
    for i in range(count):
        width, _, _, _, _, bits, length, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = width or 256
        sides.append(side)
        picture = icons.get(ident)
        checks.check(picture is not None and len(picture) == length,
                     "%d px: icon %d of %d bytes" % (side, ident, length))
        if picture is not None and side in expected:
            checks.check((bits, picture) == expected[side],
                         "%d px: the icon file's picture (%d bits)" % (side, bits))
    checks.check(sorted(sides) == SIZES, "sizes %s, as %s" % (sorted(sides), SIZES))
    return checks.finish()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check-icon.py program.exe MainIcon.ico")
    sys.exit(main(sys.argv[1], sys.argv[2]))
