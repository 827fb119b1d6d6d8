#!/usr/bin/python3
"""Checks the application manifest Windows reads from a program's resources
before it starts it: check-manifest.py program.exe

Each entry the program must carry is a row of EXPECTED: what it is for, the
element (a path of namespace-qualified names from the root), the attribute
(or None for the element's text) and the value. Entries for further settings
go in as rows of their own."""

import sys
import xml.etree.ElementTree as ElementTree

from pe import Pe, PeError
from tap import Checks

RT_MANIFEST = 24
CREATEPROCESS_MANIFEST = 1  # the one read when the program starts

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"

TRUST = [ASM_V3 + "trustInfo", ASM_V3 + "security", ASM_V3 + "requestedPrivileges",
         ASM_V3 + "requestedExecutionLevel"]
SUPPORTED_OS = [COMPATIBILITY + "compatibility", COMPATIBILITY + "application", COMPATIBILITY + "supportedOS"]
WINDOWS_SETTINGS = [ASM_V3 + "application", ASM_V3 + "windowsSettings"]

EXPECTED = [
    ("no elevation prompt: runs as whoever starts it", TRUST, "level", "asInvoker"),
    ("no access to other programs' windows", TRUST, "uiAccess", "false"),
    ("supported: Windows 7", SUPPORTED_OS, "Id", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
    ("supported: Windows 8", SUPPORTED_OS, "Id", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
    ("supported: Windows 8.1", SUPPORTED_OS, "Id", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
    ("supported: Windows 10 and 11", SUPPORTED_OS, "Id", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
    ("paths beyond 260 characters", WINDOWS_SETTINGS + [SETTINGS_2016 + "longPathAware"], None, "true"),
    # A list, the first that this Windows knows taking effect: per monitor v2
    # from Windows 10 1703, per monitor on 1607, whose dpiAwareness would
    # otherwise override dpiAware with nothing.
    ("sharp at every monitor's density: per monitor v2, else per monitor",
     WINDOWS_SETTINGS + [SETTINGS_2016 + "dpiAwareness"], None, "PerMonitorV2, PerMonitor"),
    ("sharp before Windows 10 1703: per monitor, else system-wide",
     WINDOWS_SETTINGS + [SETTINGS_2005 + "dpiAware"], None, "true/pm"),
]


def values(root, path, attribute):
    """Every value at `path` below the root: elements may repeat."""
    elements = [root]
    for name in path:
        elements = [child for element in elements for child in element.findall(name)]
    return [(element.text or "").strip() if attribute is None else element.get(attribute) for element in elements]


def main(program):
    try:
        manifests = [(name, data) for kind, name, _, data in Pe(program).resources() if kind == RT_MANIFEST]
    except PeError as error:
        print("%s: %s" % (program, error))
        return 1
    if [name for name, _ in manifests] != [CREATEPROCESS_MANIFEST]:
        print("manifests %s, not the one manifest %d" % ([name for name, _ in manifests], CREATEPROCESS_MANIFEST))
        return 1
    root = ElementTree.fromstring(manifests[0][1])
    if root.tag != ASM_V1 + "assembly" or root.get("manifestVersion") != "1.0":
        print("the manifest's root is %s, not an assembly of manifest version 1.0" % root.tag)
        return 1
    checks = Checks()
    for purpose, path, attribute, wanted in EXPECTED:
        found = values(root, path, attribute)
        where = "/".join(name.split("}")[-1] for name in path) + ("@" + attribute if attribute else "")
        checks.check(wanted in found, purpose if wanted in found
                     else "%s: %s is %s, not %r" % (purpose, where, found or "missing", wanted))
    return checks.finish()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check-manifest.py program.exe")
    sys.exit(main(sys.argv[1]))
