#!/bin/sh
# Runs the end-to-end test program on a private 1280x1024 Xvfb, optionally
# under a window manager:  run-e2e.sh [--wm openbox] program [arguments]
# Xvfb picks a free display number itself (-displayfd), so parallel runs never
# race for one; the display the caller has is never used. -noreset: the
# server would otherwise reset, refusing connections, whenever a test has
# closed the last one.
set -eu

wm=""
if [ "${1:-}" = "--wm" ]; then
  wm=$2
  shift 2
fi

dir=$(mktemp -d)
server=""
manager=""
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM

mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/number" 2>"$dir/server.log" &
server=$!
read -r number <"$dir/number" || { cat "$dir/server.log" >&2; exit 1; }
DISPLAY=":$number"
export DISPLAY

if [ -n "$wm" ]; then
  "$wm" >"$dir/wm.log" 2>&1 &
  manager=$!
  # Ready once it names itself on the root window.
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$manager" 2>/dev/null; then
      echo "$wm did not start" >&2
      cat "$dir/wm.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  AUTORUN_E2E_WM=$wm
  export AUTORUN_E2E_WM
fi

status=0
"$@" || status=$?
exit "$status"
