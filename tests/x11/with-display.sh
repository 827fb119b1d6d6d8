#!/bin/sh
# Runs a test program on the X display we have, or on a private Xvfb when
# there is none. Xvfb picks a free display number itself (-displayfd), so
# parallel test runs never race for one. -noreset: between tests the program
# may close its last connection, and a resetting server drops the next ones.
set -u
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

dir=$(mktemp -d)
server=
program=
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
# A test run stopped from outside must not leave its server behind.
trap 'finish; exit 143' INT TERM HUP
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/number" 2>"$dir/server.log" &
server=$!
if ! read -r number <"$dir/number"; then
  cat "$dir/server.log" >&2
  finish
  exit 1
fi
DISPLAY=":$number" "$@" &
program=$!
wait "$program"
status=$?
program=
finish
exit "$status"
