/*
 * Checks the Cholesky factorization A = L·Lᵀ over 1-based TMatrix index ranges, the solves and the
 * inversion that use its factor, and how each routine treats the shared error code that MathErr
 * reads. RandomSpd draws from the shared generator, so the tests reset it first to get the same
 * matrices on every run. Known small factors are checked bit for bit, and larger random ones
 * through residuals and by comparing the solve forms with each other.
 */
#include "ucholesk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "rng.h"

namespace suite {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// A 1-based matrix from its rows; row and column 0 stay zero.
TMatrix Mat(std::initializer_list<std::initializer_list<double>> rows) {
  TMatrix A;
  DimMatrix(A, static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()));
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (double v : row) A[i][j++] = v;
    ++i;
  }
  return A;
}

// Fills every cell, row and column 0 included, so a test can see which cells a routine wrote.
TMatrix Filled(int n, double v) {
  TMatrix A;
  DimMatrix(A, n, n);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) A[i][j] = v;
  return A;
}

// B·Bᵀ + n·I with B uniform in [0, 1): well conditioned and positive definite.
TMatrix RandomSpd(int n) {
  TMatrix B, A;
  DimMatrix(B, n, n);
  DimMatrix(A, n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) B[i][j] = RandomReal();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = i == j ? n : 0.0;
      for (int k = 1; k <= n; ++k) s += B[i][k] * B[j][k];
      A[i][j] = s;
    }
  return A;
}

