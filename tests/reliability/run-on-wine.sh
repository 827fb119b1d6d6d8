#!/bin/sh
# Runs reliability tests against the Windows build under Wine, on the display
# we have (run it through tests/support/run-on-xvfb.sh):
#   run-on-wine.sh windows-program wine-prefix test-program [arguments]
# Exits 77, a skip, when the Windows build is not there.
set -eu
[ -f "$1" ] || { echo "no Windows build at $1" >&2; exit 77; }
# Wine wants its prefix as an absolute path.
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mkdir -p "$(dirname "$2")"
prefix=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2

here=$(cd "$(dirname "$0")/../.." && pwd)
# wine-run makes the prefix with the classic colours the pixel checks expect.
"$here/cmake/wine-run" --prefix="$prefix" cmd.exe /c exit
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
WINEARCH=win32
AUTORUN_RELIABILITY_WINDOWS_PROGRAM=$program
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH AUTORUN_RELIABILITY_WINDOWS_PROGRAM

status=0
"$@" || status=$?
# Wine's own processes would stay on, tied to a display about to go.
wineserver -k 2>/dev/null || :
exit "$status"
