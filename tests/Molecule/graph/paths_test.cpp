/*
 * Checks the shortest-path methods of the list graph against hand-checked labels and predecessors,
 * along with Floyd's all-pairs matrices, Schedule with GetLayers, and the failure texts for
 * negative circuits, bad nodes, bad costs and simple graphs. AllMethods puts every single-source
 * method behind one signature, so one loop can hold them all to the same answer. Before a run,
 * each output array is filled with 77, so a test can see which entries were written and that the
 * slot after the last node was left alone. Build writes each graph's arc costs, by position, into
 * a cost array the test owns. Tests that reuse one array get it overwritten by each later Build.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphtest_support.h"
#include "paths_support.h"

using namespace suite;
using namespace pathtest;
using V = std::vector<int64_t>;

namespace {

// A name to print on failure, and a runner that fills the label and predecessor arrays from source
// s.
struct Method {
  const char* name;
  std::function<void(const T_GRAPHE_LISTE&, const TARCCOST&, NODE, TNODECOST&, TNODEINFO&)> run;
};

// Every single-source method, run to the end (no target), with Floyd's row S.
std::vector<Method> AllMethods(bool with_label_setting) {
  // Dijkstra and Bucket are appended only on request, because the kNegative case has negative arc
  // costs and is run without them.
  std::vector<Method> m = {
      {"Bellman",
       [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO& p) {
         // Setting neg to true first shows that Bellman really writes false, rather than leaving
         // the flag as it found it.
         bool neg = true;
         g.Bellman(w, s, v, p, neg);
         EXPECT_FALSE(neg);
       }},
      {"Esopo", [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v,
                   TNODEINFO& p) { g.Esopo(w, s, v, p); }},
      {"Fifo", [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v,
                  TNODEINFO& p) { g.Fifo(w, s, v, p); }},
      {"DijHeap", [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v,
                     TNODEINFO& p) { g.DijHeap(w, s, 0, v, p, MAXCOST); }},
      {"Floyd",
       [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO& p) {
         // Floyd fills whole matrices. Only row s is copied, for nodes 1..GraphOrder(), so entry
         // GraphOrder()+1 keeps the 77 that the caller checks.
         auto fv = std::make_unique<COSTMATRIX>();
         auto fp = std::make_unique<NODEMATRIX>();
         bool neg = true;
         g.Floyd(w, *fv, *fp, neg);
         EXPECT_FALSE(neg);
         for (NODE x = 1; x <= g.GraphOrder(); ++x) {
           v[x] = (*fv)[s][x];
           p[x] = (*fp)[s][x];
         }
         // Floyd's "no path" is a label of MAXCOST with predecessor 0, as below.
       }},
  };
  if (with_label_setting) {
    m.push_back({"Dijkstra", [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v,
                                TNODEINFO& p) { g.Dijkstra(w, s, 0, v, p); }});
    m.push_back({"Bucket", [](const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, TNODECOST& v,
                              TNODEINFO& p) { g.Bucket(w, s, 0, v, p); }});
  }
  return m;
}

// From node 1 the best paths are 1->4 (5), 4->2 (5+3=8), 2->3 (8+1=9) and 4->5 (5+2=7). That gives
// labels {0,8,9,5,7} and predecessors {1,4,2,1,4}.
const std::vector<Arc> kPositive = {{1, 2, 10}, {1, 4, 5}, {2, 3, 1}, {2, 4, 2}, {3, 5, 4},
                                    {4, 2, 3},  {4, 3, 9}, {4, 5, 2}, {5, 1, 7}, {5, 3, 6}};
// From node 1: 1->4 costs 7, 4->3 gives 7-3=4, 3->2 gives 4-2=2 and 2->5 gives 2-4=-2. Labels are
// {0,2,4,7,-2}, predecessors {1,3,4,1,2}, and there is no negative circuit.
const std::vector<Arc> kNegative = {{1, 2, 6}, {1, 4, 7},  {2, 3, 5}, {2, 4, 8}, {2, 5, -4},
                                    {3, 2, -2}, {4, 3, -3}, {4, 5, 9}, {5, 1, 2}, {5, 3, 7}};

// FailureText returns the whole message, so each expected text carries the unit prefix.
std::string Msg(const std::string& text) { return "Unite: U_GRAPHES, Message : " + text; }

}  // namespace

// In every case the source gets label 0 and is its own predecessor.
TEST(ShortestPaths, EveryMethodAgreesOnKnownAnswers) {
  struct Case {
    const std::vector<Arc>* arcs;
    bool with_label_setting;
    V v, p;
  };
  const Case cases[] = {
      {&kPositive, true, {0, 8, 9, 5, 7}, {1, 4, 2, 1, 4}},
      {&kNegative, false, {0, 2, 4, 7, -2}, {1, 3, 4, 1, 2}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh cost array, filled in arc order by Build.
    auto w = std::make_unique<TARCCOST>();
    auto g = Build(5, *c.arcs, w.get());
    for (const Method& m : AllMethods(c.with_label_setting)) {
      TNODECOST v;
      TNODEINFO p;
      Junk(v);
      Junk(p);
      m.run(*g, *w, 1, v, p);
      EXPECT_EQ(Head(v, 5), c.v) << m.name;
      EXPECT_EQ(Head(p, 5), c.p) << m.name;
      // Entry 6 lies past the five nodes, so no method may write it.
      EXPECT_EQ(v[6], 77) << m.name;
    }
  }

  // A source without arcs: the rest stays unreached.
  auto w = std::make_unique<TARCCOST>();
  // Node 1 has no arcs. Every other node should stay at MAXCOST with predecessor 0, the same
  // unreached marker that Floyd's row gives.
  auto g = Build(3, {{2, 3, 4}}, w.get());
  for (const Method& m : AllMethods(true)) {
    TNODECOST v;
    TNODEINFO p;
    Junk(v);
    Junk(p);
    m.run(*g, *w, 1, v, p);
    EXPECT_EQ(Head(v, 3), (V{0, MAXCOST, MAXCOST})) << m.name;
    EXPECT_EQ(Head(p, 3), (V{1, 0, 0})) << m.name;
  }
}

// Bellman and Floyd report a negative circuit through their flag. Esopo, Fifo and DijHeap are
// expected to fail with a message that names the source.
TEST(ShortestPaths, NegativeCircuits) {
  std::vector<Arc> small = kNegative;
  // Together with 4->3 at -3, this closes 3->4->3 at 1-3 = -2.
  small.push_back({3, 4, 1});  // 3 -> 4 -> 3 costs -2
  // A cost beyond the files' range: the labels pass -2^31 on the circuit 2 -> 3
  // -> 2, and the walk of the predecessors tells it from a path.
  const std::vector<Arc> beyond = {{1, 2, 1}, {2, 3, -2'000'000'000}, {3, 2, 1}};
  TNODECOST v;
  TNODEINFO p;
  // v and p are shared across runs, because only flags and failure texts are checked here.
  for (const auto& [n, arcs] : {std::pair{NODE{5}, small}, std::pair{NODE{3}, beyond}}) {
    auto w = std::make_unique<TARCCOST>();
    auto g = Build(n, arcs, w.get());
    // Clearing neg before each call shows that the method itself sets it.
    bool neg = false;
    g->Bellman(*w, 1, v, p, neg);
    EXPECT_TRUE(neg);
    auto fv = std::make_unique<COSTMATRIX>();
    auto fp = std::make_unique<NODEMATRIX>();
    neg = false;
    g->Floyd(*w, *fv, *fp, neg);
    EXPECT_TRUE(neg);
    EXPECT_EQ(moltest::FailureText([&] { g->Esopo(*w, 1, v, p); }),
              Msg("Esopo: circuit de cout negatif atteint depuis s=1"));
    EXPECT_EQ(moltest::FailureText([&] { g->Fifo(*w, 1, v, p); }),
              Msg("Fifo: circuit de cout negatif atteint depuis s=1"));
    EXPECT_EQ(moltest::FailureText([&] { g->DijHeap(*w, 1, 0, v, p, MAXCOST); }),
              Msg("DijHeap: circuit de cout negatif atteint depuis s=1"));
  }
  bool neg = false;

  // A negative circuit through the source itself, and one that the source
  // cannot reach (which changes nothing).
  auto w2 = std::make_unique<TARCCOST>();
  // The circuit 1->2->1 costs 1-2 = -1 and passes through the source.
  auto through_s = Build(2, {{1, 2, 1}, {2, 1, -2}}, w2.get());
  EXPECT_EQ(moltest::FailureText([&] { through_s->Fifo(*w2, 1, v, p); }),
            Msg("Fifo: circuit de cout negatif atteint depuis s=1"));
  auto w3 = std::make_unique<TARCCOST>();
  // Here 3->4->3 costs -5+1 = -4, but no arc leads from {1,2} to it. The labels of 3 and 4 stay at
  // MAXCOST.
  auto aside = Build(4, {{1, 2, 3}, {3, 4, -5}, {4, 3, 1}}, w3.get());
  aside->Esopo(*w3, 1, v, p);
  EXPECT_EQ(Head(v, 4), (V{0, 3, MAXCOST, MAXCOST}));
  aside->Bellman(*w3, 1, v, p, neg);
  EXPECT_FALSE(neg);

  // Bellman's small cases.
  auto w4 = std::make_unique<TARCCOST>();
  // The circuit 2->3->2 costs -3+1 = -2. Grouped by tail, arc 3 is 3->2, so giving it a cost of 5
  // turns the circuit to +2. Node 3 then gets 1-3 = -2.
  auto b = Build(3, {{1, 2, 1}, {2, 3, -3}, {3, 2, 1}}, w4.get());
  b->Bellman(*w4, 1, v, p, neg);
  EXPECT_TRUE(neg);
  (*w4)[3] = 5;
  b->Bellman(*w4, 1, v, p, neg);
  EXPECT_FALSE(neg);
  EXPECT_EQ(Head(v, 3), (V{0, 1, -2}));
  // BuildUndirected also writes its costs into w4. The graph is simple, and Bellman is expected to
  // refuse it.
  auto undirected = BuildUndirected(2, {{1, 2, 1}}, w4.get());
  EXPECT_EQ(moltest::FailureText([&] { undirected->Bellman(*w4, 1, v, p, neg); }),
            Msg("BuildPreds: graphe simple"));
}

// Entry [i][j] of Floyd's value matrix is the best cost from i to j. Entry [i][j] of the
// predecessor matrix is j's predecessor on that path. For example, 1->5->4->3 costs -4+6-5 = -3,
// and node 3 is reached from 4.
TEST(ShortestPaths, Floyd) {
  auto w = std::make_unique<TARCCOST>();
  auto v = std::make_unique<COSTMATRIX>();
  auto p = std::make_unique<NODEMATRIX>();
  bool neg = true;
  auto g = Build(5, {{1, 2, 3}, {1, 3, 8}, {1, 5, -4}, {2, 4, 1}, {2, 5, 7}, {3, 2, 4}, {4, 1, 2},
                     {4, 3, -5}, {5, 4, 6}},
                 w.get());
  g->Floyd(*w, *v, *p, neg);
  EXPECT_FALSE(neg);
  const V rows_v[] = {{0, 1, -3, 2, -4}, {3, 0, -4, 1, -1}, {7, 4, 0, 5, 3}, {2, -1, -5, 0, -2},
                      {8, 5, 1, 6, 0}};
  const V rows_p[] = {{1, 3, 4, 5, 1}, {4, 2, 4, 2, 1}, {4, 3, 3, 2, 1}, {4, 3, 4, 4, 1},
                      {4, 3, 4, 5, 5}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(Head((*v)[i], 5), rows_v[i - 1]) << "row " << i;
    EXPECT_EQ(Head((*p)[i], 5), rows_p[i - 1]) << "row " << i;
  }

  struct Case {
    std::vector<Arc> arcs;
    bool negcirc;
    int32_t v13;  // V[1][3], when no circuit
    NODE p13;
  };
  // In the first case 1->2->3 costs 4+1 = 5, which beats the direct 9, so 3's predecessor is 2.
  const Case cases[] = {
      {{{1, 2, 4}, {2, 3, 1}, {1, 3, 9}}, false, 5, 2},
      // A loop of cost 2 is ignored, one of -1 is a negative circuit.
      {{{1, 1, 2}, {1, 3, 6}}, false, 6, 1},
      {{{1, 1, -1}, {1, 3, 6}}, true, 0, 0},
      // Of parallel arcs the cheapest counts, whatever their order.
      {{{1, 3, 1}, {1, 3, 5}}, false, 1, 1},
      {{{1, 3, 5}, {1, 3, 1}}, false, 1, 1},
  };
  // No case has an arc out of node 3, so row 3 never reaches node 1 (MAXCOST, predecessor 0).
  for (const Case& c : cases) {
    auto gc = Build(3, c.arcs, w.get());
    gc->Floyd(*w, *v, *p, neg);
    EXPECT_EQ(neg, c.negcirc);
    // Once a circuit is reported, the matrices are not checked.
    if (c.negcirc) continue;
    EXPECT_EQ((*v)[1][1], 0);
    EXPECT_EQ((*v)[1][3], c.v13);
    EXPECT_EQ((*p)[1][3], c.p13);
    EXPECT_EQ((*v)[3][1], MAXCOST);
    EXPECT_EQ((*p)[3][1], 0);
  }
}

TEST(ShortestPaths, TargetsTiesCeilingsAndBuckets) {
  auto w = std::make_unique<TARCCOST>();
  TNODECOST v;
  TNODEINFO p;
  // Equal offers: node 2 is settled first and the later offer through 3
  // does not replace it.
  auto diamond = Build(4, {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 4, 1}}, w.get());
  // Both heap-free and heap Dijkstra must keep the first of two equal offers.
  diamond->Dijkstra(*w, 1, 0, v, p);
  EXPECT_EQ(p[4], 2);
  diamond->DijHeap(*w, 1, 0, v, p, MAXCOST);
  EXPECT_EQ(p[4], 2);

  auto path = Build(3, {{1, 2, 1}, {2, 3, 1}}, w.get());
  // The last argument, 1, bounds the labels. Node 3 would get 2, so it stays unreached with
  // predecessor 0.
  path->DijHeap(*w, 1, 0, v, p, 1);
  EXPECT_EQ(Head(v, 3), (V{0, 1, MAXCOST}));
  EXPECT_EQ(Head(p, 3), (V{1, 1, 0}));

  // DijHeapFrom stops at 20; W is only read.
  auto chain = Build(4, {{1, 2, 10}, {2, 3, 10}, {3, 4, 1}}, w.get());
  // This copy lets the test prove that DijHeapFrom leaves the cost array as it was.
  const TARCCOST before = *w;
  chain->DijHeapFrom(*w, 1, v, p);
  EXPECT_EQ(Head(v, 4), (V{0, 10, 20, MAXCOST}));
  EXPECT_TRUE(*w == before);

  // The target stops the search once its label is final: beyond it nothing
  // is labelled.
  auto line = Build(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, w.get());
  // With target 2, node 3 still receives its offer of 2, but node 4 is never labelled.
  line->Dijkstra(*w, 1, 2, v, p);
  EXPECT_EQ(Head(v, 4), (V{0, 1, 2, MAXCOST}));
  line->Bucket(*w, 1, 2, v, p);
  EXPECT_EQ(Head(v, 4), (V{0, 1, 2, MAXCOST}));
  line->DijHeap(*w, 1, 2, v, p, MAXCOST);
  EXPECT_EQ(Head(v, 4), (V{0, 1, 2, MAXCOST}));

  // Node 3 is filed in bucket 7, then moved to bucket 3; costs up to 1023
  // wrap round the ring.
  auto twice = Build(4, {{1, 3, 7}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1023}}, w.get());
  // Node 3 first gets 7 straight from 1, then 1+2 = 3 through 2. Node 4 gets 3+1023 = 1026, and
  // Dijkstra must give the same labels.
  twice->Bucket(*w, 1, 0, v, p);
  EXPECT_EQ(Head(v, 4), (V{0, 1, 3, 1026}));
  EXPECT_EQ(Head(p, 4), (V{1, 1, 2, 3}));
  TNODECOST vd;
  TNODEINFO pd;
  twice->Dijkstra(*w, 1, 0, vd, pd);
  EXPECT_EQ(Head(vd, 4), Head(v, 4));

  struct Bad {
    int32_t cost;
    const char* text;
  };
  // Grouped by tail, arc 3 is 2->3, the one given the out-of-range cost.
  for (Bad b : {Bad{-1, "Bucket: cout -1 de l'arc 3 hors de 0..1023"},
                Bad{1024, "Bucket: cout 1024 de l'arc 3 hors de 0..1023"}}) {
    auto g = Build(3, {{1, 2, 5}, {1, 3, 1}, {2, 3, b.cost}}, w.get());
    EXPECT_EQ(moltest::FailureText([&] { g->Bucket(*w, 1, 0, v, p); }), Msg(b.text));
  }

  // Node arguments.
  EXPECT_EQ(moltest::FailureText([&] { line->Dijkstra(*w, 5, 0, v, p); }),
            Msg("Dijkstra: noeud s=5 hors de 1..4"));
  // The message names whichever argument is out of range, here the target t.
  EXPECT_EQ(moltest::FailureText([&] { line->DijHeap(*w, 1, 9, v, p, 20); }),
            Msg("DijHeap: noeud t=9 hors de 1..4"));
  EXPECT_EQ(moltest::FailureText([&] { line->Fifo(*w, 0, v, p); }),
            Msg("Fifo: noeud s=0 hors de 1..4"));
}

// Schedule gives each node the length of its longest path from alpha. Node 5 takes max(5+8, 3+2) =
// 13 through 2. Node 6 takes max(9+3, 13+7) = 20 through 5. Node 4 ties at 9 by either route and
// keeps 2.
TEST(ShortestPaths, Schedule) {
  auto w = std::make_unique<TARCCOST>();
  TNODECOST v;
  TNODEINFO p;
  auto g = Build(6, {{1, 2, 5}, {1, 3, 3}, {2, 4, 4}, {2, 5, 8}, {3, 4, 6}, {3, 5, 2}, {4, 6, 3},
                     {5, 6, 7}},
                 w.get());
  Junk(v);
  Junk(p);
  g->Schedule(*w, 1, 6, v, p);
  EXPECT_EQ(Head(v, 6), (V{0, 5, 3, 9, 13, 20}));
  EXPECT_EQ(Head(p, 6), (V{1, 1, 1, 2, 2, 5}));
  TNODEINFO layer, sorted;
  NODE nlayer = 0;
  // GetLayers runs on the same graph after Schedule. It should find four layers, {1}, {2,3}, {4,5}
  // and {6}, and list the nodes by layer.
  g->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 4);
  EXPECT_EQ(Head(layer, 6), (V{1, 2, 2, 3, 3, 4}));
  EXPECT_EQ(Head(sorted, 6), (V{1, 2, 3, 4, 5, 6}));

  // Node 4 takes max(3+4, 2+6) = 8, so its predecessor is 3.
  auto small = Build(4, {{1, 2, 3}, {1, 3, 2}, {2, 4, 4}, {3, 4, 6}}, w.get());
  small->Schedule(*w, 1, 4, v, p);
  EXPECT_EQ(v[4], 8);
  EXPECT_EQ(p[4], 3);

  // A single node with no arcs needs no cost array. It gets label 0 and is its own predecessor.
  auto one = Build(1, {});
  Junk(v);
  one->Schedule(*w, 1, 1, v, p);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(p[1], 1);

  struct Bad {
    std::vector<Arc> arcs;
    NODE n, alpha, omega;
    const char* text;
  };
  // In order: node 5 has no predecessor and joins node 1 in the first layer; alpha is 2, not the
  // first layer's lone node; 2 and 3 share the last layer; 2->3->2 is a circuit; and omega is out
  // of range.
  const Bad bad[] = {
      {{{1, 2, 3}, {1, 3, 2}, {2, 4, 4}, {3, 4, 6}, {5, 4, 1}}, 5, 1, 4,
       "Schedule: Alpha doit etre seul dans le niveau 1"},
      {{{1, 2, 3}, {1, 3, 2}, {2, 4, 4}, {3, 4, 6}}, 4, 2, 4,
       "Schedule: Alpha doit etre seul dans le niveau 1"},
      {{{1, 2, 3}, {1, 3, 2}}, 3, 1, 3,
       "Schedule: Omega doit etre seul dans le dernier niveau"},
      {{{1, 2, 1}, {2, 3, 1}, {3, 2, 1}, {3, 4, 1}}, 4, 1, 4,
       "Schedule: le graphe contient un circuit"},
      {{{1, 2, 1}}, 2, 1, 3, "Schedule: noeud omega=3 hors de 1..2"},
  };
  for (const Bad& b : bad) {
    auto gb = Build(b.n, b.arcs, w.get());
    EXPECT_EQ(moltest::FailureText([&] { gb->Schedule(*w, b.alpha, b.omega, v, p); }), Msg(b.text));
  }
  // Schedule should refuse a simple (undirected) graph.
  auto undirected = BuildUndirected(2, {{1, 2, 1}}, w.get());
  EXPECT_EQ(moltest::FailureText([&] { undirected->Schedule(*w, 1, 2, v, p); }),
            Msg("Schedule: graphe simple interdit"));
}