// Worked case: L11 = √4 = 2, L21 = 2/2 = 1, L22 = √(3 − 1²) = √2. The stale MatNotPD set first
// shows that a successful factorization resets the code.
TEST(Cholesky, FactorsAndSolvesSmallMatricesWithKnownAnswers) {
  SetErrCode(MatNotPD);
  TMatrix A = Mat({{4, 2}, {2, 3}});
  TMatrix L = Filled(2, 9.0);
  Cholesky(A, L, 1, 2);
  EXPECT_EQ(MathErr(), MatOk);
  EXPECT_EQ(L[1][1], 2.0);
  EXPECT_EQ(L[1][2], 0.0);
  EXPECT_EQ(L[2][1], 1.0);
  EXPECT_EQ(L[2][2], std::sqrt(2.0));
  EXPECT_EQ(L[0][0], 9.0) << "cells outside the range are not written";

  TVector B, X;
  DimVector(B, 2);
  DimVector(X, 2);
  B[1] = 8;
  B[2] = 7;
  // Forward L·y = B gives y = (4, 3/√2), then back Lᵀ·X = y gives X2 = 1.5 and X1 = (4 − 1.5)/2 =
  // 1.25.
  SolvCh(L, 1, 2, B, X);
  // Rounding in the last bit only: the factor holds √2.
  EXPECT_NEAR(X[1], 1.25, 2 * kEps);
  EXPECT_NEAR(X[2], 1.5, 2 * kEps);

  // An exact factor with a negative entry, over the range 0..2.
  TMatrix A0, L0;
  DimMatrix(A0, 2, 2);
  DimMatrix(L0, 2, 2);
  const double a[3][3] = {{25, 15, -5}, {15, 18, 0}, {-5, 0, 11}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A0[i][j] = a[i][j];
  // Index 0 is part of the range here: 5 = √25, 3 = 15/5, −1 = −5/5, 3 = √(18 − 9), 1 = (0 + 3)/3,
  // 3 = √(11 − 1 − 1).
  Cholesky(A0, L0, 0, 2);
  EXPECT_EQ(MathErr(), MatOk);
  const double l[3][3] = {{5, 0, 0}, {3, 3, 0}, {-1, 1, 3}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(L0[i][j], l[i][j]) << i << "," << j;
}

// The upper triangle of Garbage holds huge values, so identical factors show it is never read. The
// different fills 0 and −3 also show that every cell of the range, upper triangle included, is
// overwritten.
TEST(Cholesky, ReadsOnlyTheLowerTriangleOfA) {
  ResetRng();
  TMatrix A = RandomSpd(7);
  TMatrix Garbage = RandomSpd(7);
  for (int i = 1; i <= 7; ++i)
    for (int j = i + 1; j <= 7; ++j) Garbage[i][j] = 1e300 * (j - i);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= i; ++j) Garbage[i][j] = A[i][j];
  TMatrix L1 = Filled(7, 0.0), L2 = Filled(7, -3.0);
  Cholesky(A, L1, 1, 7);
  Cholesky(Garbage, L2, 1, 7);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(L1[i][j], L2[i][j]) << i << "," << j;
}

TEST(Cholesky, RandomPositiveDefinite40x40SolvesAndInverts) {
  ResetRng();
  const int n = 40;
  TMatrix A = RandomSpd(n);
  TMatrix L = Filled(n, 0.0);
  Cholesky(A, L, 1, n);
  ASSERT_EQ(MathErr(), MatOk);

  TVector B, X, Same;
  DimVector(B, n);
  DimVector(X, n);
  DimVector(Same, n);
  for (int i = 1; i <= n; ++i) Same[i] = B[i] = RandomReal() - 0.5;
  SolvCh(L, 1, n, B, X);
  // Passing the same vector as right-hand side and result must give the same bits as two separate
  // vectors.
  SolvCh(L, 1, n, Same, Same);
  double aNorm = 0, xNorm = 0, resid = 0;
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(Same[i], X[i]) << "X the same vector as B";
    double r = -B[i], rowSum = 0;
    for (int k = 1; k <= n; ++k) {
      r += A[i][k] * X[k];
      rowSum += std::fabs(A[i][k]);
    }
    resid = std::max(resid, std::fabs(r));
    aNorm = std::max(aNorm, rowSum);
    xNorm = std::max(xNorm, std::fabs(X[i]));
  }
  // A backward-stable solve leaves a residual of a few n·eps·|A|·|X|.
  EXPECT_LT(resid, n * kEps * aNorm * xNorm);

  // Matrix forms: the same two passes per column, so the same bits.
  const int m = 3;
  TMatrix Bm, Xm, Xt;
  DimMatrix(Bm, n, m);
  DimMatrix(Xm, n, m);
  DimMatrix(Xt, m, n);
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= m; ++c) Bm[i][c] = RandomReal();
  SolvCh(L, 1, n, 1, m, Bm, Xm);
  // SolvChT writes solution column c as row c of Xt.
  SolvChT(L, 1, n, 1, m, Bm, Xt);
  for (int c = 1; c <= m; ++c) {
    for (int i = 1; i <= n; ++i) B[i] = Bm[i][c];
    SolvCh(L, 1, n, B, X);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(Xm[i][c], X[i]);
      EXPECT_EQ(Xt[c][i], X[i]);
    }
  }

  TMatrix Inv = Filled(n, 0.0);
  // InvCh leaves L⁻¹ in L, so the factor is computed again below for the final check.
  InvCh(L, 1, n, Inv);
  double worst = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      EXPECT_EQ(Inv[i][j], Inv[j][i]);
      double s = i == j ? -1.0 : 0.0;
      for (int k = 1; k <= n; ++k) s += A[i][k] * Inv[k][j];
      worst = std::max(worst, std::fabs(s));
    }
  // A is diagonally dominant (condition about 10), so A·A⁻¹ is I to a few
  // hundred eps.
  EXPECT_LT(worst, 1e-13);
  // L now holds L⁻¹: its product with the original factor is I.
  TMatrix L0 = Filled(n, 0.0);
  Cholesky(A, L0, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0;
      for (int k = j; k <= i; ++k) s += L[i][k] * L0[k][j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
    }
}

