#!/usr/bin/python3
"""Expected numbers for the assignment, arborescence and tour tests.

Writes tours_expected.txt next to this script: one case per line,
  tour12 N OPT NN  A[1][1..N] ... A[N][1..N]      (OPT by Held-Karp, NN by nearest neighbour)
  twoopt N OPT  A...                               (random symmetric, OPT by Held-Karp)
  assign NX NY K  A[1][1..NY] ... A[NX][1..NY]     (K from scipy linear_sum_assignment)
  edmonds N M WEIGHT  x y w ...                     (WEIGHT from networkx, root 1)
Run: /usr/bin/python3 tests/data/graph/tours_make_expected.py
"""
import itertools
import math
import os
import random

import networkx as nx
import numpy as np
from scipy.optimize import linear_sum_assignment

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tours_expected.txt")


def held_karp(a):
    """Cost of the cheapest closed tour through every node of the matrix a."""
    n = len(a)
    if n == 1:
        return a[0][0]
    best = {}
    for j in range(1, n):
        best[(1 << j, j)] = a[0][j]
    for size in range(2, n):
        for subset in itertools.combinations(range(1, n), size):
            bits = sum(1 << j for j in subset)
            for j in subset:
                prev = bits & ~(1 << j)
                best[(bits, j)] = min(best[(prev, k)] + a[k][j] for k in subset if k != j)
    full = (1 << n) - 2
    return min(best[(full, j)] + a[j][0] for j in range(1, n))


def nearest_neighbour(a):
    n = len(a)
    tour, cost, free = [0], 0, set(range(1, n))
    while free:
        here = tour[-1]
        nxt = min(sorted(free), key=lambda i: a[here][i])
        cost += a[here][nxt]
        tour.append(nxt)
        free.remove(nxt)
    return cost + a[tour[-1]][0]


def flat(rows):
    return " ".join(str(v) for row in rows for v in row)


def main():
    lines = []
    pts = [(-223, -975), (-841, -542), (52, -999), (-985, 170), (920, 392), (-195, -981),
           (880, -476), (664, -748), (981, 194), (724, -690), (-317, 949), (-474, -881)]
    a = [[round(math.dist(p, q)) for q in pts] for p in pts]
    order = [9, 5, 11, 4, 2, 12, 1, 6, 3, 8, 10, 7]
    polygon = sum(a[order[i] - 1][order[(i + 1) % 12] - 1] for i in range(12))
    opt = held_karp(a)
    assert opt == polygon, (opt, polygon)
    lines.append(f"tour12 12 {opt} {nearest_neighbour(a)} {flat(a)}")

    rng = random.Random(20261216)
    for case in range(60):
        n = 4 + case % 6  # 4..9 nodes
        m = [[0] * n for _ in range(n)]
        for i in range(n):
            for j in range(i + 1, n):
                m[i][j] = m[j][i] = rng.randint(1, 1000)
        lines.append(f"twoopt {n} {held_karp(m)} {flat(m)}")

    for case in range(80):
        nx_, ny_ = rng.randint(1, 30), rng.randint(1, 30)
        lo = -500 if case % 4 == 0 else 0
        m = [[rng.randint(lo, 1000) for _ in range(ny_)] for _ in range(nx_)]
        rows, cols = linear_sum_assignment(np.array(m))
        k = int(sum(m[r][c] for r, c in zip(rows, cols)))
        lines.append(f"assign {nx_} {ny_} {k} {flat(m)}")

    for case in range(80):
        n = rng.randint(2, 60)
        g = nx.DiGraph()
        g.add_nodes_from(range(1, n + 1))
        # A random tree from node 1 so that every node is reached, then extras;
        # no arc enters node 1, so every arborescence is rooted there.
        for v in range(2, n + 1):
            g.add_edge(rng.randint(1, v - 1), v, weight=rng.randint(-50, 1000))
        for _ in range(rng.randint(0, 4 * n)):
            x, y = rng.randint(1, n), rng.randint(2, n)
            if x != y and not g.has_edge(x, y):
                g.add_edge(x, y, weight=rng.randint(-50, 1000))
        tree = nx.minimum_spanning_arborescence(g, attr="weight")
        w = int(sum(d["weight"] for _, _, d in tree.edges(data=True)))
        arcs = " ".join(f"{x} {y} {d['weight']}" for x, y, d in g.edges(data=True))
        lines.append(f"edmonds {n} {g.number_of_edges()} {w} {arcs}")

    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
