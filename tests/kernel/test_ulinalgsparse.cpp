#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <tuple>
#include <vector>

#include "errors.h"
#include "ulinalgsparse.h"
#include "utypes.h"

using namespace suite;

namespace {

using Triples = std::vector<std::tuple<int, int, double>>;

TSMatrix Sparse(const Triples& entries) {
  TSMatrix m;
  for (const auto& [r, c, v] : entries) m.AddElement(r, c, v);
  return m;
}

Triples Entries(const TSMatrix& m) {
  Triples out;
  for (const TRecMatrix& e : m) out.emplace_back(e.IR, e.IC, e.DVal);
  return out;
}

// A dense matrix of rows 0..rows, columns 0..cols filled with `fill` +
// 10 * row + column, so that each cell is recognisable.
TMatrix Dense(int rows, int cols, double fill) {
  TMatrix a;
  DimMatrix(a, rows, cols);
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= cols; ++j) a[i][j] = fill + 10.0 * i + j;
  return a;
}

}  // namespace

TEST(SparseMatrix, MaximaFollowTheEntries) {
  TSMatrix m = Sparse({{3, 7, 1.5}, {1, 9, 2.0}, {3, 7, 4.0}});
  EXPECT_EQ(m.Count(), 3);
  EXPECT_EQ(m.IRMax(), 3);
  EXPECT_EQ(m.ICMax(), 9);
  int idx = 99;
  EXPECT_EQ(m.FindValue(3, 7, idx), 1.5);  // the first of the two
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(m.FindValue(8, 8, idx), 0.0);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(m.FindItem(8, 8, idx), nullptr);
  EXPECT_EQ(idx, -1);
  PTRecMatrix item = m.FindItem(1, 9, idx);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(idx, 1);
  item->DVal = 5.0;  // handed-out entries are the matrix's own
  EXPECT_EQ(m[1].DVal, 5.0);

  m.DeleteElement(3, 7);
  EXPECT_EQ(Entries(m), (Triples{{1, 9, 5.0}, {3, 7, 4.0}}));
  EXPECT_EQ(m.IRMax(), 3);
  EXPECT_EQ(m.ICMax(), 9);
  m.DeleteElement(1, 9);
  EXPECT_EQ(m.IRMax(), 3);
  EXPECT_EQ(m.ICMax(), 7);  // recomputed from what remains
  m.DeleteElement(4, 4);    // absent: nothing happens
  EXPECT_EQ(m.Count(), 1);
  m.DeleteElement(0);
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.IRMax(), 0);
  EXPECT_EQ(m.ICMax(), 0);
}

