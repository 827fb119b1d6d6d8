#!/bin/sh
# Runs a command in a private mount namespace where GIO cannot be loaded, as
# on a system without it: every libgio-2.0.so.0 the dynamic loader knows
# reads as an empty file.
#   without-gio.sh command [arguments]
# The mounts are private to the namespace: the machine's files stay as they are.
set -eu
[ "$(id -u)" -eq 0 ] || { echo "without-gio.sh: needs root for its mount namespace" >&2; exit 1; }
if [ -z "${AUTORUN_GIO_NAMESPACE:-}" ]; then
    AUTORUN_GIO_NAMESPACE=1 exec unshare -m --propagation private "$0" "$@"
fi

hidden=
for library in $(ldconfig -p | sed -n 's/^[[:space:]]*libgio-2\.0\.so\.0 .*=> //p'); do
    mount --bind /dev/null "$(readlink -f "$library")"
    hidden=1
done
[ -n "$hidden" ] || { echo "without-gio.sh: no libgio-2.0.so.0 to hide" >&2; exit 1; }
exec "$@"
