#include "upca.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nipals/passes.h"
#include "nipals/tables.h"
#include "rng.h"
#include "threadteam.h"
#include "ueigsym.h"

// Every sum here runs in the order the routine's comment gives (over rows in
// increasing i, over columns in increasing j, starting from 0), whatever the
// number of threads: the threads only share out independent outputs, so the
// results are the same to the bit for any thread count.

namespace suite {

namespace {

// acc[j] after step(acc[j], X[i][j], j) for i = Lb..Ub in increasing order,
// j = 1..Nvar. Each thread owns a block of columns and walks the rows, so a
// row is read contiguously and every column keeps its row order.
template <class Acc, class Step>
std::vector<Acc> ColumnReduce(const TMatrix& X, int Lb, int Ub, int Nvar, Acc init, Step step) {
  std::vector<Acc> acc(static_cast<size_t>(std::max(Nvar, 0)) + 1, init);
#pragma omp parallel if (WorthThreads(Lb, Ub, Nvar))
  {
    const auto [j0, j1] = Share(1, Nvar, omp_get_thread_num(), omp_get_num_threads());
    for (int i = Lb; i <= Ub; ++i) {
      const double* x = X[i];
      for (int j = j0; j <= j1; ++j) step(acc[j], x[j], j);
    }
  }
  return acc;
}

// Z[i][j] := cell(X[i][j], j) for every row and column; Z may be X.
template <class Cell>
void MapCells(const TMatrix& X, int Lb, int Ub, int Nvar, const TMatrix& Z, Cell cell) {
#pragma omp parallel for schedule(static) if (WorthThreads(Lb, Ub, Nvar))
  for (int i = Lb; i <= Ub; ++i) {
    const double* x = X[i];
    double* z = Z[i];
    for (int j = 1; j <= Nvar; ++j) z[j] = cell(x[j], j);
  }
}

void Standardise(const TMatrix& X, int Lb, int Ub, int Nvar, const double* m, const double* s,
                 const TMatrix& Z) {
  MapCells(X, Lb, Ub, Nvar, Z,
           [=](double x, int j) { return s[j] != 0.0 ? (x - m[j]) / s[j] : 0.0; });
}

}  // namespace

void VecMean(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M) {
  const auto sum =
      ColumnReduce<Extended>(X, Lb, Ub, Nvar, 0.0L, [](Extended& a, double x, int) { a += x; });
  const Extended n = Ub - Lb + 1;
  for (int k = 1; k <= Nvar; ++k) M[k] = static_cast<double>(sum[k] / n);
}

void VecSD(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S) {
  const double* m = M.data();
  const auto sum = ColumnReduce<Extended>(X, Lb, Ub, Nvar, 0.0L, [m](Extended& a, double x, int j) {
    const double d = x - m[j];
    a += d * d;
  });
  const Extended n1 = Ub - Lb;
  for (int k = 1; k <= Nvar; ++k) S[k] = static_cast<double>(std::sqrt(sum[k] / n1));
}

void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z, int iStd) {
  double* m = M.data();
  double* s = S.data();
  switch (iStd) {
    case 1:
      Standardise(X, Lb, Ub, Nvar, m, s, Z);
      break;
    case 2:
      for (int j = 1; j <= Nvar; ++j) s[j] = 1.0;
      MapCells(X, Lb, Ub, Nvar, Z, [m](double x, int j) { return x - m[j]; });
      break;
    case 3:
    case 4: {
      // The range of each column, taken before any cell is scaled (Z may be X).
      struct Range {
        double min = 1.7E+308, max = -1.7E+308;
        bool any = false;
      };
      const auto range = ColumnReduce<Range>(X, Lb, Ub, Nvar, Range{}, [](Range& r, double x, int) {
        if (x < r.min) r.min = x;
        if (x > r.max) r.max = x;
        if (!std::isnan(x)) r.any = true;
      });
      for (int j = 1; j <= Nvar; ++j) {
        m[j] = range[j].any ? (range[j].max + range[j].min) * 0.5 : 0.0;
        s[j] = range[j].any ? (range[j].max - range[j].min) * 0.5 : 0.0;
      }
      Standardise(X, Lb, Ub, Nvar, m, s, Z);
      if (iStd == 4) {
        const auto sum =
            ColumnReduce<double>(Z, Lb, Ub, Nvar, 0.0, [](double& a, double z, int) { a = a + z; });
        const double n = Ub - Lb + 1;
        std::vector<double> m1(static_cast<size_t>(Nvar) + 1, 0.0);
        for (int j = 1; j <= Nvar; ++j) {
          // Without rows there is nothing to centre; 0/0 would make M NaN.
          m1[j] = n > 0 ? sum[j] / n : 0.0;
          m[j] = m1[j] * s[j] + m[j];
        }
        const double* shift = m1.data();
        MapCells(Z, Lb, Ub, Nvar, Z, [shift](double z, int j) { return z - shift[j]; });
      }
      break;
    }
    default:
      for (int j = 1; j <= Nvar; ++j) {
        s[j] = 1.0;
        m[j] = 0.0;
      }
      MapCells(X, Lb, Ub, Nvar, Z, [](double x, int) { return x; });
      break;
  }
}

