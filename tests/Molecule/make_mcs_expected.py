#!/usr/bin/python3
"""Expected answers of the common-substructure search, made independently.

Writes into tests/data/graph/:
  mcs_expected.txt   compatibility-graph sizes and the chosen cliques of sample
                     pairs, and the answers on seeded random graphs
  mcs_result_12_8.sdf  the record that the result writer must give for the
                     Diazepam / Delorazepam result
  mcs_ladder40.sdf   a 40-atom fixture (more than 1000 compatibility vertices
                     against itself)

The compatibility graph is rebuilt here from the file text with networkx
distances. The answer of the search is characterised without running it: of
the largest cliques that hold a dynamic edge (all of them maximal cliques),
it returns the one with the smallest first vertex, then the smallest last
vertex, then the lexicographically smallest vertex list. That follows from
the search order (every vertex's search runs again on each prefix of its
candidate list, candidates in increasing order, only a strictly larger clique
replaces the best), and is checked here against a literal transcription of
the search on small random graphs. rdFMCS sizes are recorded as comments.

Run from the repository root: /usr/bin/python3 tests/Molecule/make_mcs_expected.py
"""
import itertools
import os
import sys

import networkx as nx

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tests", "data", "graph")
FAR = 32767
CEILING = 20
FIRST_DYNAMIC = 14
# The molecule's bond codes for reacting centre 4 (bond type 1..4).
CENTRE4 = {1: 14, 2: 15, 3: 26, 4: 27}


def field(line, first, width):
    text = line[first - 1:first - 1 + width].strip()
    return int(text) if text else 0


def read_records(path):
    records = []
    lines = []
    with open(path) as f:
        for line in f.read().splitlines():
            if line == "$$$$":
                records.append(lines)
                lines = []
            else:
                lines.append(line)
    if lines:
        records.append(lines)
    return records


class Mol:
    """Atom symbols and bond codes as the base record reader takes them."""

    def __init__(self, lines, dynamic_bond=None):
        natoms = field(lines[3], 1, 3)
        nbonds = field(lines[3], 4, 3)
        self.symbols = [None] + [lines[3 + i][31:34].strip() for i in range(1, natoms + 1)]
        self.code = {}
        for j in range(1, nbonds + 1):
            line = lines[3 + natoms + j]
            t, h, typ = field(line, 1, 3), field(line, 4, 3), field(line, 7, 3)
            code = typ
            if dynamic_bond and {t, h} == set(dynamic_bond):
                code = CENTRE4[typ]
            self.code[(t, h)] = code
            self.code[(h, t)] = code
        self.n = natoms
        g = nx.Graph()
        g.add_nodes_from(range(1, natoms + 1))
        g.add_edges_from(k for k in self.code)
        self.graph = g
        self.dist = dict(nx.all_pairs_shortest_path_length(g, cutoff=CEILING))

    def distance(self, a, b):
        return self.dist[a].get(b, FAR)


def compatibility(m1, m2, use_dist):
    pairs = [None]
    for a in range(1, m1.n + 1):
        for b in range(1, m2.n + 1):
            if m1.symbols[a] == m2.symbols[b]:
                pairs.append((a, b))
    n = len(pairs) - 1
    g, d = nx.Graph(), nx.Graph()
    g.add_nodes_from(range(1, n + 1))
    for p in range(1, n + 1):
        a1, b1 = pairs[p]
        for q in range(p + 1, n + 1):
            a2, b2 = pairs[q]
            if a1 == a2 or b1 == b2:
                continue
            if use_dist and m1.distance(a1, a2) != m2.distance(b1, b2):
                continue
            c1, c2 = m1.code.get((a1, a2)), m2.code.get((b1, b2))
            if c1 != c2:
                continue
            g.add_edge(p, q)
            if c1 is not None and c1 >= FIRST_DYNAMIC:
                d.add_edge(p, q)
    return pairs, g, d


