#pragma once
// Undirected test graphs for the colouring tests and benchmark: edge lists,
// seeded G(n, p) draws and their forward-star form.
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "graph_builders.h"
#include "graphstore.h"

namespace moltest {

using Edges = std::vector<std::pair<int, int>>;

// An undirected graph on nodes 1..n: each edge becomes two opposite arcs (a
// loop two arcs), every node's arcs in the order the edges list them.
inline std::unique_ptr<suite::T_GRAPHE_LISTE> Undirected(int n, const Edges& edges) {
  std::vector<ArcSpec> specs;
  for (auto [u, v] : edges)
    specs.push_back({static_cast<suite::NODE>(u), static_cast<suite::NODE>(v)});
  return ForwardStar(static_cast<suite::NODE>(n), 0, true,
                     BothWays(specs, ArcOrder::kEdges, Loops::kTwice));
}

inline Edges Complete(int n) {
  Edges e;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) e.push_back({i, j});
  return e;
}

inline Edges Cycle(int n) {
  Edges e;
  for (int i = 1; i <= n; ++i) e.push_back({i, i % n + 1});
  return e;
}

// G(n, p): pairs i < j in row order, an edge when one output of std::mt19937
// seeded `seed`, times 2^-32, is below p.
inline Edges RandomEdges(int n, double p, uint32_t seed) {
  std::mt19937 gen(seed);
  Edges e;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (gen() * (1.0 / 4294967296.0) < p) e.push_back({i, j});
  return e;
}

}  // namespace moltest
