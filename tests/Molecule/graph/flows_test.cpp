#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphflows.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "netbuild_support.h"

using namespace suite;
using moltest::ArcSpec;
using moltest::FailureText;
using moltest::Net;

namespace {

const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

using MaxFlowMethod = void (T_GRAPHE_LISTE::*)(const TARCCOST&, NODE, NODE, int32_t&,
                                               TARCCOST&) const;

struct MethodCase {
  const char* name;
  MaxFlowMethod method;
};

const MethodCase kMethods[] = {{"Fulkerson", &T_GRAPHE_LISTE::Fulkerson},
                               {"Scaling", &T_GRAPHE_LISTE::Scaling},
                               {"Ahuja", &T_GRAPHE_LISTE::Ahuja}};

struct FlowCase {
  const char* what;
  NODE n, s, t;
  std::vector<ArcSpec> arcs;
  int32_t flow;
};

const std::vector<FlowCase>& FlowCases() {
  static const std::vector<FlowCase> cases = {
      {"five", 4, 1, 4, {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}, {2, 4, 2}, {3, 4, 3}}, 5},
      {"unit", 4, 1, 4, {{1, 2, 1}, {1, 3, 1}, {2, 3, 1}, {2, 4, 1}, {3, 4, 1}}, 2},
      {"six nodes",
       6,
       1,
       6,
       {{1, 2, 16},
        {1, 3, 13},
        {3, 2, 4},
        {2, 4, 12},
        {4, 3, 9},
        {3, 5, 14},
        {5, 4, 7},
        {4, 6, 20},
        {5, 6, 4}},
       23},
      {"above the label ceiling",
       4,
       1,
       4,
       {{1, 2, 100000}, {2, 4, 100000}, {1, 3, 50000}, {3, 4, 70000}, {2, 3, 30000}},
       150000},
      {"capacities of 2^30",
       3,
       1,
       3,
       {{1, 2, 1 << 30}, {2, 3, (1 << 30) + 5}, {1, 3, 7}},
       1073741831},
      {"sink out of reach", 3, 1, 3, {{1, 2, 5}, {3, 2, 5}}, 0},
      {"reverse arc undone", 4, 1, 4, {{1, 2, 1}, {2, 4, 1}, {1, 3, 1}, {3, 2, 1}, {2, 3, 1}, {3, 4, 1}}, 2},
      // Every method's first path is the shortest, 1 -> 2 -> 3 -> 6, through
      // the cross arc 2 -> 3; the maximum sends 1 -> 2 -> 5 -> 6 and
      // 1 -> 4 -> 3 -> 6, so the second path takes 2 -> 3 backwards. Its
      // other moves have room 5: only the cross arc's flow of 1 bounds it.
      {"cross arc cancelled",
       6,
       1,
       6,
       {{1, 2, 1}, {1, 4, 5}, {2, 3, 1}, {2, 5, 5}, {3, 6, 1}, {4, 3, 5}, {5, 6, 5}},
       2},
      // The same paths past the label ceiling: the second takes 2 -> 3
      // backwards four times, the last time with only 1 699 left on it.
      {"cross arc cancelled in several augmentations",
       6,
       1,
       6,
       {{1, 2, 100000},
        {1, 4, 200000},
        {2, 3, 150000},
        {2, 5, 200000},
        {3, 6, 100000},
        {4, 3, 200000},
        {5, 6, 200000}},
       200000},
  };
  return cases;
}

}  // namespace

TEST(MaxFlow, EveryMethodReachesTheMaximumAndPassesTheChecker) {
  for (const FlowCase& fc : FlowCases()) {
    for (const MethodCase& m : kMethods) {
      SCOPED_TRACE(std::string(fc.what) + " / " + m.name);
      Net net = moltest::Directed(fc.n, fc.arcs);
      int32_t F = -99;
      ((*net.g).*m.method)(*net.A, fc.s, fc.t, F, *net.PHI);
      EXPECT_EQ(F, fc.flow);
      EXPECT_EQ(FailureText([&] { net.g->CheckFlow(*net.A, fc.s, fc.t, F, *net.PHI); }),
                "(no error)");
      EXPECT_EQ((*net.PHI)[fc.arcs.size() + 1], 4321) << "beyond M untouched";
      const ARCNUM last = net.g->Lire_M();
      (*net.PHI)[last] = (*net.A)[last] + 1;
      EXPECT_EQ(FailureText([&] { net.g->CheckFlow(*net.A, fc.s, fc.t, F, *net.PHI); }),
                kPrefix + "CheckFlow: flot excedant capacite en " + std::to_string(last));
    }
  }
}