TEST(SparseMatrix, FoundEntriesLastUntilDeleted) {
  TSMatrix m = Sparse({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  int idx = -1;
  PTRecMatrix two = m.FindItem(2, 2, idx);
  ASSERT_NE(two, nullptr);
  for (int i = 0; i < 1000; ++i) m.AddElement(10 + i, 1, i);
  m.DeleteElement(1, 1);
  EXPECT_EQ(two->IR, 2);
  EXPECT_EQ(two->DVal, 2.0);
  EXPECT_EQ(m.FindItem(2, 2, idx), two);
  EXPECT_EQ(idx, 0);
  const TSMatrix copy = m;  // a copy has entries of its own
  two->DVal = 20;
  EXPECT_EQ(copy[0].DVal, 2.0);
  EXPECT_EQ(m[0].DVal, 20.0);
}

TEST(SparseMatrix, NegativeIndicesClearAndPositions) {
  TSMatrix m;
  m.AddElement(-2, -5, 1.0);
  EXPECT_EQ(m.Count(), 1);
  EXPECT_EQ(m.IRMax(), 0);
  EXPECT_EQ(m.ICMax(), 0);

  m.AddElement(40, 50, 1.0);
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
  m.AddElement(2, 4, 1.0);
  EXPECT_EQ(m.IRMax(), 2);
  EXPECT_EQ(m.ICMax(), 4);

  EXPECT_THROW(m.DeleteElement(1), ListIndexError);
  EXPECT_THROW(m.DeleteElement(-1), ListIndexError);
  EXPECT_THROW(m.Items(1), ListIndexError);
  EXPECT_EQ(m.Items(0).IC, 4);
  EXPECT_EQ(m.Count(), 1);
}

TEST(SparseMatrix, Print) {
  std::ostringstream out;
  Sparse({{1, 1, 0.5}, {1, 3, 2}, {2, 1, 7}, {1, 2, 123456}}).PrintSMatrix(out);
  EXPECT_EQ(out.str(), "1,1:0.5 1,3:2 \n2,1:7 \n1,2:1.23E+5 \n");
  std::ostringstream none;
  TSMatrix().PrintSMatrix(none);
  EXPECT_EQ(none.str(), "");
}

TEST(SparseMatrix, ElementWise) {
  TSMatrix a = Sparse({{1, 1, 2}, {1, 2, 3}});
  TSMatrix b = Sparse({{1, 2, 5}, {2, 2, 7}});
  TSMatrix c = Sparse({{9, 9, 9}});
  MatElemProduct(a, b, c);
  EXPECT_EQ(Entries(c), (Triples{{1, 2, 15}}));
  EXPECT_EQ(c.IRMax(), 1);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(b.Count(), 2);

  // One partner serves once; the smaller matrix is walked.
  TSMatrix dup = Sparse({{1, 1, 2}, {1, 1, 3}, {5, 5, 1}});
  TSMatrix single = Sparse({{1, 1, 10}});
  MatElemProduct(dup, single, c);
  EXPECT_EQ(Entries(c), (Triples{{1, 1, 20}}));
  MatElemProduct(single, dup, c);
  EXPECT_EQ(Entries(c), (Triples{{1, 1, 20}}));
  MatElemDiv(dup, single, c);  // walks dup: its second (1,1) finds no partner left
  EXPECT_EQ(Entries(c), (Triples{{1, 1, 0.2}}));

  // Zero partners give nothing; NaN partners divide.
  TSMatrix num = Sparse({{1, 1, 6}, {1, 2, 6}, {2, 2, 6}, {3, 3, 1}});
  TSMatrix den = Sparse({{1, 1, 0}, {1, 2, 3}, {2, 2, std::nan("")}});
  MatElemDiv(num, den, c);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(Entries(c)[0], (std::tuple<int, int, double>{1, 2, 2.0}));
  EXPECT_TRUE(std::isnan(c[1].DVal));

  // The result may be one of the inputs.
  MatElemProduct(a, b, a);
  EXPECT_EQ(Entries(a), (Triples{{1, 2, 15}}));
  TSMatrix d = Sparse({{1, 1, 8}});
  TSMatrix e = Sparse({{1, 1, 2}});
  MatElemDiv(d, e, e);
  EXPECT_EQ(Entries(e), (Triples{{1, 1, 4}}));
}

TEST(SparseMatrix, DenseProducts) {
  // Sparse 2 x 3 (rows 1..2, columns 1..3).
  TSMatrix s = Sparse({{1, 1, 2}, {1, 3, -1}, {2, 2, 4}, {1, 1, 1}});  // (1,1) twice: 3 in all
  const double S[3][4] = {{0, 0, 0, 0}, {0, 3, 0, -1}, {0, 0, 4, 0}};

  {  // TMatSMatMult: C (2 x 3) = A (2 x 2) * S
    TMatrix a = Dense(2, 2, 0.5), c = Dense(2, 3, 100);
    TMatSMatMult(a, c, s, 1, 2, 1, 2, 1, 3);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) {
        double want = 0;
        for (int k = 1; k <= 2; ++k) want += a[i][k] * S[k][j];
        EXPECT_EQ(c[i][j], want) << i << "," << j;
      }
    EXPECT_EQ(c[0][1], 101.0);  // outside the rectangle: untouched
  }
  {  // TMatTSMatMult: C (2 x 3) = A^T * S with A 2 x 2
    TMatrix a = Dense(2, 2, 0.25), c = Dense(2, 3, 100);
    TMatTSMatMult(a, c, s, 1, 2, 1, 2, 1, 3);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) {
        double want = 0;
        for (int k = 1; k <= 2; ++k) want += a[k][i] * S[k][j];
        EXPECT_EQ(c[i][j], want) << i << "," << j;
      }
  }
  {  // SMatTMatMult: C (2 x 2) = S * B with B 3 x 2
    TMatrix b = Dense(3, 2, 0.5), c = Dense(2, 2, 100);
    SMatTMatMult(s, b, c, 1, 2, 1, 2, 1, 2);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        double want = 0;
        for (int k = 1; k <= 3; ++k) want += S[i][k] * b[k][j];
        EXPECT_EQ(c[i][j], want) << i << "," << j;
      }
  }
}

