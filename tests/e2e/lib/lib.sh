# shellcheck shell=bash
# Shared by the end-to-end scripts: a private X server, the program's window,
# screenshots, and the colours of text cells in them. Source it, then call
# e2e_setup; everything started here is stopped when the script exits.

E2E_TIMEOUT=${E2E_TIMEOUT:-10}   # seconds any single wait may take

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the command "$@" every $1 seconds until it succeeds; status 1 once
# $E2E_TIMEOUT seconds have passed without.
e2e_poll() {
    local step=$1 deadline=$((SECONDS + E2E_TIMEOUT))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep "$step"
    done
}

# A temporary directory ($E2E_TMP) and the cleanup of all that follows.
e2e_setup() {
    E2E_TMP=$(mktemp -d)
    E2E_SHOT=$E2E_TMP/shot.png
    E2E_XVFB_PID=
    E2E_WM_PID=
    E2E_PROGRAM_PID=
    E2E_SOUND_PID=
    E2E_SOUND_FIFO=
    trap e2e_cleanup EXIT
}

# The program first, so that it ends while its X server is still there.
e2e_cleanup() {
    if [ -n "$E2E_PROGRAM_PID" ]; then
        kill "$E2E_PROGRAM_PID" 2>/dev/null
        timeout 5 tail --pid="$E2E_PROGRAM_PID" -f /dev/null
        kill -9 "$E2E_PROGRAM_PID" 2>/dev/null
    fi
    [ -n "$E2E_SOUND_PID" ] && kill "$E2E_SOUND_PID" 2>/dev/null
    [ -n "$E2E_WM_PID" ] && kill "$E2E_WM_PID" 2>/dev/null
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$E2E_TMP"
}

# Starts Xvfb on a display number it picks itself (so parallel runs never
# collide) and waits until it takes connections; exports DISPLAY.
# Argument: the screen, WIDTHxHEIGHTxDEPTH.
e2e_start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$E2E_TMP/display" 2>"$E2E_TMP/xvfb.log" &
    E2E_XVFB_PID=$!
    e2e_poll 0.05 e2e_xvfb_ready || e2e_fail "Xvfb did not report its display"
    DISPLAY=":$(head -n 1 "$E2E_TMP/display")"
    export DISPLAY
}
e2e_xvfb_ready() {
    [ -s "$E2E_TMP/display" ] && return
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    return 1
}

# What the program plays, through SDL's disk audio driver, into file $1 (call
# before e2e_start_program). The program closes its device in long silences,
# and the driver begins its file anew at every opening, so it writes to a pipe
# (the program's descriptor 3) whose reader keeps the sound of every opening
# one after another; e2e_wait_exit waits until all of it is in the file.
e2e_capture_sound() {
    E2E_SOUND_FIFO=$E2E_TMP/sound.fifo
    mkfifo "$E2E_SOUND_FIFO"
    cat "$E2E_SOUND_FIFO" >"$1" &
    E2E_SOUND_PID=$!
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/fd/3
}

# Starts a window manager (Openbox) on the X server and waits until it has
# taken the screen: fullscreen is something a program asks the window manager
# for.
e2e_start_wm() {
    XDG_CONFIG_HOME=$E2E_TMP XDG_CACHE_HOME=$E2E_TMP openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_poll 0.05 e2e_wm_ready || e2e_fail "the window manager did not take the screen"
}
e2e_wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    kill -0 "$E2E_WM_PID" 2>/dev/null || e2e_fail "the window manager did not start: $(cat "$E2E_TMP/wm.log")"
    return 1
}