TEST(MaxFlow, ArcsOfNegativeCapacityCarryNothing) {
  for (const MethodCase& m : kMethods) {
    SCOPED_TRACE(m.name);
    Net one = moltest::Directed(2, {{1, 2, -2}});
    int32_t F = -1;
    ((*one.g).*m.method)(*one.A, 1, 2, F, *one.PHI);
    EXPECT_EQ(F, 0);
    EXPECT_EQ((*one.PHI)[1], 0);
    Net beside = moltest::Directed(3, {{1, 2, -2}, {1, 3, 4}, {3, 2, 3}});
    ((*beside.g).*m.method)(*beside.A, 1, 2, F, *beside.PHI);
    EXPECT_EQ(F, 3);
    EXPECT_EQ((*beside.PHI)[1], 0);
  }
}

TEST(MaxFlow, RefusesBadEndsAndUndirectedStores) {
  Net net = moltest::Directed(3, {{1, 2, 1}, {2, 3, 1}});
  for (const MethodCase& m : kMethods) {
    const std::string name = m.name;
    int32_t F = 0;
    const auto run = [&](NODE s, NODE t) {
      return FailureText([&] { ((*net.g).*m.method)(*net.A, s, t, F, *net.PHI); });
    };
    EXPECT_EQ(run(0, 3), kPrefix + name + ": source inconnue");
    EXPECT_EQ(run(4, 3), kPrefix + name + ": source inconnue");
    // A source equal to the sink used to loop for ever.
    EXPECT_EQ(run(2, 2), kPrefix + name + ": source inconnue");
    EXPECT_EQ(run(1, 0), kPrefix + name + ": puits inconnu");
    EXPECT_EQ(run(1, 4), kPrefix + name + ": puits inconnu");
  }
  Net simple = moltest::Undirected(3, {{1, 2, 1}, {2, 3, 1}});
  for (const MethodCase& m : kMethods) {
    int32_t F = 0;
    EXPECT_EQ(FailureText([&] { ((*simple.g).*m.method)(*simple.A, 1, 3, F, *simple.PHI); }),
              kPrefix + "BuildPreds: graphe simple");
  }
  int32_t F = 0, K = 0;
  EXPECT_EQ(FailureText([&] { simple.g->Busacker(*simple.A, *simple.B, 1, 3, 1, F, K, *simple.PHI); }),
            kPrefix + "BuildPreds: graphe simple");
  EXPECT_EQ(FailureText([&] { net.g->Busacker(*net.A, *net.B, 3, 3, 1, F, K, *net.PHI); }),
            kPrefix + "Busacker: source inconnue");
  EXPECT_EQ(FailureText([&] { net.g->Busacker(*net.A, *net.B, 1, 9, 1, F, K, *net.PHI); }),
            kPrefix + "Busacker: puits inconnu");
}

TEST(MaxFlow, ScalingWithoutAnyCapacityEndsAtOnce) {
  Net net = moltest::Directed(3, {{1, 2, 0}, {2, 3, -4}});
  int32_t F = -1;
  net.g->Scaling(*net.A, 1, 3, F, *net.PHI);
  EXPECT_EQ(F, 0);
  EXPECT_EQ((*net.PHI)[1], 0);
  EXPECT_EQ((*net.PHI)[2], 0);
}

TEST(MaxFlow, TotalsBeyondThirtyTwoBitsAreRefused) {
  const int32_t big = 2147483647;
  Net net = moltest::Directed(2, {{1, 2, big}, {1, 2, big}});
  for (const MethodCase& m : kMethods) {
    int32_t F = 0;
    EXPECT_EQ(FailureText([&] { ((*net.g).*m.method)(*net.A, 1, 2, F, *net.PHI); }),
              kPrefix + m.name + ": total hors limites");
  }
  // Fulkerson and Scaling stop at the first augmentation past the range: the
  // flow left behind exceeds it by at most one augmentation (32 767), far
  // below the maximum of 3 * (2^31 - 1).
  Net three = moltest::Directed(2, {{1, 2, big}, {1, 2, big}, {1, 2, big}});
  for (const MethodCase& m : kMethods) {
    if (std::string(m.name) == "Ahuja") continue;
    SCOPED_TRACE(m.name);
    int32_t F = 0;
    EXPECT_EQ(FailureText([&] { ((*three.g).*m.method)(*three.A, 1, 2, F, *three.PHI); }),
              kPrefix + m.name + ": total hors limites");
    const int64_t sent = int64_t{(*three.PHI)[1]} + (*three.PHI)[2] + (*three.PHI)[3];
    EXPECT_GT(sent, big);
    EXPECT_LE(sent, int64_t{big} + 32767);
  }
  Net costly = moltest::Directed(2, {{1, 2, 70000, 32767}});
  int32_t F = 0, K = 0;
  EXPECT_EQ(FailureText([&] { costly.g->Busacker(*costly.A, *costly.B, 1, 2, 70000, F, K, *costly.PHI); }),
            kPrefix + "Busacker: total hors limites");
}

