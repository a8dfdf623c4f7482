#!/usr/bin/env bash
# Installs what is missing, builds Plotwick and starts its window. Without a display
# (no DISPLAY or WAYLAND_DISPLAY) the window runs in a virtual X server (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLOTWICK_TESTS=OFF \
    -DPLOTWICK_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target Plotwick plotwick-convert

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: Plotwick now runs inside a virtual X server (xvfb-run), where"
    echo "its window cannot be seen. Press Ctrl+C to stop it."
    exec xvfb-run -a build/release/src/window/Plotwick
fi
exec build/release/src/window/Plotwick
