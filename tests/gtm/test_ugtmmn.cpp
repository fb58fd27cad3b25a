#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "errors.h"
#include "sparse_fixture.h"
#include "ugtmmn.h"
#include "ulinalg.h"

using namespace suite;

namespace {

// The steps as plain loops over the entries, in the order in which the model
// defines them: what the grouped, parallel steps must reproduce.
struct Reference {
  static void Expectation(const TuGTMMN& g, TMatrix& WPhi, TMatrix& LWPhi, TMatrix& R) {
    const int D = g.D(), K = g.K(), M = g.M(), N = g.N();
    DimMatrix(WPhi, D, K);
    DimMatrix(LWPhi, D, K);
    DimMatrix(R, K, N);
    for (int d = 1; d <= D; ++d)
      for (int k = 1; k <= K; ++k) {
        double s = 0;
        for (int m = 1; m <= M; ++m) s += g.W()[d][m] * g.Phi()[k][m];
        WPhi[d][k] = s;
      }
    NormalizeByColumn(WPhi, 1, D, 1, K);
    for (int d = 1; d <= D; ++d)
      for (int k = 1; k <= K; ++k) LWPhi[d][k] = WPhi[d][k] != 0 ? std::log(WPhi[d][k]) : 0;
    for (const TRecMatrix& e : g.Z())
      for (int k = 1; k <= K; ++k) R[k][e.IR] += e.DVal * LWPhi[e.IC][k];
    for (int n = 1; n <= N; ++n) {
      double c = R[1][n];
      for (int k = 1; k <= K; ++k)
        if (R[k][n] > c) c = R[k][n];
      for (int k = 1; k <= K; ++k) R[k][n] = std::exp(R[k][n] - c);
    }
    NormalizeByColumn(R, 1, K, 1, N);
  }

  static double Maximization(const TuGTMMN& g, TMatrix& W) {
    const int D = g.D(), K = g.K(), M = g.M();
    TMatrix Wn;
    DimMatrix(Wn, D, M);
    for (const TRecMatrix& e : g.Z())
      for (int m = 1; m <= M; ++m) {
        double s = 0;
        for (int k = 1; k <= K; ++k)
          if (g.WPhi()[e.IC][k] != 0) s += g.R()[k][e.IR] * g.Phi()[k][m] / g.WPhi()[e.IC][k];
        Wn[e.IC][m] += e.DVal * s * g.W()[e.IC][m];
      }
    NormalizeByColumn(Wn, 1, D, 1, M);
    DimMatrix(W, D, M);
    double change = 0;
    for (int d = 1; d <= D; ++d)
      for (int m = 1; m <= M; ++m) {
        change += std::fabs(g.W()[d][m] - Wn[d][m]);
        W[d][m] = Wn[d][m];
      }
    return change / (D * M);
  }

  // ln(sum of exp(A)) with the sum taken in long double around the largest
  // exponent, for data whose plain sum underflows.
  static long double LogLikelyhood(const TuGTMMN& g, const TMatrix& LWPhi) {
    const int K = g.K(), N = g.N();
    std::vector<long double> A(static_cast<size_t>(N + 1) * (K + 1), 0.0L);
    for (const TRecMatrix& e : g.Z())
      for (int k = 1; k <= K; ++k) A[e.IR * (K + 1) + k] += e.DVal * LWPhi[e.IC][k];
    long double top = -INFINITY;
    for (int n = 1; n <= N; ++n)
      for (int k = 1; k <= K; ++k) top = std::max(top, A[n * (K + 1) + k]);
    long double s = 0;
    for (int n = 1; n <= N; ++n)
      for (int k = 1; k <= K; ++k) s += std::exp(A[n * (K + 1) + k] - top);
    return (top + std::log(s)) / (static_cast<long double>(N) * K);
  }
};

void ExpectSameCells(const TMatrix& a, const TMatrix& b, int rows, int cols, int c0 = 1) {
  for (int i = 1; i <= rows; ++i)
    for (int j = c0; j <= cols; ++j) ASSERT_EQ(a[i][j], b[i][j]) << "cell " << i << "," << j;
}

// A model trained from `text`: read, set up, one expectation.
void Start(TuGTMMN& g, const std::string& file, int K, int M, double sigma = 1.0) {
  g.ReadMols(file, 0, -1);
  g.Init(K, M, sigma);
  g.Expectation();
}

}  // namespace

