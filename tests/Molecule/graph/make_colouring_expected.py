#!/usr/bin/python3
"""Writes tests/data/graph/colouring_graphs.txt: the test graphs of the
colouring tests with their chromatic numbers and degeneracies.

Chromatic numbers come from an exhaustive k-colouring search (k = 1, 2, ...
until one exists) and, for the random graphs, from a DSATUR branch and bound;
degeneracies are the largest core numbers of networkx. The random graphs are
G(50, 0.5) drawn with MT19937 in its reference initialisation (the C++ test
draws them with std::mt19937 and checks the edge count).

Run with /usr/bin/python3 from the repository root; the output is committed.
"""
import os
import sys

import networkx as nx

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "graph", "colouring_graphs.txt")


class MT19937:
    def __init__(self, seed):
        self.mt = [0] * 624
        self.mt[0] = seed & 0xFFFFFFFF
        for i in range(1, 624):
            prev = self.mt[i - 1]
            self.mt[i] = (1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF
        self.index = 624

    def next(self):
        if self.index >= 624:
            for i in range(624):
                y = (self.mt[i] & 0x80000000) | (self.mt[(i + 1) % 624] & 0x7FFFFFFF)
                v = self.mt[(i + 397) % 624] ^ (y >> 1)
                if y & 1:
                    v ^= 0x9908B0DF
                self.mt[i] = v
            self.index = 0
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF


def gnp(n, p, seed):
    """Pairs i < j in row order; an edge when one output times 2^-32 is below p."""
    rng = MT19937(seed)
    g = nx.Graph()
    g.add_nodes_from(range(1, n + 1))
    for i in range(1, n + 1):
        for j in range(i + 1, n + 1):
            if rng.next() * 2.0**-32 < p:
                g.add_edge(i, j)
    return g


def colourable(g, k):
    """Exhaustive search for a k-colouring; a node never opens more than one
    new colour (colours are interchangeable)."""
    order = sorted(g.nodes, key=lambda x: -g.degree(x))
    colour = {}

    def place(pos, used):
        if pos == len(order):
            return True
        x = order[pos]
        taken = {colour[y] for y in g[x] if y in colour}
        for c in range(1, min(used + 1, k) + 1):
            if c in taken:
                continue
            colour[x] = c
            if place(pos + 1, max(used, c)):
                return True
            del colour[x]
        return False

    sys.setrecursionlimit(10000)
    return place(0, 0)


def chromatic_exhaustive(g):
    if g.number_of_nodes() == 0:
        return 0
    k = 1
    while not colourable(g, k):
        k += 1
    return k


def chromatic_dsatur_bb(g):
    """DSATUR branch and bound: branch on the node of largest saturation,
    bound by the best colouring found."""
    nodes = list(g.nodes)
    adj = {x: set(g[x]) for x in nodes}
    best = [len(nodes) + 1]
    colour = {}

    def search(used):
        if len(colour) == len(nodes):
            best[0] = min(best[0], used)
            return
        if used >= best[0]:
            return
        pick, pick_sat, pick_deg = None, -1, -1
        for x in nodes:
            if x in colour:
                continue
            sat = len({colour[y] for y in adj[x] if y in colour})
            deg = len(adj[x])
            if sat > pick_sat or (sat == pick_sat and deg > pick_deg):
                pick, pick_sat, pick_deg = x, sat, deg
        taken = {colour[y] for y in adj[pick] if y in colour}
        for c in range(1, used + 2):
            if c in taken:
                continue
            if max(used, c) >= best[0]:
                break
            colour[pick] = c
            search(max(used, c))
            del colour[pick]

    sys.setrecursionlimit(10000)
    search(0)
    return best[0]


def relabel(g):
    """Nodes 1..n in the order networkx lists them."""
    return nx.convert_node_labels_to_integers(g, first_label=1)


def named_graphs():
    crown = nx.Graph()
    crown.add_nodes_from(range(1, 9))
    for i in range(1, 5):
        for j in range(1, 5):
            if i != j:
                crown.add_edge(2 * i - 1, 2 * j)

    def from_edges(n, edges):
        g = nx.Graph()
        g.add_nodes_from(range(1, n + 1))
        g.add_edges_from(edges)
        return g

    return [
        ("path3", from_edges(3, [(1, 2), (2, 3)])),
        ("triangle", relabel(nx.complete_graph(3))),
        ("C4", relabel(nx.cycle_graph(4))),
        ("C5", relabel(nx.cycle_graph(5))),
        ("C7", relabel(nx.cycle_graph(7))),
        ("star5", relabel(nx.star_graph(5))),
        ("edgeless6", from_edges(6, [])),
        ("petersen", relabel(nx.petersen_graph())),
        ("grotzsch", relabel(nx.mycielski_graph(4))),
        ("mycielski23", relabel(nx.mycielski_graph(5))),
        ("wheel5", relabel(nx.wheel_graph(6))),
        ("wheel6", relabel(nx.wheel_graph(7))),
        ("K4", relabel(nx.complete_graph(4))),
        ("chvatal", relabel(nx.chvatal_graph())),
        ("K33", relabel(nx.complete_bipartite_graph(3, 3))),
        ("crown", crown),
        ("eight", from_edges(8, [(1, 6), (2, 3), (3, 4), (4, 7), (6, 7)])),
        ("nine", from_edges(9, [(1, 3), (1, 5), (1, 6), (1, 7), (1, 8), (2, 4), (2, 6), (2, 7),
                                (2, 8), (3, 4), (3, 6), (3, 8), (3, 9), (4, 5), (4, 7), (4, 9),
                                (7, 9)])),
    ]


def degeneracy(g):
    if g.number_of_nodes() == 0:
        return 0
    return max(nx.core_number(g).values())


def main():
    lines = [
        "# Colouring test graphs: 'graph NAME N CHI DEGENERACY' then one edge 'U V' per line",
        "# and 'end'; 'complete NAME N CHI DEGENERACY' is K_N; 'random NAME N CHI DEGENERACY",
        "# SEED EDGES' is G(N, 0.5) drawn with std::mt19937 seeded SEED.",
        "# Written by tests/Molecule/graph/make_colouring_expected.py.",
    ]
    for name, g in named_graphs():
        chi = chromatic_exhaustive(g)
        lines.append(f"graph {name} {g.number_of_nodes()} {chi} {degeneracy(g)}")
        for u, v in sorted(tuple(sorted(e)) for e in g.edges):
            lines.append(f"{u} {v}")
        lines.append("end")
    k300 = nx.complete_graph(300)
    assert not colourable(k300, 299) and colourable(k300, 300)
    lines.append(f"complete K300 300 300 {degeneracy(k300)}")
    for seed in (1, 2, 3):
        g = gnp(50, 0.5, seed)
        chi = chromatic_dsatur_bb(g)
        lines.append(f"random G50_{seed} 50 {chi} {degeneracy(g)} {seed} {g.number_of_edges()}")
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
