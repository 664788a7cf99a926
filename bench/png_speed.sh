#!/usr/bin/env bash
# The time `mus png` takes a page (drawing and encoding, the best of three runs
# over a piece of 52 pages), beside two peers encoding the very same pages in
# the same run: PIL (python3-pil) saving each as an RGB PNG, and bare zlib
# compressing its RGB rows (level 6, no filter), which is no PNG writer at all.
#   bash bench/png_speed.sh [build/mus]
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

/usr/bin/python3 - "$mus" "$dir" <<'PY'
import glob, io, os, subprocess, sys, time, zlib
from PIL import Image
mus, work = sys.argv[1], sys.argv[2]
best = None
for run in range(3):
    out = os.path.join(work, "pages%d" % run)
    start = time.perf_counter()
    subprocess.run([mus, "png", os.path.join(work, "LONG.MUS"), "-o", out], check=True)
    took = time.perf_counter() - start
    best = took if best is None or took < best else best
files = sorted(glob.glob(os.path.join(work, "pages0", "*.png")))
pages = [Image.open(f).convert("RGB") for f in files]
bytes_mus = sum(os.path.getsize(f) for f in files)

def timed(encode):
    fastest = None
    for _ in range(3):
        start = time.perf_counter()
        size = sum(encode(p) for p in pages)
        took = time.perf_counter() - start
        fastest = took if fastest is None or took < fastest else fastest
    return fastest, size

def pil(page):
    buffer = io.BytesIO()
    page.save(buffer, "PNG")
    return buffer.tell()

def bare_zlib(page):
    raw = page.tobytes()
    row = page.width * 3
    rows = b"".join(b"\0" + raw[y * row:(y + 1) * row] for y in range(page.height))
    return len(zlib.compress(rows, 6))

pil_s, pil_bytes = timed(pil)
zlib_s, zlib_bytes = timed(bare_zlib)
n = len(pages)
print("%d pages of %dx%d" % (n, pages[0].width, pages[0].height))
print("%-34s %6.2f ms a page, %6d bytes a page" % ("mus png (drawing and encoding)", best / n * 1000, bytes_mus // n))
print("%-34s %6.2f ms a page, %6d bytes a page" % ("PIL, encoding only", pil_s / n * 1000, pil_bytes // n))
print("%-34s %6.2f ms a page, %6d bytes a page" % ("bare zlib, compressing only", zlib_s / n * 1000, zlib_bytes // n))
print("mus png against PIL: %.2fx the time; against bare zlib: %.2fx" % (best / pil_s, best / zlib_s))
PY
