#include "ueigsym.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rng.h"

namespace suite {
namespace {

TEST(EigenSym, DiagonalSortsAndTurnsColumns) {
  TMatrix A, V;
  TVector Lambda;
  DimMatrix(A, 2, 2);
  DimMatrix(V, 2, 2);
  DimVector(Lambda, 2);
  A[1][1] = 2;
  A[2][2] = 5;
  SetErrCode(MatNotPD);
  EigenSym(A, 1, 2, Lambda, V);
  EXPECT_EQ(MathErr(), MatOk);
  EXPECT_EQ(Lambda[1], 5);
  EXPECT_EQ(Lambda[2], 2);
  // The decomposition gives V = -I; after the exchange only the column whose
  // first element is -1 is turned (a first element 0 leaves its column).
  EXPECT_EQ(V[1][1], 0.0);
  EXPECT_EQ(V[2][1], -1.0);
  EXPECT_EQ(V[1][2], 1.0);
  EXPECT_EQ(V[2][2], 0.0);
}

TEST(EigenSym, RandomPositiveSemiDefiniteMatrix) {
  ResetRng();
  const int n = 9, r = 6;  // rank 6: three eigenvalues at rounding level
  TMatrix B, A, A0, V;
  TVector Lambda;
  DimMatrix(B, n, r);
  DimMatrix(A, n, n);
  DimMatrix(A0, n, n);
  DimMatrix(V, n, n);
  DimVector(Lambda, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= r; ++k) B[i][k] = RandomReal() - 0.5;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      for (int k = 1; k <= r; ++k) A[i][j] += B[i][k] * B[j][k];
      A0[i][j] = A[i][j];
    }
  EigenSym(A, 1, n, Lambda, V);
  ASSERT_EQ(MathErr(), MatOk);
  for (int j = 1; j <= n; ++j) {
    if (j > 1) {
      EXPECT_GE(Lambda[j - 1], Lambda[j]);
    }
    EXPECT_GE(V[1][j], 0.0);
    // A·v = λ·v to rounding of |A| (about 1).
    for (int i = 1; i <= n; ++i) {
      double s = -Lambda[j] * V[i][j];
      for (int k = 1; k <= n; ++k) s += A0[i][k] * V[k][j];
      EXPECT_NEAR(s, 0.0, 1e-13);
    }
  }
  EXPECT_GT(Lambda[r], 1e-3);
  EXPECT_LT(Lambda[r + 1], 1e-13);
}

}  // namespace
}  // namespace suite