// Fulkerson and Scaling take a path again without a new labelling pass while
// it keeps its room; run with a pass before every augmentation they must
// leave every result as it was: F, every PHI[k], and on a total out of range
// the same error with the same flow pushed so far. The networks have loops,
// parallel and opposite arcs, capacities below 1 and capacities of every
// magnitude up to 2^31 - 1 (just above and below powers of two, where the
// room of a path crosses Scaling's threshold); on the heaviest ones the
// maximum leaves the 32-bit range.
TEST(MaxFlow, TakingAPathAgainChangesNoResult) {
  using graphlib::LabellingRule;
  std::mt19937 gen(48611);
  const auto below = [&](uint32_t n) { return static_cast<int32_t>(gen() % n); };
  const auto capacity = [&](bool heavy) -> int32_t {
    if (below(8) == 0) return below(7) - 2;  // -2..4
    const int e = heavy && below(5) > 0 ? 30 : below(heavy ? 30 : 25);
    const int64_t base = int64_t{1} << e;
    const int64_t c = below(3) == 0 ? base + below(3) - 1 : base + gen() % base;
    return static_cast<int32_t>(std::min<int64_t>(c, 2147483647));
  };
  const struct {
    LabellingRule rule;
    MaxFlowMethod method;
  } rules[] = {{LabellingRule::kPlain, &T_GRAPHE_LISTE::Fulkerson},
               {LabellingRule::kScaling, &T_GRAPHE_LISTE::Scaling}};
  int refusals = 0;
  for (int round = 0; round < 300; ++round) {
    const NODE n = static_cast<NODE>(6 + below(9));
    // A heavy network has four capacities in five at 2^30 and more; the
    // others stay below 2^25, so that a pass per augmentation stays quick.
    const bool heavy = round % 3 == 2;
    const auto node = [&] { return static_cast<NODE>(1 + below(n)); };
    // Three kinds of network: arcs between any two nodes, from any node to
    // any other; a band of arcs between nearby nodes, from node 1 to node n
    // (long paths); and fewer such arcs around the cross arc a -> b of
    // 1 -> a -> b -> n, which the paths 1 -> c -> b -> a -> d -> n take back
    // (the one kind where a path taken again has a backward move).
    const int kind = round % 4 == 3 ? 2 : round % 2;
    std::vector<ArcSpec> arcs;
    const int m = below(kind == 2 ? n : 5 * n);
    for (int a = 0; a < m; ++a) {
      const NODE x = node();
      const int near = std::clamp(x + below(6) - 2, 1, int{n});
      arcs.push_back({x, kind == 0 ? node() : static_cast<NODE>(near), capacity(heavy)});
    }
    if (kind == 2) {
      const NODE a = 2, b = 3, c = 4, d = 5;
      for (const auto& [x, y] : {std::pair{1, a}, {a, b}, {b, n}, {1, c}, {c, b}, {a, d}, {d, n}})
        arcs.push_back({static_cast<NODE>(x), static_cast<NODE>(y), capacity(heavy)});
    }
    NODE s = 1, t = n;
    if (kind == 0) {
      s = node();
      t = static_cast<NODE>(1 + below(n - 1));
      if (t >= s) ++t;
    }
    Net net = moltest::Directed(n, arcs);
    for (const auto& r : rules) {
      SCOPED_TRACE("round " + std::to_string(round) +
                   (r.rule == LabellingRule::kPlain ? " Fulkerson" : " Scaling"));
      int32_t plainF = -7, F = -7;
      auto plainPHI = std::make_unique<TARCCOST>();
      moltest::Junk(*plainPHI);
      moltest::Junk(*net.PHI);
      const std::string plain = FailureText([&] {
        graphlib::LabellingMaxFlow(*net.g, *net.A, s, t, r.rule, graphlib::PathReuse::kRelabel,
                                   plainF, *plainPHI);
      });
      const std::string text =
          FailureText([&] { ((*net.g).*r.method)(*net.A, s, t, F, *net.PHI); });
      EXPECT_EQ(text, plain);
      EXPECT_EQ(F, plainF);
      ASSERT_EQ(*net.PHI, *plainPHI);
      if (text != "(no error)") ++refusals;
    }
  }
  EXPECT_GE(refusals, 20) << "the networks should leave the range now and then";
}

