#!/bin/sh
# Builds both launchers twice, each time from a fresh copy of the source tree
# in a folder of its own, and compares the two builds byte for byte: the
# folder a build is made in, and the time it is made at, must leave no trace
# in Autorun or Autorun.exe.
#   check-reproducible.sh source-tree libjpeg-turbo-tarball jobs
# The tarball is the one the calling build used, so that nothing is fetched.
set -eu
source=$1 tarball=$2 jobs=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Nothing may depend on the build's time, with or without this.
unset SOURCE_DATE_EPOCH

# The two copies' paths differ in length, so a path left in a program would
# also move everything after it.
copies="$scratch/a/Autorun $scratch/a-longer-folder/Autorun"
for copy in $copies; do
  mkdir -p "$copy"
  tar -C "$source" --exclude=./build --exclude=./.git --exclude=./Testing -cf - . | tar -C "$copy" -xf -
  for preset in linux windows; do
    (cd "$copy" &&
      cmake --preset "$preset" -DBUILD_TESTING=OFF "-DAUTORUN_JPEG_SOURCE=$tarball" &&
      cmake --build --preset "$preset" -j "$jobs" --target Autorun) >"$copy.$preset.log" 2>&1 || {
      cat "$copy.$preset.log" >&2
      echo "the $preset build in $copy failed" >&2
      exit 1
    }
  done
done

set -- $copies
status=0
check=0
for program in build/linux/Autorun build/windows/Autorun.exe; do
  check=$((check + 1))
  if cmp -s "$1/$program" "$2/$program"; then
    echo "ok $check - $program: the same $(wc -c <"$1/$program") bytes from both folders"
  else
    echo "not ok $check - $program differs between the two folders: $(cmp "$1/$program" "$2/$program" 2>&1)," \
      "$(cmp -l "$1/$program" "$2/$program" 2>/dev/null | wc -l) bytes in all"
    status=1
  fi
done
exit "$status"
