#pragma once
// Graph builders and out-array checks for the traversal and path tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "graph_builders.h"
#include "graphstore.h"

namespace pathtest {

using suite::ARCNUM;
using suite::NODE;

struct Arc {
  NODE x;
  NODE y;
  int32_t cost;
};

inline std::vector<moltest::ArcSpec> Specs(const std::vector<Arc>& arcs) {
  std::vector<moltest::ArcSpec> out;
  for (const Arc& arc : arcs) out.push_back({arc.x, arc.y, arc.cost});
  return out;
}

// A list graph of n nodes (the last ny of them NY) holding `arcs` grouped by
// tail; arcs of one tail keep their given order. `costs` (when given)
// receives the cost of each arc by position.
inline std::unique_ptr<suite::T_GRAPHE_LISTE> Build(NODE n, const std::vector<Arc>& arcs,
                                                    suite::TARCCOST* costs = nullptr,
                                                    bool simple = false, NODE ny = 0) {
  return moltest::ForwardStar(static_cast<NODE>(n - ny), ny, simple, Specs(arcs), costs);
}

// An undirected graph: each edge {x, y} as the arcs x -> y and y -> x (a loop
// as two arcs), with every node's arcs in increasing head order when
// `by_head`, else in edge order.
inline std::unique_ptr<suite::T_GRAPHE_LISTE> BuildUndirected(NODE n, const std::vector<Arc>& edges,
                                                              suite::TARCCOST* costs = nullptr,
                                                              bool by_head = false) {
  using moltest::ArcOrder;
  return moltest::ForwardStar(
      n, 0, true,
      moltest::BothWays(Specs(edges), by_head ? ArcOrder::kHeads : ArcOrder::kEdges,
                        moltest::Loops::kTwice),
      costs);
}

// Unit-cost edges of a few well-known graphs.
inline std::vector<Arc> CompleteEdges(NODE n) {
  std::vector<Arc> e;
  for (NODE i = 1; i <= n; ++i)
    for (NODE j = static_cast<NODE>(i + 1); j <= n; ++j) e.push_back({i, j, 1});
  return e;
}

inline std::vector<Arc> GridEdges(NODE k) {
  std::vector<Arc> e;
  for (NODE r = 0; r < k; ++r)
    for (NODE c = 0; c < k; ++c) {
      const NODE v = static_cast<NODE>(r * k + c + 1);
      if (c + 1 < k) e.push_back({v, static_cast<NODE>(v + 1), 1});
      if (r + 1 < k) e.push_back({v, static_cast<NODE>(v + k), 1});
    }
  return e;
}

// Entries 1..values.size() of a node array.
template <typename Array>
std::vector<int64_t> Head(const Array& a, size_t n) {
  std::vector<int64_t> out;
  for (size_t i = 1; i <= n; ++i) out.push_back(static_cast<int64_t>(a[i]));
  return out;
}

template <typename Array>
void Junk(Array& a) {
  using T = typename Array::value_type;
  a.fill(static_cast<T>(77));
}

}  // namespace pathtest

namespace pathtest {
inline void JunkRows(suite::NODEMATRIX& m) {
  for (auto& row : m) row.fill(77);
}
inline std::vector<int64_t> Row(const suite::NODEMATRIX& m, size_t row, size_t n) {
  return Head(m[row], n);
}
}  // namespace pathtest
