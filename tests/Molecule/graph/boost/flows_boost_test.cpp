// Flows, spanning trees and matchings of the list store against Boost.Graph
// on seeded random graphs of the store's own generator.
#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/named_function_params.hpp>
// (find_flow_cost needs the named parameters above)
#include <boost/graph/find_flow_cost.hpp>
#include <boost/graph/kruskal_min_spanning_tree.hpp>
#include <boost/graph/max_cardinality_matching.hpp>
#include <boost/graph/push_relabel_max_flow.hpp>
#include <boost/graph/successive_shortest_path_nonnegative_weights.hpp>
#include <memory>
#include <random>
#include <vector>

#include "graphstore.h"
#include "graphtest_support.h"

using namespace suite;

namespace {

using Traits = boost::adjacency_list_traits<boost::vecS, boost::vecS, boost::directedS>;
using FlowGraph = boost::adjacency_list<
    boost::vecS, boost::vecS, boost::directedS, boost::no_property,
    boost::property<boost::edge_capacity_t, long,
                    boost::property<boost::edge_residual_capacity_t, long,
                                    boost::property<boost::edge_reverse_t, Traits::edge_descriptor,
                                                    boost::property<boost::edge_weight_t, long>>>>>;

// The flow value and the total cost of Boost's cheapest maximum flow.
struct BoostFlow {
  long flow = 0;
  long cost = 0;
};

// Maximum flow and the cost of the cheapest maximum flow, by Boost.
BoostFlow BoostMaxFlow(const T_GRAPHE_LISTE& g, const TARCCOST& C, const TARCCOST& W, NODE s,
                       NODE t) {
  // Store nodes 1..n are used directly as vertices, so vertex 0 exists but has no edges.
  FlowGraph fg(g.GraphOrder() + 1);
  auto cap = boost::get(boost::edge_capacity, fg);
  auto rev = boost::get(boost::edge_reverse, fg);
  auto weight = boost::get(boost::edge_weight, fg);
  // Each arc k becomes an edge with capacity C[k] and cost W[k], plus a reverse edge with capacity
  // 0 and cost -W[k]. The two are linked through edge_reverse, as both Boost flow algorithms need.
  // Parallel arcs each get a pair of their own.
  for (NODE x = 1; x <= g.GraphOrder(); ++x) {
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
      const auto e = boost::add_edge(x, g.Lire_SUCC(k), fg).first;
      const auto r = boost::add_edge(g.Lire_SUCC(k), x, fg).first;
      cap[e] = C[k];
      cap[r] = 0;
      weight[e] = W[k];
      weight[r] = -W[k];
      rev[e] = r;
      rev[r] = e;
    }
  }
  BoostFlow out;
  // push_relabel gives the maximum flow value. Successive shortest paths then rebuild a cheapest
  // maximum flow in the same residual capacities; it needs the nonnegative costs drawn from 0..50.
  // find_flow_cost prices that flow.
  out.flow = boost::push_relabel_max_flow(fg, s, t);
  boost::successive_shortest_path_nonnegative_weights(fg, s, t);
  out.cost = boost::find_flow_cost(fg);
  return out;
}

// Costs drawn apart from the store's generator, one per arc.
void RandomValues(TARCCOST& a, ARCNUM m, int lo, int hi, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  for (ARCNUM k = 1; k <= m; ++k) a[k] = d(gen);
}

}  // namespace

TEST(FlowsAgainstBoost, MaximumFlowsAndTheirCheapestCost) {
  int compared = 0;
  for (int seed = 1; seed <= 150; ++seed) {
    // For seed 1, n = 5 + 37 = 42. The density is 0.3 below 30 nodes and 6 / n from there on, so
    // larger graphs stay sparse.
    const NODE n = static_cast<NODE>(5 + (seed * 37) % 196);
    const double p = n < 30 ? 0.3 : 6.0 / n;
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    auto C = std::make_unique<TARCCOST>();
    auto W = std::make_unique<TARCCOST>();
    auto PHI = std::make_unique<TARCCOST>();
    g->RandGraph(n, 0, false, true, false, C.get(), 1, 1000, p, seed, false);
    RandomValues(*W, g->Lire_M(), 0, 50, static_cast<uint32_t>(seed));
    const NODE s = 1, t = n;
    const BoostFlow expected = BoostMaxFlow(*g, *C, *W, s, t);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " nodes");
    // -1 can never equal Boost's flow value, so a method that leaves F untouched fails the
    // comparison.
    int32_t F = -1;
    // Fulkerson, Scaling and Ahuja must each reach Boost's value. CheckFlow is called on each
    // resulting PHI before the next method overwrites it.
    g->Fulkerson(*C, s, t, F, *PHI);
    EXPECT_EQ(F, expected.flow);
    g->CheckFlow(*C, s, t, F, *PHI);
    g->Scaling(*C, s, t, F, *PHI);
    EXPECT_EQ(F, expected.flow);
    g->CheckFlow(*C, s, t, F, *PHI);
    g->Ahuja(*C, s, t, F, *PHI);
    EXPECT_EQ(F, expected.flow);
    g->CheckFlow(*C, s, t, F, *PHI);
    int32_t K = -1;
    // Busacker is asked for exactly Boost's maximum flow value, so its cost K can be compared with
    // the cheapest maximum flow.
    g->Busacker(*C, *W, s, t, static_cast<int32_t>(expected.flow), F, K, *PHI);
    EXPECT_EQ(F, expected.flow);
    EXPECT_EQ(K, expected.cost);
    g->CheckFlow(*C, s, t, F, *PHI);
    if (expected.flow > 0) ++compared;
  }
  // More than 50 of the 150 seeds must give a positive flow, so the comparisons are not all about
  // empty flows.
  EXPECT_GT(compared, 50);
}

