# shellcheck shell=bash
# A private X session for driving Plotwick as a user would, sourced by run.sh.
#
# It gives: a temporary folder that holds everything the run writes, an X server of its own
# (Xvfb, on a display number the server picks itself) with a window manager (openbox, which
# focus and activation need), a session bus with the accessibility bus for reading the
# program's texts, waits for windows by title and for texts that all end at a deadline, real
# keyboard and mouse events through XTEST (xdotool), screenshots, and one clean-up that ends
# every process started here and removes the temporary folder.
#
# Every wait polls until a deadline: a dialog that never opens, or never closes, fails the
# test at once instead of hanging it. Nothing here sleeps for a fixed time to let the program
# catch up.

set -euo pipefail
# A failure inside $(...) ends the script too, not only the command substitution.
shopt -s inherit_errexit

# Seconds one wait may take: a window that does not appear or go within it is a fault. Every
# wait ends as soon as what it waits for holds, so a long deadline costs a passing run nothing;
# on a machine busy with other work, each look at the screen can take a second.
: "${WAIT_SECONDS:=30}"
# Seconds the whole run may take, whatever each wait does: well inside CTest's timeout, so that
# a run that hangs still fails with the screen as it was.
: "${RUN_SECONDS:=420}"
# The screen of the private X server, in pixels.
screen_width=1280
screen_height=1024

started_at=$SECONDS
session_pids=()
work=""
artefacts=""
shot_number=0

# Prints a failure with the screen as it was and stops; the EXIT trap cleans up.
fail() {
    echo "FAIL: $*" >&2
    # What the program said on its standard error.
    cp "$work/plotwick.log" "$artefacts/" 2>/dev/null || true
    if [ -n "${DISPLAY:-}" ] && [ -n "$artefacts" ]; then
        import -display "$DISPLAY" -window root "$artefacts/failure.png" 2>/dev/null || true
        echo "screen at the failure: $artefacts/failure.png" >&2
        echo "windows then:" >&2
        list_windows >&2 || true
    fi
    exit 1
}

note() {
    echo "-- $((SECONDS - started_at))s: $*"
}

# Ends every process started here, newest first, and removes the temporary folder.
cleanup() {
    local status=$?
    local i pid
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[i]}
        kill -TERM "$pid" 2>/dev/null || true
    done
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[i]}
        # A process that ignores TERM for two seconds is killed outright.
        local tries=0
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 40 ]; do
            sleep 0.05
            tries=$((tries + 1))
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ -n "$work" ] && rm -rf "$work"
    exit $status
}

# Makes the temporary folder ($work) and the artefact folder ($1, emptied first), and points
# HOME and the XDG folders into $work so that nothing is written outside it.
make_work_folder() {
    artefacts=$1
    rm -rf "$artefacts"
    mkdir -p "$artefacts"
    work=$(mktemp -d "${TMPDIR:-/tmp}/plotwick-acceptance.XXXXXX")
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    mkdir -p "$work/home" "$work/runtime" "$work/cache" "$work/config"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    export XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
    # A session bus of the run's own comes with the accessibility bus (start_accessibility);
    # until then none, so that nothing starts a bus daemon that outlives the test.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
    export LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
    export QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none
}

# True while the run is inside its overall time.
in_time() {
    [ $((SECONDS - started_at)) -lt "$RUN_SECONDS" ]
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails naming WHAT when
# it has not within SECONDS (or the run's overall time is up).
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        in_time || fail "the run's ${RUN_SECONDS}s were up while waiting for $what"
        [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

file_has_text() {
    [ -s "$1" ]
}

root_has_window_manager() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The window manager: openbox, or fluxbox or icewm (Debian's packages of those names), each
# with its own default settings.
: "${PLOTWICK_WINDOW_MANAGER:=openbox}"

# Starts Xvfb on a free display of its own choosing and the window manager on it; exports
# DISPLAY.
start_x_session() {
    local display_file="$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp -noreset \
        3>"$display_file" >"$work/xvfb.log" 2>&1 &
    session_pids+=($!)
    wait_until "$WAIT_SECONDS" "the X server to start" file_has_text "$display_file"
    DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    export DISPLAY
    case $PLOTWICK_WINDOW_MANAGER in
        openbox) openbox --sm-disable ;;
        fluxbox) fluxbox ;;
        icewm) icewm ;;
        *) fail "no window manager \"$PLOTWICK_WINDOW_MANAGER\" (openbox, fluxbox or icewm)" ;;
    esac >"$work/window-manager.log" 2>&1 &
    session_pids+=($!)
    wait_until "$WAIT_SECONDS" "the window manager on $DISPLAY" root_has_window_manager
    note "X session on $DISPLAY under $PLOTWICK_WINDOW_MANAGER"
}

