#!/usr/bin/env bash
# Where the message boxes stand under a window manager: the part of run.sh that places boxes.
#
#   PLOTWICK_WINDOW_MANAGER=openbox|fluxbox|icewm boxes.sh PLOTWICK PICTURE ARTEFACT_DIR
#
# Starts the built Plotwick with PICTURE open and no output name, under a private X server and
# the window manager named, and asks it to convert 20 times in a row (Ctrl+Enter): each time
# the error box about the missing name must stand with its frame's centre within 2 pixels of
# the middle of the screen less the manager's panels (its work area), and never at the
# top-left corner. Where each stood is kept in
# ARTEFACT_DIR/box-places.txt, with a screenshot of the first.

set -euo pipefail

[ $# -eq 3 ] || {
    echo "usage: $0 PLOTWICK PICTURE ARTEFACT_DIR" >&2
    exit 2
}
plotwick_built=$1
picture=$2

# shellcheck source=tests/acceptance/x_session.sh
source "$(dirname "$0")/x_session.sh"

command -v "$PLOTWICK_WINDOW_MANAGER" >/dev/null ||
    fail "$PLOTWICK_WINDOW_MANAGER is missing (scripts/install-deps.sh installs it)"
make_work_folder "$3"
start_x_session
wait_until "$WAIT_SECONDS" "the window manager's work area" root_has_work_area
centre_on_work_area
note "work area centred at $centre_x,$centre_y"

mkdir -p "$work/app"
cp "$plotwick_built" "$work/app/Plotwick"
cp "$picture" "$work/picture.bmp"
# No output name: Convert answers with the error box.
printf '[DATA]\r\nGBR_SAVE=\r\n' >"$work/app/Plotwick.ini"
(cd "$work/app" && exec ./Plotwick "$work/picture.bmp") >>"$work/plotwick.log" 2>&1 &
plotwick_pid=$!
session_pids+=("$plotwick_pid")
main=$(wait_window Plotwick)

note "20 boxes in a row under $PLOTWICK_WINDOW_MANAGER"
for i in $(seq 20); do
    activate "$main"
    press ctrl+Return
    box=$(expect_box "エラー" "$main")
    [ "$i" -gt 1 ] || shot first-box
    answer "$box" y
done
awk '{ dx = $2 < 0 ? -$2 : $2; dy = $3 < 0 ? -$3 : $3
       if (dx > mx) mx = dx; if (dy > my) my = dy }
     END { printf "-- largest offsets from the middle: %d px across, %d px down\n", mx, my }' \
    "$(box_places)"
note "passed in $((SECONDS - started_at))s"
