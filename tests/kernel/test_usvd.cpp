/*
 * Checks the singular value decomposition routines against the identities that define them.
 * Decompose copies A into U so that SV_Decomp overwrites the copy in place, and each case from
 * SvdCases is tested on several properties: reconstruction, orthonormal factors, the count of
 * non-zero values, and the pseudo-inverse identities through InvSVD, SV_Approx and SV_Solve. The
 * other tests fix further results: a known diagonal, an exact zero from a zero column, the
 * dimension error when columns outnumber rows, non-convergence on NaN, 0- and 1-based ranges, and
 * the relative cut of SV_SetZero. Every outcome is read from the global code returned by MathErr.
 */
#include "usvd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dense_fixture.h"
#include "rng.h"

namespace suite {
namespace {

// Unit roundoff of double; the decomposition tolerances below are multiples of it.
constexpr double kEps = std::numeric_limits<double>::epsilon();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using test::Copy;
using test::Zeros;

// Largest |A·B - C| over the given ranges (C null: the identity).
double ProductError(const TMatrix& A, const TMatrix& B, const TMatrix* C, int rows, int inner,
                    int cols) {
  // Starts at 0, so empty ranges report no error.
  double worst = 0;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) {
      // s starts at minus the entry of C, or of the identity, and then gains the products, so it
      // ends as the entry of A·B − C. For example, with C null and i == j it starts at -1, and a
      // unit column product brings it back to 0.
      double s = C ? -(*C)[i][j] : (i == j ? -1.0 : 0.0);
      for (int k = 1; k <= inner; ++k) s += A[i][k] * B[k][j];
      worst = std::max(worst, std::fabs(s));
    }
  return worst;
}

// Largest entrywise difference over 1..rows × 1..cols; index 0 is not compared.
double MaxDiff(const TMatrix& A, const TMatrix& B, int rows, int cols) {
  double m = 0;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m = std::max(m, std::fabs(A[i][j] - B[i][j]));
  return m;
}

// Largest absolute entry; callers clamp it to at least 1, so tolerances for tiny or zero matrices
// keep an absolute floor.
double MaxAbs(const TMatrix& A, int rows, int cols) {
  double m = 0;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m = std::max(m, std::fabs(A[i][j]));
  return m;
}

// Results of SV_Decomp, 1-based: U starts as a copy of A and is overwritten with the left factor,
// V is n×n and S holds the n singular values.
struct Decomposition {
  TMatrix U, V;
  TVector S;
};

// A itself is left unchanged because only its copy in U is passed on; success or failure has to be
// read through MathErr after the call.
Decomposition Decompose(const TMatrix& A, int m, int n) {
  Decomposition d{Copy(A), Zeros(n, n), {}};
  DimVector(d.S, n);
  SV_Decomp(d.U, 1, m, n, d.S, d.V);
  return d;
}

// A random m x n matrix whose columns after the first `rank` are
// combinations of the first ones (rank 0: full rank).
TMatrix RandomMatrix(int m, int n, int rank) {
  TMatrix A = Zeros(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = RandomReal() - 0.5;
  // For each j past rank, column j becomes column 1+j%rank minus twice column 1+(j+1)%rank. Both
  // indices lie in 1..rank, so the later columns add no rank. For example, with rank 3 and j = 4,
  // column 4 = column 2 − 2·column 3.
  if (rank > 0)
    for (int j = rank + 1; j <= n; ++j)
      for (int i = 1; i <= m; ++i) A[i][j] = A[i][1 + j % rank] - 2.0 * A[i][1 + (j + 1) % rank];
  return A;
}

// rank is the number of singular values expected above the tolerance; it is 0 for the zero matrix.
struct SvdCase {
  std::string name;
  TMatrix A;
  int m, n, rank;
};

std::vector<SvdCase> SvdCases() {
  // Reseeding makes every call return the same random matrices, so both tests that use SvdCases
  // work on identical data.
  ResetRng();
  std::vector<SvdCase> cases;
  // m and n come from the nested vector, so every row must be as long as the first; values go to
  // 1-based cells.
  auto fixed = [&](std::string name, std::vector<std::vector<double>> rows, int rank) {
    const int m = static_cast<int>(rows.size()), n = static_cast<int>(rows[0].size());
    TMatrix A = Zeros(m, n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) A[i + 1][j + 1] = rows[i][j];
    cases.push_back({name, A, m, n, rank});
  };
  fixed("1x1", {{-2.5}}, 1);
  fixed("3x2 diagonal", {{3, 0}, {0, 4}, {0, 0}}, 2);
  fixed("negative diagonal", {{-2, 0}, {0, 3}}, 2);
  // The middle column is zero and the outer two are independent, hence rank 2 of 3.
  fixed("zero column", {{1, 0, 2}, {3, 0, 4}, {5, 0, 7}, {1, 0, 1}}, 2);
  fixed("zero matrix", {{0, 0}, {0, 0}, {0, 0}}, 0);
  cases.push_back({"random 8x5", RandomMatrix(8, 5, 0), 8, 5, 5});
  cases.push_back({"random square 6x6", RandomMatrix(6, 6, 0), 6, 6, 6});
  cases.push_back({"random 40x30", RandomMatrix(40, 30, 0), 40, 30, 30});
  cases.push_back({"rank 3 of 9x6", RandomMatrix(9, 6, 3), 9, 6, 3});
  cases.push_back({"rank 2 of 5x5", RandomMatrix(5, 5, 2), 5, 5, 2});
  return cases;
}

TEST(Svd, ReconstructsWithOrthonormalFactors) {
  for (const SvdCase& c : SvdCases()) {
    SCOPED_TRACE(c.name);
    // A non-OK code is set first, so the assertion below passes only if SV_Decomp itself writes
    // MatOk.
    SetErrCode(MatNotPD);
    Decomposition d = Decompose(c.A, c.m, c.n);
    ASSERT_EQ(MathErr(), MatOk);
    // Backward stable: errors of a small multiple of max(m, n)·eps·|A|.
    const double tol = 8 * std::max(c.m, c.n) * kEps * std::max(1.0, MaxAbs(c.A, c.m, c.n));
    // US is U with column j scaled by S[j], and Vt is the transpose of V, so US·Vt equals
    // U·diag(S)·Vᵀ.
    TMatrix US = Zeros(c.m, c.n), Vt = Zeros(c.n, c.n);
    for (int j = 1; j <= c.n; ++j) {
      EXPECT_GE(d.S[j], 0.0);
      for (int i = 1; i <= c.m; ++i) US[i][j] = d.U[i][j] * d.S[j];
      for (int i = 1; i <= c.n; ++i) Vt[j][i] = d.V[i][j];
    }
    EXPECT_LT(ProductError(US, Vt, &c.A, c.m, c.n, c.n), tol);
    // Vᵀ·V must be the identity to within tol.
    EXPECT_LT(ProductError(Vt, d.V, nullptr, c.n, c.n, c.n), tol);
    // The columns of U that belong to non-zero singular values.
    for (int a = 1; a <= c.n; ++a)
      for (int b = 1; b <= c.n; ++b) {
        // Pairs that involve a value at or below tol are skipped; the columns of U for zero or
        // dependent values are not required to be orthonormal.
        if (d.S[a] <= tol || d.S[b] <= tol) continue;
        double s = a == b ? -1.0 : 0.0;
        for (int i = 1; i <= c.m; ++i) s += d.U[i][a] * d.U[i][b];
        EXPECT_LT(std::fabs(s), tol) << a << "," << b;
      }
    // This count must equal the case's rank, so the rounding noise left by dependent columns has
    // to stay below tol.
    int big = 0;
    for (int j = 1; j <= c.n; ++j) big += d.S[j] > tol;
    EXPECT_EQ(big, c.rank);
  }
}

TEST(Svd, PseudoInverseIdentitiesOnFullAndDeficientRank) {
  for (const SvdCase& c : SvdCases()) {
    SCOPED_TRACE(c.name);
    Decomposition d = Decompose(c.A, c.m, c.n);
    ASSERT_EQ(MathErr(), MatOk);
    // The values of a dependent column are rounding noise, some 1e-16 of
    // the largest; a cut at 1e-10 removes exactly those.
    EXPECT_EQ(SV_SetZero(d.S, 1, c.n, 1e-10), c.rank == 0 ? c.n : c.rank);
    TMatrix P = Zeros(c.n, c.m);
    // P is the n×m pseudo-inverse built only from the values left after the cut.
    InvSVD(d.U, d.S, d.V, 1, c.m, c.n, P);
    const double scale = std::max(1.0, MaxAbs(c.A, c.m, c.n));
    // AP = A·P is m×m and PA = P·A is n×n; both are summed into zeroed matrices.
    TMatrix AP = Zeros(c.m, c.m), PA = Zeros(c.n, c.n);
    for (int i = 1; i <= c.m; ++i)
      for (int j = 1; j <= c.m; ++j)
        for (int k = 1; k <= c.n; ++k) AP[i][j] += c.A[i][k] * P[k][j];
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j)
        for (int k = 1; k <= c.m; ++k) PA[i][j] += P[i][k] * c.A[k][j];
    // A·A⁺·A = A and A⁺·A·A⁺ = A⁺; the condition of the kept part of the
    // random matrices stays below 1e3.
    EXPECT_LT(ProductError(AP, c.A, &c.A, c.m, c.m, c.n), 1e-12 * scale);
    // The tolerance scales with the size of P, since small kept values make P large.
    EXPECT_LT(ProductError(P, AP, &P, c.n, c.m, c.m), 1e-12 * std::max(1.0, MaxAbs(P, c.n, c.m)));
    // A·A⁺ and A⁺·A are symmetric projections.
    for (int i = 1; i <= c.m; ++i)
      for (int j = 1; j <= c.m; ++j) EXPECT_NEAR(AP[i][j], AP[j][i], 1e-12);
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) EXPECT_NEAR(PA[i][j], PA[j][i], 1e-12);

    // SV_Approx over the kept values gives A back; SV_Solve gives the
    // least-squares solution, whose residual is orthogonal to A's columns.
    TMatrix Back = Zeros(c.m, c.n);
    // Only rounding noise was cut, so the rebuilt matrix must match A.
    SV_Approx(d.U, d.S, d.V, 1, c.m, c.n, Back);
    EXPECT_LT(MaxDiff(Back, c.A, c.m, c.n), 1e-12 * scale);
    TVector B, X;
    DimVector(B, c.m);
    DimVector(X, c.n);
    // The right-hand side cycles 0, 1, -1 for i = 1, 2, 3, so in general it does not lie in A's
    // column space.
    for (int i = 1; i <= c.m; ++i) B[i] = i % 3 - 1.0;
    SV_Solve(d.U, d.S, d.V, B, 1, c.m, c.n, X);
    for (int j = 1; j <= c.n; ++j) {
      double viaPinv = 0, normal = 0;
      // viaPinv is entry j of P·B; normal is entry j of Aᵀ(A·X − B), which vanishes at a
      // least-squares solution.
      for (int i = 1; i <= c.m; ++i) viaPinv += P[j][i] * B[i];
      for (int i = 1; i <= c.m; ++i) {
        double r = -B[i];
        for (int k = 1; k <= c.n; ++k) r += c.A[i][k] * X[k];
        normal += c.A[i][j] * r;
      }
      EXPECT_NEAR(X[j], viaPinv, 1e-12);
      EXPECT_NEAR(normal, 0.0, 1e-12);
    }
  }
}

