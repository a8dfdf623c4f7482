#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds the fuzz targets with clang 14 in build/fuzz and runs them for
# SECONDS in all (60 by default): two thirds to the BMP reader, seeded from the BMP suite and
# the kept fixtures, one third to the settings file's reader.
# Fails on a crash, a hang, a leak or an allocation the input cannot justify; the input that
# did it is left in build/fuzz/crashes and must be kept under tests/data/bmp as a
# regression case (the reader's tests read every file there).
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DPLOTWICK_WERROR=ON \
    -DPLOTWICK_GUI=OFF -DPLOTWICK_TESTS=OFF -DPLOTWICK_BENCH=OFF -DPLOTWICK_FUZZ=ON >/dev/null
cmake --build build/fuzz --target bmp_reader_fuzz settings_reader_fuzz -j 2

corpus=build/fuzz/corpus
crashes=build/fuzz/crashes
mkdir -p "$corpus" "$crashes"
# Clang 14's symbolizer turns a crash's addresses into file and line.
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
# New inputs go to the working corpus; the seeds in the tree are only read.
# Inputs are at most 64 KiB, so no single allocation needs more than a few MiB: 32 MiB is
# a generous cap that still catches a size taken from a header instead of the file.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
ASAN_OPTIONS=detect_leaks=1 \
    build/fuzz/fuzz/bmp_reader_fuzz "$corpus" tests/data/bmpsuite tests/data/bmp \
    -max_total_time="$((seconds * 2 / 3))" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=32 \
    -artifact_prefix="$crashes/" -print_final_stats=1

settings_corpus=build/fuzz/settings-corpus
mkdir -p "$settings_corpus"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
ASAN_OPTIONS=detect_leaks=1 \
    build/fuzz/fuzz/settings_reader_fuzz "$settings_corpus" \
    -max_total_time="$((seconds - seconds * 2 / 3))" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=32 \
    -artifact_prefix="$crashes/" -print_final_stats=1
