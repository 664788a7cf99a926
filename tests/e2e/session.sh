#!/usr/bin/env bash
# The real program as a person uses it: load a file through the pick list,
# watch and hear a note presentation to its end, stop a colour and a note
# presentation with a key, find the text screen as it was each time, and quit
# with status 0. The
# sound is captured with SDL's disk audio driver and its tones are checked.
#   bash session.sh path/to/klangoscope path/to/tone_probe
set -u
program=$(realpath "$1")
probe=$(realpath "$2")
# shellcheck source-path=SCRIPTDIR source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
e2e_setup
e2e_read_menu
e2e_capture_sound "$E2E_TMP/sound.f32"

# Records of octave, note, staccato, length (little-endian): 440 Hz, 880 Hz and
# 440 Hz for 400 ms each; and a long piece for stopping.
mkdir "$E2E_TMP/run"
printf '\x03\x0b\x00\x90\x01\x04\x0b\x00\x90\x01\x03\x0b\x00\x90\x01' >"$E2E_TMP/run/short.MUS"
for _ in $(seq 60); do printf '\x04\x01\x00\xf4\x01\x04\x05\x00\xf4\x01'; done >"$E2E_TMP/run/long.MUS"

e2e_start_xvfb 1280x1024x24
e2e_start_program "$program" "$E2E_TMP/run"
e2e_wait_window


e2e_wait_cells "the title screen" AA00AA "4 28"

# Load short.MUS: the pick list (light grey) opens, "s" moves the bar to it.
e2e_keys l
e2e_wait_cells "the pick list" AAAAAA "10 20"
e2e_keys s Return
e2e_wait_cells "the pick list closed" 262626 "10 20"
e2e_wait_cells "the bar on Load music file" AAAAAA "${E2E_MENU_BAR[L]}"
e2e_wait_title '^short\.MUS — Klangoscope$'

# The bar to "Note presentation"; the screen as it is then must come back.
e2e_keys Down
e2e_wait_cells "the bar on Note presentation" AAAAAA "${E2E_MENU_BAR[N]}"
cp "$E2E_SHOT" "$E2E_TMP/before.png"
e2e_keys Return

# The staff page: dark grey lines on light grey.
e2e_wait_staff_page
gap=$(e2e_region_mean "$E2E_SHOT" 200 400 110 112)
e2e_near "$gap" AAAAAA 8 || e2e_fail "between staff lines it is $gap, not light grey"

# The piece lasts 1.2 s; then the text screen is back exactly as it was.
e2e_wait_cells "the menu after the note presentation" 0000AA "${E2E_MENU_BAR[C]}"
e2e_screenshot "$E2E_TMP/after.png"
differ=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1)
[ "$differ" = 0 ] || e2e_fail "the text screen after the presentation differs in $differ pixels"

# Load long.MUS and stop its colour presentation after about a second.
e2e_keys l
e2e_wait_cells "the pick list" AAAAAA "10 20"
e2e_keys l Return
e2e_wait_cells "the bar on Load music file" AAAAAA "${E2E_MENU_BAR[L]}"
e2e_keys c
sleep 1
e2e_screenshot "$E2E_SHOT"
centre=$(e2e_region_mean "$E2E_SHOT" 0 639 0 479)
e2e_near "$centre" 000000 40 || e2e_fail "the colour screen is $centre, not mostly black"
e2e_shows_square "$E2E_SHOT" || e2e_fail "no coloured square on the colour screen"
e2e_keys space
e2e_wait_cells "the bar on Color presentation after the key" AAAAAA "${E2E_MENU_BAR[C]}"

# A note presentation of the long piece, stopped by a key after about a second.
e2e_keys Up
e2e_wait_cells "the bar on Note presentation" AAAAAA "${E2E_MENU_BAR[N]}"
cp "$E2E_SHOT" "$E2E_TMP/before.png"
e2e_keys Return
sleep 1
e2e_screenshot "$E2E_SHOT"
e2e_near "$(e2e_region_mean "$E2E_SHOT" 200 400 160 180)" AAAAAA 8 || e2e_fail "the long piece's staff page is not showing"
e2e_keys Right
e2e_wait_cells "the menu after the key" 0000AA "${E2E_MENU_BAR[C]}"
e2e_screenshot "$E2E_TMP/after.png"
differ=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1)
[ "$differ" = 0 ] || e2e_fail "the text screen after the stopped presentation differs in $differ pixels"

# Quit, from the menu.
sleep 0.3
e2e_keys q
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "after Quit the status is $E2E_STATUS, not 0"

# The sound: 440, 880, 440 Hz for 400 ms each, back to back, then the long
# piece's 493 and 622 Hz tones of 500 ms in the two stopped runs.
"$probe" "$E2E_TMP/sound.f32" >"$E2E_TMP/tones" || e2e_fail "cannot read the captured sound"
awk '
    function near(a, b, tol) { return a - b <= tol && b - a <= tol }
    NR == 1 { ok = near($1, 0, 3) && near($2, 400, 4) && near($3, 440.13, 0.5) }
    NR == 2 { ok = ok && near($1, 400, 4) && near($2, 400, 4) && near($3, 880.58, 0.5) }
    NR == 3 { ok = ok && near($1, 800, 4) && near($2, 400, 4) && near($3, 440.13, 0.5) }
    NR > 3 { later++; if (!near($3, 493.05, 1) && !near($3, 622.1, 1)) ok = 0; if ($2 > 505) ok = 0 }
    END { exit !(ok && later >= 4 && later < 60) }' "$E2E_TMP/tones" ||
    e2e_fail "the captured tones are not the music's: $(head -n 8 "$E2E_TMP/tones")"
echo "PASS"
