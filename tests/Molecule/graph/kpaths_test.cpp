/*
 * Checks the k-shortest-path routines Yen, YenP, YenEq, YenEqP and DijHeapK on hand-made graphs,
 * grids and a complete graph, with DFSAllPath as a reference. Each call writes into a Rows, whose
 * arrays are junk-filled first, so a 77 left after the last row shows that nothing was written
 * past it. Listed paths are checked against DFSAllPath's full set of elementary paths and against
 * costs recomputed by CostOf, and each must appear only once. Refusals are read as messages
 * through FailureText and Msg, and cost arrays are copied before calls to show that Yen leaves
 * them as found, even when it fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphtest_support.h"
#include "paths_support.h"

using namespace suite;
using namespace pathtest;
using V = std::vector<int64_t>;

namespace {

// Prefixes the text with the unit header that every library error carries.
std::string Msg(const std::string& text) { return "Unite: U_GRAPHES, Message : " + text; }

// The output of one Yen call, junk-filled before it.
struct Rows {
  // Junk-fills before the call, so any slot the routine leaves alone still reads 77 afterwards.
  Rows() {
    JunkRows(*pm);
    Junk(last);
    Junk(cost);
  }
  std::unique_ptr<NODEMATRIX> pm = std::make_unique<NODEMATRIX>();
  TNODEINFO last;
  TNODECOST cost;
  V Path(int row) const { return Row(*pm, row, last[row]); }
  V Costs(int rows) const { return Head(cost, rows); }
};

// The cost of a node sequence along its first arcs, as Yen counts it.
int64_t CostOf(const T_GRAPHE_LISTE& g, const TARCCOST& w, const V& path) {
  int64_t total = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    // Takes the first arc from each node to the next one; the scan has no bound, so the path must
    // follow existing arcs.
    ARCNUM k = g.Lire_HEAD(static_cast<NODE>(path[i - 1]));
    while (g.Lire_SUCC(k) != path[i]) ++k;
    total += w[k];
  }
  return total;
}

// Nine weighted edges on six nodes, given as tail, head and cost; BuildUndirected gives each edge
// both directions.
const std::vector<Arc> kNine = {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}, {2, 4, 4}, {3, 4, 2},
                                {3, 5, 3}, {4, 5, 2}, {4, 6, 1}, {5, 6, 2}};

}  // namespace

TEST(KShortestPaths, YenListsLooplessPathsCheapestFirst) {
  auto w = std::make_unique<TARCCOST>();
  auto g = BuildUndirected(6, kNine, w.get());
  const TARCCOST before = *w;
  const V all = {5, 7, 7, 8, 8, 8, 8, 9, 10, 10, 11, 11, 14};

  Rows r;
  // KMAX counts the rows after the first: 4 gives 5 rows, and 0 gives 1 below; the cheapest row is
  // 1-3-4-6 at 2+2+1=5.
  EXPECT_EQ(g->Yen(*w, 1, 6, 4, 100, *r.pm, r.last, r.cost), 5);
  EXPECT_EQ(r.Costs(5), (V{5, 7, 7, 8, 8}));
  EXPECT_EQ(r.Path(1), (V{1, 3, 4, 6}));
  EXPECT_EQ(r.cost[6], 77);
  EXPECT_EQ(r.last[6], 77);
  EXPECT_TRUE(*w == before);

  // Every loopless path exactly once: the same set as the elementary paths.
  auto pm = std::make_unique<NODEMATRIX>();
  TNODEINFO len;
  NODE npath = 0;
  g->DFSAllPath(1, 6, 6, npath, len, *pm);
  ASSERT_EQ(npath, 13);
  std::set<V> elementary;
  for (NODE i = 1; i <= npath; ++i) elementary.insert(Row(*pm, i, len[i]));
  // KMAX 12 already reaches all 13 loopless paths, and 20 asks for more than exist yet still
  // yields 13.
  for (NODE kmax : {NODE{12}, NODE{20}}) {
    Rows all_rows;
    ASSERT_EQ(g->Yen(*w, 1, 6, kmax, 100, *all_rows.pm, all_rows.last, all_rows.cost), 13);
    EXPECT_EQ(all_rows.Costs(13), all);
    std::set<V> listed;
    for (int i = 1; i <= 13; ++i) {
      listed.insert(all_rows.Path(i));
      EXPECT_EQ(CostOf(*g, *w, all_rows.Path(i)), all_rows.cost[i]);
    }
    EXPECT_EQ(listed, elementary);
    EXPECT_EQ(all_rows.cost[14], 77);
  }

  // VMAX cuts the list; KMAX 0 gives the shortest path alone.
  Rows cut;
  // VMAX 7 keeps only the paths costing at most 7: 5, 7 and 7.
  EXPECT_EQ(g->Yen(*w, 1, 6, 20, 7, *cut.pm, cut.last, cut.cost), 3);
  EXPECT_EQ(cut.Costs(3), (V{5, 7, 7}));
  Rows one;
  EXPECT_EQ(g->Yen(*w, 1, 6, 0, 100, *one.pm, one.last, one.cost), 1);
  EXPECT_EQ(one.last[2], 77);
  EXPECT_TRUE(*w == before);
}

TEST(KShortestPaths, YenEdgeCases) {
  auto w = std::make_unique<TARCCOST>();
  // The square 1-2-4-3-1, arcs in increasing head order.
  auto square = BuildUndirected(4, {{1, 2, 1}, {2, 4, 1}, {4, 3, 1}, {3, 1, 1}}, w.get(), true);
  Rows r;
  // Both paths cost 2; 1-2-4 comes first, then 1-3-4.
  EXPECT_EQ(square->Yen(*w, 1, 4, 1, 10, *r.pm, r.last, r.cost), 2);
  EXPECT_EQ(r.Path(1), (V{1, 2, 4}));
  EXPECT_EQ(r.Path(2), (V{1, 3, 4}));
  EXPECT_EQ(r.Costs(2), (V{2, 2}));
  Rows unit;
  // YenP with null costs counts each arc as 1.
  EXPECT_EQ(square->YenP(nullptr, 1, 4, 1, 10, *unit.pm, unit.last, unit.cost), 2);
  EXPECT_EQ(unit.Path(2), (V{1, 3, 4}));
  (*w)[1] = 5;  // YenP with costs uses them
  Rows given;
  // Arc 1 runs from node 1 to node 2, since arcs are in head order, and now costs 5, so 1-3-4 at 2
  // is the only row for KMAX 0.
  EXPECT_EQ(square->YenP(w.get(), 1, 4, 0, 10, *given.pm, given.last, given.cost), 1);
  EXPECT_EQ(given.Path(1), (V{1, 3, 4}));
  (*w)[1] = 1;

  // Costs above 20 along the way: the search ceiling follows VMAX.
  auto chain = BuildUndirected(3, {{1, 2, 15}, {2, 3, 15}}, w.get());
  Rows far;
  EXPECT_EQ(chain->Yen(*w, 1, 3, 3, 100, *far.pm, far.last, far.cost), 1);
  EXPECT_EQ(far.Path(1), (V{1, 2, 3}));
  EXPECT_EQ(far.cost[1], 30);

  // Not reachable, or not within VMAX: no row at all, whatever VMAX.
  auto wa = std::make_unique<TARCCOST>();
  auto apart = BuildUndirected(4, {{1, 2, 1}, {3, 4, 1}}, wa.get());
  for (int32_t vmax : {10, MAXCOST, 40000}) {
    Rows none;
    EXPECT_EQ(apart->Yen(*wa, 1, 4, 3, vmax, *none.pm, none.last, none.cost), 0);
    EXPECT_EQ(none.last[1], 77);
    EXPECT_EQ(none.cost[1], 77);
    NODE kmax = 9;
    apart->YenEq(*wa, 1, 4, vmax, *none.pm, none.last, none.cost, kmax);
    EXPECT_EQ(kmax, 0);
  }
  Rows over;
  // The path cost of 30 is above VMAX 29, so nothing is listed.
  EXPECT_EQ(chain->Yen(*w, 1, 3, 3, 29, *over.pm, over.last, over.cost), 0);

  // Paths that two previous rows both lead to are listed once.
  auto dup = BuildUndirected(5, {{1, 2, 2}, {1, 3, 1}, {2, 3, 4}, {3, 4, 1}, {3, 5, 2}, {4, 5, 2}},
                             w.get());
  Rows d;
  const NODE rows = dup->Yen(*w, 1, 5, 20, 100, *d.pm, d.last, d.cost);
  auto pm = std::make_unique<NODEMATRIX>();
  TNODEINFO len;
  NODE npath = 0;
  dup->DFSAllPath(1, 5, 5, npath, len, *pm);
  // With KMAX 20, Yen lists as many paths as DFSAllPath finds, each once, with costs in
  // nondecreasing order.
  EXPECT_EQ(rows, npath);
  std::set<V> listed;
  for (int i = 1; i <= rows; ++i) listed.insert(d.Path(i));
  EXPECT_EQ(listed.size(), rows);
  EXPECT_TRUE(std::is_sorted(d.cost.begin() + 1, d.cost.begin() + rows + 1));

  // On a directed graph the reverse arcs are missing: said on the console,
  // and the search carries on.
  moltest::RecordingConsole console;
  auto directed = Build(3, {{1, 2, 1}, {2, 3, 1}}, w.get());
  Rows dir;
  const std::string out = moltest::Output(
      [&] { EXPECT_EQ(directed->Yen(*w, 1, 3, 2, 10, *dir.pm, dir.last, dir.cost), 1); });
  // Nothing goes to standard output: the message reaches the library console, and no line is read.
  EXPECT_EQ(out, "");
  EXPECT_NE(console.written.find("ERROR in Yen: invalid path through unconnected nodes\n"),
            std::string::npos);
  EXPECT_EQ(console.reads, 0);

  // Node arguments and capacities.
  Rows e;
  EXPECT_EQ(moltest::FailureText([&] { square->Yen(*w, 0, 4, 1, 10, *e.pm, e.last, e.cost); }),
            Msg("Yen: noeud s=0 hors de 1..4"));
  EXPECT_EQ(moltest::FailureText([&] { square->Yen(*w, 1, 5, 1, 10, *e.pm, e.last, e.cost); }),
            Msg("Yen: noeud t=5 hors de 1..4"));
  NODE kmax = 0;
  EXPECT_EQ(moltest::FailureText(
                [&] { square->YenEq(*w, 1, 0, 10, *e.pm, e.last, e.cost, kmax); }),
            Msg("YenEq: noeud t=0 hors de 1..4"));
  // KMAX 1000 is refused, while the next test shows that 999 passes this check.
  EXPECT_EQ(moltest::FailureText([&] { square->Yen(*w, 1, 4, 1000, 10, *e.pm, e.last, e.cost); }),
            Msg("Yen: KMAX=1000 doit rester sous 1000"));
}

TEST(KShortestPaths, YenRestoresCostsWhenTheCandidatesOverflow) {
  // K12 has millions of paths between two nodes; 999 rows need more than
  // 1001 candidates.
  auto w = std::make_unique<TARCCOST>();
  // Costs cycle through 1..7 over K12's 66 edges; the failure must still leave w as it was.
  std::vector<Arc> edges = CompleteEdges(12);
  for (size_t i = 0; i < edges.size(); ++i) edges[i].cost = static_cast<int32_t>(1 + i % 7);
  auto g = BuildUndirected(12, edges, w.get());
  const TARCCOST before = *w;
  Rows r;
  EXPECT_EQ(moltest::FailureText([&] { g->Yen(*w, 1, 12, 999, 1000, *r.pm, r.last, r.cost); }),
            Msg("Yen: plus de 1001 chemins candidats"));
  EXPECT_TRUE(*w == before);
}

TEST(KShortestPaths, YenEqListsEveryCheapestPath) {
  auto w = std::make_unique<TARCCOST>();
  auto square = BuildUndirected(4, {{1, 2, 1}, {2, 4, 1}, {4, 3, 1}, {3, 1, 1}}, w.get(), true);
  Rows r;
  NODE kmax = 0;
  square->YenEq(*w, 1, 4, 10, *r.pm, r.last, r.cost, kmax);
  EXPECT_EQ(kmax, 2);
  EXPECT_EQ(r.Path(1), (V{1, 2, 4}));
  EXPECT_EQ(r.Path(2), (V{1, 3, 4}));
  EXPECT_EQ(r.cost[3], MAXCOST);  // PMV is reset over the nodes first
  auto diagonal = BuildUndirected(4, {{1, 2, 1}, {2, 4, 1}, {4, 3, 1}, {3, 1, 1}, {1, 4, 1}},
                                  w.get(), true);
  Rows d;
  // The diagonal 1-4 costs 1, which makes it the only cheapest path.
  diagonal->YenEq(*w, 1, 4, 10, *d.pm, d.last, d.cost, kmax);
  EXPECT_EQ(kmax, 1);
  EXPECT_EQ(d.Path(1), (V{1, 4}));

  struct Case {
    NODE k;
    NODE kmax;
  };
  // The grids are walked corner to corner: the 3×3 grid has 6 cheapest paths and the 4×4 grid 20,
  // while the 5×5 grid has 70, yet only 20 are listed and slot 21 stays untouched.
  for (Case c : {Case{3, 6}, Case{4, 20}, Case{5, 20}}) {
    auto grid = BuildUndirected(static_cast<NODE>(c.k * c.k), GridEdges(c.k));
    Rows g;
    grid->YenEqP(nullptr, 1, static_cast<NODE>(c.k * c.k), 100, *g.pm, g.last, g.cost, kmax);
    EXPECT_EQ(kmax, c.kmax) << c.k;
    std::set<V> listed;
    for (int i = 1; i <= kmax; ++i) {
      listed.insert(g.Path(i));
      // Each cheapest path takes 2(k-1) unit steps and so visits 2k-1 nodes; for k=3 that is cost
      // 4 over 5 nodes.
      EXPECT_EQ(g.cost[i], 2 * (c.k - 1));
      EXPECT_EQ(g.last[i], 2 * c.k - 1);
    }
    EXPECT_EQ(listed.size(), kmax) << c.k;
    EXPECT_EQ(g.last[21], 77) << c.k;
  }
}

TEST(KShortestPaths, DijHeapKEnumeratesTheShortestPathDag) {
  TNODECOST v;
  TNODEINFO p, len;
  auto pm = std::make_unique<NODEMATRIX>();
  NODE npath = 0;
  auto square = BuildUndirected(4, {{1, 2, 1}, {2, 4, 1}, {4, 3, 1}, {3, 1, 1}}, nullptr, true);
  Junk(v);
  Junk(len);
  JunkRows(*pm);
  // From 1 with unit costs the distances are 0, 1, 1, 2; the rows are the two shortest paths to 4,
  // and v[5], beyond the 4 nodes, keeps its junk.
  square->DijHeapK(nullptr, 1, v, p, len, *pm, npath);
  EXPECT_EQ(Head(v, 4), (V{0, 1, 1, 2}));
  ASSERT_EQ(npath, 2);
  EXPECT_EQ(Row(*pm, 1, 3), (V{1, 2, 4}));
  EXPECT_EQ(Row(*pm, 2, 3), (V{1, 3, 4}));
  EXPECT_EQ((V{len[1], len[2]}), (V{3, 3}));
  EXPECT_EQ(v[5], 77);

  auto path = Build(3, {{1, 2, 1}, {2, 3, 1}});
  path->DijHeapK(nullptr, 1, v, p, len, *pm, npath);
  ASSERT_EQ(npath, 1);
  EXPECT_EQ(Row(*pm, 1, 3), (V{1, 2, 3}));
  // From 3, which has no leaving arc in the directed chain, the only row is node 3 alone.
  path->DijHeapK(nullptr, 3, v, p, len, *pm, npath);
  ASSERT_EQ(npath, 1);
  EXPECT_EQ(len[1], 1);
  EXPECT_EQ((*pm)[1][1], 3);

  // Costs: the later, cheaper offer replaces the DAG arcs into a node.
  auto w = std::make_unique<TARCCOST>();
  auto costs = Build(4, {{1, 3, 5}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, w.get());
  // Arc 1->3 at cost 5 is offered first, then 1->2->3 at cost 2 replaces it, leaving the single
  // row 1-2-3-4.
  costs->DijHeapK(w.get(), 1, v, p, len, *pm, npath);
  EXPECT_EQ(Head(v, 4), (V{0, 1, 2, 3}));
  ASSERT_EQ(npath, 1);
  EXPECT_EQ(Row(*pm, 1, 4), (V{1, 2, 3, 4}));

  // Right-hand nodes take part like the others.
  auto bip = Build(4, {{1, 3, 1}, {3, 2, 1}, {3, 4, 1}}, nullptr, false, 2);
  bip->DijHeapK(nullptr, 1, v, p, len, *pm, npath);
  ASSERT_EQ(npath, 2);
  EXPECT_EQ(Row(*pm, 1, 3), (V{1, 3, 2}));
  EXPECT_EQ(Row(*pm, 2, 3), (V{1, 3, 4}));

  auto grid7 = BuildUndirected(49, GridEdges(7));
  grid7->DijHeapK(nullptr, 1, v, p, len, *pm, npath);
  // 924 = C(12,6) cheapest corner paths, each of 13 nodes and ending at 49.
  EXPECT_EQ(npath, 924);
  std::set<V> distinct;
  for (NODE i = 1; i <= npath; ++i) {
    EXPECT_EQ(len[i], 13);
    EXPECT_EQ((*pm)[i][len[i]], 49);
    distinct.insert(Row(*pm, i, len[i]));
  }
  EXPECT_EQ(distinct.size(), 924u);

  auto grid8 = BuildUndirected(64, GridEdges(8));
  // The 8×8 grid has C(14,7)=3432 such paths, over the limit, so the call fails with npath left at
  // 1000.
  EXPECT_EQ(moltest::FailureText([&] { grid8->DijHeapK(nullptr, 1, v, p, len, *pm, npath); }),
            Msg("DijHeapK: plus de 1000 plus courts chemins depuis s=1"));
  EXPECT_EQ(npath, 1000);

  struct Bad {
    int32_t cost;
    const char* text;
  };
  for (Bad b : {Bad{0, "DijHeapK: cout 0 de l'arc 2 non positif"},
                Bad{-1, "DijHeapK: cout -1 de l'arc 2 non positif"}}) {
    // Arc 2 (2->3) carries a cost of 0 or -1, and the refusal names both the arc and its cost.
    auto zero = Build(3, {{1, 2, 1}, {2, 3, b.cost}, {3, 2, 0}}, w.get());
    EXPECT_EQ(moltest::FailureText([&] { zero->DijHeapK(w.get(), 1, v, p, len, *pm, npath); }),
              Msg(b.text));
  }
  EXPECT_EQ(moltest::FailureText([&] { path->DijHeapK(nullptr, 4, v, p, len, *pm, npath); }),
            Msg("DijHeapK: noeud s=4 hors de 1..3"));
}
