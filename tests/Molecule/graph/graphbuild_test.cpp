// Whole-graph builders and checks: the undirected closure, the simplicity
// test, induced subgraphs and random graphs, with cross-checks against plain
// set and scan computations.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphlib_test_support.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "rng.h"

using namespace suite;
using moltest::ArcGroups;
using moltest::Expected;
using moltest::FailureText;
using moltest::JunkCosts;
using moltest::ListGraph;

namespace {

// Every failure the store raises begins with this unit prefix, so each expected message below is
// built as kPrefix plus the routine's own text.
const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

using Pair = std::pair<int, int>;

// ArcGroups gives one vector of heads per node, entry x standing for node x + 1; the pairs go into
// a multiset so that repeated arcs still count, and its size stays equal to M.
std::multiset<Pair> ArcMultiset(const T_GRAPHE_LISTE& g) {
  std::multiset<Pair> arcs;
  const auto groups = ArcGroups(g);
  for (size_t x = 0; x < groups.size(); ++x)
    for (NODE y : groups[x]) arcs.emplace(static_cast<int>(x + 1), y);
  return arcs;
}

// Repeats collapse here, so comparing this set's size with M shows whether any tail lists the same
// head twice.
std::set<Pair> ArcSet(const T_GRAPHE_LISTE& g) {
  const std::multiset<Pair> arcs = ArcMultiset(g);
  return std::set<Pair>(arcs.begin(), arcs.end());
}

// Tail of every arc number.
std::vector<int> Tails(const T_GRAPHE_LISTE& g) {
  // Sized M + 1 so that index k is arc number k; entry 0 stays 0. Each node x owns the arcs
  // HEAD(x) up to HEAD(x + 1) - 1.
  std::vector<int> tail(g.Lire_M() + 1, 0);
  for (int x = 1; x <= g.GraphOrder(); ++x)
    for (ARCNUM k = g.Lire_HEAD(static_cast<NODE>(x)); k < g.Lire_HEAD(static_cast<NODE>(x + 1));
         ++k)
      tail[k] = x;
  return tail;
}

// Checks the forward-star invariants of the store.
void ExpectWellFormed(const T_GRAPHE_LISTE& g) {
  // Together these three checks mean every arc 1..M belongs to exactly one node's range. The
  // ASSERT in the loop only leaves this helper, not the calling test.
  EXPECT_EQ(g.Lire_HEAD(1), 1u);
  for (int x = 1; x <= g.GraphOrder(); ++x)
    ASSERT_LE(g.Lire_HEAD(static_cast<NODE>(x)), g.Lire_HEAD(static_cast<NODE>(x + 1)));
  EXPECT_EQ(g.Lire_HEAD(static_cast<NODE>(g.GraphOrder() + 1)), g.Lire_M() + 1);
}

}  // namespace

// ------------------------------------------------------- MakeGraphSimple

