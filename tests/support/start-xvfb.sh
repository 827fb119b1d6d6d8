# Sourced by shell scripts, with `support` naming this folder:
#   support=.../tests/support; . "$support/start-xvfb.sh"; start_xvfb DIR [XVFB OPTION...]
# Starts $support/xvfb in the background (the options after its own: a later
# "-screen 0 WxHx24" gives another size), with its log and a fifo in DIR, and
# sets xvfb_pid and xvfb_display (":N") once it takes connections; fails with
# its log on stderr when it does not start within 30 s. Ending it (kill "$xvfb_pid") is
# the caller's. Xvfb gets no file descriptor 8 or 9: callers hold locks on
# them that it must not keep.
start_xvfb() {
    xvfb_dir=$1
    shift
    mkfifo "$xvfb_dir/xvfb-display"
    "$support/xvfb" "$@" 3>"$xvfb_dir/xvfb-display" >"$xvfb_dir/xvfb.log" 2>&1 </dev/null 8>&- 9>&- &
    xvfb_pid=$!
    # Its first line, or nothing when it ends or has not said in 30 s: a
    # server that hangs while starting must fail the caller, not hang it.
    xvfb_number=$(timeout 30 head -n 1 "$xvfb_dir/xvfb-display" || :)
    rm -f "$xvfb_dir/xvfb-display"
    if [ -z "$xvfb_number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$xvfb_dir/xvfb.log" >&2
        kill -KILL "$xvfb_pid" 2>/dev/null || :
        return 1
    fi
    xvfb_display=":$xvfb_number"
}