def chosen_clique(g, dyn):
    """The largest clique of g holding an edge of dyn, first in search order."""
    best = None
    if dyn is g:
        for clique in nx.find_cliques(g):
            clique = tuple(sorted(clique))
            key = (-len(clique), clique[0], clique[-1], clique)
            if len(clique) >= 2 and (best is None or key < best):
                best = key
        return list(best[3]) if best else None
    for u, v in dyn.edges():
        common = set(g[u]) & set(g[v])
        sub = g.subgraph(common)
        for rest in (nx.find_cliques(sub) if common else [[]]):
            clique = tuple(sorted(rest + [u, v]))
            key = (-len(clique), clique[0], clique[-1], clique)
            if best is None or key < best:
                best = key
    return list(best[3]) if best else None


def part_search(g, dyn, n):
    """Literal transcription of the search, for checking the characterisation."""
    best = {"size": 1, "clique": None}

    def recurse(clique, cands):
        if not cands:
            if len(clique) > best["size"] and any(
                    dyn.has_edge(x, y) for x, y in itertools.combinations(clique, 2)):
                best["size"] = len(clique)
                best["clique"] = list(clique)
            return
        for k, i in enumerate(cands):
            new = [c for c in cands[k + 1:] if g.has_edge(i, c)]
            if len(clique) + 1 + len(new) > best["size"]:
                recurse(clique + [i], new)

    for i in range(1, n + 1):
        cands = []
        for j in range(i + 1, n + 1):
            if g.has_edge(i, j):
                cands.append(j)
                if 1 + len(cands) > best["size"]:
                    recurse([i], list(cands))
    return best["size"], best["clique"]


class SplitMix64:
    """The generator the test uses to rebuild the random graphs."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)


def random_graphs(seed, n, permille, dyn_permille):
    """Edges i < j in row order with probability permille/1000; then, in the
    same order over the edges, dynamic edges with dyn_permille/1000 (all edges
    when dyn_permille is negative)."""
    rng = SplitMix64(seed)
    g = nx.Graph()
    g.add_nodes_from(range(1, n + 1))
    for i in range(1, n + 1):
        for j in range(i + 1, n + 1):
            if rng.next() % 1000 < permille:
                g.add_edge(i, j)
    if dyn_permille < 0:
        return g, g
    d = nx.Graph()
    for i in range(1, n + 1):
        for j in range(i + 1, n + 1):
            if g.has_edge(i, j) and rng.next() % 1000 < dyn_permille:
                d.add_edge(i, j)
    return g, d


def right(value, width):
    return str(value).rjust(width)


def result_record(m, first):
    """The record layout of the result writer, written independently."""
    two_digit = {14: (81, 4), 15: (82, 4), 16: (83, 4), 17: (84, 4), 18: (18, 4), 19: (28, 4),
                 20: (38, 4), 21: (48, 4), 22: (12, 8), 23: (13, 8), 24: (14, 8), 25: (21, 8),
                 26: (23, 8), 27: (24, 8), 28: (31, 8), 29: (32, 8), 30: (34, 8), 31: (41, 8),
                 32: (42, 8), 33: (43, 8)}
    bonds = []
    for i in range(1, len(first)):
        for j in range(i + 1, len(first) + 1):
            code = m.code.get((first[i - 1], first[j - 1]))
            if code is not None:
                typ, centre = two_digit.get(code, (code, 0))
                bonds.append(right(i, 3) + right(j, 3) + right(typ, 3) + "  0  0  0" +
                             right(centre, 3))
    lines = ["", "  MaxCommonSubstructure", "",
             right(len(first), 3) + right(len(bonds), 3) + "  0" * 4 + " " * 12 + "999 V2000"]
    for a in first:
        lines.append("    0.0000" * 3 + " " + m.symbols[a].ljust(3) + " 0" + "  0" * 8 +
                     right(a, 3) + "  0  0")
    return lines + bonds + ["M  END", "", "$$$$"]


def ladder_record():
    """Two chains of 20 carbons joined by a rung at every fifth atom, an
    oxygen at each end of the first chain: 40 atoms."""
    atoms = ["O"] + ["C"] * 18 + ["O"] + ["C"] * 20
    bonds = [(i, i + 1, 1) for i in range(1, 20)] + [(i, i + 1, 1) for i in range(21, 40)]
    bonds += [(i, i + 20, 2 if i % 2 else 1) for i in range(3, 20, 5)]
    lines = ["ladder40", "  handmade      2D", "",
             right(len(atoms), 3) + right(len(bonds), 3) + "  0  0  0  0  0  0  0  0999 V2000"]
    for s in atoms:
        lines.append("    0.0000" * 3 + " " + s.ljust(3) + " 0  0  0  0  0  0  0  0  0  0  0  0")
    for t, h, typ in bonds:
        lines.append(right(t, 3) + right(h, 3) + right(typ, 3) + "  0")
    return lines + ["M  END", "$$$$"]


def recorded_comments():
    """The rdFMCS comment line above each pair line of the file as it stands,
    by the pair's leading words: kept when rdkit is missing."""
    comments = {}
    try:
        with open(os.path.join(OUT, "mcs_expected.txt")) as f:
            lines = f.read().splitlines()
    except OSError:
        return comments
    for above, line in zip(lines, lines[1:]):
        if line.startswith("pair ") and above.startswith("# ") and "rdFMCS" in above:
            comments[" ".join(line.split()[:9])] = above
    return comments


