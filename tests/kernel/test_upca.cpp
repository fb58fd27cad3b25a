#include "upca.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dense_fixture.h"
#include "nipals/wideloops.h"
#include "rng.h"
#include "ueigsym.h"

namespace suite {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using test::Copy;
using test::Zeros;

// Equal to the bit, NaN included.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameCells(const TMatrix& A, const TMatrix& B) {
  return A.Rows() == B.Rows() && A.Cols() == B.Cols() &&
         std::memcmp(A.data(), B.data(), sizeof(double) * A.Rows() * A.Cols()) == 0;
}

// Sets the number of threads for one scope.
class Threads {
 public:
  explicit Threads(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

TVector Vec(std::vector<double> v) {
  TVector V;
  DimVector(V, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) V[i + 1] = v[i];
  return V;
}

// ---- column statistics ---------------------------------------------------------

TEST(ColumnStats, MeanAndStandardDeviation) {
  TMatrix X = Zeros(4, 1);
  for (int i = 1; i <= 4; ++i) X[i][1] = i;
  TVector M = Vec({0}), S = Vec({0});
  VecMean(X, 1, 4, 1, M);
  VecSD(X, 1, 4, 1, M, S);
  EXPECT_EQ(M[1], 2.5);
  EXPECT_EQ(S[1], static_cast<double>(std::sqrt(5.0L / 3.0L)));
  EXPECT_NEAR(S[1], 1.29099, 1e-5);

  VecMean(X, 2, 2, 1, M);
  VecSD(X, 2, 2, 1, M, S);
  EXPECT_TRUE(std::isnan(S[1])) << "one row about its own mean: 0/0";
  VecMean(X, 3, 2, 1, M);
  EXPECT_TRUE(std::isnan(M[1])) << "no rows: 0/0";
}

TEST(ColumnStats, SumsKeepTheExtendedPrecision) {
  // 1e16 + 1 is not a 64-bit real; in a 64-bit sum the ones would vanish and
  // the mean be 0.25.
  TMatrix X = Zeros(4, 1);
  const double col[] = {1e16, 1, -1e16, 1};
  for (int i = 0; i < 4; ++i) X[i + 1][1] = col[i];
  TVector M = Vec({0});
  VecMean(X, 1, 4, 1, M);
  EXPECT_EQ(M[1], 0.5);

  // Squares 2^54 and sixteen 1s about M = 0: a 64-bit sum gives exactly 2^25.
  TMatrix Y = Zeros(17, 1);
  Y[1][1] = std::ldexp(1.0, 27);
  for (int i = 2; i <= 17; ++i) Y[i][1] = 1;
  TVector Zero = Vec({0}), S = Vec({0});
  VecSD(Y, 1, 17, 1, Zero, S);
  const double expected = static_cast<double>(std::sqrt((std::ldexp(1.0L, 54) + 16) / 16));
  EXPECT_EQ(S[1], expected);
  EXPECT_NE(S[1], std::ldexp(1.0, 25));
}

// ---- scaling -----------------------------------------------------------------

// Rows 1..3 hold the data; row 4 lies outside the range and must stay.
constexpr double kOutside = 1e6;
TMatrix Table() {
  const double rows[4][3] = {{0, 0, -5}, {1, 0, -3}, {3, 0, -4}, {kOutside, kOutside, kOutside}};
  TMatrix X = Zeros(4, 3);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) X[i + 1][j + 1] = rows[i][j];
  return X;
}

struct ScaleCase {
  std::string name;
  int mode;
  std::vector<double> mIn, sIn;  // what the caller passes
  std::vector<double> m, s;      // shift and scale returned
  double z[3][3];                // rows 1..3, NaN where NaN is expected
};

TEST(Scaling, FiveModesOnASmallTableAndInPlace) {
  const double third = 1.0 / 3, ninth = 1.0 / 9;
  const std::vector<ScaleCase> cases = {
      {"1 standardise", 1, {1, 0, -4}, {2, 0, kNaN}, {1, 0, -4}, {2, 0, kNaN},
       {{-0.5, 0, kNaN}, {0, 0, kNaN}, {1, 0, kNaN}}},
      {"2 centre", 2, {1, 0, -4}, {9, 9, 9}, {1, 0, -4}, {1, 1, 1},
       {{-1, 0, -1}, {0, 0, 1}, {2, 0, 0}}},
      {"3 into [-1,1]", 3, {9, 9, 9}, {9, 9, 9}, {1.5, 0, -4}, {1.5, 0, 1},
       {{-1, 0, -1}, {-third, 0, 1}, {1, 0, 0}}},
      {"4 into [-1,1] then centred", 4, {9, 9, 9}, {9, 9, 9}, {4.0 / 3, 0, -4}, {1.5, 0, 1},
       {{-8 * ninth, 0, -1}, {-2 * ninth, 0, 1}, {10 * ninth, 0, 0}}},
      {"0 copies", 0, {9, 9, 9}, {9, 9, 9}, {0, 0, 0}, {1, 1, 1},
       {{0, 0, -5}, {1, 0, -3}, {3, 0, -4}}},
      {"7 copies", 7, {9, 9, 9}, {9, 9, 9}, {0, 0, 0}, {1, 1, 1},
       {{0, 0, -5}, {1, 0, -3}, {3, 0, -4}}},
  };
  auto expectNear = [](double actual, double expected, const std::string& what) {
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(actual)) << what;
    else
      EXPECT_NEAR(actual, expected, 4e-16) << what;
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TMatrix X = Table();
    TMatrix Z = Zeros(4, 3);
    for (int j = 1; j <= 3; ++j) Z[4][j] = -1;
    TVector M = Vec(c.mIn), S = Vec(c.sIn);
    ScaleVar(X, 1, 3, 3, M, S, Z, c.mode);
    for (int j = 1; j <= 3; ++j) {
      expectNear(M[j], c.m[j - 1], "M" + std::to_string(j));
      expectNear(S[j], c.s[j - 1], "S" + std::to_string(j));
      for (int i = 1; i <= 3; ++i)
        expectNear(Z[i][j], c.z[i - 1][j - 1], "Z" + std::to_string(i) + std::to_string(j));
      EXPECT_EQ(Z[4][j], -1) << "row outside the range";
      EXPECT_EQ(X[4][j], kOutside);
    }

    // Z the same array as X: every cell of X is read before it is written.
    TMatrix Y = Table();
    TVector M2 = Vec(c.mIn), S2 = Vec(c.sIn);
    ScaleVar(Y, 1, 3, 3, M2, S2, Y, c.mode);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_TRUE(SameBits(M2[j], M[j]));
      EXPECT_TRUE(SameBits(S2[j], S[j]));
      for (int i = 1; i <= 3; ++i) EXPECT_TRUE(SameBits(Y[i][j], Z[i][j])) << i << "," << j;
      EXPECT_EQ(Y[4][j], kOutside);
    }
  }
}

