/*
 * Computes a singular value decomposition in place and builds results from it. SV_Decomp reduces A
 * to bidiagonal form with alternating column and row Householder reflections, keeping the diagonal
 * in S and the superdiagonal in R. It then builds V from the row reflections and overwrites A with
 * U from the column reflections. Finally, Givens rotations chase the superdiagonal to zero, and
 * each rotation is applied to the columns of V and of A. The other routines read U, S and V as
 * SV_Decomp leaves them and skip singular values that SV_SetZero has cut to 0.
 */
#include "usvd.h"

#include <cmath>
#include <vector>

#include "uminmax.h"
#include "utrigo.h"

namespace suite {

void SV_Decomp(const TMatrix& A, int Lb, int Ub1, int Ub2, const TVector& S,
               const TMatrix& V) {
  // m bounds the rows and n the columns; the reduction needs at least as many rows as columns.
  const int m = Ub1, n = Ub2;
  if (n > m) {
    SetErrCode(MatErrDim);
    return;
  }
  // The superdiagonal of the bidiagonal form, later the rotation residues.
  std::vector<double> R(static_cast<size_t>(n < 0 ? 0 : n) + 1, 0.0);
  // X collects the largest |S[i]| + |R[i]| and later becomes Tst1, the scale against which entries
  // count as negligible.
  double G = 0.0, Scale = 0.0, X = 0.0, T, F, H;
  int l = Lb;

  // Householder reduction to bidiagonal form.
  for (int i = Lb; i <= n; ++i) {
    l = i + 1;
    // R[i] takes the superdiagonal entry left by the previous row reflection; R[Lb] is 0 because
    // Scale and G start at 0.
    R[i] = Scale * G;
    G = 0.0;
    T = 0.0;
    Scale = 0.0;
    if (i <= m) {
      // Dividing by the sum of absolute values keeps the squared sum T from overflowing or
      // underflowing.
      for (int k = i; k <= m; ++k) Scale = Scale + std::fabs(A[k][i]);
      if (Scale != 0.0) {
        for (int k = i; k <= m; ++k) {
          A[k][i] = A[k][i] / Scale;
          T = T + A[k][i] * A[k][i];
        }
        F = A[i][i];
        G = -DSgn(std::sqrt(T), F);
        // When |G| equals the column norm, H is minus half the squared length of the reflection
        // vector stored in column i.
        H = F * G - T;
        A[i][i] = F - G;
        if (i != n) {
          for (int j = l; j <= n; ++j) {
            T = 0.0;
            for (int k = i; k <= m; ++k) T = T + A[k][i] * A[k][j];
            // F = (uᵀ·column j)/H, so the update applies the reflection I + u·uᵀ/H to each later
            // column.
            F = T / H;
            for (int k = i; k <= m; ++k) A[k][j] = A[k][j] + F * A[k][i];
          }
        }
        // Undoes the scaling, so the stored reflection vector matches the unscaled column.
        for (int k = i; k <= m; ++k) A[k][i] = Scale * A[k][i];
      }
    }
    S[i] = Scale * G;
    G = 0.0;
    T = 0.0;
    Scale = 0.0;
    // The second reflection acts on row i right of the diagonal and zeroes the entries beyond
    // column l.
    if (i <= m && i != n) {
      double* Ai = A[i];
      for (int k = l; k <= n; ++k) Scale = Scale + std::fabs(Ai[k]);
      if (Scale != 0.0) {
        for (int k = l; k <= n; ++k) {
          Ai[k] = Ai[k] / Scale;
          T = T + Ai[k] * Ai[k];
        }
        F = Ai[l];
        G = -DSgn(std::sqrt(T), F);
        H = F * G - T;
        Ai[l] = F - G;
        // R[l..n] briefly holds u/H, so the row update costs one multiply per cell; the next
        // iterations overwrite these cells with superdiagonal values.
        for (int k = l; k <= n; ++k) R[k] = Ai[k] / H;
        if (i != m) {
          for (int j = l; j <= m; ++j) {
            double* Aj = A[j];
            T = 0.0;
            for (int k = l; k <= n; ++k) T = T + Aj[k] * Ai[k];
            for (int k = l; k <= n; ++k) Aj[k] = Aj[k] + T * R[k];
          }
        }
        for (int k = l; k <= n; ++k) Ai[k] = Scale * Ai[k];
      }
    }
    X = FMax(X, std::fabs(S[i]) + std::fabs(R[i]));
  }

  // Accumulation of the right-hand transformations; l and G carry over.
  for (int i = n; i >= Lb; --i) {
    if (i != n) {
      if (G != 0.0) {
        // A[i][l]·G equals the row reflection's H, because A[i][l] = F − G and G² = T; the two
        // divisions give V's column as u/H without forming that product.
        for (int j = l; j <= n; ++j) V[j][i] = (A[i][j] / A[i][l]) / G;
        for (int j = l; j <= n; ++j) {
          T = 0.0;
          for (int k = l; k <= n; ++k) T = T + A[i][k] * V[k][j];
          for (int k = l; k <= n; ++k) V[k][j] = V[k][j] + T * V[k][i];
        }
      }
      // Clears row and column i of V beyond the diagonal, so V grows from the identity one
      // reflection at a time.
      for (int j = l; j <= n; ++j) {
        V[i][j] = 0.0;
        V[j][i] = 0.0;
      }
    }
    V[i][i] = 1.0;
    // R[i] came from row reflection i − 1, so G and l hand the next, smaller i its own reflection.
    G = R[i];
    l = i;
  }

  // Accumulation of the left-hand transformations into A.
  const int Mn = IMin(m, n);
  // Because n ≤ m here, Mn is n; the left reflections are undone from the last column backwards.
  for (int i = Mn; i >= Lb; --i) {
    l = i + 1;
    G = S[i];
    if (i != n)
      for (int j = l; j <= n; ++j) A[i][j] = 0.0;
    if (G != 0.0) {
      if (i != Mn) {
        for (int j = l; j <= n; ++j) {
          T = 0.0;
          for (int k = l; k <= m; ++k) T = T + A[k][i] * A[k][j];
          // The same identity as for V: A[i][i]·G is the column reflection's H.
          F = (T / A[i][i]) / G;
          for (int k = i; k <= m; ++k) A[k][j] = A[k][j] + F * A[k][i];
        }
      }
      // Scaling by 1/G and then adding 1 to the diagonal turns the stored reflection into column i
      // of U.
      for (int j = i; j <= m; ++j) A[j][i] = A[j][i] / G;
    } else {
      // With a zero diagonal entry, column i becomes the unit vector e_i once 1 is added.
      for (int j = i; j <= m; ++j) A[j][i] = 0.0;
    }
    A[i][i] = A[i][i] + 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicit-shift QR. X, Y and Z
  // are both shift quantities and rotation temporaries; each is overwritten
  // before it is read again.
  const double Tst1 = X;
  double C, Sn, Y, Z;
  // Works from the last singular value down; each k repeats QR sweeps until R[k] is negligible.
  for (int k = n; k >= Lb; --k) {
    const int K1 = k - 1;
    int Its = 0;
    for (;;) {
      // Splitting test. R[Lb] stays 0, so a finite Tst1 stops at l = Lb at
      // the latest; stopping there in any case keeps a NaN Tst1 from reaching
      // the cells below Lb.
      bool cancel = false;
      int L1 = Lb - 1;
      for (l = k; l >= Lb; --l) {
        L1 = l - 1;
        // An entry counts as negligible when adding it leaves Tst1 unchanged, e.g. Tst1 = 1 and
        // |R[l]| = 1e-17 gives 1 + 1e-17 == 1.
        if (Tst1 + std::fabs(R[l]) == Tst1 || l == Lb) break;
        if (Tst1 + std::fabs(S[L1]) == Tst1) {
          cancel = true;
          break;
        }
      }
      if (cancel) {
        // S[L1] is negligible: cancel R[l].
        C = 0.0;
        Sn = 1.0;
        for (int i = l; i <= k; ++i) {
          F = Sn * R[i];
          R[i] = C * R[i];
          if (Tst1 + std::fabs(F) == Tst1) break;
          G = S[i];
          H = Pythag(F, G);
          S[i] = H;
          C = G / H;
          Sn = -F / H;
          for (int j = Lb; j <= m; ++j) {
            double* Aj = A[j];
            Y = Aj[L1];
            Z = Aj[i];
            Aj[L1] = Y * C + Z * Sn;
            Aj[i] = -Y * Sn + Z * C;
          }
        }
      }
      // Convergence test.
      Z = S[k];
      if (l == k) {
        // Written as !(Z >= 0) so that a NaN is also negated; flipping V's column keeps
        // U·diag(S)·Vᵀ unchanged.
        if (!(Z >= 0.0)) {
          S[k] = -Z;
          for (int j = Lb; j <= n; ++j) V[j][k] = -V[j][k];
        }
        break;
      }
      // Each singular value gets at most 30 sweeps before the routine gives up.
      if (Its == 30) {
        SetErrCode(MatNonConv);
        return;
      }
      ++Its;
      // Shift from the bottom 2 x 2 minor.
      X = S[l];
      Y = S[K1];
      G = R[K1];
      H = R[k];
      // The shift comes from the trailing 2 × 2 block formed by S[K1], S[k], R[K1] and R[k].
      F = 0.5 * (((G + Z) / H) * ((G - Z) / Y) + Y / H - H / Y);
      G = Pythag(F, 1.0);
      F = X - (Z / X) * Z + (H / X) * (Y / (F + DSgn(G, F)) - H);
      // One QR sweep.
      C = 1.0;
      Sn = 1.0;
      for (int i1 = l; i1 <= K1; ++i1) {
        const int i = i1 + 1;
        G = R[i];
        Y = S[i];
        H = Sn * G;
        G = C * G;
        // Within each step, the first rotation acts on V's columns and the second on A's, that is
        // U's.
        Z = Pythag(F, H);
        R[i1] = Z;
        C = F / Z;
        Sn = H / Z;
        F = X * C + G * Sn;
        G = -X * Sn + G * C;
        H = Y * Sn;
        Y = Y * C;
        for (int j = Lb; j <= n; ++j) {
          double* Vj = V[j];
          X = Vj[i1];
          Z = Vj[i];
          Vj[i1] = X * C + Z * Sn;
          Vj[i] = -X * Sn + Z * C;
        }
        Z = Pythag(F, H);
        S[i1] = Z;
        // The rotation may be arbitrary when Z is 0.
        if (Z != 0.0) {
          C = F / Z;
          Sn = H / Z;
        }
        F = C * G + Sn * Y;
        X = -Sn * G + C * Y;
        for (int j = Lb; j <= m; ++j) {
          double* Aj = A[j];
          Y = Aj[i1];
          Z = Aj[i];
          Aj[i1] = Y * C + Z * Sn;
          Aj[i] = -Y * Sn + Z * C;
        }
      }
      // R[l] is already negligible, so it is zeroed; R[k] and S[k] take the last values of the
      // chase.
      R[l] = 0.0;
      R[k] = F;
      S[k] = X;
    }
  }
  // Reached only after every k has converged.
  SetErrCode(MatOk);
}

// The threshold is relative to the largest value, e.g. Tol = 1e-10 and max 5 cut everything below
// 5e-10; the count returned includes the maximum itself.
int SV_SetZero(const TVector& S, int Lb, int Ub, double Tol) {
  double Max = S[Lb];
  for (int j = Lb + 1; j <= Ub; ++j)
    if (Max < S[j]) Max = S[j];
  const double Threshold = Tol * Max;
  int kept = 0;
  for (int i = Lb; i <= Ub; ++i) {
    if (S[i] < Threshold)
      S[i] = 0.0;
    else
      ++kept;
  }
  return kept;
}

// A1[i][j] is the sum over k of V[i][k]·U[j][k]/S[k]; rows go in parallel only when Ub2 − Lb
// exceeds 32.
void InvSVD(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
            const TMatrix& A1) {
  // Each cell of A1 is its own sum: the rows may go in parallel.
#pragma omp parallel for schedule(static) if (Ub2 - Lb > 32)
  for (int i = Lb; i <= Ub2; ++i) {
    const double* Vi = V[i];
    double* A1i = A1[i];
    for (int j = Lb; j <= Ub1; ++j) {
      const double* Uj = U[j];
      double a = 0.0;
      // Cut values (exactly 0) are skipped instead of divided by.
      for (int k = Lb; k <= Ub2; ++k)
        if (S[k] != 0.0) a = a + (Vi[k] * Uj[k]) / S[k];
      A1i[j] = a;
    }
  }
}

// X = V·W, where W[j] is column j of U dotted with B and divided by S[j]; columns whose S[j] is
// not positive add nothing.
void SV_Solve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& B, int Lb,
              int Ub1, int Ub2, const TVector& X) {
  std::vector<double> W(static_cast<size_t>(Ub2 < 0 ? 0 : Ub2) + 1, 0.0);
  for (int j = Lb; j <= Ub2; ++j) {
    if (S[j] > 0.0) {
      double t = 0.0;
      for (int i = Lb; i <= Ub1; ++i) t = t + U[i][j] * B[i];
      W[j] = t / S[j];
    } else {
      W[j] = 0.0;
    }
  }
  for (int i = Lb; i <= Ub2; ++i) {
    double x = 0.0;
    for (int j = Lb; j <= Ub2; ++j) x = x + V[i][j] * W[j];
    X[i] = x;
  }
}

// Sums only the positive S, so values cut to 0 drop out and leave a lower-rank reconstruction.
void SV_Approx(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
               const TMatrix& A) {
  for (int i = Lb; i <= Ub1; ++i)
    for (int j = Lb; j <= Ub2; ++j) {
      double a = 0.0;
      for (int k = Lb; k <= Ub2; ++k)
        if (S[k] > 0.0) a = a + U[i][k] * S[k] * V[j][k];
      A[i][j] = a;
    }
}

}  // namespace suite
