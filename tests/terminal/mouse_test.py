"""The mouse in the terminal host, as SGR reports (mode 1006) from a terminal
read by pyte: a click on a menu item runs it as its letter does, a click
closes the error pop-up, the wheel moves the bar, a click beside every window
does nothing, a click on an entry of the pick list moves the bar there and a
second one loads it (N then plays it), and a right click quits. Each screen is, cell for cell,
what the headless host shows after the keys that do the same.

    mouse_test.py KLANGOSCOPE REFERENCE SAMPLES"""
import sys

from pty_terminal import Failures, Terminal, clean_environment, reference_screens, text_colours

BeepSeconds = 0.7  # the pop-up drops what comes while it beeps


def place(screen, text):
    """The (column, row) of the middle of `text` on a reference screen."""
    for r, row in enumerate(screen):
        line = "".join(cell.ch for cell in row)
        if text in line:
            return line.index(text) + len(text) // 2, r
    raise LookupError(text)


def press(term, button, column, row, release=True):
    """A report of the mouse at the 80x25 screen's cell (column, row)."""
    x0, y0 = term.origin
    where = f"{x0 + column + 1};{y0 + row + 1}"
    term.send(f"\x1b[<{button};{where}M".encode())
    if release:
        term.send(f"\x1b[<{button};{where}m".encode())


def main():
    program, reference, samples = sys.argv[1:4]
    failures = Failures()
    check = failures.check
    # What each step does, and the keys that do the same.
    screens = reference_screens(reference, samples, ["N", "a", "Down", "Up", "L", "T", "Enter", "N", "Escape"])
    menu = screens[0]
    steps = [
        ("a click on Note presentation shows the error pop-up, as N", lambda t: press(t, 0, *place(menu, "Note pr")), 1),
        ("a click on the pop-up closes it", lambda t: press(t, 0, *place(screens[1], "No note")), 2),
        ("the wheel down moves the bar down", lambda t: press(t, 65, *place(menu, "Color"), release=False), 3),
        ("the wheel up moves it up", lambda t: press(t, 64, *place(menu, "Color"), release=False), 4),
        ("a click beside every window does nothing", lambda t: press(t, 0, 2, 22), 4),
        ("a click on Load music file opens the pick list", lambda t: press(t, 0, *place(menu, "Load")), 5),
        ("a click on TWINKLE.MUS moves the bar there", lambda t: press(t, 0, *place(screens[5], "TWINKLE")), 6),
        ("a second click loads it", lambda t: press(t, 0, *place(screens[5], "TWINKLE")), 7),
    ]
    term = Terminal([program, "--terminal"], samples, clean_environment())
    term.as_shown = text_colours(reference, False)
    try:
        ok, diff = term.shows(menu)
        check(ok, "the menu is shown", diff)
        before = 0
        for what, act, shown in steps:
            act(term)
            if shown == before:
                term.settle()  # nothing to change: wait until nothing more comes
            before = shown
            ok, diff = term.shows(screens[shown])
            check(ok, what, diff)
            if shown == 1:
                term.pause(BeepSeconds)
        term.key("N")
        check(term.until(lambda: "Load music file" not in term.screen.text()),
              "N then plays what the clicks loaded (no error pop-up)")
        term.key("Escape")
        check(term.shows(screens[9])[0], "a key stops it, and the menu is back")
        press(term, 2, *place(menu, "Quit"))
        status = term.exit_status()
        check(status == 0 and term.stty_now() == term.found, f"a right click quits, with status {status}")
    finally:
        term.close()
    print(f"{failures.count} failure(s)")
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
