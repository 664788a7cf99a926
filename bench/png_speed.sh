#!/usr/bin/env bash
# The time `mus png` takes a page (drawing and encoding, over a piece of 53
# pages), beside peers in the same run, interleaved, all on one pinned
# processor (CPU, 2 by default), the best of five each: PIL (python3-pil)
# drawing a page of four staves and 208 notes and saving it as a 4-bit palette
# PNG file, as mus writes its pages; PIL saving mus's very pages as RGB PNGs; and
# bare zlib compressing their RGB rows (level 6, no filter), no PNG writer at all.
#   [CPU=N] bash bench/png_speed.sh [build/mus]
set -euo pipefail
mus=${1:-build/mus}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

/usr/bin/python3 - "$dir/long.txt" <<'PY'
import sys
names = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "r"]
open(sys.argv[1], "w").write(" ".join("%s=50" % names[i % 9] for i in range(10922)) + "\n")
PY
"$mus" build "$dir/long.txt" -o "$dir/LONG.MUS"

/usr/bin/python3 - "$mus" "$dir" "${CPU:-2}" <<'PY'
import glob, io, os, subprocess, sys, time, zlib
from PIL import Image, ImageDraw
mus, work, cpu = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.sched_setaffinity(0, {cpu})  # the peers here, mus through taskset
out = os.path.join(work, "pages")
subprocess.run([mus, "png", os.path.join(work, "LONG.MUS"), "-o", out], check=True)
files = sorted(glob.glob(os.path.join(out, "*.png")))
pages = [Image.open(f).convert("RGB") for f in files]
n = len(pages)
bytes_mus = sum(os.path.getsize(f) for f in files)

vga = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
palette = sum(([c >> 16, (c >> 8) & 255, c & 255] for c in vga), [])

drawn = os.path.join(work, "drawn")
os.makedirs(drawn)

def pil_drawn(number):
    page = Image.new("P", (640, 480), 7)
    page.putpalette(palette)
    draw = ImageDraw.Draw(page)
    for staff in range(4):
        for line in range(5):
            y = 40 + staff * 110 + line * 8
            draw.line((20, y, 620, y), fill=8)
    for note in range(208):
        staff, slot = divmod(note, 52)
        x, y = 30 + slot * 11, 36 + staff * 110 + (note * 3) % 40
        draw.ellipse((x, y, x + 8, y + 6), fill=8)
        draw.line((x + 8, y + 3, x + 8, y - 20), fill=8)
    name = os.path.join(drawn, "page-%02d.png" % number)
    page.save(name, "PNG", bits=4)
    return os.path.getsize(name)

def pil_rgb(page):
    buffer = io.BytesIO()
    page.save(buffer, "PNG")
    return buffer.tell()

def bare_zlib(page):
    raw = page.tobytes()
    row = page.width * 3
    rows = b"".join(b"\0" + raw[y * row:(y + 1) * row] for y in range(page.height))
    return len(zlib.compress(rows, 6))

def run_mus():
    subprocess.run(["taskset", "-c", str(cpu), mus, "png", os.path.join(work, "LONG.MUS"), "-o", out], check=True)
    return bytes_mus

runs = [("mus png (drawing and encoding)", lambda: run_mus()),
        ("PIL drawing, 4-bit palette files", lambda: sum(pil_drawn(i + 1) for i in range(n))),
        ("PIL, encoding mus's pages as RGB", lambda: sum(pil_rgb(p) for p in pages)),
        ("bare zlib, compressing only", lambda: sum(bare_zlib(p) for p in pages))]
best, sizes = [None] * len(runs), [0] * len(runs)
for _ in range(5):
    for i, (_, run) in enumerate(runs):
        start = time.perf_counter()
        sizes[i] = run()
        took = time.perf_counter() - start
        best[i] = took if best[i] is None or took < best[i] else best[i]
print("%d pages of %dx%d, processor %d" % (n, pages[0].width, pages[0].height, cpu))
for (name, _), took, size in zip(runs, best, sizes):
    print("%-34s %6.2f ms a page, %6d bytes a page, %.2fx mus's time" % (name, took / n * 1000, size // n, took / best[0]))
print("mus png against PIL drawing a 4-bit page: %.2fx its time" % (best[0] / best[1]))
PY
