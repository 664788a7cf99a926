"""The program in a pseudo-terminal, its output read by a terminal emulator
(pyte) as a person's terminal would show it, and the text screens the
headless host holds for the same keys (tests/terminal/reference_screens.cpp)
to compare it with."""
import collections
import copy
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

import pyte

# The VGA's 16 colours, by PC colour number.
Vga = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
       "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]
# pyte's names of the ANSI colours 0 to 7 (red, green, blue from the lowest bit).
AnsiNames = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]

# What the keys send in an xterm.
KeyBytes = {"Up": b"\x1b[A", "Down": b"\x1b[B", "Right": b"\x1b[C", "Left": b"\x1b[D",
            "Home": b"\x1b[H", "End": b"\x1b[F", "PgUp": b"\x1b[5~", "PgDn": b"\x1b[6~",
            "Enter": b"\r", "Escape": b"\x1b"}

AlternateScreen = 1049
Timeout = 5.0  # seconds any one wait may take

Cell = collections.namedtuple("Cell", "ch fg bg blink")


def pc_colour(colour):
    """The PC colour number a pyte colour stands for; None when none does."""
    if colour in Vga:
        return Vga.index(colour)
    bright = colour.startswith("bright")
    name = colour[len("bright"):] if bright else colour
    if name not in AnsiNames:
        return None
    ansi = AnsiNames.index(name)
    return (ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2 | (8 if bright else 0)


PcChar = collections.namedtuple("PcChar", pyte.screens.Char._fields + ("blink",),
                                defaults=("default", "default", False, False, False, False, False, False))


class PcScreen(pyte.Screen):
    """pyte's screen, with what pyte 0.8 leaves out and the program uses:
    the bright ANSI colours as colours of their own (pyte folds them into
    bold), blink, and the alternate screen (mode 1049), with the main screen
    kept behind it. Every private mode set or reset is logged in order, and
    how long the log was when the program last wrote a character on its
    screen."""

    @property
    def default_char(self):
        return PcChar(data=" ", reverse=pyte.modes.DECSCNM in self.mode)

    def reset(self):
        super().reset()
        self.cursor.attrs = self.default_char
        self.main = None
        self.private_modes = []
        self.modes_at_last_draw = 0

    def draw(self, data):
        if self.main is not None:
            self.modes_at_last_draw = len(self.private_modes)
        super().draw(data)

    def select_graphic_rendition(self, *attrs, private=False):
        if private:
            return  # CSI > ... m and the like set the keyboard, not the pen
        rest = list(attrs)
        while rest:
            attr = rest.pop(0)
            if attr in (38, 48) and rest[:1] == [2]:
                group, rest = [attr] + rest[:4], rest[4:]
                super().select_graphic_rendition(*group)
            elif 90 <= attr <= 97:
                self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + AnsiNames[attr - 90])
            elif 100 <= attr <= 107:
                self.cursor.attrs = self.cursor.attrs._replace(bg="bright" + AnsiNames[attr - 100])
            elif attr in (5, 25):
                self.cursor.attrs = self.cursor.attrs._replace(blink=attr == 5)
            else:
                super().select_graphic_rendition(attr)

    def erase_in_display(self, how=0, *args, **kwargs):
        """Every cell of the part, in the colours of the pen, as terminals
        erase (pyte erases only the cells written before)."""
        super().erase_in_display(how, *args, **kwargs)
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y)}.get(how, range(self.lines))
        for y in rows:
            for x in range(self.columns):
                self.buffer[y][x] = self.cursor.attrs._replace(data=" ")

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private"):
            self.private_modes += [(m, True) for m in modes]
            if AlternateScreen in modes and self.main is None:
                self.main = ({y: dict(line) for y, line in self.buffer.items()}, copy.copy(self.cursor))
                self.erase_in_display(2)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private"):
            self.private_modes += [(m, False) for m in modes]
            if AlternateScreen in modes and self.main is not None:
                lines, self.cursor = self.main
                self.main = None
                self.buffer.clear()
                for y, line in lines.items():
                    self.buffer[y].update(line)
                self.dirty.update(range(self.lines))
        super().reset_mode(*modes, **kwargs)

    def cell(self, column, row):
        """The cell's character, its colours as PC colours (or RRGGBB where
        none is), and blink."""
        c = self.buffer[row][column]
        fg = pc_colour(c.fg)
        return Cell(c.data, c.fg if fg is None else fg, pc_colour(c.bg), c.blink)

    def text(self):
        return "\n".join(self.display)