TEST(Scaling, StoredShiftAndScaleReproduceMode4) {
  ResetRng();
  TMatrix X = Zeros(30, 4), Z = Zeros(30, 4), Again = Zeros(30, 4);
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 4; ++j) X[i][j] = (RandomReal() - 0.3) * std::pow(10.0, j - 2);
  TVector M = Vec({0, 0, 0, 0}), S = Vec({0, 0, 0, 0});
  ScaleVar(X, 1, 30, 4, M, S, Z, 4);
  ScaleVar(X, 1, 30, 4, M, S, Again);
  for (int j = 1; j <= 4; ++j) {
    double sum = 0;
    for (int i = 1; i <= 30; ++i) {
      EXPECT_NEAR(Again[i][j], Z[i][j], 1e-14);
      sum += Z[i][j];
    }
    EXPECT_NEAR(sum, 0.0, 1e-13) << "mode 4 centres";
  }
}

TEST(Scaling, RangeIgnoresNaNAndAColumnWithoutNumbersActsConstant) {
  TMatrix X = Zeros(3, 2), Z = Zeros(3, 2);
  const double rows[3][2] = {{1, kNaN}, {kNaN, kNaN}, {5, kNaN}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) X[i + 1][j + 1] = rows[i][j];
  for (int mode : {3, 4}) {
    TVector M = Vec({9, 9}), S = Vec({9, 9});
    ScaleVar(X, 1, 3, 2, M, S, Z, mode);
    if (mode == 3) {
      EXPECT_EQ(M[1], 3);
      EXPECT_EQ(S[1], 2);
      EXPECT_EQ(Z[1][1], -1);
      EXPECT_TRUE(std::isnan(Z[2][1]));
      EXPECT_EQ(Z[3][1], 1);
    }
    EXPECT_EQ(M[2], 0) << mode;
    EXPECT_EQ(S[2], 0) << mode;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Z[i][2], 0) << mode;
  }
}

