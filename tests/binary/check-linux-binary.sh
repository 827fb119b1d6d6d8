#!/bin/sh
# Fails unless the Linux program would start on every distribution we name:
# it may need only libraries all of them ship, and no glibc symbol newer
# than the oldest of them has (RHEL 9: glibc 2.34).
#   check-linux-binary.sh PROGRAM
set -eu
program=$1
max_glibc=2.34
# The loader itself is named too (the C++ run-time's thread-local data asks it).
allowed="libX11.so.6 libXft.so.2 libXrender.so.1 libfontconfig.so.1 libXrandr.so.2
libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0 libc.so.6 libm.so.6 ld-linux-x86-64.so.2"
status=0

needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$program: no NEEDED entries read"; exit 1; }
for soname in $needed; do
    echo "$allowed" | tr ' ' '\n' | grep -qxF "$soname" || { echo "needs $soname, which not every distribution ships"; status=1; }
done

# Every symbol version the program asks for, with the file it asks it of.
versions=$(readelf -VW "$program" | awk '
    /File:/ { for (i = 1; i <= NF; ++i) if ($i == "File:") file = $(i + 1) }
    /Name:/ && file { for (i = 1; i <= NF; ++i) if ($i == "Name:") print file, $(i + 1) }')
[ -n "$versions" ] || { echo "$program: no symbol versions read"; exit 1; }
problems=$(echo "$versions" | while read -r file version; do
    case $version in
        GLIBC_2.*)
            if [ "$(printf '%s\n%s\n' "${version#GLIBC_}" "$max_glibc" | sort -V | tail -n 1)" != "$max_glibc" ]; then
                echo "asks $file for $version, newer than glibc $max_glibc"
            fi ;;
        *) echo "asks $file for $version (only glibc's versions are allowed)" ;;
    esac
done)
if [ -n "$problems" ]; then echo "$problems"; status=1; fi

# A run path would look for libraries in this build machine's folders.
if readelf -dW "$program" | grep -qE '\((RPATH|RUNPATH)\)'; then
    echo "carries a run path"; status=1
fi
[ "$status" -eq 0 ] && echo "$program: needs only $(echo $needed), glibc <= $max_glibc"
exit "$status"
