"""The terminal host's ways out and troubles, in a pseudo-terminal read by
pyte: SIGTERM, Ctrl+C (SIGINT from the terminal) and SIGHUP in the menu, the
pick list and both presentations end the program at once with status 0 and
the terminal as it was found; Ctrl+Z in each gives the terminal back while
stopped, and the return redraws the screen; a terminal smaller than 80x25 is
asked to grow, and the program goes on once it has, centred at any size; a
closed terminal ends it, never a hang.

    faults_test.py KLANGOSCOPE REFERENCE SAMPLES"""
import signal
import sys
import time

from pty_terminal import Failures, Terminal, clean_environment, reference_screens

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
          ("SIGHUP", lambda t: t.signal(signal.SIGHUP))]


def start(program, samples, *args, columns=100, rows=30):
    term = Terminal([program, "--terminal", *args], samples, clean_environment(), columns, rows)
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


def check_small(check, program, reference, samples):
    menu = reference_screens(reference, samples, [])[0]
    term = start(program, samples, columns=60, rows=20)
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


def main():
    program, reference, samples = sys.argv[1:4]
    failures = Failures()
    check_endings(failures.check, program, samples)
    check_suspend(failures.check, program, samples)
    check_small(failures.check, program, reference, samples)
    check_closed(failures.check, program, samples)
    print(f"{failures.count} failure(s)")
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
