#!/usr/bin/python3
"""Checks the map of the layers in docs/architecture.md against the table of
allowed edges (src/layers.txt): a row for every folder of the table and none
for another, in each row's last column the layers the folder may use, by the
last part of their folder's name ("—" for none), and every layer named in the
picture of the layers above the table (its first block). Prints what differs
and the cell to write; fails on any difference."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1])
doc = pathlib.Path(sys.argv[2])

table = {}
for line in (src / "layers.txt").read_text().splitlines():
    if line.strip() and not line.startswith("#"):
        folder, *uses = line.split()
        table[folder] = uses


def short(folder):
    return folder.rsplit("/", 1)[-1]


row = re.compile(r"^\| `src/([^`]+)/` \|.*\| ([^|]*) \|$")
rows = {}
faults = []
for number, text in enumerate(doc.read_text().splitlines(), 1):
    m = row.match(text)
    if not m:
        continue
    folder, cell = m.group(1), m.group(2).strip()
    if folder in rows:
        faults.append(f"{doc}:{number}: a second row for src/{folder}/")
    rows[folder] = (number, cell)

for folder, uses in table.items():
    expected = ", ".join(short(u) for u in uses) or "—"
    if folder not in rows:
        faults.append(f"{doc}: no row for src/{folder}/, which may use: {expected}")
        continue
    number, cell = rows[folder]
    written = sorted(name.strip() for name in cell.split(",")) if cell != "—" else []
    if written != sorted(short(u) for u in uses):
        faults.append(f"{doc}:{number}: src/{folder}/ may use {cell!r}, but layers.txt says: {expected}")
for folder, (number, _) in rows.items():
    if folder not in table:
        faults.append(f"{doc}:{number}: a row for src/{folder}/, which is no layer of layers.txt")

picture = re.search(r"^```\n(.*?)^```$", doc.read_text(), re.S | re.M)
if not picture:
    faults.append(f"{doc}: no picture of the layers")
else:
    for folder in table:
        if not re.search(r"(?<![\w/])" + re.escape(short(folder)) + r"\b", picture.group(1)):
            faults.append(f"{doc}: the picture of the layers does not name {short(folder)} (src/{folder}/)")

for fault in faults:
    print("FAIL:", fault)
print(f"{len(table)} layers, {len(rows)} rows in the map, {len(faults)} faults")
sys.exit(1 if faults else 0)
