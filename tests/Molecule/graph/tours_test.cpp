/*
 * Checks the tour heuristics, tabu search and simulated annealing on cost matrices, along with
 * Assignment, MakeNetwork and Edmonds. The reference numbers come from a text file that
 * ExpectedCases reads once. Each line there gives a kind followed by integers, laid out by kind.
 * Matrix builds a one-based matrix graph from nested rows. ExpectTour checks that a returned cycle
 * visits every node once between two 1s, that its stated cost matches the matrix, and that the
 * slot after the tour keeps the junk value 777. Refusals are compared through FailureText against
 * kPrefix plus the method's own message.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annealing_cases.h"
#include "graphlib_test_support.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "netbuild_support.h"
#include "numtext.h"

using namespace suite;
using moltest::FailureText;
using moltest::Junk;

namespace {

// This prefix starts every failure text that FailureText returns.
const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

using Rows = std::vector<std::vector<int32_t>>;

// A cost matrix from its rows; ny > 0 makes it bipartite. Cells equal to
// `noarc` are absent arcs.
std::unique_ptr<T_GRAPHE_MATRICIEL> Matrix(const Rows& rows, NODE ny = 0, bool simple = true,
                                           int32_t noarc = std::numeric_limits<int32_t>::min()) {
  // Sizes and flags are set before any cell is written. Row i, column j goes to cell (i+1, j+1).
  // The default noarc is the int32 minimum, so no ordinary cost is read as absent.
  auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
  m->Ecrire_NX(static_cast<NODE>(rows.size()));
  m->Ecrire_NY(ny);
  m->Ecrire_SIMPLE(simple);
  m->Ecrire_NoArc(noarc);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j)
      m->Ecrire_A(static_cast<NODE>(i + 1), static_cast<NODE>(j + 1), rows[i][j]);
  return m;
}

// One line of the expected-numbers file: its kind and its numbers.
struct Expected {
  std::string kind;
  std::vector<int32_t> v;
};

// The file is parsed once, into a function-local static. Tests that call .at(0) rely on the tour12
// line coming first.
const std::vector<Expected>& ExpectedCases() {
  static const std::vector<Expected> cases = [] {
    std::vector<Expected> out;
    for (const std::vector<std::string>& w : moltest::AnswerLines("tours_expected.txt")) {
      Expected e{w[0], {}};
      for (size_t i = 1; i < w.size(); ++i) e.v.push_back(ParseInt(w[i]));
      out.push_back(std::move(e));
    }
    return out;
  }();
  return cases;
}

// Reads n*n numbers row by row, starting at offset `at`. tour12 lines hold n, optimum and
// nearest-neighbour cost before the matrix, so at is 3. twoopt lines hold n and optimum, so at is
// 2.
Rows SquareRows(const std::vector<int32_t>& v, size_t at, int n) {
  Rows rows(n, std::vector<int32_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) rows[i][j] = v[at + i * n + j];
  return rows;
}

// CYCLE holds each node once between two 1s, and C is the cost along it.
void ExpectTour(const T_GRAPHE_MATRICIEL& m, const TNODEINFO& CYCLE, int32_t C) {
  // The positions run 1..n+1, and the cost adds the closing arc from CYCLE[n] back to CYCLE[n+1] =
  // 1. The sum is kept in int64, so the check cannot overflow on large costs.
  const NODE n = m.Lire_NX();
  ASSERT_EQ(CYCLE[1], 1);
  ASSERT_EQ(CYCLE[n + 1], 1);
  std::vector<bool> seen(n + 1, false);
  int64_t cost = 0;
  for (NODE p = 1; p <= n; ++p) {
    ASSERT_TRUE(CYCLE[p] >= 1 && CYCLE[p] <= n) << "position " << p;
    EXPECT_FALSE(seen[CYCLE[p]]) << "node " << CYCLE[p] << " twice";
    seen[CYCLE[p]] = true;
    cost += m.Lire_A(CYCLE[p], CYCLE[p + 1]);
  }
  EXPECT_EQ(cost, C);
  EXPECT_EQ(CYCLE[n + 2], 777) << "beyond the tour untouched";
}

using TourMethod = void (T_GRAPHE_MATRICIEL::*)(TNODEINFO&, int32_t&) const;
struct NamedTourMethod {
  const char* name;
  TourMethod method;
};
const NamedTourMethod kTourMethods[] = {{"NearestNeib", &T_GRAPHE_MATRICIEL::NearestNeib},
                                        {"NearestIns", &T_GRAPHE_MATRICIEL::NearestIns},
                                        {"FarthestIns", &T_GRAPHE_MATRICIEL::FarthestIns},
                                        {"BestIns", &T_GRAPHE_MATRICIEL::BestIns},
                                        {"TwoOpt", &T_GRAPHE_MATRICIEL::TwoOpt}};

// Junk first fills CYCLE with 777, so any slot the method fails to write shows up. C starts at -1,
// so an unwritten cost shows too.
int32_t RunTour(const T_GRAPHE_MATRICIEL& m, TourMethod method, TNODEINFO& CYCLE) {
  Junk(CYCLE);
  int32_t C = -1;
  (m.*method)(CYCLE, C);
  return C;
}

}  // namespace

// The tour12 line holds n, the optimum 6048 and the nearest-neighbour cost 6574, then the matrix.
// NearestNeib must hit 6574 exactly, while TwoOpt and Tabu must reach the optimum.
TEST(Tours, TwelveCitiesKnownAnswers) {
  const Expected& e = ExpectedCases().at(0);
  ASSERT_EQ(e.kind, "tour12");
  const int n = e.v[0];
  const int32_t optimum = e.v[1];
  ASSERT_EQ(optimum, 6048);
  ASSERT_EQ(e.v[2], 6574);
  auto m = Matrix(SquareRows(e.v, 3, n));
  TNODEINFO CYCLE;
  for (const NamedTourMethod& t : kTourMethods) {
    SCOPED_TRACE(t.name);
    const int32_t C = RunTour(*m, t.method, CYCLE);
    ExpectTour(*m, CYCLE, C);
    EXPECT_GE(C, optimum);
  }
  EXPECT_EQ(RunTour(*m, &T_GRAPHE_MATRICIEL::NearestNeib, CYCLE), 6574);
  EXPECT_EQ(RunTour(*m, &T_GRAPHE_MATRICIEL::TwoOpt, CYCLE), 6048);
  int32_t C = 0, NITER = 0;
  Junk(CYCLE);
  // The arguments follow the names used later: list length 7, a cap of 100 moves, and 20 as the
  // nitwi count.
  m->Tabu(7, 100, 20, CYCLE, C, NITER);
  ExpectTour(*m, CYCLE, C);
  EXPECT_EQ(C, 6048);
  Junk(CYCLE);
  // The arguments are t0, coef, eps, the number of passes, the seed, and false so the fixed seed
  // is used instead of the clock.
  m->SimAn(1000, 0.99, 1, 5, 7, false, CYCLE, C, NITER);
  ExpectTour(*m, CYCLE, C);
  EXPECT_GE(C, optimum);
  EXPECT_GT(NITER, 0);
}

// A twoopt line holds n and the optimum, then the matrix.
TEST(Tours, NeverBelowTheOptimumAndTwoOptNeverAboveNearestNeighbour) {
  int checked = 0;
  for (const Expected& e : ExpectedCases()) {
    if (e.kind != "twoopt") continue;
    ++checked;
    const int n = e.v[0];
    const int32_t optimum = e.v[1];
    auto m = Matrix(SquareRows(e.v, 2, n));
    TNODEINFO CYCLE;
    for (const NamedTourMethod& t : kTourMethods) {
      SCOPED_TRACE(std::string(t.name) + " on " + std::to_string(n) + " nodes");
      const int32_t C = RunTour(*m, t.method, CYCLE);
      ExpectTour(*m, CYCLE, C);
      EXPECT_GE(C, optimum);
    }
    // Both calls junk-fill the shared CYCLE before running, so the unspecified order in which the
    // two arguments are evaluated does not matter.
    EXPECT_LE(RunTour(*m, &T_GRAPHE_MATRICIEL::TwoOpt, CYCLE),
              RunTour(*m, &T_GRAPHE_MATRICIEL::NearestNeib, CYCLE));
    int32_t C = 0, NITER = 0;
    Junk(CYCLE);
    m->Tabu(5, 50, 10, CYCLE, C, NITER);
    ExpectTour(*m, CYCLE, C);
    EXPECT_GE(C, optimum);
    Junk(CYCLE);
    m->SimAn(500, 0.9, 1, 3, 11, false, CYCLE, C, NITER);
    ExpectTour(*m, CYCLE, C);
    EXPECT_GE(C, optimum);
  }
  // Requiring at least one twoopt line keeps the loop from passing with nothing checked.
  EXPECT_GT(checked, 0);
}

TEST(Tours, ConstructionEdgeCases) {
  TNODEINFO CYCLE;
  // Nodes 2 and 3 equally near node 1: 2 comes first.
  auto tie = Matrix({{0, 5, 5, 9}, {5, 0, 1, 1}, {5, 1, 0, 1}, {9, 1, 1, 0}});
  // Nodes 2 and 3 are both at cost 5 from node 1, and the lower-numbered node must be picked.
  RunTour(*tie, &T_GRAPHE_MATRICIEL::NearestNeib, CYCLE);
  EXPECT_EQ(CYCLE[2], 2);
  // A cost of 32767 (legal in a file) no longer hides every candidate, nor
  // do zero costs in the search for the farthest node.
  for (int32_t cost : {32767, 0}) {
    // With every off-diagonal cost equal, each tour costs 3*cost, so ExpectTour only checks that
    // the tour is valid.
    auto m = Matrix({{0, cost, cost}, {cost, 0, cost}, {cost, cost, 0}});
    for (const NamedTourMethod& t : kTourMethods) {
      SCOPED_TRACE(std::string(t.name) + " cost " + std::to_string(cost));
      const int32_t C = RunTour(*m, t.method, CYCLE);
      ExpectTour(*m, CYCLE, C);
    }
  }
  // One node: the tour 1, 1.
  auto one = Matrix({{0}});
  // For one node, each method must return the tour 1, 1 with cost 0.
  for (const NamedTourMethod& t : kTourMethods) {
    EXPECT_EQ(RunTour(*one, t.method, CYCLE), 0);
    EXPECT_EQ(CYCLE[1], 1);
    EXPECT_EQ(CYCLE[2], 1);
  }
  // Tour costs beyond 32 bits.
  const int32_t big = 2000000000;
  // Any tour here costs 6,000,000,000, beyond the int32 maximum of 2,147,483,647. NearestNeib and
  // BestIns are expected to fail instead of returning a wrapped total.
  auto dear = Matrix({{0, big, big}, {big, 0, big}, {big, big, 0}});
  EXPECT_EQ(FailureText([&] { RunTour(*dear, &T_GRAPHE_MATRICIEL::NearestNeib, CYCLE); }),
            kPrefix + "NearestNeib: total hors limites");
  EXPECT_EQ(FailureText([&] { RunTour(*dear, &T_GRAPHE_MATRICIEL::BestIns, CYCLE); }),
            kPrefix + "BestIns: total hors limites");
}

TEST(Tours, ImprovementMethodsNeedAnUndirectedMatrix) {
  // simple=false marks the matrix as directed, even though it is symmetric.
  auto m = Matrix({{0, 1, 2, 3}, {1, 0, 4, 5}, {2, 4, 0, 6}, {3, 5, 6, 0}}, 0, false);
  TNODEINFO CYCLE{};
  int32_t C = 0, NITER = 0;
  EXPECT_EQ(FailureText([&] { m->TwoOpt(CYCLE, C); }), kPrefix + "TwoOpt: graphe orient\x82");
  EXPECT_EQ(FailureText([&] { m->SimAn(10, 0.5, 1, 1, 1, false, CYCLE, C, NITER); }),
            kPrefix + "SimAn: graphe oriente");
  EXPECT_EQ(FailureText([&] { m->Tabu(3, 10, 10, CYCLE, C, NITER); }), kPrefix + "Tabu: graphe oriente");
}

TEST(Tours, TwoOptAndUnboundedTabuRefuseAnAsymmetricMatrix) {
  // Marked undirected, but A[3][5] = 6 and A[5][3] = 1: the gains no longer
  // match the tour's cost, and 2-opt from this tour never stopped.
  auto m =
      Matrix({{0, 7, 7, 8, 8}, {7, 0, 1, 9, 5}, {7, 1, 0, 7, 6}, {8, 9, 7, 0, 9}, {8, 5, 1, 9, 0}});
  TNODEINFO CYCLE{};
  int32_t C = 0, NITER = 0;
  EXPECT_EQ(FailureText([&] { m->TwoOpt(CYCLE, C); }),
            kPrefix + "TwoOpt: matrice non symetrique en (3,5)");
  // Without a move cap (nitmax of 0 or -1), Tabu is expected to refuse the asymmetric matrix. With
  // a cap of 20 it runs.
  for (int32_t nitmax : {0, -1}) {
    EXPECT_EQ(FailureText([&] { m->Tabu(3, nitmax, 5, CYCLE, C, NITER); }),
              kPrefix + "Tabu: matrice non symetrique en (3,5)");
  }
  // The move count bounds Tabu's search on any matrix.
  Junk(CYCLE);
  m->Tabu(3, 20, 5, CYCLE, C, NITER);
  EXPECT_LE(NITER, 20);
}

// Uses the 12-node tour12 matrix.
TEST(Tabu, ListAndStoppingRules) {
  const Expected& e = ExpectedCases().at(0);
  auto m = Matrix(SquareRows(e.v, 3, e.v[0]));
  TNODEINFO CYCLE;
  int32_t C = 0, NITER = 0;
  // Returns "(no error)" when Tabu finishes without failing.
  const auto fails = [&](int32_t nt, int32_t nitmax, int32_t nitwi) {
    return FailureText([&] { m->Tabu(nt, nitmax, nitwi, CYCLE, C, NITER); });
  };
  // A list length of 52 is refused and 51 is accepted on this matrix.
  EXPECT_EQ(fails(52, 10, 10), kPrefix + "Tabu: liste taboue trop longue");
  EXPECT_EQ(fails(-1, 10, 10), kPrefix + "Tabu: liste taboue de longueur negative");
  // A nitmax of zero or below, together with a nitwi of 0, leaves no stopping rule.
  EXPECT_EQ(fails(5, 0, 0), kPrefix + "Tabu: aucun critere d'arret");
  EXPECT_EQ(fails(5, -3, 0), kPrefix + "Tabu: aucun critere d'arret");
  EXPECT_EQ(fails(51, 10, 10), "(no error)");

  Junk(CYCLE);
  // A cap of one move gives exactly one iteration.
  m->Tabu(7, 1, 50, CYCLE, C, NITER);
  EXPECT_EQ(NITER, 1);
  ExpectTour(*m, CYCLE, C);
  // A list of length 0 stores nothing (the cursor used to run off the list).
  Junk(CYCLE);
  // With nitwi at -1, only the cap of 200 can end the run.
  m->Tabu(0, 200, -1, CYCLE, C, NITER);
  EXPECT_EQ(NITER, 200);
  ExpectTour(*m, CYCLE, C);
  // Only the improvement count stops this one.
  Junk(CYCLE);
  // With nitmax at 0, only the nitwi count of 15 stops the search, so at least 15 iterations take
  // place.
  m->Tabu(7, 0, 15, CYCLE, C, NITER);
  EXPECT_GE(NITER, 15);
  ExpectTour(*m, CYCLE, C);
}

TEST(SimAn, ReproducibleAndParameterChecks) {
  const Expected& e = ExpectedCases().at(0);
  auto m = Matrix(SquareRows(e.v, 3, e.v[0]));
  TNODEINFO first, second;
  int32_t C1 = 0, C2 = 0, N1 = 0, N2 = 0;
  Junk(first);
  Junk(second);
  // The same seed with the clock off must give the same tour, cost and iteration count.
  m->SimAn(800, 0.95, 0.5, 4, 1234, false, first, C1, N1);
  m->SimAn(800, 0.95, 0.5, 4, 1234, false, second, C2, N2);
  EXPECT_EQ(C1, C2);
  EXPECT_EQ(N1, N2);
  EXPECT_EQ(first, second);
  ExpectTour(*m, first, C1);

  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Params {
    double t0, coef, eps;
  };
  // Each set is refused because the temperature never drops below eps. For example, coef 1 keeps
  // 10 above 1, coef 2 makes it grow, and t0 = -1 halves toward 0 but never gets below -2. The
  // infinite and NaN values are also refused.
  for (const Params& p : std::vector<Params>{
           {inf, 0.5, 1}, {10, nan, 1}, {10, 0.5, -inf}, {10, 0.5, 0}, {10, 1, 1}, {10, 2, 1}, {-1, 0.5, -2}}) {
    int32_t C = 0, NITER = 0;
    const moltest::TrialBound none(0);  // let through, the run fails at its first trial
    EXPECT_EQ(FailureText([&] { m->SimAn(p.t0, p.coef, p.eps, 1, 1, false, first, C, NITER); }),
              kPrefix + "SimAn: parametres de recuit invalides")
        << p.t0 << " " << p.coef << " " << p.eps;
  }

  // Seeded from the clock: still a tour.
  m->SimAn(800, 0.95, 0.5, 2, 0, true, second, C2, N2);
  ExpectTour(*m, second, C2);

  // T0 below EPS with COEF <= 1: one trial per pass, the pass count in full.
  int32_t C = 0, NITER = -1;
  // t0 = 0.5 is already below eps = 1, so each pass makes one trial and 300 passes give NITER =
  // 300.
  m->SimAn(0.5, 1, 1, 300, 5, false, first, C, NITER);
  EXPECT_EQ(NITER, 300);
  ExpectTour(*m, first, C);
  // With zero passes nothing runs, and CYCLE keeps its starting order 1, 2, ...
  m->SimAn(0.5, 1, 1, 0, 5, false, first, C, NITER);
  EXPECT_EQ(NITER, 0);
  EXPECT_EQ(first[2], 2) << "no pass: the starting tour";

  // Three nodes: no move to draw, the tour 1, 2, 3, 1.
  auto small = Matrix({{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  Junk(first);
  // The expected cost is A[1][2]+A[2][3]+A[3][1] = 1+3+2 = 6.
  small->SimAn(100, 0.5, 1, 3, 5, false, first, C, NITER);
  EXPECT_EQ(NITER, 0);
  EXPECT_EQ(C, 6);
  EXPECT_EQ(first[1], 1);
  EXPECT_EQ(first[2], 2);
  EXPECT_EQ(first[3], 3);
  EXPECT_EQ(first[4], 1);
}

// A pass that never gets below EPS would never end: such parameters are
// refused before anything changes, and every other pass makes exactly the
// trials its temperatures take.
TEST(SimAn, RefusesExactlyThePassesThatNeverCool) {
  auto m = Matrix({{0, 3, 4, 2}, {3, 0, 5, 6}, {4, 5, 0, 1}, {2, 6, 1, 0}});
  // For parameters that should cool, the trial bound is the count TrialsUntilCool predicts, and
  // NITER must match it. For refused parameters the bound is 0, and C, NITER and CYCLE must keep
  // their preset -5, -1 and 777.
  const auto check = [&](const moltest::Cooling& t, int npass, bool ends) {
    SCOPED_TRACE(FloatToStr(t.t0) + " " + FloatToStr(t.coef) + " " + FloatToStr(t.eps));
    TNODEINFO CYCLE;
    Junk(CYCLE);
    int32_t C = -5, NITER = -1;
    // Parameters to be refused allow no trial: let through, the run fails at
    // its first instead of running for ever.
    const std::optional<long> trials =
        ends ? moltest::TrialsUntilCool(t, npass) : std::optional<long>(0);
    ASSERT_TRUE(trials.has_value());
    const moltest::TrialBound bound(*trials);
    const std::string text =
        FailureText([&] { m->SimAn(t.t0, t.coef, t.eps, npass, 5, false, CYCLE, C, NITER); });
    if (ends) {
      EXPECT_EQ(text, "(no error)");
      EXPECT_EQ(NITER, *trials);
      ExpectTour(*m, CYCLE, C);
    } else {
      EXPECT_EQ(text, kPrefix + "SimAn: parametres de recuit invalides");
      EXPECT_EQ(NITER, -1);
      EXPECT_EQ(C, -5);
      EXPECT_EQ(CYCLE[1], 777);
    }
  };
  for (const moltest::Cooling& t : moltest::CoolingCases()) check(t, 4, t.ends);
  // Grid entries are judged by whether TrialsUntilCool gives a count, and counts above 100000 are
  // rejected to keep the run short.
  for (const moltest::Cooling& t : moltest::CoolingGrid()) {
    const std::optional<long> trials = moltest::TrialsUntilCool(t, 3);
    if (trials) {
      ASSERT_LE(*trials, 100000) << "too long a run for this table";
    }
    check(t, 3, trials.has_value());
  }
}

TEST(Assignment, KnownAnswers) {
  // -9999 marks an absent cell here; Matrix passes it as noarc.
  const int32_t none = -9999;
  struct Case {
    const char* what;
    Rows rows;
    NODE card;
    int32_t K;
  };
  // For example, three by three picks 1->2 (1), 2->1 (2) and 3->3 (2) for 5. In "absent cells",
  // rows 1 and 2 compete for column 1, so only two pairs exist, at 1+2 = 3.
  const std::vector<Case> cases = {
      {"three by three", {{4, 1, 3}, {2, 0, 5}, {3, 2, 2}}, 3, 5},
      {"five by five",
       {{9, 11, 14, 11, 7}, {6, 15, 13, 13, 10}, {12, 13, 6, 8, 8}, {11, 9, 10, 12, 9}, {7, 12, 14, 10, 14}},
       5,
       38},
      {"two by three", {{7, 3, 9}, {2, 8, 4}}, 2, 5},
      {"three by two", {{7, 3}, {2, 8}, {4, 4}}, 2, 5},
      {"negative costs", {{-5, 2, 0}, {3, -1, 4}, {0, 0, -7}}, 3, -13},
      {"absent cells", {{3, none, none}, {1, none, none}, {none, 4, 2}}, 2, 3},
      // The second pair is only reached by a path costing 60 000.
      {"dear path", {{0, 30000}, {30000, none}}, 2, 60000},
      {"diagonal", {{1, 5}, {5, 1}}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // nx is the number of rows and ny the number of columns. Y nodes are numbered nx+1..nx+ny, so
    // MATE[x]-nx is a column index.
    auto m = Matrix(c.rows, static_cast<NODE>(c.rows[0].size()), true, none);
    // CARD and K are preset so that any value not written by Assignment shows up.
    NODE CARD = 99;
    int32_t K = -1;
    TNODEINFO MATE;
    Junk(MATE);
    m->Assignment(CARD, K, MATE);
    EXPECT_EQ(CARD, c.card);
    EXPECT_EQ(K, c.K);
    const NODE nx = m->Lire_NX(), ny = m->Lire_NY();
    int32_t sum = 0;
    NODE pairs = 0;
    for (NODE x = 1; x <= nx; ++x) {
      if (MATE[x] == 0) continue;
      ++pairs;
      // Every pair must be recorded from both sides.
      EXPECT_EQ(MATE[MATE[x]], x);
      sum += m->Lire_A(x, static_cast<NODE>(MATE[x] - nx));
    }
    EXPECT_EQ(pairs, c.card);
    EXPECT_EQ(sum, c.K);
    EXPECT_EQ(MATE[nx + ny + 1], 777) << "beyond the nodes untouched";
  }
  // Column j is node 3+j, so MATE {5,4,6} is the pairing 1-2, 2-1, 3-3 found above.
  auto m = Matrix({{4, 1, 3}, {2, 0, 5}, {3, 2, 2}}, 3);
  NODE CARD = 0;
  int32_t K = 0;
  TNODEINFO MATE{};
  m->Assignment(CARD, K, MATE);
  EXPECT_EQ(MATE[1], 5);
  EXPECT_EQ(MATE[2], 4);
  EXPECT_EQ(MATE[3], 6);
  // With ny left at 0 the matrix is not bipartite, and Assignment should refuse it.
  auto square = Matrix({{1, 2}, {3, 4}});
  EXPECT_EQ(FailureText([&] { square->Assignment(CARD, K, MATE); }),
            kPrefix + "Assignment: graphe non biparti");
}

// An assign line holds nx, ny and the optimal total, then nx*ny costs row by row starting at
// offset 3. No cell equals -99999, so every pair is present and the matching is full.
TEST(Assignment, MatchesScipyOnRandomMatrices) {
  int checked = 0;
  for (const Expected& e : ExpectedCases()) {
    if (e.kind != "assign") continue;
    ++checked;
    const int nx = e.v[0], ny = e.v[1];
    Rows rows(nx, std::vector<int32_t>(ny));
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) rows[i][j] = e.v[3 + i * ny + j];
    auto m = Matrix(rows, static_cast<NODE>(ny), true, -99999);
    NODE CARD = 0;
    int32_t K = 0;
    TNODEINFO MATE{};
    m->Assignment(CARD, K, MATE);
    EXPECT_EQ(CARD, std::min(nx, ny));
    EXPECT_EQ(K, e.v[2]) << nx << " x " << ny;
  }
  EXPECT_GT(checked, 0);
}

TEST(MakeNetwork, LayoutAndRefusals) {
  const int32_t none = -1;
  // Three X rows and two Y columns make nodes 1..5. The source is 6 and the sink is 7.
  auto m = Matrix({{5, none}, {none, 7}, {1, 2}}, 2, true, none);
  T_GRAPHE_LISTE net;
  auto C = std::make_unique<TARCCOST>(), W = std::make_unique<TARCCOST>();
  Junk(*C);
  Junk(*W);
  NODE S = 0, T = 0;
  net.MakeNetwork(*m, *C, *W, S, T);
  EXPECT_EQ(S, 6);
  EXPECT_EQ(T, 7);
  EXPECT_EQ(net.Lire_NX(), 7);
  EXPECT_EQ(net.Lire_NY(), 0);
  EXPECT_FALSE(net.Lire_SIMPLE());
  // 4 cells, 2 arcs to the sink, 3 from the source.
  ASSERT_EQ(net.Lire_M(), 9u);
  // First come the four present cells in row order, as X to Y arcs with capacity 32767 and the
  // cell's cost. Next come Y to sink arcs, then source to X arcs, each with capacity 1 and cost 0.
  const std::vector<NODE> heads = {4, 5, 4, 5, 7, 7, 1, 2, 3};
  const std::vector<int32_t> caps = {32767, 32767, 32767, 32767, 1, 1, 1, 1, 1};
  const std::vector<int32_t> costs = {5, 7, 1, 2, 0, 0, 0, 0, 0};
  for (ARCNUM k = 1; k <= 9; ++k) {
    EXPECT_EQ(net.Lire_SUCC(k), heads[k - 1]) << k;
    EXPECT_EQ((*C)[k], caps[k - 1]) << k;
    EXPECT_EQ((*W)[k], costs[k - 1]) << k;
  }
  // Lire_HEAD(x) is the first arc of node x. The entry for node 8 is 10, one past the last arc, so
  // node 7 has no arcs.
  const std::vector<ARCNUM> head = {1, 2, 3, 5, 6, 7, 10, 10};
  for (NODE x = 1; x <= 8; ++x) EXPECT_EQ(net.Lire_HEAD(x), head[x - 1]) << x;
  EXPECT_EQ((*C)[10], 777);

  // 998 + 1 nodes leave no room for the source and the sink.
  auto wide = std::make_unique<T_GRAPHE_MATRICIEL>();
  // 998 + 1 nodes plus a source and a sink make 1001, more than the 999-node limit.
  wide->Ecrire_NX(998);
  wide->Ecrire_NY(1);
  net.Ecrire_M(0);
  EXPECT_EQ(FailureText([&] { net.MakeNetwork(*wide, *C, *W, S, T); }),
            kPrefix + "Ecrire_NX: NX=1001 et NY=0 depassent 999 noeuds");
  EXPECT_EQ(net.Lire_NX(), 7) << "nothing written";
  // 316 x 316 cells: 99 856 + 632 arcs.
  auto full = std::make_unique<T_GRAPHE_MATRICIEL>();
  // 316*316 = 99856 cell arcs plus 632 source and sink arcs exceed the arc limit. C[1] still
  // holding 777 shows nothing was written before the refusal.
  full->Ecrire_NX(316);
  full->Ecrire_NY(316);
  full->Ecrire_NoArc(-1);
  Junk(*C);
  EXPECT_EQ(FailureText([&] { net.MakeNetwork(*full, *C, *W, S, T); }),
            kPrefix + "MakeNetwork: trop d'arcs");
  EXPECT_EQ((*C)[1], 777) << "nothing written";
  NODE CARD = 0;
  int32_t K = 0;
  TNODEINFO MATE{};
  // Assignment on the same matrix fails with MakeNetwork's message.
  EXPECT_EQ(FailureText([&] { full->Assignment(CARD, K, MATE); }), kPrefix + "MakeNetwork: trop d'arcs");
}

// An edmonds line holds n, the arc count and the expected weight, then one (tail, head, cost)
// triple per arc starting at offset 3. The root, node 1, must get predecessor 0.
TEST(Edmonds, MatchesNetworkxOnRandomGraphs) {
  int checked = 0;
  for (const Expected& e : ExpectedCases()) {
    if (e.kind != "edmonds") continue;
    ++checked;
    const NODE n = static_cast<NODE>(e.v[0]);
    std::vector<moltest::ArcSpec> arcs;
    for (int a = 0; a < e.v[1]; ++a)
      arcs.push_back({static_cast<NODE>(e.v[3 + 3 * a]), static_cast<NODE>(e.v[4 + 3 * a]), e.v[5 + 3 * a]});
    moltest::Net net = moltest::Directed(n, arcs);
    TNODEINFO PRED;
    Junk(PRED);
    int32_t WEIGHT = 0;
    net.g->Edmonds(*net.A, 1, WEIGHT, PRED);
    EXPECT_EQ(WEIGHT, e.v[2]) << n << " nodes";
    EXPECT_EQ(PRED[1], 0);
  }
  EXPECT_GT(checked, 0);
}
