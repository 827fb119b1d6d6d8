#!/bin/sh
# The program as it goes on the medium: a 32-bit Windows GUI program that
# starts on a bare Windows, importing only DLLs every Windows has, and small.
#   check-executable.sh Autorun.exe objdump
set -eu
exe=$1
objdump=$2
status=0

kind=$(file -b "$exe")
case $kind in
"PE32 executable (GUI) Intel 80386"*) ;;
*) echo "not a 32-bit Windows GUI program: $kind"; status=1 ;;
esac

imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imported DLL found"; status=1; }
for dll in $imports; do
  case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
  kernel32.dll | user32.dll | gdi32.dll | shell32.dll | advapi32.dll | msvcrt.dll | \
  ole32.dll | oleaut32.dll | comctl32.dll | comdlg32.dll | shlwapi.dll) ;;
  *) echo "imports $dll, which Windows does not bring"; status=1 ;;
  esac
done

size=$(stat -c %s "$exe")
limit=$((400 * 1024))
if [ "$size" -ge "$limit" ]; then
  echo "$size bytes, not under $limit"
  status=1
fi
exit $status
