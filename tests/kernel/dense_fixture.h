#pragma once
// Small dense matrices for the numerical tests.
#include <algorithm>
#include <cstddef>

#include "utypes.h"

namespace suite::test {

// An all-zero matrix with rows 0..rows and columns 0..cols.
inline TMatrix Zeros(int rows, int cols) {
  TMatrix A;
  DimMatrix(A, rows, cols);
  return A;
}

// A copy with cells of its own, row 0 and column 0 included.
inline TMatrix Copy(const TMatrix& A) {
  TMatrix B = Zeros(A.Rows() - 1, A.Cols() - 1);
  std::copy_n(A.data(), static_cast<size_t>(A.Rows()) * static_cast<size_t>(A.Cols()), B.data());
  return B;
}

}  // namespace suite::test
