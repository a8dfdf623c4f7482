#!/usr/bin/env bash
# packaging/try-installed-window.sh: starts the installed /usr/bin/Plotwick with the sample
# picture in a private X server (xvfb-run) with a window manager, for a user whose home is a
# fresh temporary folder, closes the window with Alt+F4 and checks that the settings went to
# ~/.config/Plotwick/Plotwick.ini in a folder of mode 0700, and nowhere beside the program.
# Leaves a screenshot of the window in $PLOTWICK_SHOT when that is set.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
unset XDG_CONFIG_HOME
cd "$home"

openbox >/dev/null 2>&1 &
manager=$!
sleep 1
/usr/bin/Plotwick /usr/share/doc/plotwick/examples/plotwick-logo.bmp &
program=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Plotwick$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no Plotwick window" >&2; exit 1; }
sleep 1
[ -z "${PLOTWICK_SHOT:-}" ] || import -display "$DISPLAY" -window root "$PLOTWICK_SHOT"
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+F4
wait "$program"
kill "$manager"

settings=$home/.config/Plotwick/Plotwick.ini
grep -q '^GBR_SAVE=' "$settings" || { echo "no settings in $settings" >&2; exit 1; }
[ "$(stat -c %a "$home/.config/Plotwick")" = 700 ] || { echo "folder not 0700" >&2; exit 1; }
[ ! -e /usr/bin/Plotwick.ini ] || { echo "settings beside the program" >&2; exit 1; }
echo "the installed window kept its settings in ~/.config/Plotwick/Plotwick.ini (folder 0700)"
