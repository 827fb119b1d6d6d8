#!/bin/sh
# Runs a native test program against Windows programs under Wine:
#   run-wine-e2e.sh wine-run PREFIX program [argument...]
# The program gets the display Wine renders to as DISPLAY, a private Xvfb of
# the same size for Linux programs as AUTORUN_NATIVE_DISPLAY, and wine-run and
# the prefix as AUTORUN_WINE_RUN and AUTORUN_WINE_PREFIX.
#
# Wine's display is the one wine-run gives the runs of the prefix: $DISPLAY
# if set, else the Xvfb of the prefix's session. The session ends once no run
# holds the prefix's users lock, so this script holds it, shared like a run,
# until the program ends: the display stays the same for all its cases.
set -eu

[ $# -ge 3 ] || { echo "usage: run-wine-e2e.sh wine-run PREFIX program [argument...]" >&2; exit 2; }
wine_run=$1
prefix=$2
shift 2
AUTORUN_WINE_RUN=$wine_run
AUTORUN_WINE_PREFIX=$prefix
export AUTORUN_WINE_RUN AUTORUN_WINE_PREFIX

support=$(cd "$(dirname "$0")/../support" && pwd)
. "$support/start-xvfb.sh"
dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM

exec 8>>"$prefix.users"
flock -s 8
touch "$prefix.users"
# Makes the prefix on first use and starts the session if none is up.
"$wine_run" --prefix="$prefix" cmd /c exit 0 8>&- || { echo "Wine does not run" >&2; exit 1; }
if [ -z "${DISPLAY-}" ]; then
  read -r number _ <"$prefix.session"
  DISPLAY=":$number"
  export DISPLAY
fi

start_xvfb "$dir"
AUTORUN_NATIVE_DISPLAY=$xvfb_display
export AUTORUN_NATIVE_DISPLAY

status=0
"$@" 8>&- || status=$?
exit "$status"