def rdkit_mcs(lines1, lines2):
    try:
        from rdkit import Chem
        from rdkit.Chem import rdFMCS
    except ImportError:
        return None
    m1 = Chem.MolFromMolBlock("\n".join(lines1))
    m2 = Chem.MolFromMolBlock("\n".join(lines2))
    r = rdFMCS.FindMCS([m1, m2], timeout=60)
    return "rdFMCS %d atoms %d bonds%s" % (r.numAtoms, r.numBonds,
                                          " (timed out)" if r.canceled else "")


def pair_line(r1, r2, bond1, bond2, use_dist, pairs, g, d, clique):
    first = [pairs[v][0] for v in clique]
    second = [pairs[v][1] for v in clique]
    return ("pair %d %d %d %d %d %d %d vertices %d compat %d dyn %d size %d first %s second %s" %
            (r1, r2, *(bond1 or (0, 0)), *(bond2 or (0, 0)), use_dist, len(pairs) - 1,
             g.number_of_edges(), d.number_of_edges(), len(clique), " ".join(map(str, first)),
             " ".join(map(str, second))))


def main():
    os.makedirs(OUT, exist_ok=True)
    comments = recorded_comments()
    out = ["# Made by tests/Molecule/make_mcs_expected.py; do not edit.",
           "# pair R1 R2 A1 B1 A2 B2 DIST: records R1 and R2 of data/bzr.sdf (1-based),",
           "#   bond A1-B1 of the first and A2-B2 of the second given reacting centre 4",
           "#   (0 0: read as they are), DIST 1 with the distance test; then the vertex",
           "#   count, the edge counts, the size and the matched atoms of each molecule.",
           "# random SEED N PERMILLE DYN: the generator's graph (DYN -1: dynamic graph =",
           "#   graph); then the size and the chosen clique (none when the size is 1).",
           "# ladder DIST: mcs_ladder40.sdf against itself with bond 1-2 dynamic."]

    # The characterisation against the literal search on small graphs.
    for seed in range(1, 41):
        n = 14 + seed % 9
        g, d = random_graphs(seed, n, 300 + 10 * (seed % 30), 150)
        size, clique = part_search(g, d, n)
        expect = chosen_clique(g, d)
        assert (size == 1 and expect is None) or (size == len(expect) and clique == expect), seed

    bzr = read_records(os.path.join(ROOT, "data", "bzr.sdf"))
    cases = [(12, 8, None, None, 1), (12, 8, None, None, 0),
             (12, 8, (8, 18), (8, 19), 1),
             (119, 120, (11, 12), (11, 12), 1),
             (116, 144, (11, 12), (11, 12), 1),
             (116, 116, (11, 12), (11, 12), 1),
             (116, 144, None, None, 1)]
    for r1, r2, bond1, bond2, use_dist in cases:
        m1, m2 = Mol(bzr[r1 - 1], bond1), Mol(bzr[r2 - 1], bond2)
        pairs, g, d = compatibility(m1, m2, use_dist)
        clique = chosen_clique(g, d)
        if clique is None:
            clique = [1]
        first = [pairs[v][0] for v in clique]
        line = pair_line(r1, r2, bond1, bond2, use_dist, pairs, g, d, clique)
        if bond1:
            found = rdkit_mcs(bzr[r1 - 1], bzr[r2 - 1])
            out.append("# %s / %s: %s" % (bzr[r1 - 1][0], bzr[r2 - 1][0], found) if found else
                       comments.get(" ".join(line.split()[:9]), "# rdkit missing"))
        out.append(line)
        if (r1, r2, bond1) == (12, 8, (8, 18)):
            with open(os.path.join(OUT, "mcs_result_12_8.sdf"), "w", newline="\n") as f:
                f.write("\n".join(result_record(m1, first)) + "\n")

    for n, permille in itertools.product((50, 100, 150, 200), (100, 300, 500)):
        seed = n * 1000 + permille
        g, _ = random_graphs(seed, n, permille, -1)
        clique = chosen_clique(g, g) if permille < 500 or n <= 100 else None
        size = nx.max_weight_clique(g, weight=None)[1]
        assert clique is None or len(clique) == size
        out.append("random %d %d %d -1 size %d%s" % (
            seed, n, permille, size, "" if clique is None else " clique " +
            " ".join(map(str, clique))))
    for n, permille, dyn in ((60, 400, 20), (80, 500, 5), (120, 300, 10), (120, 450, 2),
                             (90, 200, 0), (100, 400, 60), (70, 600, 150)):
        seed = 7 * n + permille + dyn
        g, d = random_graphs(seed, n, permille, dyn)
        clique = chosen_clique(g, d)
        out.append("random %d %d %d %d size %d%s" % (
            seed, n, permille, dyn, 1 if clique is None else len(clique),
            "" if clique is None else " clique " + " ".join(map(str, clique))))

    ladder = ladder_record()
    with open(os.path.join(OUT, "mcs_ladder40.sdf"), "w", newline="\n") as f:
        f.write("\n".join(ladder) + "\n")
    m = Mol(ladder[:-1], (1, 2))
    pairs, g, d = compatibility(m, m, 1)
    clique = chosen_clique(g, d)
    out.append("ladder 1 vertices %d compat %d dyn %d size %d first %s second %s" % (
        len(pairs) - 1, g.number_of_edges(), d.number_of_edges(), len(clique),
        " ".join(str(pairs[v][0]) for v in clique), " ".join(str(pairs[v][1]) for v in clique)))

    # Pairs without the distance test on which the search in vertex order from
    # size 1 runs out of its default budget of 10^8 nodes.
    out.append("# hard pairs: as pair lines, without the distance test; the plain search in")
    out.append("#   vertex order from size 1 runs out of its default budget on them.")
    for r1, r2, bond1, bond2 in ((27, 102, (2, 19), (20, 24)),):
        m1, m2 = Mol(bzr[r1 - 1], bond1), Mol(bzr[r2 - 1], bond2)
        pairs, g, d = compatibility(m1, m2, 0)
        out.append(pair_line(r1, r2, bond1, bond2, 0, pairs, g, d, chosen_clique(g, d)))

    with open(os.path.join(OUT, "mcs_expected.txt"), "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
