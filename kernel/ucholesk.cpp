#include "ucholesk.h"

#include <cmath>

namespace suite {

namespace {

// The two substitution passes for one right-hand side. b(i) reads the
// right-hand side, x(i) is the cell of the solution; b is read at i before x(i)
// is written, so both may name the same cells.
template <class Rhs, class Sol>
void SolveOne(const TMatrix& L, int Lb, int Ub, Rhs b, Sol x) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* Li = L[i];
    double S = b(i);
    for (int k = i - 1; k >= Lb; --k) S = S - Li[k] * x(k);
    x(i) = S / Li[i];
  }
  for (int i = Ub; i >= Lb; --i) {
    double S = x(i);
    for (int k = i + 1; k <= Ub; ++k) S = S - L[k][i] * x(k);
    x(i) = S / L[i][i];
  }
}

}  // namespace

void Cholesky(const TMatrix& A, const TMatrix& L, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) {
    double* Li = L[i];
    double S = A[i][i];
    for (int k = Lb; k < i; ++k) S = S - Li[k] * Li[k];
    if (S <= 0.0) {
      SetErrCode(MatNotPD);
      return;
    }
    const double d = std::sqrt(S);
    Li[i] = d;
    for (int j = i + 1; j <= Ub; ++j) {
      const double* Lj = L[j];
      double T = A[j][i];
      for (int k = Lb; k < i; ++k) T = T - Lj[k] * Li[k];
      L[j][i] = T / d;
      Li[j] = 0.0;
    }
  }
  SetErrCode(MatOk);
}

void SolvCh(const TMatrix& L, int Lb, int Ub, const TVector& B, const TVector& X) {
  SolveOne(
      L, Lb, Ub, [&](int i) { return B[i]; }, [&](int i) -> double& { return X[i]; });
}

void SolvCh(const TMatrix& L, int Lb1, int Ub1, int Lb2, int Ub2, const TMatrix& B,
            const TMatrix& X) {
  for (int c = Lb2; c <= Ub2; ++c)
    SolveOne(
        L, Lb1, Ub1, [&](int i) { return B[i][c]; },
        [&](int i) -> double& { return X[i][c]; });
}

void SolvChT(const TMatrix& L, int Lb1, int Ub1, int Lb2, int Ub2, const TMatrix& B,
             const TMatrix& X) {
  for (int c = Lb2; c <= Ub2; ++c)
    SolveOne(
        L, Lb1, Ub1, [&](int i) { return B[i][c]; },
        [&](int i) -> double& { return X[c][i]; });
}

void InvCh(const TMatrix& L, int Lb, int Ub, const TMatrix& A1) {
  // L⁻¹ in place, column by column: L[k][i] for i <= k < j already holds the
  // inverse, L[j][j] not yet.
  for (int i = Lb; i <= Ub; ++i) {
    L[i][i] = 1.0 / L[i][i];
    for (int j = i + 1; j <= Ub; ++j) {
      const double* Lj = L[j];
      double S = 0.0;
      for (int k = i; k < j; ++k) S = S - Lj[k] * L[k][i];
      L[j][i] = S / Lj[j];
    }
  }
  // (L·Lᵀ)⁻¹ = L⁻ᵀ·L⁻¹.
  for (int i = Lb; i <= Ub; ++i)
    for (int j = Lb; j <= i; ++j) {
      double S = 0.0;
      for (int k = i; k <= Ub; ++k) S = S + L[k][i] * L[k][j];
      A1[i][j] = S;
      A1[j][i] = S;
    }
}

}  // namespace suite
