#!/bin/sh
# The program as it goes on the medium: a 32-bit Windows GUI program, and
# small. What it imports is checked by tests/pe.
#   check-executable.sh Autorun.exe
set -eu
exe=$1
status=0

kind=$(file -b "$exe")
case $kind in
"PE32 executable (GUI) Intel 80386"*) ;;
*) echo "not a 32-bit Windows GUI program: $kind"; status=1 ;;
esac

size=$(stat -c %s "$exe")
limit=$((400 * 1024))
if [ "$size" -ge "$limit" ]; then
  echo "$size bytes, not under $limit"
  status=1
fi
exit $status
