#!/usr/bin/env bash
# Measures the real program in its own X server: CPU time (user + system) over
# wall time for an idle menu, a 30-second colour presentation and a 30-second
# note presentation, and the peak resident size of the whole session.
#   bash bench/cpu_and_memory.sh build/klangoscope [seconds, default 30]
# E2E_SCREEN sets the X screen (the window is the largest multiple of 640x480
# that fits); E2E_FULLSCREEN=1 adds a window manager and measures in fullscreen.
set -u
program=$(realpath "$1")
seconds=${2:-30}
# shellcheck source-path=SCRIPTDIR source=../tests/e2e/lib/lib.sh
. "$(dirname "$0")/../tests/e2e/lib/lib.sh"
e2e_setup
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=$E2E_TMP/sound.f32

# A piece longer than the measure: notes of 250 ms over two octaves.
mkdir "$E2E_TMP/run"
for i in $(seq 400); do printf '%b' "\\x0$((3 + i % 2))\\x0$((1 + i % 9))\\x00\\xfa\\x00"; done >"$E2E_TMP/run/piece.MUS"

e2e_start_xvfb "${E2E_SCREEN:-1280x1024x24}"
[ -z "${E2E_FULLSCREEN:-}" ] || e2e_start_wm
e2e_start_program "$program" "$E2E_TMP/run"
e2e_wait_window
[ -z "${E2E_FULLSCREEN:-}" ] || e2e_keys F11
sleep 1
e2e_window_size

# CPU ticks (user + system) of the process, and of its main thread alone
# (the window, the program and its drawing; the sound has threads of its own).
ticks() { awk '{ print $14 + $15 }' "/proc/$E2E_PROGRAM_PID/${1:-}stat"; }
hz=$(getconf CLK_TCK)
# CPU share of the program over the next $1 seconds, in per cent, and in
# parentheses that of its main thread.
measure() {
    local t0 m0 w0 t1 m1 w1
    t0=$(ticks) m0=$(ticks "task/$E2E_PROGRAM_PID/") w0=$(date +%s.%N)
    sleep "$1"
    t1=$(ticks) m1=$(ticks "task/$E2E_PROGRAM_PID/") w1=$(date +%s.%N)
    awk -v t="$((t1 - t0))" -v m="$((m1 - m0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" \
        'BEGIN { printf "%.2f %% of one core (main thread %.2f %%)", 100 * t / hz / (w1 - w0), 100 * m / hz / (w1 - w0) }'
}

idle=$(measure 10)
e2e_keys l End Return
sleep 0.5
e2e_keys c
colour=$(measure "$seconds")
e2e_keys space
sleep 0.5
e2e_keys n
note=$(measure "$seconds")
e2e_keys space
sleep 0.5
peak=$(awk '/VmHWM/ { print $2, $3 }' "/proc/$E2E_PROGRAM_PID/status")
e2e_keys Escape
e2e_wait_exit

echo "window ${E2E_WIN_W}x${E2E_WIN_H}${E2E_FULLSCREEN:+, fullscreen}"
echo "idle menu, 10 s:                  ${idle} (goal < 1 %)"
echo "colour presentation, ${seconds} s:    ${colour} (goal < 3 %)"
echo "note presentation, ${seconds} s:      ${note} (goal < 3 %)"
echo "peak resident size of the session: ${peak}"
