// A build that fails part way leaves a store that no later routine misreads:
// no arc kept without a cost of its own, no undirected mark on arcs that do
// not pair up. Each builder is made to fail on a store that held a graph;
// then the spanning forest, a colouring and its check, and the Euler chain
// run on what it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graphlib_test_support.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "temp_folder_test.h"

using namespace suite;
using moltest::FailureText;

namespace {

const std::string kPrefix = "Unite: U_GRAPHES, Message : ";
constexpr int32_t kJunk = -999;

using Store = std::unique_ptr<T_GRAPHE_LISTE>;

// A store holding 999 nodes, node x with arcs to x + 1 .. x + 20 (round the
// ring), marked as SIMPLE says: what the failed build must not leave behind.
Store HeldGraph(bool simple) {
  std::vector<moltest::ArcSpec> arcs;
  for (int x = 1; x <= 999; ++x)
    for (int d = 1; d <= 20; ++d)
      arcs.push_back({static_cast<NODE>(x), static_cast<NODE>((x + d - 1) % 999 + 1), 1});
  if (simple) arcs = moltest::BothWays(arcs, moltest::ArcOrder::kEdges, moltest::Loops::kTwice);
  return moltest::ForwardStar(999, 0, simple, arcs);
}

// Tail and head of every arc, in arc order.
std::vector<std::pair<NODE, NODE>> Arcs(const T_GRAPHE_LISTE& g) {
  std::vector<std::pair<NODE, NODE>> arcs;
  for (int x = 1; x <= g.GraphOrder(); ++x)
    for (ARCNUM k = g.Lire_HEAD(static_cast<NODE>(x)); k < g.Lire_HEAD(static_cast<NODE>(x + 1));
         ++k)
      arcs.emplace_back(static_cast<NODE>(x), g.Lire_SUCC(k));
  return arcs;
}

// The arcs but loops, and their reverses, are the same multiset.
bool PairUp(const T_GRAPHE_LISTE& g) {
  std::vector<std::pair<NODE, NODE>> arcs, reversed;
  for (const auto& [x, y] : Arcs(g)) {
    if (x == y) continue;
    arcs.emplace_back(x, y);
    reversed.emplace_back(y, x);
  }
  std::sort(arcs.begin(), arcs.end());
  std::sort(reversed.begin(), reversed.end());
  return arcs == reversed;
}

// The weight of a cheapest spanning forest of the edges x -> y, x < y.
int64_t ForestWeight(const T_GRAPHE_LISTE& g, const TARCCOST& w) {
  std::vector<std::tuple<int32_t, NODE, NODE>> edges;
  const auto arcs = Arcs(g);
  for (size_t k = 0; k < arcs.size(); ++k)
    if (arcs[k].first < arcs[k].second) edges.emplace_back(w[k + 1], arcs[k].first, arcs[k].second);
  std::sort(edges.begin(), edges.end());
  std::vector<int> root(g.GraphOrder() + 1);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  int64_t weight = 0;
  for (const auto& [c, x, y] : edges) {
    const int rx = find(x), ry = find(y);
    if (rx == ry) continue;
    root[rx] = ry;
    weight += c;
  }
  return weight;
}

}  // namespace

class FailedBuilds : public TempFolderTest {};

