# Sourced by shell scripts, with `support` naming this folder:
#   support=.../tests/support; . "$support/start-xvfb.sh"; start_xvfb DIR
# Starts $support/xvfb in the background, with its log and a fifo in DIR, and
# sets xvfb_pid and xvfb_display (":N") once it takes connections; fails with
# its log on stderr when it does not start. Ending it (kill "$xvfb_pid") is
# the caller's. Xvfb gets no file descriptor 8 or 9: callers hold locks on
# them that it must not keep.
start_xvfb() {
    mkfifo "$1/xvfb-display"
    "$support/xvfb" 3>"$1/xvfb-display" >"$1/xvfb.log" 2>&1 </dev/null 8>&- 9>&- &
    xvfb_pid=$!
    xvfb_number=
    read -r xvfb_number <"$1/xvfb-display" || :
    rm -f "$1/xvfb-display"
    if [ -z "$xvfb_number" ]; then
        cat "$1/xvfb.log" >&2
        return 1
    fi
    xvfb_display=":$xvfb_number"
}
