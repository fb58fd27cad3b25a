#include "upca.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "rng.h"
#include "ueigsym.h"

// Every sum here runs in the order the routine's comment gives (over rows in
// increasing i, over columns in increasing j, starting from 0), whatever the
// number of threads: the threads only share out independent outputs, so the
// results are the same to the bit for any thread count.

namespace suite {

namespace {

// Below this many cells a table is done by one thread.
constexpr long kParallelCells = 32768;

bool WorthThreads(int Lb, int Ub, int Nvar) {
  return static_cast<long>(Ub - Lb + 1) * Nvar >= kParallelCells;
}

// The part first..last (inclusive) that falls to thread t of nt; empty when
// last < first of the result.
std::pair<int, int> Share(int first, int last, int t, int nt) {
  const int count = last - first + 1;
  if (count <= 0) return {first, first - 1};
  const int base = count / nt, extra = count % nt;
  const int lo = first + t * base + std::min(t, extra);
  return {lo, lo + base + (t < extra ? 1 : 0) - 1};
}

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

// ---- the NIPALS passes -------------------------------------------------------

// zt[i] := Σ_{j=1..Nvar} Z[i][j]·c[j] for i = i0..i1. Four rows at a time, so
// that four independent sums hide the latency of the additions; each sum
// keeps its own order.
void Scores(const TMatrix& Z, int i0, int i1, int Nvar, const double* c, double* zt) {
  int i = i0;
  for (; i + 3 <= i1; i += 4) {
    const double *z0 = Z[i], *z1 = Z[i + 1], *z2 = Z[i + 2], *z3 = Z[i + 3];
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int j = 1; j <= Nvar; ++j) {
      const double cj = c[j];
      s0 = s0 + z0[j] * cj;
      s1 = s1 + z1[j] * cj;
      s2 = s2 + z2[j] * cj;
      s3 = s3 + z3[j] * cj;
    }
    zt[i] = s0;
    zt[i + 1] = s1;
    zt[i + 2] = s2;
    zt[i + 3] = s3;
  }
  for (; i <= i1; ++i) {
    const double* z = Z[i];
    double s = 0.0;
    for (int j = 1; j <= Nvar; ++j) s = s + z[j] * c[j];
    zt[i] = s;
  }
}

// cs[j] := cs[j] + Z[i][j]·zt[i] for i = i0..i1 in increasing order, columns
// j0..j1. The columns are independent, so they go in vector lanes.
void AddColumnSums(const TMatrix& Z, int i0, int i1, const double* zt, int j0, int j1,
                   double* cs) {
  if (j1 < j0) return;
  int i = i0;
  for (; i + 3 <= i1; i += 4) {
    const double *z0 = Z[i], *z1 = Z[i + 1], *z2 = Z[i + 2], *z3 = Z[i + 3];
    const double a0 = zt[i], a1 = zt[i + 1], a2 = zt[i + 2], a3 = zt[i + 3];
#pragma omp simd
    for (int j = j0; j <= j1; ++j) {
      double s = cs[j];
      s = s + z0[j] * a0;
      s = s + z1[j] * a1;
      s = s + z2[j] * a2;
      s = s + z3[j] * a3;
      cs[j] = s;
    }
  }
  for (; i <= i1; ++i) {
    const double* z = Z[i];
    const double a = zt[i];
#pragma omp simd
    for (int j = j0; j <= j1; ++j) cs[j] = cs[j] + z[j] * a;
  }
}

// Rows per chunk of a pass. One thread needs no synchronisation: chunks of
// about 256 KB stay in its cache between the scores and the column sums, so
// the table is read from memory once per pass. Several threads would have to
// meet at a barrier after the scores of every chunk, and on a busy machine a
// thread that the system schedules out holds up all others there, which costs
// far more than the memory traffic saved: they take the whole table as one
// chunk and meet once.
int ChunkRows(int rows, int Nvar, int threads) {
  if (threads > 1) return std::max(rows, 1);
  return std::max(8, 32768 / Nvar);
}

// One pass over the table: with c given, the scores zt[i] := Z[i]·c first;
// then the column sums cs[j] := Σ_i Z[i][j]·zt[i]. The rows go in chunks
// (ChunkRows): the threads share the rows of a chunk for the scores, then each
// adds the chunk into its own block of columns, row by row, so every sum keeps
// its order.
void Pass(const TMatrix& Z, int Lb, int Ub, int Nvar, const double* c, double* zt, double* cs,
          int threads) {
  std::fill(cs, cs + std::max(Nvar, 0) + 1, 0.0);
  if (Ub < Lb || Nvar < 1) return;
#pragma omp parallel num_threads(threads) if (threads > 1 && WorthThreads(Lb, Ub, Nvar))
  {
    const int nt = omp_get_num_threads(), t = omp_get_thread_num();
    const auto [j0, j1] = Share(1, Nvar, t, nt);
    const int chunk = ChunkRows(Ub - Lb + 1, Nvar, nt);
    for (int r0 = Lb; r0 <= Ub; r0 += chunk) {
      const int r1 = std::min(Ub, r0 + chunk - 1);
      if (c) {
        const auto [i0, i1] = Share(r0, r1, t, nt);
        Scores(Z, i0, i1, Nvar, c, zt);
        // The column sums of this chunk need all its scores; the scores of the
        // next chunk touch nothing that they read.
#pragma omp barrier
      }
      AddColumnSums(Z, r0, r1, zt, j0, j1, cs);
    }
  }
}

// A pass maps the axis, scores and column sums of one state to those of the
// next and reads nothing else, so once a state equals an earlier one to the
// bit, the passes repeat with that period: the passes of whole periods can
// be left out and the remaining ones end in the state the full count gives.
// The state of the finder's 1st, 2nd, 4th, 8th, ... pass is kept, and each
// later state is compared with the last kept one, which finds any period
// shorter than the passes since the repetition began.
class PeriodFinder {
 public:
  PeriodFinder(int Lb, int Ub, int Nvar)
      : lb_(Lb), rows_(static_cast<size_t>(std::max(Ub - Lb + 1, 0))),
        cols_(static_cast<size_t>(std::max(Nvar, 0))) {}