TEST(GraphBuild, MakeGraphSimpleSmallCases) {
  // Node 1 -> 2 and node 2 -> 3 only: the closure adds each reverse, so two arcs become four.
  auto g = ListGraph({{2}, {3}, {}});
  g->MakeGraphSimple(nullptr, nullptr, nullptr);
  EXPECT_TRUE(g->Lire_SIMPLE());
  EXPECT_EQ(g->Lire_M(), 4u);
  // Each list in the reverse order of its pairs' slots.
  EXPECT_EQ(ArcGroups(*g), (std::vector<std::vector<NODE>>{{2}, {1, 3}, {2}}));
  ExpectWellFormed(*g);

  // Node 1 lists node 2 twice: a repeated arc is refused, not merged.
  g = ListGraph({{2, 2}, {}});
  EXPECT_EQ(FailureText([&] { g->MakeGraphSimple(nullptr, nullptr, nullptr); }),
            kPrefix + "MakeGraphSimple: arcs multiples detectes");

  // Partners of different costs: the pair met first in slot order is named.
  g = ListGraph({{2}, {1}});
  // Junk costs everywhere else, so any entry the routine fails to write shows up. The costs go in
  // the third array slot here; 5 against 6 on the two directions of a pair makes the costs
  // asymmetric.
  auto w = JunkCosts();
  (*w)[1] = 5;
  (*w)[2] = 6;
  EXPECT_EQ(FailureText([&] { g->MakeGraphSimple(nullptr, nullptr, w.get()); }),
            kPrefix + "MakeGraphSimple: asymetrie sur (2,1)");
  // Equal costs: the two arcs stay as they are.
  (*w)[2] = 5;
  // Now in the first slot, with equal costs on both directions, so the pair is accepted and kept.
  g->MakeGraphSimple(w.get(), nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*g), (std::vector<std::vector<NODE>>{{2}, {1}}));
  EXPECT_EQ((*w)[1], 5);
  EXPECT_EQ((*w)[2], 5);
  // The whole work array replaces the costs: nothing is left past M.
  EXPECT_EQ((*w)[3], 0);
  // Index MAXARCNUM + 1 is cleared as well, so the work array reaches past the last arc number.
  EXPECT_EQ((*w)[MAXARCNUM + 1], 0);

  // A loop disappears; the reverse arc takes its partner's costs in every array.
  g = ListGraph({{1, 3}, {1}, {}});
  // Arcs 1: 1 -> 1, 2: 1 -> 3, 3: 2 -> 1; w1 and w3 carry costs and the middle array is absent.
  auto w1 = JunkCosts();
  auto w3 = JunkCosts();
  (*w1)[1] = 11;  // the loop
  (*w1)[2] = 13;
  (*w1)[3] = 21;
  (*w3)[2] = -13;
  (*w3)[3] = -21;
  // The loop's cost of 11 appears nowhere afterwards; 1 -> 2 is added with the 21 of 2 -> 1, and 3
  // -> 1 with the 13 of 1 -> 3.
  g->MakeGraphSimple(w1.get(), nullptr, w3.get());
  EXPECT_EQ(ArcSet(*g), (std::set<Pair>{{1, 2}, {1, 3}, {2, 1}, {3, 1}}));
  EXPECT_EQ(g->GraphLoops(), 0);
  // Arc numbers change in the rebuild, so each arc is matched to its pair through its tail and
  // head, not through its old number.
  const auto tail = Tails(*g);
  for (ARCNUM k = 1; k <= g->Lire_M(); ++k) {
    const int other = tail[k] + g->Lire_SUCC(k) - 1;  // 2 for {1,2}, 3 for {1,3}
    EXPECT_EQ((*w1)[k], other == 2 ? 21 : 13) << k;
    EXPECT_EQ((*w3)[k], other == 2 ? -21 : -13) << k;
  }
  // The same arrays in the same slots must now pass the equal-cost test on every pair.
  EXPECT_TRUE(g->GraphIsSimple(w1.get(), nullptr, w3.get()));
}

TEST(GraphBuild, MakeGraphSimpleHandlesAPairInSlotZero) {
  // Hash(85, 108) = 0: the only arc of this graph is filed in slot 0.
  std::vector<std::vector<NODE>> arcs(108);
  // ListGraph's entry i is node i + 1, so this is the arc 85 -> 108 in a graph of 108 nodes.
  arcs[84] = {108};
  auto g = ListGraph(arcs);
  auto w = JunkCosts();
  (*w)[1] = 42;
  g->MakeGraphSimple(w.get(), nullptr, nullptr);
  // The single arc and its new reverse, both with cost 42.
  EXPECT_EQ(g->Lire_M(), 2u);
  EXPECT_EQ(ArcSet(*g), (std::set<Pair>{{85, 108}, {108, 85}}));
  EXPECT_EQ((*w)[1], 42);
  EXPECT_EQ((*w)[2], 42);
  ExpectWellFormed(*g);
  EXPECT_TRUE(g->GraphIsSimple(w.get(), nullptr, nullptr));
}

