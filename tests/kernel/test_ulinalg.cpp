/*
 * Tests the dense helpers of ulinalg.h: normalising by column and by line, the titled text blocks
 * that print matrices and vectors, and the transpose, product, sum and column-norm routines.
 * Several cases pass the same array as input and output. Matrices are 1-based and built by Make,
 * and results are checked cell by cell.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ulinalg.h"

using namespace suite;

namespace {
// Fills rows 1..rows and columns 1..cols in row order from cells. The list must hold rows*cols
// values, because the iterator is not bounds-checked.
TMatrix Make(int rows, int cols, std::initializer_list<double> cells) {
  TMatrix a;
  DimMatrix(a, rows, cols);
  auto it = cells.begin();
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) a[i][j] = *it++;
  return a;
}
}  // namespace

TEST(Normalize, SignedSumZeroSumAndNaN) {
  // Column 1 sums to 2 - 1 + 3 = 4, so its cells become 0.5, -0.25 and 0.75. Column 3 holds a NaN,
  // so every cell in it ends as NaN.
  TMatrix a = Make(3, 3, {2, 1, 1, -1, -1, std::nan(""), 3, 0, 1});
  NormalizeByColumn(a, 1, 3, 1, 3);
  EXPECT_EQ(a[1][1], 0.5);
  EXPECT_EQ(a[2][1], -0.25);
  EXPECT_EQ(a[3][1], 0.75);
  EXPECT_EQ(a[1][2], 0.0);  // 1 + -1 + 0 = 0: all zero
  EXPECT_EQ(a[2][2], 0.0);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isnan(a[i][3]));
}

TEST(Normalize, SubnormalSumStillDivides) {
  // The sum 2e-310 is subnormal but not zero, so each cell still divides to 0.5.
  TMatrix a = Make(1, 2, {1e-310, 1e-310});
  NormalizeByLine(a, 1, 1, 1, 2);
  EXPECT_EQ(a[1][1], 0.5);
}

TEST(TitledBlock, Layout) {
  TMatrix a = Make(2, 2, {1, -0.5, 1.0 / 3.0, 1e6});
  TStringList out;
  PrintMat(a, "Proj", 1, 2, 1, 2, out);
  const TStringList expected = {"*.*.*.*.*/ Proj \\*.*.*.*.*", "1.00000,-0.50000",
                                "0.33333,1000000.00000", ".*.*.*.*.\\ Proj /.*.*.*.*."};
  EXPECT_EQ(out, expected);
  out.clear();
  PrintMatT(a, "a b/c", 1, 2, 1, 2, out);
  EXPECT_EQ(out[0], "*.*.*.*.*/ a b/c \\*.*.*.*.*");
  EXPECT_EQ(out[1], "1.00000,0.33333");
}

TEST(TitledBlock, EmptyRanges) {
  TMatrix a = Make(2, 2, {1, 2, 3, 4});
  TStringList out;
  PrintMat(a, "R", 2, 1, 1, 2, out);
  EXPECT_EQ(out.size(), 2u);  // decorations only
  out.clear();
  // Rows 1..2 of column 2 give one line per row.
  PrintMat(a, 1, 2, 2, 2, out);
  EXPECT_EQ(out, (TStringList{"2.00000", "4.00000"}));
  out.clear();
  PrintMat(a, 1, 1, 2, 1, out);  // empty column range: the first cell alone
  EXPECT_EQ(out, (TStringList{"2.00000"}));

  TVector v;
  DimVector(v, 2);
  v[1] = 7;
  out.clear();
  PrintVec(v, "V", 1, 0, out);
  EXPECT_EQ(out, (TStringList{"*.*.*.*.*/ V \\*.*.*.*.*", "7.00000", ".*.*.*.*.\\ V /.*.*.*.*."}));
  // A vector with only cell 0: no read past the array, an empty body line.
  TVector only0;
  DimVector(only0, 0);
  out.clear();
  PrintVec(only0, 1, 0, out);
  EXPECT_EQ(out, (TStringList{""}));
}

TEST(DenseHelpers, TransposeSizeMismatchLeavesTarget) {
  TMatrix a = Make(3, 2, {1, 2, 3, 4, 5, 6});
  TMatrix b = Make(3, 2, {0, 0, 0, 0, 0, 0});
  SetErrCode(0);
  // Source rows 1..3 by columns 1..2 transpose to a 2x3 block, but the target range is 3x2. The
  // call sets MatErrDim and leaves b unchanged.
  MatTTranspose(a, b, 1, 1, 3, 2, 1, 1, 3, 2);
  EXPECT_EQ(MathErr(), MatErrDim);
  EXPECT_EQ(b[1][2], 0);
  SetErrCode(0);
  TMatrix c = Make(2, 3, {0, 0, 0, 0, 0, 0});
  MatTTranspose(a, c, 1, 1, 3, 2, 1, 1, 2, 3);
  EXPECT_EQ(MathErr(), 0);
  EXPECT_EQ(c[2][3], 6);
  EXPECT_EQ(c[1][2], 3);
}

TEST(DenseHelpers, ProductIntoItsOwnInput) {
  TMatrix a = Make(2, 2, {1, 2, 3, 4});
  // Row 1 of a*a is 1*1+2*3 = 7 and 1*2+2*4 = 10.
  MatMatMult(a, a, a, 1, 2);  // a := a * a
  EXPECT_EQ(a[1][1], 7);
  EXPECT_EQ(a[1][2], 10);
  EXPECT_EQ(a[2][1], 15);
  EXPECT_EQ(a[2][2], 22);
  TMatrix m = Make(2, 2, {1, 2, 3, 4});
  TVector u;
  DimVector(u, 2);
  u[1] = 1;
  u[2] = 1;
  MatVecMult(m, u, u, 1, 2);
  EXPECT_EQ(u[1], 3);
  EXPECT_EQ(u[2], 7);
  TMatrix s = Make(2, 2, {1, 1, 1, 1});
  MatMatAdd(s, s, s, 1, 2, 1, 2);
  EXPECT_EQ(s[2][2], 2);
}

TEST(DenseHelpers, ColumnNormAndDivision) {
  TMatrix a = Make(2, 2, {3, 0, 4, 0});
  // Column 1 is (3, 4), whose norm is 5, so 3/5 = 0.6.
  MatColEuclNorm(a, 1, 1, 2, 2);
  EXPECT_DOUBLE_EQ(a[1][1], 0.6);
  EXPECT_TRUE(std::isnan(a[1][2]));  // a zero column becomes NaN
}
