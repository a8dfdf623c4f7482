#!/usr/bin/env bash
# The whole program in a real window, as a user meets it.
#
#   run.sh PLOTWICK PLOTWICK_CONVERT TEST_DATA ARTEFACT_DIR
#
# Starts a fresh copy of the built Plotwick in a temporary folder (so its settings file is its
# own) under a private X server and window manager, and drives it with real keyboard and mouse
# events: aperture and pitch typed into the spin edits, a one-bit BMP chosen in the open dialog
# by typing its path, an output name typed, Convert, the boxes answered with their keys.
# It checks what a user would see and what lands on disk: the Gerber file byte for byte against
# plotwick-convert's, the readout line's warning of lines below the board house's minimum, the
# settings file, the settings back at a second start, and the mistakes a user makes (a 24-bit
# picture, an existing file answered No, a pitch that is not a number). At the second start a
# picture is opened by its name alone, without folder or extension, and a long conversion is
# cancelled in its progress dialog, leaving the old file as it was.
# A screenshot of every step goes into ARTEFACT_DIR, with main-window.png, the window alone with a
# picture open, and the settings file as the first run left it.

set -euo pipefail

[ $# -eq 4 ] || {
    echo "usage: $0 PLOTWICK PLOTWICK_CONVERT TEST_DATA ARTEFACT_DIR" >&2
    exit 2
}
plotwick_built=$1
convert=$2
test_data=$3

# shellcheck source=tests/acceptance/x_session.sh
source "$(dirname "$0")/x_session.sh"

for tool in Xvfb openbox xdotool xprop xwininfo import cmp; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

make_work_folder "$4"
start_x_session

# The program and its pictures, all inside the temporary folder.
mkdir -p "$work/app" "$work/pictures" "$work/out"
cp "$plotwick_built" "$work/app/Plotwick"
settings="$work/app/Plotwick.ini"
cp "$test_data/bmpsuite/g/pal1.bmp" "$work/pictures/one-bit.bmp"
cp "$test_data/bmpsuite/g/rgb24.bmp" "$work/pictures/colour.bmp"
# Another one-bit picture, whose extension is in capitals: opened by its name alone.
cp "$test_data/bmpsuite/g/pal1wb.bmp" "$work/pictures/small1.BMP"
one_bit="$work/pictures/one-bit.bmp"
output="$work/out/picture.grb"

# le16 N, le32 N: N as two or four bytes, least significant first.
le16() {
    printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"
}
le32() {
    le16 $(($1 & 65535))
    le16 $((($1 >> 16) & 65535))
}

# write_stripes PATH WIDTH HEIGHT: a one-bit BMP (WIDTH a multiple of 32) whose rows are dark
# and white pixels in turns, bytes 0x55 ("U"): every dark pixel is a run of its own, so its
# conversion takes long enough to be cancelled by hand.
write_stripes() {
    local bytes=$(($2 / 8 * $3))
    {
        printf BM
        le32 $((62 + bytes))
        le32 0
        le32 62
        le32 40
        le32 "$2"
        le32 "$3"
        le16 1
        le16 1
        le32 0
        le32 "$bytes"
        le32 0
        le32 0
        le32 2
        le32 0
        printf '\0\0\0\0\377\377\377\0' # black, then white
        head -c "$bytes" /dev/zero | tr '\0' U
    } >"$1"
}
stripes="$work/pictures/stripes.bmp"
write_stripes "$stripes" 16000 8000

# What the user types: an aperture above the field's limit, which the field brings to 999 when
# the focus leaves it, and the pitch digits of 0.127 mm.
typed_aperture=1000
aperture=999
pitch=127
reference="$work/reference.grb"
"$convert" -a "$aperture" -p "$pitch" "$one_bit" "$reference" >/dev/null ||
    fail "plotwick-convert could not make the reference file"
reference_small1="$work/reference-small1.grb"
"$convert" -a "$aperture" -p "$pitch" "$work/pictures/small1.BMP" "$reference_small1" >/dev/null ||
    fail "plotwick-convert could not make the reference file of small1.BMP"

