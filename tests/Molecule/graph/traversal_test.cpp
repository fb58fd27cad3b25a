/*
 * Checks the graph store's traversal methods on small graphs traced by hand and on a few larger
 * generated ones: breadth and depth first numbering, the shortest-path arc list, enumeration of
 * elementary paths, plain and strong components, two-colouring, reversed adjacency, circuits and
 * layers, and unpacking to a cost matrix. Each test builds a store with Build or BuildUndirected
 * and fills the output arrays with Junk, so any entry a method leaves alone reads 77. It then
 * calls the method and compares the leading entries through Head or Row. Refusals are read back as
 * text through moltest::FailureText, and most are matched word for word.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "graphtest_support.h"
#include "paths_support.h"
#include "rng.h"

using namespace suite;
using namespace pathtest;
using V = std::vector<int64_t>;

namespace {

// Petersen graph on nodes 1..10: the outer cycle 1-2-3-4-5, spokes from i to i+5, and an inner
// pentagram joining i+6 to (i+2)%5+6 (6-8, 7-9, 8-10, 9-6, 10-7). It holds 5-cycles, so it cannot
// be two-coloured.
std::vector<Arc> PetersenEdges() {
  std::vector<Arc> e;
  for (NODE i = 0; i < 5; ++i) {
    e.push_back({static_cast<NODE>(i + 1), static_cast<NODE>((i + 1) % 5 + 1), 1});
    e.push_back({static_cast<NODE>(i + 1), static_cast<NODE>(i + 6), 1});
    e.push_back({static_cast<NODE>(i + 6), static_cast<NODE>((i + 2) % 5 + 6), 1});
  }
  return e;
}

// Cube graph: node v+1 for each 3-bit v, joined to each node that differs from it in one bit. Each
// edge is emitted once, from the end whose bit is clear, so there are 12 in all; nodes with an
// even and with an odd count of set bits form the two colour classes.
std::vector<Arc> CubeEdges() {
  std::vector<Arc> e;
  for (NODE v = 0; v < 8; ++v)
    for (NODE bit = 1; bit < 8; bit <<= 1)
      if ((v & bit) == 0) e.push_back({static_cast<NODE>(v + 1), static_cast<NODE>((v | bit) + 1), 1});
  return e;
}

}  // namespace

TEST(Traversal, BreadthAndDepthFirstSearch) {
  TNODEINFO num, father;
  // Node 1 has no arc, so only node 1 is reached. The start gets number 1 and is its own father,
  // every unreached node gets 0 in both arrays, and entry 4, past the node count, keeps the Junk
  // value 77.
  auto isolated = Build(3, {{2, 3, 1}});
  Junk(num);
  Junk(father);
  isolated->BFS(1, num, father);
  EXPECT_EQ(Head(num, 3), (V{1, 0, 0}));
  EXPECT_EQ(Head(father, 3), (V{1, 0, 0}));
  EXPECT_EQ(num[4], 77);

  auto path = Build(3, {{1, 2, 1}, {2, 3, 1}});
  Junk(num);
  Junk(father);
  // Along the path 1-2-3, depth first numbers each node in turn and records the node it came from.
  path->DFS(1, num, father);
  EXPECT_EQ(Head(num, 3), (V{1, 2, 3}));
  EXPECT_EQ(Head(father, 3), (V{1, 1, 2}));

  // Breadth first numbers the neighbours of 1 before going deeper; depth
  // first follows the first arc to the end.
  auto g = Build(5, {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {4, 5, 1}, {3, 5, 1}});
  // Trace: 1 numbers 2 and 3, then 2 finds 4 and 3 finds 5, so the father of 5 is 3.
  g->BFS(1, num, father);
  EXPECT_EQ(Head(num, 5), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(Head(father, 5), (V{1, 1, 1, 2, 3}));
  // Trace: from 1 the search runs through 2, 4 and 5 before backing up to 3, which is numbered
  // last although it is a neighbour of 1; the father of 5 is then 4.
  g->DFS(1, num, father);
  EXPECT_EQ(Head(num, 5), (V{1, 2, 5, 3, 4}));
  EXPECT_EQ(Head(father, 5), (V{1, 1, 1, 2, 4}));

  // Both starts outside 1..3 are refused; for DFS only the fact that it fails is checked.
  for (NODE s : {NODE{0}, NODE{4}}) {
    EXPECT_EQ(moltest::FailureText([&] { path->BFS(s, num, father); }),
              "Unite: U_GRAPHES, Message : BFS: noeud s=" + std::to_string(s) + " hors de 1..3");
    EXPECT_NE(moltest::FailureText([&] { path->DFS(s, num, father); }), "(no error)");
  }
}

TEST(Traversal, BFSPathListsTheShortestPathArcs) {
  auto fa = std::make_unique<TSUCC>();
  auto ch = std::make_unique<TSUCC>();
  TNODECOST dist;
  ARCNUM last = 0;
  auto square = BuildUndirected(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}, nullptr, true);
  Junk(*fa);
  Junk(*ch);
  Junk(dist);
  // Node 3 lies at distance 2 by two routes, so both arcs 2-3 and 4-3 are listed. Entry 1 holds
  // the start as the pair (1,1), and entries 2..last hold the father-child pairs of every shortest
  // path, which puts last at 5.
  square->BFSPath(1, last, *fa, *ch, dist);
  ASSERT_EQ(last, 5u);
  EXPECT_EQ(Head(*fa, 5), (V{1, 1, 1, 2, 4}));
  EXPECT_EQ(Head(*ch, 5), (V{1, 2, 4, 3, 3}));
  EXPECT_EQ(Head(dist, 4), (V{0, 1, 2, 1}));
  // Past last and past the node count the arrays read 0, so BFSPath clears them rather than
  // leaving the junk.
  EXPECT_EQ((*fa)[6], 0);
  EXPECT_EQ(dist[900], 0);

  // The generator the whole process shares goes on as if nothing happened.
  const std::mt19937 before = Rng();
  square->BFSPath(2, last, *fa, *ch, dist);
  EXPECT_TRUE(Rng() == before);

  // From any node of K32,32 the DAG holds all 1024 edges: more entries than
  // there are nodes.
  std::vector<Arc> k3232;
  for (NODE i = 1; i <= 32; ++i)
    for (NODE j = 33; j <= 64; ++j) k3232.push_back({i, j, 1});
  auto bip = BuildUndirected(64, k3232);
  // From left node 5 every right node lies at distance 1 and every other left node at 2. Each edge
  // joins adjacent levels, so all 1024 edges are shortest-path arcs and last is 1 + 1024.
  bip->BFSPath(5, last, *fa, *ch, dist);
  EXPECT_EQ(last, 1025u);
  std::set<std::pair<int, int>> listed;
  // Read as a set, entries 2..last must hold 1024 distinct pairs, so no arc is listed twice.
  for (ARCNUM i = 2; i <= last; ++i) listed.insert({(*fa)[i], (*ch)[i]});
  EXPECT_EQ(listed.size(), 1024u);
  EXPECT_EQ(dist[5], 0);
  EXPECT_EQ(dist[40], 1);
  EXPECT_EQ(dist[6], 2);

  // Two arcs 1->2 in one store are refused instead of being listed twice.
  auto parallel = Build(2, {{1, 2, 1}, {1, 2, 1}});
  EXPECT_EQ(moltest::FailureText([&] { parallel->BFSPath(1, last, *fa, *ch, dist); }),
            "Unite: U_GRAPHES, Message : BFSPath: arcs multiples detectes");
}

TEST(Traversal, DFSAllPathEnumeratesElementaryPaths) {
  auto pm = std::make_unique<NODEMATRIX>();
  TNODEINFO len;
  NODE npath = 0;
  auto diamond = Build(4, {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 4, 1}});
  JunkRows(*pm);
  Junk(len);
  // The third argument bounds the number of nodes in a path. Both 1-2-4 and 1-3-4 have 3 nodes;
  // each is stored as a row of pm with its length in len, and the len entries past npath are reset
  // to 0.
  diamond->DFSAllPath(1, 4, 3, npath, len, *pm);
  ASSERT_EQ(npath, 2);
  EXPECT_EQ(Row(*pm, 1, 3), (V{1, 2, 4}));
  EXPECT_EQ(Row(*pm, 2, 3), (V{1, 3, 4}));
  EXPECT_EQ(Head(len, 4), (V{3, 3, 0, 0}));
  // With a bound of 2, no path from 1 to 4 fits, so npath is 0.
  diamond->DFSAllPath(1, 4, 2, npath, len, *pm);
  EXPECT_EQ(npath, 0);
  // When s equals t, the single path is the node itself, with length 1.
  diamond->DFSAllPath(2, 2, 4, npath, len, *pm);
  ASSERT_EQ(npath, 1);
  EXPECT_EQ(len[1], 1);
  EXPECT_EQ((*pm)[1][1], 2);

  struct Case {
    NODE n;
    NODE paths;
  };
  // A path from 1 to n in K_n passes through k of the other n-2 nodes in some order, so the count
  // is the sum of (n-2)!/(n-2-k)! for k = 0..n-2. For K5 that is 1+3+6+6 = 16; for K7 it is
  // 1+5+20+60+120+120 = 326.
  for (Case c : {Case{5, 16}, Case{7, 326}}) {
    auto k = BuildUndirected(c.n, CompleteEdges(c.n));
    k->DFSAllPath(1, c.n, c.n, npath, len, *pm);
    EXPECT_EQ(npath, c.paths) << "K" << c.n;
    // Every row must start at 1, end at n and appear once, so the enumeration repeats no path.
    std::set<std::vector<int64_t>> distinct;
    for (NODE i = 1; i <= npath; ++i) {
      EXPECT_EQ((*pm)[i][1], 1);
      EXPECT_EQ((*pm)[i][len[i]], c.n);
      distinct.insert(Row(*pm, i, len[i]));
    }
    EXPECT_EQ(distinct.size(), c.paths);
  }

  // K8 has 1957 paths from 1 to 8: the 1001st has no row to go to.
  auto k8 = BuildUndirected(8, CompleteEdges(8));
  JunkRows(*pm);
  // The refusal comes once 1000 paths are stored: npath stays 1000, and row 1000 is complete from
  // 1 to 8.
  EXPECT_EQ(moltest::FailureText([&] { k8->DFSAllPath(1, 8, 8, npath, len, *pm); }),
            "Unite: U_GRAPHES, Message : DFSAllPath: plus de 1000 chemins de s=1 a t=8");
  EXPECT_EQ(npath, 1000);
  EXPECT_EQ((*pm)[1000][1], 1);
  EXPECT_EQ((*pm)[1000][len[1000]], 8);

  // Both t and s are checked against 1..4.
  EXPECT_EQ(moltest::FailureText([&] { diamond->DFSAllPath(1, 0, 4, npath, len, *pm); }),
            "Unite: U_GRAPHES, Message : DFSAllPath: noeud t=0 hors de 1..4");
  EXPECT_EQ(moltest::FailureText([&] { diamond->DFSAllPath(5, 4, 4, npath, len, *pm); }),
            "Unite: U_GRAPHES, Message : DFSAllPath: noeud s=5 hors de 1..4");
}

TEST(Traversal, Components) {
  TNODEINFO comp;
  NODE n = 0;
  auto forest = BuildUndirected(6, {{4, 2, 1}, {5, 6, 1}, {2, 1, 1}});
  Junk(comp);
  // Components are numbered in order of their lowest node: {1,2,4} is 1, the edgeless {3} is 2 and
  // {5,6} is 3. Entry 7, past the node count, stays 77.
  forest->AllCC(n, comp);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Head(comp, 6), (V{1, 1, 2, 1, 3, 3}));
  EXPECT_EQ(comp[7], 77);

  auto small = Build(3, {{1, 2, 1}, {2, 1, 1}, {2, 3, 1}});
  Junk(comp);
  // Nodes 1 and 2 reach each other, while 3 only receives; the component {3}, which has no arc
  // leaving it, gets number 1.
  small->AllSCC(n, comp);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Head(comp, 3), (V{2, 2, 1}));

  auto g = Build(8, {{1, 2, 1}, {2, 3, 1}, {2, 5, 1}, {2, 6, 1}, {3, 4, 1}, {3, 7, 1}, {4, 3, 1},
                     {4, 8, 1}, {5, 1, 1}, {5, 6, 1}, {6, 7, 1}, {7, 6, 1}, {7, 8, 1}, {8, 8, 1}});
  // The components {1,2,5}, {3,4}, {6,7} and {8} are numbered so that every arc between two of
  // them runs from a higher number to a lower one. For example 4->8 goes from 3 to 1, and 2->6
  // goes from 4 to 2. Node 8, whose only arc is the loop 8->8, gets 1.
  g->AllSCC(n, comp);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(Head(comp, 8), (V{4, 4, 3, 3, 4, 2, 2, 1}));

  // AllCC accepts only undirected stores, so the directed one is refused.
  EXPECT_EQ(moltest::FailureText([&] { small->AllCC(n, comp); }),
            "Unite: U_GRAPHES, Message : AllCC: graphe non simple");
}

TEST(Traversal, Bipartite) {
  TNODEINFO color;
  bool bip = true;
  auto triangle = BuildUndirected(3, CompleteEdges(3));
  // The triangle is an odd cycle, so bip turns false.
  triangle->Bipartite(bip, color);
  EXPECT_FALSE(bip);
  auto square = BuildUndirected(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}});
  Junk(color);
  // Colours alternate 1, 2 round the square, with node 1 coloured 1; entry 5 is left as 77.
  square->Bipartite(bip, color);
  EXPECT_TRUE(bip);
  EXPECT_EQ(Head(color, 4), (V{1, 2, 1, 2}));
  EXPECT_EQ(color[5], 77);

  BuildUndirected(10, PetersenEdges())->Bipartite(bip, color);
  EXPECT_FALSE(bip);
  const auto cube = CubeEdges();
  BuildUndirected(8, cube)->Bipartite(bip, color);
  EXPECT_TRUE(bip);
  // Every cube edge must join colour 1 to colour 2.
  for (const Arc& e : cube) {
    EXPECT_NE(color[e.x], color[e.y]);
    EXPECT_TRUE(color[e.x] == 1 || color[e.x] == 2);
  }
  auto directed = Build(2, {{1, 2, 1}});
  // Bipartite also accepts only undirected stores.
  EXPECT_EQ(moltest::FailureText([&] { directed->Bipartite(bip, color); }),
            "Unite: U_GRAPHES, Message : Bipartite: graphe non simple");
}

TEST(Traversal, BuildPredsReversesTheArcs) {
  auto g = Build(4, {{1, 3, 1}, {2, 3, 1}, {2, 4, 1}, {3, 1, 1}});
  auto h = std::make_unique<T_GRAPHE_LISTE>();
  auto inv = std::make_unique<TINVERSE>();
  Junk(*inv);
  // H held a larger graph before: everything it needs is rewritten.
  h->Ecrire_NX(9);
  h->Ecrire_SIMPLE(true);
  // NX, SIMPLE and M of H are all set from g, whatever H held before: SIMPLE comes out false and M
  // equals g's 4 arcs.
  g->BuildPreds(*h, inv.get());
  EXPECT_EQ(h->Lire_NX(), 4);
  EXPECT_FALSE(h->Lire_SIMPLE());
  EXPECT_EQ(h->Lire_M(), 4u);
  // H lists the predecessors of v at positions HEAD(v)..HEAD(v+1)-1. Node 1 has 3, node 2 has
  // none, node 3 has 2 and 1, node 4 has 2, and HEAD(5) = 5 closes the list.
  EXPECT_EQ((V{h->Lire_HEAD(1), h->Lire_HEAD(2), h->Lire_HEAD(3), h->Lire_HEAD(4), h->Lire_HEAD(5)}),
            (V{1, 2, 2, 4, 5}));
  // Predecessors of 3 in decreasing order; INV gives each arc's original.
  EXPECT_EQ((V{h->Lire_SUCC(1), h->Lire_SUCC(2), h->Lire_SUCC(3), h->Lire_SUCC(4)}), (V{3, 2, 1, 2}));
  // Each entry of inv is the number of g's arc behind that arc of H. H's arc 1 (3 to 1) comes from
  // g's arc 4, 3->1; H's arc 3 (1 into 3) comes from g's arc 1.
  EXPECT_EQ(Head(*inv, 4), (V{4, 2, 1, 3}));
  // Entries past M are left untouched.
  EXPECT_EQ((*inv)[5], 77u);
  // A null inverse array is accepted.
  g->BuildPreds(*h, nullptr);

  // 70 000 parallel arcs into one node: more than a node count holds.
  std::vector<Arc> parallel(70000, Arc{1, 2, 1});
  auto many = Build(2, parallel);
  many->BuildPreds(*h, nullptr);
  // All 70 000 predecessors of node 2 sit at positions 1..70000, so HEAD(3) is 70001 and node 1
  // has none.
  EXPECT_EQ((V{h->Lire_HEAD(1), h->Lire_HEAD(2), h->Lire_HEAD(3)}), (V{1, 1, 70001}));
  EXPECT_EQ(h->Lire_SUCC(70000), 1);

  // H must be a different store from g.
  EXPECT_EQ(moltest::FailureText([&] { g->BuildPreds(*g, nullptr); }),
            "Unite: U_GRAPHES, Message : BuildPreds: H est le graphe lui-meme");
  auto undirected = BuildUndirected(2, {{1, 2, 1}});
  // An undirected store is refused.
  EXPECT_EQ(moltest::FailureText([&] { undirected->BuildPreds(*h, nullptr); }),
            "Unite: U_GRAPHES, Message : BuildPreds: graphe simple");
}

TEST(Traversal, CircuitsAndLayers) {
  TNODEINFO circuit, layer, sorted;
  NODE size = 0, nlayer = 0;
  auto ring = Build(3, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}});
  Junk(circuit);
  // On the ring, the circuit is reported from node 1 in arc order.
  ring->GetCircuit(circuit, size);
  ASSERT_EQ(size, 3);
  EXPECT_EQ(Head(circuit, 3), (V{1, 2, 3}));
  auto tail = Build(5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 3, 1}});
  // Only 3, 4 and 5 lie on the circuit; the tail 1-2 leading into it is not part of the answer.
  tail->GetCircuit(circuit, size);
  ASSERT_EQ(size, 3);
  EXPECT_EQ(Head(circuit, 3), (V{3, 4, 5}));

  auto dag = Build(4, {{1, 3, 1}, {2, 3, 1}, {3, 4, 1}});
  dag->GetCircuit(circuit, size);
  EXPECT_EQ(size, 0);
  Junk(layer);
  Junk(sorted);
  // Nodes without predecessors form layer 1, and every other node lies one layer after its latest
  // predecessor: 3 comes after 1 and 2, and 4 after 3. Sorted lists the nodes layer by layer, and
  // entry 5 stays 77.
  dag->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 3);
  EXPECT_EQ(Head(layer, 4), (V{1, 1, 2, 3}));
  EXPECT_EQ(Head(sorted, 4), (V{1, 2, 3, 4}));
  EXPECT_EQ(sorted[5], 77);
  auto cyclic = Build(4, {{1, 3, 1}, {2, 3, 1}, {3, 4, 1}, {4, 3, 1}});
  // The circuit 3-4 leaves no complete layering, which is signalled by nlayer 0.
  cyclic->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 0);

  // With right-hand nodes (NY > 0) both scan every node: the arc 2 -> 1 of
  // NX = NY = 1 is no circuit, and a circuit among right nodes is found.
  auto one_arc = Build(2, {{2, 1, 1}}, nullptr, false, 1);
  // Node 2 has no predecessor, so it is sorted first and node 1 follows in layer 2.
  one_arc->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 2);
  EXPECT_EQ(Head(sorted, 2), (V{2, 1}));
  one_arc->GetCircuit(circuit, size);
  EXPECT_EQ(size, 0);
  auto right_ring = Build(4, {{1, 3, 1}, {3, 4, 1}, {4, 3, 1}}, nullptr, false, 2);
  right_ring->GetCircuit(circuit, size);
  ASSERT_EQ(size, 2);
  EXPECT_EQ(Head(circuit, 2), (V{3, 4}));
  right_ring->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 0);

  auto undirected = BuildUndirected(2, {{1, 2, 1}});
  // GetCircuit and GetLayers both refuse the undirected store, but their messages name it
  // differently.
  EXPECT_EQ(moltest::FailureText([&] { undirected->GetCircuit(circuit, size); }),
            "Unite: U_GRAPHES, Message : GetCircuit: graphe non oriente");
  EXPECT_EQ(moltest::FailureText([&] { undirected->GetLayers(nlayer, layer, sorted); }),
            "Unite: U_GRAPHES, Message : GetLayers: graphe simple");
}

TEST(Traversal, UnPackToTheCostMatrix) {
  auto w = std::make_unique<TARCCOST>();
  auto g = Build(3, {{1, 2, 4}, {1, 3, 9}, {1, 3, 2}, {3, 1, 5}}, w.get());
  // Missing arcs read as NOARC, here -1, and stored arcs read as their cost. Arc 1->3 is stored
  // twice, and its matrix entry keeps the second cost, 2.
  auto m = g->UnPack(-1, w.get());
  EXPECT_EQ(m->Lire_NX(), 3);
  EXPECT_EQ(m->Lire_NoArc(), -1);
  const V rows[] = {{-1, 4, 2}, {-1, -1, -1}, {5, -1, -1}};  // parallel arcs: the last stored
  for (NODE i = 1; i <= 3; ++i)
    EXPECT_EQ((V{m->Lire_A(i, 1), m->Lire_A(i, 2), m->Lire_A(i, 3)}), rows[i - 1]) << i;
  // The last stored wins whether it is the dearer or the cheaper one.
  for (const auto& [first, last] : {std::pair{5, 9}, std::pair{9, 5}}) {
    auto twice = Build(2, {{1, 2, first}, {1, 2, last}}, w.get());
    EXPECT_EQ(twice->UnPack(-1, w.get())->Lire_A(1, 2), last) << first << " then " << last;
  }

  // Without costs every arc costs 1: NOARC 0 is fine, NOARC 1 is not.
  EXPECT_EQ(g->UnPack(0, nullptr)->Lire_A(1, 2), 1);
  EXPECT_EQ(moltest::FailureText([&] { g->UnPack(1, nullptr); }),
            "Unite: U_GRAPHES, Message : UnPack: un cout est egal a Empty");
  // With costs given, a NOARC of 9 is refused because arc 1->3 costs 9.
  EXPECT_EQ(moltest::FailureText([&] { g->UnPack(9, w.get()); }),
            "Unite: U_GRAPHES, Message : UnPack: un cout est egal a Empty");

  // A bipartite graph: columns count the right nodes from 1.
  auto bip = Build(5, {{1, 4, 7}, {2, 5, 8}, {4, 1, 7}, {5, 2, 8}}, w.get(), true, 2);
  auto bm = bip->UnPack(0, w.get());
  EXPECT_EQ(bm->Lire_NY(), 2);
  EXPECT_TRUE(bm->Lire_SIMPLE());
  EXPECT_EQ((V{bm->Lire_A(1, 1), bm->Lire_A(1, 2), bm->Lire_A(2, 2), bm->Lire_A(3, 1)}),
            (V{7, 0, 8, 0}));
  // With NX = 2, arc 1->2 joins two left nodes and has no place in a left-by-right matrix.
  auto left_to_left = Build(4, {{1, 2, 1}, {1, 3, 1}}, w.get(), false, 2);
  EXPECT_EQ(moltest::FailureText([&] { left_to_left->UnPack(0, w.get()); }),
            "Unite: U_GRAPHES, Message : UnPack: arc 1->2 entre deux noeuds de gauche");
}