# Debian's own Python, where the GObject bindings of the accessibility library are installed.
a11y_python=/usr/bin/python3
a11y_script="$(dirname "${BASH_SOURCE[0]}")/a11y.py"
# The process whose objects a11y asks about.
a11y_pid=""

bus_has_accessibility() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}

# Starts a session bus of the run's own, the accessibility bus on it (whose registry the
# bus starts when the first program asks for it) and the reader of a11y.py, which a11y asks.
# Programs started after this put their objects on the bus when told to
# (QT_LINUX_ACCESSIBILITY_ALWAYS_ON for Qt's).
start_accessibility() {
    local bus="$work/session-bus"
    dbus-daemon --session --nofork --address="unix:path=$bus" >"$work/dbus.log" 2>&1 &
    session_pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"
    wait_until "$WAIT_SECONDS" "the session bus" test -S "$bus"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
    session_pids+=($!)
    wait_until "$WAIT_SECONDS" "the accessibility bus" bus_has_accessibility
    mkfifo "$work/a11y.requests" "$work/a11y.answers"
    "$a11y_python" -u "$a11y_script" serve <"$work/a11y.requests" >"$work/a11y.answers" \
        2>"$work/a11y.log" &
    session_pids+=($!)
    exec {a11y_requests}>"$work/a11y.requests" {a11y_answers}<"$work/a11y.answers"
}

# a11y COMMAND [ARGUMENT...]: asks a11y.py about the program $a11y_pid (see a11y.py for the
# commands); prints the answer's lines and returns its status: 1 while what was asked about
# is not on the bus.
a11y() {
    local line
    (
        IFS=$'\t'
        printf '%s\n' "$a11y_pid	$*"
    ) >&"$a11y_requests"
    while IFS= read -r line <&"$a11y_answers"; do
        case $line in
            '|'*) printf '%s\n' "${line#|}" ;;
            '='*) return "${line#=}" ;;
        esac
    done
    fail "the accessibility reader ended (see $work/a11y.log)"
}

# a11y_has COMMAND [ARGUMENT...] -- PATTERN: true when a line of the answer matches PATTERN,
# a shell pattern ("*" for any text).
a11y_has() {
    local words=()
    while [ "$1" != -- ]; do
        words+=("$1")
        shift
    done
    local answer
    # The whole answer read before it is looked at: a reader stopped halfway would leave the
    # rest for the next question.
    answer=$(a11y "${words[@]}") || return 1
    local line
    while IFS= read -r line; do
        # shellcheck disable=SC2053 # the pattern is matched as a pattern
        [[ $line == $2 ]] && return 0
    done <<<"$answer"
    return 1
}

