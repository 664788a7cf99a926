#!/usr/bin/python3
"""Whether a small decision tree chooses the melody part better than the
linear score, measured as build/melody_choice measures that: grown on every
source but one, tried on the one left out. Each part's chance of being the
tune is the share of tunes in its leaf (the part with more notes on a tie);
the tree splits where the Gini impurity falls most.

    build/melody_choice --terms TERMS.tsv >/dev/null
    bench/melody_tree.py TERMS.tsv [DEPTH ...]
"""
import collections
import sys

LEAST_LEAF = 8  # parts


def read(path):
    """{(named, source, file's number): [(labelled, notes, terms)]}"""
    files = collections.OrderedDict()
    with open(path) as table:
        for line in table:
            source, number, _, named, labelled, notes, *terms = line.rstrip("\n").split("\t")
            files.setdefault((named, source, number), []).append((int(labelled), int(notes), [float(t) for t in terms]))
    return files


def impurity(labels):
    if not labels:
        return 0
    p = sum(labels) / len(labels)
    return len(labels) * p * (1 - p)


def grow(rows, depth):
    """A leaf's chance, or (term, threshold, below, above)."""
    labels = [y for _, y in rows]
    chance = (sum(labels) + 0.5) / (len(labels) + 1)
    if depth == 0 or len(rows) < 2 * LEAST_LEAF:
        return chance
    best = None
    for term in range(len(rows[0][0])):
        values = sorted({x[term] for x, _ in rows})
        for low, high in zip(values, values[1:]):
            threshold = (low + high) / 2
            below = [y for x, y in rows if x[term] <= threshold]
            above = [y for x, y in rows if x[term] > threshold]
            if min(len(below), len(above)) < LEAST_LEAF:
                continue
            split = impurity(below) + impurity(above)
            if best is None or split < best[0]:
                best = (split, term, threshold)
    if best is None or best[0] >= impurity(labels) - 1e-9:
        return chance
    _, term, threshold = best
    return (term, threshold, grow([r for r in rows if r[0][term] <= threshold], depth - 1),
            grow([r for r in rows if r[0][term] > threshold], depth - 1))


def chance(tree, terms):
    while isinstance(tree, tuple):
        term, threshold, below, above = tree
        tree = below if terms[term] <= threshold else above
    return tree


def hit(tree, parts):
    return max(parts, key=lambda p: (chance(tree, p[2]), p[1]))[0]


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: melody_tree.py TERMS.tsv [DEPTH ...]")
    files = read(sys.argv[1])
    depths = [int(d) for d in sys.argv[2:]] or [2, 3, 4]
    sources = sorted({source for _, source, _ in files})
    for depth in depths:
        hits = collections.Counter()
        count = 0
        for out in sources:
            rows = [(terms, labelled) for (named, source, _), parts in files.items()
                    if named == "named" and source != out for labelled, _, terms in parts]
            tree = grow(rows, depth)
            for (named, source, _), parts in files.items():
                if source == out:
                    hits[named] += hit(tree, parts)
                    count += named == "named"
        print("depth %d, held out a source at a time: %d of %d (%.1f %%) by default, %d (%.1f %%) with names removed"
              % (depth, hits["named"], count, 100 * hits["named"] / count, hits["unnamed"],
                 100 * hits["unnamed"] / count))


if __name__ == "__main__":
    main()
