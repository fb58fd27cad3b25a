#include "ulinalgsparse.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "errors.h"
#include "numtext.h"

namespace suite {

// ---- TSMatrix ----------------------------------------------------------------

const TRecMatrix& TSMatrix::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw ListIndexError("Sparse entry position " + IntToStr(Index) + " out of range 0.." +
                         IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)];
}

void TSMatrix::AddElement(int32_t iR, int32_t iC, double Val) {
  FItems.push_back(TRecMatrix{iR, iC, Val});
  FIRMax = std::max(FIRMax, iR);
  FICMax = std::max(FICMax, iC);
}

void TSMatrix::RecomputeMaxima() {
  FIRMax = 0;
  FICMax = 0;
  for (const TRecMatrix& e : FItems) {
    FIRMax = std::max(FIRMax, e.IR);
    FICMax = std::max(FICMax, e.IC);
  }
}

void TSMatrix::DeleteElement(int Idx) {
  Items(Idx);  // position check
  FItems.erase(static_cast<size_t>(Idx));
  RecomputeMaxima();
}

void TSMatrix::DeleteElement(int32_t iR, int32_t iC) {
  const int idx = FindPosition(iR, iC);
  if (idx >= 0) DeleteElement(idx);
}

int TSMatrix::FindPosition(int32_t iR, int32_t iC) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].IR == iR && FItems[i].IC == iC) return static_cast<int>(i);
  return -1;
}

PTRecMatrix TSMatrix::FindItem(int32_t iR, int32_t iC, int& Idx) {
  Idx = FindPosition(iR, iC);
  return Idx >= 0 ? &FItems[static_cast<size_t>(Idx)] : nullptr;
}

double TSMatrix::FindValue(int32_t iR, int32_t iC, int& Idx) const {
  Idx = FindPosition(iR, iC);
  return Idx >= 0 ? FItems[static_cast<size_t>(Idx)].DVal : 0.0;
}

void TSMatrix::PrintSMatrix(std::ostream& Out) const {
  std::string line;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TRecMatrix& e = FItems[i];
    if (i > 0 && e.IR != FItems[i - 1].IR) {
      Out << line << '\n';
      line.clear();
    }
    line += IntToStr(e.IR);
    line += ',';
    line += IntToStr(e.IC);
    line += ':';
    line += FormatGeneral(e.DVal, 3);
    line += ' ';
  }
  if (!FItems.empty()) Out << line << '\n';
}

void TSMatrix::PrintSMatrix() const { PrintSMatrix(std::cout); }

void TSMatrix::Clear() {
  FItems.clear();
  FIRMax = 0;
  FICMax = 0;
}

// ---- element-wise operations ---------------------------------------------------

namespace {

// Walks `walked`; each entry meets the first remaining entry at the same place
// in `searched`, which is then used up. `combine(walked value, partner value)`.
// The result is built apart and moved in, so that C may be A or B.
template <class Combine>
void ElementWise(const TSMatrix& walked, const TSMatrix& searched, TSMatrix& C,
                 Combine combine) {
  TSMatrix result;
  std::vector<const TRecMatrix*> partners;
  partners.reserve(static_cast<size_t>(searched.Count()));
  for (const TRecMatrix& e : searched) partners.push_back(&e);
  for (const TRecMatrix& e : walked) {
    auto it = std::find_if(partners.begin(), partners.end(), [&](const TRecMatrix* p) {
      return p->IR == e.IR && p->IC == e.IC;
    });
    if (it == partners.end()) continue;
    const double w = (*it)->DVal;
    if (w != 0.0) {  // NaN partners count as non-zero
      partners.erase(it);
      result.AddElement(e.IR, e.IC, combine(e.DVal, w));
    }
  }
  C = std::move(result);
}

}  // namespace

void MatElemProduct(const TSMatrix& A, const TSMatrix& B, TSMatrix& C) {
  const bool walk_a = A.Count() <= B.Count();
  ElementWise(walk_a ? A : B, walk_a ? B : A, C, [](double v, double w) { return v * w; });
}

void MatElemDiv(const TSMatrix& A, const TSMatrix& B, TSMatrix& C) {
  ElementWise(A, B, C, [](double v, double w) { return v / w; });
}

// ---- sparse x dense products ---------------------------------------------------

