#!/bin/bash
# The terminal host in a real terminal: xterm as a VT340 (sixel images) in
# its own X server runs `klangoscope --terminal` with a sample. Screenshots
# of the menu (its colours in the centred 80x25 cells), of the staff page
# after N (the four staves' lines as rows of dark pixels on light grey, and
# notes drawn on the first), of the colour presentation's square (square
# within a pixel), and of the same page in symbols mode; Escape
# twice ends the program with status 0. Then the mouse as xterm reports it:
# xdotool's clicks open the pick list, load an entry, end a presentation;
# and in tmux inside xterm, the pane's mouse flags those the program asked
# for, and a click that tmux forwards opens the pick list. Last, every text
# cell of the menu, the pick list and the error pop-up reads at 3:1 or more
# on its background, as xterm shows it with direct, 16 and 256 colours. The
# screenshots are kept in OUTDIR; REFERENCE prints the screens the clicks
# aim at and the text cells.
#   bash xterm.sh path/to/klangoscope SAMPLES OUTDIR REFERENCE
set -u
program=$(realpath "$1")
samples=$(realpath "$2")
out=$3
reference=$(realpath "$4")
# shellcheck source-path=SCRIPTDIR source=../e2e/lib/lib.sh
. "$(dirname "$0")/../e2e/lib/lib.sh"
e2e_setup
mkdir -p "$out"
e2e_start_xvfb 1280x1024x24

Columns=100 Rows=30 Border=2  # xterm's inner border

# Starts xterm running the program with the arguments given, and waits for its
# window. xterm says TERM=xterm, and tells the program by its version that it
# has direct colour.
start_xterm() {
    start_xterm_running env SDL_AUDIODRIVER=dummy "$program" --terminal "$@"
}

# The same with any command.
start_xterm_running() {
    E2E_PROGRAM_PID=
    # shellcheck disable=SC2016  # expanded by the shell inside xterm
    (cd "$samples" && exec xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 10 -geometry ${Columns}x${Rows} \
        -e sh -c '"$@"; echo $? >"$0"' "$E2E_TMP/status" "$@" 2>"$E2E_TMP/xterm.log") &
    E2E_PROGRAM_PID=$!
    rm -f "$E2E_TMP/status"
    E2E_WINDOW=$(timeout "$E2E_TIMEOUT" xdotool search --sync --onlyvisible --pid "$E2E_PROGRAM_PID" | head -n 1)
    [ -n "$E2E_WINDOW" ] || e2e_fail "no xterm window; $(cat "$E2E_TMP/xterm.log")"
    e2e_window_size
    CellW=$(((E2E_WIN_W - 2 * Border) / Columns)) CellH=$(((E2E_WIN_H - 2 * Border) / Rows))
}

# Where the 80x25 screen starts in the terminal's cells; tmux's status line
# takes a row.
X0=$(((Columns - 80) / 2)) Y0=$(((Rows - 25) / 2))

# The mean colour of the 80x25 screen's cell (row $1, column $2) in $E2E_SHOT,
# a pixel in from its edges.
cell_mean() {
    local x=$((Border + (X0 + $2) * CellW + 1)) y=$((Border + (Y0 + $1) * CellH + 1))
    convert "$E2E_SHOT" -crop "$((CellW - 2))x$((CellH - 2))+$x+$y" +repage -scale '1x1!' -format '%[hex:p{0,0}]' info:
}