TEST(Scaling, NoRowsGiveShiftAndScaleZeroInModes3And4) {
  TMatrix X = Zeros(2, 2), Z = Zeros(2, 2);
  for (int mode : {3, 4}) {
    TVector M = Vec({9, 9}), S = Vec({9, 9});
    ScaleVar(X, 2, 1, 2, M, S, Z, mode);  // Ub < Lb: no rows
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(M[j], 0) << mode;
      EXPECT_EQ(S[j], 0) << mode;
    }
  }
}

// ---- NIPALS ------------------------------------------------------------------

// The routine as the algorithm states it, one plain loop per sum, to check
// that the fast passes give the same bits.
struct ReferenceAxis {
  std::vector<double> C;
  double L = 0;
  bool nonConv = false;
};

ReferenceAxis ReferenceNipals(const TMatrix& Z, int Lb, int Ub, int Nvar, double CEps,
                              int IterMax) {
  ReferenceAxis r;
  r.C.assign(Nvar + 1, 0.0);
  std::vector<double> ZT(Ub + 1), CTmp(Nvar + 1);
  for (int i = Lb; i <= Ub; ++i) ZT[i] = 1.0 - RandomReal();
  int Iter = 0;
  double DConv;
  do {
    for (int j = 1; j <= Nvar; ++j) {
      double s = 0;
      for (int i = Lb; i <= Ub; ++i) s = s + Z[i][j] * ZT[i];
      r.C[j] = s;
    }
    double nn = 0;
    for (int j = 1; j <= Nvar; ++j) nn = nn + r.C[j] * r.C[j];
    const double norm = std::sqrt(nn);
    for (int j = 1; j <= Nvar; ++j) r.C[j] = r.C[j] / norm;
    DConv = 0;
    for (int i = Lb; i <= Ub; ++i) {
      const double Old = ZT[i];
      double s = 0;
      for (int j = 1; j <= Nvar; ++j) s = s + Z[i][j] * r.C[j];
      ZT[i] = s;
      DConv = DConv + (Old - ZT[i]) * (Old - ZT[i]);
    }
    ++Iter;
  } while (!(std::sqrt(DConv) < CEps || Iter > IterMax));
  int Count = 0;
  for (int j = 1; j <= Nvar; ++j) {
    double s = 0;
    for (int i = Lb; i <= Ub; ++i) s = s + Z[i][j] * ZT[i];
    CTmp[j] = s;
    if (r.C[j] != 0) {
      r.L = r.L + CTmp[j] / r.C[j];
      ++Count;
    }
  }
  if (Count > 0) r.L = r.L / Count;
  if (Ub > Lb) r.L = r.L / (Ub - Lb);
  r.nonConv = Iter > IterMax;
  for (int i = Lb; i <= Ub; ++i) {
    double s = 0;
    for (int j = 1; j <= Nvar; ++j) s = s + Z[i][j] * r.C[j];
    for (int j = 1; j <= Nvar; ++j) Z[i][j] = Z[i][j] - s * r.C[j];
  }
  return r;
}

// Two strong directions and some noise; row 0 and rows below Lb hold values
// that the routine must leave alone.
TMatrix StructuredTable(int rows, int cols) {
  TMatrix Z = Zeros(rows, cols);
  std::vector<double> w(cols + 1), u(cols + 1);
  for (int j = 1; j <= cols; ++j) {
    w[j] = RandomReal() - 0.5;
    u[j] = RandomReal() - 0.5;
  }
  for (int i = 0; i <= rows; ++i) {
    const double a = RandomReal() - 0.5, b = RandomReal() - 0.5;
    for (int j = 0; j <= cols; ++j) Z[i][j] = a * w[j] + 0.4 * b * u[j] + 0.05 * RandomReal();
  }
  return Z;
}