namespace {

[[noreturn]] void ThrowOutside(const std::string& what) {
  throw ListIndexError("Sparse product: " + what + " outside the dense array");
}

bool RowsInside(const TMatrix& M, int lo, int hi) { return lo >= 0 && hi < M.Rows(); }
bool ColsInside(const TMatrix& M, int lo, int hi) { return lo >= 0 && hi < M.Cols(); }

void CheckEntry(const TRecMatrix& e, bool ok) {
  if (!ok)
    ThrowOutside("entry (" + IntToStr(e.IR) + ", " + IntToStr(e.IC) + ")");
}

// Zeroes rows r1..r2, columns c1..c2 (nothing for an empty range); checked
// beforehand by CheckRect.
void ZeroRect(const TMatrix& C, int r1, int r2, int c1, int c2) {
  if (r1 > r2 || c1 > c2) return;
  for (int i = r1; i <= r2; ++i) std::fill(C[i] + c1, C[i] + c2 + 1, 0.0);
}

// The rectangle check without writing, so that nothing changes before a
// failure is known.
void CheckRect(const TMatrix& C, int r1, int r2, int c1, int c2) {
  if (r1 > r2 || c1 > c2) return;
  if (!RowsInside(C, r1, r2) || !ColsInside(C, c1, c2)) ThrowOutside("result rectangle");
}

// A dense input that shares its cells with the result is read from a copy, so
// that zeroing the result does not destroy it.
TMatrix InputApartFrom(const TMatrix& input, const TMatrix& result) {
  if (!input.SharesWith(result)) return input;
  TMatrix copy;
  DimMatrix(copy, input.Rows() - 1, input.Cols() - 1);
  std::memcpy(copy.data(), input.data(),
              sizeof(double) * static_cast<size_t>(input.Rows()) * input.Cols());
  return copy;
}

}  // namespace

void TMatSMatMult(const TMatrix& A, const TMatrix& C, const TSMatrix& B, int, int, int CLb1,
                  int CUb1, int CLb2, int CUb2) {
  CheckRect(C, CLb1, CUb1, CLb2, CUb2);
  const bool rows = CLb1 <= CUb1;
  for (const TRecMatrix& e : B)
    CheckEntry(e, !rows || (RowsInside(A, CLb1, CUb1) && RowsInside(C, CLb1, CUb1) &&
                            e.IR >= 0 && e.IR < A.Cols() && e.IC >= 0 && e.IC < C.Cols()));
  const TMatrix a = InputApartFrom(A, C);
  ZeroRect(C, CLb1, CUb1, CLb2, CUb2);
  if (!rows) return;
  for (const TRecMatrix& e : B)
    for (int i = CLb1; i <= CUb1; ++i) C[i][e.IC] += e.DVal * a[i][e.IR];
}

void TMatTSMatMult(const TMatrix& A, const TMatrix& C, const TSMatrix& B, int, int, int CLb1,
                   int CUb1, int CLb2, int CUb2) {
  CheckRect(C, CLb1, CUb1, CLb2, CUb2);
  const bool rows = CLb1 <= CUb1;
  for (const TRecMatrix& e : B)
    CheckEntry(e, !rows || (ColsInside(A, CLb1, CUb1) && RowsInside(C, CLb1, CUb1) &&
                            e.IR >= 0 && e.IR < A.Rows() && e.IC >= 0 && e.IC < C.Cols()));
  const TMatrix a = InputApartFrom(A, C);
  ZeroRect(C, CLb1, CUb1, CLb2, CUb2);
  if (!rows) return;
  for (const TRecMatrix& e : B)
    for (int i = CLb1; i <= CUb1; ++i) C[i][e.IC] += e.DVal * a[e.IR][i];
}

namespace {

// Sparse rows times dense rows over the columns j1..j2 of B and C.
void SparseTimesDense(const TSMatrix& A, const TMatrix& B, const TMatrix& C, int j1, int j2) {
  if (j1 > j2) return;
  for (const TRecMatrix& e : A) {
    const double v = e.DVal;
    const double* b = B[e.IC];
    double* c = C[e.IR];
    for (int j = j1; j <= j2; ++j) c[j] += v * b[j];
  }
}

void CheckSparseTimesDense(const TSMatrix& A, const TMatrix& B, const TMatrix& C, int j1,
                           int j2) {
  if (j1 > j2) return;
  for (const TRecMatrix& e : A)
    CheckEntry(e, ColsInside(B, j1, j2) && ColsInside(C, j1, j2) && e.IC >= 0 &&
                      e.IC < B.Rows() && e.IR >= 0 && e.IR < C.Rows());
}

}  // namespace

void SMatTMatMult(const TSMatrix& A, const TMatrix& B, const TMatrix& C, int, int, int CLb1,
                  int CUb1, int CLb2, int CUb2) {
  CheckRect(C, CLb1, CUb1, CLb2, CUb2);
  CheckSparseTimesDense(A, B, C, CLb2, CUb2);
  const TMatrix b = InputApartFrom(B, C);
  ZeroRect(C, CLb1, CUb1, CLb2, CUb2);
  SparseTimesDense(A, b, C, CLb2, CUb2);
}

void SMatTMatMultT(const TSMatrix& A, const TMatrix& B, const TMatrix& C, int, int, int CLb1,
                   int CUb1, int CLb2, int CUb2) {
  CheckRect(C, CLb1, CUb1, CLb2, CUb2);
  CheckSparseTimesDense(A, B, C, CLb1, CUb1);
  const TMatrix b = InputApartFrom(B, C);
  ZeroRect(C, CLb1, CUb1, CLb2, CUb2);
  // It accumulates into the columns CLb1..CUb1 of the entries' rows, which the
  // rectangle above need not cover: clear them first so that old cell values
  // do not enter the product.
  if (CLb1 <= CUb1)
    for (const TRecMatrix& e : A) std::fill(C[e.IR] + CLb1, C[e.IR] + CUb1 + 1, 0.0);
  SparseTimesDense(A, b, C, CLb1, CUb1);
}

}  // namespace suite
