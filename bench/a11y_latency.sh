#!/usr/bin/env bash
# How fast the window answers a screen reader while it converts a large picture.
#
#   a11y_latency.sh PLOTWICK [SIDE [OUT_FOLDER]]
#
# Under a private X server with the accessibility bus (the real-window test's session), the
# built Plotwick opens a one-bit picture of SIDE x SIDE pixels (default 6000), a chequer of
# squares of four pixels, and converts it, once in each output form, onto
# OUT_FOLDER (default /tmp, as large as the Gerber file: some hundred megabytes). Meanwhile
# a11y_latency.py asks for the open button's name, again and again, and every fiftieth time for
# the names of all the window's controls. Printed for each form: the conversion's time, and the
# median and the maximum time of the questions asked while it ran and while the window idled
# before it.
set -euo pipefail

[ $# -ge 1 ] || {
    echo "usage: $0 PLOTWICK [SIDE [OUT_FOLDER]]" >&2
    exit 2
}
plotwick_built=$(realpath "$1")
side=${2:-6000}
out_folder=${3:-/tmp}
here=$(dirname "$(realpath "$0")")
# The session has no deadline of its own here: a conversion takes what it takes.
WAIT_SECONDS=600 RUN_SECONDS=3600
# shellcheck source=tests/acceptance/x_session.sh
source "$here/../tests/acceptance/x_session.sh"

make_work_folder "$(mktemp -d "${TMPDIR:-/tmp}/plotwick-a11y-bench.XXXXXX")"
start_x_session
start_accessibility
mkdir -p "$work/app"
cp "$plotwick_built" "$work/app/Plotwick"
picture="$work/runs.bmp"
output=$(mktemp -u "$out_folder/plotwick-a11y-bench.XXXXXX.grb")
trap 'status=$?; rm -f "$output"; rm -rf "$artefacts"; (exit $status); cleanup' EXIT

# The picture: a BMP header, then squares of four by four pixels, dark and white in turns.
"$a11y_python" - "$picture" "$side" <<'EOF'
import struct, sys
path, side = sys.argv[1], int(sys.argv[2])
row = (side + 31) // 32 * 4
size = row * side
header = b"BM" + struct.pack("<IHHI", 62 + size, 0, 0, 62)
info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 1, 0, size, 0, 0, 2, 0)
with open(path, "wb") as f:
    f.write(header + info + b"\0\0\0\0\xff\xff\xff\0")
    for y in range(side):
        f.write((b"\x0f" if y // 4 % 2 else b"\xf0") * row)
EOF

now() {
    date +%s.%N
}

for form in 0 1; do
    rm -f "$output"
    printf '[DATA]\r\nGBR_SAVE=%s\r\nRS274X=%s\r\nApertureNO=10\r\nPPM=127\r\n' "$output" "$form" \
        >"$work/app/Plotwick.ini"
    (cd "$work/app" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
        exec ./Plotwick "$picture") >>"$work/plotwick.log" 2>&1 &
    a11y_pid=$!
    session_pids+=("$a11y_pid")
    main=$(wait_window Plotwick)
    expect_a11y "the picture opened" status -- "runs.bmp*"
    rm -f "$work/stop"
    "$a11y_python" "$here/a11y_latency.py" sample "$a11y_pid" "$work/samples" "$work/stop" &
    sampler=$!
    session_pids+=("$sampler")
    idle_from=$(now)
    sleep 2
    activate "$main"
    started=$(now)
    press ctrl+Return
    box=$(wait_window Plotwick "$main")
    ended=$(now)
    touch "$work/stop"
    wait "$sampler"
    name=RS-274-D
    [ "$form" = 0 ] || name=RS-274X
    echo "$name: ${side}x$side pixels, $(stat -c %s "$output") bytes in" \
        "$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a }') s"
    echo " while it converted:"
    "$a11y_python" "$here/a11y_latency.py" report "$work/samples" "$started" "$ended"
    echo " idle, before:"
    "$a11y_python" "$here/a11y_latency.py" report "$work/samples" "$idle_from" "$started"
    answer "$box" y
    activate "$main"
    press alt+F4
    wait_until "$WAIT_SECONDS" "Plotwick to end" process_has_ended "$a11y_pid"
done