TEST(Cholesky, NonPositivePivotLeavesThePartialFactorAndMinus4) {
  struct Case {
    const char* name;
    TMatrix A;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  {
    TMatrix L = Filled(2, 7.0);
    SetErrCode(MatOk);
    // Worked case: L11 = 1 and L21 = 2/1 = 2. The pivot 1 − 2² = −3 is not positive, so L22 keeps
    // its 7 while L12 is set to 0.
    Cholesky(Mat({{1, 2}, {2, 1}}), L, 1, 2);
    EXPECT_EQ(MathErr(), MatNotPD);
    EXPECT_EQ(L[1][1], 1.0);
    EXPECT_EQ(L[2][1], 2.0);
    EXPECT_EQ(L[1][2], 0.0);
    EXPECT_EQ(L[2][2], 7.0) << "the failing pivot keeps what L held";
  }
  // A pivot of exactly 0 (1 − 1²) and a negative first pivot fail the same way.
  for (const Case& c : {Case{"zero pivot", Mat({{1, 1}, {1, 1}})},
                        Case{"negative first pivot", Mat({{-1, 0}, {0, 1}})}}) {
    TMatrix L = Filled(2, 7.0);
    SetErrCode(MatOk);
    Cholesky(c.A, L, 1, 2);
    EXPECT_EQ(MathErr(), MatNotPD) << c.name;
    EXPECT_EQ(L[2][2], 7.0) << c.name;
  }
  {
    // NaN does not satisfy S <= 0: it passes and spreads.
    TMatrix L = Filled(2, 7.0);
    SetErrCode(MatNotPD);
    Cholesky(Mat({{nan, 0}, {0, 1}}), L, 1, 2);
    EXPECT_EQ(MathErr(), MatOk);
    EXPECT_TRUE(std::isnan(L[1][1]));
  }

  // Fails at pivot p of a 40 x 40 matrix: the columns before p are those of
  // the full factor, bit for bit; the rest is as before the call.
  ResetRng();
  const int n = 40, p = 23;
  TMatrix A = RandomSpd(n);
  TMatrix Good = Filled(n, 0.0);
  Cholesky(A, Good, 1, n);
  double pivot = A[p][p];
  for (int k = 1; k < p; ++k) pivot -= Good[p][k] * Good[p][k];
  // pivot is the value whose root step p would take. Lowering A[p][p] by pivot + 1 moves it to
  // about −1, so the first p − 1 columns factor as before and step p fails.
  A[p][p] -= pivot + 1.0;
  TMatrix L = Filled(n, 5.0);
  Cholesky(A, L, 1, n);
  EXPECT_EQ(MathErr(), MatNotPD);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Columns before p match the full factor, cells above the diagonal in earlier rows are 0,
      // and the rest keeps the fill 5.
      const double expected = j < p ? Good[i][j] : (i < p ? 0.0 : 5.0);
      EXPECT_EQ(L[i][j], expected) << i << "," << j;
    }
}

TEST(Cholesky, EmptyRangeSetsTheCodeAndWritesNothing) {
  TMatrix L = Filled(2, 7.0);
  SetErrCode(MatNotPD);
  // The range 2..1 is empty: the code becomes MatOk although the diagonal is negative, and no cell
  // changes.
  Cholesky(Mat({{-1, 0}, {0, -1}}), L, 2, 1);
  EXPECT_EQ(MathErr(), MatOk);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(L[i][j], 7.0);
}

TEST(Cholesky, SolvesAndInversionLeaveTheCodeAlone) {
  TMatrix L = Mat({{2, 0}, {1, 1}});
  TVector B, X;
  DimVector(B, 2);
  DimVector(X, 2);
  B[1] = 1;
  // The stale MatNotPD must survive a solve and an inversion, since neither touches the code.
  SetErrCode(MatNotPD);
  SolvCh(L, 1, 2, B, X);
  TMatrix Inv = Filled(2, 0.0);
  InvCh(L, 1, 2, Inv);
  EXPECT_EQ(MathErr(), MatNotPD);
}

}  // namespace
}  // namespace suite
