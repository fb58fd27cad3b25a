/*
 * Checks the incremental model TiGTM, whose ranged Expectation, Maximization, LogLikelyhood and
 * CompDist2 work on instances lo..hi only, against the classic TcGTM and against its own sums.
 * Each test reads a sparse file, calls Init1 and runs one whole-set step through FirstStep before
 * any ranged call. Init1's third argument caps how many instances one range may hold: with a cap
 * of 3 the range 2..5 is refused. Probe exposes the per-node sums FG and FRZ, the distance table
 * FDist2, and FRO and FDist2O, which for a one-instance range hold its previous responsibilities
 * in column 0 and its previous distances in row 0.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>

#include "errors.h"
#include "rng.h"
#include "sparse_fixture.h"
#include "ugtmi.h"

using namespace suite;

namespace {

// Opens the sufficient statistics and the increment buffers to the tests.
struct Probe : TiGTM {
  using TiGTM::FDist2;
  using TiGTM::FDist2O;
  using TiGTM::FG;
  using TiGTM::FRO;
  using TiGTM::FRZ;
};

// Copies every cell, row 0 and column 0 included, into a newly dimensioned matrix, so the snapshot
// keeps its values while later steps change the model.
TMatrix CopyOf(const TMatrix& A) {
  TMatrix B;
  DimMatrix(B, A.High(), A.Cols() - 1);
  for (int i = 0; i <= A.High(); ++i)
    for (int j = 0; j < A.Cols(); ++j) B[i][j] = A[i][j];
  return B;
}
TVector CopyOf(const TVector& V) {
  TVector B;
  DimVector(B, V.High());
  for (int i = 0; i <= V.High(); ++i) B[i] = V[i];
  return B;
}

// Checks rows 1..rows and columns c0..cols within rel times |b|, so rel 1e-12 with b = 2 allows
// 2e-12, and rel 0 demands equality.
void ExpectClose(const TMatrix& a, const TMatrix& b, int rows, int c0, int cols, double rel) {
  for (int i = 1; i <= rows; ++i)
    for (int j = c0; j <= cols; ++j)
      ASSERT_NEAR(a[i][j], b[i][j], rel * (std::fabs(b[i][j]) + 1e-300))
          << "cell " << i << "," << j;
}

// The whole-set step the incremental run starts with.
template <class G>
void FirstStep(G& g) {
  // The tests expect NIter to be 1 after this and 2 after one ranged Maximization.
  g.Expectation();
  g.LogLikelyhood();
  g.Maximization();
}

}  // namespace

using Incremental = SparseFilesTest;

// With the range 1..N one increment covers the whole set, so a second iteration must match a
// second classic iteration to 1e-12 relative.
TEST_F(Incremental, IncrementOfTheWholeSetReproducesTheClassicIteration) {
  const std::string file = Write("d.svm", CountLines(60, 8, 0.5, 3));
  // The principal-axis start draws from the process-wide generator.
  TiGTM inc;
  inc.ReadMols(file, 0, -1);
  ResetRng();
  inc.Init1(16, 4, inc.N(), 0.8, 1.0);
  FirstStep(inc);
  inc.Expectation(1, inc.N());
  inc.Maximization(1, inc.N());
  const double llInc = inc.LogLikelyhood(1, inc.N());

  TcGTM cl;
  cl.ReadMols(file, 0, -1);
  ResetRng();
  cl.Init1(16, 4, 0.8, 1.0);
  FirstStep(cl);
  cl.Expectation();
  cl.Maximization();
  const double llCl = cl.LogLikelyhood();

  EXPECT_EQ(inc.NIter(), 2);
  EXPECT_NEAR(inc.Beta(), cl.Beta(), 1e-12 * cl.Beta());
  EXPECT_NEAR(llInc, llCl, 1e-12 * std::fabs(llCl));
  ExpectClose(inc.W(), cl.W(), inc.D(), 1, inc.M(), 1e-12);
  ExpectClose(inc.MatY(), cl.MatY(), inc.K(), 1, inc.D(), 1e-12);
  ExpectClose(inc.R(), cl.R(), inc.K(), 1, inc.N(), 1e-12);
}

TEST_F(Incremental, OneInstanceIncrementChangesTheStatisticsByItsDifferenceOnly) {
  Probe g;
  g.ReadMols(Write("d.svm", CountLines(30, 6, 0.6, 5)), 0, -1);
  g.Init1(9, 4, 10, 1.0, 1.0);
  FirstStep(g);
  // Instance 17 of 30; K and D are read from the model.
  const int j = 17, K = g.K(), D = g.D(), N = g.N();
  const TVector G0 = CopyOf(g.FG);
  const TMatrix RZ0 = CopyOf(g.FRZ), Dist0 = CopyOf(g.FDist2);
  const TMatrix R0 = CopyOf(g.R());
  const double beta0 = g.Beta();

  // The ranged expectation saves instance j's previous responsibilities in FRO column 0 before
  // replacing them.
  g.Expectation(j, j);
  for (int k = 1; k <= K; ++k) ASSERT_EQ(g.FRO[k][0], R0[k][j]);
  g.Maximization(j, j);
  // Each sum moves by exactly the change in instance j's responsibility: FG[k] by diff, FRZ[k][l]
  // by diff times Z[j][l].
  for (int k = 1; k <= K; ++k) {
    const double diff = g.R()[k][j] - g.FRO[k][0];
    EXPECT_EQ(g.FG[k], G0[k] + diff);
    for (int l = 1; l <= D; ++l) EXPECT_EQ(g.FRZ[k][l], RZ0[k][l] + diff * g.Z()[j][l]);
    EXPECT_EQ(g.FDist2O[0][k], Dist0[j][k]);
  }
  // Beta follows N D / (N D / beta0 + change); with N = 30 and D = 6, a change of 18 turns beta0 =
  // 1 into 180 / 198.
  double change = 0;
  for (int k = 1; k <= K; ++k)
    change += g.R()[k][j] * g.FDist2[j][k] - g.FRO[k][0] * g.FDist2O[0][k];
  const double expected = N * D / (N * D / beta0 + change);
  EXPECT_NEAR(g.Beta(), expected, 1e-14 * expected);
  // Only the increment's distances are computed afresh.
  for (int n = 1; n <= N; ++n)
    if (n != j) {
      for (int k = 1; k <= K; ++k) ASSERT_EQ(g.FDist2[n][k], Dist0[n][k]);
    }
  EXPECT_EQ(g.NIter(), 2);

  // The ranged call returns instance j's figure and stores it in LLM[j].
  const double ll = g.LogLikelyhood(j, j);
  EXPECT_EQ(ll, g.LLM()[j]);
  g.LogLikelyhood();
  EXPECT_EQ(ll, g.LLM()[j]);  // the same per-instance figure as the whole-set one
}

TEST_F(Incremental, UnchangedResponsibilitiesLeaveTheModelAsItWas) {
  // With a single node every responsibility is 1 whatever the weights, so a
  // revisited increment brings no change to take out or add.
  Probe g;
  g.ReadMols(Write("d.svm", CountLines(12, 4, 0.7, 9)), 0, -1);
  g.Init1(1, 1, 4, 1.0, 0.0);
  FirstStep(g);
  // A first visit to 5..8 puts those responsibilities into the sums; the second finds them
  // unchanged.
  g.Expectation(5, 8);
  g.Maximization(5, 8);
  const TVector G0 = CopyOf(g.FG);
  const TMatrix RZ0 = CopyOf(g.FRZ), W0 = CopyOf(g.W());
  const double beta0 = g.Beta();
  g.Expectation(5, 8);
  g.Maximization(5, 8);
  EXPECT_EQ(g.FG[1], G0[1]);
  for (int l = 1; l <= g.D(); ++l) EXPECT_EQ(g.FRZ[1][l], RZ0[1][l]);
  for (int d = 1; d <= g.D(); ++d) EXPECT_EQ(g.W()[d][1], W0[d][1]);
  // N D / (N D / Beta) may differ from Beta in its last bit.
  EXPECT_NEAR(g.Beta(), beta0, 4e-16 * beta0);
}

TEST_F(Incremental, IncrementCutsResponsibilitiesEarlierThanTheClassicStep) {
  Probe g;
  g.ReadMols(Write("d.svm", CountLines(5, 4, 0.7, 11)), 0, -1);
  g.Init1(2, 1, 2, 1.0, 1.0);
  g.Beta() = 2.0;
  // The two nodes' weights differ by exp(-Beta x 50 / Beta) = exp(-50).
  g.FDist2[1][1] = 3.0;
  g.FDist2[1][2] = 3.0 + 2 * 50 / 2.0;
  // The ranged expectation uses the distances set above and gives exactly 1 and 0, dropping the
  // exp(-50) share, about 2e-22, that the classic step keeps.
  g.Expectation(1, 1);
  EXPECT_EQ(g.R()[1][1], 1.0);
  EXPECT_EQ(g.R()[2][1], 0.0);
  g.Expectation();
  EXPECT_DOUBLE_EQ(g.R()[2][1], std::exp(-50.0) / (1 + std::exp(-50.0)));
}

// Refused before Init1, and with N = 10 and a cap of 3 when lo is below 1, hi beyond N, lo above
// hi, or the range outgrows the cap.
TEST_F(Incremental, BoundsOutsideTheDataOrTheBuffersAreRefused) {
  TiGTM g;
  g.ReadMols(Write("d.svm", CountLines(10, 4, 0.7, 13)), 0, -1);
  EXPECT_THROW(g.Expectation(1, 1), Failure);  // before the set-up
  g.Init1(4, 2, 3, 1.0, 1.0);
  FirstStep(g);
  const TMatrix R0 = CopyOf(g.R());
  struct Case {
    int lo, hi;
  } cases[] = {{0, 2}, {9, 11}, {4, 3}, {2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(IntToStr(c.lo) + ".." + IntToStr(c.hi));
    EXPECT_THROW(g.Expectation(c.lo, c.hi), Failure);
    EXPECT_THROW(g.Maximization(c.lo, c.hi), Failure);
    EXPECT_THROW(g.CompDist2(c.lo, c.hi), Failure);
    EXPECT_THROW(g.LogLikelyhood(c.lo, c.hi), Failure);
  }
  // Refused calls leave R exactly as it was and count no iteration.
  ExpectClose(g.R(), R0, g.K(), 1, g.N(), 0.0);
  EXPECT_EQ(g.NIter(), 1);
  // 8..10 holds 3 instances, the cap.
  g.Expectation(8, 10);  // the last, shorter increment is fine
}

// Ranges of 500 over 1200 instances give 1..500, 501..1000 and 1001..1200.
TEST_F(Incremental, SameBitsForAnyNumberOfThreads) {
  const std::string file = Write("d.svm", CountLines(1200, 40, 0.5, 17));
  Probe g[2];
  const int threads = omp_get_max_threads();
  for (int run = 0; run < 2; ++run) {
    // The same start for both (the set-up has its own tests), then the steps
    // with one thread and with many.
    omp_set_num_threads(1);
    g[run].ReadMols(file, 0, -1);
    ResetRng();
    g[run].Init1(225, 16, 500, -1, 1.0);
    // At least 4 threads for the second run even where fewer are offered.
    omp_set_num_threads(run == 0 ? 1 : std::max(threads, 4));
    FirstStep(g[run]);
    for (int lo = 1; lo <= g[run].N(); lo += 500) {
      const int hi = std::min(g[run].N(), lo + 499);
      g[run].Expectation(lo, hi);
      g[run].Maximization(lo, hi);
      g[run].LogLikelyhood(lo, hi);
    }
  }
  // Restores the thread count; every comparison below has zero tolerance, so the bits must match.
  omp_set_num_threads(threads);
  EXPECT_EQ(g[0].Beta(), g[1].Beta());
  ExpectClose(g[0].W(), g[1].W(), g[0].D(), 0, g[0].M(), 0.0);
  ExpectClose(g[0].R(), g[1].R(), g[0].K(), 1, g[0].N(), 0.0);
  ExpectClose(g[0].FDist2, g[1].FDist2, g[0].N(), 1, g[0].K(), 0.0);
  for (int n = 1; n <= g[0].N(); ++n) ASSERT_EQ(g[0].LLM()[n], g[1].LLM()[n]);
}
