#!/bin/sh
# Runs a test program on the X display we have, or on a private Xvfb when
# there is none. Xvfb picks a free display number itself (-displayfd), so
# parallel test runs never race for one.
set -eu
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT INT TERM
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/number" 2>"$dir/server.log" &
server=$!
read -r number <"$dir/number" || { cat "$dir/server.log" >&2; exit 1; }
DISPLAY=":$number" "$@"