def reference_screens(reference, directory, keys):
    """The headless host's screens for the keys, typed in `directory`: for each
    number of keys taken, 25 rows of 80 Cells."""
    out = subprocess.run([reference, directory, *keys], check=True, capture_output=True, text=True,
                         timeout=60).stdout.splitlines()
    screens = {}
    for i in range(0, len(out), 51):
        taken = int(out[i].split()[1])
        chars, attrs = out[i + 1:i + 26], out[i + 26:i + 51]
        screens[taken] = [[Cell(chars[r][c], int(attrs[r][2 * c:2 * c + 2], 16) & 0x0F,
                                int(attrs[r][2 * c:2 * c + 2], 16) >> 4 & 0x07,
                                int(attrs[r][2 * c:2 * c + 2], 16) >= 0x80) for c in range(80)] for r in range(25)]
    return screens


def text_colours(reference, sixteen):
    """What a reference Cell looks like as written, with 16 colours or exact
    ones: text in the colour the program picks to keep it readable on its
    background (a PC colour's number, or else its RRGGBB)."""
    out = subprocess.run([reference, "--text-colours"], check=True, capture_output=True, text=True,
                         timeout=60).stdout.splitlines()
    table = [line.split() for line in (out[:16] if sixteen else out[16:])]

    def shown(cell):
        if cell.ch in " \u00a0" or "\u2580" <= cell.ch <= "\u259f":
            return cell
        word = table[cell.fg][cell.bg]
        if sixteen:
            ansi = int(word)
            return cell._replace(fg=(ansi & 8) | (ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2)
        return cell._replace(fg=Vga.index(word) if word in Vga else word)
    return shown


def stty(fd):
    """The line settings, less the size, which the tests change."""
    settings = subprocess.run(["stty", "-a"], stdin=fd, capture_output=True, text=True, check=True).stdout
    return re.sub(r"rows \d+; columns \d+; ", "", settings)


def clean_environment(**more):
    """What a terminal's shell would give, and no more: the caller's display,
    audio and terminal settings left out. The audio device is SDL's dummy,
    which keeps time and sounds nothing."""
    env = {"PATH": "/usr/bin:/bin", "HOME": os.environ.get("HOME", "/tmp"), "TERM": "xterm-256color",
           "SDL_AUDIODRIVER": "dummy"}
    # The sanitizers' settings, in their build.
    env.update({k: v for k, v in os.environ.items() if k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")})
    env.update(more)
    return env


JobShell = os.path.join(os.path.dirname(os.path.abspath(__file__)), "job_shell.py")


class Terminal:
    """A pseudo-terminal of `columns` x `rows` with a shell's prompt on its
    main screen, the program started on it as a job-control shell starts a
    job (job_shell.py: the shell in its own session, the terminal its
    controlling one, the program in a process group of its own), and pyte
    reading it."""

    Prompt = "$ klangoscope --terminal"

    def __init__(self, argv, cwd, env, columns=100, rows=30, cell=(0, 0), answers=b"", job_control=True,
                 told=None, emulate=True):
        """`cell`: a cell's size in pixels, as the terminal tells it (0: it
        does not); `answers`: replies waiting before the program starts,
        which it reads as the terminal's answers to its queries. Without
        `job_control` the program is itself the session's leader, with no
        shell that could resume it, as `ssh -t host klangoscope -t` starts it.
        `told`: the size (columns, rows, x pixels, y pixels) the terminal
        tells instead of its own, which pyte keeps. Without `emulate` pyte
        reads nothing (it would take minutes over a huge image) and only the
        output's last bytes are kept."""
        self.master, self.slave = os.openpty()
        self.cell = cell
        self.as_shown = lambda cell: cell  # how a reference cell is to look
        self.screen = PcScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        # pyte answers the device attributes query; the answer goes back to the program.
        self.screen.write_process_input = lambda text: os.write(self.master, text.encode())
        self.stream.feed((self.Prompt + "\r\n").encode())
        self.resize(columns, rows)
        if told:
            fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", told[1], told[0], told[2], told[3]))
        self.found = stty(self.slave)
        self.raw = bytearray()
        self.emulate = emulate
        os.write(self.master, answers)
        told, tell = os.pipe() if job_control else (None, None)
        if job_control:
            argv = [sys.executable, JobShell, str(tell), *argv]
        self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, start_new_session=True,
                                        pass_fds=(tell,) if job_control else (),
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        self.pid = self.process.pid  # the program's
        if job_control:
            os.close(tell)
            with os.fdopen(told) as pid:
                self.pid = int(pid.readline())

    def resize(self, columns, rows):
        """The terminal's new size, as a terminal window tells it (the kernel
        sends SIGWINCH)."""
        self.screen.resize(rows, columns)
        size = struct.pack("HHHH", rows, columns, columns * self.cell[0], rows * self.cell[1])
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, size)

    @property
    def origin(self):
        """Where the 80x25 screen sits: centred."""
        return (self.screen.columns - 80) // 2, (self.screen.lines - 25) // 2

    def read(self, seconds):
        """Takes what the program writes within `seconds`, and returns it
        (nothing once the terminal is closed)."""
        if self.master is None:
            time.sleep(seconds)
            return b""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return b""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            return b""
        self.read_at = time.perf_counter()  # before pyte takes its time over it
        self.raw += data
        if self.emulate:
            self.stream.feed(data)
        else:
            del self.raw[:-4096]
        return data

    def settle(self, quiet=0.3):
        """Reads until the program has written nothing for `quiet` seconds."""
        end = time.monotonic() + Timeout
        while time.monotonic() < end:
            before = len(self.raw)
            self.read(quiet)
            if len(self.raw) == before:
                return

    def pause(self, seconds):
        """Reads for `seconds`, as a person waits."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read(min(0.05, max(0.0, end - time.monotonic())))

    def until(self, test, timeout=Timeout):
        """Reads until test() holds; whether it did within the timeout."""
        end = time.monotonic() + timeout
        while not test():
            if time.monotonic() >= end:
                return False
            self.read(0.05)
        return True

    def send(self, data):
        os.write(self.master, data)

    def key(self, name):
        self.send(KeyBytes.get(name) or name.encode())

    def stty_now(self):
        return stty(self.slave)

    def signal(self, number):
        os.kill(self.pid, number)

    def differences(self, reference, limit=5):
        """The cells that differ from a reference screen, at the centred place."""
        x0, y0 = self.origin
        found = []
        for r in range(25):
            for c in range(80):
                got, want = self.screen.cell(x0 + c, y0 + r), self.as_shown(reference[r][c])
                if got != want:
                    found.append(f"row {r} column {c}: {got} instead of {want}")
                    if len(found) == limit:
                        return found
        return found

    def shows(self, reference, timeout=Timeout):
        """Whether the screen comes to be the reference; else what differs."""
        if self.until(lambda: not self.differences(reference, 1), timeout):
            return True, []
        return False, self.differences(reference)

    def exit_status(self, timeout=Timeout):
        """The program's exit status, reading its output meanwhile; None when
        it has not ended within the timeout (it is killed then)."""
        end = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < end:
            self.read(0.05)
        if self.process.poll() is None:
            self.kill()
            return None
        self.settle(0.05)
        return self.process.returncode

    def peak_memory(self):
        """The program's largest resident size so far, in bytes."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        return 0

    def cpu_seconds(self):
        """The program's user and system time so far."""
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def state(self):
        """The program's state as /proc tells it: R, S, T (stopped), Z..."""
        with open(f"/proc/{self.pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]

    def stopped(self, timeout=Timeout):
        """Waits until the program has stopped itself (after Ctrl+Z)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.read(0.05)
            if self.state() == "T":
                return True
        return False

    def close_output(self):
        os.close(self.master)
        self.master = None

    def kill(self):
        """The program and its shell ended, whatever they are doing."""
        if self.process.poll() is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()

    def close(self):
        self.kill()
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, ok, what, detail=()):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        for line in detail:
            print("       " + line, flush=True)
        self.count += not ok