  // The period of the passes when the state after pass `iter` repeats the
  // kept one, else 0.
  int Period(int iter, const double* c, const double* zt, const double* cs) {
    if (kept_ > 0 && Same(cs + 1, keptCs_, cols_) && Same(zt + lb_, keptZt_, rows_) &&
        Same(c + 1, keptC_, cols_))
      return iter - kept_;
    if (++calls_ == next_) {
      kept_ = iter;
      next_ *= 2;
      keptC_.assign(c + 1, c + 1 + cols_);
      keptCs_.assign(cs + 1, cs + 1 + cols_);
      keptZt_.assign(zt + lb_, zt + lb_ + rows_);
    }
    return 0;
  }

 private:
  static bool Same(const double* p, const std::vector<double>& v, size_t n) {
    return n == 0 || std::memcmp(p, v.data(), n * sizeof(double)) == 0;
  }
  int lb_;
  size_t rows_, cols_;
  int kept_ = 0, calls_ = 0, next_ = 1;
  std::vector<double> keptC_, keptCs_, keptZt_;
};

// Where the passes of one axis stand.
struct PassRun {
  int iter = 0;
  bool skipped = false;     // whole periods were left out already
  bool ended = false;       // the threshold or the pass limit was reached
  bool noVariance = false;  // the column sums had norm 0
};

// One pass from the column sums in cs: the axis, the scores into `now` (the
// last ones move to `old`), their column sums into cs, and the stop test.
// With kTeam every thread of the region derives the axis and the stop test
// itself from the shared sums, so the threads meet only where the next step
// needs all of the last one: after the scores and after the column sums.
template <bool kTeam>
void NextPass(const TMatrix& Z, int Lb, int Ub, int Nvar, double CEps, int IterMax, int i0, int i1,
              int j0, int j1, double* axis, double*& now, double*& old, double* cs, PassRun& run,
              PeriodFinder& periods) {
  double nn = 0.0;
  for (int j = 1; j <= Nvar; ++j) nn = nn + cs[j] * cs[j];
  const double norm = std::sqrt(nn);
  if (norm == 0.0) {
    run.noVariance = run.ended = true;
    return;
  }
  for (int j = 1; j <= Nvar; ++j) axis[j] = cs[j] / norm;
  std::swap(now, old);
  if constexpr (kTeam) {
    Scores(Z, i0, i1, Nvar, axis, now);
#pragma omp barrier
    std::fill(cs + j0, cs + j1 + 1, 0.0);
    AddColumnSums(Z, Lb, Ub, now, j0, j1, cs);
  } else {
    Pass(Z, Lb, Ub, Nvar, axis, now, cs, 1);
  }
  double DConv = 0.0;
  for (int i = Lb; i <= Ub; ++i) {
    const double d = old[i] - now[i];
    DConv = DConv + d * d;
  }
  ++run.iter;
  if constexpr (kTeam) {
#pragma omp barrier
  }
  if (std::sqrt(DConv) < CEps || run.iter > IterMax) {
    run.ended = true;
    return;
  }
  // None of the repeating passes met the threshold, so none will: the run
  // goes on to the pass limit.
  if (!run.skipped && IterMax < std::numeric_limits<int>::max())
    if (const int period = periods.Period(run.iter, axis, now, cs)) {
      run.iter += (IterMax + 1 - run.iter) / period * period;
      run.skipped = true;
      if (run.iter > IterMax) run.ended = true;  // the pass limit ends in this very state
    }
}

// Up to `budget` passes with the given number of threads, from the column
// sums cs of the scores zt; returns the passes run. Afterwards zt holds the
// last scores, ztOld the ones before, c the axis.
int RunPasses(const TMatrix& Z, int Lb, int Ub, int Nvar, double CEps, int IterMax, double* c,
              std::vector<double>& zt, std::vector<double>& ztOld, double* cs, int threads,
              int budget, PassRun& run) {
  double* const first = zt.data();
  double* const second = ztOld.data();
  int passes = 0;
  if (threads <= 1) {
    PeriodFinder periods(Lb, Ub, Nvar);
    double *now = first, *old = second;
    for (; passes < budget && !run.ended; ++passes)
      NextPass<false>(Z, Lb, Ub, Nvar, CEps, IterMax, Lb, Ub, 1, Nvar, c, now, old, cs, run,
                      periods);
    if (now != first) std::swap(zt, ztOld);
    return passes;
  }
#pragma omp parallel num_threads(threads)
  {
    const int nt = omp_get_num_threads(), t = omp_get_thread_num();
    const auto [j0, j1] = Share(1, Nvar, t, nt);
    const auto [i0, i1] = Share(Lb, Ub, t, nt);
    std::vector<double> axis(static_cast<size_t>(Nvar) + 1, 0.0);
    PeriodFinder periods(Lb, Ub, Nvar);
    PassRun mine = run;
    double *now = first, *old = second;
    int k = 0;
    for (; k < budget && !mine.ended; ++k)
      NextPass<true>(Z, Lb, Ub, Nvar, CEps, IterMax, i0, i1, j0, j1, axis.data(), now, old, cs,
                     mine, periods);
#pragma omp barrier
    if (t == 0) {
      if (!mine.noVariance) std::copy(axis.begin() + 1, axis.end(), c + 1);
      run = mine;
      passes = k;
      if (now != first) std::swap(zt, ztOld);
    }
  }
  return passes;
}

// The passes of one axis. Their results are the same for any number of
// threads, so the count can follow what the machine gives: the passes go in
// blocks, timed; short trial blocks with all threads, half of them and one,
// then longer blocks with the fastest, trying the others again now and then,
// since other programs come and go. On a busy machine the threads of a team
// wait for each other twice per pass, and one of them held off the processor
// holds up all.
void AxisPasses(const TMatrix& Z, int Lb, int Ub, int Nvar, double CEps, int IterMax, double* c,
                std::vector<double>& zt, std::vector<double>& ztOld, double* cs, PassRun& run) {
  constexpr int kTrial = 16, kBlock = 128, kBlocksBetweenTrials = 4;
  const int team = omp_get_max_threads();
  if (team <= 1 || !WorthThreads(Lb, Ub, Nvar)) {
    RunPasses(Z, Lb, Ub, Nvar, CEps, IterMax, c, zt, ztOld, cs, 1, std::numeric_limits<int>::max(),
              run);
    return;
  }
  const int counts[3] = {team, std::max(1, team / 2), 1};
  double perPass[3] = {0.0, 0.0, 0.0};  // seconds per pass with each count; 0: to be tried
  int sinceTrial = 0;
  while (!run.ended) {
    int mode = 0, budget = kTrial;
    while (mode < 3 && perPass[mode] != 0.0) ++mode;
    if (mode == 3) {
      mode = 0;
      for (int m = 1; m < 3; ++m)
        if (perPass[m] < perPass[mode]) mode = m;
      budget = kBlock;
      if (++sinceTrial == kBlocksBetweenTrials) {
        sinceTrial = 0;
        for (int m = 0; m < 3; ++m)
          if (m != mode) perPass[m] = 0.0;
      }
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int passes =
        RunPasses(Z, Lb, Ub, Nvar, CEps, IterMax, c, zt, ztOld, cs, counts[mode], budget, run);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (passes > 0) perPass[mode] = std::max(seconds / passes, 1e-12);
  }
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

void NIPALS(const TMatrix& Z, TVector& C, double& L, int Lb, int Ub, int Nvar, double CEps,
            int IterMax) {
  C.Clear();
  DimVector(C, Nvar);
  double* c = C.data();
  const size_t rows = static_cast<size_t>(std::max(Ub, -1) + 1);
  std::vector<double> zt(rows), ztOld(rows), cs(static_cast<size_t>(std::max(Nvar, 0)) + 1);

  for (int i = Lb; i <= Ub; ++i) zt[i] = 1.0 - RandomReal();
  const int team = WorthThreads(Lb, Ub, Nvar) ? omp_get_max_threads() : 1;
  Pass(Z, Lb, Ub, Nvar, nullptr, zt.data(), cs.data(), team);
  PassRun run;
  AxisPasses(Z, Lb, Ub, Nvar, CEps, IterMax, c, zt, ztOld, cs.data(), run);
  const int Iter = run.iter;
  const bool noVariance = run.noVariance;
  if (noVariance) {
    // No variance left in any direction: 0/0 would give a NaN axis that
    // turns everything built on it into NaN.
    for (int j = 1; j <= Nvar; ++j) c[j] = 0.0;
    L = 0.0;
    SetErrCode(MatNonConv);
    return;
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
  L = var;
  if (Iter > IterMax) SetErrCode(MatNonConv);

  // The scores of the last pass are the projections on the final axis.
  const double* score = zt.data();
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
  TMatrix ZZ;
  DimMatrix(ZZ, Z.Rows() - 1, Z.Cols() - 1);
  if (!ZZ.Empty())
    std::copy_n(Z.data(), static_cast<size_t>(Z.Rows()) * static_cast<size_t>(Z.Cols()),
                ZZ.data());
  T.Clear();
  DimMatrix(T, Nvar, NPC);
  L.Clear();
  DimVector(L, NPC);
  for (int k = 1; k <= NPC; ++k) {
    TVector axis;
    double variance = 0.0;
    NIPALS(ZZ, axis, variance, Lb, Ub, Nvar, CEps, IterMax);
    for (int i = 0; i <= Nvar; ++i) T[i][k] = axis[i];
    L[k] = variance;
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