TEST(MinCostFlow, CostGrowsWithTheRequiredValue) {
  const std::vector<ArcSpec> arcs = {{1, 2, 4, 2}, {1, 3, 2, 2}, {2, 3, 2, 1}, {2, 4, 3, 3}, {3, 4, 5, 1}};
  const int32_t expected[] = {3, 6, 10, 14, 19, 24};
  for (int32_t req = 1; req <= 6; ++req) {
    Net net = moltest::Directed(4, arcs);
    int32_t F = -1, K = -1;
    net.g->Busacker(*net.A, *net.B, 1, 4, req, F, K, *net.PHI);
    EXPECT_EQ(F, req);
    EXPECT_EQ(K, expected[req - 1]) << "REQF " << req;
    EXPECT_EQ(FailureText([&] { net.g->CheckFlow(*net.A, 1, 4, F, *net.PHI); }), "(no error)");
  }
  Net net = moltest::Directed(4, arcs);
  int32_t F = -1, K = -1;
  net.g->Busacker(*net.A, *net.B, 1, 4, 10, F, K, *net.PHI);
  EXPECT_EQ(F, 6);
  EXPECT_EQ(K, 24);
}

TEST(MinCostFlow, CancelsFlowOnACrossArc) {
  // The cheapest path 1 -> 2 -> 3 -> 6 (cost 3) fills 1 -> 2 and 3 -> 6; the
  // next, 1 -> 4 -> 3 -> 2 -> 5 -> 6 (cost 2 + 2 - 1 + 2 + 2), undoes the
  // unit on 2 -> 3, the one move of that path with less room than 5.
  Net net = moltest::Directed(6, {{1, 2, 1, 1},
                                  {1, 4, 5, 2},
                                  {2, 3, 1, 1},
                                  {2, 5, 5, 2},
                                  {3, 6, 1, 1},
                                  {4, 3, 5, 2},
                                  {5, 6, 5, 2}});
  int32_t F = -1, K = -1;
  net.g->Busacker(*net.A, *net.B, 1, 6, 10, F, K, *net.PHI);
  EXPECT_EQ(F, 2);
  EXPECT_EQ(K, 10);
  EXPECT_EQ((*net.PHI)[3], 0);  // 2 -> 3
  EXPECT_EQ(FailureText([&] { net.g->CheckFlow(*net.A, 1, 6, F, *net.PHI); }), "(no error)");
}

TEST(MinCostFlow, NegativeArcCosts) {
  const std::vector<ArcSpec> arcs = {{1, 2, 2, 4}, {1, 3, 2, 1}, {3, 2, 1, -2}, {2, 4, 3, 1}, {3, 4, 1, 5}};
  const int32_t expected[] = {0, 5, 10, 16};
  for (int32_t req = 1; req <= 4; ++req) {
    Net net = moltest::Directed(4, arcs);
    int32_t F = -1, K = -1;
    net.g->Busacker(*net.A, *net.B, 1, 4, req, F, K, *net.PHI);
    EXPECT_EQ(F, req);
    EXPECT_EQ(K, expected[req - 1]) << "REQF " << req;
  }
}