void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z) {
  ScaleVar(X, Lb, Ub, Nvar, M, S, Z, 1);
}

namespace {

// One principal axis of the table Z (dense or coded); zt receives the scores
// on it. False when no variance is left (C zero, nothing to take out).
template <class Table>
bool OneAxis(const Table& Z, TVector& C, double& L, int Lb, int Ub, int Nvar, double CEps,
             int IterMax, std::vector<double>& zt, TeamChoice& choice) {
  C.Clear();
  DimVector(C, Nvar);
  double* c = C.data();
  zt.assign(static_cast<size_t>(std::max(Ub, -1) + 1), 0.0);
  std::vector<double> cs(static_cast<size_t>(std::max(Nvar, 0)) + 1);

  // Start scores, and their column sums.
  for (int i = Lb; i <= Ub; ++i) zt[i] = 1.0 - RandomReal();
  nipals::ColumnSums(Z, Lb, Ub, Nvar, zt.data(), cs.data());
  // Each pass: c := cs / |cs|; zt[i] := Σ_j Z[i][j]·c[j]; cs[j] := Σ_i Z[i][j]·zt[i];
  // until the scores moved by less than CEps or more than IterMax passes ran.
  const nipals::PassRun run =
      nipals::AxisPasses(Z, Lb, Ub, Nvar, {CEps, IterMax}, c, zt, cs.data(), choice);
  if (run.noVariance) {
    // No variance left in any direction: 0/0 would give a NaN axis that
    // turns everything built on it into NaN.
    for (int j = 1; j <= Nvar; ++j) c[j] = 0.0;
    L = 0.0;
    SetErrCode(MatNonConv);
    return false;
  }

  // Each ratio is the eigenvalue of ZᵀZ at convergence; their mean over the
  // rows gives the variance of the scores.
  double var = 0.0;
  int count = 0;
  for (int j = 1; j <= Nvar; ++j)
    if (c[j] != 0.0) {
      var = var + cs[j] / c[j];
      ++count;
    }
  if (count > 0) var = var / count;
  if (Ub > Lb) var = var / (Ub - Lb);
  if (run.iter > IterMax) SetErrCode(MatNonConv);
  if (var < 0.0) {
    // No true variance is negative: the axis is rounding noise left after
    // the axes the data have, and its root would be NaN for whoever scales
    // by it. It is no axis of the data.
    for (int j = 1; j <= Nvar; ++j) c[j] = 0.0;
    L = 0.0;
    return false;
  }
  L = var;
  // The scores of the last pass are the projections on the final axis.
  return true;
}

}  // namespace

void NIPALS(const TMatrix& Z, TVector& C, double& L, int Lb, int Ub, int Nvar, double CEps,
            int IterMax) {
  std::vector<double> zt;
  TeamChoice choice(omp_get_max_threads());
  if (!OneAxis(nipals::DenseTable(Z), C, L, Lb, Ub, Nvar, CEps, IterMax, zt, choice)) return;
  // Deflation: each row loses its projection on the axis, Z[i] - zt[i]·C.
  const double* score = zt.data();
  const double* c = C.data();
#pragma omp parallel for schedule(static) if (WorthThreads(Lb, Ub, Nvar))
  for (int i = Lb; i <= Ub; ++i) {
    double* z = Z[i];
    const double si = score[i];
#pragma omp simd
    for (int j = 1; j <= Nvar; ++j) z[j] = z[j] - si * c[j];
  }
}

