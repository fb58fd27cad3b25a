#pragma once
// The one forward-star builder of the graph tests and benchmarks: a list store
// from an arc list, with up to two values per arc. No test framework here, so
// the benchmarks may include it too.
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

// A list store of nx + ny nodes holding `arcs` grouped by tail in node order;
// the arcs of one tail keep their given order. Arc k's values go to (*a)[k]
// and (*b)[k] where those arrays are given; their other entries are untouched.
inline std::unique_ptr<suite::T_GRAPHE_LISTE> ForwardStar(suite::NODE nx, suite::NODE ny,
                                                          bool simple, std::vector<ArcSpec> arcs,
                                                          suite::TARCCOST* a = nullptr,
                                                          suite::TARCCOST* b = nullptr) {
  std::stable_sort(arcs.begin(), arcs.end(),
                   [](const ArcSpec& l, const ArcSpec& r) { return l.x < r.x; });
  auto g = std::make_unique<suite::T_GRAPHE_LISTE>();
  g->Ecrire_NX(nx);
  g->Ecrire_NY(ny);
  g->Ecrire_SIMPLE(simple);
  const int n = nx + ny;
  suite::ARCNUM k = 0;
  size_t next = 0;
  for (int x = 1; x <= n; ++x) {
    g->Ecrire_HEAD(static_cast<suite::NODE>(x), k + 1);
    for (; next < arcs.size() && arcs[next].x == x; ++next) {
      g->Ecrire_SUCC(++k, arcs[next].y);
      if (a != nullptr) (*a)[k] = arcs[next].a;
      if (b != nullptr) (*b)[k] = arcs[next].b;
    }
  }
  g->Ecrire_HEAD(static_cast<suite::NODE>(n + 1), k + 1);
  g->Ecrire_M(k);
  return g;
}

enum class ArcOrder { kEdges, kHeads };
enum class Loops { kOnce, kTwice };

// The arcs of an undirected graph: each edge {x, y} as x -> y and y -> x with
// equal values, a loop as one arc or two. After ForwardStar each node's arcs
// come in edge order (kEdges) or by increasing head, ties in edge order (kHeads).
inline std::vector<ArcSpec> BothWays(const std::vector<ArcSpec>& edges, ArcOrder order,
                                     Loops loops) {
  std::vector<ArcSpec> arcs;
  for (const ArcSpec& e : edges) {
    arcs.push_back(e);
    if (e.x != e.y || loops == Loops::kTwice) arcs.push_back({e.y, e.x, e.a, e.b});
  }
  if (order == ArcOrder::kHeads)
    std::stable_sort(arcs.begin(), arcs.end(),
                     [](const ArcSpec& l, const ArcSpec& r) { return l.y < r.y; });
  return arcs;
}

}  // namespace moltest
