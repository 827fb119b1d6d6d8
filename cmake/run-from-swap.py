#!/usr/bin/python3
"""Marks a PE image to be run from the page file when Windows starts it from
removable media or the network (IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP,
IMAGE_FILE_NET_RUN_FROM_SWAP in the COFF header's characteristics), and
brings the optional header's checksum up to date.
    run-from-swap.py program.exe

GNU ld has no option for these two flags. The file is rewritten in place;
running it again changes nothing."""

import struct
import sys

REMOVABLE_RUN_FROM_SWAP = 0x0400
NET_RUN_FROM_SWAP = 0x0800


def checksum(data, at):
    """The PE checksum: the file as 16-bit words with the checksum field
    taken as zero, folded to 16 bits, plus the file's length."""
    padded = data + b"\0" * (len(data) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    for (word,) in struct.iter_unpack("<H", padded[at:at + 4]):
        total -= word
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def main(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if data[:2] != b"MZ":
        sys.exit("%s: no MZ header" % path)
    (pe_at,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_at:pe_at + 4] != b"PE\0\0":
        sys.exit("%s: no PE signature" % path)
    characteristics_at = pe_at + 4 + 18
    (characteristics,) = struct.unpack_from("<H", data, characteristics_at)
    struct.pack_into("<H", data, characteristics_at, characteristics | REMOVABLE_RUN_FROM_SWAP | NET_RUN_FROM_SWAP)
    # CheckSum sits at the same place in the PE32 and PE32+ optional headers.
    checksum_at = pe_at + 24 + 64
    struct.pack_into("<I", data, checksum_at, checksum(bytes(data), checksum_at))
    with open(path, "r+b") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