TEST(Nipals, PassesGiveTheBitsOfThePlainAlgorithmForAnyThreadCount) {
  struct Case {
    int rows, cols, lb;
    double eps;
    int iterMax;
  };
  // Sizes that give several row chunks per pass, rows left over after the
  // groups of four, tables below and above the size that brings in threads,
  // a converging and a non-converging run.
  const Case cases[] = {{9, 5, 1, 1e-16, 40},    {1101, 37, 1, 1e-16, 25},
                        {703, 301, 2, 1e-6, 200}, {2000, 3, 1, 1e-16, 12}};
  for (const Case& c : cases) {
    for (bool wide : {true, false}) {
      for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols) + " threads " +
                     std::to_string(threads) + (wide ? "" : ", portable loops"));
        nipals::UseWideLoops(wide);
        ResetRng();
        const TMatrix Z = StructuredTable(c.rows, c.cols);
        TMatrix Expected = Copy(Z);
        ResetRng();
        const ReferenceAxis ref = ReferenceNipals(Expected, c.lb, c.rows, c.cols, c.eps, c.iterMax);

        TMatrix Actual = Copy(Z);
        TVector C;
        double L = -1;
        ResetRng();
        SetErrCode(MatNotPD);
        {
          Threads t(threads);
          NIPALS(Actual, C, L, c.lb, c.rows, c.cols, c.eps, c.iterMax);
        }
        EXPECT_EQ(MathErr(), ref.nonConv ? MatNonConv : MatNotPD);
        ASSERT_EQ(C.Length(), c.cols + 1);
        for (int j = 0; j <= c.cols; ++j) ASSERT_TRUE(SameBits(C[j], ref.C[j])) << j;
        EXPECT_TRUE(SameBits(L, ref.L));
        EXPECT_TRUE(SameCells(Actual, Expected));
      }
    }
  }
  nipals::UseWideLoops(true);
}

TEST(Nipals, RepeatingPassesEndInTheStateOfThePassLimit) {
  // The threshold is never met, so every run goes to its pass limit; the
  // passes settle into a repeating state early, and limits one apart end at
  // every phase of the repetition (three passes long on this table).
  constexpr int kRows = 400, kCols = 30;
  for (int iterMax = 150; iterMax <= 181; ++iterMax) {
    SCOPED_TRACE("IterMax " + std::to_string(iterMax));
    ResetRng(5);
    const TMatrix Z = StructuredTable(kRows, kCols);
    TMatrix Expected = Copy(Z);
    ResetRng();
    const ReferenceAxis ref = ReferenceNipals(Expected, 1, kRows, kCols, 0.0, iterMax);
    TMatrix Actual = Copy(Z);
    TVector C;
    double L = -1;
    ResetRng();
    SetErrCode(MatOk);
    NIPALS(Actual, C, L, 1, kRows, kCols, 0.0, iterMax);
    EXPECT_EQ(MathErr(), MatNonConv);
    for (int j = 0; j <= kCols; ++j) ASSERT_TRUE(SameBits(C[j], ref.C[j])) << j;
    EXPECT_TRUE(SameBits(L, ref.L));
    EXPECT_TRUE(SameCells(Actual, Expected));
  }
}

TEST(Nipals, FirstStartScoreComesFromTheFirstDraw) {
  // With IterMax 0 exactly one pass runs: on diag(1, 2, 3) the axis is the
  // start scores weighted by the diagonal (a second pass would square the
  // weights), and the code says -1 whatever the convergence.
  TMatrix Z = Zeros(3, 3);
  for (int i = 1; i <= 3; ++i) Z[i][i] = i;
  const double outputs[3] = {2357136044.0, 2546248239.0, 3071714933.0};
  double c[4] = {0, 0, 0, 0}, nn = 0;
  for (int i = 1; i <= 3; ++i) {
    c[i] = i * (1.0 - outputs[i - 1] * std::ldexp(1.0, -32));
    nn = nn + c[i] * c[i];
  }
  for (int i = 1; i <= 3; ++i) c[i] = c[i] / std::sqrt(nn);
  ResetRng();
  SetErrCode(MatOk);
  TVector C;
  double L;
  NIPALS(Z, C, L, 1, 3, 3, 1e300, 0);
  EXPECT_EQ(MathErr(), MatNonConv);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(C[i], c[i]) << i;
}

