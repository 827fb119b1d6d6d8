#!/bin/sh
# The program as it goes on the medium: a 32-bit Windows GUI program, and
# small. What it imports is checked by tests/pe. Reports each check as a TAP
# line.
#   check-executable.sh Autorun.exe
set -eu
exe=$1
status=0

kind=$(file -b "$exe")
case $kind in
"PE32 executable (GUI) Intel 80386"*) echo "ok 1 - a 32-bit Windows GUI program" ;;
*) echo "not ok 1 - a 32-bit Windows GUI program: $kind"; status=1 ;;
esac

size=$(stat -c %s "$exe")
limit=$((400 * 1024))
if [ "$size" -lt "$limit" ]; then
  echo "ok 2 - $size bytes, under $limit"
else
  echo "not ok 2 - $size bytes, not under $limit"
  status=1
fi
echo "1..2"
exit $status
