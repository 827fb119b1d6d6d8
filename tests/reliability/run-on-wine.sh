#!/bin/sh
# Runs reliability tests against the Windows build under Wine, on the display
# we have (run it through tests/support/run-on-xvfb.sh):
#   run-on-wine.sh windows-program wine-prefix test-program [arguments]
# A missing Windows build is a failure, as any missing prerequisite.
set -eu
[ -f "$1" ] || {
  echo "no Windows program at $1" >&2
  exit 1
}
# Wine wants its prefix as an absolute path.
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mkdir -p "$2"
real_prefix=$(cd "$2" && pwd)
shift 2
# Wine reaches every file through "$WINEPREFIX/dosdevices/z:", so the
# prefix's own path counts against PATH_MAX: for the media near that limit
# the tests see the prefix through a short link, wherever the build lies.
short=$(mktemp -d /tmp/wine.XXXXXX)
trap 'rm -rf "$short"' EXIT
ln -s "$real_prefix" "$short/p"
prefix=$short/p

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
