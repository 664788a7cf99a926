"""The terminal host's ways out and troubles, in a pseudo-terminal read by
pyte: SIGTERM, Ctrl+C, Ctrl+\\ and SIGHUP in the menu, the pick list and both
presentations end the program at once with status 0 and the terminal as it
was found; Ctrl+Z in each, under a job-control shell, gives the terminal back
while stopped, and the return redraws the screen; as the session's leader
with no such shell (ssh -t host klangoscope -t), Ctrl+Z stops nothing; a
paste that holds ^C, ^\\ and ^Z types its text alone; every other signal
whose default ends the program ends it by that signal with the terminal
given back; hostile sizes and replies cost bounded memory; a terminal
smaller than 80x25 is asked to grow, and the program goes on once it has,
centred at any size; a closed terminal ends it, never a hang; with no
terminal at all, one line says so.

    faults_test.py KLANGOSCOPE REFERENCE SAMPLES"""
import os
import resource
import signal
import subprocess
import sys
import time

from pty_terminal import Failures, Terminal, clean_environment, reference_screens, text_colours

Piece = "ELISE.MUS"  # long enough that no presentation ends by itself
Prompt = "$ klangoscope --terminal"
PromptSeconds = 2.0  # "at once": a tone's end is not waited for


def in_text(term, text):
    return text in term.screen.text()


def ink(term):
    """The characters other than blanks on the 80x25 screen."""
    x0, y0 = term.origin
    return sum(term.screen.buffer[y0 + r][x0 + c].data != " " for r in range(25) for c in range(80))


# Each state: its name, the keys from the menu that reach it, and what shows it
# is there.
States = [
    ("the menu", [], lambda t: in_text(t, "Load music file")),
    ("the pick list", ["L"], lambda t: in_text(t, "TWINKLE.MUS")),
    ("the note presentation", ["N"], lambda t: not in_text(t, "Load music file") and ink(t) > 20),
    ("the colour presentation", ["C"], lambda t: not in_text(t, "Load music file") and ink(t) > 20),
]
Ending = [("SIGTERM", lambda t: t.signal(signal.SIGTERM)), ("Ctrl+C", lambda t: t.send(b"\x03")),
          ("Ctrl+\\", lambda t: t.send(b"\x1c")), ("SIGHUP", lambda t: t.signal(signal.SIGHUP))]
# Signals whose default ends the program, and that nothing else handles.
Fatal = [signal.SIGTRAP, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
         signal.SIGXCPU, signal.SIGPWR, signal.SIGSYS, signal.SIGRTMIN + 3]
NoStopSeconds = 1.0  # how long an orphaned program is watched not to stop
# The program's bound on what it holds; under AddressSanitizer the resident
# size counts its shadow memory, red zones and quarantine of freed blocks
# too (the largest kitty layout, 128 MB, is 519 MB there), so four times it.
PeakBytes = (800 if "ASAN_OPTIONS" in os.environ else 200) << 20


def start(program, samples, *args, columns=100, rows=30, **more):
    term = Terminal([program, "--terminal", *args], samples, clean_environment(), columns, rows, **more)
    term.until(lambda: in_text(term, "Load music file") or in_text(term, "80x25"))
    return term


def reach(term, keys, shown):
    for key in keys:
        term.key(key)
    return term.until(lambda: shown(term))


def given_back(term):
    """The line settings as found, and the main screen with its prompt."""
    return term.stty_now() == term.found and term.screen.main is None and \
        term.screen.display[0].rstrip() == Prompt


def check_endings(check, program, samples):
    for state, keys, shown in States:
        for how, end in Ending:
            term = start(program, samples, Piece)
            try:
                if not reach(term, keys, shown):
                    check(False, f"{state} is reached for {how}")
                    continue
                began = time.monotonic()
                end(term)
                status = term.exit_status()
                took = time.monotonic() - began
                check(status == 0 and took < PromptSeconds,
                      f"{how} in {state}: ends with status {status} in {took:.2f} s")
                check(given_back(term), f"{how} in {state}: stty and the main screen are as found")
            finally:
                term.close()


