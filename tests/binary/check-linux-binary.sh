#!/bin/sh
# Fails unless the Linux program would start on every distribution we name:
# it may need only libraries all of them ship, and no glibc symbol newer
# than the oldest of them has (RHEL 9: glibc 2.34). Reports each check as a
# TAP line.
#   check-linux-binary.sh PROGRAM
set -eu
program=$1
max_glibc=2.34
# The loader itself is named too (the C++ run-time's thread-local data asks it).
allowed="libX11.so.6 libXft.so.2 libXrender.so.1 libfontconfig.so.1 libXrandr.so.2
libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0 libc.so.6 libm.so.6 ld-linux-x86-64.so.2"
status=0
checks=0
# check DESCRIPTION PROBLEMS: one TAP line, the problems below it.
check() {
    checks=$((checks + 1))
    if [ -z "$2" ]; then
        echo "ok $checks - $1"
    else
        echo "not ok $checks - $1"
        echo "$2" | sed 's/^/# /'
        status=1
    fi
}

needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$program: no NEEDED entries read"; exit 1; }
problems=$(for soname in $needed; do
    echo "$allowed" | tr ' ' '\n' | grep -qxF "$soname" || echo "needs $soname, which not every distribution ships"
done)
check "needs only libraries every distribution ships: $(echo $needed)" "$problems"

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
check "asks for no glibc symbol newer than $max_glibc" "$problems"

# A run path would look for libraries in this build machine's folders.
problems=$(readelf -dW "$program" | grep -E '\((RPATH|RUNPATH)\)' || :)
check "carries no run path" "$problems"
echo "1..$checks"
exit "$status"
