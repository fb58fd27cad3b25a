#pragma once
// Cholesky factorisation A = L·Lᵀ of a symmetric positive definite matrix, the
// solves with that factor and the inverse through it.
//
// Every routine works over the caller's index range Lb..Ub and writes into
// arrays that the caller has dimensioned; nothing here allocates. Only
// Cholesky writes the math error code: MatOk on success, MatNotPD at the first
// pivot that is not positive (the columns before it are complete, the rest of L
// keeps what it held). A NaN pivot is not caught and spreads NaN through L.
#include "utypes.h"

namespace suite {

// L := the lower factor of A, with its strict upper triangle zeroed over the
// range. Reads only the diagonal and the lower triangle of A.
void Cholesky(const TMatrix& A, const TMatrix& L, int Lb, int Ub);

// Solves L·Lᵀ·X = B; X may be the same vector as B.
void SolvCh(const TMatrix& L, int Lb, int Ub, const TVector& B, const TVector& X);
// The same for every column c = Lb2..Ub2 of B and X, rows Lb1..Ub1.
void SolvCh(const TMatrix& L, int Lb1, int Ub1, int Lb2, int Ub2, const TMatrix& B,
            const TMatrix& X);
// The same systems as the matrix SolvCh, each solution stored as row c of X:
// X = ((L·Lᵀ)⁻¹·B)ᵀ over the ranges.
void SolvChT(const TMatrix& L, int Lb1, int Ub1, int Lb2, int Ub2, const TMatrix& B,
             const TMatrix& X);

// Overwrites the lower triangle and diagonal of L with those of L⁻¹ and writes
// the symmetric inverse (L·Lᵀ)⁻¹ into A1.
void InvCh(const TMatrix& L, int Lb, int Ub, const TMatrix& A1);

}  // namespace suite
