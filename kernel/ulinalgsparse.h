#pragma once
// Coordinate-list sparse matrix: (row, column, value) entries in the order
// they were added, neither sorted nor merged (a (row, column) may occur
// several times), plus the largest row and column index seen since the last
// Clear (never below 0; negative indices are stored and raise neither).
// Entries appended one after the other lie one after the other in memory, so
// that walking all of them, which the sparse models do on every iteration,
// runs front to back.
#include <cstdint>
#include <iosfwd>

#include "stablelist.h"
#include "utypes.h"

namespace suite {

struct TRecMatrix {
  int32_t IR = 0;     // row index
  int32_t IC = 0;     // column index
  double DVal = 0.0;  // value
};
// Points to one entry of a matrix; valid until that entry is deleted or the
// matrix is cleared or destroyed.
using PTRecMatrix = TRecMatrix*;

class TSMatrix {
 public:
  TSMatrix() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Unchecked positional access, 0..Count-1, for the hot loops.
  const TRecMatrix& operator[](int Index) const { return FItems[static_cast<size_t>(Index)]; }
  // Checked access (ListIndexError).
  const TRecMatrix& Items(int Index) const;
  StableList<TRecMatrix>::const_iterator begin() const { return FItems.begin(); }
  StableList<TRecMatrix>::const_iterator end() const { return FItems.end(); }
  int32_t IRMax() const { return FIRMax; }
  int32_t ICMax() const { return FICMax; }

  void AddElement(int32_t iR, int32_t iC, double Val);
  // Removes the entry at a position (ListIndexError outside 0..Count-1) and
  // recomputes both maxima from the remaining entries.
  void DeleteElement(int Idx);
  // Deletes the first entry at (iR, iC); nothing when there is none.
  void DeleteElement(int32_t iR, int32_t iC);
  // First entry at (iR, iC) and its position in `Idx`; nullptr and -1 when none.
  PTRecMatrix FindItem(int32_t iR, int32_t iC, int& Idx);
  // Value of the first entry at (iR, iC) and its position; 0.0 and -1 when none.
  double FindValue(int32_t iR, int32_t iC, int& Idx) const;
  // Entries "IR,IC:value " (value with 3 significant digits), one line per run
  // of entries with the same row; nothing for an empty matrix.
  void PrintSMatrix() const;
  void PrintSMatrix(std::ostream& Out) const;
  // Back to the created state (no entries, maxima 0).
  void Clear();

 private:
  void RecomputeMaxima();
  // Position of the first entry at (iR, iC), -1 when none.
  int FindPosition(int32_t iR, int32_t iC) const;
  StableList<TRecMatrix> FItems;
  int32_t FIRMax = 0;
  int32_t FICMax = 0;
};

// Element-wise product and quotient: each entry of the walked matrix meets the
// first entry at the same (row, column) of the other, which then serves no
// other entry; entries without a non-zero partner give nothing. The product
// walks the matrix with fewer entries (A on a tie), the quotient always A.
// C may be A or B.
void MatElemProduct(const TSMatrix& A, const TSMatrix& B, TSMatrix& C);
void MatElemDiv(const TSMatrix& A, const TSMatrix& B, TSMatrix& C);

// Sparse x dense products. Each first zeroes C over rows CLb1..CUb1 and columns
// CLb2..CUb2, then adds one term per sparse entry in order; Lb and Ub are not
// read. An entry or a rectangle outside the dense arrays raises
// ListIndexError before anything is written. C may share storage with the
// dense input.
//   TMatSMatMult : C[i][c] += v * A[i][r], i = CLb1..CUb1   (A * B)
//   TMatTSMatMult: C[i][c] += v * A[r][i], i = CLb1..CUb1   (A^T * B)
//   SMatTMatMult : C[r][j] += v * B[c][j], j = CLb2..CUb2   (A * B)
//   SMatTMatMultT: C[r][j] += v * B[c][j], j = CLb1..CUb1   (A * B over the
//                  columns CLb1..CUb1, which it zeroes in every row it reaches)
void TMatSMatMult(const TMatrix& A, const TMatrix& C, const TSMatrix& B, int Lb, int Ub,
                  int CLb1, int CUb1, int CLb2, int CUb2);
void TMatTSMatMult(const TMatrix& A, const TMatrix& C, const TSMatrix& B, int Lb, int Ub,
                   int CLb1, int CUb1, int CLb2, int CUb2);
void SMatTMatMult(const TSMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub,
                  int CLb1, int CUb1, int CLb2, int CUb2);
void SMatTMatMultT(const TSMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub,
                   int CLb1, int CUb1, int CLb2, int CUb2);

}  // namespace suite
