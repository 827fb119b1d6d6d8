#!/usr/bin/python3
"""What the drive model (medium.cpp) served one start before its first frame,
read from the model's log and the probe's line for that start:

    served.py LOG PROGRAM 'first_frame_ms=... start_ns=... frame_ns=...'

PROGRAM is the started file's path on the medium ("/Autorun"). Prints the
probe's line again with these figures added, as key=value pairs:
  bytes      file data served
  reads      read requests served
  accesses   requests that needed an access (reads that did not continue the
             previous one, and folders read for the first time)
  medium_ms  the modelled medium time of all of them
  program_read  1 when the program's first page came from the medium (the
             page cache was cold), else 0
  others     names looked up or folders listed besides the program's own
Only requests answered after the start and before the frame count. The names
counted in `others` go to stderr, one a line."""

import sys


def served(log, program, start_ns, frame_ns):
    figures = {"bytes": 0, "reads": 0, "accesses": 0, "medium_ms": 0.0, "program_read": 0}
    others = []
    with open(log) as lines:
        for line in lines:
            fields = line.split()
            if len(fields) != 7 or fields[1] == "info":
                continue
            at, what, path, offset, size, access, modelled = fields
            if not start_ns < int(at) <= frame_ns:
                continue
            figures["accesses"] += int(access)
            figures["medium_ms"] += float(modelled) / 1000
            if what == "read":
                figures["reads"] += 1
                figures["bytes"] += int(size)
                if path == program and offset == "0":
                    figures["program_read"] = 1
            elif path != program and (what, path) not in others:
                others.append((what, path))
    figures["others"] = len(others)
    return figures, others


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    log, program, probe = sys.argv[1:]
    keys = dict(field.split("=", 1) for field in probe.split())
    figures, others = served(log, program, int(keys["start_ns"]), int(keys["frame_ns"]))
    for what, path in others:
        print(f"{what} {path}", file=sys.stderr)
    added = " ".join(f"{key}={value:.1f}" if isinstance(value, float) else f"{key}={value}"
                     for key, value in figures.items())
    print(f"{probe} {added}")


if __name__ == "__main__":
    main()
