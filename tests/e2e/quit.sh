#!/bin/bash
# The real program ends with status 0, saying nothing on standard error, when
# its window's close button is used, on SIGTERM, SIGINT and SIGHUP: each in
# the main menu and in the middle of a long tone of a note or colour
# presentation, within a second (it takes milliseconds; the bound is loose
# for a loaded machine, and a tone lasts 65 s).
#   bash quit.sh path/to/klangoscope
set -u
program=$(realpath "$1")
# Followed under shellcheck -x; plain shellcheck does not follow it.
# shellcheck source-path=SCRIPTDIR source=lib/lib.sh disable=SC1091
. "$(dirname "$0")/lib/lib.sh"
e2e_setup
e2e_read_menu
export SDL_AUDIODRIVER=dummy  # the disk driver writes notes of its own to stderr
# Under LeakSanitizer its table of suppressions used would be on stderr too;
# reports still are.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0

# Three A4 tones of 65535 ms each, the longest a record holds: a quit that
# waits for the tone to end ends in a timeout.
mkdir "$E2E_TMP/run"
for _ in 1 2 3; do printf '\x03\x0b\x00\xff\xff'; done >"$E2E_TMP/run/tune.MUS"

e2e_start_xvfb 1280x1024x24


# What a window manager does for the close button: a WM_DELETE_WINDOW client
# message, sent only to a window that lists it in WM_PROTOCOLS.
close_window() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
from Xlib import X, display
from Xlib.protocol import event

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
if delete not in (window.get_wm_protocols() or []):
    sys.exit("the window does not take WM_DELETE_WINDOW")
message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
window.send_event(message, event_mask=X.NoEventMask)
d.sync()
EOF
}

# The colour presentation's square on its black screen, where the menu's
# background was shaded: drawn, then sounded.
shows_square() {
    e2e_screenshot "$E2E_SHOT" && e2e_near "$(e2e_region_mean "$E2E_SHOT" 0 40 0 40)" 000000 8 &&
        e2e_shows_square "$E2E_SHOT"
}

# The first note on the staff page, drawn and then sounded: its stem in dark
# grey at x 21-22 from y 120, between the first staff's lines at y 116 and 126.
shows_first_note() {
    e2e_screenshot "$E2E_SHOT" && e2e_near "$(e2e_region_mean "$E2E_SHOT" 21 22 119 124)" 555555 40
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

for place in menu note colour; do
    for way in close TERM INT HUP; do
        case="$way in the $place"
        echo "$case"
        e2e_start_program "$program" "$E2E_TMP/run"
        e2e_wait_window
        e2e_wait_cells "$case" AA00AA "4 28"     # the title window
        e2e_wait_cells "$case" AAAAAA "${E2E_MENU_BAR[L]}"    # the menu's bar
        if [ "$place" != menu ]; then
            # The list starts with ../ and ./; the file comes after them.
            e2e_keys l
            e2e_wait_cells "$case" AAAAAA "10 20"
            e2e_keys End Return
            e2e_wait_cells "$case" 262626 "10 20"
            if [ "$place" = note ]; then
                e2e_keys n
                e2e_wait_cells "$case" AAAAAA "2 40" "8 40"  # the staff page, above and between staves
                e2e_poll 0.05 shows_first_note || e2e_fail "$case: the first note was not drawn"
            else
                e2e_keys c
                e2e_poll 0.05 shows_square || e2e_fail "$case: the colour presentation did not start"
            fi
        fi
        asked=$(now_ms)
        if [ "$way" = close ]; then
            close_window "$E2E_WINDOW" || e2e_fail "$case: the close message was not sent"
        else
            kill -s "$way" "$E2E_PROGRAM_PID" || e2e_fail "$case: the program was not running"
        fi
        e2e_wait_exit
        took=$(($(now_ms) - asked))
        echo "  ended after $took ms"
        [ "$took" -le 1000 ] || e2e_fail "$case: the program ended $took ms after it was asked to"
        [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$case: the status is $E2E_STATUS, not 0; stderr: $(cat "$E2E_TMP/stderr")"
        # At most the note that there is no sound.
        if grep -v -x 'klangoscope: no audio device (.*); running without sound' "$E2E_TMP/stderr" ||
            [ "$(wc -l <"$E2E_TMP/stderr")" -gt 1 ]; then
            e2e_fail "$case: unexpected output on stderr"
        fi
        [ ! -s "$E2E_TMP/stdout" ] || e2e_fail "$case: output on stdout: $(cat "$E2E_TMP/stdout")"
    done
done
echo "PASS"