// 3 and 4 on the diagonal of a 3×2 matrix. The values are compared after sorting, so their order
// does not matter, and the pseudo-inverse must have 1/3 and 1/4 on its diagonal.
TEST(Svd, KnownDiagonalAndItsPseudoInverse) {
  TMatrix A = Zeros(3, 2);
  A[1][1] = 3;
  A[2][2] = 4;
  Decomposition d = Decompose(A, 3, 2);
  EXPECT_EQ(MathErr(), MatOk);
  std::vector<double> s{d.S[1], d.S[2]};
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, (std::vector<double>{3, 4}));
  TMatrix P = Zeros(2, 3);
  InvSVD(d.U, d.S, d.V, 1, 3, 2, P);
  const double expected[2][3] = {{1.0 / 3, 0, 0}, {0, 0.25, 0}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(P[i + 1][j + 1], expected[i][j], kEps);
}

TEST(Svd, ZeroColumnGivesAnExactZeroValue) {
  TMatrix A = Zeros(4, 3);
  for (int i = 1; i <= 4; ++i) {
    A[i][1] = i;
    A[i][3] = i * i - 3.0;
  }
  Decomposition d = Decompose(A, 4, 3);
  EXPECT_EQ(MathErr(), MatOk);
  // Columns i and i²−3 are independent and the middle one is zero, so exactly one value must be 0:
  // even a threshold of 1e-300 times the largest cuts it and leaves 2.
  EXPECT_EQ(SV_SetZero(d.S, 1, 3, 1e-300), 2);
}

