#!/bin/bash
# Runs a test entry's command, its output passed through, and fails the entry
# unless that output shows tests that ran: a filter that selects nothing, a
# case renamed away from its filter or a suite that found nothing to run
# would otherwise pass unseen. It reads the reports our suites give:
#   GoogleTest   a "[ RUN      ]" line for each test (less those skipped);
#                each pattern of a --gtest_filter in the command must have
#                selected one;
#   unittest     "Ran N tests" (less those skipped), Python's;
#   TAP          "ok N" for each check passed, our shell and Python checks.
#   tests-ran.sh command [arguments]
set -u
set -o pipefail

filter=""
for argument in "$@"; do
  case $argument in --gtest_filter=*) filter=${argument#--gtest_filter=} ;; esac
done

"$@" 2>&1 | awk -v filter="$filter" '
  # A GoogleTest pattern ("*", "?", anything else itself) as a regular expression.
  function regex(pattern,   out, i, c) {
    out = "^"
    for (i = 1; i <= length(pattern); ++i) {
      c = substr(pattern, i, 1)
      if (c == "*") out = out ".*"
      else if (c == "?") out = out "."
      else if (c ~ /[A-Za-z0-9_\/]/) out = out c
      else out = out "[" c "]"
    }
    return out "$"
  }
  { print; fflush() }
  { line = $0; sub(/\r$/, "", line) }
  line ~ /^\[ RUN      \] / { ran[substr(line, 14)] = 1 }
  line ~ /^\[  SKIPPED \] [^ ]+ \(/ { split(substr(line, 14), name, " "); delete ran[name[1]] }
  line ~ /^Ran [0-9]+ tests? in / { unittests += $2 }
  line ~ /^(OK|FAILED) \(.*skipped=[0-9]+/ { match(line, /skipped=[0-9]+/); unittests -= substr(line, RSTART + 8, RLENGTH - 8) }
  line ~ /^ok [0-9]+/ && line !~ /# [Ss][Kk][Ii][Pp]/ { ++checks }
  END {
    count = unittests + checks
    for (test in ran) ++count
    if (count == 0) { print "tests-ran.sh: no test ran"; exit 1 }
    if (filter == "") exit 0
    positive = filter
    sub(/-.*/, "", positive)
    if (positive == "") positive = "*"
    patterns = split(positive, wanted, ":")
    dead = ""
    for (i = 1; i <= patterns; ++i) {
      found = 0
      for (test in ran) if (test ~ regex(wanted[i])) { found = 1; break }
      if (!found) dead = dead " " wanted[i]
    }
    if (dead != "") { print "tests-ran.sh: --gtest_filter patterns that selected no test that ran:" dead; exit 1 }
  }'
statuses=("${PIPESTATUS[@]}")
[ "${statuses[0]}" -eq 0 ] || exit "${statuses[0]}"
exit "${statuses[1]}"
