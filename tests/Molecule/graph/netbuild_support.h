#pragma once
// Small networks for the flow, tree, walk and tour tests: a list store built
// from an arc list with up to two values per arc, and junk for out arrays.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphstore.h"

namespace moltest {

struct ArcSpec {
  suite::NODE x, y;
  int32_t a = 0;  // capacity or cost
  int32_t b = 0;  // unit cost of a flow network
};

struct Net {
  std::unique_ptr<suite::T_GRAPHE_LISTE> g = std::make_unique<suite::T_GRAPHE_LISTE>();
  std::unique_ptr<suite::TARCCOST> A = std::make_unique<suite::TARCCOST>();
  std::unique_ptr<suite::TARCCOST> B = std::make_unique<suite::TARCCOST>();
  std::unique_ptr<suite::TARCCOST> PHI = std::make_unique<suite::TARCCOST>();
};

// Arcs grouped by tail in node order; inside a group they keep the order given.
inline Net Directed(suite::NODE n, std::vector<ArcSpec> arcs, suite::NODE ny = 0) {
  std::stable_sort(arcs.begin(), arcs.end(),
                   [](const ArcSpec& l, const ArcSpec& r) { return l.x < r.x; });
  Net net;
  net.g->Ecrire_NX(n);
  net.g->Ecrire_NY(ny);
  suite::ARCNUM k = 0;
  size_t i = 0;
  for (int x = 1; x <= n + ny + 1; ++x) {
    net.g->Ecrire_HEAD(static_cast<suite::NODE>(x), k + 1);
    for (; i < arcs.size() && arcs[i].x == x; ++i) {
      ++k;
      net.g->Ecrire_SUCC(k, arcs[i].y);
      (*net.A)[k] = arcs[i].a;
      (*net.B)[k] = arcs[i].b;
    }
  }
  net.g->Ecrire_M(k);
  std::fill(net.PHI->begin(), net.PHI->end(), 4321);
  return net;
}

// Each edge as two opposite arcs with equal values; each node's arcs in
// increasing head order.
inline Net Undirected(suite::NODE n, const std::vector<ArcSpec>& edges) {
  std::vector<ArcSpec> arcs;
  for (const ArcSpec& e : edges) {
    arcs.push_back(e);
    if (e.x != e.y) arcs.push_back({e.y, e.x, e.a, e.b});
  }
  std::stable_sort(arcs.begin(), arcs.end(), [](const ArcSpec& l, const ArcSpec& r) {
    return l.x != r.x ? l.x < r.x : l.y < r.y;
  });
  Net net = Directed(n, arcs);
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
