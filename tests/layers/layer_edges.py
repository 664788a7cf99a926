#!/usr/bin/python3
"""Checks every #include "..." under src/ against the table of allowed layer
edges (src/layers.txt): a file may include headers of its own folder and of the
folders its folder may use. Prints each edge in use; fails on any other."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
table = {}
for line in (src / "layers.txt").read_text().splitlines():
    if line.strip() and not line.startswith("#"):
        folder, *uses = line.split()
        table[folder] = set(uses)

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
faults, edges = [], set()
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.parent.relative_to(src).as_posix()
    if folder not in table:
        faults.append(f"{path}: its folder {folder} is not in the table")
        continue
    for number, text in enumerate(path.read_text().splitlines(), 1):
        m = include.match(text)
        if not m:
            continue
        header = src / m.group(1)
        if not header.is_file():
            faults.append(f"{path}:{number}: includes {m.group(1)}, which is not under {src}")
            continue
        used = header.parent.relative_to(src).as_posix()
        if used == folder:
            continue
        edges.add((folder, used))
        if used not in table[folder]:
            faults.append(f"{path}:{number}: {folder} may not use {used} ({m.group(1)})")

unused = sorted((f, u) for f, uses in table.items() for u in uses if (f, u) not in edges)
for folder, used in sorted(edges):
    print(f"{folder} -> {used}")
for folder, used in unused:
    faults.append(f"the table lets {folder} use {used}, which it does not: take the edge out")
for fault in faults:
    print("FAIL:", fault)
print(f"{len(edges)} layer edges in use, {len(faults)} faults")
sys.exit(1 if faults else 0)
