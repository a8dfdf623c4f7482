#!/usr/bin/env bash
# The whole program in a real window, as a user meets it.
#
#   run.sh PLOTWICK PLOTWICK_CONVERT TEST_DATA ARTEFACT_DIR
#
# Starts a fresh copy of the built Plotwick in a temporary folder (so its settings file is its
# own) under a private X server and window manager, and drives it with real keyboard and mouse
# events: aperture and pitch typed into the spin edits, a one-bit BMP chosen in the open dialog
# by typing its path, an output name typed, Convert, the boxes answered with their keys.
# It checks what a user would see, reads the texts of the boxes, the status bar and the
# readout through the accessibility bus as a screen reader does, and checks what lands on
# disk: the Gerber file byte for byte against plotwick-convert's, the readout line's warning of
# lines below the board house's minimum, the settings file, the settings back at a second
# start, and the mistakes a user makes (a picture that cannot be opened, a metafile, which
# cannot be made one-bit, an existing file answered No, a pitch that is not a number). At the
# second start a picture is opened by its name alone, without folder or extension, and a long
# conversion is cancelled in its progress dialog, leaving the old file as it was, while the
# window takes no other input. Every box and the progress dialog must stand with its frame's
# centre within 2 pixels of the screen's (20 boxes in a row among them); Ctrl+Enter converts;
# ticking RS-274X makes the output name's .grb a .gbr; with mirroring and negative ticked the
# display shows the picture so.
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

for tool in Xvfb openbox xdotool xprop xwininfo import convert compare identify cmp dbus-daemon \
    dbus-send; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

if [ ! -x /usr/libexec/at-spi-bus-launcher ] || ! "$a11y_python" -c 'import gi' 2>/dev/null; then
    fail "the accessibility bus or its Python bindings are missing (scripts/install-deps.sh)"
fi

make_work_folder "$4"
start_x_session
start_accessibility

# The program and its pictures, all inside the temporary folder.
mkdir -p "$work/app" "$work/pictures" "$work/out"
cp "$plotwick_built" "$work/app/Plotwick"
settings="$work/app/Plotwick.ini"
cp "$test_data/bmpsuite/g/pal1.bmp" "$work/pictures/one-bit.bmp"
# A metafile, the kind of picture that cannot be made one-bit: its header and end record.
printf '\001\000\011\000\000\003\014\000\000\000\000\000\000\000\000\000\000\000\003\000\000\000\000\000' \
    >"$work/pictures/drawing.wmf"
# A BMP whose header is cut short, which cannot be opened.
printf 'BM\066\000\000\000' >"$work/pictures/broken.bmp"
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
    [Button3]=548 [CheckBox1]=23)
declare -A control_y=([SpinEdit1]=34 [SpinEdit2]=34 [Button1]=34 [Button2]=34 [Edit1]=87
    [Button3]=88 [CheckBox1]=61)

main=""
panel_top=0

plotwick_is_on_the_bus() {
    a11y status >/dev/null
}