# The controls' places in the panel at the bottom of the client area, from its top-left corner:
# the middle of each, or the text part of a spin edit.
# Panel1's top is this far above the client area's bottom edge: the panel's 106 pixels, the
# two rows below it (29 each) and the status bar (20).
panel_height=184
declare -A control_x=([SpinEdit1]=40 [SpinEdit2]=140 [Button1]=313 [Button2]=489 [Edit1]=300
    [Button3]=548)
declare -A control_y=([SpinEdit1]=34 [SpinEdit2]=34 [Button1]=34 [Button2]=34 [Edit1]=87
    [Button3]=88)

main=""
panel_top=0

# Starts the program and waits for its main window; sets $main and $panel_top.
start_plotwick() {
    (cd "$work/app" && exec ./Plotwick) >>"$work/plotwick.log" 2>&1 &
    plotwick_pid=$!
    session_pids+=("$plotwick_pid")
    main=$(wait_window Plotwick)
    local x y width height
    read -r x y width height <<<"$(client_area "$main")"
    panel_top=$((height - panel_height))
    activate "$main"
}

# click_control NAME: a click on the named control of the main window.
click_control() {
    activate "$main"
    click "$main" "${control_x[$1]}" $((panel_top + ${control_y[$1]}))
}

# type_into NAME TEXT: clicks into the named field, selects all its text and types TEXT over it.
type_into() {
    click_control "$1"
    press ctrl+a
    type_text "$2"
}

# open_picture PATH: Open, the path typed into the open dialog's name field, Enter.
open_picture() {
    click_control Button1
    local dialog
    dialog=$(wait_window "BMPファイルを選択してください" "$main")
    activate "$dialog"
    press ctrl+a
    type_text "$1"
    shot "open-dialog-$(basename "$1" .bmp)"
    press Return
    wait_gone "$dialog" "the open dialog"
}

# answer BOX KEY: answers the box with a key and waits until it has closed.
answer() {
    activate "$1"
    press "$2"
    wait_gone "$1" "the box"
}

# readout_pixels warning|text: how many pixels of the readout line (x 241 to the panel's right
# edge, y 4 to 20 of the panel) are in the warning colour (red) or in the plain text colour
# (near black), in a screenshot of that band.
readout_pixels() {
    local x y width height
    read -r x y width height <<<"$(client_area "$main")"
    import -display "$DISPLAY" -window root \
        -crop "$((width - 241))x16+$((x + 241))+$((y + panel_top + 4))" +repage txt:- |
        awk -v want="$1" -F'[(),]' 'NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (want == "warning" && r > 140 && g < 70 && b < 70) n++
            if (want == "text" && r < 70 && g < 70 && b < 70) n++
        } END { print n + 0 }'
}

readout_is_plain() {
    [ "$(readout_pixels warning)" -eq 0 ] && [ "$(readout_pixels text)" -gt 0 ]
}

# convert_over_existing_file: Convert onto the existing output, Yes to the question, then the
# plain box "変換完了！" closed with its Y key; the output must equal the reference.
convert_over_existing_file() {
    local box
    click_control Button2
    box=$(expect_box "確認" "$main")
    answer "$box" y
    box=$(expect_box Plotwick "$main")
    answer "$box" y
    expect_only_window "$main"
    expect_same_file "$output" "$reference"
}

# close_plotwick: closes the main window as a user does (Alt+F4 through the window manager)
# and waits for the program to end.
close_plotwick() {
    activate "$main"
    press alt+F4
    wait_until "$WAIT_SECONDS" "Plotwick to end after its window was closed" \
        process_has_ended "$plotwick_pid"
    wait "$plotwick_pid" || fail "Plotwick ended with status $?"
}

client_size_is() {
    local x y width height
    read -r x y width height <<<"$(client_area "$1")"
    [ "$width $height" = "$2 $3" ]
}

