// Nodes with more arcs than a node number holds (the store allows multiple
// arcs): every count of arcs per node that a method decides on must go past
// 65 535 without wrapping. Each case runs at 65 536 (a 16-bit count wraps to 0)
// and at 70 000 parallel arcs (it wraps to 4 464).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph_builders.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "netbuild_support.h"

using namespace suite;
using moltest::ArcSpec;
using moltest::FailureText;

namespace {

const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

class ParallelArcs : public ::testing::TestWithParam<int> {
 protected:
  // `count` arcs x -> y with the values a and b, appended to `arcs`.
  static void Add(std::vector<ArcSpec>& arcs, int count, NODE x, NODE y, int32_t a = 0,
                  int32_t b = 0) {
    arcs.insert(arcs.end(), static_cast<size_t>(count), ArcSpec{x, y, a, b});
  }
  static std::unique_ptr<T_GRAPHE_LISTE> Directed(NODE n, std::vector<ArcSpec> arcs) {
    return moltest::ForwardStar(n, 0, false, std::move(arcs));
  }
  template <typename Array>
  static std::vector<int> Entries(const Array& a, int n) {
    return std::vector<int>(a.begin() + 1, a.begin() + n + 1);
  }
};

INSTANTIATE_TEST_SUITE_P(BeyondSixteenBits, ParallelArcs, ::testing::Values(65536, 70000));

TEST_P(ParallelArcs, LayersAndSchedule) {
  const int n = GetParam();
  // 1 -> 2 many times (the last one dearer), and 1 -> 3 -> 2: node 2 is
  // free only once node 3 is done, one arc after all the parallel ones.
  std::vector<ArcSpec> arcs;
  Add(arcs, n - 1, 1, 2, 1);
  Add(arcs, 1, 1, 2, 5);
  Add(arcs, 1, 1, 3, 2);
  Add(arcs, 1, 3, 2, 4);
  auto w = std::make_unique<TARCCOST>();
  auto g = moltest::ForwardStar(3, 0, false, arcs, w.get());
  TNODEINFO layer{}, sorted{}, p{};
  TNODECOST v{};
  NODE nlayer = 0;
  g->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 3);
  EXPECT_EQ(Entries(layer, 3), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(Entries(sorted, 3), (std::vector<int>{1, 3, 2}));
  g->Schedule(*w, 1, 2, v, p);
  EXPECT_EQ(Entries(v, 3), (std::vector<int>{0, 6, 2}));
  EXPECT_EQ(Entries(p, 3), (std::vector<int>{1, 3, 1}));

  // The circuit 2 -> 3 -> 2 behind the parallel arcs: no layers.
  std::vector<ArcSpec> circuit_arcs;
  Add(circuit_arcs, n, 1, 2, 1);
  Add(circuit_arcs, 1, 2, 3, 1);
  Add(circuit_arcs, 1, 3, 2, 1);
  auto circuit = moltest::ForwardStar(3, 0, false, circuit_arcs, w.get());
  circuit->GetLayers(nlayer, layer, sorted);
  EXPECT_EQ(nlayer, 0);
  EXPECT_EQ(FailureText([&] { circuit->Schedule(*w, 1, 3, v, p); }),
            kPrefix + "Schedule: le graphe contient un circuit");
}

TEST_P(ParallelArcs, ColouringOrdersAndBounds) {
  const int n = GetParam();
  // Out-degrees n, 2, 0 and 5 000: node 1 leads every order by degree, and
  // only the true count puts it before node 4.
  std::vector<ArcSpec> arcs;
  Add(arcs, n, 1, 3);
  Add(arcs, 1, 2, 4);
  Add(arcs, 1, 2, 1);
  Add(arcs, 5000, 4, 1);
  auto g = Directed(4, arcs);
  TNODEINFO v{}, colour{};
  NODE nc = 0;
  g->LFOrder(v);
  EXPECT_EQ(Entries(v, 4), (std::vector<int>{1, 4, 2, 3}));
  // DSatur starts from node 1; node 4 comes next (the larger degree of the
  // two with one colour among their successors) and pushes node 2 to colour 3.
  g->DSatur(colour, nc);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(Entries(colour, 4), (std::vector<int>{1, 3, 1, 2}));
  // From DSatur's 3 colours the tabu search tries K = 2, starting from the
  // colours 2, 1, 2, 1: only moving node 1 (n conflicts with node 3) leads
  // to a colouring without conflicts.
  int32_t niter = 0;
  g->TabuCol(7, 100, colour, nc, niter);
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(Entries(colour, 4), (std::vector<int>{1, 1, 2, 2}));
  int32_t ndown = 0;
  g->Backtrack(1000, colour, nc, ndown);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(g->BS2(), 3);
  // Largest degree + 1 does not fit a node count: it stays at the largest one.
  EXPECT_EQ(g->BS1(), 65535);

  // Loops count as arcs to a free node in the smallest-last order.
  std::vector<ArcSpec> loops;
  Add(loops, n, 1, 1);
  auto looped = Directed(2, loops);
  TNODEINFO di{};
  looped->SLOrder(v, di);
  EXPECT_EQ(Entries(v, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(Entries(di, 2), (std::vector<int>{65535, 0}));
  EXPECT_EQ(looped->BS3(), 65535);
}

TEST_P(ParallelArcs, ListingWidth) {
  // Successors per line come from the largest out-degree: 24 of 3 characters
  // fit a width of 80.
  std::vector<ArcSpec> arcs;
  Add(arcs, GetParam(), 1, 2);
  auto g = Directed(2, arcs);
  TStringList lines;
  g->AffGraphs(lines, nullptr, nullptr, nullptr, nullptr, "", 80);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "*------:" + std::string(72, '-'));
}

TEST_P(ParallelArcs, MatchingAndFlows) {
  const int n = GetParam();
  // Left nodes 1 and 2, right nodes 3 and 4: node 1's many arcs to 3 are all
  // scanned before its arc to 4 completes the matching.
  std::vector<ArcSpec> pairs;
  Add(pairs, 1, 2, 3);
  Add(pairs, n, 1, 3);
  Add(pairs, 1, 1, 4);
  auto bip = moltest::ForwardStar(2, 2, false, pairs);
  TNODEINFO mate{};
  NODE card = 0;
  bip->BipMatch(card, mate);
  EXPECT_EQ(card, 2);
  EXPECT_EQ(Entries(mate, 4), (std::vector<int>{4, 3, 2, 1}));

  // Of the parallel arcs 1 -> 2 only the last has room (3): F = 3 + 1.
  std::vector<ArcSpec> arcs;
  Add(arcs, n - 1, 1, 2, 0, 1);
  Add(arcs, 1, 1, 2, 3, 1);
  Add(arcs, 1, 1, 3, 1, 5);
  Add(arcs, 1, 2, 3, 5, 1);
  moltest::Net net = moltest::Directed(3, arcs);
  using Method = void (T_GRAPHE_LISTE::*)(const TARCCOST&, NODE, NODE, int32_t&, TARCCOST&) const;
  for (Method method :
       {&T_GRAPHE_LISTE::Fulkerson, &T_GRAPHE_LISTE::Scaling, &T_GRAPHE_LISTE::Ahuja}) {
    int32_t f = 0;
    (net.g.get()->*method)(*net.A, 1, 3, f, *net.PHI);
    EXPECT_EQ(f, 4);
    EXPECT_EQ(FailureText([&] { net.g->CheckFlow(*net.A, 1, 3, f, *net.PHI); }), "(no error)");
  }
  int32_t f = 0, k = 0;
  net.g->Busacker(*net.A, *net.B, 1, 3, 10, f, k, *net.PHI);
  EXPECT_EQ(f, 4);
  EXPECT_EQ(k, 3 * 2 + 5);
}

}  // namespace
