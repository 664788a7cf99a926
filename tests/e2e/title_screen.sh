#!/bin/bash
# The real program in an X server: the title screen and the main menu as they
# should look, Escape ends the program with status 0; and without a display it
# reports the missing graphics hardware with status 1.
#   bash title_screen.sh path/to/klangoscope
set -u
program=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
e2e_setup
export SDL_AUDIODRIVER=dummy  # the screen is under test here, not the sound

# No display (none named, or one that is not there): the message on
# standard output, status 1.
printf '\nGraphics System Error: Graphics hardware not detected\n' >"$E2E_TMP/expected"
for display in "-u DISPLAY" "DISPLAY=:99999"; do
    status=0
    # shellcheck disable=SC2086  # the word is env's option or assignment
    (cd "$E2E_TMP" && env -u WAYLAND_DISPLAY $display timeout "$E2E_TIMEOUT" "$program" \
        >"$E2E_TMP/nodisplay" 2>/dev/null) || status=$?
    [ "$status" -eq 1 ] || e2e_fail "with env $display the status is $status, not 1"
    cmp -s "$E2E_TMP/nodisplay" "$E2E_TMP/expected" ||
        e2e_fail "with env $display the output is: $(od -c "$E2E_TMP/nodisplay")"
done
# With a terminal at hand, a line more says how to run there, by the command
# that started it; not without one.
hint="klangoscope: to run it in this terminal: $program --terminal"
(cd "$E2E_TMP" && env -u WAYLAND_DISPLAY -u DISPLAY timeout "$E2E_TIMEOUT" "$program" \
    >/dev/null 2>"$E2E_TMP/nodisplay.err") </dev/null
grep -q -- "--terminal" "$E2E_TMP/nodisplay.err" && e2e_fail "without a terminal the hint is given"
status=0
(cd "$E2E_TMP" && env -u WAYLAND_DISPLAY -u DISPLAY timeout "$E2E_TIMEOUT" script -qec "$program" /dev/null \
    >"$E2E_TMP/interm") || status=$?
[ "$status" -eq 1 ] || e2e_fail "in a terminal the status is $status, not 1"
tr -d '\r' <"$E2E_TMP/interm" | grep -qxF "$hint" || e2e_fail "in a terminal: $(cat "$E2E_TMP/interm")"
tr -d '\r' <"$E2E_TMP/interm" | grep -qx "Graphics System Error: Graphics hardware not detected" ||
    e2e_fail "in a terminal the failure is not told: $(cat "$E2E_TMP/interm")"
# Started by a checkout's script, the hints name it: a command that works there.
printf '#!/bin/bash\nexec -a "bash scripts/run.sh" %q "$@"\n' "$program" >"$E2E_TMP/run.sh"
(cd "$E2E_TMP" && env -u WAYLAND_DISPLAY -u DISPLAY timeout "$E2E_TIMEOUT" script -qec "bash run.sh" /dev/null \
    >"$E2E_TMP/interm")
tr -d '\r' <"$E2E_TMP/interm" | grep -qxF "klangoscope: to run it in this terminal: bash scripts/run.sh --terminal" ||
    e2e_fail "from the checkout's script: $(cat "$E2E_TMP/interm")"
(cd "$E2E_TMP" && bash run.sh --bogus 2>"$E2E_TMP/usage.err")
grep -qxF "Try 'bash scripts/run.sh --help' for more information." "$E2E_TMP/usage.err" ||
    e2e_fail "a bad command line from the checkout's script: $(cat "$E2E_TMP/usage.err")"

e2e_start_xvfb 1280x1024x24
mkdir "$E2E_TMP/run"
e2e_start_program "$program" "$E2E_TMP/run"
e2e_wait_window

# The window shows before its first frame is on it: wait for the title.
shot=$E2E_TMP/title.png
shows_title() { e2e_screenshot "$shot" && e2e_near "$(e2e_cell_mean "$shot" 4 28)" AA00AA 8; }
e2e_poll 0.1 shows_title || e2e_fail "the title window never showed; stderr: $(cat "$E2E_TMP/stderr")"

# The shaded background: light grey dots on black, a quarter lit.
for cell in "0 0" "24 79" "10 5" "20 70"; do
    read -r row column <<<"$cell"
    mean=$(e2e_cell_mean "$shot" "$row" "$column")
    e2e_near "$mean" 262626 16 || e2e_fail "background cell $cell averages $mean"
    if ! e2e_cell_has "$shot" "$row" "$column" AAAAAA 48 || ! e2e_cell_has "$shot" "$row" "$column" 000000 24; then
        e2e_fail "background cell $cell is not grey dots on black"
    fi
done

check_mean() {  # row column colour what
    local mean
    mean=$(e2e_cell_mean "$shot" "$1" "$2")
    e2e_near "$mean" "$3" 8 || e2e_fail "$4 (cell $1 $2) is $mean, not $3"
}
check_mean 4 28 AA00AA "the title window's interior"
check_mean 3 54 AA00AA "the title window's interior"
check_mean 7 40 000000 "the title window's shadow"
# The bar starts on the first row; the others show the menu's interior.
e2e_read_menu
# shellcheck disable=SC2086 # each cell is "ROW COLUMN", two arguments
{
    check_mean ${E2E_MENU_BAR[C]} 0000AA "the menu's interior"
    check_mean ${E2E_MENU_BAR[L]} AAAAAA "the menu bar on its first row"
    check_mean ${E2E_MENU_BAR[N]} 0000AA "the menu below its bar"
}

# The title window's single frame in light red, on magenta.
for cell in "2 40" "6 40" "4 25" "4 55"; do
    read -r row column <<<"$cell"
    e2e_cell_has "$shot" "$row" "$column" FF5555 24 || e2e_fail "the title frame at $cell is not light red"
    e2e_cell_has "$shot" "$row" "$column" AA00AA 24 || e2e_fail "the title frame at $cell is not on magenta"
done

e2e_keys Escape
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "after Escape the status is $E2E_STATUS, not 0"
echo "PASS"