TEST(SparseMatrix, TransposedFormClearsTheColumnsItFills) {
  // Columns 1..2 are accumulated, the zeroed rectangle is rows 1..2 x
  // columns 3..3: old values in columns 1..2 must not enter the result.
  TSMatrix s = Sparse({{1, 1, 2}, {2, 3, 1}});
  TMatrix b = Dense(3, 2, 0.5), c = Dense(2, 3, 100);
  SMatTMatMultT(s, b, c, 1, 2, 1, 2, 3, 3);
  EXPECT_EQ(c[1][1], 2 * b[1][1]);
  EXPECT_EQ(c[1][2], 2 * b[1][2]);
  EXPECT_EQ(c[2][1], b[3][1]);
  EXPECT_EQ(c[2][2], b[3][2]);
  EXPECT_EQ(c[1][3], 0.0);
  EXPECT_EQ(c[2][3], 0.0);
  EXPECT_EQ(c[0][1], 101.0);
}

TEST(SparseMatrix, DenseProductIntoItsOwnInput) {
  // C = A * S with C the same storage as A (2 x 2, S 2 x 2).
  TSMatrix s = Sparse({{1, 2, 1}, {2, 1, 1}});  // swaps the columns
  TMatrix a = Dense(2, 2, 0);
  TMatrix c = a;
  TMatSMatMult(a, c, s, 1, 2, 1, 2, 1, 2);
  EXPECT_EQ(a[1][1], 12.0);
  EXPECT_EQ(a[1][2], 11.0);
  EXPECT_EQ(a[2][1], 22.0);
  EXPECT_EQ(a[2][2], 21.0);

  TMatrix b = Dense(2, 2, 0);
  SMatTMatMult(s, b, b, 1, 2, 1, 2, 1, 2);  // swaps the rows
  EXPECT_EQ(b[1][1], 21.0);
  EXPECT_EQ(b[2][2], 12.0);
}

TEST(SparseMatrix, DenseProductsRefuseEntriesOutsideTheArrays) {
  TMatrix a = Dense(2, 2, 0), c = Dense(2, 2, 100);
  TSMatrix outside = Sparse({{1, 1, 1}, {1, 5, 1}});
  EXPECT_THROW(TMatSMatMult(a, c, outside, 1, 2, 1, 2, 1, 2), ListIndexError);
  EXPECT_THROW(SMatTMatMult(outside, a, c, 1, 2, 1, 2, 1, 2), ListIndexError);
  EXPECT_THROW(TMatTSMatMult(a, c, outside, 1, 2, 1, 2, 1, 2), ListIndexError);
  EXPECT_THROW(SMatTMatMultT(outside, a, c, 1, 2, 1, 2, 1, 2), ListIndexError);
  EXPECT_EQ(c[1][1], 111.0);  // nothing written before the failure
  TSMatrix inside = Sparse({{1, 1, 1}});
  EXPECT_THROW(SMatTMatMult(inside, a, c, 1, 2, 1, 3, 1, 2), ListIndexError);  // rectangle
  TSMatrix negative = Sparse({{-1, 1, 1}});
  EXPECT_THROW(SMatTMatMult(negative, a, c, 1, 2, 1, 2, 1, 2), ListIndexError);
}