using Multinomial = SparseFilesTest;

TEST(MultinomialSetUp, DefaultWidthIsAnnounced) {
  TuGTMMN g;
  g.N() = 3;
  g.D() = 4;
  testing::internal::CaptureStdout();
  g.Init(25, 17, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Default RBF width value: 2\n");
  EXPECT_EQ(g.Sigma(), 2.0);
  testing::internal::CaptureStdout();
  g.Init(25, 10, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Default RBF width value: 1.5\n");
  // A width that is given, or not a number, stays as it is.
  testing::internal::CaptureStdout();
  g.Init(25, 17, 0.7);
  g.Init(25, 17, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(std::isnan(g.Sigma()));
}

TEST(MultinomialSetUp, ShapesAndNormalisedBasis) {
  TuGTMMN g;
  EXPECT_EQ(g.Epsilon(), 1e-16);
  g.N() = 3;
  g.D() = 4;
  g.Init(9, 4, 1.0, 50);
  EXPECT_EQ(g.NBlk(), 50);
  for (int k = 1; k <= 9; ++k) {
    double s = 0;
    for (int m = 1; m <= 4; ++m) s += g.Phi()[k][m];
    EXPECT_NEAR(s, 1.0, 1e-15);
  }
  EXPECT_EQ(g.WPhi().Rows(), 5);
  EXPECT_EQ(g.WPhi().Cols(), 10);
  // Use of a loaded model for another number of instances.
  g.Init(7);
  EXPECT_EQ(g.N(), 7);
  EXPECT_EQ(g.R().Cols(), 8);
  g.RedimR(11, 9);
  EXPECT_EQ(g.R().Cols(), 12);
  EXPECT_THROW(g.RedimR(32768, 9), FatalSetupError);
  EXPECT_TRUE(Equal(1.0, 1.0 + 1e-17, 1e-16));
  EXPECT_FALSE(Equal(1.0, 1.1, 0.1));
}

TEST_F(Multinomial, StepsMatchTheEntryLoops) {
  // Repeated descriptors on one line, a line without pairs and an entry at
  // descriptor 0 among the data.
  const std::string file =
      Write("d.svm", CountLines(40, 12, 0.3, 7) + "1 3:2 3:1 0:4\n?\n" + CountLines(9, 12, 0.5, 8));
  TuGTMMN g;
  Start(g, file, 16, 5);
  for (int iter = 0; iter < 3; ++iter) {
    SCOPED_TRACE("iteration " + IntToStr(iter));
    TMatrix WPhi, LWPhi, R;
    Reference::Expectation(g, WPhi, LWPhi, R);
    // The expectation keeps the order of every sum: the same bits.
    ExpectSameCells(g.WPhi(), WPhi, g.D(), g.K());
    ExpectSameCells(g.R(), R, g.K(), g.N());
    EXPECT_NEAR(g.LogLikelyhood(), static_cast<double>(Reference::LogLikelyhood(g, LWPhi)), 1e-12);
    // The maximisation gathers its sums per descriptor and node, so it agrees
    // to rounding.
    TMatrix W;
    const double change = Reference::Maximization(g, W);
    const double column0 = g.W()[2][0] = 3.5;  // not part of any step
    EXPECT_NEAR(g.Maximization(), change, 1e-14);
    for (int d = 1; d <= g.D(); ++d)
      for (int m = 1; m <= g.M(); ++m) EXPECT_NEAR(g.W()[d][m], W[d][m], 1e-14 * W[d][m]);
    EXPECT_EQ(g.W()[2][0], column0);
    EXPECT_EQ(g.NIter(), 0);
    g.Expectation();
  }
}

TEST_F(Multinomial, InstanceWithoutEntriesGetsEqualShares) {
  TuGTMMN g;
  Start(g, Write("d.svm", "0 1:3 2:1\n?\n0 2:5\n"), 5, 2);
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(g.R()[k][2], 0.2);
  for (int n : {1, 3}) {
    double s = 0;
    for (int k = 1; k <= 5; ++k) s += g.R()[k][n];
    EXPECT_NEAR(s, 1.0, 1e-15);
  }
}

TEST_F(Multinomial, MaximizationAtAFixedPointReturnsZero) {
  // Two descriptors with equal counts in every instance and equal weights:
  // each node's distribution is (0.5, 0.5) and the update keeps it exactly.
  TuGTMMN g;
  g.ReadMols(Write("d.svm", "0 1:3 2:3\n0 1:1 2:1\n0 1:7 2:7\n"), 0, -1);
  g.Init(6, 3, 1.0);
  for (int m = 1; m <= 3; ++m) g.W()[1][m] = g.W()[2][m] = 0.5;
  g.Expectation();
  TMatrix before;  // a copy of the cells, not of the handle
  DimMatrix(before, 2, 3);
  for (int d = 1; d <= 2; ++d)
    for (int m = 1; m <= 3; ++m) before[d][m] = g.W()[d][m];
  EXPECT_EQ(g.Maximization(), 0.0);
  ExpectSameCells(g.W(), before, 2, 3);
}

TEST_F(Multinomial, LogLikelyhoodStaysFiniteOnLargeCounts) {
  // exp of these exponents (about -1000 x ln 2 each) underflows to 0, so the
  // plain ln(sum of exp) would be -infinity.
  TuGTMMN g;
  Start(g, Write("d.svm", "0 1:1000 2:1000\n0 1:1500 2:900\n0 2:2000\n"), 4, 2);
  const double ll = g.LogLikelyhood();
  ASSERT_TRUE(std::isfinite(ll));
  TMatrix WPhi, LWPhi, R;
  Reference::Expectation(g, WPhi, LWPhi, R);
  EXPECT_NEAR(ll, static_cast<double>(Reference::LogLikelyhood(g, LWPhi)), 1e-12 * std::fabs(ll));
  // The responsibilities of such data stay a distribution too.
  for (int n = 1; n <= 3; ++n) {
    double s = 0;
    for (int k = 1; k <= 4; ++k) s += g.R()[k][n];
    EXPECT_NEAR(s, 1.0, 1e-15);
  }
}

TEST_F(Multinomial, NegativeValuesAreRefusedNamingTheInstance) {
  TuGTMMN g;
  g.ReadMols(Write("d.svm", "0 1:1 2:1\n0 1:2 2:-1\n"), 0, -1);
  g.Init(4, 2, 1.0);
  for (int step = 0; step < 3; ++step) {
    try {
      if (step == 0) g.Expectation();
      if (step == 1) g.Maximization();
      if (step == 2) g.LogLikelyhood();
      FAIL() << "no error in step " << step;
    } catch (const Failure& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("instance 2"), std::string::npos) << what;
      EXPECT_NE(what.find("descriptor 2"), std::string::npos) << what;
    }
  }
}

TEST_F(Multinomial, ProjectionKeepsTrailingInstancesWithoutKnownDescriptors) {
  TuGTMMN g;
  Start(g, Write("train.svm", "0 1:1 2:4\n0 2:2 3:1\n0 1:5\n"), 9, 3);
  TSMatrix zt;
  int nmax = 0;
  testing::internal::CaptureStdout();
  g.ReadMols(Write("proj.svm", "0 1:2 3:1\n0 2:1\n0 8:1\n0 9:4\n"), zt, nmax, 0, -1);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(nmax, 4);
  g.Project(zt, nmax);
  EXPECT_EQ(g.N(), 4);
  EXPECT_EQ(g.MatPrj().Rows(), 5);
  // The last two instances know no descriptor: equal shares, and their
  // projection is the mean node position.
  double mx = 0, my = 0;
  for (int k = 1; k <= 9; ++k) {
    mx += g.MatX()[k][1] / 9;
    my += g.MatX()[k][2] / 9;
    EXPECT_DOUBLE_EQ(g.R()[k][4], 1.0 / 9);
  }
  EXPECT_NEAR(g.MatPrj()[4][1], mx, 1e-15);
  EXPECT_NEAR(g.MatPrj()[4][2], my, 1e-15);
  EXPECT_EQ(g.Z().Count(), 3);

  // The single-argument form counts up to ZT's last row; an empty ZT gives
  // no instance.
  g.Project(zt);
  EXPECT_EQ(g.N(), 2);
  TSMatrix empty;
  g.Project(empty);
  EXPECT_EQ(g.N(), 0);
  EXPECT_EQ(g.MatPrj().Rows(), 1);
}

TEST_F(Multinomial, BlocksKeepTheDescriptorsOfTheSetUp) {
  TuGTMMN g;
  LineReader rf(Write("d.svm", "0 1:1 2:3\n0 2:2\n0 3:1 4:2\n0 1:1\n"));
  g.ReadMols(rf, 2);
  g.Init(4, 3, 1.0, 2);
  ASSERT_EQ(g.D(), 2);
  g.ResetZ();
  EXPECT_EQ(g.Z().Count(), 0);
  testing::internal::CaptureStdout();
  g.ReadMols(rf, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: Found a value for a new descriptor (3:Dsc3). Ignoring this value.\n"
            "WARNING: Found a value for a new descriptor (4:Dsc4). Ignoring this value.\n");
  g.RedimR(g.N(), g.K());
  g.Expectation();
  g.Maximization();
  EXPECT_EQ(g.D(), 2);
  EXPECT_EQ(g.W().Rows(), 3);
  // Only descriptor 1 has counts in this block: it takes the weight of every
  // trait it had weight for (the banded start gave trait 3 none).
  EXPECT_EQ(g.W()[1][1], 1.0);
  EXPECT_EQ(g.W()[2][1], 0.0);
  EXPECT_EQ(g.W()[1][3] + g.W()[2][3], 0.0);
}

TEST(MultinomialSpeed, SameBitsForAnyNumberOfThreads) {
  // Big enough for every step to run in parallel, with several slabs of
  // instances in the maximisation.
  TuGTMMN g[2];
  const int threads = omp_get_max_threads();
  double ll[2] = {};
  for (int run = 0; run < 2; ++run) {
    omp_set_num_threads(run == 0 ? 1 : std::max(threads, 4));
    g[run].ReadMols(SUITE_SAMPLE_DATA "/bzr.svm", 0, -1);
    // Five copies of the set, as one data set of 815 instances.
    for (int copy = 1; copy < 5; ++copy) {
      LineReader rf(SUITE_SAMPLE_DATA "/bzr.svm");
      TSMatrix& Z = g[run].Z();
      const int offset = copy * 163;
      TuGTMMN part;
      part.ReadMols(rf, -1);
      for (const TRecMatrix& e : part.Z()) Z.AddElement(e.IR + offset, e.IC, e.DVal);
    }
    g[run].N() = 5 * 163;
    testing::internal::CaptureStdout();
    g[run].Init(100, 16, -1);
    testing::internal::GetCapturedStdout();
    g[run].Expectation();
    for (int i = 0; i < 3; ++i) {
      g[run].Maximization();
      g[run].Expectation();
    }
    ll[run] = g[run].LogLikelyhood();
  }
  omp_set_num_threads(threads);
  EXPECT_EQ(ll[0], ll[1]);
  ExpectSameCells(g[0].W(), g[1].W(), g[0].D(), g[0].M(), 0);
  ExpectSameCells(g[0].R(), g[1].R(), g[0].K(), g[0].N());
}