def check_suspend(check, program, samples):
    term = start(program, samples, Piece)
    try:
        for state, keys, shown in States:
            if not reach(term, keys, shown):
                check(False, f"{state} is reached for Ctrl+Z")
                return
            term.settle()
            before = [[term.screen.cell(c, r) for c in range(term.screen.columns)] for r in range(term.screen.lines)]
            drawn = ink(term)
            term.send(b"\x1a")
            stopped = term.stopped()
            check(stopped and given_back(term), f"Ctrl+Z in {state}: stopped, the terminal given back as found")
            term.signal(signal.SIGCONT)
            if "presentation" in state:
                # It goes on meanwhile: its picture is drawn again, as far as it has come.
                back = term.until(lambda: term.screen.main is not None and ink(term) >= max(20, drawn // 3))
            else:
                back = term.until(lambda: term.screen.main is not None and
                                  [[term.screen.cell(c, r) for c in range(term.screen.columns)]
                                   for r in range(term.screen.lines)] == before)
            check(back, f"after SIGCONT in {state} the screen is drawn again")
            if keys:
                term.key("Escape")
                term.until(lambda: in_text(term, "Load music file"))
        term.key("Escape")
        status = term.exit_status()
        check(status == 0 and term.stty_now() == term.found, f"Escape then quits with status {status}, stty as found")
    finally:
        term.close()


def check_orphaned(check, program, reference, samples):
    down = reference_screens(reference, samples, ["Down"])[1]
    term = start(program, samples, Piece, job_control=False)
    term.as_shown = text_colours(reference, False)
    try:
        term.settle()
        term.send(b"\x1a")
        end = time.monotonic() + NoStopSeconds
        states = set()
        while time.monotonic() < end:
            term.read(0.05)
            states.add(term.state())
        check("T" not in states and term.screen.main is not None,
              f"Ctrl+Z with no job-control shell: not stopped (states {sorted(states)}), the screen kept")
        term.key("Down")
        ok, diff = term.shows(down)
        check(ok, "then a key still moves the bar", diff)
        term.key("Escape")
        status = term.exit_status()
        check(status == 0 and given_back(term), f"and Escape ends it with status {status}, the terminal as found")
    finally:
        term.close()


def check_paste(check, program, reference, samples):
    screens = reference_screens(reference, samples, ["L", "T"])
    term = start(program, samples)
    term.as_shown = text_colours(reference, False)
    try:
        term.key("L")
        term.shows(screens[1])
        term.send(b"\x1b[200~\x03\x1c\x1aT\x03\x1b[201~")
        ok, diff = term.shows(screens[2])
        term.settle()
        check(ok and term.process.poll() is None and term.state() != "T",
              "a paste of ^C ^\\ ^Z T ^C types T alone: the bar on TWINKLE.MUS, the program running", diff)
        term.key("Escape")
        term.key("Escape")
        status = term.exit_status()
        check(status == 0 and given_back(term), f"then Escape twice ends it with status {status}")
    finally:
        term.close()


def check_signals(check, program, samples):
    for number in Fatal:
        name = signal.strsignal(number)
        term = start(program, samples, Piece)
        try:
            term.settle()
            term.signal(number)
            status = term.exit_status()
            check(status == -number and given_back(term),
                  f"{name}: the program ends by it (status {status}), the terminal as found")
        finally:
            term.close()


# Sizes a terminal may tell, and replies it may give: (what, graphics, the
# size told in cells and pixels, the replies waiting).
Hostile = [
    ("cells of 655x2184 pixels", "sixel", (100, 30, 65535, 65535), b""),
    ("cells of 655x2184 pixels", "kitty", (100, 30, 65535, 65535), b""),
    ("cells of 655x2184 pixels", "iterm", (100, 30, 65535, 65535), b""),
    ("10000x10000 cells", "symbols", (10000, 10000, 0, 0), b""),
    ("65535x65535 cells", "symbols", (65535, 65535, 0, 0), b""),
    ("65535x65535 cells of a pixel", "sixel", (65535, 65535, 65535, 65535), b""),
    ("a CSI 16 t of 5000 by 100000 pixels", "sixel", (100, 30, 0, 0), b"\x1b[6;5000;100000t"),
    ("175x43 cells of 13917x29216 pixels", "sixel", (175, 43, 13917, 29216), b""),
    ("the largest laid out, 1024x512 cells of 8x16", "sixel", (1024, 512, 8192, 8192), b""),
    ("the largest laid out, 1024x512 cells of 8x16", "kitty", (1024, 512, 8192, 8192), b""),
    ("the largest laid out, 1024x512 cells of 8x16", "iterm", (1024, 512, 8192, 8192), b""),
]
# What the program writes last on its way out, the main screen and the cursor
# shown, with only its messages after it.
Left = b"\x1b[?1049l\x1b[?25h"


def left(raw):
    at = raw.rfind(Left)
    return at >= 0 and b"\x1b" not in raw[at + len(Left):]


def check_sizes(check, program, samples):
    for what, graphics, told, answers in Hostile:
        term = Terminal([program, "--terminal", f"--terminal-graphics={graphics}", Piece], samples,
                        clean_environment(), told=told, answers=answers, emulate=False)
        try:
            term.pause(1.0)
            term.key("N")
            term.pause(1.5)
            peak = term.peak_memory()
            running = term.process.poll() is None
            term.key("Escape")
            term.pause(0.7)  # the presentation stops after the tone that is sounding
            term.key("Escape")
            status = term.exit_status()
            check(running and peak < PeakBytes and status == 0 and term.stty_now() == term.found and
                  left(term.raw),
                  f"{what} in {graphics}: {peak >> 20} MB at the most, then status {status}, the terminal as found")
        finally:
            term.close()


def check_small(check, program, reference, samples):
    menu = reference_screens(reference, samples, [])[0]
    term = start(program, samples, columns=60, rows=20)
    term.as_shown = text_colours(reference, False)
    try:
        ask = "Please make the terminal at least 80x25 (it is 60x20)"
        row = term.screen.display[10]
        check(row.strip() == ask and row.index(ask) == (60 - len(ask)) // 2,
              f"60x20: the centred request: {row.rstrip()!r}")
        for columns, rows in [(80, 25), (120, 40)]:
            term.resize(columns, rows)
            ok, diff = term.shows(menu)
            check(ok, f"resized to {columns}x{rows}: the menu at ({term.origin[0]}, {term.origin[1]}) is the "
                  "headless host's", diff)
        term.key("Escape")
        status = term.exit_status()
        check(status == 0 and term.stty_now() == term.found, f"then Escape quits with status {status}, stty as found")
    finally:
        term.close()


def check_closed(check, program, samples):
    for state, keys, shown in [States[0], States[2]]:
        term = start(program, samples, Piece)
        try:
            if not reach(term, keys, shown):
                check(False, f"{state} is reached for the closed terminal")
                continue
            term.close_output()
            status = term.exit_status()
            check(status == 0, f"the terminal closed in {state}: the program ends with status {status}")
        finally:
            term.close()


def check_no_terminal(check, program, samples):
    run = subprocess.run([program, "--terminal"], cwd=samples, env=clean_environment(), stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=30)
    said = (run.stdout + run.stderr).splitlines()
    check(run.returncode == 1 and said == ["klangoscope: no terminal: standard input and output are not a terminal"],
          f"no terminal: status {run.returncode} and one line, {said}")


def main():
    program, reference, samples = sys.argv[1:4]
    failures = Failures()
    check_endings(failures.check, program, samples)
    check_suspend(failures.check, program, samples)
    check_orphaned(failures.check, program, reference, samples)
    check_paste(failures.check, program, reference, samples)
    # No core files in the samples: the default action is what is checked.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    check_signals(failures.check, program, samples)
    check_sizes(failures.check, program, samples)
    check_small(failures.check, program, reference, samples)
    check_closed(failures.check, program, samples)
    check_no_terminal(failures.check, program, samples)
    print(f"{failures.count} failure(s)")
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