TEST(MinCostFlow, EdgeCases) {
  // One unit takes the cheaper of two routes.
  Net two = moltest::Directed(4, {{1, 2, 1, 5}, {2, 4, 1, 0}, {1, 3, 1, 3}, {3, 4, 1, 0}});
  int32_t F = -1, K = -1;
  two.g->Busacker(*two.A, *two.B, 1, 4, 1, F, K, *two.PHI);
  EXPECT_EQ(F, 1);
  EXPECT_EQ(K, 3);
  EXPECT_EQ((*two.PHI)[2], 1);  // 1 -> 3
  EXPECT_EQ((*two.PHI)[1], 0);  // 1 -> 2

  // No flow required: nothing pushed (a negative amount used to be).
  for (int32_t req : {0, -3}) {
    Net net = moltest::Directed(2, {{1, 2, 5, 1}});
    F = K = -1;
    net.g->Busacker(*net.A, *net.B, 1, 2, req, F, K, *net.PHI);
    EXPECT_EQ(F, 0);
    EXPECT_EQ(K, 0);
    EXPECT_EQ((*net.PHI)[1], 0);
  }

  // A path costing more than the old label ceiling is still found.
  Net dear = moltest::Directed(3, {{1, 2, 1, 30000}, {2, 3, 1, 30000}});
  dear.g->Busacker(*dear.A, *dear.B, 1, 3, 1, F, K, *dear.PHI);
  EXPECT_EQ(F, 1);
  EXPECT_EQ(K, 60000);

  // A circuit of negative cost with room is reported instead of looping.
  Net circuit = moltest::Directed(4, {{1, 2, 1, 1}, {2, 3, 5, -3}, {3, 2, 5, 1}, {3, 4, 1, 1}});
  EXPECT_EQ(FailureText([&] { circuit.g->Busacker(*circuit.A, *circuit.B, 1, 4, 1, F, K, *circuit.PHI); }),
            kPrefix + "Busacker: circuit de cout negatif");
}

TEST(CheckFlow, NamesTheFirstViolation) {
  const std::vector<ArcSpec> arcs = {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}, {2, 4, 2}, {3, 4, 3}};
  Net net = moltest::Directed(4, arcs);
  int32_t F = 0;
  net.g->Fulkerson(*net.A, 1, 4, F, *net.PHI);
  TARCCOST& PHI = *net.PHI;
  const auto check = [&](int32_t f) {
    return FailureText([&] { net.g->CheckFlow(*net.A, 1, 4, f, PHI); });
  };
  EXPECT_EQ(check(F), "(no error)");
  const TARCCOST saved = PHI;
  PHI[4] = (*net.A)[4] + 1;
  EXPECT_EQ(check(F), kPrefix + "CheckFlow: flot excedant capacite en 4");
  PHI = saved;
  PHI[2] = -1;
  EXPECT_EQ(check(F), kPrefix + "CheckFlow: flot negatif sur un arc");
  PHI = saved;
  PHI[3] = 0;  // 2 -> 3 emptied: node 2 sends less than it gets
  EXPECT_EQ(check(F), kPrefix + "CheckFlow : Node 2. In=3. Out=2");
  PHI = saved;
  EXPECT_EQ(check(F + 1), kPrefix + "CheckFlow: flot de s <> F");
  PHI[1] = 0;
  PHI[3] = 0;
  PHI[4] = 0;
  PHI[5] = 2;  // only the route through node 3 left: s sends 2, t gets 2
  EXPECT_EQ(check(2), "(no error)");
  // The sink passes one unit round through node 2 and back.
  Net round = moltest::Directed(3, {{1, 3, 5}, {2, 3, 5}, {3, 2, 5}});
  (*round.PHI)[1] = 2;
  (*round.PHI)[2] = 1;
  (*round.PHI)[3] = 1;
  EXPECT_EQ(FailureText([&] { round.g->CheckFlow(*round.A, 1, 3, 2, *round.PHI); }),
            kPrefix + "CheckFlow: flot vers t <> F");
}

TEST(CheckFlow, NodeSumsBeyondThirtyTwoBitsAreRefused) {
  Net net = moltest::Directed(3, {{1, 2, 2000000000}, {1, 2, 2000000000}, {2, 3, 2000000000}});
  (*net.PHI)[1] = 2000000000;
  (*net.PHI)[2] = 2000000000;
  (*net.PHI)[3] = 0;
  EXPECT_EQ(FailureText([&] { net.g->CheckFlow(*net.A, 1, 3, 0, *net.PHI); }),
            kPrefix + "CheckFlow: total hors limites");
}

TEST(FlowDiagnostics, ShowDistWritesOneLineAndPauses) {
  moltest::RecordingConsole console;
  Net net = moltest::Directed(3, {{1, 2, 1}});
  TNODECOST DIST{};
  DIST[1] = 2;
  DIST[2] = 1;
  DIST[3] = 999;
  net.g->ShowDist(DIST);
  EXPECT_EQ(console.written, "DIST:1:2,2:1,3:999,\nAny key\n");
  EXPECT_EQ(console.reads, 1);
}

TEST(FlowDiagnostics, EsopoIsAStubWithItsOwnText) {
  EXPECT_EQ(FailureText([] { T_GRAPHE_LISTE::Esopo(); }),
            "Unite: U_GRAPHES, M\xE9thode : Busacker avec ESOPO not implemented");
}
