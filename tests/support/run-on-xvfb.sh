#!/bin/sh
# Runs a test program on a private Xvfb, optionally under a window manager:
#   run-on-xvfb.sh [--reuse-display] [--wm openbox] [--screen WxH] program [arguments]
# The display the caller has is never used, unless --reuse-display asks for
# it (the platform layer's tests, which work on any display). The program
# gets AUTORUN_E2E_WM when a window manager runs.
set -eu
support=$(cd "$(dirname "$0")" && pwd)
. "$support/start-xvfb.sh"

wm=""
reuse=""
size=""
while :; do
  case "${1:-}" in
  --wm) wm=$2; shift 2 ;;
  --screen) size=$2; shift 2 ;;
  --reuse-display) reuse=1; shift ;;
  *) break ;;
  esac
done
if [ -n "$reuse" ] && [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

dir=$(mktemp -d)
xvfb_pid=""
manager=""
# Whatever status they end with. The window manager is killed outright:
# fluxbox hangs when asked to go, and nothing of it need be kept.
cleanup() {
  [ -n "$manager" ] && kill -KILL "$manager" 2>/dev/null && { wait "$manager" 2>/dev/null || :; }
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && { wait "$xvfb_pid" 2>/dev/null || :; }
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM

if [ -n "$size" ]; then start_xvfb "$dir" -screen 0 "${size}x24"; else start_xvfb "$dir"; fi
DISPLAY=$xvfb_display
export DISPLAY

# Starts the window manager and waits until it names itself on the root
# window, 15 s at most; each look is bounded too, as an xprop blocks while
# a manager that is starting holds the server grabbed.
start_manager() {
  HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config "$wm" >"$dir/wm.log" 2>&1 &
  manager=$!
  deadline=$(($(date +%s) + 15))
  until timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if [ "$(date +%s)" -ge "$deadline" ] || ! kill -0 "$manager" 2>/dev/null; then
      kill -KILL "$manager" 2>/dev/null && { wait "$manager" 2>/dev/null || :; }
      manager=""
      # What it may have said outlives it: the next one must say it anew.
      timeout 5 xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || :
      return 1
    fi
    sleep 0.1
  done
}

if [ -n "$wm" ]; then
  # A HOME of its own: its settings are the manager's defaults, and what it
  # writes on its first start stays in our folder.
  mkdir "$dir/home"
  for attempt in 1 2 3; do
    start_manager && break
    echo "$wm did not start (attempt $attempt of 3):" >&2
    cat "$dir/wm.log" >&2
    [ "$attempt" -lt 3 ] || exit 1
  done
  AUTORUN_E2E_WM=$wm
  export AUTORUN_E2E_WM
fi

status=0
"$@" || status=$?
exit "$status"
