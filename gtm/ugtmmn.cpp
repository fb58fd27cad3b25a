#include "ugtmmn.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "errors.h"
#include "gtmloops.h"
#include "numtext.h"
#include "readhelpers.h"
#include "ugtm_options.h"
#include "ulinalg.h"

namespace suite {

namespace {

// The entries of Z grouped by instance or by descriptor: group g (1-based)
// holds the positions start[g] .. start[g + 1] - 1 of `index` (the other
// index of each entry) and `value`.
struct Groups {
  std::vector<int> start;
  std::vector<int32_t> index;
  std::vector<double> value;
};

// Groups by instance, each instance's entries in the order of Z. Every entry
// is checked here, since every step starts from this grouping: rows and
// columns outside the model's N and D would be read past the arrays, and a
// negative count would make the steps' logarithms NaN. Entries at descriptor
// 0 name no descriptor and take no part.
Groups ByInstance(const TSMatrix& Z, int N, int D) {
  Groups g;
  g.start.assign(static_cast<size_t>(N) + 2, 0);
  for (const TRecMatrix& e : Z) {
    if (e.IR < 1 || e.IR > N || e.IC < 0 || e.IC > D)
      throw Failure("ERROR TuGTMMN: the data hold a value of instance " + IntToStr(e.IR) +
                    " for descriptor " + IntToStr(e.IC) + ", outside the model's " + IntToStr(N) +
                    " instances and " + IntToStr(D) + " descriptors");
    if (e.IC == 0) continue;
    if (!(e.DVal >= 0))
      throw Failure("ERROR: instance " + IntToStr(e.IR) + " has the value " + FloatToStr(e.DVal) +
                    " for descriptor " + IntToStr(e.IC) +
                    "; the multinomial model takes counts, values of 0 or more");
    ++g.start[static_cast<size_t>(e.IR) + 1];
  }
  for (int n = 1; n <= N; ++n) g.start[n + 1] += g.start[n];
  g.index.resize(static_cast<size_t>(g.start[N + 1]));
  g.value.resize(g.index.size());
  std::vector<int> next(g.start.begin(), g.start.end());
  for (const TRecMatrix& e : Z) {
    if (e.IC == 0) continue;
    const int p = next[e.IR]++;
    g.index[p] = e.IC;
    g.value[p] = e.DVal;
  }
  return g;
}

// Regroups by descriptor; within a descriptor the entries follow the
// instances in ascending order (and Z's order within an instance).
Groups ByDescriptor(const Groups& rows, int N, int D) {
  Groups g;
  g.start.assign(static_cast<size_t>(D) + 2, 0);
  for (const int32_t d : rows.index) ++g.start[static_cast<size_t>(d) + 1];
  for (int d = 1; d <= D; ++d) g.start[d + 1] += g.start[d];
  g.index.resize(rows.index.size());
  g.value.resize(rows.index.size());
  std::vector<int> next(g.start.begin(), g.start.end());
  for (int n = 1; n <= N; ++n)
    for (int e = rows.start[n]; e < rows.start[n + 1]; ++e) {
      const int p = next[rows.index[e]]++;
      g.index[p] = n;
      g.value[p] = rows.value[e];
    }
  return g;
}

// y[i] := y[i] + a * v[i], i = 0..n-1. Each lane does the scalar operation,
// so the vector forms give the scalar loop's bits.
__attribute__((target_clones("avx2", "default"))) void AddScaled(double* __restrict y,
                                                                 const double* __restrict v,
                                                                 double a, int n) {
#pragma omp simd
  for (int i = 0; i < n; ++i) y[i] = y[i] + a * v[i];
}

// a[k - 1] := sum over the entries (d, x) of instance n, in order, of
// x * LWPhi[d][k], k = 1..K.
void InstanceExponents(const Groups& rows, int n, const TMatrix& LWPhi, int K, double* a) {
  std::fill_n(a, K, 0.0);
  for (int e = rows.start[n]; e < rows.start[n + 1]; ++e)
    AddScaled(a, LWPhi[rows.index[e]] + 1, rows.value[e], K);
}

// Instances worked on together, so that each node's responsibilities are
// written as one run of a row.
constexpr int kInstanceBlock = 8;
// Nodes whose sums the maximisation gathers together: one cache line of
// responsibilities per instance.
constexpr int kNodeTile = 8;

// acc[j] := sum over the entries (n, x) of descriptor d, in order, of
// x * tile[n * kNodeTile + j], j = 0..kNodeTile-1.
__attribute__((target_clones("avx2", "default"))) void GatherTile(const Groups& cols, int d,
                                                                  const double* __restrict tile,
                                                                  double* __restrict acc) {
  double a[kNodeTile] = {};
  for (int e = cols.start[d]; e < cols.start[d + 1]; ++e) {
    const double x = cols.value[e];
    const double* b = tile + static_cast<size_t>(cols.index[e]) * kNodeTile;
#pragma omp simd
    for (int j = 0; j < kNodeTile; ++j) a[j] = a[j] + x * b[j];
  }
  for (int j = 0; j < kNodeTile; ++j) acc[j] = a[j];
}

// Below this many multiply-adds the thread team is not worth waking.
constexpr double kParallelWork = 1e5;

void RequireShape(const TMatrix& A, int rows, int cols, const char* what) {
  if (A.Rows() < rows + 1 || A.Cols() < cols + 1)
    throw Failure(std::string("ERROR TuGTMMN: ") + what + " not dimensioned for the model (" +
                  IntToStr(rows) + " x " + IntToStr(cols) + "); set the model up first");
}

// Dimensions a matrix only when its shape differs, so that a caller who
// keeps the handle still shares the cells.
void EnsureShape(TMatrix& A, int rows, int cols) {
  if (A.Rows() != rows + 1 || A.Cols() != cols + 1) DimMatrix(A, rows, cols);
}

}  // namespace

bool Equal(double A, double B, double E) { return std::fabs(A - B) < E; }

TuGTMMN::TuGTMMN() = default;
TuGTMMN::~TuGTMMN() = default;

void TuGTMMN::Init() {
  TGTMSparse::Init();
  NormalizeByLine(FPhi, 1, FK, 1, FM);
  DimMatrix(FWPhi, FD, FK);
  DimMatrix(FLWPhi, FD, FK);
  DimVector(FPrior, FK);
}

void TuGTMMN::Init(int KSamples, int MTraits, double aSigma) {
  if (aSigma <= 0) {
    aSigma = MultinomialDefaultWidth(MTraits);
    std::cout << "Default RBF width value: " + FloatToStr(aSigma) << '\n';
  }
  TGTMSparse::Init(KSamples, MTraits, aSigma);
}

void TuGTMMN::Init(int NMax) {
  FN = NMax;
  Init();
}

void TuGTMMN::Init(int KSamples, int MTraits, double aSigma, int NB) {
  FNBlk = NB;
  Init(KSamples, MTraits, aSigma);
}

void TuGTMMN::ResetZ() { FZ.Clear(); }

void TuGTMMN::RedimR(int NewN, int NewK) {
  CheckInstanceCap(NewN);
  CheckSampleCap(NewK);
  DimMatrix(FR, NewK, NewN);
}

void TuGTMMN::Expectation() {
  const int N = FN, D = FD, K = FK, M = FM;
  RequireShape(FW, D, M, "W");
  RequireShape(FPhi, K, M, "Phi");
  EnsureShape(FWPhi, D, K);
  EnsureShape(FLWPhi, D, K);
  if (FR.Rows() < K + 1 || FR.Cols() < N + 1) DimMatrix(FR, K, N);

  gtmloops::ProductSum(gtmloops::Rows(FW), gtmloops::Rows(FPhi), D, K, M, FWPhi);
  NormalizeByColumn(FWPhi, 1, D, 1, K);
  const TMatrix& WPhi = FWPhi;
  const TMatrix& LWPhi = FLWPhi;
#pragma omp parallel for schedule(static) if (static_cast<double>(D) * K > kParallelWork)
  for (int d = 1; d <= D; ++d)
    for (int k = 1; k <= K; ++k) {
      const double w = WPhi[d][k];
      LWPhi[d][k] = w != 0 ? std::log(w) : 0.0;
    }

  const Groups rows = ByInstance(FZ, N, D);
  const TMatrix& R = FR;
  const int blocks = (N + kInstanceBlock - 1) / kInstanceBlock;
  const double work = static_cast<double>(rows.index.size() + N) * K;
#pragma omp parallel if (work > kParallelWork)
  {
    std::vector<double> buf(static_cast<size_t>(kInstanceBlock) * K);
#pragma omp for schedule(static)
    for (int b = 0; b < blocks; ++b) {
      const int n0 = 1 + b * kInstanceBlock, nb = std::min(kInstanceBlock, N - n0 + 1);
      for (int j = 0; j < nb; ++j) {
        double* a = buf.data() + static_cast<size_t>(j) * K;
        InstanceExponents(rows, n0 + j, LWPhi, K, a);
        // The largest exponent is subtracted before exp; a NaN never becomes
        // the reference.
        double c = a[0];
        for (int k = 1; k < K; ++k)
          if (a[k] > c) c = a[k];
        double sum = 0.0;
        for (int k = 0; k < K; ++k) {
          a[k] = std::exp(a[k] - c);
          sum += a[k];
        }
        if (sum != 0.0)
          for (int k = 0; k < K; ++k) a[k] = a[k] / sum;
        else
          std::fill_n(a, K, 0.0);
      }
      for (int k = 1; k <= K; ++k) {
        double* r = R[k] + n0;
        for (int j = 0; j < nb; ++j) r[j] = buf[static_cast<size_t>(j) * K + k - 1];
      }
    }
  }
}

double TuGTMMN::Maximization() {
  const int N = FN, D = FD, K = FK, M = FM;
  RequireShape(FW, D, M, "W");
  RequireShape(FWPhi, D, K, "WPhi");
  RequireShape(FR, K, N, "R");
  const Groups rows = ByInstance(FZ, N, D);
  const Groups cols = ByDescriptor(rows, N, D);

  // U[d][k] := (sum over the entries (n, x) of descriptor d of x R[k][n]) /
  // WPhi[d][k], 0 where WPhi is 0: the inner sum of the update, gathered once
  // per descriptor and node instead of once per entry, trait and node. Each
  // task owns a tile of nodes: it copies their responsibilities instance by
  // instance into one buffer, so that every entry adds one cache line.
  TMatrix U;
  DimMatrix(U, D, K);
  const TMatrix& R = FR;
  const TMatrix& WPhi = FWPhi;
  const int tiles = (K + kNodeTile - 1) / kNodeTile;
  const double work = static_cast<double>(cols.index.size() + N) * K;
#pragma omp parallel if (work > kParallelWork && tiles > 1)
  {
    std::vector<double> buf((static_cast<size_t>(N) + 1) * kNodeTile);
#pragma omp for schedule(dynamic, 1)
    for (int tile = 0; tile < tiles; ++tile) {
      const int k0 = 1 + tile * kNodeTile, nk = std::min(kNodeTile, K - k0 + 1);
      const double* r[kNodeTile];
      for (int j = 0; j < nk; ++j) r[j] = R[k0 + j];
      for (int n = 1; n <= N; ++n) {
        double* b = buf.data() + static_cast<size_t>(n) * kNodeTile;
        for (int j = 0; j < nk; ++j) b[j] = r[j][n];
        for (int j = nk; j < kNodeTile; ++j) b[j] = 0.0;
      }
      for (int d = 1; d <= D; ++d) {
        double acc[kNodeTile];
        GatherTile(cols, d, buf.data(), acc);
        const double* w = WPhi[d] + k0;
        double* u = U[d] + k0;
        for (int j = 0; j < nk; ++j) u[j] = w[j] != 0 ? acc[j] / w[j] : 0.0;
      }
    }
  }

  TMatrix Wn;
  DimMatrix(Wn, D, M);
  gtmloops::ProductSum(gtmloops::Rows(U), gtmloops::Columns(FPhi), D, M, K, Wn);
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) Wn[d][m] = FW[d][m] * Wn[d][m];
  NormalizeByColumn(Wn, 1, D, 1, M);