TEST(Nipals, SingleNonZeroColumn) {
  TMatrix Z = Zeros(4, 3);
  const double col[] = {1, -2, 3, 0.5};
  double sq = 0;
  for (int i = 0; i < 4; ++i) {
    Z[i + 1][2] = col[i];
    sq += col[i] * col[i];
  }
  ResetRng();
  TVector C;
  double L;
  NIPALS(Z, C, L, 1, 4, 3, 1e-16, 1000);
  EXPECT_EQ(std::fabs(C[2]), 1.0);
  EXPECT_EQ(C[1], 0.0);
  EXPECT_EQ(C[3], 0.0);
  EXPECT_DOUBLE_EQ(L, sq / 3);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Z[i][j], 0.0);
}

TEST(Nipals, ConvergedAxisIsTheLeadingEigenvectorAndKeepsTheCode) {
  ResetRng();
  const int n = 200, d = 6;
  TMatrix Z = StructuredTable(n, d);
  TVector M = Vec(std::vector<double>(d, 0.0)), S = Vec(std::vector<double>(d, 0.0));
  VecMean(Z, 1, n, d, M);
  ScaleVar(Z, 1, n, d, M, S, Z, 2);
  TMatrix ZtZ = Zeros(d, d), V = Zeros(d, d);
  for (int a = 1; a <= d; ++a)
    for (int b = 1; b <= d; ++b)
      for (int i = 1; i <= n; ++i) ZtZ[a][b] += Z[i][a] * Z[i][b];
  TVector Lambda = Vec(std::vector<double>(d, 0.0));
  EigenSym(ZtZ, 1, d, Lambda, V);
  ASSERT_EQ(MathErr(), MatOk);

  SetErrCode(MatNotPD);
  TVector C;
  double L;
  NIPALS(Z, C, L, 1, n, d, 1e-10, 1000);
  EXPECT_EQ(MathErr(), MatNotPD) << "a converged axis leaves the code";
  double dot = 0;
  for (int j = 1; j <= d; ++j) dot += C[j] * V[j][1];
  EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9);
  EXPECT_NEAR(L, Lambda[1] / (n - 1), 1e-9 * L);
}

TEST(Nipals, SeveralAxesContinueTheDrawsOnAPrivateCopy) {
  ResetRng();
  const int n = 150, d = 7, npc = 3;
  const TMatrix Z = StructuredTable(n, d);
  const TMatrix Before = Copy(Z);
  TMatrix T;
  TVector L;
  DimMatrix(T, 2, 2);
  TMatrix Shared = T;  // another holder keeps the old cells
  Shared[1][1] = 42;
  ResetRng();
  NIPALS(Z, T, L, npc, 1, n, d, 1e-16, 30);
  EXPECT_TRUE(SameCells(Z, Before));
  EXPECT_EQ(Shared[1][1], 42);
  ASSERT_EQ(T.Rows(), d + 1);
  ASSERT_EQ(T.Cols(), npc + 1);
  ASSERT_EQ(L.Length(), npc + 1);

  TMatrix Work = Copy(Z);
  ResetRng();
  for (int k = 1; k <= npc; ++k) {
    TVector C;
    double l;
    NIPALS(Work, C, l, 1, n, d, 1e-16, 30);
    EXPECT_TRUE(SameBits(L[k], l)) << k;
    for (int j = 0; j <= d; ++j) EXPECT_TRUE(SameBits(T[j][k], C[j])) << j << "," << k;
  }
  // Deflation makes the axes orthogonal.
  for (int a = 1; a <= npc; ++a)
    for (int b = a + 1; b <= npc; ++b) {
      double dot = 0;
      for (int j = 1; j <= d; ++j) dot += T[j][a] * T[j][b];
      EXPECT_NEAR(dot, 0.0, 1e-8);
    }
}