TEST(GraphBuild, MakeGraphSimpleOfThePetersenArcs) {
  const Expected expected;
  // The 15 edges, each given once.
  auto g = ListGraph({{2, 6}, {3, 7}, {4, 8}, {5, 9}, {1, 10}, {8}, {9}, {10}, {6}, {7}});
  // Each edge is given in one direction only, so the reverses are missing and the graph is not
  // simple.
  EXPECT_FALSE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  g->MakeGraphSimple(nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), static_cast<ARCNUM>(expected.Value("petersen_arcs")));
  EXPECT_EQ(g->MaxOutDeg(), expected.Value("petersen_max_degree"));
  std::set<Pair> want;
  // Each expected line is a node followed by its neighbours; each (node, neighbour) becomes one
  // wanted arc.
  for (const auto& line : expected.Lines("petersen_neighbours"))
    for (size_t i = 1; i < line.size(); ++i) want.emplace(line[0], line[i]);
  EXPECT_EQ(ArcSet(*g), want);
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
}

TEST(GraphBuild, MakeGraphSimpleRefusesMoreArcsThanTheStoreHolds) {
  // 74 775 one-way arcs would become 149 550.
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->RandGraph(999, 0, false, true, true, nullptr, 0, 0, 0.15, 8, false);
  // Above 49 950, half the capacity of 99 900, so doubling every arc must overflow the store.
  EXPECT_GT(g->Lire_M(), 49950u);
  EXPECT_EQ(FailureText([&] { g->MakeGraphSimple(nullptr, nullptr, nullptr); }),
            kPrefix + "MakeGraphSimple: plus de 99900 arcs");
}

// --------------------------------------------------------- GraphIsSimple

TEST(GraphBuild, GraphIsSimpleCases) {
  // The arcs are lists of heads per node. Costs are by arc number and fill w from index 1; an
  // empty list passes no array, so costs play no part in that case.
  struct Case {
    std::vector<std::vector<NODE>> arcs;
    std::vector<int32_t> costs;  // by arc number, empty for none
    bool simple;
  };
  const Case cases[] = {
      {{{2}, {1}}, {}, true},
      {{{2}, {}}, {}, false},                     // odd M
      {{{2, 3}, {}, {}}, {}, false},              // no reverses
      {{{1, 2}, {1}}, {}, false},                 // a loop
      {{{2, 3}, {1}, {1}}, {4, 5, 4, 5}, true},   // equal costs
      {{{2, 3}, {1}, {1}}, {4, 5, 4, 6}, false},  // 1-3 and 3-1 differ
      {{{}, {}}, {}, true},                       // no arcs
  };
  for (const Case& c : cases) {
    auto g = ListGraph(c.arcs);
    auto w = JunkCosts();
    for (size_t k = 0; k < c.costs.size(); ++k) (*w)[k + 1] = c.costs[k];
    EXPECT_EQ(g->GraphIsSimple(c.costs.empty() ? nullptr : w.get(), nullptr, nullptr), c.simple);
  }
  // Repeated arcs in both directions: the test raises a failure instead of returning false.
  auto g = ListGraph({{2, 2}, {1, 1}});
  EXPECT_EQ(FailureText([&] { g->GraphIsSimple(nullptr, nullptr, nullptr); }),
            kPrefix + "GraphIsSimple: arcs multiples detectes");
}

TEST(GraphBuild, ChecksLeaveTheGeneratorWhereItWas) {
  // The shared generator and a local mt19937 get the same seed. Each later pair of draws must
  // agree, which shows that nothing in between consumed a value.
  ResetRng(99);
  std::mt19937 reference(99);
  auto g = ListGraph({{2, 3}, {3}, {}});
  EXPECT_EQ(Rng()(), reference());
  EXPECT_FALSE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  EXPECT_EQ(Rng()(), reference());
  g->MakeGraphSimple(nullptr, nullptr, nullptr);
  EXPECT_EQ(Rng()(), reference());
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  // RandomReal scales one 32-bit draw by 2^-32 into [0, 1).
  EXPECT_EQ(RandomReal(), reference() * (1.0 / 4294967296.0));
}