# Starts the program $1 in the background in directory $2, with the arguments
# that follow, its output in $E2E_TMP/stdout and $E2E_TMP/stderr. Signals are
# handled as from a terminal even when the test was started with some ignored
# (SDL leaves those alone).
e2e_start_program() {
    local sound=/dev/null
    [ -z "$E2E_SOUND_FIFO" ] || sound=$E2E_SOUND_FIFO
    (cd "$2" && exec env --default-signal "$1" "${@:3}" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" 3>"$sound") &
    E2E_PROGRAM_PID=$!
}

# Waits for the program's window to be shown, titled "Klangoscope"; sets
# E2E_WINDOW to its id and E2E_WIN_W, E2E_WIN_H to its size.
e2e_wait_window() {
    e2e_wait_window_named '^Klangoscope$'
}

# The same for a window whose title matches the regular expression $1. The
# window is found by its class: xdotool cannot read a title that is not Latin-1.
e2e_wait_window_named() {
    E2E_WINDOW=$(timeout "$E2E_TIMEOUT" xdotool search --sync --onlyvisible --class '^klangoscope$' | head -n 1)
    [ -n "$E2E_WINDOW" ] || e2e_fail "no window appeared; stderr: $(cat "$E2E_TMP/stderr")"
    e2e_wait_title "$1"
    e2e_window_size
}

# Waits until the title that window managers show (_NET_WM_NAME, UTF-8)
# matches the regular expression $1.
e2e_wait_title() {
    e2e_poll 0.1 e2e_title_matches "$1" || e2e_fail "the window's title is \"$E2E_TITLE\", not /$1/"
}
e2e_title_matches() {
    E2E_TITLE=$(LC_ALL=C.UTF-8 xprop -id "$E2E_WINDOW" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    [[ $E2E_TITLE =~ $1 ]]
}

# Sets E2E_WIN_W, E2E_WIN_H to the size of window $E2E_WINDOW now.
e2e_window_size() {
    local geometry
    geometry=$(xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    read -r E2E_WIN_W E2E_WIN_H <<<"$geometry"
    [ -n "$E2E_WIN_H" ] || e2e_fail "the window has no geometry"
}

# Gives the window the keyboard and types the keys (xdotool key names).
e2e_keys() {
    xdotool windowfocus --sync "$E2E_WINDOW" || e2e_fail "cannot focus the window"
    xdotool key --delay 30 "$@"
}

# The window's point at the middle of text cell (row $1, column $2), as "X Y".
e2e_cell_point() {
    local w=$((E2E_WIN_H * 4 / 3)) h
    [ "$w" -le "$E2E_WIN_W" ] || w=$E2E_WIN_W
    h=$((w * 3 / 4))
    local x0=$(((E2E_WIN_W - w) / 2)) y0=$(((E2E_WIN_H - h) / 2))
    echo "$((x0 + ($2 * 18 + 9) * w / 1440)) $((y0 + ($1 * 32 + 16) * h / 800))"
}

# The main menu's rows as the program builds them, printed by the tool that
# $KLANGOSCOPE_MENU_ROWS names (ctest gives it): for each selection character,
# E2E_MENU_ROW[KEY] is "ROW FIRST LAST" (the screen row, the bar's first and
# last column) and E2E_MENU_BAR[KEY] a cell of the bar past its text, where
# the bar's colour shows whole.
e2e_read_menu() {
    local rows key row first last
    rows=$("${KLANGOSCOPE_MENU_ROWS:?names no tool that prints the menu rows}") || e2e_fail "cannot read the menu's rows"
    declare -gA E2E_MENU_ROW=() E2E_MENU_BAR=()
    while read -r key row first last _; do
        # shellcheck disable=SC2034 # for the scripts
        E2E_MENU_ROW[$key]="$row $first $last"
        E2E_MENU_BAR[$key]="$row $last"
    done <<<"$rows"
    for key in L N C Q; do
        [ -n "${E2E_MENU_BAR[$key]:-}" ] || e2e_fail "the menu has no row $key"
    done
}

# Moves the pointer to the middle of text cell (row $1, column $2) and, with
# a third argument, presses xdotool's button $3 there (1 primary, 3
# secondary, 4 and 5 the wheel up and down).
e2e_point() {
    local x y
    read -r x y <<<"$(e2e_cell_point "$1" "$2")"
    # xdotool's --sync waits (15 s) for a move, and a pointer already there never moves.
    e2e_pointer_at "$x" "$y" ||
        xdotool mousemove --window "$E2E_WINDOW" --sync "$x" "$y" || e2e_fail "cannot move the pointer"
    [ -z "${3:-}" ] || xdotool click "$3"
}
# Succeeds when the pointer is at point ($1, $2) of the window.
e2e_pointer_at() {
    # shellcheck disable=SC2034  # all that xdotool's --shell sets; X and Y are read
    local X Y WINDOW SCREEN WIDTH HEIGHT pointer_x pointer_y
    eval "$(xdotool getmouselocation --shell)"
    pointer_x=$X pointer_y=$Y
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
    [ "$pointer_x" -eq $((X + $1)) ] && [ "$pointer_y" -eq $((Y + $2)) ]
}

# e2e_point on the bar of the menu's row with selection character $1.
e2e_point_menu() {
    local row column
    read -r row column <<<"${E2E_MENU_BAR[$1]}"
    e2e_point "$row" "$column" "${2:-}"
}

# Writes the window's content to the PNG file $1.
e2e_screenshot() {
    timeout "$E2E_TIMEOUT" import -window "$E2E_WINDOW" "$1" || e2e_fail "no screenshot"
}

# The pixels of text cell (row $1, column $2): the 720x400 screen is shown at
# 4:3, centred in the window. Prints the crop geometry WxH+X+Y, one pixel in
# from the cell's edges so that filtering with the neighbours does not count.
e2e_cell_crop() {
    local w=$((E2E_WIN_H * 4 / 3)) h
    [ "$w" -le "$E2E_WIN_W" ] || w=$E2E_WIN_W
    h=$((w * 3 / 4))
    [ "$h" -le "$E2E_WIN_H" ] || h=$E2E_WIN_H
    local x0=$(((E2E_WIN_W - w) / 2)) y0=$(((E2E_WIN_H - h) / 2))
    local left=$((x0 + $2 * 9 * w / 720 + 1)) right=$((x0 + ($2 + 1) * 9 * w / 720 - 1))
    local top=$((y0 + $1 * 16 * h / 400 + 1)) bottom=$((y0 + ($1 + 1) * 16 * h / 400 - 1))
    echo "$((right - left))x$((bottom - top))+$left+$top"
}

# The crop of graphics pixels x $1..$2, y $3..$4 of the 640x480 screen, shown
# at 4:3 and centred in the window.
e2e_pixel_crop() {
    local w=$((E2E_WIN_H * 4 / 3)) h
    [ "$w" -le "$E2E_WIN_W" ] || w=$E2E_WIN_W
    h=$((w * 3 / 4))
    local x0=$(((E2E_WIN_W - w) / 2)) y0=$(((E2E_WIN_H - h) / 2))
    local left=$((x0 + $1 * w / 640)) right=$((x0 + ($2 + 1) * w / 640 - 1))
    local top=$((y0 + $3 * h / 480)) bottom=$((y0 + ($4 + 1) * h / 480 - 1))
    echo "$((right - left + 1))x$((bottom - top + 1))+$left+$top"
}

# The average colour of graphics pixels x $2..$3, y $4..$5 in screenshot $1,
# as RRGGBB.
e2e_region_mean() {
    convert "$1" -crop "$(e2e_pixel_crop "$2" "$3" "$4" "$5")" +repage -scale '1x1!' -format '%[hex:p{0,0}]' info:
}

# Waits until the note presentation's staff page shows, light grey, with the
# first staff's top line (graphics y 106) dark grey; the screenshot is left in
# $E2E_SHOT.
e2e_wait_staff_page() {
    local line tolerance=24
    e2e_poll 0.05 e2e_shows_staff_page || e2e_fail "the staff page never showed"
    # Shown at no whole number of screen pixels to one, a line blends a little
    # into its neighbours.
    [ $((E2E_WIN_H % 480)) -eq 0 ] || [ $((E2E_WIN_W % 640)) -eq 0 ] || tolerance=40
    line=$(e2e_region_mean "$E2E_SHOT" 200 400 106 106)
    e2e_near "$line" 555555 "$tolerance" || e2e_fail "staff line y 106 is $line, not dark grey"
}

e2e_shows_staff_page() {
    e2e_screenshot "$E2E_SHOT" && e2e_near "$(e2e_region_mean "$E2E_SHOT" 200 400 160 180)" AAAAAA 8
}

# Succeeds when screenshot $1 shows the colour presentation's square: a bright
# pixel in the middle of the graphics screen.
e2e_shows_square() {
    convert "$1" -crop "$(e2e_pixel_crop 150 490 60 420)" +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info: |
        awk '{ exit !($1 > 0.5) }'
}

# The average colour of cell ($2, $3) in screenshot $1, as RRGGBB.
e2e_cell_mean() {
    convert "$1" -crop "$(e2e_cell_crop "$2" "$3")" +repage -scale '1x1!' -format '%[hex:p{0,0}]' info:
}

# Succeeds when every cell "ROW COLUMN" of $2... in screenshot $E2E_SHOT
# averages colour $1 (RRGGBB).
e2e_cells_are() {
    local colour=$1 cell row column
    shift
    for cell in "$@"; do
        read -r row column <<<"$cell"
        e2e_near "$(e2e_cell_mean "$E2E_SHOT" "$row" "$column")" "$colour" 12 || return 1
    done
}

# Waits until every cell "ROW COLUMN" of $3... averages colour $2 in a
# screenshot of the window, which is left in $E2E_SHOT; fails naming $1.
e2e_wait_cells() {
    local what=$1 colour=$2 row column
    shift 2
    e2e_poll 0.1 e2e_shows_cells "$colour" "$@" && return
    read -r row column <<<"$1"
    e2e_fail "$what: cells $* never averaged $colour (the first is $(e2e_cell_mean "$E2E_SHOT" "$row" "$column"))"
}
e2e_shows_cells() {
    e2e_screenshot "$E2E_SHOT" && e2e_cells_are "$@"
}

# Succeeds when some pixel of cell ($2, $3) in screenshot $1 is within $5
# (default 16) of colour $4 (RRGGBB) in every channel.
e2e_cell_has() {
    convert "$1" -crop "$(e2e_cell_crop "$2" "$3")" +repage -depth 8 txt:- |
        awk -v want="$(echo "$4" | tr a-f A-F)" -v tol="${5:-16}" -v digits=0123456789ABCDEF '
            function channel(hex, i) {
                return (index(digits, substr(hex, 2 * i + 1, 1)) - 1) * 16 + index(digits, substr(hex, 2 * i + 2, 1)) - 1
            }
            function near(hex,   i, d) {
                for (i = 0; i < 3; i++) {
                    d = channel(hex, i) - channel(want, i)
                    if (d > tol || -d > tol) return 0
                }
                return 1
            }
            {
                for (f = 1; f <= NF; f++)
                    if (length($f) == 7 && substr($f, 1, 1) == "#" && near(substr($f, 2, 6))) { found = 1; exit }
            }
            END { exit !found }'
}

# Waits until the program ends and sets E2E_STATUS to its exit status (or
# fails after the timeout).
# shellcheck disable=SC2034  # E2E_STATUS is read by the scripts
e2e_wait_exit() {
    e2e_poll 0.05 e2e_program_ended || e2e_fail "the program did not end"
    E2E_STATUS=0
    wait "$E2E_PROGRAM_PID" || E2E_STATUS=$?
    E2E_PROGRAM_PID=
    if [ -n "$E2E_SOUND_PID" ]; then
        wait "$E2E_SOUND_PID"
        E2E_SOUND_PID=
    fi
}
e2e_program_ended() {
    ! kill -0 "$E2E_PROGRAM_PID" 2>/dev/null
}

# Succeeds when colour $1 is within $3 (default 16) of colour $2 in every
# channel (both RRGGBB).
e2e_near() {
    local i a b tol=${3:-16}
    for i in 0 2 4; do
        a=$((16#${1:i:2})) b=$((16#${2:i:2}))
        [ $((a - b)) -le "$tol" ] && [ $((b - a)) -le "$tol" ] || return 1
    done
}
