#!/usr/bin/python3
"""Checks the icon Windows shows for the program (Explorer, the task bar, a
medium's drive through autorun.inf's icon=Autorun.exe,0), as Windows reads it
from the program's resources: check-icon.py program.exe MainIcon.ico

The first icon group is the program's icon; it must list every size of the
icon file, each picture carried byte for byte as the file has it."""

import struct
import sys

from pe import Pe, PeError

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
    if name != "MAINICON":
        print("the first icon group is %r, not MAINICON" % (name,))
        return 1
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    failures = 0
    sides = []
    expected = icon_file(ico)
    for i in range(count):
        width, _, _, _, _, bits, length, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = width or 256
        sides.append(side)
        picture = icons.get(ident)
        if picture is None or len(picture) != length:
            print("%d px: no icon %d of %d bytes" % (side, ident, length))
            failures += 1
        elif side in expected and (bits, picture) != expected[side]:
            print("%d px: not the icon file's picture (%d bits)" % (side, bits))
            failures += 1
    if sorted(sides) != SIZES:
        print("sizes %s, not %s" % (sorted(sides), SIZES))
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check-icon.py program.exe MainIcon.ico")
    sys.exit(main(sys.argv[1], sys.argv[2]))
