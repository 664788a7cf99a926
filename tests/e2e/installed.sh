#!/usr/bin/env bash
# The installed program as a desktop user meets it, on a 1366x768 screen with
# a window manager: started with a sample, it shows the sample's name in the
# title and N draws its notes on the staves; F11 makes it fill the screen with
# the picture at 4:3; started with a directory, "Load music file" lists that
# directory, wherever the program was started from.
#   bash installed.sh PREFIX   (where cmake --install put it)
set -u
prefix=$(realpath "$1")
program=$prefix/bin/klangoscope
samples=$prefix/share/klangoscope/samples
# shellcheck source-path=SCRIPTDIR source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
e2e_setup
e2e_read_menu
export SDL_AUDIODRIVER=dummy  # the pictures are under test here, not the sound
[ -x "$program" ] || e2e_fail "no installed program at $program"
[ -f "$samples/TWINKLE.MUS" ] || e2e_fail "no installed sample TWINKLE.MUS in $samples"

e2e_start_xvfb 1366x768x24
e2e_start_wm
mkdir "$E2E_TMP/elsewhere"

# With a sample: its name in the title, the window the largest multiple of
# 640x480 that fits.
e2e_start_program "$program" "$E2E_TMP/elsewhere" "$samples/TWINKLE.MUS"
e2e_wait_window_named '^TWINKLE\.MUS — Klangoscope$'
[ "$E2E_WIN_W"x"$E2E_WIN_H" = 640x480 ] || e2e_fail "the window is ${E2E_WIN_W}x$E2E_WIN_H, not 640x480"
e2e_wait_cells "the title screen" AA00AA "4 28"

# F11: the window takes the whole screen, and the picture in it is 4:3 at full
# height, centred between black bars.
e2e_keys F11
fills_screen() { e2e_window_size && [ "$E2E_WIN_W"x"$E2E_WIN_H" = 1366x768 ]; }
e2e_poll 0.1 fills_screen || e2e_fail "after F11 the window is ${E2E_WIN_W}x$E2E_WIN_H, not the screen's 1366x768"
e2e_wait_cells "the title screen, fullscreen" AA00AA "4 28"
e2e_wait_cells "the menu's bar, fullscreen" AAAAAA "${E2E_MENU_BAR[L]}"

# Dark pixels of screenshot $1 in graphics x 20..199, y 90..169 plus $2 rows,
# counted at the graphics screen's own scale.
dark_pixels() {
    convert "$1" -crop "$(e2e_pixel_crop 20 199 $((90 + $2)) $((169 + $2)))" +repage -scale '180x80!' \
        -colorspace gray -threshold 60% -format '%[fx:round(w*h*(1-mean))]' info:
}
# The note presentation: the staff page, and a note coming onto the first
# staff: it has more dark pixels than the same stretch of the fourth, still
# empty (300 rows down, at the same scaling phase).
wait_notes() {
    e2e_wait_staff_page
    e2e_poll 0.1 shows_notes || e2e_fail "no notes on the first staff: $(dark_pixels "$E2E_SHOT" 0) dark pixels, \
the empty fourth $(dark_pixels "$E2E_SHOT" 300)"
}
shows_notes() {
    e2e_screenshot "$E2E_SHOT" && [ "$(dark_pixels "$E2E_SHOT" 0)" -gt $(($(dark_pixels "$E2E_SHOT" 300) + 20)) ]
}

e2e_keys n
wait_notes

# The root window: the picture is exactly 1024x768, from x 171, the rest black.
import -window root "$E2E_TMP/root.png" || e2e_fail "no screenshot of the root window"
box=$(convert "$E2E_TMP/root.png" -fuzz 4% -format '%@' info:)
[ "$box" = 1024x768+171+0 ] || e2e_fail "the picture on the screen is $box, not 1024x768+171+0"

e2e_keys space
e2e_wait_cells "the menu after the presentation" 0000AA "${E2E_MENU_BAR[C]}"
e2e_wait_cells "the bar on Note presentation" AAAAAA "${E2E_MENU_BAR[N]}"
e2e_keys q
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "after Quit the status is $E2E_STATUS, not 0"

# With the samples' directory, started elsewhere (a directory without note
# files, where the pick list would refuse to open): L lists the samples, T
# moves the bar to TWINKLE.MUS, Enter loads it and names it in the title, and
# N draws its notes.
e2e_start_program "$program" "$E2E_TMP/elsewhere" "$samples"
e2e_wait_window
e2e_wait_cells "the title screen" AA00AA "4 28"
e2e_keys l
e2e_wait_cells "the pick list" AAAAAA "10 20"
e2e_keys t Return
e2e_wait_cells "the pick list closed" 262626 "10 20"
e2e_wait_cells "the bar on Load music file" AAAAAA "${E2E_MENU_BAR[L]}"
e2e_wait_title '^TWINKLE\.MUS — Klangoscope$'
e2e_keys n
wait_notes
e2e_keys space
e2e_wait_cells "the menu after the presentation" 0000AA "${E2E_MENU_BAR[C]}"
e2e_keys q
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "after Quit the status is $E2E_STATUS, not 0"
echo "PASS"