// Most cells of a scaled count column hold the column's value for 0: the
// axes of such a table (several rows' worth of threads, rows from 2 on, some
// cells -0 beside the column's 0) must be those of the one-axis form on the
// deflated table, to the bit, for any number of threads, with the wide
// loops and the portable ones; the shapes leave part groups of rows and of
// columns, and four axes take out more than the wide loops do themselves.
TEST(Nipals, SeveralAxesOfAMostlyConstantTableMatchTheOneAxisForm) {
  struct Shape {
    int n, d, npc;
  };
  for (const Shape shape : {Shape{700, 64, 3}, Shape{331, 61, 4}}) {
    ResetRng();
    const int n = shape.n, d = shape.d, npc = shape.npc, lb = 2;
    TMatrix Z = Zeros(n, d);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= d; ++j) {
        const double r = RandomReal();
        const double common = j % 5 == 0 ? 0.0 : -0.01 * j;
        if (r < 0.85)
          Z[i][j] = common;
        else if (r < 0.87)
          Z[i][j] = j % 5 == 0 ? -0.0 : common;
        else
          Z[i][j] = common + std::floor(RandomReal() * 6.0) * (0.3 + 0.001 * j);
      }
    for (bool wide : {true, false}) {
      for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(n) + "x" + std::to_string(d) + " threads " +
                     std::to_string(threads) + (wide ? "" : ", portable loops"));
        nipals::UseWideLoops(wide);
        Threads use(threads);
        TMatrix T;
        TVector L;
        ResetRng();
        NIPALS(Z, T, L, npc, lb, n, d, 1e-16, 40);
        TMatrix Work = Copy(Z);
        ResetRng();
        for (int k = 1; k <= npc; ++k) {
          TVector C;
          double l;
          NIPALS(Work, C, l, lb, n, d, 1e-16, 40);
          EXPECT_TRUE(SameBits(L[k], l)) << k;
          for (int j = 0; j <= d; ++j) ASSERT_TRUE(SameBits(T[j][k], C[j])) << j << "," << k;
        }
      }
    }
  }
  nipals::UseWideLoops(true);
}

// No variance left in any direction: a zero axis, variance 0, code -1, no NaN.
TEST(Nipals, DataWithoutVarianceGivesAZeroAxis) {
  struct Case {
    std::string name;
    TMatrix Z;
    int rows, cols, npc;
    int zeroAxesFrom;  // first axis that must come out zero
  };
  std::vector<Case> cases;
  {
    TMatrix Z = Zeros(5, 1);
    for (int i = 1; i <= 5; ++i) Z[i][1] = i - 3.0;
    cases.push_back({"one descriptor", Z, 5, 1, 3, 2});
  }
  {
    TMatrix X = Zeros(4, 3), Z = Zeros(4, 3);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) X[i][j] = 0.1 * j;
    TVector M = Vec({0, 0, 0}), S = Vec({0, 0, 0});
    VecMean(X, 1, 4, 3, M);
    VecSD(X, 1, 4, 3, M, S);
    ScaleVar(X, 1, 4, 3, M, S, Z, 1);
    cases.push_back({"constant columns, standardised", Z, 4, 3, 2, 1});
  }
  {
    TMatrix Z = Zeros(6, 3);
    for (int i = 1; i <= 6; ++i) {
      Z[i][1] = i - 3.5;
      Z[i][2] = 2 * (i - 3.5);
    }
    cases.push_back({"rank one, one zero column", Z, 6, 3, 3, 0});
  }
  cases.push_back({"no rows", Zeros(3, 2), 0, 2, 1, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix T;
    TVector L;
    ResetRng();
    SetErrCode(MatOk);
    NIPALS(c.Z, T, L, c.npc, 1, c.rows, c.cols, 1e-16, 1000);
    EXPECT_EQ(MathErr(), MatNonConv);
    for (int k = 1; k <= c.npc; ++k) {
      EXPECT_FALSE(std::isnan(L[k])) << k;
      EXPECT_GE(L[k], 0.0) << k;
      double nn = 0;
      for (int j = 1; j <= c.cols; ++j) {
        EXPECT_FALSE(std::isnan(T[j][k])) << j << "," << k;
        nn += T[j][k] * T[j][k];
      }
      if (c.zeroAxesFrom > 0 && k >= c.zeroAxesFrom) {
        EXPECT_EQ(nn, 0.0) << k;
        EXPECT_EQ(L[k], 0.0) << k;
      } else if (nn != 0) {
        EXPECT_NEAR(nn, 1.0, 1e-12) << k;
      }
    }
  }
  // The one-axis form leaves the table as it was.
  TMatrix Z = Zeros(3, 2);
  TVector C;
  double L = -1;
  NIPALS(Z, C, L, 1, 3, 2, 1e-16, 1000);
  EXPECT_EQ(L, 0.0);
  EXPECT_EQ(C.Length(), 3);
  EXPECT_EQ(C[1], 0.0);
  EXPECT_EQ(C[2], 0.0);
}

