# Sourced by shell scripts, with `support` naming this folder:
#   support=.../tests/support; . "$support/start-xvfb.sh"; start_xvfb DIR [XVFB OPTION...]
# Starts $support/xvfb in the background (the options after its own: a later
# "-screen 0 WxHx24" gives another size), with its log and a fifo in DIR, and
# sets xvfb_pid and xvfb_display (":N") once it takes connections. A server
# that has not said so within 20 s is ended and another started, three
# times at most; then it fails with their logs on stderr. Ending it
# (kill "$xvfb_pid") is the caller's. Xvfb gets no file descriptor 8 or 9:
# callers hold locks on them that it must not keep.
start_xvfb() {
    xvfb_dir=$1
    shift
    for xvfb_attempt in 1 2 3; do
        mkfifo "$xvfb_dir/xvfb-display"
        "$support/xvfb" "$@" 3>"$xvfb_dir/xvfb-display" >"$xvfb_dir/xvfb.log" 2>&1 </dev/null 8>&- 9>&- &
        xvfb_pid=$!
        # Its first line, or nothing when it ends or hangs while starting.
        xvfb_number=$(timeout 20 head -n 1 "$xvfb_dir/xvfb-display" || :)
        rm -f "$xvfb_dir/xvfb-display"
        if [ -n "$xvfb_number" ]; then
            xvfb_display=":$xvfb_number"
            return 0
        fi
        echo "Xvfb did not start (attempt $xvfb_attempt of 3):" >&2
        cat "$xvfb_dir/xvfb.log" >&2
        kill -KILL "$xvfb_pid" 2>/dev/null || :
        wait "$xvfb_pid" 2>/dev/null || :
    done
    return 1
}
