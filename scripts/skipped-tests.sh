#!/usr/bin/env bash
# scripts/skipped-tests.sh BUILD_DIR: after ctest, names every test and test function that
# was skipped in that build's last run, with the reason it gave. Prints nothing when none was.
set -euo pipefail
log=${1:?usage: skipped-tests.sh BUILD_DIR}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
# GoogleTest: "file:line: Skipped" then the reason, up to "[  SKIPPED ] Suite.Test".
# Qt Test: "SKIP   : TestClass::function() reason".
awk '
    / Skipped$/ { reason = ""; collecting = 1; next }
    /^\[  SKIPPED \] / && collecting {
        name = $4
        printf "skipped: %s: %s\n", name, reason
        collecting = 0; next
    }
    collecting { reason = reason (reason == "" ? "" : " ") $0; next }
    /^SKIP   : / { sub(/^SKIP   : /, ""); printf "skipped: %s\n", $0 }
' "$log"
