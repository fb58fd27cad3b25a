#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
