# Sourced by scripts/test.sh and fuzz/run.sh: runs a command as one phase of a longer check,
# its whole output in a log file, and prints one line with the result and the time taken.
# When the command fails, the part of its log that says why follows that line: for a build
# the compiler's messages, for CTest the output of the tests that failed, for a fuzzer its
# report; the whole log stays where the line says.

# phase TITLE LOG SHOW COMMAND...: SHOW is one of the show_* functions below, given the log.
# Returns the command's status, so that the caller decides whether to go on.
phase() {
    local title=$1 log=$2 show=$3
    shift 3
    mkdir -p "$(dirname "$log")"
    local start=$SECONDS status=0
    "$@" >"$log" 2>&1 || status=$?
    local took=$((SECONDS - start))
    if [ "$status" -eq 0 ]; then
        printf '%-52s ok      %5s\n' "$title" "$(minutes $took)"
    else
        printf '%-52s FAILED  %5s  (all of it in %s)\n' "$title" "$(minutes $took)" "$log"
        "$show" "$log" | sed 's/^/    /'
    fi
    return "$status"
}

# 75 seconds as "1:15".
minutes() {
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

show_all() {
    cat "$1"
}

# A build's log without Ninja's progress lines and CMake's configuring notes ("-- ..."): the
# commands that failed and what the compiler, or CMake, said about them.
show_build() {
    grep -v -E '^(\[[0-9]+/[0-9]+\] |-- )' "$1" || true
}

# The output of every test that did not pass, as `ctest --output-on-failure` printed it after
# the test's line, and CTest's list of them at the end.
show_ctest() {
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = ($0 !~ / Passed +[0-9.]+ sec$/) }
        /^ +Start +[0-9]+: / { shown = 0; next }
        /^The following tests FAILED:/ { shown = 1 }
        /^(Label Time Summary|Total Test time)/ { shown = 0 }
        shown
    ' "$1"
}

# A fuzzer's log without libFuzzer's progress lines ("#4096 pulse ...", "#123 NEW ..."):
# what it was started with, and its report of the input that failed.
show_fuzz() {
    grep -v -E '^#[0-9]+[[:space:]]' "$1" || true
}
