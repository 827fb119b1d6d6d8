#!/bin/sh
# Runs a program with a home folder of its own and GSettings kept in memory,
# so that what it and the services it starts write (a screen reader's
# settings, speech-dispatcher's logs) never reaches the machine's:
#   in-private-home.sh program [arguments]
set -eu

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
trap 'exit 129' HUP INT TERM
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_DATA_HOME=$home/.local/share
XDG_CACHE_HOME=$home/.cache
XDG_STATE_HOME=$home/.local/state
GSETTINGS_BACKEND=memory
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME GSETTINGS_BACKEND

status=0
"$@" || status=$?
exit "$status"