// With n = 3 > m = 2, SV_Decomp must report MatErrDim and write nothing. Every cell, index 0
// included, is prefilled with -7, -8 or i + 10j, so any write shows up.
TEST(Svd, MoreColumnsThanRowsLeavesEverythingUntouched) {
  TMatrix A = Zeros(2, 3), V = Zeros(3, 3);
  TVector S;
  DimVector(S, 3);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j) A[i][j] = i + 10.0 * j;
  for (int i = 0; i <= 3; ++i) {
    S[i] = -7;
    for (int j = 0; j <= 3; ++j) V[i][j] = -8;
  }
  const TMatrix A0 = Copy(A);
  SetErrCode(MatOk);
  SV_Decomp(A, 1, 2, 3, S, V);
  EXPECT_EQ(MathErr(), MatErrDim);
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(S[i], -7);
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(V[i][j], -8);
  }
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(A[i][j], A0[i][j]);
}

// A NaN makes every convergence test fail: the iteration gives up after 30
// sweeps with -1 and never reaches the cells below the range (S[-1] with a
// range starting at 0, which the address sanitizer would catch).
TEST(Svd, NaNDataEndsInNonConvergenceInsideTheRange) {
  // Both a 0-based and a 1-based 3×3 range are run; ub = lb + 2.
  for (int lb : {0, 1}) {
    SCOPED_TRACE(lb);
    const int ub = lb + 2;
    TMatrix A = Zeros(ub, ub), V = Zeros(ub, ub);
    TVector S;
    DimVector(S, ub);
    for (int i = lb; i <= ub; ++i)
      for (int j = lb; j <= ub; ++j) A[i][j] = 1.0 + i + 2.0 * j;
    A[ub][ub] = kNaN;
    SV_Decomp(A, lb, ub, ub, S, V);
    EXPECT_EQ(MathErr(), MatNonConv);
    // Cells with an index below lb (there are none when lb is 0) must keep the zeros they started
    // with.
    for (int i = 0; i < lb; ++i)
      for (int j = 0; j <= ub; ++j) {
        EXPECT_EQ(A[j][i], 0.0) << "column below the range";
        EXPECT_EQ(A[i][j], 0.0) << "row below the range";
      }
  }
}