client_moved_from() {
    local x y width height
    read -r x y width height <<<"$(client_area "$1")"
    [ "$x $y" != "$2 $3" ]
}

bounds_are() {
    [ "$(outer_bounds "$1")" = "$2" ]
}

expect_same_file() {
    cmp -s "$1" "$2" || fail "$1 differs from $2"
}

# settings_value SECTION KEY: the value of KEY in SECTION of the settings file.
settings_value() {
    tr -d '\r' <"$settings" | awk -F= -v section="[$1]" -v key="$2" '
        /^\[/ { inside = ($0 == section); next }
        inside && $1 == key { sub(/^[^=]*=/, ""); print; exit }'
}

expect_setting() {
    local actual
    actual=$(settings_value "$1" "$2")
    [ "$actual" = "$3" ] || fail "settings [$1] $2 is \"$actual\", expected \"$3\""
}

# add_data_setting KEY VALUE: a line KEY=VALUE at the top of the settings file's DATA section.
add_data_setting() {
    awk -v line="$1=$2" '{ print } /^\[DATA\]\r?$/ { printf "%s\r\n", line }' "$settings" \
        >"$settings.new"
    mv "$settings.new" "$settings"
}

# ---------------------------------------------------------------------------------------------
note "first start, no settings file"
start_plotwick
shot start
expect_only_window "$main"

note "aperture and pitch typed, a one-bit picture opened, an output name typed"
[ "$(readout_pixels text)" -eq 0 ] || fail "the readout line shows something before a picture"
type_into SpinEdit1 "$typed_aperture"
type_into SpinEdit2 "$pitch"
open_picture "$one_bit"
expect_only_window "$main"
type_into Edit1 "$output"
shot one-bit-opened
shot_window "$main" main-window
# The picture's one-pixel lettering is thinner than 0.15 mm at 0.127 mm a pixel: the readout
# line above the buttons says so in the warning colour.
[ "$(readout_pixels warning)" -gt 0 ] ||
    fail "the readout line does not warn of lines thinner than the board house's minimum"

note "Convert: the plain box \"変換完了！\", closed with Y (its only button is はい(&Y))"
click_control Button2
box=$(expect_box Plotwick "$main")
shot converted
answer "$box" y
expect_only_window "$main"
[ -f "$output" ] || fail "Convert wrote no file at $output"
expect_same_file "$output" "$reference"

# A file that Convert did not write: any conversion onto it shows.
mark_output() {
    printf 'not written by this conversion\n' >"$output"
    cp "$output" "$work/marked"
}

note "Convert onto the existing file: the question box \"確認\", answered No; the file stays"
mark_output
click_control Button2
box=$(expect_box "確認" "$main")
shot overwrite-question
answer "$box" n
expect_only_window "$main"
expect_same_file "$output" "$work/marked"

note "Convert onto the existing file, answered Yes: the file is written again"
convert_over_existing_file

note "a 24-bit picture: the error box \"エラー\", then Convert does nothing"
open_picture "$work/pictures/colour.bmp"
box=$(expect_box "エラー" "$main")
shot colour-refused
answer "$box" y
expect_only_window "$main"
# A disabled Convert does nothing: the click on Open after it brings the open dialog straight
# away, where a working Convert would have asked about the existing file first.
click_control Button2
click_control Button1
dialog=$(wait_window "BMPファイルを選択してください" "$main")
for title in "確認" "エラー" Plotwick; do
    if find_window "$title" "$main" "$dialog" >/dev/null; then
        fail "a box \"$title\" came up: Convert worked after a 24-bit picture"
    fi
done
answer "$dialog" Escape
expect_only_window "$main"
expect_same_file "$output" "$reference"

note "a pitch that is not a number: the default error box (OK), the file untouched"
open_picture "$one_bit"
expect_only_window "$main"
type_into SpinEdit2 "1.27"
# Without a pitch the readout gives the size in pixels alone: no warning.
wait_until "$WAIT_SECONDS" "the readout line to follow the pitch typed" readout_is_plain
mark_output
click_control Button2
box=$(expect_box "確認" "$main")
answer "$box" y
# The default error box, titled with the program's name like the plain box, but with an OK
# button only: Return closes it, and the marked file shows that no conversion finished.
box=$(expect_box Plotwick "$main")
shot pitch-not-a-number
answer "$box" Return
expect_only_window "$main"
expect_same_file "$output" "$work/marked"

note "the pitch typed again: the program still converts"
type_into SpinEdit2 "$pitch"
convert_over_existing_file

note "the window moved and resized by the user, then closed: the settings file keeps it all"
# The first start had no settings: the window was centred at its design size.
read -r left top width height <<<"$(outer_bounds "$main")"
[ "$left $top $width $height" = \
    "$((screen_width / 2 - 585 / 2)) $((screen_height / 2 - 578 / 2)) 585 578" ] ||
    fail "without settings the window opened at $left,$top ${width}x$height"
read -r x y _ _ <<<"$(client_area "$main")"
xdotool windowmove "$main" 120 90
xdotool windowsize "$main" 700 560
wait_until "$WAIT_SECONDS" "the window to take its new size" client_size_is "$main" 700 560
wait_until "$WAIT_SECONDS" "the window to take its new place" client_moved_from "$main" "$x" "$y"
shot moved-and-resized
read -r left top width height <<<"$(outer_bounds "$main")"
close_plotwick
[ -f "$settings" ] || fail "closing the window wrote no settings file"
cp "$settings" "$artefacts/Plotwick.ini"
expect_setting MainForm Width "$width"
expect_setting MainForm Height "$height"
expect_setting MainForm Top "$top"
expect_setting MainForm Left "$left"
expect_setting DATA ApertureNO "$aperture"
expect_setting DATA PPM "$pitch"
expect_setting DATA GBR_SAVE "$output"
expect_setting DATA PictureFolder "$work/pictures"

# ---------------------------------------------------------------------------------------------
note "second start: the window where it was, with the aperture, pitch and output name"
rm "$output"
# The progress dialog comes up after a tenth of a second rather than half a second, so that
# the long conversion below need not be longer. The window reads this key and never writes it.
add_data_setting ProgressDelay 100
start_plotwick
shot second-start
wait_until "$WAIT_SECONDS" "the window at $left,$top ${width}x$height, as it was left" \
    bounds_are "$main" "$left $top $width $height"

note "the name alone in the open dialog, which starts where the last picture was: small1.BMP"
open_picture small1
expect_only_window "$main"
# Nothing typed this time: the file matches only when all three values came back.
click_control Button2
box=$(expect_box Plotwick "$main")
answer "$box" y
expect_same_file "$output" "$reference_small1"

note "the first picture again, onto the existing file"
open_picture "$one_bit"
convert_over_existing_file

note "a long conversion: the progress dialog \"変換中\", cancelled; no box, the old file as it was"
open_picture "$stripes"
expect_only_window "$main"
mark_output
click_control Button2
box=$(expect_box "確認" "$main")
answer "$box" y
progress=$(wait_window "変換中" "$main")
shot progress-dialog
# Escape answers as the dialog's one button, キャンセル, does.
answer "$progress" Escape
expect_only_window "$main"
expect_same_file "$output" "$work/marked"
left_behind=$(ls -A "$work/out")
[ "$left_behind" = picture.grb ] || fail "the cancelled conversion left $left_behind in $work/out"

note "after Cancel the window converts as before"
open_picture "$one_bit"
convert_over_existing_file
close_plotwick
expect_setting DATA ApertureNO "$aperture"
expect_setting DATA PPM "$pitch"
expect_setting DATA GBR_SAVE "$output"
expect_setting DATA PictureFolder "$work/pictures"
expect_setting DATA ProgressDelay 100

note "passed in $((SECONDS - started_at))s; screenshots in $artefacts"
