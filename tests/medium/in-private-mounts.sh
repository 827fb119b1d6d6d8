#!/bin/sh
# Runs a test command in a mount namespace of its own, with an empty folder
# for its mounts in AUTORUN_MEDIUM_MOUNTS:  in-private-mounts.sh command...
# Mounts made there never show outside, and whatever the command leaves
# mounted (failed, killed) is unmounted here, so its FUSE servers end too.
set -eu

if [ -z "${AUTORUN_IN_PRIVATE_MOUNTS-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "in-private-mounts.sh: mounting images takes root" >&2; exit 1; }
  AUTORUN_IN_PRIVATE_MOUNTS=1 exec unshare -m --propagation private -- "$0" "$@"
fi

mounts=$(mktemp -d)
cleanup() {
  # Innermost first: a path sorts after the folders that hold it.
  awk -v top="$mounts" 'index($5, top "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r point; do umount "$point" 2>/dev/null || umount -l "$point"; done
  rm -rf "$mounts"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM
AUTORUN_MEDIUM_MOUNTS=$mounts
export AUTORUN_MEDIUM_MOUNTS

status=0
"$@" || status=$?
exit "$status"
