#!/usr/bin/python3
"""Writes the random graphs and expected answers of the k-shortest-path and
path-enumeration tests: tests/data/graph/paths_*.gra and paths_expected.txt.

Run from the repository root with /usr/bin/python3 (needs python3-networkx);
the output is committed, the tests never run this script.
"""
import itertools
import os
import random

import networkx as nx

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "graph")


def random_graph(rng, n, p, cmin, cmax, directed):
    g = nx.DiGraph() if directed else nx.Graph()
    g.add_nodes_from(range(1, n + 1))
    pairs = itertools.permutations(range(1, n + 1), 2) if directed else itertools.combinations(range(1, n + 1), 2)
    for x, y in pairs:
        if rng.random() < p:
            g.add_edge(x, y, weight=rng.randint(cmin, cmax))
    return g


def write_graph(rng, g, name):
    """The graph text file; each node's arcs in a shuffled order."""
    n = g.number_of_nodes()
    lines = ["* random test graph " + name,
             "NX=%d%s, COSTS=1" % (n, "" if g.is_directed() else ", SIMPLE")]
    for x in range(1, n + 1):
        succ = list(g.successors(x)) if g.is_directed() else list(g.neighbors(x))
        if not succ:
            continue
        rng.shuffle(succ)
        items = ["%d(%d)" % (y, g[x][y]["weight"]) for y in succ]
        first = True
        for i in range(0, len(items), 20):
            chunk = ", ".join(items[i:i + 20])
            lines.append(("%d: " % x if first else "   ") + chunk)
            first = False
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def path_cost(g, path):
    return sum(g[a][b]["weight"] for a, b in zip(path, path[1:]))


def main():
    rng = random.Random(20)
    expected = ["* kind file arguments... expected values (see kpaths_files_test.cpp)"]

    # Yen: the costs of the first KMAX + 1 loopless paths, those above VMAX cut.
    yen_cases = [("paths_yen_a.gra", 30, 0.15, 1, 20, 15, 1000),
                 ("paths_yen_b.gra", 80, 0.06, 1, 9, 25, 1000),
                 ("paths_yen_c.gra", 200, 0.02, 1, 100, 12, None)]
    for name, n, p, cmin, cmax, kmax, vmax in yen_cases:
        while True:
            g = random_graph(rng, n, p, cmin, cmax, False)
            if nx.has_path(g, 1, n):
                break
        write_graph(rng, g, name)
        costs = [path_cost(g, q) for q in itertools.islice(nx.shortest_simple_paths(g, 1, n, weight="weight"), kmax + 1)]
        if vmax is None:
            vmax = costs[len(costs) // 2]  # cuts the list half way
        costs = [c for c in costs if c <= vmax]
        expected.append("yen %s 1 %d %d %d %d %s" % (name, n, kmax, vmax, len(costs), " ".join(map(str, costs))))

    # YenEq: how many cheapest paths (at most 20) and their cost.
    for name, n, p, cmin, cmax in [("paths_yeneq_a.gra", 300, 0.012, 1, 1), ("paths_yeneq_b.gra", 200, 0.02, 1, 2)]:
        while True:
            g = random_graph(rng, n, p, cmin, cmax, False)
            if nx.is_connected(g):
                break
        write_graph(rng, g, name)
        counts = {t: sum(1 for _ in itertools.islice(nx.all_shortest_paths(g, 1, t, weight="weight"), 21))
                  for t in range(2, n + 1)}
        # The target with the most cheapest paths, and one with a few.
        most = max(counts, key=lambda t: (counts[t], -t))
        few = min((t for t in counts if counts[t] >= 3 and t != most), key=lambda t: (abs(counts[t] - 6), t))
        for t in (most, few):
            cost = nx.shortest_path_length(g, 1, t, weight="weight")
            expected.append("yeneq %s 1 %d 1000 %d %d" % (name, t, min(counts[t], 20), cost))

    # DijHeapK: the number of shortest paths to the nodes that end the DAG,
    # and every label.
    for name, n, p, cmin, cmax, directed in [("paths_dijheapk_a.gra", 40, 0.1, 1, 5, True),
                                             ("paths_dijheapk_b.gra", 120, 0.03, 1, 2, False)]:
        while True:
            g = random_graph(rng, n, p, cmin, cmax, directed)
            dist = nx.single_source_dijkstra_path_length(g, 1, weight="weight")
            dag_succ = {x: [y for y in (g.successors(x) if directed else g.neighbors(x))
                            if y in dist and dist[x] + g[x][y]["weight"] == dist[y]] for x in dist}
            sinks = [x for x in dist if not dag_succ[x]]
            npath = sum(sum(1 for _ in nx.all_shortest_paths(g, 1, t, weight="weight")) if t != 1 else 1
                        for t in sinks)
            if 50 <= npath <= 1000:
                break
        write_graph(rng, g, name)
        labels = [dist.get(x, 32767) for x in range(1, n + 1)]
        expected.append("dijheapk %s 1 %d %s" % (name, npath, " ".join(map(str, labels))))

    # DFSAllPath: the number of elementary paths of at most LMAX nodes.
    for name, n, p, directed, lmax in [("paths_dfsall_a.gra", 12, 0.3, False, 6),
                                       ("paths_dfsall_b.gra", 15, 0.22, True, 15)]:
        while True:
            g = random_graph(rng, n, p, 1, 1, directed)
            count = sum(1 for _ in nx.all_simple_paths(g, 1, n, cutoff=lmax - 1))
            if 20 <= count <= 1000:
                break
        write_graph(rng, g, name)
        expected.append("dfsallpath %s 1 %d %d %d" % (name, n, lmax, count))

    with open(os.path.join(OUT, "paths_expected.txt"), "w") as f:
        f.write("\n".join(expected) + "\n")


if __name__ == "__main__":
    main()
