/*
 * Checks how the container types are dimensioned. DimVector and DimMatrix size a container to
 * indices 0..n, keep existing cells when resizing, zero new cells, and leave the container empty
 * when a size is negative or past the cap; a copy shares cells until it is dimensioned again.
 * Other tests cover SetAutoInit zeroing on a same-size call, the global error code read by MathErr
 * and set by DefaultVal, and the zero values of the string, bool, complex and integer twins.
 */
#include <gtest/gtest.h>

#include "utypes.h"

using namespace suite;

// Length counts index 0, so n gives n+1 cells; 32767 is accepted, while 32768 and -1 leave the
// vector empty.
TEST(DimVector, BoundsAndCap) {
  TVector v;
  DimVector(v, 0);
  ASSERT_EQ(v.Length(), 1);
  EXPECT_EQ(v[0], 0.0);
  DimVector(v, 32767);
  EXPECT_EQ(v.Length(), 32768);
  SetErrCode(-4);
  DimVector(v, 32768);
  EXPECT_EQ(v.Length(), 0);
  DimVector(v, 3);
  DimVector(v, -1);
  EXPECT_EQ(v.Length(), 0);
  EXPECT_EQ(MathErr(), -4);  // the Dim routines never touch the code
  // Resets the shared code so later tests do not start with -4.
  SetErrCode(0);
}

TEST(DimVector, ResizeKeepsCells) {
  TVector v;
  DimVector(v, 2);
  v[1] = 5;
  v[2] = 7;
  // Growing keeps cells 1..2 and zeroes 3..4.
  DimVector(v, 4);
  ASSERT_EQ(v.Length(), 5);
  EXPECT_EQ(v[1], 5);
  EXPECT_EQ(v[2], 7);
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[4], 0);
  // Shrinking to 1 keeps index 1; Length is 2.
  DimVector(v, 1);
  ASSERT_EQ(v.Length(), 2);
  EXPECT_EQ(v[1], 5);
}

TEST(DimVector, CopiesShareUntilDimensioned) {
  TVector a;
  DimVector(a, 2);
  TVector b = a;
  b[1] = 3;
  EXPECT_EQ(a[1], 3);  // one set of cells
  DimVector(b, 2);     // same size, but shared: b gets its own copy
  b[1] = 9;
  EXPECT_EQ(a[1], 3);
  EXPECT_EQ(b[1], 9);
  EXPECT_FALSE(a.SharesWith(b));
}

// Rows and Cols count index 0, so a 4×3 matrix has 5 rows and 4 columns; new cells in both
// directions are zeroed.
TEST(DimMatrix, ResizeKeepsCellsAndCap) {
  TMatrix a;
  DimMatrix(a, 3, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) a[i][j] = 10 * i + j;
  DimMatrix(a, 4, 3);
  ASSERT_EQ(a.Rows(), 5);
  ASSERT_EQ(a.Cols(), 4);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(a[i][j], 10 * i + j);
    EXPECT_EQ(a[i][3], 0);
  }
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(a[4][j], 0);
  // 40000 columns is past the cap and leaves the matrix empty, as does a negative row count.
  DimMatrix(a, 3, 40000);
  EXPECT_TRUE(a.Empty());
  DimMatrix(a, 2, 2);
  DimMatrix(a, -1, 2);
  EXPECT_TRUE(a.Empty());
}

TEST(DimMatrix, SharedMatrixDetaches) {
  TMatrix a;
  DimMatrix(a, 2, 2);
  a[1][1] = 4;
  TMatrix b = a;
  // Redimensioning b gives it its own cells, so a keeps its 2×2 shape (3 rows with index 0) and
  // the value 4.
  DimMatrix(b, 3, 3);
  b[1][1] = 8;
  EXPECT_EQ(a[1][1], 4);
  EXPECT_EQ(b.Rows(), 4);
  EXPECT_EQ(a.Rows(), 3);
}

// With auto-init on, even a same-size call zeroes the cells; it is switched off before the check
// so the global setting does not reach other tests.
TEST(AutoInit, ZeroesOnSameSize) {
  TMatrix a;
  DimMatrix(a, 1, 1);
  a[1][1] = 2;
  SetAutoInit(true);
  DimMatrix(a, 1, 1);
  SetAutoInit(false);
  EXPECT_EQ(a[1][1], 0);
}

// MathErr reads without clearing; DefaultVal(-1, 2.5) returns its second argument and sets the
// code to its first.
TEST(ErrCode, StaysUntilWritten) {
  SetErrCode(-4);
  EXPECT_EQ(MathErr(), -4);
  EXPECT_EQ(MathErr(), -4);
  EXPECT_EQ(DefaultVal(-1, 2.5), 2.5);
  EXPECT_EQ(MathErr(), -1);
  SetErrCode(0);
}

// Each typed twin fills with its type's zero, and the integer matrix has the same 32768 cap as the
// others.
TEST(TypedTwins, ZeroValues) {
  TStrVector s;
  DimStrVector(s, 2);
  EXPECT_EQ(s[2], "");
  TBoolMatrix b;
  DimBoolMatrix(b, 2, 2);
  EXPECT_FALSE(b[2][2]);
  TCompVector c;
  DimCompVector(c, 1);
  EXPECT_EQ(c[1], C_zero);
  TIntMatrix m;
  DimIntMatrix(m, 1, 32768);
  EXPECT_TRUE(m.Empty());
}
