#!/bin/sh
# Runs the launcher under valgrind's memcheck through a scripted session on
# the display we have (run it through tests/support/run-on-xvfb.sh): start, a
# tab round, the pointer over every button, a press released away from its
# button, the read-me opened, the missing-file message dismissed, Escape.
# Fails on any invalid access and on bytes definitely lost.
#   valgrind-session.sh program viewer-stand-in suppressions
set -eu
program=$1
viewer=$2
suppressions=$3

dir=$(mktemp -d)
launcher=""
cleanup() {
  [ -n "$launcher" ] && kill "$launcher" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM

fail() {
  echo "valgrind session: $*" >&2
  [ -f "$dir/valgrind.log" ] && cat "$dir/valgrind.log" >&2
  exit 1
}

# Polls a command for up to $1 tenths of a second.
within() {
  tenths=$1
  shift
  while ! "$@"; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || return 1
    sleep 0.1
  done
}

# The medium has no installer, for the missing-file message; the read-me
# opens with a stand-in viewer that writes down that it ran.
medium="$dir/kit"
mkdir -p "$medium" "$dir/records" "$dir/bin" "$dir/data/applications" "$dir/config" "$dir/system"
cp "$program" "$medium/Autorun"
echo "Velmora 5" >"$medium/ReadMe.txt"
cp "$viewer" "$dir/bin/viewer"
ln -s /usr/share/mime "$dir/system/mime"
cat >"$dir/data/applications/valgrind-viewer.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Read-me recorder
Exec="$dir/bin/viewer" %f
MimeType=text/plain;
NoDisplay=true
ENTRY
printf '[Default Applications]\ntext/plain=valgrind-viewer.desktop\n' >"$dir/config/mimeapps.list"

AUTORUN_E2E_RECORDS="$dir/records" XDG_DATA_HOME="$dir/data" XDG_DATA_DIRS="$dir/system" \
  XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/config" \
  valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 --child-silent-after-fork=yes \
  --suppressions="$suppressions" --log-file="$dir/valgrind.log" "$medium/Autorun" &
launcher=$!

windows() { xdotool search --onlyvisible --pid "$launcher" 2>/dev/null | wc -l; }
one_window() { [ "$(windows)" -eq 1 ]; }
two_windows() { [ "$(windows)" -eq 2 ]; }
within 600 one_window || fail "no window"
window=$(xdotool search --onlyvisible --pid "$launcher")
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
within 300 focused || fail "the window has no focus"
eval "$(xdotool getwindowgeometry --shell "$window")"

# Window pixels to screen pixels.
at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.3; }

xdotool key --delay 300 Tab Tab Tab
at 205 398   # B1
at 319 398   # B2
at 433 398   # B3
at 481 13    # X
at 433 398
xdotool mousedown 1
at 60 300    # released over the picture: no click
xdotool mouseup 1
at 319 398
xdotool click 1
opened() { [ -n "$(ls "$dir/records")" ]; }
within 300 opened || fail "the read-me was not opened"

xdotool key i
within 300 two_windows || fail "no missing-file message"
# Return before the box has the focus would reach the launcher's window.
box_focused() {
  focus=$(xdotool getwindowfocus 2>/dev/null) && [ "$focus" != "$window" ] &&
    xdotool search --onlyvisible --pid "$launcher" 2>/dev/null | grep -qx "$focus"
}
within 300 box_focused || fail "the message has no focus"
xdotool key Return
within 300 one_window || fail "the message stayed"
xdotool mousemove 2 2
sleep 0.5
xdotool key Escape

status=0
wait "$launcher" || status=$?
launcher=""
[ "$status" -eq 99 ] && fail "memcheck found errors"
[ "$status" -eq 0 ] || fail "the launcher ended with $status"
grep -E "ERROR SUMMARY|definitely lost|indirectly lost" "$dir/valgrind.log"
