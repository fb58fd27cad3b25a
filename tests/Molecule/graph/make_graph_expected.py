#!/usr/bin/python3
"""Writes tests/data/graph/graphlib_expected.txt: known answers for the graph
library's tests, worked out with networkx (independent of the library).

Nodes are numbered from 1, as the library numbers them. Run from anywhere:
    /usr/bin/python3 tests/Molecule/graph/make_graph_expected.py
"""
import os

import networkx as nx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "graph", "graphlib_expected.txt")


def relabel(g):
    return nx.relabel_nodes(g, {v: v + 1 for v in g.nodes})


def main():
    lines = ["# Known answers from networkx " + nx.__version__ +
             " (make_graph_expected.py); nodes from 1."]
    petersen = relabel(nx.petersen_graph())
    nodes = sorted(petersen.nodes)
    lines.append("petersen_edges %d" % petersen.number_of_edges())
    lines.append("petersen_arcs %d" % (2 * petersen.number_of_edges()))
    lines.append("petersen_max_degree %d" % max(d for _, d in petersen.degree))
    lines.append("petersen_degrees " + " ".join(str(petersen.degree[v]) for v in nodes))
    # Neighbours in ascending order: what a scan of the 0/1 matrix lists.
    for v in nodes:
        lines.append("petersen_neighbours %d %s" % (v, " ".join(str(u) for u in sorted(petersen[v]))))
    a = nx.to_numpy_array(petersen, nodelist=nodes, dtype=int)
    a2 = a @ a
    for i, row in enumerate(a2):
        lines.append("petersen_square %d %s" % (i + 1, " ".join(str(int(x)) for x in row)))
    k33 = nx.complete_bipartite_graph(3, 3)
    k33 = relabel(k33)
    lines.append("k33_arcs %d" % (2 * k33.number_of_edges()))
    # Induced subgraph of the Petersen graph on its outer cycle and node 6.
    keep = [1, 2, 3, 4, 5, 6]
    sub = petersen.subgraph(keep)
    lines.append("petersen_sub_outer6_edges %d" % sub.number_of_edges())
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