  double change = 0.0;
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) {
      change += std::fabs(FW[d][m] - Wn[d][m]);
      FW[d][m] = Wn[d][m];
    }
  return change / (static_cast<double>(D) * M);
}

double TuGTMMN::LogLikelyhood() {
  const int N = FN, D = FD, K = FK;
  RequireShape(FLWPhi, D, K, "LWPhi");
  const Groups rows = ByInstance(FZ, N, D);
  const TMatrix& LWPhi = FLWPhi;
  // Per instance its largest exponent c and the sum of exp(A - c); the
  // instances are then combined in order around the largest c of all.
  std::vector<double> top(static_cast<size_t>(N) + 1), rest(static_cast<size_t>(N) + 1);
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  const double work = static_cast<double>(rows.index.size() + N) * K;
#pragma omp parallel if (work > kParallelWork)
  {
    std::vector<double> a(static_cast<size_t>(K));
#pragma omp for schedule(static)
    for (int n = 1; n <= N; ++n) {
      InstanceExponents(rows, n, LWPhi, K, a.data());
      double c = kNone;
      for (int k = 0; k < K; ++k)
        if (a[k] > c) c = a[k];
      double s = 0.0;
      if (c != kNone)
        for (int k = 0; k < K; ++k) s += std::exp(a[k] - c);
      top[n] = c;
      rest[n] = s;
    }
  }
  double cmax = kNone;
  for (int n = 1; n <= N; ++n)
    if (top[n] > cmax) cmax = top[n];
  double S = 0.0;
  for (int n = 1; n <= N; ++n)
    if (rest[n] != 0.0) S += rest[n] * std::exp(top[n] - cmax);
  const Extended lnS = static_cast<Extended>(cmax) + std::log(static_cast<Extended>(S));
  return static_cast<double>(lnS / (static_cast<Extended>(N) * K));
}

void TuGTMMN::Project(const TSMatrix& ZT, int NMax) {
  if (&ZT != &FZ) {
    FZ.Clear();
    for (const TRecMatrix& e : ZT) FZ.AddElement(e.IR, e.IC, e.DVal);
  }
  FN = std::max(NMax, FZ.IRMax());
  CheckInstanceCap(FN);
  DimMatrix(FR, FK, FN);
  Expectation();
  TGTMBase::Project();
}

}  // namespace suite
