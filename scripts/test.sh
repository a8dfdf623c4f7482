#!/usr/bin/env bash
# Installs what is missing, then builds Plotwick and runs every check CI runs:
# the formatting check, the tests with warnings as errors, the Debian package installed and
# tried, the tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz
# targets for a bounded time.
#
# Each phase prints one line with its result and time; its whole output goes to a log under
# build/logs, and only what failed is shown: the compiler's messages, the failing tests' own
# output, a fuzzer's report. The first failure ends the run. Skipped tests are listed with the
# reasons they gave.
#
# For a machine shared with other work: PLOTWICK_TEST_JOBS=N builds and tests with N jobs
# (all the cores by default), and PLOTWICK_TEST_NO_PACKAGE=1 leaves out the package phase,
# which installs and removes a Debian package system-wide.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
bash scripts/install-deps.sh

jobs=${PLOTWICK_TEST_JOBS:-$(nproc)}
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.log
# Sanitizer reports with files and lines (llvm-14 carries the symbolizer).
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_SYMBOLIZER_PATH=$symbolizer UBSAN_SYMBOLIZER_PATH=$symbolizer
started=$SECONDS

formatting() {
    git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run --Werror
}

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$jobs"
}

sanitized_tests() {
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE real-window
}

echo "== $jobs jobs on $(nproc) cores; logs in $logs"
phase "formatting (clang-format 14)" "$logs/formatting.log" show_all formatting
# Built for /usr, where its package installs it, so that the installed window knows itself.
phase "build with warnings as errors (build/ci)" "$logs/build-ci.log" show_build \
    build build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOTWICK_WERROR=ON \
    -DCMAKE_INSTALL_PREFIX=/usr
phase "tests (build/ci)" "$logs/tests-ci.log" show_ctest \
    ctest --test-dir build/ci --output-on-failure -j "$jobs"
bash scripts/skipped-tests.sh build/ci

if [ "${PLOTWICK_TEST_NO_PACKAGE:-}" = 1 ]; then
    echo "the Debian package: left out (PLOTWICK_TEST_NO_PACKAGE=1)"
else
    phase "the Debian package: build, install, convert, remove" "$logs/package.log" show_all \
        bash scripts/try-package.sh build/ci
fi

phase "build under ASan + UBSan (build/sanitize)" "$logs/build-sanitize.log" show_build \
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DPLOTWICK_WERROR=ON \
    -DPLOTWICK_SANITIZE=ON -DPLOTWICK_BENCH=OFF
phase "tests under ASan + UBSan (build/sanitize)" "$logs/tests-sanitize.log" show_ctest \
    sanitized_tests
bash scripts/skipped-tests.sh build/sanitize

# fuzz/run.sh prints a line per target and the report of one that fails.
phase "fuzzing the readers of untrusted bytes (60 s)" "$logs/fuzz.log" show_all \
    bash fuzz/run.sh 60
# CTest's own closing lines stay in the logs: one line here counts both runs' tests.
ran=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$logs/tests-ci.log" "$logs/tests-sanitize.log" |
    awk '{ total += $1 } END { print total + 0 }')
echo "== every check passed in $(minutes $((SECONDS - started)))"
echo "tests: $ran passed, 0 failed"
