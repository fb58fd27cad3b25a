/*
 * Checks the store's bipartite matching, spanning tree and minimum arborescence methods on small
 * graphs traced by hand. It also runs them on generated graphs that push edge counts and costs
 * past 32767 and totals past 32 bits, and feeds them the inputs each method refuses. Stores come
 * from moltest::Directed or moltest::Undirected as a Net, whose g is the graph and whose A holds
 * the arc costs. Outputs are prefilled with Junk, and refusals read back through FailureText must
 * equal kPrefix followed by the method's message.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphstore.h"
#include "graphtest_support.h"
#include "netbuild_support.h"

using namespace suite;
using moltest::ArcSpec;
using moltest::FailureText;
using moltest::Junk;
using moltest::Net;

namespace {

// Every refusal message begins with this unit prefix.
const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

// A bipartite store: left nodes 1..nx, right nodes nx+1..nx+ny, arcs of the
// left nodes only (what BipMatch reads).
Net Bipartite(NODE nx, NODE ny, const std::vector<ArcSpec>& arcs) {
  return moltest::Directed(nx, arcs, ny);
}

// Pairs (a[i], b[i]) for i = 1..n, used to compare the edge lists of a spanning tree.
std::vector<std::pair<NODE, NODE>> Edges(const TNODEINFO& a, const TNODEINFO& b, NODE n) {
  std::vector<std::pair<NODE, NODE>> out;
  for (NODE i = 1; i <= n; ++i) out.push_back({a[i], b[i]});
  return out;
}

// Nine nodes and fourteen weighted edges; the minimum spanning tree has 8 edges with total weight
// 37.
const std::vector<ArcSpec> kNineNodes = {{1, 2, 4}, {1, 8, 8}, {2, 3, 8}, {2, 8, 11}, {3, 4, 7},
                                         {3, 6, 4}, {3, 9, 2}, {4, 5, 9}, {4, 6, 14}, {5, 6, 10},
                                         {6, 7, 2}, {7, 8, 1}, {7, 9, 6}, {8, 9, 7}};

}  // namespace

TEST(BipMatch, GreedyStartThenAugmentingPaths) {
  struct Case {
    NODE nx, ny;
    std::vector<ArcSpec> arcs;
    NODE card;
    std::vector<NODE> mate;  // nodes 1..nx+ny
  };
  // Mate lists the partner of each node 1..nx+ny, or 0 when the node is unmatched. In the third
  // case 1 and 2 take 5 and 6, which leaves 3 with no partner.
  const std::vector<Case> cases = {
      // Greedy 1-3, then one phase augments along 2-3-1-4.
      {2, 2, {{1, 3}, {1, 4}, {2, 3}}, 2, {4, 3, 2, 1}},
      // The greedy start is already perfect.
      {2, 2, {{1, 3}, {2, 4}}, 2, {3, 4, 1, 2}},
      // Three left nodes share two right nodes; 4 has its own.
      {4, 3, {{1, 5}, {1, 6}, {2, 5}, {2, 6}, {3, 5}, {3, 6}, {4, 7}}, 3, {5, 6, 0, 7, 1, 2, 4}},
      {2, 1, {}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Net net = Bipartite(c.nx, c.ny, c.arcs);
    TNODEINFO MATE;
    Junk(MATE);
    NODE CARD = 99;
    // CARD starts at 99 and MATE as junk, and both are overwritten. MATE entries 0 and 999 also
    // read 0, so the whole array is cleared, not just 1..nx+ny.
    net.g->BipMatch(CARD, MATE);
    EXPECT_EQ(CARD, c.card);
    for (size_t i = 0; i < c.mate.size(); ++i) EXPECT_EQ(MATE[i + 1], c.mate[i]) << "node " << i + 1;
    EXPECT_EQ(MATE[0], 0);
    EXPECT_EQ(MATE[999], 0);
  }
  Net plain = moltest::Directed(3, {{1, 2}});
  NODE CARD = 0;
  TNODEINFO MATE{};
  // A store without right nodes is refused.
  EXPECT_EQ(FailureText([&] { plain.g->BipMatch(CARD, MATE); }), kPrefix + "BipMatch: graphe non biparti");
}

TEST(SpanningTrees, KruskalAndPrimOnKnownGraphs) {
  TNODEINFO N1, N2;
  int32_t WEIGHT = 0;
  NODE NEDGE = 0;
  Net triangle = moltest::Undirected(3, {{1, 2, 1}, {2, 3, 2}, {1, 3, 3}});
  Junk(N1);
  Junk(N2);
  // Kruskal takes edges by rising cost: 1-2 (1), then 2-3 (2), while 1-3 (3) would close a cycle.
  // Entries past NEDGE keep the Junk value 777.
  triangle.g->Kruskal(*triangle.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(WEIGHT, 3);
  EXPECT_EQ(NEDGE, 2);
  EXPECT_EQ(Edges(N1, N2, NEDGE), (std::vector<std::pair<NODE, NODE>>{{1, 2}, {2, 3}}));
  EXPECT_EQ(N1[3], 777) << "beyond the tree untouched";
  // Prim grows from node 1 and lists each edge with the node it adds first, so the same tree reads
  // (2,1), (3,2).
  triangle.g->Prim(*triangle.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(WEIGHT, 3);
  EXPECT_EQ(Edges(N1, N2, NEDGE), (std::vector<std::pair<NODE, NODE>>{{2, 1}, {3, 2}}));

  Net nine = moltest::Undirected(9, kNineNodes);
  nine.g->Kruskal(*nine.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(WEIGHT, 37);
  EXPECT_EQ(NEDGE, 8);
  nine.g->Prim(*nine.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(WEIGHT, 37);
  EXPECT_EQ(NEDGE, 8);

  // Two components: Prim spans node 1's, Kruskal the forest.
  Net apart = moltest::Undirected(4, {{1, 2, 5}, {3, 4, 6}});
  apart.g->Prim(*apart.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(NEDGE, 1);
  EXPECT_EQ(WEIGHT, 5);
  apart.g->Kruskal(*apart.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(NEDGE, 2);
  EXPECT_EQ(WEIGHT, 11);
}

TEST(SpanningTrees, KruskalStopsWhenItsHeapIsEmpty) {
  TNODEINFO N1{}, N2{};
  int32_t WEIGHT = -1;
  NODE NEDGE = 99;
  // No edge at all: it used to take from an empty heap and never stop.
  Net none = moltest::Undirected(3, {});
  // With no edge at all, WEIGHT and NEDGE still come out 0 instead of keeping -1 and 99.
  none.g->Kruskal(*none.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(WEIGHT, 0);
  EXPECT_EQ(NEDGE, 0);
  // Loops never enter the heap, so M div 2 draws would overrun it.
  Net loops = moltest::Undirected(4, {{1, 1, 1}, {2, 2, 1}, {1, 2, 3}, {3, 3, 1}});
  // The loops 1-1, 2-2 and 3-3 are skipped; only 1-2, at cost 3, joins two nodes, and node 4 stays
  // alone.
  loops.g->Kruskal(*loops.A, WEIGHT, NEDGE, N1, N2);
  EXPECT_EQ(WEIGHT, 3);
  EXPECT_EQ(NEDGE, 1);
}

TEST(SpanningTrees, KruskalHandlesMoreThan32767Edges) {
  // A complete graph on 260 nodes has 33 670 edges.
  std::vector<ArcSpec> edges;
  for (NODE x = 1; x <= 260; ++x)
    for (NODE y = x + 1; y <= 260; ++y) edges.push_back({x, y, (x * 7 + y * 13) % 101 + (y == x + 1 ? 0 : 200)});
  Net net = moltest::Undirected(260, edges);
  TNODEINFO N1{}, N2{};
  int32_t WEIGHT = 0;
  NODE NEDGE = 0;
  net.g->Kruskal(*net.A, WEIGHT, NEDGE, N1, N2);
  int32_t prim = 0;
  NODE pedges = 0;
  net.g->Prim(*net.A, prim, pedges, N1, N2);
  EXPECT_EQ(NEDGE, 259);
  EXPECT_EQ(WEIGHT, prim);
}

TEST(SpanningTrees, WeightsBeyondThirtyTwoBitsAreRefused) {
  // Two edges of 2 000 000 000 total 4 000 000 000, above the int32_t maximum, so the total is
  // refused.
  Net net = moltest::Undirected(3, {{1, 2, 2000000000}, {2, 3, 2000000000}});
  TNODEINFO N1{}, N2{};
  int32_t WEIGHT = 0;
  NODE NEDGE = 0;
  EXPECT_EQ(FailureText([&] { net.g->Kruskal(*net.A, WEIGHT, NEDGE, N1, N2); }),
            kPrefix + "Kruskal: total hors limites");
  // Edmonds is checked the same way below the minimum, with two arcs of -2 000 000 000.
  Net arcs = moltest::Directed(3, {{1, 2, -2000000000}, {2, 3, -2000000000}});
  TNODEINFO PRED{};
  EXPECT_EQ(FailureText([&] { arcs.g->Edmonds(*arcs.A, 1, WEIGHT, PRED); }),
            kPrefix + "Edmonds: total hors limites");
}

TEST(SpanningTrees, DirectedStoresAreRefused) {
  Net net = moltest::Directed(2, {{1, 2, 1}});
  TNODEINFO N1{}, N2{};
  int32_t WEIGHT = 0;
  NODE NEDGE = 0;
  // Kruskal and Prim take only undirected stores.
  EXPECT_EQ(FailureText([&] { net.g->Kruskal(*net.A, WEIGHT, NEDGE, N1, N2); }),
            kPrefix + "Kruskal: graphe non simple");
  EXPECT_EQ(FailureText([&] { net.g->Prim(*net.A, WEIGHT, NEDGE, N1, N2); }),
            kPrefix + "Prim: graphe non simple");
}

TEST(Edmonds, KnownArborescences) {
  struct Case {
    const char* what;
    std::vector<ArcSpec> arcs;
    // By default the expected arborescence is 1->2 (5) and 2->3 (1), weight 6, so PRED[2] = 1 and
    // PRED[3] = 2.
    int32_t weight = 6;
    std::vector<NODE> pred = {1, 2};  // PRED[2], PRED[3]
  };
  const std::vector<Case> cases = {
      {"circuit 2-3", {{1, 2, 5}, {1, 3, 10}, {2, 3, 1}, {3, 2, 1}}},
      // A dearer parallel arc 1 -> 2 is not counted as well.
      {"parallel arc", {{1, 2, 5}, {1, 2, 9}, {1, 3, 10}, {2, 3, 1}, {3, 2, 1}}},
      {"parallel arc first", {{1, 2, 9}, {1, 2, 5}, {1, 3, 10}, {2, 3, 1}, {3, 2, 1}}},
      // An arc into the root is never chosen.
      {"arc into the root", {{1, 2, 5}, {1, 3, 10}, {2, 3, 1}, {3, 2, 1}, {2, 1, 1}}},
      // Arcs of cost 32767 and above are chosen like the others. Circuit 2-3
      // first; its reduced entering arc 1 -> 2 costs 32 766.
      {"32767 through a circuit", {{1, 2, 32767}, {2, 3, 1}, {3, 2, 1}}, 32768},
      {"32767 the only way in", {{1, 2, 32767}, {2, 3, 5}}, 32772},
      {"dearer still", {{1, 2, 40000}, {1, 3, 5}, {3, 2, 50000}}, 40005, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Net net = moltest::Directed(3, c.arcs);
    TNODEINFO PRED;
    Junk(PRED);
    int32_t WEIGHT = -1;
    net.g->Edmonds(*net.A, 1, WEIGHT, PRED);
    EXPECT_EQ(WEIGHT, c.weight);
    // The root's PRED entry reads 0 in every case.
    EXPECT_EQ(PRED[1], 0);
    EXPECT_EQ(PRED[2], c.pred[0]);
    EXPECT_EQ(PRED[3], c.pred[1]);
  }
}

TEST(Edmonds, Refusals) {
  Net net = moltest::Directed(3, {{1, 2, 5}, {2, 3, 1}, {3, 2, 32767}});
  TNODEINFO PRED{};
  int32_t WEIGHT = 0;
  // Roots outside 1..3 are refused.
  EXPECT_EQ(FailureText([&] { net.g->Edmonds(*net.A, 0, WEIGHT, PRED); }), kPrefix + "Edmonds: racine inconnue");
  EXPECT_EQ(FailureText([&] { net.g->Edmonds(*net.A, 4, WEIGHT, PRED); }), kPrefix + "Edmonds: racine inconnue");
  // No arc enters node 1: only the root 1 reaches it.
  EXPECT_EQ(FailureText([&] { net.g->Edmonds(*net.A, 3, WEIGHT, PRED); }),
            kPrefix + "Edmonds: noeud 1 inaccessible depuis la racine");
  EXPECT_EQ(FailureText([&] { net.g->Edmonds(*net.A, 2, WEIGHT, PRED); }),
            kPrefix + "Edmonds: noeud 1 inaccessible depuis la racine");

  // 600 nodes contracted one circuit at a time need 598 pseudo-nodes; only
  // 1000 - 601 = 399 numbers are left.
  const NODE n = 600;
  std::vector<ArcSpec> arcs = {{2, 3, 1}, {3, 2, 1}};
  // The cost-1000 arcs from node 1 reach every node, so only the room for pseudo-nodes can fail;
  // the cost-1 arcs 2<->3, k-1 -> k and k -> 2 keep closing new circuits.
  for (NODE k = 2; k <= n; ++k) arcs.push_back({1, k, 1000});
  for (NODE k = 4; k <= n; ++k) {
    arcs.push_back({static_cast<NODE>(k - 1), k, 1});
    arcs.push_back({k, 2, 1});
  }
  Net chain = moltest::Directed(n, arcs);
  EXPECT_EQ(FailureText([&] { chain.g->Edmonds(*chain.A, 1, WEIGHT, PRED); }),
            kPrefix + "Edmonds: place insuffisante pour pseudo-noeuds");
}