// The same values stored from index 0 must give bit-identical results, so the comparisons use
// EXPECT_EQ rather than a tolerance.
TEST(Svd, IndexBaseFollowsTheRange) {
  ResetRng();
  TMatrix A1 = RandomMatrix(5, 3, 0);
  TMatrix A0 = Zeros(4, 2);  // the same values at indices 0..4 x 0..2
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) A0[i][j] = A1[i + 1][j + 1];
  Decomposition d = Decompose(A1, 5, 3);
  TMatrix V0 = Zeros(2, 2);
  TVector S0;
  DimVector(S0, 2);
  // Rows 0..4 and columns up to 2 describe the same 5×3 problem as rows 1..5 and columns 1..3.
  SV_Decomp(A0, 0, 4, 2, S0, V0);
  EXPECT_EQ(MathErr(), MatOk);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(S0[j], d.S[j + 1]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(A0[i][j], d.U[i + 1][j + 1]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(V0[i][j], d.V[i + 1][j + 1]);
  }
}

// The threshold is tol times the largest value. For example, {1, 2, 4} with 0.5 gives threshold 2:
// 1 is zeroed and 2 and 4 are kept, so 2 is returned. For {3, 1e-20, 2} with 1e-18 the threshold
// is 3e-18.
TEST(Svd, SetZeroCutsBelowTheRelativeThreshold) {
  struct Case {
    std::vector<double> s, after;
    double tol;
    int kept;
  };
  const std::vector<Case> cases = {
      {{3, 1e-20, 2}, {3, 0, 2}, 1e-18, 2},
      {{0, 0}, {0, 0}, 1e-18, 2},            // threshold 0: nothing below it
      {{1, 2, 4}, {0, 2, 4}, 0.5, 2},        // exactly at the threshold is kept
      {{1, kNaN, 2}, {0, kNaN, 2}, 0.75, 2}, // NaN neither the maximum nor cut
      {{kNaN, 1, 2}, {kNaN, 1, 2}, 0.9, 3},  // a NaN first value: NaN threshold
  };
  for (const Case& c : cases) {
    TVector S;
    DimVector(S, static_cast<int>(c.s.size()));
    // Index 0 of S is left unused; values go to 1..size.
    for (size_t i = 0; i < c.s.size(); ++i) S[i + 1] = c.s[i];
    EXPECT_EQ(SV_SetZero(S, 1, static_cast<int>(c.s.size()), c.tol), c.kept);
    for (size_t i = 0; i < c.s.size(); ++i) {
      // NaN never compares equal, even to itself, so expected NaNs are checked with isnan.
      if (std::isnan(c.after[i]))
        EXPECT_TRUE(std::isnan(S[i + 1]));
      else
        EXPECT_EQ(S[i + 1], c.after[i]) << i;
    }
  }
}

}  // namespace
}  // namespace suite
