// The greedy colouring along an order against an independent implementation
// of the same rule: both give each node, in order, the smallest colour its
// coloured neighbours leave free.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/sequential_vertex_coloring.hpp>
#include <boost/graph/smallest_last_ordering.hpp>
#include <random>
#include <vector>

#include "colouring_graphs.h"
#include "graphstore.h"

using namespace suite;

namespace {

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

BoostGraph ToBoost(int n, const moltest::Edges& edges) {
  BoostGraph b(n);
  for (auto [u, v] : edges) boost::add_edge(u - 1, v - 1, b);
  return b;
}

// Boost's greedy colouring along our order V[1..n]; colours from 1.
std::vector<int> BoostGreedy(const BoostGraph& b, const TNODEINFO& V, int n, int& count) {
  std::vector<Vertex> order(n);
  for (int p = 1; p <= n; ++p) order[p - 1] = V[p] - 1;
  std::vector<int> colour(n);
  auto colour_map = boost::make_iterator_property_map(colour.begin(), get(boost::vertex_index, b));
  count = static_cast<int>(boost::sequential_vertex_coloring(
      b, boost::make_iterator_property_map(order.begin(), boost::identity_property_map()),
      colour_map));
  for (int& c : colour) ++c;
  return colour;
}

}  // namespace

TEST(ColouringBoost, GreedyAlongEveryOrderMatches) {
  std::mt19937 shuffle(5);
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    const int n = 2 + static_cast<int>(seed % 60);
    const moltest::Edges edges = moltest::RandomEdges(n, 0.05 + (seed % 9) / 10.0, seed);
    auto g = moltest::Undirected(n, edges);
    const BoostGraph b = ToBoost(n, edges);
    TNODEINFO lf{}, sl{}, di{}, shuffled{};
    g->LFOrder(lf);
    g->SLOrder(sl, di);
    for (int p = 1; p <= n; ++p) shuffled[p] = static_cast<NODE>(p);
    std::shuffle(shuffled.begin() + 1, shuffled.begin() + n + 1, shuffle);
    for (const TNODEINFO* V : {&lf, &sl, &shuffled}) {
      TNODEINFO colour{};
      NODE nc = 0;
      g->SeqColor(*V, colour, nc);
      int count = 0;
      const std::vector<int> expected = BoostGreedy(b, *V, n, count);
      EXPECT_EQ(nc, count);
      EXPECT_EQ(std::vector<int>(colour.begin() + 1, colour.begin() + n + 1), expected);
    }
  }
}

TEST(ColouringBoost, SmallestLastBoundIsTheDegeneracyPlusOne) {
  // Boost's smallest-last order breaks ties its own way, but the largest
  // degree at removal, the degeneracy, is the same for any such order.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    const int n = 2 + static_cast<int>(seed % 60);
    const moltest::Edges edges = moltest::RandomEdges(n, 0.05 + (seed % 9) / 10.0, seed);
    auto g = moltest::Undirected(n, edges);
    BoostGraph b = ToBoost(n, edges);
    std::vector<Vertex> order(n);
    std::vector<std::size_t> degree(n), marker(n);
    boost::smallest_last_vertex_ordering(
        b, boost::make_iterator_property_map(order.begin(), boost::identity_property_map()),
        boost::make_iterator_property_map(degree.begin(), get(boost::vertex_index, b)),
        boost::make_iterator_property_map(marker.begin(), get(boost::vertex_index, b)));
    // A vertex is removed after every vertex that follows it in the order:
    // its degree at removal counts the neighbours before it.
    int largest = 0;
    std::vector<int> position(n);
    for (int p = 0; p < n; ++p) position[order[p]] = p;
    for (int p = 0; p < n; ++p) {
      int earlier = 0;
      for (auto [a, e] = boost::adjacent_vertices(order[p], b); a != e; ++a)
        if (position[*a] < p) ++earlier;
      largest = std::max(largest, earlier);
    }
    EXPECT_EQ(g->BS3(), largest + 1);
  }
}
