#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds every reader's fuzz target with clang 14 in build/fuzz and runs
# each for its share of SECONDS in all (60 by default):
#   bmp_reader_fuzz      the BMP reader of bytes             seeded from the BMP suite and the
#   bmp_rows_fuzz        the same files read from disk:      kept fixtures under tests/data/bmp
#                        headers first, rows streamed, the whole-picture load
#   metafile_header_fuzz the EMF and WMF header checks
#   settings_reader_fuzz the settings file's reader
#   png_grey_fuzz ...    each format's reading road as grey   seeded from the small pictures
#   svg_grey_fuzz        rows (PNG, JPEG, TIFF, GIF, WebP,    under tests/data/pictures (and
#                        PNM, BMP, SVG), from disk             the BMP suite for BMP)
# Fails on a crash, a hang, a leak or an allocation the input cannot justify; the input that
# did it is left in build/fuzz/crashes and must be kept under tests/data as a regression case.
# Prints a line per target; each one's whole output is in build/fuzz/logs, and the report of
# one that fails is shown.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
source scripts/phases.sh
logs=build/fuzz/logs

targets=(bmp_reader_fuzz bmp_rows_fuzz metafile_header_fuzz settings_reader_fuzz
         png_grey_fuzz jpeg_grey_fuzz tiff_grey_fuzz gif_grey_fuzz webp_grey_fuzz pnm_grey_fuzz
         bmp_grey_fuzz svg_grey_fuzz)
# Shares of the time, in percent, in the order above: the BMP readers take what the pictures'
# variety needs, each other format's road a share alike.
shares=(20 20 8 8 6 6 6 6 5 5 5 5)

build() {
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++-14 -DPLOTWICK_WERROR=ON \
        -DPLOTWICK_GUI=OFF -DPLOTWICK_TESTS=OFF -DPLOTWICK_BENCH=OFF -DPLOTWICK_FUZZ=ON &&
        cmake --build build/fuzz --target "${targets[@]}" -j 2
}
phase "build the fuzz targets (build/fuzz)" "$logs/build.log" show_build build

crashes=build/fuzz/crashes
mkdir -p "$crashes"
# Clang 14's symbolizer turns a crash's addresses into file and line.
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

for i in "${!targets[@]}"; do
    target=${targets[$i]}
    corpus=build/fuzz/corpus-$target
    mkdir -p "$corpus"
    seeds=()
    case "$target" in
        bmp_*) seeds=(tests/data/bmpsuite tests/data/bmp) ;;
        *_grey_fuzz)
            # The road's own seeds, gathered into a folder of their own.
            road=${target%_grey_fuzz}
            seedDir=build/fuzz/seeds-$road
            rm -rf "$seedDir" && mkdir -p "$seedDir"
            case "$road" in
                png) cp tests/data/pictures/*.png "$seedDir" ;;
                jpeg) cp tests/data/pictures/*.jpg "$seedDir" ;;
                tiff) cp tests/data/pictures/*.tif "$seedDir" ;;
                gif) cp tests/data/pictures/*.gif "$seedDir" ;;
                webp) cp tests/data/pictures/*.webp "$seedDir" ;;
                pnm) cp tests/data/pictures/*.p?m "$seedDir" ;;
                svg) cp tests/data/pictures/*.svg "$seedDir" ;;
            esac
            seeds=("$seedDir")
            ;;
    esac
    # New inputs go to the working corpus; the seeds in the tree are only read. Inputs are at
    # most 64 KiB, so no single allocation needs more than a few MiB: 32 MiB is a generous cap
    # that still catches a size taken from a header instead of the file.
    share=$((seconds * shares[i] / 100 > 0 ? seconds * shares[i] / 100 : 1))
    phase "fuzz $target for ${share} s" "$logs/$target.log" show_fuzz \
        env UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
        build/fuzz/fuzz/"$target" "$corpus" "${seeds[@]}" \
        -max_total_time="$share" \
        -max_len=65536 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=32 \
        -artifact_prefix="$crashes/" -print_final_stats=1
done
