#pragma once
// Column statistics, the five scaling modes of the descriptors and the
// principal axes of the scaled table by the NIPALS iteration; also
// covariance, correlation, an eigen-based principal component analysis and
// factor scores.
//
// A table has one row per instance and one column per descriptor; every
// routine takes the rows Lb..Ub and the columns 1..Nvar (n = Ub - Lb + 1).
// The caller dimensions the outputs, except where NIPALS says otherwise.
#include "utypes.h"

namespace suite {

// M[k] := mean of column k (extended-precision sum). No rows give NaN.
void VecMean(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M);
// S[k] := standard deviation of column k about M[k], divisor n - 1
// (extended-precision sum, division and root). One row gives NaN.
void VecSD(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S);

// Scales X into Z (Z may be X itself) and returns the shift and scale used:
// after any mode Z[i][j] = (X[i][j] - M[j]) / S[j] where S[j] != 0, else 0.
//   1  standardise with the caller's M and S;
//   2  centre on the caller's M (S := 1);
//   3  into [-1, 1] by the column's range (NaN cells ignored);
//   4  as 3, then centred (M takes the shift of both steps);
//   other values: copy (M := 0, S := 1).
// Modes 3 and 4 give a column without any number (only NaN cells, or no rows)
// the shift 0 and the scale 0, as a constant column.
void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z, int iStd);
// Applies a stored shift and scale (mode 1).
void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z);

// One principal axis of Z. C is replaced by a fresh unit vector (cells
// 1..Nvar), L receives the variance along it and Z is deflated by the axis.
// The start scores are 1 - r for successive draws r of the process-wide
// generator, so the sign of the axis repeats from run to run. Sets MatNonConv
// when the iteration limit is passed (at most IterMax + 1 passes); otherwise
// leaves the error code as it was. Data with no variance left (the column
// sums of the scores all zero) give a zero C, L = 0, Z unchanged and
// MatNonConv. An axis whose variance comes out negative (rounding noise once
// the data's own axes are taken out, as for data of lower rank than asked
// for) is no axis of the data: a zero C, L = 0 and Z unchanged as well.
void NIPALS(const TMatrix& Z, TVector& C, double& L, int Lb, int Ub, int Nvar, double CEps,
            int IterMax);
// The first NPC axes of a private copy of Z (Z unchanged): T is replaced by a
// fresh Nvar x NPC matrix of loadings (one axis per column), L by a fresh
// vector of NPC variances. The draws continue from one axis to the next.
void NIPALS(const TMatrix& Z, TMatrix& T, TVector& L, int NPC, int Lb, int Ub, int Nvar,
            double CEps, int IterMax);

// V := covariance matrix of the columns about M, divisor n.
void MatVarCov(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TMatrix& V);
// R := correlation matrix from the covariance matrix V (0 where a variance is 0).
void MatCorrel(const TMatrix& V, int Nvar, const TMatrix& R);
// Eigen-decomposition of the correlation matrix R (overwritten): Lambda
// descending, C the eigenvectors; when it succeeds, Rc the variable-factor
// correlations Rc[j][i] = C[j][i]·√Lambda[i].
void PCA(const TMatrix& R, int Nvar, const TVector& Lambda, const TMatrix& C, const TMatrix& Rc);
// F := Z·C, the factor scores of rows Lb..Ub.
void PrinFac(const TMatrix& Z, int Lb, int Ub, int Nvar, const TMatrix& C, const TMatrix& F);

}  // namespace suite
