"""The contrast of each text cell of the 80x25 screen in a terminal's
screenshot, in the colours the terminal really shows: a cell's background is
its most common colour, its text the pixel farthest from that. The text
cells are those of the headless host's screen after the keys given: neither
blank, nor a block or shade, nor in its background's colour.

    contrast.py SHOT REFERENCE SAMPLES LEFT TOP CELLWIDTH CELLHEIGHT N [KEY]...

LEFT, TOP: the pixel where the 80x25 screen starts; N: the screen after N
of the keys. Prints the lowest contrast and every cell under 3:1; exits 1
if there is one."""
import sys

from PIL import Image

from pty_terminal import reference_screens

Readable = 3.0


def luminance(rgb):
    def linear(c):
        v = c / 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb[:3]
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def main():
    shot, reference, samples = sys.argv[1:4]
    left, top, width, height, taken = (int(v) for v in sys.argv[4:9])
    screen = reference_screens(reference, samples, sys.argv[9:])[taken]
    image = Image.open(shot).convert("RGB")
    low = []
    lowest = None
    for r, row in enumerate(screen):
        for c, cell in enumerate(row):
            if cell.ch in " \u00a0" or "\u2580" <= cell.ch <= "\u259f" or cell.fg == cell.bg:
                continue
            box = image.crop((left + c * width, top + r * height, left + (c + 1) * width, top + (r + 1) * height))
            background = max(box.getcolors(width * height), key=lambda counted: counted[0])[1]
            text = max(box.getdata(), key=lambda p: sum((x - y) ** 2 for x, y in zip(p, background)))
            ratio = contrast(text, background)
            lowest = ratio if lowest is None else min(lowest, ratio)
            if ratio < Readable:
                low.append(f"row {r} column {c} {cell.ch!r}: {ratio:.2f} ({'%02x%02x%02x' % text} on "
                           f"{'%02x%02x%02x' % background})")
    print(f"lowest contrast {lowest:.2f}" + "".join("\n  " + line for line in low[:10]))
    return 1 if low else 0


if __name__ == "__main__":
    sys.exit(main())
