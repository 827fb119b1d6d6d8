#!/bin/sh
# Runs a program with a private D-Bus session whose accessibility bus is up,
# as on a desktop where a screen reader runs:
#   run-with-bus.sh [--later] program [arguments]
# With --later the accessibility bus is not started: D-Bus starts it when a
# client first asks for it, as when a screen reader starts in a session
# that has none yet. The bus's socket and the launcher's own go into a
# private runtime folder.
set -eu

later=""
if [ "${1:-}" = --later ]; then
  later=1
  shift
fi

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime
export XDG_RUNTIME_DIR

launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "no $launcher (at-spi2-core)" >&2; exit 1; }

# Not exec'd: the runtime folder goes when this shell does.
status=0
if [ -n "$later" ]; then
  dbus-run-session -- "$@" || status=$?
  exit "$status"
fi

# The session bus ends with the shell it runs; the bus launcher and the
# accessibility bus follow it.
dbus-run-session -- sh -c '
  . "$0"
  "$1" --launch-immediately &
  bus=$!
  shift
  if ! wait_for_accessibility_bus "$bus"; then
    echo "the accessibility bus did not start" >&2
    exit 1
  fi
  status=0
  "$@" || status=$?
  kill "$bus" 2>/dev/null
  wait "$bus" 2>/dev/null
  exit "$status"
' "$(dirname "$0")/accessibility-bus.sh" "$launcher" "$@" || status=$?
exit "$status"
