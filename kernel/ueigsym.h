#pragma once
// Eigen-decomposition of a symmetric positive semi-definite matrix through the
// singular value decomposition.
#include "utypes.h"

namespace suite {

// Lambda (cells Lb..Ub) := the eigenvalues in descending order, the columns of
// V the matching eigenvectors, each with a first element that is not negative.
// A is overwritten (U of the decomposition, neither sorted nor sign-adjusted).
// The error code is that of the decomposition; on failure Lambda and V hold
// what it left.
void EigenSym(const TMatrix& A, int Lb, int Ub, const TVector& Lambda, const TMatrix& V);

}  // namespace suite