TEST(TreesAgainstBoost, KruskalAndPrimWeights) {
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, long>>;
  int connected = 0;
  for (int seed = 1; seed <= 150; ++seed) {
    const NODE n = static_cast<NODE>(5 + (seed * 53) % 196);
    const double p = n < 30 ? 0.35 : 8.0 / n;
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    auto W = std::make_unique<TARCCOST>();
    g->RandGraph(n, 0, true, true, false, W.get(), -100, 1000, p, seed, false);
    // Vertex 0 is isolated and a spanning forest gives it no edge, so the weight and edge count
    // are unaffected. Only arcs to a larger node are added.
    Graph bg(n + 1);
    for (NODE x = 1; x <= n; ++x)
      for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(x + 1); ++k)
        if (g->Lire_SUCC(k) > x) boost::add_edge(x, g->Lire_SUCC(k), (*W)[k], bg);
    std::vector<boost::graph_traits<Graph>::edge_descriptor> tree;
    boost::kruskal_minimum_spanning_tree(bg, std::back_inserter(tree));
    long weight = 0;
    for (const auto& e : tree) weight += boost::get(boost::edge_weight, bg, e);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " nodes");
    TNODEINFO N1, N2;
    int32_t WEIGHT = 0;
    NODE NEDGE = 0;
    g->Kruskal(*W, WEIGHT, NEDGE, N1, N2);
    EXPECT_EQ(WEIGHT, weight);
    EXPECT_EQ(NEDGE, tree.size());
    // Kruskal yields a forest on a disconnected graph. Prim runs only when n - 1 edges show the
    // graph is connected.
    if (NEDGE + 1 == n) {
      ++connected;
      g->Prim(*W, WEIGHT, NEDGE, N1, N2);
      EXPECT_EQ(WEIGHT, weight);
      EXPECT_EQ(NEDGE, n - 1);
    }
  }
  EXPECT_GT(connected, 50);
}

TEST(MatchingAgainstBoost, BipartiteCardinality) {
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
  for (int seed = 1; seed <= 150; ++seed) {
    // For seed 1, nx = 32 and ny = 19. Every third seed uses the dense setting 0.5.
    const NODE nx = static_cast<NODE>(3 + (seed * 29) % 100);
    const NODE ny = static_cast<NODE>(2 + (seed * 17) % 100);
    const double p = seed % 3 == 0 ? 0.5 : 2.0 / (nx + ny);
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    g->RandGraph(nx, ny, true, true, false, nullptr, 1, 1, p, seed, false);
    Graph bg(nx + ny + 1);
    // Only arcs that leave the nx left nodes are added. On a bipartite graph, Edmonds' general
    // matching has the same size as a bipartite one.
    for (NODE x = 1; x <= nx; ++x)
      for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(x + 1); ++k) boost::add_edge(x, g->Lire_SUCC(k), bg);
    std::vector<boost::graph_traits<Graph>::vertex_descriptor> mate(nx + ny + 1);
    boost::edmonds_maximum_cardinality_matching(bg, &mate[0]);
    SCOPED_TRACE("seed " + std::to_string(seed));
    NODE CARD = 0;
    TNODEINFO MATE;
    // 777 marks entries BipMatch never wrote, and 0 means unmatched. Each matched left node must
    // pair with a right node that points back, and there must be CARD such pairs.
    MATE.fill(777);
    g->BipMatch(CARD, MATE);
    EXPECT_EQ(CARD, boost::matching_size(bg, &mate[0]));
    NODE pairs = 0;
    for (NODE x = 1; x <= nx; ++x) {
      if (MATE[x] == 0) continue;
      ++pairs;
      EXPECT_GT(MATE[x], nx);
      EXPECT_EQ(MATE[MATE[x]], x);
    }
    EXPECT_EQ(pairs, CARD);
  }
}
