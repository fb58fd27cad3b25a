// The classic trainer: set-up forms, expectation, maximisation,
// log-likelihood, projection of new data and block loading, checked against
// values computed independently from the formulas, and the same map trained
// with one thread and with many.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cgtm.h"
#include "engine_files.h"
#include "errors.h"
#include "rng.h"

using namespace suite;

namespace {

// Reaches the work matrices that no property exposes.
class Probe : public TcGTM {
 public:
  TMatrix& Dist2() { return FDist2; }
  TMatrix& RZ() { return FRZ; }
};

// Relative closeness for values computed independently: the reference sums in
// another order (and solves in exact rationals), so only rounding differs.
void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected)) << what;
}

// The small set, trained as a run would: K = 16, M = 4, width 1, alpha 0.1.
void SetUpSmall(TcGTM& g) {
  ResetRng();
  g.ReadMols(engine_test::WriteSvm("small.svm", engine_test::kSmallSet), 0, -1);
  g.Init1(16, 4, 1.0, 0.1);
}

TEST(Training, FirstIterationsMatchTheIndependentReference) {
  TcGTM g;
  SetUpSmall(g);
  ExpectClose(g.Mean()[1], 0.71666666666666667, "Mean[1]");
  ExpectClose(g.SD()[4], 1.1688831758511535, "SD[4]");
  ExpectClose(g.PC123()[1][1], 0.95987349086779317, "PC123[1][1]");
  ExpectClose(g.Beta(), 5.1759243812100832, "initial Beta");
  ExpectClose(g.W()[1][1], -1.1120860850646364, "initial W[1][1]");
  ExpectClose(g.W()[4][4], 1.0072054819088656, "initial W[4][4]");
  EXPECT_EQ(g.Deff(), 4.0);

  g.Expectation();
  ExpectClose(g.LogLikelyhood(), -4.6616750392920299, "first log-likelihood");
  g.Project();
  ExpectClose(g.MatPrj()[1][1], 0.41602529470139188, "MatPrj[1][1]");
  ExpectClose(g.MatPrj()[1][2], -0.60821446344833807, "MatPrj[1][2]");

  struct Step {
    double beta, ll, w11, w44;
  };
  const Step steps[] = {
      {5.0561701489684561, -3.9777507211843663, -1.0837197790255988, 1.9777788751484704},
      {6.0490096183377009, -3.8334278827774537, -1.0217854454513144, 2.2109597767176092},
  };
  for (const Step& s : steps) {
    g.Maximization();
    g.Expectation();
    const double ll = g.LogLikelyhood();
    SCOPED_TRACE("iteration " + std::to_string(g.NIter()));
    ExpectClose(g.Beta(), s.beta, "Beta");
    ExpectClose(ll, s.ll, "log-likelihood");
    ExpectClose(g.W()[1][1], s.w11, "W[1][1]");
    ExpectClose(g.W()[4][4], s.w44, "W[4][4]");
  }
  EXPECT_EQ(g.NIter(), 2);
  // Column 0 of the weights takes no part.
  EXPECT_EQ(g.W()[1][0], 0.0);
  // Every responsibility column sums to 1.
  for (int n = 1; n <= g.N(); ++n) {
    double s = 0;
    for (int k = 1; k <= g.K(); ++k) s += g.R()[k][n];
    EXPECT_NEAR(s, 1.0, 1e-15);
  }
}

TEST(Training, AlphaDefaultStandsForOne) {
  struct Case {
    double given, expected;
  };
  for (const Case c : {Case{-1, 1.0}, Case{0, 0.0}, Case{2.5, 2.5}, Case{-1.5, -1.5}}) {
    TcGTM g;
    SetUpSmall(g);
    g.Init1(16, 4, 1.0, c.given);
    EXPECT_EQ(g.Alpha(), c.expected) << c.given;
  }
}

// ---- expectation ------------------------------------------------------------

// Responsibilities of one instance with the given squared distances.
std::vector<double> Responsibilities(const std::vector<double>& dist2, double beta) {
  Probe g;
  g.K() = static_cast<int>(dist2.size());
  g.N() = 1;
  g.Beta() = beta;
  g.DimR();
  DimMatrix(g.Dist2(), 1, g.K());
  for (int k = 1; k <= g.K(); ++k) g.Dist2()[1][k] = dist2[k - 1];
  g.Expectation();
  std::vector<double> r;
  for (int k = 1; k <= g.K(); ++k) r.push_back(g.R()[k][1]);
  return r;
}

