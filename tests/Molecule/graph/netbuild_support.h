#pragma once
// Small networks for the flow, tree, walk and tour tests: a list store built
// from an arc list with up to two values per arc, and junk for out arrays.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graph_builders.h"
#include "graphstore.h"

namespace moltest {

struct Net {
  std::unique_ptr<suite::T_GRAPHE_LISTE> g = std::make_unique<suite::T_GRAPHE_LISTE>();
  std::unique_ptr<suite::TARCCOST> A = std::make_unique<suite::TARCCOST>();
  std::unique_ptr<suite::TARCCOST> B = std::make_unique<suite::TARCCOST>();
  std::unique_ptr<suite::TARCCOST> PHI = std::make_unique<suite::TARCCOST>();
};

// Arcs grouped by tail in node order; inside a group they keep the order
// given. Nodes 1..n, then ny more.
inline Net Directed(suite::NODE n, std::vector<ArcSpec> arcs, suite::NODE ny = 0) {
  Net net;
  net.g = ForwardStar(n, ny, false, std::move(arcs), net.A.get(), net.B.get());
  std::fill(net.PHI->begin(), net.PHI->end(), 4321);
  return net;
}

// Each edge as two opposite arcs with equal values (a loop as one arc); each
// node's arcs in increasing head order.
inline Net Undirected(suite::NODE n, const std::vector<ArcSpec>& edges) {
  Net net = Directed(n, BothWays(edges, ArcOrder::kHeads, Loops::kOnce));
  net.g->Ecrire_SIMPLE(true);
  return net;
}

// Out arrays are filled with this before each call, so that "cleared" and
// "untouched" can be told apart.
template <typename Array>
void Junk(Array& a) {
  std::fill(a.begin(), a.end(), static_cast<typename Array::value_type>(777));
}

}  // namespace moltest