TEST_F(FailedBuilds, LeaveNoStoreThatALaterRoutineMisreads) {
  struct Case {
    const char* what;
    // Runs the failing build with the cost array W; the list store it left.
    std::function<Store(TARCCOST& W, std::string& failure)> build;
    std::string message;
    NODE order;
    bool simple;
    ARCNUM arcs;
  };
  auto list_build = [](bool held_simple, std::function<void(T_GRAPHE_LISTE&, TARCCOST&)> f) {
    return [held_simple, f](TARCCOST& W, std::string& failure) {
      Store g = HeldGraph(held_simple);
      failure = FailureText([&] { f(*g, W); });
      return g;
    };
  };
  int files = 0;
  auto read = [&](const std::string& text) {
    const std::string path = Write("bad" + std::to_string(++files) + ".gra", text);
    const bool costs = text.find("COSTS") != std::string::npos;
    return [path, costs](T_GRAPHE_LISTE& g, TARCCOST& W) {
      g.ReadGraph(path, costs ? &W : nullptr, nullptr, nullptr);
    };
  };
  auto read_matrix = [&](const std::string& text) {
    const std::string path = Write("bad" + std::to_string(++files) + ".mat", text);
    return [path](TARCCOST& W, std::string& failure) {
      auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
      failure = FailureText([&] { m->ReadMatrix(path); });
      return m->Pack(&W);
    };
  };
  // A loopless random graph of costs 1..9, seeded.
  auto random = [](NODE nx, NODE ny, bool simple, double p) {
    return [=](T_GRAPHE_LISTE& g, TARCCOST& W) {
      g.RandGraph(nx, ny, simple, true, false, &W, 1, 9, p, 4, false);
    };
  };
  const std::vector<Case> cases = {
      {"a random graph past the store's capacity", list_build(false, random(999, 0, false, 1.0)),
       "RandGraph: plus de 99900 arcs", 999, false, 0},
      {"an undirected random graph past the capacity once simple",
       list_build(true, random(999, 0, true, 0.15)), "MakeGraphSimple: plus de 99900 arcs", 999,
       true, 0},
      {"a bipartite random graph past the capacity once simple",
       list_build(false, random(250, 200, true, 1.0)), "MakeGraphSimple: plus de 99900 arcs", 450,
       true, 0},
      {"a bipartite file past the capacity once simple",
       list_build(true, read(moltest::WideBipartiteText())), "MakeGraphSimple: plus de 99900 arcs",
       450, true, 0},
      {"a simple file cut short",
       list_build(false, read("NX=3, SIMPLE, COSTS=1\n1: 2(4), 3(5)\n2: 1(4), x\n")),
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3", 3, true, 0},
      {"a file marked simple that is not",
       list_build(false, read("NX=3, SIMPLE, COSTS=1\n1: 2(4)\n2: 3(5)\n")),
       "ReadGraph: graphe non simple", 3, true, 0},
      // A directed graph keeps the arcs read so far, each with its costs.
      {"a directed file cut short",
       list_build(true, read("NX=3, COSTS=1\n1: 2(4), 3(5)\n2: 1(4), x\n")),
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3", 3, false, 3},
      {"a symmetric matrix with an asymmetric cell",
       read_matrix("NX=3, NOARC=-1, SIMPLE\n1: -1,5,-1\n2: 4,-1,7\n3: -1,7,-1\n"),
       "ReadMatrix: asymetrie en i=2,j=1", 3, true, 0},
      {"a symmetric matrix cut short",
       read_matrix("NX=3, NOARC=-1, SIMPLE\n1: -1,5,6\n2: 5,-1\n3: 6,-1,-1\n"),
       "Lecture de graphe: entier attendu ligne 3", 3, true, 0},
      // Each cell of a bipartite matrix is an edge: the cells read stay.
      {"a bipartite matrix cut short", read_matrix("NX=2, NY=3, NOARC=-1\n1: 1,-1,2\n2: 3,x,1\n"),
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3", 5, true, 6},
      // The two repairs check before they write: the store stays as it was.
      {"a matrix made simple with a conflict",
       [](TARCCOST& W, std::string& failure) {
         auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
         m->Ecrire_NX(3);
         m->Ecrire_NoArc(0);
         m->Ecrire_A(2, 1, 5);  // copied to (1, 2) before the conflict is met
         m->Ecrire_A(3, 2, 7);
         m->Ecrire_A(2, 3, 6);
         failure = FailureText([&] { m->MakeMatrixSimple(); });
         return m->Pack(&W);
       },
       "MakeMatrixSimple: conflit de cout ligne3, colonne 2", 3, false, 3},
      {"a graph made simple with multiple arcs",
       [](TARCCOST& W, std::string& failure) {
         Store g = moltest::ForwardStar(3, 0, false, {{1, 2, 4}, {1, 2, 4}, {2, 3, 5}}, &W);
         failure = FailureText([&] { g->MakeGraphSimple(&W, nullptr, nullptr); });
         return g;
       },
       "MakeGraphSimple: arcs multiples detectes", 3, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = moltest::JunkCosts(kJunk);
    std::string failure;
    const Store g = c.build(*w, failure);
    EXPECT_EQ(failure, kPrefix + c.message);
    ASSERT_EQ(g->GraphOrder(), c.order);
    EXPECT_EQ(g->Lire_SIMPLE(), c.simple);
    EXPECT_EQ(g->Lire_M(), c.arcs);
    // Well formed, and every arc kept has a cost the build gave it.
    ASSERT_EQ(g->Lire_HEAD(1), 1u);
    for (int x = 1; x <= c.order; ++x)
      ASSERT_LE(g->Lire_HEAD(static_cast<NODE>(x)), g->Lire_HEAD(static_cast<NODE>(x + 1)));
    ASSERT_EQ(g->Lire_HEAD(static_cast<NODE>(c.order + 1)), g->Lire_M() + 1);
    int stale = 0;
    for (ARCNUM k = 1; k <= g->Lire_M(); ++k) {
      ASSERT_GE(g->Lire_SUCC(k), 1);
      ASSERT_LE(g->Lire_SUCC(k), c.order);
      stale += (*w)[k] == kJunk;
    }
    EXPECT_EQ(stale, 0) << "arcs without a cost of their own";
    if (g->Lire_SIMPLE()) {
      EXPECT_TRUE(PairUp(*g));
    }

    int32_t weight = -1;
    NODE nedge = 0;
    TNODEINFO n1{}, n2{};
    const std::string kruskal = FailureText([&] { g->Kruskal(*w, weight, nedge, n1, n2); });
    if (g->Lire_SIMPLE()) {
      EXPECT_EQ(kruskal, "(no error)");
      EXPECT_EQ(weight, ForestWeight(*g, *w));
    } else {
      EXPECT_EQ(kruskal, kPrefix + "Kruskal: graphe non simple");
    }
    // Colourings are meant for undirected stores: on a directed one only
    // heads count, and the check may find conflicts.
    TNODEINFO colour{};
    NODE nc = 0;
    g->DSatur(colour, nc);
    EXPECT_LE(nc, c.order);
    if (g->Lire_SIMPLE()) {
      EXPECT_EQ(FailureText([&] { g->Check(colour, nc); }), "(no error)");
    }
    bool found = false;
    auto walk = std::make_unique<TSUCC>();
    ARCNUM last = 0;
    EXPECT_EQ(FailureText([&] { g->EulerChain(found, *walk, last); }),
              g->Lire_SIMPLE() ? "(no error)" : kPrefix + "EulerChain: graphe orient\x82");
  }
}