TEST(Expectation, EdgeCases) {
  const double kept = std::exp(-103.2);
  struct Case {
    const char* what;
    std::vector<double> dist2;
    double beta;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"a tie shares equally", {3, 3}, 1.0, {0.5, 0.5}},
      {"zero precision gives 1/K", {1, 2, 3, 100}, 0.0, {0.25, 0.25, 0.25, 0.25}},
      {"nodes past the cut underflow to exactly 0", {0, 103.3, 500}, 2.0, {1, 0, 0}},
      {"a node just inside the cut keeps its share",
       {0, 103.2},
       2.0,
       {1 / (1 + kept), kept / (1 + kept)}},
      {"only the nearest distance matters, not its size", {1e6 + 4, 1e6}, 0.5, {}},
      {"a single node takes everything", {42}, 3.0, {1}},
  };
  for (const Case& c : cases) {
    const std::vector<double> r = Responsibilities(c.dist2, c.beta);
    if (c.expected.empty()) {
      // exp(-1) relative to the nearest node
      EXPECT_DOUBLE_EQ(r[0], std::exp(-1.0) / (1 + std::exp(-1.0))) << c.what;
      EXPECT_DOUBLE_EQ(r[1], 1 / (1 + std::exp(-1.0))) << c.what;
      continue;
    }
    ASSERT_EQ(r.size(), c.expected.size()) << c.what;
    for (size_t k = 0; k < r.size(); ++k) EXPECT_DOUBLE_EQ(r[k], c.expected[k]) << c.what;
  }
}

TEST(Expectation, EveryInstanceOfABlockIsItsOwnColumn) {
  // 11 instances: a block of eight and a partial one, each column as if alone.
  Probe g;
  g.K() = 5;
  g.N() = 11;
  g.Beta() = 0.7;
  g.DimR();
  DimMatrix(g.Dist2(), 11, 5);
  for (int n = 1; n <= 11; ++n)
    for (int k = 1; k <= 5; ++k) g.Dist2()[n][k] = ((n * 5 + k * 3) % 7) * 1.5;
  g.Expectation();
  for (int n = 1; n <= 11; ++n) {
    std::vector<double> d;
    for (int k = 1; k <= 5; ++k) d.push_back(g.Dist2()[n][k]);
    const std::vector<double> alone = Responsibilities(d, 0.7);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(g.R()[k][n], alone[k - 1]) << n << "," << k;
  }
}

// ---- log-likelihood ---------------------------------------------------------

TEST(LogLikelyhood, FormulaWithTheLargestTermFactoredOut) {
  Probe g;
  g.K() = 2;
  g.N() = 2;
  g.D() = 3;
  g.Beta() = 2.0;
  DimMatrix(g.Dist2(), 2, 2);
  DimVector(g.LLM(), 2);
  // Instance 1: the far node's term lies past the cut and is left out.
  g.Dist2()[1][1] = 0.5;
  g.Dist2()[1][2] = 200.5;
  // Instance 2: both terms count.
  g.Dist2()[2][1] = 1.0;
  g.Dist2()[2][2] = 0.25;
  const double c = std::log(2.0 / 6.28318530718) * 3 * 0.5 - std::log(2.0);
  const double ll1 = c - 2.0 * 0.5 * 0.5;
  const double ll2 = c - 2.0 * 0.25 * 0.5 + std::log(1 + std::exp(-0.75));
  const double mean = g.LogLikelyhood();
  EXPECT_DOUBLE_EQ(g.LLM()[1], ll1);
  EXPECT_DOUBLE_EQ(g.LLM()[2], ll2);
  EXPECT_DOUBLE_EQ(mean, (ll1 + ll2) / 2);
}

TEST(LogLikelyhood, ASingleNodeHasNoMixtureTerm) {
  Probe g;
  g.K() = 1;
  g.N() = 1;
  g.D() = 2;
  g.Beta() = 4.0;
  DimMatrix(g.Dist2(), 1, 1);
  DimVector(g.LLM(), 1);
  g.Dist2()[1][1] = 0.3;
  EXPECT_DOUBLE_EQ(g.LogLikelyhood(), std::log(4.0 / 6.28318530718) - 4.0 * 0.3 * 0.5);
}

// ---- maximisation -----------------------------------------------------------

