#!/usr/bin/env bash
# Installs what is missing, then builds Plotwick and runs every check CI runs:
# the formatting check, the tests with warnings as errors, the Debian package installed and
# tried, the tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
# Sanitizer reports with files and lines (llvm-14 carries the symbolizer).
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_SYMBOLIZER_PATH=$symbolizer UBSAN_SYMBOLIZER_PATH=$symbolizer

echo "== formatting (clang-format 14)"
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run --Werror

echo "== build and test"
# Built for /usr, where its package installs it, so that the installed window knows itself.
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOTWICK_WERROR=ON \
    -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j "$jobs"
bash scripts/skipped-tests.sh build/ci

echo "== the Debian package: build, install, convert, remove"
bash scripts/try-package.sh build/ci

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOTWICK_WERROR=ON \
    -DPLOTWICK_SANITIZE=ON -DPLOTWICK_BENCH=OFF
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE real-window
bash scripts/skipped-tests.sh build/sanitize

if [ -f fuzz/run.sh ]; then
    echo "== fuzzing the BMP reader"
    bash fuzz/run.sh 60
fi
