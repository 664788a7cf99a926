#!/usr/bin/env bash
# The real program driven by the pointer alone: a click that closes an error
# pop-up, a click on "Load music file", the wheel in the pick list and a right
# click out of it, two clicks on a piece to load it, a click on "Note
# presentation" and one that stops it, and a right click in the menu to quit.
# Moving the pointer changes nothing, and the system's pointer is shown.
#   bash pointer.sh path/to/klangoscope [path/to/tone_probe]
set -u
program=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
e2e_setup
e2e_read_menu
export SDL_AUDIODRIVER=dummy  # the pointer is under test here, not the sound

# The list holds ../ ./ long.MUS in its first row (columns 6-16, 17-27, 28-38)
# and short.MUS in its second.
mkdir "$E2E_TMP/run"
printf '\x03\x0b\x00\x90\x01' >"$E2E_TMP/run/short.MUS"
for _ in $(seq 60); do printf '\x04\x01\x00\xf4\x01\x04\x05\x00\xf4\x01'; done >"$E2E_TMP/run/long.MUS"

e2e_start_xvfb 1280x1024x24
e2e_start_program "$program" "$E2E_TMP/run"
e2e_wait_window
e2e_wait_cells "the title screen" AA00AA "4 28"

# The pointer over the menu and across the screen: nothing changes.
e2e_point_menu Q
e2e_screenshot "$E2E_TMP/before.png"
for cell in "${E2E_MENU_BAR[L]}" "${E2E_MENU_BAR[N]}" "2 2" "24 79" "${E2E_MENU_BAR[C]}"; do
    read -r row column <<<"$cell"
    e2e_point "$row" "$column"
done
sleep 0.3
e2e_screenshot "$E2E_TMP/after.png"
differ=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1)
[ "$differ" = 0 ] || e2e_fail "moving the pointer changed $differ pixels"

# The system's own pointer is shown over the window: the cursor the X server
# draws there has pixels that are not transparent.
e2e_point 10 40
/usr/bin/python3 - <<'EOF' || e2e_fail "no pointer is shown over the window"
import sys
from Xlib import display
screen = display.Display()
screen.xfixes_query_version()  # the extension answers nothing before it
cursor = screen.xfixes_get_cursor_image(screen.screen().root)
sys.exit(0 if any(pixel >> 24 for pixel in cursor.cursor_image) else 1)
EOF

# With nothing loaded, a click on "Note presentation" shows the error pop-up
# (red) below it; a click anywhere closes it, and the menu does not see it.
# Its message row is three below the bar's: the pop-up opens two rows under
# the cursor, which stands at the bar's first column.
read -r row first _ <<<"${E2E_MENU_ROW[N]}"
popup="$((row + 3)) $((first + 1))"
under=$(e2e_cell_mean "$E2E_TMP/before.png" $((row + 3)) $((first + 1)))
e2e_point_menu N 1
e2e_wait_cells "the error pop-up" AA0000 "$popup"
sleep 0.8  # what comes during its beep is discarded, as keys are
e2e_point_menu L 1
e2e_wait_cells "the pop-up closed" "$under" "$popup"
e2e_cells_are AAAAAA "${E2E_MENU_BAR[N]}" || e2e_fail "the click that closed the pop-up reached the menu"

# A click on "Load music file" opens the pick list, its bar on ../ (black).
e2e_point_menu L 1
e2e_wait_cells "the pick list" AAAAAA "10 20"
e2e_wait_cells "the bar on ../" 000000 "6 6"
# The wheel: a row down (short.MUS), and back up.
e2e_point 10 20 5
e2e_wait_cells "the bar on short.MUS after the wheel" 000000 "7 6"
e2e_cells_are AAAAAA "6 6" || e2e_fail "the bar did not leave ../"
e2e_point 10 20 4
e2e_wait_cells "the bar back on ../" 000000 "6 6"
# A right click leaves the list; the menu is as it was.
e2e_point 10 20 3
e2e_wait_cells "the pick list closed" 262626 "10 20"
e2e_wait_cells "the bar on Load music file" AAAAAA "${E2E_MENU_BAR[L]}"

# Two clicks on long.MUS load it.
e2e_point_menu L 1
e2e_wait_cells "the pick list again" AAAAAA "10 20"
e2e_point 6 30 1
e2e_wait_cells "the bar on long.MUS" 000000 "6 28"
e2e_point 6 33 1
e2e_wait_title '^long\.MUS — Klangoscope$'
e2e_wait_cells "the pick list closed after the pick" 262626 "10 20"

# A click on "Note presentation": the staff page, and its notes coming.
e2e_point_menu N 1
e2e_wait_staff_page
cp "$E2E_SHOT" "$E2E_TMP/first.png"
notes_drawn() {
    e2e_screenshot "$E2E_TMP/later.png"
    [ "$(compare -metric AE "$E2E_TMP/first.png" "$E2E_TMP/later.png" null: 2>&1)" != 0 ]
}
e2e_poll 0.1 notes_drawn || e2e_fail "no notes were drawn on the staves"
e2e_near "$(e2e_region_mean "$E2E_TMP/later.png" 200 400 160 180)" AAAAAA 8 || e2e_fail "the staff page went away by itself"

# A click anywhere ends the run; the menu is back, its bar on the item clicked.
e2e_point 20 60 1
e2e_wait_cells "the menu after the click" 0000AA "${E2E_MENU_BAR[C]}"
e2e_wait_cells "the bar on Note presentation" AAAAAA "${E2E_MENU_BAR[N]}"
sleep 0.3
e2e_screenshot "$E2E_SHOT"
e2e_cells_are 0000AA "${E2E_MENU_BAR[L]}" "${E2E_MENU_BAR[Q]}" || e2e_fail "the click reached the menu"

# A right click in the menu is Escape: the program ends with status 0.
e2e_point 2 2 3
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "after the right click the status is $E2E_STATUS, not 0"
echo "PASS"