TEST(Maximization, AFailedFactorisationStopsTrainingAndNamesTheIteration) {
  for (int good : {0, 2}) {
    Probe g;
    SetUpSmall(g);
    g.Expectation();
    for (int i = 0; i < good; ++i) {
      g.Maximization();
      g.Expectation();
    }
    // No responsibility and no regularisation: PGP is all zero.
    g.Alpha() = 0;
    for (int k = 1; k <= g.K(); ++k)
      for (int n = 1; n <= g.N(); ++n) g.R()[k][n] = 0;
    const TMatrix before = g.W();
    std::vector<double> w(before.data(), before.data() + before.Rows() * before.Cols());
    const double beta = g.Beta();
    try {
      g.Maximization();
      FAIL() << "no error";
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find("at iteration " + std::to_string(good + 1)),
                std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(std::equal(w.begin(), w.end(), g.W().data()));
    EXPECT_EQ(g.Beta(), beta);
    EXPECT_EQ(g.NIter(), good);
  }
}

TEST(Maximization, WeightedSumsAndPrecisionFollowTheirFormulas) {
  Probe g;
  SetUpSmall(g);
  g.Expectation();
  g.Maximization();
  const int N = g.N(), K = g.K(), D = g.D();
  for (int k = 1; k <= K; ++k)
    for (int d = 1; d <= D; ++d) {
      double s = 0;
      for (int n = 1; n <= N; ++n) s += g.R()[k][n] * g.Z()[n][d];
      EXPECT_EQ(g.RZ()[k][d], s) << k << "," << d;
    }
  for (int n = 1; n <= N; ++n)
    for (int k = 1; k <= K; ++k) {
      double s = 0;
      for (int d = 1; d <= D; ++d) {
        const double t = g.MatY()[k][d] - g.Z()[n][d];
        s += t * t;
      }
      EXPECT_EQ(g.Dist2()[n][k], s) << n << "," << k;
    }
}

// The noise sum runs in stretches of blocks between the heartbeats: over
// several stretches and a partial last block, every instance is still added
// once, instance by instance in node order.
TEST(Maximization, ThePrecisionSumsEveryInstanceOnceInOrderAcrossItsStretches) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 4141; ++n)
    lines.push_back("0 1:" + std::to_string(n % 29) + ".5 2:" + std::to_string((n * 7) % 13) +
                    " 3:" + std::to_string((n * n) % 17) + ".25");
  Probe g;
  ResetRng();
  g.ReadMols(engine_test::WriteSvm("stretches.svm", lines), 0, -1);
  g.Init1(9, 4, 1.0, 0.1);
  g.Expectation();
  g.Maximization();
  const int N = g.N(), K = g.K();
  ASSERT_EQ(N, 4141);
  double s = 0;
  for (int n = 1; n <= N; ++n)
    for (int k = 1; k <= K; ++k) s += g.R()[k][n] * g.Dist2()[n][k];
  const double beta = static_cast<double>(N) * g.D() / s;
  EXPECT_EQ(std::memcmp(&beta, &g.Beta(), sizeof(double)), 0) << beta << " " << g.Beta();
}

// ---- projection, use of a loaded model, blocks -------------------------------

TEST(Project, NewDataGetResponsibilitiesAndProjections) {
  TcGTM g;
  SetUpSmall(g);
  g.Expectation();
  g.Maximization();
  g.Expectation();
  const TMatrix trainR = g.R();
  std::vector<double> r(trainR.data(), trainR.data() + trainR.Rows() * trainR.Cols());

  // The training data themselves, as a projection reader would give them.
  TMatrix zt;
  DimMatrix(zt, g.N(), g.D());
  for (int n = 1; n <= g.N(); ++n)
    for (int d = 1; d <= g.D(); ++d) zt[n][d] = g.Z()[n][d];
  g.Project(zt, g.N());
  EXPECT_TRUE(g.R().SharesWith(trainR));  // same count: the matrices stay
  EXPECT_TRUE(std::equal(r.begin(), r.end(), g.R().data()));
  ASSERT_EQ(g.MatPrj().Rows(), g.N() + 1);

  // Three instances: everything is dimensioned afresh.
  TMatrix three;
  DimMatrix(three, 3, g.D());
  for (int n = 1; n <= 3; ++n)
    for (int d = 1; d <= g.D(); ++d) three[n][d] = zt[n + 4][d];
  g.Project(three, 3);
  EXPECT_EQ(g.N(), 3);
  EXPECT_FALSE(g.R().SharesWith(trainR));
  EXPECT_EQ(g.R().Cols(), 4);
  EXPECT_EQ(g.MatPrj().Rows(), 4);
  EXPECT_EQ(g.LLM().Length(), 4);
  for (int n = 1; n <= 3; ++n)
    for (int k = 1; k <= g.K(); ++k) EXPECT_EQ(g.R()[k][n], r[k * 13 + n + 4]);
  const double ll = g.LogLikelyhood();
  EXPECT_TRUE(std::isfinite(ll));
}

