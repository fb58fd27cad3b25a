#pragma once
// Singular value decomposition A = U·diag(S)·Vᵀ (Golub–Reinsch: Householder
// bidiagonalisation, accumulation of both transformations, implicit-shift QR),
// the cut of negligible singular values and what is built from the result:
// pseudo-inverse, least-squares solution, low-rank approximation.
//
// A has rows Lb..Ub1 and columns Lb..Ub2 with Ub2 <= Ub1; U replaces A. The
// caller dimensions A, S (cells Lb..Ub2) and V (Lb..Ub2 square). Singular
// values come out non-negative (or NaN) in no particular order; a value cut by
// SV_SetZero is exactly 0 and the later routines skip it.
#include "utypes.h"

namespace suite {

// Error code: MatErrDim when Ub2 > Ub1 (nothing touched); MatNonConv when a
// singular value would need a 31st QR sweep (the routine stops at once, A, S
// and V half-transformed); MatOk otherwise.
void SV_Decomp(const TMatrix& A, int Lb, int Ub1, int Ub2, const TVector& S,
               const TMatrix& V);

// Sets to 0 every S[i] below Tol × max S and returns how many values are kept.
int SV_SetZero(const TVector& S, int Lb, int Ub, double Tol);

// A1 := V·diag(1/S)·Uᵀ over the non-zero S; A1 has rows Lb..Ub2, columns
// Lb..Ub1.
void InvSVD(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
            const TMatrix& A1);

// Least-squares solution X (cells Lb..Ub2) of A·X = B (cells Lb..Ub1).
void SV_Solve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& B, int Lb,
              int Ub1, int Ub2, const TVector& X);

// A := U·diag(S)·Vᵀ over the positive S.
void SV_Approx(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
               const TMatrix& A);

}  // namespace suite
