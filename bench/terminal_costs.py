"""The terminal host's costs, measured end to end through a pseudo-terminal
read by pyte (which answers the device attributes), a terminal of 100x30
cells of 8x17 pixels that says it has synchronized updates, each beside a
peer measured in the same run:

- bytes written for one move of the menu's bar, in 16 and in 24-bit colour,
  against the whole first frame;
- bytes and CPU time per note of the note presentation, in sixel and in
  symbols (--terminal-graphics), against the staff page with one note and,
  for the time, img2sixel encoding a whole staff page;
- key-to-screen latency: from writing Down to the first byte of the change,
  against vim -u NONE moving its cursor a line down.

    /usr/bin/python3 bench/terminal_costs.py [build/klangoscope [build/mus [build/samples]]]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no compiled copy of the tests' module left in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "terminal"))
from pty_terminal import Terminal, clean_environment  # noqa: E402

Columns, Rows, CellW, CellH = 100, 30, 8, 17
Synchronized = b"\x1b[?2026;2$y"  # mode 2026 known, reset


def start(argv, cwd, env):
    """A terminal that answers the device attributes (pyte does) and has
    synchronized updates, its cells of CellW x CellH pixels."""
    return Terminal(argv, cwd, env, Columns, Rows, (CellW, CellH), Synchronized)


def environment(**more):
    return clean_environment(TERM="xterm", **more)


def bar_moves(program, samples, env, moves=20):
    """Bytes of the first frame, and of each move of the bar (Down, Up)."""
    term = start([program, "--terminal"], samples, env)
    try:
        term.settle(0.5)
        first = len(term.raw) - term.raw.find(b"\x1b[?1049h")
        sizes = []
        for i in range(moves):
            mark = len(term.raw)
            os.write(term.master, b"\x1b[B" if i % 2 == 0 else b"\x1b[A")
            term.settle(0.15)
            sizes.append(len(term.raw) - mark)
        return first, sizes
    finally:
        term.close()


def latency(argv, cwd, env, key_down, key_up, presses=40):
    """Milliseconds from writing a key to the first byte that answers it."""
    term = start(argv, cwd, env)
    try:
        term.settle(0.5)
        times = []
        for i in range(presses):
            began = time.perf_counter()
            os.write(term.master, key_down if i % 2 == 0 else key_up)
            if term.read(2.0):  # the first bytes back
                times.append((term.read_at - began) * 1000)
            term.settle(0.1)
        return times
    finally:
        term.close()


def presentation(program, piece, graphics):
    """Bytes written and CPU seconds spent from N until the menu is back,
    when the note presentation of `piece` has ended."""
    term = start([program, "--terminal", f"--terminal-graphics={graphics}", os.path.basename(piece)],
                 os.path.dirname(piece), environment(COLORTERM="truecolor"))
    try:
        term.settle(0.5)
        cpu, mark = term.cpu_seconds(), len(term.raw)
        os.write(term.master, b"n")
        end = time.monotonic() + 60
        while b"oad music file" not in term.raw[mark:] and time.monotonic() < end:
            term.read(0.05)
        term.settle(0.1)
        return len(term.raw) - mark, term.cpu_seconds() - cpu
    finally:
        term.close()


def piece(mus, work, count):
    """A note file of `count` tones of 40 ms, each a step from the last, all
    on the first page."""
    names = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "B4", "A4", "G4", "F4", "E4", "D4"]
    source, path = os.path.join(work, f"run{count}.txt"), os.path.join(work, f"RUN{count}.MUS")
    with open(source, "w") as f:
        f.write(" ".join(f"{names[i % len(names)]}=40" for i in range(count)) + "\n")
    subprocess.run([mus, "build", source, "-o", path], check=True)
    return path


def img2sixel_seconds(page_png, runs):
    """CPU seconds of img2sixel encoding a whole staff page at the plane's size."""
    began = os.times()
    for _ in range(runs):
        subprocess.run(["img2sixel", "-w", str(85 * CellW), "-h", str(Rows * CellH), page_png],
                       check=True, stdout=subprocess.DEVNULL)
    ended = os.times()
    return (ended.children_user + ended.children_system - began.children_user - began.children_system) / runs


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/klangoscope")
    mus = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/mus")
    samples = sys.argv[3] if len(sys.argv) > 3 else "build/samples"
    here = os.path.dirname(os.path.abspath(__file__))

    print(f"A {Columns}x{Rows} terminal, cells of {CellW}x{CellH} pixels, synchronized updates")
    for name, env in [("16 colours", environment()), ("24-bit", environment(COLORTERM="truecolor"))]:
        first, sizes = bar_moves(program, samples, env)
        moved = statistics.median(sizes)
        print(f"bar move, {name:10}: {moved:5.0f} bytes (min {min(sizes)}, max {max(sizes)}; goal 200), "
              f"the whole first frame {first} bytes: {moved / first:.3f}x")

    # A note's cost is what 150 notes cost beyond one; one note costs the
    # whole page (and the menu drawn again after it).
    with tempfile.TemporaryDirectory() as work:
        one, many, count = piece(mus, work, 1), piece(mus, work, 150), 150
        page = os.path.join(here, "..", "docs", "screenshots", "staff.png")
        peer = img2sixel_seconds(page, 20)
        for graphics in ["sixel", "symbols"]:
            page_bytes, page_cpu = presentation(program, one, graphics)
            all_bytes, all_cpu = presentation(program, many, graphics)
            per_note, cpu = (all_bytes - page_bytes) / (count - 1), (all_cpu - page_cpu) / (count - 1)
            line = (f"note, {graphics:7}: {per_note:7.0f} bytes and {cpu * 1000:5.2f} ms CPU a note; "
                    f"the page, one note and the menu {page_bytes} bytes ({per_note / page_bytes:.3f}x)")
            if graphics == "sixel":
                line += f"; img2sixel, a whole page: {peer * 1000:.2f} ms ({cpu / peer:.2f}x)"
            print(line)

    ours = latency([program, "--terminal"], samples, environment(), b"\x1b[B", b"\x1b[A")
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "lines.txt")
        with open(text, "w") as f:
            f.write("".join(f"line {i}\n" for i in range(200)))
        vim = latency(["vim", "-u", "NONE", "-N", "-n", text], work, environment(), b"j", b"k")
    for name, times in [("klangoscope, Down/Up in the menu", ours), ("vim -u NONE, j/k", vim)]:
        times.sort()
        print(f"latency, {name:33}: median {statistics.median(times):.2f} ms, "
              f"90 % within {times[int(len(times) * 0.9) - 1]:.2f} ms ({len(times)} keys)")
    print(f"latency ratio (medians): {statistics.median(ours) / statistics.median(vim):.2f}x")


if __name__ == "__main__":
    main()