TEST(Project, ALoadedModelReproducesTheTrainedMap) {
  TcGTM g;
  SetUpSmall(g);
  for (int i = 0; i < 2; ++i) {
    g.Expectation();
    g.Maximization();
  }
  TMatrix zt;
  int nmax = 0;
  g.ReadMols(engine_test::WriteSvm("proj.svm", {"0 1:1 2:1", "0 3:2 4:-1", "0"}), zt, nmax, 0, -1);
  g.Project(zt, nmax);
  g.LogLikelyhood();

  // What the model file keeps, put into a fresh model.
  TcGTM h;
  h.N() = 12;
  h.D() = g.D();
  h.K() = g.K();
  h.M() = g.M();
  h.Sigma() = g.Sigma();
  h.Beta() = g.Beta();
  h.W() = g.W();
  h.Mean() = g.Mean();
  h.SD() = g.SD();
  h.Restart() = true;
  TMatrix zt2;
  int nmax2 = 0;
  h.ReadMols(engine_test::WriteSvm("proj.svm", {"0 1:1 2:1", "0 3:2 4:-1", "0"}), zt2, nmax2, 0,
             -1);
  h.Init(nmax2);
  EXPECT_EQ(h.N(), 3);
  h.Project(zt2, nmax2);
  h.LogLikelyhood();
  for (int n = 1; n <= 3; ++n) {
    for (int k = 1; k <= g.K(); ++k) EXPECT_EQ(h.R()[k][n], g.R()[k][n]);
    EXPECT_EQ(h.MatPrj()[n][1], g.MatPrj()[n][1]);
    EXPECT_EQ(h.LLM()[n], g.LLM()[n]);
  }
}

TEST(InitB, SwapsInTheNextBlockAndCarriesTheModelOver) {
  Probe g;
  SetUpSmall(g);
  g.Expectation();
  g.Maximization();
  const double beta = g.Beta();
  TMatrix block;
  DimMatrix(block, 5, g.D());
  for (int n = 1; n <= 5; ++n)
    for (int d = 1; d <= g.D(); ++d) block[n][d] = g.Z()[n + 7][d];
  g.InitB(block, 5);
  EXPECT_EQ(g.N(), 5);
  EXPECT_EQ(g.Beta(), beta);
  EXPECT_EQ(g.R().Cols(), 6);
  EXPECT_EQ(g.Dist2().Rows(), 6);
  g.Expectation();
  EXPECT_TRUE(std::isfinite(g.LogLikelyhood()));
  g.Maximization();
  EXPECT_EQ(g.NIter(), 2);  // counted over the object's life
}

// ---- threads ------------------------------------------------------------------

struct Trained {
  std::vector<double> w, r, y, llm, pc, prj;
  double beta = 0, ll = 0;
};

Trained TrainWithThreads(int threads) {
  omp_set_num_threads(threads);
  ResetRng();
  // Enough instances and nodes that the trainer's hot loops run in parallel,
  // with sizes that leave partial tiles everywhere; the table stays small
  // enough for the principal-axis passes to run on one thread, which keeps
  // the test quick on a busy machine.
  std::vector<std::string> lines;
  for (int n = 1; n <= 701; ++n) {
    std::string l = "0";
    for (int d = 1; d <= 45; ++d) {
      const int v = (n * 7 + d * 13 + (n * d) % 11) % 17;
      if (v > 4) l += " " + std::to_string(d) + ":" + std::to_string(v - 8) + ".25";
    }
    lines.push_back(l);
  }
  TcGTM g;
  g.ReadMols(engine_test::WriteSvm("threads.svm", lines), 0, -1);
  g.Init1(150, 31, -1, -1);
  g.Expectation();
  Trained t;
  t.ll = g.LogLikelyhood();
  for (int i = 0; i < 4; ++i) {
    g.Maximization();
    g.Expectation();
    t.ll = g.LogLikelyhood();
  }
  g.Project();
  auto all = [](const auto& a) {
    return std::vector<double>(a.data(), a.data() + static_cast<size_t>(a.Rows()) * a.Cols());
  };
  t.w = all(g.W());
  t.r = all(g.R());
  t.y = all(g.MatY());
  t.pc = all(g.PC123());
  t.prj = all(g.MatPrj());
  t.llm.assign(g.LLM().begin(), g.LLM().end());
  t.beta = g.Beta();
  return t;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Threads, OneThreadAndManyTrainTheSameMap) {
  const int many = std::max(4, omp_get_num_procs());
  const Trained one = TrainWithThreads(1);
  const Trained all = TrainWithThreads(many);
  omp_set_num_threads(omp_get_num_procs());
  EXPECT_TRUE(SameBits(one.w, all.w));
  EXPECT_TRUE(SameBits(one.r, all.r));
  EXPECT_TRUE(SameBits(one.y, all.y));
  EXPECT_TRUE(SameBits(one.pc, all.pc));
  EXPECT_TRUE(SameBits(one.prj, all.prj));
  EXPECT_TRUE(SameBits(one.llm, all.llm));
  EXPECT_EQ(std::memcmp(&one.beta, &all.beta, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&one.ll, &all.ll, sizeof(double)), 0);
  EXPECT_TRUE(std::isfinite(one.ll));
}

}  // namespace