// --------------------------------------------------------------- SubGraph

TEST(GraphBuild, SubGraphOfATriangle) {
  auto g = ListGraph({{2, 3}, {1, 3}, {1, 2}});
  g->Ecrire_SIMPLE(true);
  auto w1 = JunkCosts(0);
  // Triangle arcs in order: 1 -> 2, 1 -> 3, 2 -> 1, 2 -> 3, 3 -> 1, 3 -> 2, costing 10, 20 ... 60.
  for (ARCNUM k = 1; k <= 6; ++k) (*w1)[k] = static_cast<int32_t>(10 * k);
  auto ws1 = JunkCosts();
  auto ws2 = JunkCosts();
  TNODEINFO list;
  list.fill(777);
  // List 3, 1, 3 (duplicate included, 777 past it) selects the distinct nodes {1, 3}, which become
  // sub-nodes 1 and 2.
  list[1] = 3;
  list[2] = 1;
  list[3] = 3;
  // w1 feeds ws1, and ws2 is the second output slot; with no second input it must keep its junk.
  auto sub = g->SubGraph(list, 3, w1.get(), nullptr, nullptr, ws1.get(), ws2.get(), nullptr);
  EXPECT_EQ(sub->Lire_NX(), 2);
  EXPECT_EQ(sub->Lire_NY(), 0);
  EXPECT_TRUE(sub->Lire_SIMPLE());
  EXPECT_EQ(ArcGroups(*sub), (std::vector<std::vector<NODE>>{{2}, {1}}));
  EXPECT_EQ((*ws1)[1], 20);  // arc 1 -> 3 of the triangle
  EXPECT_EQ((*ws1)[2], 50);  // arc 3 -> 1
  EXPECT_EQ((*ws1)[3], -999);
  EXPECT_EQ((*ws2)[1], -999);  // no W2 given: untouched
  EXPECT_EQ(list[1], 3);       // the caller's list is not sorted in place
  ExpectWellFormed(*sub);

  // Entries outside the graph are refused.
  list[2] = 4;
  // An entry outside 1..order is named by its position and value.
  EXPECT_EQ(FailureText([&] {
              g->SubGraph(list, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }),
            kPrefix + "SubGraph: L[2]=4 hors de 1..3");
  list[2] = 0;
  EXPECT_EQ(FailureText([&] {
              g->SubGraph(list, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }),
            kPrefix + "SubGraph: L[2]=0 hors de 1..3");
  EXPECT_EQ(FailureText([&] {
              // 1001 entries exceed the node array, whatever the entries hold.
              g->SubGraph(list, 1001, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }),
            kPrefix + "SubGraph: SZE=1001 hors du tableau");
  // No node: an empty graph.
  auto none = g->SubGraph(list, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Zero nodes still give a well-formed store: HEAD(1) = 1 and no arcs.
  EXPECT_EQ(none->Lire_NX(), 0);
  EXPECT_EQ(none->Lire_M(), 0u);
  EXPECT_EQ(none->Lire_HEAD(1), 1u);

  const Expected expected;
  auto petersen = ListGraph({{2, 5, 6},
                             {1, 3, 7},
                             {2, 4, 8},
                             {3, 5, 9},
                             {1, 4, 10},
                             {1, 8, 9},
                             {2, 9, 10},
                             {3, 6, 10},
                             {4, 6, 7},
                             {5, 7, 8}});
  // The list 6, 5, 4, 3, 2, 1 selects nodes 1..6, the outer five plus node 6.
  for (int i = 1; i <= 6; ++i) list[i] = static_cast<NODE>(7 - i);
  auto outer = petersen->SubGraph(list, 6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Each induced edge is stored both ways, so the arcs are twice the expected edge count.
  EXPECT_EQ(outer->Lire_M(), 2u * static_cast<ARCNUM>(expected.Value("petersen_sub_outer6_edges")));
}

TEST(GraphBuild, TriInsertionIsAStableSortOfOneToN) {
  TNODEINFO a;
  a.fill(9);
  const std::vector<NODE> values = {5, 1, 4, 1, 1000, 0, 3};
  for (size_t i = 0; i < values.size(); ++i) a[i + 1] = values[i];
  // Index 0 lies outside the sorted range 1..N and must keep 500; a[8] = 9 past N must stay as
  // well.
  a[0] = 500;
  T_GRAPHE_LISTE::TriInsertion(a, static_cast<NODE>(values.size()));
  EXPECT_EQ(std::vector<NODE>(a.begin(), a.begin() + 9),
            (std::vector<NODE>{500, 0, 1, 1, 3, 4, 5, 1000, 9}));
  // N = 0 sorts nothing: a[1] keeps the 0 placed there by the first sort.
  T_GRAPHE_LISTE::TriInsertion(a, 0);
  EXPECT_EQ(a[1], 0);
}

TEST(GraphBuild, SubGraphAgreesWithANaiveInducedSubgraph) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 4; ++trial) {
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    auto w = JunkCosts();
    // Node counts 250, 499, 748, 997 with seeds 20..23 and costs in -99..99; directed, loops
    // allowed.
    g->RandGraph(static_cast<NODE>(250 + 249 * trial), 0, false, false, false, w.get(), -99, 99,
                 trial == 3 ? 0.09 : 0.05, trial + 20, false);
    const int order = g->GraphOrder();
    TNODEINFO list{};
    // From 1 to 999 random entries, repeats allowed, as SubGraph must remove them.
    const int size = 1 + static_cast<int>(gen() % 999);
    for (int i = 1; i <= size; ++i) list[i] = static_cast<NODE>(1 + gen() % order);
    auto ws = JunkCosts();
    auto sub = g->SubGraph(list, static_cast<NODE>(size), w.get(), nullptr, nullptr, ws.get(),
                           nullptr, nullptr);
    // Naive: sorted distinct nodes, then every arc with both ends among them,
    // found by a linear search.
    std::vector<int> nodes(list.begin() + 1, list.begin() + 1 + size);
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    ASSERT_EQ(sub->Lire_NX(), nodes.size());
    std::vector<std::pair<Pair, int32_t>> want;
    // Sub-node numbers are positions in the sorted distinct list, plus one. Arcs are gathered by
    // sub-tail, then in the original arc order, so comparing the vectors also checks the order of
    // the arcs and their costs.
    for (size_t i = 0; i < nodes.size(); ++i)
      for (ARCNUM a = g->Lire_HEAD(static_cast<NODE>(nodes[i]));
           a < g->Lire_HEAD(static_cast<NODE>(nodes[i] + 1)); ++a) {
        auto it = std::find(nodes.begin(), nodes.end(), g->Lire_SUCC(a));
        if (it != nodes.end())
          want.push_back(
              {{static_cast<int>(i + 1), static_cast<int>(it - nodes.begin() + 1)}, (*w)[a]});
      }
    std::vector<std::pair<Pair, int32_t>> got;
    const auto tail = Tails(*sub);
    for (ARCNUM k = 1; k <= sub->Lire_M(); ++k)
      got.push_back({{tail[k], sub->Lire_SUCC(k)}, (*ws)[k]});
    EXPECT_EQ(got, want) << "trial " << trial;
    // ws past the new M keeps its junk: only the sub-graph's arcs are written.
    EXPECT_EQ((*ws)[sub->Lire_M() + 1], -999);
    ExpectWellFormed(*sub);
  }
}

// --------------------------------------------------------------- RandGraph

TEST(GraphBuild, RandGraphRefusesBadArgumentsBeforeTouchingTheGraph) {
  struct Case {
    NODE nx, ny;
    bool simple, loopless, layered;
    double p;
    int32_t cmin, cmax;
    const char* message;
  };
  const Case cases[] = {
      {5, 2, false, true, false, 0.5, 1, 9, "RandGraph: graphe biparti mais oriente"},
      {5, 0, true, true, true, 0.5, 1, 9, "RandGraph: graphe en couches mais non orient\x82"},
      {5, 0, false, false, true, 0.5, 1, 9, "RandGraph: graphe en couches avec boucles permises"},
      {5, 0, true, false, false, 0.5, 1, 9, "RandGraph: graphe simple avec boucles permises"},
      {5, 0, false, true, false, 0.0, 1, 9, "RandGraph: probabilit\x82 invalide"},
      {5, 0, false, true, false, 1.01, 1, 9, "RandGraph: probabilit\x82 invalide"},
      {5, 0, false, true, false, 0.5, 9, 1, "RandGraph: intervalle [CMin,CMax] invalide"},
      {900, 100, true, true, false, 0.5, 1, 9, "RandGraph: NX+NY=1000 depasse 999"},
  };
  for (const Case& c : cases) {
    auto g = ListGraph({{2}, {1}});
    EXPECT_EQ(FailureText([&] {
                g->RandGraph(c.nx, c.ny, c.simple, c.loopless, c.layered, nullptr, c.cmin, c.cmax,
                             c.p, 1, false);
              }),
              kPrefix + c.message);
    // The prior two-node graph is still intact after each refusal, so each check happens before
    // any write.
    EXPECT_EQ(g->Lire_NX(), 2);
    EXPECT_EQ(g->Lire_M(), 2u);
  }
}

TEST(GraphBuild, RandGraphSparseArcCounts) {
  struct Case {
    NODE nx, ny;
    bool simple, loopless, layered;
    double p;
    ARCNUM m;
  };
  const Case cases[] = {
      {100, 0, true, true, false, 0.05, 496},   // 248 drawn, then their reverses
      {100, 0, false, true, true, 0.05, 248},   // layered: 247.5 to the even neighbour
      {100, 0, false, true, false, 0.05, 495},  // loopless
      {100, 0, false, false, false, 0.05, 500},
      {60, 40, true, true, false, 0.1, 480},  // 240 bipartite, then reversed
      {100, 1, true, true, false, 0.5, 100},  // 50 tails, one possible head each
  };
  // Each count is the number of candidate pairs times p, the same for every seed, a negative seed
  // included: 100 nodes loopless directed gives 9 900 × 0.05 = 495, with loops 10 000 × 0.05 =
  // 500, bipartite 60 × 40 × 0.1 = 240.
  for (const Case& c : cases) {
    for (int32_t seed : {1, 2, 3, -7}) {
      auto g = std::make_unique<T_GRAPHE_LISTE>();
      auto w = JunkCosts();
      g->RandGraph(c.nx, c.ny, c.simple, c.loopless, c.layered, w.get(), -5, 5, c.p, seed, false);
      ASSERT_EQ(g->Lire_M(), c.m) << c.nx << "," << c.ny << " p=" << c.p << " seed " << seed;
      ExpectWellFormed(*g);
      EXPECT_EQ(g->Lire_SIMPLE(), c.simple);
      const auto tail = Tails(*g);
      // A set as large as M means no tail repeats a head.
      EXPECT_EQ(ArcSet(*g).size(), g->Lire_M());  // distinct heads per tail
      for (ARCNUM k = 1; k <= g->Lire_M(); ++k) {
        const int x = tail[k], y = g->Lire_SUCC(k);
        if (c.loopless) {
          ASSERT_NE(x, y);
        }
        if (c.layered) {
          ASSERT_LT(x, y);
        }
        if (c.ny > 0) {
          // Bipartite: exactly one end of each arc lies among the first nx nodes.
          ASSERT_NE(x <= c.nx, y <= c.nx);
        }
        ASSERT_GE((*w)[k], -5);
        ASSERT_LE((*w)[k], 5);
      }
      if (c.simple) {
        EXPECT_TRUE(g->GraphIsSimple(w.get(), nullptr, nullptr));
      }
      if (c.ny == 1) {
        // With a single Y node every tail has at most one possible head.
        for (NODE x = 1; x <= c.nx; ++x) ASSERT_LE(g->OutDeg(x), 1);
      }
    }
  }
}

TEST(GraphBuild, RandGraphDenseDrawOrderAndSeeds) {
  // Dense (10 nodes): one real per candidate pair, then one integer per arc.
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  std::mt19937 reference(31);
  std::vector<std::vector<NODE>> want(10);
  int arcs = 0;
  // The reference repeats the draws: every ordered pair in row order, loops included, keeps an arc
  // when its real is below 0.3.
  for (int x = 1; x <= 10; ++x)
    for (int y = 1; y <= 10; ++y)
      if (reference() * (1.0 / 4294967296.0) < 0.3) {
        want[x - 1].push_back(static_cast<NODE>(y));
        ++arcs;
      }
  std::vector<int32_t> costs;
  for (int k = 0; k < arcs; ++k)
    costs.push_back(static_cast<int32_t>(100 + ((uint64_t{reference()} * 11) >> 32)));
  auto w = JunkCosts();
  g->RandGraph(10, 0, false, false, false, w.get(), 100, 110, 0.3, 31, false);
  EXPECT_EQ(ArcGroups(*g), want);
  EXPECT_EQ(std::vector<int32_t>(w->begin() + 1, w->begin() + 1 + arcs), costs);
  EXPECT_EQ((*w)[arcs + 1], -999);
  // After the costs the generator is where the reference is, so no extra value was drawn.
  EXPECT_EQ(Rng()(), reference());

  // The same seed, the same graph; a negative seed is its two's complement.
  auto h = std::make_unique<T_GRAPHE_LISTE>();
  h->RandGraph(10, 0, false, false, false, nullptr, 100, 110, 0.3, 31, false);
  EXPECT_EQ(ArcGroups(*h), want);
  h->RandGraph(10, 0, false, false, false, nullptr, 0, 0, 0.5, -2, false);
  // Ten nodes with loops give 100 candidate pairs, so 100 reals are drawn; with W absent no costs
  // are drawn.
  reference.seed(0xFFFFFFFEu);
  reference.discard(100);
  EXPECT_EQ(Rng()(), reference());

  // The widest cost range.
  h->RandGraph(40, 0, false, false, false, w.get(), INT32_MIN, INT32_MAX, 0.5, 3, false);
  int negative = 0;
  for (ARCNUM k = 1; k <= h->Lire_M(); ++k) negative += (*w)[k] < 0;
  // On the full int32 range about half the costs are negative; a third to two thirds allows for
  // chance.
  EXPECT_GT(negative, static_cast<int>(h->Lire_M()) / 3);
  EXPECT_LT(negative, 2 * static_cast<int>(h->Lire_M()) / 3);

  // Families of the dense method.
  h->RandGraph(30, 0, false, true, true, nullptr, 0, 0, 0.6, 4, false);
  for (const Pair& a : ArcSet(*h)) EXPECT_LT(a.first, a.second);
  h->RandGraph(20, 25, true, true, false, nullptr, 0, 0, 0.6, 4, false);
  EXPECT_TRUE(h->GraphIsSimple(nullptr, nullptr, nullptr));
  for (const Pair& a : ArcSet(*h)) EXPECT_NE(a.first <= 20, a.second <= 20);
  ExpectWellFormed(*h);

  // A dense graph past the store's capacity is refused, part way: the store
  // keeps the nodes asked for and no arc (none of the graph held before, none
  // of the arcs drawn, whose costs were never drawn).
  h->RandGraph(999, 0, false, false, false, nullptr, 0, 0, 0.05, 4, false);
  ASSERT_GT(h->Lire_M(), 40000u);
  EXPECT_EQ(
      FailureText([&] { h->RandGraph(999, 0, false, false, false, nullptr, 0, 0, 1.0, 4, false); }),
      kPrefix + "RandGraph: plus de 99900 arcs");
  ExpectWellFormed(*h);
  EXPECT_EQ(h->Lire_NX(), 999);
  EXPECT_EQ(h->Lire_M(), 0u);
  EXPECT_EQ(h->MaxOutArcs(), 0u);
}

TEST(GraphBuild, ClosureAndTestAgreeWithPairSets) {
  struct Case {
    NODE nx;
    bool layered;
    double p;
  };
  // Up to 999 nodes and 89 730 arcs after the closure.
  const Case cases[] = {
      {60, false, 0.2}, {300, false, 0.04}, {999, true, 0.09}, {999, false, 0.02}};
  int seed = 40;
  for (const Case& c : cases) {
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    // Loops are allowed exactly when the case is not layered, since the loopless flag follows the
    // layered flag; seeds run 40..43.
    g->RandGraph(c.nx, 0, false, c.layered, c.layered, nullptr, 0, 0, c.p, seed++, false);
    // Costs equal on both directions of a pair, so that partners agree.
    auto w = JunkCosts();
    // Symmetric in its ends: cost(3, 7) = cost(7, 3) = 3007.
    auto cost = [](int x, int y) { return std::min(x, y) * 1000 + std::max(x, y); };
    const auto tail = Tails(*g);
    std::set<Pair> closure;
    bool simple_before = true;
    for (ARCNUM k = 1; k <= g->Lire_M(); ++k) {
      const int x = tail[k], y = g->Lire_SUCC(k);
      (*w)[k] = cost(x, y);
      if (x == y) {
        simple_before = false;
        continue;
      }
      closure.emplace(x, y);
      closure.emplace(y, x);
    }
    // Any duplicate arc, or any arc lacking its reverse, makes the set of both directions differ
    // in size from M.
    if (closure.size() != g->Lire_M()) simple_before = false;
    EXPECT_EQ(g->GraphIsSimple(w.get(), nullptr, nullptr), simple_before);
    g->MakeGraphSimple(w.get(), nullptr, nullptr);
    // The multiset must be as large as the set, so the closure leaves no repeated arc.
    ASSERT_EQ(ArcMultiset(*g).size(), closure.size());
    EXPECT_EQ(ArcSet(*g), closure) << "nx " << c.nx;
    ExpectWellFormed(*g);
    const auto new_tail = Tails(*g);
    for (ARCNUM k = 1; k <= g->Lire_M(); ++k)
      ASSERT_EQ((*w)[k], cost(new_tail[k], g->Lire_SUCC(k))) << k;
    EXPECT_TRUE(g->GraphIsSimple(w.get(), nullptr, nullptr));
    // One arc less leaves its partner alone; one cost changed breaks a pair.
    if (g->Lire_M() >= 2) {
      (*w)[1] += 1;
      EXPECT_FALSE(g->GraphIsSimple(w.get(), nullptr, nullptr));
      (*w)[1] -= 1;
    }
  }
}

TEST(GraphBuild, TriInsertionRefusesMoreEntriesThanTheArray) {
  TNODEINFO a{};
  // 1001 exceeds the node array; the refusal comes before any entry is touched.
  EXPECT_EQ(FailureText([&] { T_GRAPHE_LISTE::TriInsertion(a, 1001); }),
            kPrefix + "TriInsertion: N=1001 hors du tableau");
}