// Data of rank two asked for three axes: the third is what rounding leaves
// after the two, and the sign of its variance follows the start scores. As
// the draws go on from one call to the next (as from one map to the next in
// one process), some calls gave a negative variance, whose root is NaN for
// the map built on it. It comes out as no axis at all, whatever the draws.
TEST(Nipals, AnAxisTheDataLackIsZeroWhateverTheStartScores) {
  const int n = 60;
  TMatrix X = Zeros(n, 3), Z = Zeros(n, 3);
  for (int i = 1; i <= n; ++i) {
    const double a = (i * 37 % 17) - 8, b = (i * 11 % 13) - 6;
    X[i][1] = a;
    X[i][2] = b;
    X[i][3] = 0.5 * a - 0.25 * b;
  }
  TVector M = Vec({0, 0, 0}), S = Vec({0, 0, 0});
  VecMean(X, 1, n, 3, M);
  VecSD(X, 1, n, 3, M, S);
  ScaleVar(X, 1, n, 3, M, S, Z, 1);
  ResetRng();
  int zeroAxes = 0;
  for (int run = 1; run <= 50; ++run) {
    SCOPED_TRACE(run);
    TMatrix T;
    TVector L;
    NIPALS(Z, T, L, 3, 1, n, 3, 1e-16, 1000);
    // The two axes the data have, with the variances of the two directions.
    EXPECT_NEAR(L[1] + L[2], 3.0, 1e-12);
    EXPECT_GT(L[2], 0.5);
    ASSERT_GE(L[3], 0.0);
    EXPECT_LT(L[3], 1e-25);
    if (L[3] == 0.0) {
      ++zeroAxes;
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(T[j][3], 0.0) << j;
    }
  }
  // The fault showed in some of these calls: the case stays covered.
  EXPECT_GT(zeroAxes, 0);
}

// ---- statistics without a caller ---------------------------------------------

TEST(Statistics, CovarianceCorrelationPcaAndFactorScores) {
  // Column 2 = 2 x column 1, column 3 constant.
  TMatrix X = Zeros(4, 3);
  for (int i = 1; i <= 4; ++i) {
    X[i][1] = i;
    X[i][2] = 2 * i;
    X[i][3] = 5;
  }
  TVector M = Vec({0, 0, 0});
  VecMean(X, 1, 4, 3, M);
  TMatrix V = Zeros(3, 3), R = Zeros(3, 3);
  MatVarCov(X, 1, 4, 3, M, V);
  const double v[3][3] = {{1.25, 2.5, 0}, {2.5, 5, 0}, {0, 0, 0}};  // divisor n
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(V[i + 1][j + 1], v[i][j]) << i << "," << j;
  MatCorrel(V, 3, R);
  const double r[3][3] = {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}};  // 0 where a variance is 0
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(R[i + 1][j + 1], r[i][j]) << i << "," << j;

  TVector Lambda = Vec({0, 0, 0});
  TMatrix C = Zeros(3, 3), Rc = Zeros(3, 3);
  PCA(R, 3, Lambda, C, Rc);
  ASSERT_EQ(MathErr(), MatOk);
  EXPECT_NEAR(Lambda[1], 2, 1e-15);
  EXPECT_NEAR(Lambda[2], 1, 1e-15);
  EXPECT_NEAR(Lambda[3], 0, 1e-15);
  // Both correlated variables correlate fully with the first factor.
  EXPECT_NEAR(Rc[1][1], 1, 1e-15);
  EXPECT_NEAR(Rc[2][1], 1, 1e-15);
  EXPECT_NEAR(Rc[3][1], 0, 1e-15);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Rc[j][i], C[j][i] * std::sqrt(Lambda[i]));

  TMatrix F = Zeros(4, 3);
  PrinFac(X, 2, 3, 3, C, F);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      double f = 0;
      for (int k = 1; k <= 3; ++k) f = f + X[i][k] * C[k][j];
      EXPECT_EQ(F[i][j], (i == 2 || i == 3) ? f : 0.0) << i << "," << j;
    }

  // A failing decomposition leaves the correlations of the factors alone.
  TMatrix Bad = Zeros(3, 3), Untouched = Zeros(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      Bad[i][j] = kNaN;
      Untouched[i][j] = 7;
    }
  PCA(Bad, 3, Lambda, C, Untouched);
  EXPECT_EQ(MathErr(), MatNonConv);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Untouched[i][j], 7);
}

}  // namespace
}  // namespace suite
