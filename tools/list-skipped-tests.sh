#!/usr/bin/env bash
# Lists every test, and every case of a table, that a test run skipped, with the reason the test
# gave, from the JUnit report of `ctest --output-junit FILE --test-output-size-passed BIG`:
# GoogleTest's skips (GTEST_SKIP), Qt Test's (QSKIP) and the cases a test leaves out
# ("[ SKIPPED CASE ]", mwtest::skipCase). Prints nothing when nothing was skipped.
#   tools/list-skipped-tests.sh REPORT.xml
set -euo pipefail
report=${1:?usage: list-skipped-tests.sh REPORT.xml}

# The report holds each test's output as XML text; the lines of it are the program's lines.
sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&apos;/'/g" -e 's/&amp;/\&/g' "$report" |
  tr -d '\r' |
  awk '
    # GoogleTest: the lines between "FILE:LINE: Skipped" and "[  SKIPPED ] NAME" are the reason.
    /^\[ RUN      \] / { test = substr($0, 14); reason = ""; inskip = 0; next }
    /: Skipped$/ { inskip = 1; reason = ""; next }
    /^\[  SKIPPED \] / && inskip {
      sub(/[[:space:]]+$/, "", reason)
      printf "%s: %s\n", test, reason
      inskip = 0
      next
    }
    inskip && NF { reason = reason (reason == "" ? "" : " ") $0; next }
    /^\[ SKIPPED CASE \] / { printf "%s\n", substr($0, 18); next }
    # Qt Test: "SKIP   : Class::function(row) reason".
    /^SKIP   : / { line = substr($0, 10); printf "%s\n", line; next }
  ' | sort -u