# expect_a11y WHAT COMMAND [ARGUMENT...] -- PATTERN: waits until a line of the answer
# matches PATTERN; fails naming WHAT, with what the bus said last.
expect_a11y() {
    local what=$1
    shift
    local deadline=$((SECONDS + WAIT_SECONDS))
    until a11y_has "$@"; do
        if [ $SECONDS -ge $deadline ] || ! in_time; then
            local words=("$@")
            fail "$what: expected \"${words[-1]}\", the bus said: $(a11y "${words[@]:0:${#words[@]}-2}" | tr '\n' '|')"
        fi
        sleep 0.05
    done
}

# Every visible window that has a title, one "id title" a line.
list_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# find_window TITLE [EXCLUDED_ID...]: prints the id of a visible window titled exactly TITLE
# that is none of the excluded ones; false when there is none.
find_window() {
    local title=$1
    shift
    local id excluded found
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
        found=$id
        for excluded in "$@"; do
            [ "$id" = "$excluded" ] && found=""
        done
        # The name matched as a pattern; the title must also be exactly the text.
        if [ -n "$found" ] && [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# wait_window TITLE [EXCLUDED_ID...]: waits for find_window and prints the id.
wait_window() {
    local deadline=$((SECONDS + WAIT_SECONDS)) id
    until id=$(find_window "$@"); do
        in_time || fail "the run's ${RUN_SECONDS}s were up while waiting for a window \"$1\""
        [ $SECONDS -lt $deadline ] || fail "no window titled \"$1\" within ${WAIT_SECONDS}s"
        sleep 0.05
    done
    echo "$id"
}

window_is_visible() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

window_is_gone() {
    ! window_is_visible "$1"
}

# wait_gone ID WHAT: waits until the window ID is no longer shown.
wait_gone() {
    wait_until "$WAIT_SECONDS" "$2 to close" window_is_gone "$1"
}

process_has_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# Gives the window the focus, as a click on its frame would, and waits until it has it.
activate() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    wait_until "$WAIT_SECONDS" "window $1 to take the focus" window_has_focus "$1"
}

window_has_focus() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# answer BOX KEY: answers the box with a key and waits until it has closed.
answer() {
    activate "$1"
    press "$2"
    wait_gone "$1" "the box"
}

# click WINDOW X Y: a left click at X, Y of the window's client area. (No --sync: it waits
# for the pointer to move, and a pointer already there never does.)
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Keys to the window that has the focus.
press() {
    xdotool key --clearmodifiers "$@"
}

# type_text TEXT: types TEXT, one key event per character, into the focused control.
type_text() {
    xdotool type --clearmodifiers --delay 15 -- "$1"
}

# shot NAME: the whole screen into the artefact folder as NN-NAME.png.
shot() {
    shot_number=$((shot_number + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$artefacts" "$shot_number" "$1")
    import -display "$DISPLAY" -window root "$file"
}

# shot_window ID NAME: the window with its frame into the artefact folder as NAME.png.
shot_window() {
    local left top width height
    read -r left top width height <<<"$(outer_bounds "$1")"
    import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage \
        "$artefacts/$2.png"
}

# Where a box's frame is centred: the screen's middle. (The program centres its boxes in the
# screen less the window manager's panels, which under openbox is the whole screen;
# centre_on_work_area makes that the middle here too, for a manager with a panel.)
centre_x=$((screen_width / 2))
centre_y=$((screen_height / 2))

root_has_work_area() {
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '
}

centre_on_work_area() {
    local x y width height
    IFS=', ' read -r x y width height < <(xprop -root _NET_WORKAREA | sed -n 's/.* = //p')
    centre_x=$((x + width / 2))
    centre_y=$((y + height / 2))
}

# box_offset ID: how far the centre of the window's frame stands from the middle, "DX DY" in
# pixels (the frame's centre from its outer bounds, halves rounded down as the middle's).
box_offset() {
    local left top width height
    read -r left top width height <<<"$(outer_bounds "$1")"
    echo "$((left + width / 2 - centre_x)) $((top + height / 2 - centre_y))"
}

# Where every box of the run stood, one "TITLE DX DY LEFT TOP" a line, kept with the
# screenshots.
box_places() {
    echo "$artefacts/box-places.txt"
}

# expect_box TITLE EXCLUDED_ID...: waits for a message box titled TITLE, checks that its frame's
# centre is within 2 pixels of the screen's and that it is not at the top-left corner, and
# prints its id.
#
# The box is placed once, before it is mapped, with the frame the window manager said it
# would get: it must stand there from its first moment. Only the frame's own arrival is
# awaited (the manager sets _NET_FRAME_EXTENTS as it maps the window), for up to a second.
#
# A box is known here by its title; its text is read through the accessibility bus
# (expect_a11y ... box TITLE).
expect_box() {
    local title=$1 id dx dy left top tries=20
    shift
    id=$(wait_window "$title" "$@")
    while ! xprop -id "$id" _NET_FRAME_EXTENTS | grep -q ' = ' && [ "$tries" -gt 0 ]; do
        tries=$((tries - 1))
        sleep 0.05
    done
    read -r dx dy <<<"$(box_offset "$id")"
    read -r left top _ _ <<<"$(outer_bounds "$id")"
    echo "$title $dx $dy $left $top" >>"$(box_places)"
    if [ "$left $top" = "0 0" ] || [ ${dx#-} -gt 2 ] || [ ${dy#-} -gt 2 ]; then
        # What the box asked of the window manager, and where it stands.
        { xprop -id "$id" && xwininfo -id "$id"; } >"$artefacts/misplaced-box.txt" 2>&1 || true
        fail "the box \"$title\" stands $dx,$dy px from the middle of the screen"
    fi
    echo "$id"
}

# client_area ID: the window's client area on the screen, "LEFT TOP WIDTH HEIGHT". (xwininfo,
# not xdotool, whose position of a window inside a frame counts the frame's offset twice.)
client_area() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# outer_bounds ID: the window's place and size with its frame, "LEFT TOP WIDTH HEIGHT": the
# client area widened by the frame the window manager puts round it.
outer_bounds() {
    local x y width height extents left right top bottom
    read -r x y width height <<<"$(client_area "$1")"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# expect_only_window MAIN_ID: fails when any window other than MAIN_ID is shown.
expect_only_window() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        [ "$id" = "$1" ] || fail "an unexpected window is shown: $(xdotool getwindowname "$id")"
    done
}
