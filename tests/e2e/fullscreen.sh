#!/bin/bash
# Fullscreen with no window manager, which nothing then asks of: F11 leaves
# the window the size it has, and the picture is laid out for that size, its
# last row and column on it; F11 again, the same.
#   bash fullscreen.sh path/to/klangoscope
set -u
program=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
e2e_setup
e2e_read_menu
export SDL_AUDIODRIVER=dummy  # the picture is under test here, not the sound

e2e_start_xvfb 1366x768x24
mkdir "$E2E_TMP/run"
e2e_start_program "$program" "$E2E_TMP/run"
e2e_wait_window
[ "$E2E_WIN_W"x"$E2E_WIN_H" = 640x480 ] || e2e_fail "the window is ${E2E_WIN_W}x$E2E_WIN_H, not 640x480"

# The title's interior, the menu's bar and the background's far corner, each
# where the window's size puts them.
shows_whole_picture() {
    e2e_window_size && e2e_screenshot "$E2E_SHOT" && e2e_cells_are AA00AA "4 28" "3 54" &&
        e2e_cells_are AAAAAA "${E2E_MENU_BAR[L]}" && e2e_cells_are 262626 "24 79" "24 0" "0 79"
}
e2e_poll 0.1 shows_whole_picture || e2e_fail "the window's picture is not whole at first"
for step in "fullscreen" "fullscreen again off"; do
    e2e_keys F11
    sleep 0.5  # a window manager, were there one, would have acted by now
    e2e_poll 0.1 shows_whole_picture ||
        e2e_fail "after F11 ($step) the picture is not laid out for the ${E2E_WIN_W}x$E2E_WIN_H window: cell 24 79 is \
$(e2e_cell_mean "$E2E_SHOT" 24 79), the bar $(e2e_cell_mean "$E2E_SHOT" "${E2E_MENU_BAR[L]}")"
done
e2e_keys Escape
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "after Escape the status is $E2E_STATUS, not 0"
echo "PASS"