# The first and last place of pixels within 16 of colour $2 (RRGGBB) in the
# row or column of $E2E_SHOT that crop geometry $1 takes (sixel colours are
# in percent: the VGA's light grey comes as A8A8A8).
extent() {
    convert "$E2E_SHOT" -crop "$1" +repage -depth 8 -colorspace sRGB txt:- |
        awk -v r=$((16#${2:0:2})) -v g=$((16#${2:2:2})) -v b=$((16#${2:4:2})) '
            function near(a, b) { return a - b <= 16 && b - a <= 16 }
            NR > 1 && match($0, /^[0-9]+,[0-9]+: \([0-9]+,[0-9]+,[0-9]+/) {
                split(substr($0, 1, RLENGTH), f, /[,: (]+/)
                at = f[1] + f[2]
                if (near(f[3], r) && near(f[4], g) && near(f[5], b)) { if (first == "") first = at; last = at }
            }
            END { print first, last }'
}

# The rows of dark pixels in column $1 of $E2E_SHOT from y $2 to $3, as the y
# of each run's first pixel: below 150 in grey, against the page's 168 (a
# line of the plane, scaled, blends into the rows beside it).
dark_runs() {
    convert "$E2E_SHOT" -crop "1x$(($3 - $2 + 1))+$1+$2" +repage -colorspace gray -depth 8 txt:- |
        awk -F'[,: ()]+' -v top="$2" 'NR > 1 { dark = $4 < 150; if (dark && !was) printf "%d ", top + $2; was = dark }'
}

# The staff page: light grey across the middle of the window, and in a column
# the notes have not reached yet, 20 dark lines in four groups of five evenly
# spaced ones. Sets PlaneLeft, PlaneRight, PlaneTop, PlaneBottom and Lines.
staff_page_shown() {
    e2e_screenshot "$E2E_SHOT" || return 1
    read -r PlaneLeft PlaneRight <<<"$(extent "${E2E_WIN_W}x1+0+$((E2E_WIN_H / 2))" AAAAAA)"
    [ -n "$PlaneRight" ] && [ $((PlaneRight - PlaneLeft)) -gt $((E2E_WIN_W / 2)) ] || return 1
    local x=$((PlaneLeft + (PlaneRight - PlaneLeft) * 9 / 10))
    read -r PlaneTop PlaneBottom <<<"$(extent "1x${E2E_WIN_H}+$x+0" AAAAAA)"
    read -r -a Lines <<<"$(dark_runs "$x" "$PlaneTop" "$PlaneBottom")"
    [ "${#Lines[@]}" -eq 20 ]
}

# Each staff's five lines evenly spaced within $2 pixels (the symbols place
# a line at the top, middle or bottom of its cell), the staves alike and apart.
check_staves() {
    local what=$1 tolerance=$2 staff line span first=$((Lines[4] - Lines[0]))
    for staff in 0 1 2 3; do
        span=$((Lines[staff * 5 + 4] - Lines[staff * 5]))
        if [ "$span" -lt 12 ] || [ $((span - first)) -gt "$tolerance" ] || [ $((first - span)) -gt "$tolerance" ]; then
            e2e_fail "$what: staff $staff spans $span pixels, the first $first: ${Lines[*]}"
        fi
        for line in 1 2 3; do
            local d=$((Lines[staff * 5 + line] - Lines[staff * 5] - line * span / 4))
            if [ "$d" -gt "$tolerance" ] || [ $((-d)) -gt "$tolerance" ]; then
                e2e_fail "$what: line $line of staff $staff is $d pixels from its place: ${Lines[*]}"
            fi
        done
        [ "$staff" -eq 3 ] || [ $((Lines[staff * 5 + 5] - Lines[staff * 5 + 4])) -gt "$span" ] ||
            e2e_fail "$what: the staves are not apart: ${Lines[*]}"
    done
}

# The staves the notes have not reached (all but the first) are whole: in
# every eighth column right of the clefs, their dark rows are those of the
# column checked first. Prints the first column that differs, and its rows.
unbroken_staves() {
    local left=$((PlaneLeft + (PlaneRight - PlaneLeft) / 10)) top=$((Lines[5] - 2))
    local want="${Lines[*]:5}"
    convert "$E2E_SHOT" -crop "$((PlaneRight - left + 1))x$((PlaneBottom - top + 1))+$left+$top" +repage \
        -colorspace gray -depth 8 txt:- |
        awk -F'[,: ()]+' -v left="$left" -v top="$top" -v want="$want " '
            NR > 1 && $1 % 8 == 0 { dark[$1, $2] = $4 < 150; if ($1 > w) w = $1; if ($2 > h) h = $2 }
            END {
                for (x = 0; x <= w; x += 8) {
                    runs = ""; was = 0
                    for (y = 0; y <= h; y++) { if (dark[x, y] && !was) runs = runs (top + y) " "; was = dark[x, y] }
                    if (runs != want) { print "column " left + x ": " runs; exit 1 }
                }
            }'
}

# Notes on the first staff: in some column of its left third, dark pixels
# other than its five lines.
check_notes() {
    local x runs
    for x in $(seq $((PlaneLeft + 40)) 4 $((PlaneLeft + (PlaneRight - PlaneLeft) / 3))); do
        runs=$(dark_runs "$x" $((Lines[0] - 3 * (Lines[1] - Lines[0]))) $((Lines[4] + 3 * (Lines[1] - Lines[0]))))
        read -r -a runs <<<"$runs"
        [ "${#runs[@]}" -ne 5 ] && return 0
    done
    e2e_fail "$1: no note on the first staff"
}

quit_with_escape() {
    e2e_keys Escape
    sleep 1  # the presentation stops after the tone that is sounding
    quit_from_menu "$1"
}
quit_from_menu() {
    e2e_keys Escape
    e2e_poll 0.1 test -s "$E2E_TMP/status" || e2e_fail "$1: the program did not end"
    [ "$(cat "$E2E_TMP/status")" = 0 ] || e2e_fail "$1: exit status $(cat "$E2E_TMP/status")"
    e2e_poll 0.1 e2e_program_ended || e2e_fail "$1: xterm did not close"
}

# A click of xdotool's button $3 (1 by default) in the middle of the 80x25
# screen's cell (row $1, column $2).
click_cell() {
    local x=$((Border + (X0 + $2) * CellW + CellW / 2)) y=$((Border + (Y0 + $1) * CellH + CellH / 2))
    e2e_pointer_at "$x" "$y" ||
        xdotool mousemove --window "$E2E_WINDOW" --sync "$x" "$y" || e2e_fail "cannot move the pointer"
    xdotool click "${3:-1}"
}

# The row and the middle column of text $1 on the headless host's screen
# after the keys that follow it.
cell_of() {
    local text=$1
    shift
    "$reference" "$samples" "$@" | /usr/bin/python3 -c '
import sys
lines, text = sys.stdin.read().splitlines(), sys.argv[1]
for row, line in enumerate(lines[-50:-25]):
    if text in line:
        print(row, line.index(text) + len(text) // 2)
        break
' "$text"
}

start_xterm ELISE.MUS
# The menu: the title window magenta, the menu blue, the bar on Load light
# grey, the shade on the background a quarter lit.
menu_shown() {
    e2e_screenshot "$E2E_SHOT" && e2e_near "$(cell_mean 4 28)" AA00AA 8 && e2e_near "$(cell_mean 15 45)" 0000AA 8
}
e2e_poll 0.1 menu_shown || e2e_fail "the menu never showed: title $(cell_mean 4 28), menu $(cell_mean 15 45)"
e2e_near "$(cell_mean 13 50)" AAAAAA 8 || e2e_fail "the bar on Load music file is $(cell_mean 13 50)"
mean=$(cell_mean 0 0)
e2e_near "$mean" 2a2a2a 24 || e2e_fail "the shaded background averages $mean"
cp "$E2E_SHOT" "$out/xterm-menu.png"

e2e_keys n
e2e_poll 0.1 staff_page_shown || e2e_fail "sixel: the staff page never showed (dark rows ${Lines[*]:-none})"
check_staves sixel 2
sleep 3  # some notes
staff_page_shown || e2e_fail "sixel: the staff page went away"
check_notes sixel
broken=$(unbroken_staves) || e2e_fail "sixel: the staves the notes have not reached are broken: $broken, not ${Lines[*]:5}"
cp "$E2E_SHOT" "$out/xterm-staff.png"
# The colour presentation's square, square within a pixel in sixel's pixels:
# what is not black inside the window's edges, trimmed to its bounding box.
e2e_keys Escape
sleep 1  # the presentation stops after the tone that is sounding
e2e_keys c
square_shown() {
    e2e_screenshot "$E2E_SHOT" || return 1
    read -r SquareW SquareH <<<"$(convert "$E2E_SHOT" -shave 4x4 -fuzz 8% -trim -format '%w %h' info:)"
    [ "$SquareW" -gt 20 ] && [ "$SquareW" -lt $((E2E_WIN_W / 2)) ]
}
e2e_poll 0.1 square_shown || e2e_fail "sixel: the colour presentation's square never showed (${SquareW:-?}x${SquareH:-?})"
if [ $((SquareW - SquareH)) -gt 1 ] || [ $((SquareH - SquareW)) -gt 1 ]; then
    e2e_fail "sixel: the square is ${SquareW}x${SquareH} pixels"
fi
echo "sixel: the square is ${SquareW}x${SquareH} pixels"
cp "$E2E_SHOT" "$out/xterm-square.png"
quit_with_escape sixel

start_xterm --terminal-graphics=symbols ELISE.MUS
e2e_poll 0.1 menu_shown || e2e_fail "symbols: the menu never showed"
e2e_keys n
e2e_poll 0.1 staff_page_shown || e2e_fail "symbols: the staff page never showed (dark rows ${Lines[*]:-none})"
check_staves symbols "$CellH"
sleep 3
staff_page_shown || e2e_fail "symbols: the staff page went away"
check_notes symbols
broken=$(unbroken_staves) || e2e_fail "symbols: the staves the notes have not reached are broken: $broken, not ${Lines[*]:5}"
cp "$E2E_SHOT" "$out/xterm-symbols.png"
quit_with_escape symbols

# The mouse: a click on Load opens the pick list, two on TWINKLE.MUS load it
# (N then plays it, no error pop-up), and a click ends the presentation.
read -r load_row load_column <<<"$(cell_of "Load music" )"
read -r entry_row entry_column <<<"$(cell_of TWINKLE.MUS L)"
{ [ -n "$load_row" ] && [ -n "$entry_row" ]; } || e2e_fail "the reference shows no Load or TWINKLE.MUS"
start_xterm
e2e_poll 0.1 menu_shown || e2e_fail "clicks: the menu never showed"
pick_list_shown() {
    e2e_screenshot "$E2E_SHOT" && ! e2e_near "$(cell_mean 15 45)" 0000AA 8
}
click_cell "$load_row" "$load_column"
e2e_poll 0.1 pick_list_shown || e2e_fail "clicks: a click on Load music file did not open the pick list"
click_cell "$entry_row" "$entry_column"
sleep 0.3
click_cell "$entry_row" "$entry_column"
e2e_poll 0.1 menu_shown || e2e_fail "clicks: two clicks on TWINKLE.MUS did not load it"
e2e_keys n
e2e_poll 0.1 staff_page_shown || e2e_fail "clicks: N after the clicks shows no staff page"
cp "$E2E_SHOT" "$out/xterm-clicked.png"
click_cell 12 40
e2e_poll 0.1 menu_shown || e2e_fail "clicks: a click did not end the presentation"
quit_from_menu clicks

# tmux inside xterm, with its mouse on: the pane's flags are those the
# program set, no query is taken for the pane's title, and a click in xterm
# that tmux forwards opens the pick list.
tmux_conf=$E2E_TMP/tmux.conf
printf 'set -g mouse on\nset -g status on\n' >"$tmux_conf"
tmux_run() { tmux -S "$E2E_TMP/tmux.socket" "$@"; }
start_xterm_running tmux -S "$E2E_TMP/tmux.socket" -f "$tmux_conf" new-session \
    env SDL_AUDIODRIVER=dummy "$program" --terminal
Y0=$(((Rows - 1 - 25) / 2))
tmux_shows() { tmux_run capture-pane -p | grep -q "$1"; }
e2e_poll 0.1 tmux_shows "Load music file" || e2e_fail "tmux: the menu never showed"
flags=$(tmux_run display -p '#{mouse_standard_flag} #{mouse_button_flag} #{mouse_all_flag} #{mouse_sgr_flag}')
[ "$flags" = "1 0 0 1" ] || e2e_fail "tmux: the pane's mouse flags (standard, button, all, SGR) are $flags, not 1 0 0 1"
title=$(tmux_run display -p '#{pane_title}')
[[ $title != *Gi=* ]] || e2e_fail "tmux: a query became the pane's title: $title"
click_cell "$load_row" "$load_column"
e2e_poll 0.1 tmux_shows TWINKLE.MUS || e2e_fail "tmux: a click on Load music file did not open the pick list"
e2e_keys Escape
e2e_poll 0.1 tmux_shows "Load music file" || e2e_fail "tmux: Escape did not close the pick list"
e2e_keys Escape
e2e_poll 0.1 test -s "$E2E_TMP/status" || e2e_fail "tmux: the program did not end"

# The contrast of every text cell of the menu, the pick list and the error
# pop-up, in the colours xterm shows: with direct colour (xterm as it
# starts), with 16 (TERM=linux: the program's 16-colour path, in xterm's own
# palette) and with 256 (tmux inside xterm, which tells the program so).
# Waits until the screen has changed from $1's and stays so, in $E2E_SHOT.
settled_shot() {
    local before=$E2E_TMP/before.png was=$E2E_TMP/was.png
    cp "$1" "$before"
    changed() {
        cp "$E2E_SHOT" "$was" 2>/dev/null
        sleep 0.3
        e2e_screenshot "$E2E_SHOT" && ! cmp -s "$E2E_SHOT" "$before" && cmp -s "$E2E_SHOT" "$was"
    }
    e2e_poll 0.1 changed
}
# The contrast of screen $3 after keys $4... as colours $1 show it, named $2.
readable() {
    local colours=$1 name=$2 taken=$3
    shift 3
    cp "$E2E_SHOT" "$out/contrast-${colours%% *}-${name/ /-}.png"
    /usr/bin/python3 "$(dirname "$0")/contrast.py" "$E2E_SHOT" "$reference" "$samples" $((Border + X0 * CellW)) \
        $((Border + Y0 * CellH)) "$CellW" "$CellH" "$taken" "$@" >"$E2E_TMP/contrast" ||
        e2e_fail "$colours: the $name has text under 3:1: $(cat "$E2E_TMP/contrast")"
    echo "$colours, the $name: $(head -n 1 "$E2E_TMP/contrast")"
}
check_contrast() {
    local colours=$1
    menu_drawn() { e2e_screenshot "$E2E_SHOT" && ! e2e_near "$(cell_mean 15 45)" 000000 40; }
    e2e_poll 0.1 menu_drawn || e2e_fail "$colours: the menu never showed"
    settled_shot /dev/null || e2e_fail "$colours: the menu never settled"
    readable "$colours" menu 0
    cp "$E2E_SHOT" "$E2E_TMP/menu.png"
    e2e_keys l
    settled_shot "$E2E_TMP/menu.png" || e2e_fail "$colours: the pick list never showed"
    readable "$colours" "pick list" 1 L
    e2e_keys Escape
    settled_shot "$E2E_SHOT" || e2e_fail "$colours: the menu did not come back"
    e2e_keys n
    settled_shot "$E2E_TMP/menu.png" || e2e_fail "$colours: the pop-up never showed"
    readable "$colours" pop-up 1 N
    sleep 1  # the pop-up drops the keys of its beep
    e2e_keys Escape
    settled_shot "$E2E_SHOT" || e2e_fail "$colours: the pop-up did not close"
    quit_from_menu "$colours"
}
X0=$(((Columns - 80) / 2)) Y0=$(((Rows - 25) / 2))
start_xterm
check_contrast "direct colour"
start_xterm_running env TERM=linux SDL_AUDIODRIVER=dummy "$program" --terminal
check_contrast "16 colours"
start_xterm_running tmux -S "$E2E_TMP/tmux.socket" -f "$tmux_conf" new-session \
    env SDL_AUDIODRIVER=dummy "$program" --terminal
Y0=$(((Rows - 1 - 25) / 2))
check_contrast "256 colours"
echo "ok: menu, staff page in sixel and in symbols, clicks in xterm and through tmux, text at 3:1; screenshots in $out"