void NIPALS(const TMatrix& Z, TMatrix& T, TVector& L, int NPC, int Lb, int Ub, int Nvar,
            double CEps, int IterMax) {
  T.Clear();
  DimMatrix(T, Nvar, NPC);
  L.Clear();
  DimVector(L, NPC);
  const auto keep = [&](int k, const TVector& axis, double variance) {
    for (int i = 0; i <= Nvar; ++i) T[i][k] = axis[i];
    L[k] = variance;
  };
  nipals::CodedTable coded;
  if (Ub >= Lb && Nvar >= 1 && coded.Build(Z, Lb, Ub, Nvar)) {
    // The axes found are taken out of the coded table as its cells are
    // rebuilt; Z itself is left as it is. The thread counts that served one
    // axis start the next.
    TeamChoice choice(omp_get_max_threads());
    for (int k = 1; k <= NPC; ++k) {
      TVector axis;
      double variance = 0.0;
      std::vector<double> zt;
      if (OneAxis(coded, axis, variance, Lb, Ub, Nvar, CEps, IterMax, zt, choice))
        coded.Deflate(zt.data(), axis.data());
      keep(k, axis, variance);
    }
    return;
  }
  TMatrix ZZ;
  DimMatrix(ZZ, Z.Rows() - 1, Z.Cols() - 1);
  if (!ZZ.Empty())
    std::copy_n(Z.data(), static_cast<size_t>(Z.Rows()) * static_cast<size_t>(Z.Cols()), ZZ.data());
  for (int k = 1; k <= NPC; ++k) {
    TVector axis;
    double variance = 0.0;
    NIPALS(ZZ, axis, variance, Lb, Ub, Nvar, CEps, IterMax);
    keep(k, axis, variance);
  }
}

void MatVarCov(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TMatrix& V) {
  const size_t w = static_cast<size_t>(std::max(Nvar, 0)) + 1;
  std::vector<Extended> acc(w * w, 0.0L);
  std::vector<double> d(w, 0.0);
  for (int k = Lb; k <= Ub; ++k) {
    const double* x = X[k];
    for (int i = 1; i <= Nvar; ++i) d[i] = x[i] - M[i];
    for (int i = 1; i <= Nvar; ++i)
      for (int j = i; j <= Nvar; ++j) acc[i * w + j] += d[i] * d[j];
  }
  const Extended n = Ub - Lb + 1;
  for (int i = 1; i <= Nvar; ++i)
    for (int j = i; j <= Nvar; ++j) {
      V[i][j] = static_cast<double>(acc[i * w + j] / n);
      V[j][i] = V[i][j];
    }
}

void MatCorrel(const TMatrix& V, int Nvar, const TMatrix& R) {
  for (int i = 1; i <= Nvar; ++i) {
    R[i][i] = 1.0;
    for (int j = i + 1; j <= Nvar; ++j) {
      const Extended P = static_cast<Extended>(V[i][i]) * V[j][j];
      R[i][j] = P > 0 ? static_cast<double>(V[i][j] / std::sqrt(P)) : 0.0;
      R[j][i] = R[i][j];
    }
  }
}

void PCA(const TMatrix& R, int Nvar, const TVector& Lambda, const TMatrix& C, const TMatrix& Rc) {
  EigenSym(R, 1, Nvar, Lambda, C);
  if (MathErr() != MatOk) return;
  for (int i = 1; i <= Nvar; ++i) {
    const double root = std::sqrt(Lambda[i]);
    for (int j = 1; j <= Nvar; ++j) Rc[j][i] = C[j][i] * root;
  }
}

void PrinFac(const TMatrix& Z, int Lb, int Ub, int Nvar, const TMatrix& C, const TMatrix& F) {
  for (int i = Lb; i <= Ub; ++i)
    for (int j = 1; j <= Nvar; ++j) {
      double f = 0.0;
      for (int k = 1; k <= Nvar; ++k) f = f + Z[i][k] * C[k][j];
      F[i][j] = f;
    }
}

}  // namespace suite