# Starts the program, with its objects on the accessibility bus, and waits for its main
# window; sets $main and $panel_top.
start_plotwick() {
    (cd "$work/app" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 exec ./Plotwick) \
        >>"$work/plotwick.log" 2>&1 &
    plotwick_pid=$!
    a11y_pid=$plotwick_pid
    session_pids+=("$plotwick_pid")
    main=$(wait_window Plotwick)
    wait_until "$WAIT_SECONDS" "Plotwick on the accessibility bus" plotwick_is_on_the_bus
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

# The buttons' names on the accessibility bus.
declare -A control_name=([Button1]="BMPファイルを開く" [Button2]="変換開始")

button_takes_input() {
    a11y enabled "${control_name[$1]}"
}

# press_button NAME: a click on the named button once it takes input, as the user waits for a
# window that is still busy with the last command.
press_button() {
    wait_until "$WAIT_SECONDS" "$1 to take input" button_takes_input "$1"
    click_control "$1"
}

# type_into NAME TEXT: clicks into the named field, selects all its text and types TEXT over it.
type_into() {
    click_control "$1"
    press ctrl+a
    type_text "$2"
}

# open_picture PATH: Open, the path typed into the open dialog's name field, Enter; returns once
# the status bar names the picture (opened or not).
open_picture() {
    press_button Button1
    local dialog
    dialog=$(wait_window "BMPファイルを選択してください" "$main")
    activate "$dialog"
    press ctrl+a
    type_text "$1"
    shot "open-dialog-$(basename "$1" .bmp)"
    press Return
    wait_gone "$dialog" "the open dialog"
    expect_status "$(basename "$1")*"
}

# readout_pixels warning|text: how many pixels are in the warning colour (red) in the status bar,
# where the board house's verdict stands, or in the plain text colour (near black) in the
# readout band (x 164 to the panel's right edge, y 4 to 20 of the panel), in a screenshot.
readout_pixels() {
    local x y width height crop
    read -r x y width height <<<"$(client_area "$main")"
    if [ "$1" = warning ]; then
        crop="${width}x20+$x+$((y + height - 20))"
    else
        crop="$((width - 164))x16+$((x + 164))+$((y + panel_top + 4))"
    fi
    import -display "$DISPLAY" -window root -crop "$crop" +repage txt:- |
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
    press_button Button2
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

# grouped N: N with a comma between each three digits, as the window writes counts.
grouped() {
    echo "$1" | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta'
}

# expect_status PATTERN: waits until the status bar's message matches PATTERN (a shell
# pattern), as read through the accessibility bus.
expect_status() {
    expect_a11y "the status bar's message" status -- "$1"
}

# expect_written_status FILE: the status bar names FILE by its full path, with its size.
expect_written_status() {
    expect_status "$1 に書き込みました ($(grouped "$(stat -c %s "$1")") バイト)*"
}

# expect_box_text BOX_TITLE TEXT: the box shown with that title says TEXT.
expect_box_text() {
    expect_a11y "the text of the box \"$1\"" box "$1" -- "$2"
}

# click_named ROLE NAME: a click on the middle of the main window's control of that role and
# name, wherever the layout puts it, as the accessibility bus gives its place.
click_named() {
    activate "$main"
    click_named_as_it_stands "$1" "$2"
}

# The same click without first giving the window the focus (which a modal dialog keeps).
click_named_as_it_stands() {
    local place
    place=$(a11y where "$1" "$2") || fail "no $1 \"$2\" on the accessibility bus"
    xdotool mousemove "${place% *}" "${place#* }" click 1
}

# display_shows PICTURE [IMAGEMAGICK_OPERATION...]: true when the display's top-left corner,
# where a picture stands at 100 %, holds PICTURE pixel for pixel after the operations
# (-flop mirrors, -negate makes it negative).
display_shows() {
    local picture=$1 x y size
    shift
    read -r x y _ _ <<<"$(client_area "$main")"
    size=$(identify -format '%wx%h' "$picture")
    convert "$picture" "$@" "$work/expected.png"
    import -display "$DISPLAY" -window root -crop "$size+$x+$y" +repage "$work/shown.png"
    [ "$(compare -metric AE "$work/shown.png" "$work/expected.png" null: 2>&1)" = 0 ]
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
# What a screen reader reads: the picture named in the status bar, with its size in pixels and
# its format; the readout band with the size at the pitch and the resolution (127 x 64 pixels
# of 0.127 mm, 72 dpi); the verdict beside the message.
expect_status "one-bit.bmp  127×64 px  BMP 1ビット"
expect_a11y "the readout" readout -- "127×64 px = 16.1×8.13 mm  72 dpi = 0.353 mm"
expect_a11y "the verdict" status -- "最小 0.15 mm: 線 0.127 mm 細すぎ *"
type_into Edit1 "$output"
shot one-bit-opened
shot_window "$main" main-window
# The picture's one-pixel lettering is thinner than 0.15 mm at 0.127 mm a pixel: the verdict in
# the status bar says so in the warning colour.
[ "$(readout_pixels warning)" -gt 0 ] ||
    fail "the status bar does not warn of lines thinner than the board house's minimum"

note "Convert: the plain box \"変換完了！\", closed with Y (its only button is はい(&Y))"
press_button Button2
box=$(expect_box Plotwick "$main")
expect_box_text Plotwick "変換完了！"
shot converted
answer "$box" y
expect_only_window "$main"
[ -f "$output" ] || fail "Convert wrote no file at $output"
expect_same_file "$output" "$reference"
expect_written_status "$output"

note "a picture that cannot be opened: the error box; the status bar names what stays open"
open_picture "$work/pictures/broken.bmp"
box=$(expect_box Plotwick "$main")
expect_status "broken.bmp を開けませんでした。変換するのは one-bit.bmp のままです"
shot open-failed
answer "$box" Return
expect_only_window "$main"

# A file that Convert did not write: any conversion onto it shows.
mark_output() {
    printf 'not written by this conversion\n' >"$output"
    cp "$output" "$work/marked"
}

note "Convert onto the existing file: the question box \"確認\", answered No; the file stays"
mark_output
press_button Button2
box=$(expect_box "確認" "$main")
shot overwrite-question
answer "$box" n
expect_only_window "$main"
expect_same_file "$output" "$work/marked"

note "Convert onto the existing file, answered Yes: the file is written again"
convert_over_existing_file

note "20 boxes in a row, each with its frame's centre within 2 px of the screen's"
# The name emptied; Ctrl+Enter converts from the name field, and each time the box says the
# name is missing. The window has the focus again once the box is answered.
click_control Edit1
press ctrl+a BackSpace
for i in $(seq 20); do
    wait_until "$WAIT_SECONDS" "the window to take the focus back" window_has_focus "$main"
    press ctrl+Return
    box=$(expect_box "エラー" "$main")
    [ "$i" -gt 1 ] || expect_box_text "エラー" "保存ガーバーファイル名が未設定です！"
    answer "$box" y
done
expect_only_window "$main"
type_into Edit1 "$output"

note "a metafile: the error box \"エラー\", then Convert does nothing"
open_picture "$work/pictures/drawing.wmf"
box=$(expect_box "エラー" "$main")
expect_box_text "エラー" "モノクロビットマップである必要があります！"
shot metafile-refused
answer "$box" y
expect_only_window "$main"
# A disabled Convert does nothing: the click on Open after it brings the open dialog straight
# away, where a working Convert would have asked about the existing file first.
click_control Button2
click_control Button1
dialog=$(wait_window "BMPファイルを選択してください" "$main")
for title in "確認" "エラー" Plotwick; do
    if find_window "$title" "$main" "$dialog" >/dev/null; then
        fail "a box \"$title\" came up: Convert worked after a metafile"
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
press_button Button2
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
press_button Button2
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
zoom_button=$(a11y where "push button" "表示倍率、ピッチと最小幅") || fail "no zoom button on the accessibility bus"
press_button Button2
box=$(expect_box "確認" "$main")
answer "$box" y
progress=$(expect_box "変換中" "$main")
# The program is held still from here until Cancel is on its way: however busy the machine,
# the conversion cannot end before the test has answered its dialog. What is sent meanwhile
# waits for the program in the order sent, and the conversion reads it as it goes on.
kill -STOP "$plotwick_pid"
shot progress-dialog
# While it runs the window takes nothing but Cancel: a click on Open, one on the zoom button
# and the zoom key change nothing, then or once the conversion has stopped.
click "$main" "${control_x[Button1]}" $((panel_top + ${control_y[Button1]}))
xdotool mousemove "${zoom_button% *}" "${zoom_button#* }" click 1
press ctrl+plus
# Escape answers as the dialog's one button, キャンセル, does.
activate "$progress"
press Escape
kill -CONT "$plotwick_pid"
wait_gone "$progress" "the progress dialog"
expect_only_window "$main"
expect_a11y "the zoom after the conversion" name "push button" "表示倍率、ピッチと最小幅" -- "100%"
a11y_has tree -- "*menu*showing*" && fail "a menu opened during the conversion"
expect_same_file "$output" "$work/marked"
left_behind=$(ls -A "$work/out")
[ "$left_behind" = picture.grb ] || fail "the cancelled conversion left $left_behind in $work/out"

note "after Cancel the window converts as before"
open_picture "$one_bit"
convert_over_existing_file

note "RS-274X ticked: the output name takes .gbr, Convert writes that form there; cleared: .grb"
regions_output="${output%.grb}.gbr"
click_control CheckBox1
shot regions-ticked
press ctrl+Return
box=$(expect_box Plotwick "$main")
answer "$box" y
[ -f "$regions_output" ] || fail "with RS-274X ticked Convert wrote no $regions_output"
grep -q '^%FSLAX' "$regions_output" || fail "$regions_output is not in the RS-274X form"
expect_written_status "$regions_output"

note "mirror and negative ticked: the display shows the picture as it will be written"
wait_until "$WAIT_SECONDS" "the display to show the picture" display_shows "$one_bit"
click_named "check box" "左右反転"
wait_until "$WAIT_SECONDS" "the display to show the picture mirrored" \
    display_shows "$one_bit" -flop
click_named "check box" "白黒反転"
wait_until "$WAIT_SECONDS" "the display to show the picture mirrored and negative" \
    display_shows "$one_bit" -flop -negate
# The mark in the display's corner says that the display is not the file on disk.
expect_a11y "the display's mark" tree -- "*label '表示: 左右反転・白黒反転' *showing*"
shot mirrored-negative
click_named "check box" "左右反転"
click_named "check box" "白黒反転"
wait_until "$WAIT_SECONDS" "the display to show the picture as it is" display_shows "$one_bit"
click_control CheckBox1
close_plotwick
expect_setting DATA ApertureNO "$aperture"
expect_setting DATA PPM "$pitch"
expect_setting DATA GBR_SAVE "$output"
expect_setting DATA PictureFolder "$work/pictures"
expect_setting DATA ProgressDelay 100

note "passed in $((SECONDS - started_at))s; screenshots in $artefacts"
