"""The terminal host as a person uses it, in a pseudo-terminal read by pyte:
the title screen with the menu, the bar moved by the arrows, Home and End, the
error pop-up, the pick list of the samples and a sample loaded from it, each
cell for cell (character, colours, blink) what the headless host's text
screen holds after the same keys (text in the colour that reads on its
background); then the program quits, by Escape or by
Quit, with exit status 0, and the terminal is as it was found: its line
settings, its modes, its main screen. Once in the 16 ANSI colours, once in
24-bit colour.

    screens_test.py KLANGOSCOPE REFERENCE SAMPLES"""
import sys

from pty_terminal import Failures, Terminal, clean_environment, reference_screens, text_colours

# The bar around the menu and the pick list, the error pop-up ("No note file
# defined", N with nothing loaded) and away with a key, a sample loaded (T:
# TWINKLE.MUS) and played until a key stops it.
Keys = ["Down", "Down", "Up", "End", "Home", "N", "a", "L", "Right", "Down", "End", "Home", "T", "Enter",
        "N", "Escape"]
# The pop-up beeps for about half a second and drops the keys typed meanwhile.
PopUp = 6
BeepSeconds = 0.7

Names = {0: "the title screen and the menu", PopUp: "the error pop-up", 8: "the pick list of the samples",
         14: "the menu after TWINKLE.MUS is loaded", 16: "the menu after the note presentation"}

# Modes as the terminal had them before (pyte answers no mode query, so the
# program gives back the usual ones): the cursor shown, auto-wrap, no mouse
# reports, no bracketed paste, the main screen.
ModesAfter = {25: True, 7: True, 1000: False, 1002: False, 1003: False, 1006: False, 2004: False, 1049: False}


def run(check, program, reference, samples, env, ending, what):
    keys = Keys + ending
    screens = reference_screens(reference, samples, keys)
    term = Terminal([program, "--terminal"], samples, env)
    term.as_shown = text_colours(reference, what == "16 colours")
    try:
        ok, diff = term.shows(screens[0])
        check(ok, f"{what}: {Names[0]} is the headless host's, cell for cell", diff)
        for taken, key in enumerate(keys[:-len(ending)], start=1):
            term.key(key)
            if taken in screens:
                ok, diff = term.shows(screens[taken])
                label = Names.get(taken, f"after {' '.join(keys[:taken])}")
                check(ok, f"{what}: {label} is the headless host's", diff)
                if not ok:
                    return None
                if taken == PopUp:
                    term.pause(BeepSeconds)
            else:
                shown = term.until(lambda: "Load music file" not in term.screen.text())
                check(shown, f"{what}: N after loading starts the note presentation")
        for key in ending:
            term.key(key)
        status = term.exit_status()
        check(status == 0, f"{what}: {' then '.join(ending)} ends the program with status 0 (got {status})")
        check(term.screen.display[0].rstrip() == Terminal.Prompt,
              f"{what}: the main screen shows the prompt as before: {term.screen.display[0].rstrip()!r}")
        final = dict(term.screen.private_modes)
        wrong = {m: final.get(m) for m, on in ModesAfter.items() if final.get(m, on) != on}
        check(not wrong, f"{what}: the modes are given back (cursor shown, mouse and paste off, main screen)",
              [f"mode {m} left {'set' if v else 'reset'}" for m, v in wrong.items()])
        check(term.screen.main is None and not term.screen.cursor.hidden,
              f"{what}: the terminal is on its main screen with the cursor shown")
        leave = term.screen.private_modes[term.screen.modes_at_last_draw:]
        check(all(m in leave for m in [(1049, False), (25, True), (1000, False), (1006, False)]),
              f"{what}: after its last frame the program leaves the alternate screen, shows the cursor and "
              f"ends the mouse reports: {leave}")
        check(term.found == term.stty_now(), f"{what}: stty -a is as before the start")
        return term.raw
    finally:
        term.close()


def main():
    program, reference, samples = sys.argv[1:4]
    failures = Failures()
    ansi = run(failures.check, program, reference, samples, clean_environment(TERM="xterm"), ["Escape"],
               "16 colours")
    direct = run(failures.check, program, reference, samples, clean_environment(COLORTERM="truecolor"),
                 ["End", "Enter"], "24-bit")
    if ansi is not None and direct is not None:
        failures.check(b"38;2;" not in ansi and b"38;2;" in direct,
                       "TERM=xterm is written in the 16 colours, COLORTERM=truecolor in 24-bit ones")
    print(f"{failures.count} failure(s)")
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
