#include "upca.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <limits>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "nipalsloops.h"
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

// Rows taken at a time by the passes.
constexpr int kGroup = nipals::kGroup;

// Thread t's rows of Lb..Ub for the passes: whole groups from Lb.
std::pair<int, int> RowShare(int Lb, int Ub, int t, int nt) {
  const auto [g0, g1] = Share(0, (Ub - Lb + kGroup) / kGroup - 1, t, nt);
  if (g1 < g0) return {Lb, Lb - 1};
  return {Lb + kGroup * g0, std::min(Lb + kGroup * g1 + kGroup - 1, Ub)};
}

// Thread t's columns of 1..Nvar for the passes: whole runs of eight columns
// from column 1, as the wide loops read coded rows.
std::pair<int, int> ColumnShare(int Nvar, int t, int nt) {
  const auto [c0, c1] = Share(0, (Nvar + 7) / 8 - 1, t, nt);
  if (c1 < c0) return {1, 0};
  return {8 * c0 + 1, std::min(8 * c1 + 8, Nvar)};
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

// The innermost loops, built for the wider vector units too where the
// processor has them: the same operations in the same order per cell, so
// the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define SUITE_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define SUITE_VECTOR_CLONES
#endif

// out[j] := z[j] - t·c[j], j = j0..j1 (out may be z).
SUITE_VECTOR_CLONES void Deflated1(const double* z, double t, const double* c, int j0, int j1,
                                   double* out) {
#pragma omp simd
  for (int j = j0; j <= j1; ++j) out[j] = z[j] - t * c[j];
}

// out[j] := (z[j] - t·c[j]) - u·d[j], j = j0..j1.
SUITE_VECTOR_CLONES void Deflated2(const double* z, double t, const double* c, double u,
                                   const double* d, int j0, int j1, double* out) {
#pragma omp simd
  for (int j = j0; j <= j1; ++j) {
    const double once = z[j] - t * c[j];
    out[j] = once - u * d[j];
  }
}

// The table the passes read, as its rows. Row(i, j0, j1, slot) gives a row
// whose cells j0..j1 hold Z[i][j0..j1]: the table's own row here, so the
// slot (room for a rebuilt row) is not used.
class DenseTable {
 public:
  explicit DenseTable(const TMatrix& Z) : z_(Z) {}
  struct Slot {};
  Slot MakeSlot() const { return {}; }
  const double* Row(int i, int, int, Slot&) const { return z_[i]; }
  bool WideReady() const { return nipals::WideLoops(); }
  int TakenOut() const { return 0; }
  const double* Axis(int) const { return nullptr; }
  double Score(int, int) const { return 0.0; }
  // The group of g.n rows from i on as the wide loops read it.
  void WideGroup(int i, nipals::GroupRows& g) const {
    for (int k = 0; k < g.n; ++k) g.base[k] = z_[i + k];
  }

 private:
  const TMatrix& z_;
};

// The same cells, kept compact: most cells of a scaled descriptor column hold
// the same value (a count of 0, scaled), so the table is kept as the most
// common value of each column and, row by row, the cells that differ from
// it. The passes are bound by the memory traffic, and the compact table stays
// in the caches. A row is rebuilt in a buffer that holds the common values:
// its own cells go in and the last row's go out. The axes already found are
// subtracted, Z[i][j] - t[i]·c[j] for each axis in turn, exactly as the
// deflation of the full table would do it, so every rebuilt cell equals the
// cell of the deflated table to the bit.
class SparseTable {
 public:
  struct Slot {
    std::vector<double> base, out;
    int row = -1;  // the row whose own cells j0..j1 are in base
    int j0 = 1, j1 = 0;
    long first = 0, last = 0;  // its cells put in base: col_/value_ first..last-1
  };

  // False (and the table unusable) when more than a quarter of the cells
  // differ from their column's common value: the dense table is faster then.
  bool Build(const TMatrix& Z, int Lb, int Ub, int Nvar) {
    lb_ = Lb;
    nvar_ = Nvar;
    rows_ = std::max(Ub - Lb + 1, 0);
    const size_t w = static_cast<size_t>(std::max(Nvar, 0)) + 1;
    std::vector<uint64_t> common(w, 0);
    // The column's majority value, if it has one (Boyer-Moore vote); any
    // value serves, a poor one only costs more cells kept.
#pragma omp parallel if (WorthThreads(Lb, Ub, Nvar))
    {
      const auto [j0, j1] = Share(1, Nvar, omp_get_thread_num(), omp_get_num_threads());
      std::vector<long> votes(w, 0);
      for (int i = Lb; i <= Ub; ++i)
        for (int j = j0; j <= j1; ++j) {
          const uint64_t b = Bits(Z[i][j]);
          if (votes[j] == 0) {
            common[j] = b;
            votes[j] = 1;
          } else {
            votes[j] += b == common[j] ? 1 : -1;
          }
        }
    }
    common_.assign(w, 0.0);
    for (int j = 1; j <= Nvar; ++j) std::memcpy(&common_[j], &common[j], sizeof(double));
    start_.assign(static_cast<size_t>(rows_) + 1, 0);
    for (int i = Lb; i <= Ub; ++i) {
      const double* z = Z[i];
      long n = 0;
      for (int j = 1; j <= Nvar; ++j) n += Bits(z[j]) != common[j];
      start_[static_cast<size_t>(i - Lb) + 1] = start_[static_cast<size_t>(i - Lb)] + n;
    }
    const long kept = start_.back();
    if (kept > static_cast<long>(rows_) * Nvar / 4) return false;
    col_.resize(static_cast<size_t>(kept));
    value_.resize(static_cast<size_t>(kept));
#pragma omp parallel for schedule(static) if (WorthThreads(Lb, Ub, Nvar))
    for (int i = Lb; i <= Ub; ++i) {
      const double* z = Z[i];
      long p = start_[static_cast<size_t>(i - Lb)];
      for (int j = 1; j <= Nvar; ++j)
        if (Bits(z[j]) != common[j]) {
          col_[static_cast<size_t>(p)] = j;
          value_[static_cast<size_t>(p)] = z[j];
          ++p;
        }
    }
    wide_ = nipals::WideLoops();
    if (wide_) BuildGroups();
    return true;
  }

  // Whether the wide loops can read the table: it was built for them.
  bool WideReady() const { return wide_; }

  // The rows kGroup at a time from Lb as the wide loops read them.
  void BuildGroups() {
    constexpr int kHalf = kGroup / 2;
    chunks_ = (nvar_ + 7) / 8;
    const size_t groups = (static_cast<size_t>(rows_) + kGroup - 1) / kGroup;
    // Chunk by chunk, for the column sums.
    masks_.assign(static_cast<size_t>(chunks_) * static_cast<size_t>(rows_), 0);
    starts_.assign(static_cast<size_t>(chunks_) + 1, 0);
    stream_.resize(value_.size());
    std::vector<long> next(start_.begin(), start_.end() - 1);
    long at = 0;
    for (int c = 0; c < chunks_; ++c) {
      starts_[static_cast<size_t>(c)] = at;
      unsigned char* mask = &masks_[static_cast<size_t>(c) * static_cast<size_t>(rows_)];
      for (size_t r = 0; r < static_cast<size_t>(rows_); ++r)
        for (long& p = next[r]; p < start_[r + 1] && (col_[static_cast<size_t>(p)] - 1) / 8 == c;
             ++p) {
          mask[r] |= static_cast<unsigned char>(1u << ((col_[static_cast<size_t>(p)] - 1) % 8));
          stream_[static_cast<size_t>(at++)] = value_[static_cast<size_t>(p)];
        }
    }
    starts_[static_cast<size_t>(chunks_)] = at;
    // Group by group and column by column, for the scores.
    byColumn_.assign(groups * 2 * static_cast<size_t>(nvar_), 0);
    columnStream_.resize(value_.size());
    columnStart_.assign(groups * 2, 0);
    at = 0;
    for (size_t gi = 0; gi < groups; ++gi)
      for (int h = 0; h < 2; ++h) {
        long next[kHalf], end[kHalf];
        int rows = 0;
        for (int k = 0; k < kHalf; ++k) {
          const size_t r = gi * kGroup + static_cast<size_t>(h * kHalf + k);
          if (r >= static_cast<size_t>(rows_)) break;
          next[k] = start_[r];
          end[k] = start_[r + 1];
          ++rows;
        }
        const size_t half = gi * 2 + static_cast<size_t>(h);
        columnStart_[half] = at;
        unsigned char* mask = &byColumn_[half * static_cast<size_t>(nvar_)];
        for (int j = 1; j <= nvar_; ++j)
          for (int k = 0; k < rows; ++k)
            if (next[k] < end[k] && col_[static_cast<size_t>(next[k])] == j) {
              mask[j - 1] |= static_cast<unsigned char>(1u << k);
              columnStream_[static_cast<size_t>(at++)] = value_[static_cast<size_t>(next[k]++)];
            }
      }
  }

  // The group of rows from i (Lb + m·kGroup) on as the wide loops read it.
  void WideGroup(int i, nipals::GroupRows& g) const {
    const size_t gi = static_cast<size_t>(i - lb_) / kGroup;
    g.coded = true;
    g.common = common_.data();
    for (int h = 0; h < 2; ++h) {
      const size_t half = gi * 2 + static_cast<size_t>(h);
      g.byColumn[h] = &byColumn_[half * static_cast<size_t>(nvar_)];
      g.columnStream[h] = columnStream_.data() + columnStart_[half];
    }
  }

  // cs[j] := cs[j] + Σ_{i=Lb..Ub} Z[i][j]·zt[i] in row order for j = j0..j1
  // (j0 = 8m + 1) with the wide loops.
  void WideColumnSums(const double* zt, int j0, int j1, double* cs) const {
    nipals::CodedColumns t;
    t.rows = rows_;
    t.Nvar = nvar_;
    t.common = common_.data();
    t.masks = masks_.data();
    t.stream = stream_.data();
    t.start = starts_.data();
    t.axes = TakenOut();
    for (int a = 0; a < t.axes; ++a) {
      t.axis[a] = axes_[static_cast<size_t>(a)].data();
      t.score[a] = scores_[static_cast<size_t>(a)].data();
    }
    nipals::CodedColumnSums(t, zt + lb_, (j0 - 1) / 8, (j1 - 1) / 8, cs);
  }

  // Takes out the axis c (cells 1..Nvar) with the scores t (rows Lb..Ub).
  void Deflate(const double* t, const double* c) {
    scores_.emplace_back(t + lb_, t + lb_ + rows_);
    axes_.emplace_back(c, c + nvar_ + 1);
  }

  Slot MakeSlot() const {
    Slot s;
    s.base = common_;
    if (!axes_.empty()) s.out.resize(common_.size());
    return s;
  }

  // out[j] := the row's cell j with the axes taken out in turn, j = j0..j1.
  void TakeOut(const double* z, int r, int j0, int j1, double* out) const {
    const double t0 = scores_[0][static_cast<size_t>(r)];
    const double* c0 = axes_[0].data();
    if (axes_.size() == 1) {
      Deflated1(z, t0, c0, j0, j1, out);
    } else {
      Deflated2(z, t0, c0, scores_[1][static_cast<size_t>(r)], axes_[1].data(), j0, j1, out);
      for (size_t k = 2; k < axes_.size(); ++k)
        Deflated1(out, scores_[k][static_cast<size_t>(r)], axes_[k].data(), j0, j1, out);
    }
  }

  // Row i with cells j0..j1 valid, before the axes are taken out.
  const double* Base(int i, int j0, int j1, Slot& s) const {
    if (s.row != i || s.j0 != j0 || s.j1 != j1) {
      // Only the cells in j0..j1 are put in (and taken out again for the next
      // row): a thread that adds up a block of columns pays for its block.
      for (long p = s.first; p < s.last; ++p) {
        const size_t j = static_cast<size_t>(col_[static_cast<size_t>(p)]);
        s.base[j] = common_[j];
      }
      const int* row = col_.data();
      long first = start_[static_cast<size_t>(i - lb_)], last = start_[static_cast<size_t>(i - lb_) + 1];
      if (j0 > 1) first = std::lower_bound(row + first, row + last, j0) - row;
      if (j1 < nvar_) last = std::upper_bound(row + first, row + last, j1) - row;
      for (long p = first; p < last; ++p)
        s.base[static_cast<size_t>(col_[static_cast<size_t>(p)])] = value_[static_cast<size_t>(p)];
      s.row = i;
      s.j0 = j0;
      s.j1 = j1;
      s.first = first;
      s.last = last;
    }
    return s.base.data();
  }

  // Row i with cells j0..j1 valid.
  const double* Row(int i, int j0, int j1, Slot& s) const {
    const double* base = Base(i, j0, j1, s);
    if (axes_.empty()) return base;
    TakeOut(base, i - lb_, j0, j1, s.out.data());
    return s.out.data();
  }

  // The axes taken out so far, their cells and row i's scores on them.
  int TakenOut() const { return static_cast<int>(axes_.size()); }
  const double* Axis(int a) const { return axes_[static_cast<size_t>(a)].data(); }
  double Score(int a, int i) const {
    return scores_[static_cast<size_t>(a)][static_cast<size_t>(i - lb_)];
  }

 private:
  static uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  }
  int lb_ = 0, nvar_ = 0, rows_ = 0;
  std::vector<double> common_;   // the common value of each column
  std::vector<long> start_;      // row i's own cells: start_[i - Lb] .. start_[i - Lb + 1]
  std::vector<int> col_;
  std::vector<double> value_;
  // For the wide loops' column sums, eight columns (a chunk) at a time: a
  // byte per chunk and row marking the row's own cells, the cells in the
  // order chunk, row, column, and where each chunk's begin. For their
  // scores, per half of a group of kGroup rows: a byte per column marking
  // the rows with an own cell there, and the cells in the order column, row.
  bool wide_ = false;
  int chunks_ = 0;
  std::vector<unsigned char> masks_;
  std::vector<long> starts_;
  std::vector<double> stream_;
  std::vector<unsigned char> byColumn_;
  std::vector<double> columnStream_;
  std::vector<long> columnStart_;
  std::vector<std::vector<double>> scores_, axes_;  // the axes taken out, in order
};

// A buffer for each row of a group, when the table rebuilds its rows.
template <class Table>
struct RowBuffers {
  explicit RowBuffers(const Table& Z) {
    for (auto& s : slot) s = Z.MakeSlot();
  }
  typename Table::Slot& operator[](int k) { return slot[k]; }
  typename Table::Slot slot[kGroup];
};

// zt[i] := Σ_{j=1..Nvar} Z[i][j]·c[j] for the four rows z0..z3 of i..i+3.
// Four independent sums hide the latency of the additions; each keeps its
// own order.
void FourScores(const double* z0, const double* z1, const double* z2, const double* z3,
                int Nvar, const double* c, double* zt) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int j = 1; j <= Nvar; ++j) {
    const double cj = c[j];
    s0 = s0 + z0[j] * cj;
    s1 = s1 + z1[j] * cj;
    s2 = s2 + z2[j] * cj;
    s3 = s3 + z3[j] * cj;
  }
  zt[0] = s0;
  zt[1] = s1;
  zt[2] = s2;
  zt[3] = s3;
}

inline double OneScore(const double* z, int Nvar, const double* c) {
  double s = 0.0;
  for (int j = 1; j <= Nvar; ++j) s = s + z[j] * c[j];
  return s;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define SUITE_AVX2_SCORES 1
// acc[k] := (((acc[k] + z_k[0]·c[0]) + z_k[1]·c[1]) + z_k[2]·c[2]) + z_k[3]·c[3]
// for the four rows k: the products of four cells of each row, turned so
// that each lane holds one row.
__attribute__((target("avx2"))) inline __m256d AddFourCells(__m256d acc, const double* z0,
                                                            const double* z1, const double* z2,
                                                            const double* z3, __m256d c) {
  const __m256d p0 = _mm256_mul_pd(_mm256_loadu_pd(z0), c);
  const __m256d p1 = _mm256_mul_pd(_mm256_loadu_pd(z1), c);
  const __m256d p2 = _mm256_mul_pd(_mm256_loadu_pd(z2), c);
  const __m256d p3 = _mm256_mul_pd(_mm256_loadu_pd(z3), c);
  const __m256d t0 = _mm256_unpacklo_pd(p0, p1), t1 = _mm256_unpackhi_pd(p0, p1);
  const __m256d t2 = _mm256_unpacklo_pd(p2, p3), t3 = _mm256_unpackhi_pd(p2, p3);
  acc = _mm256_add_pd(acc, _mm256_permute2f128_pd(t0, t2, 0x20));
  acc = _mm256_add_pd(acc, _mm256_permute2f128_pd(t1, t3, 0x20));
  acc = _mm256_add_pd(acc, _mm256_permute2f128_pd(t0, t2, 0x31));
  return _mm256_add_pd(acc, _mm256_permute2f128_pd(t1, t3, 0x31));
}

// The scores of eight rows, two lanes of four rows: every row's sum is a
// chain of additions in column order, and eight chains at once keep the
// adder busy where four wait for each other's results.
__attribute__((target("avx2"))) void EightScoresAvx2(const double* const* z, int Nvar,
                                                     const double* c, double* zt) {
  __m256d lo = _mm256_setzero_pd(), hi = _mm256_setzero_pd();
  int j = 1;
  for (; j + 3 <= Nvar; j += 4) {
    const __m256d cj = _mm256_loadu_pd(c + j);
    lo = AddFourCells(lo, z[0] + j, z[1] + j, z[2] + j, z[3] + j, cj);
    hi = AddFourCells(hi, z[4] + j, z[5] + j, z[6] + j, z[7] + j, cj);
  }
  double s[8];
  _mm256_storeu_pd(s, lo);
  _mm256_storeu_pd(s + 4, hi);
  for (; j <= Nvar; ++j)
    for (int k = 0; k < 8; ++k) s[k] = s[k] + z[k][j] * c[j];
  std::copy(s, s + 8, zt);
}
#endif

// zt[k] := Σ_{j=1..Nvar} z_k[j]·c[j] for the n (1..kGroup) rows z_k.
void GroupScores(const double* const* z, int n, int Nvar, const double* c, double* zt) {
  int k = 0;
#ifdef SUITE_AVX2_SCORES
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    for (; k + 8 <= n; k += 8) EightScoresAvx2(z + k, Nvar, c, zt + k);
#endif
  for (; k + 4 <= n; k += 4) FourScores(z[k], z[k + 1], z[k + 2], z[k + 3], Nvar, c, zt + k);
  for (; k < n; ++k) zt[k] = OneScore(z[k], Nvar, c);
}

// cs[j] := cs[j] + Σ_{k} z_k[j]·a[k] over the n (1..4) rows z_k in their
// order, columns j0..j1. The columns are independent, so they go in vector
// lanes.
SUITE_VECTOR_CLONES void AddFourRows(const double* const* z, const double* a, int n, int j0,
                                     int j1, double* cs) {
  if (n == 4) {
    const double *z0 = z[0], *z1 = z[1], *z2 = z[2], *z3 = z[3];
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
#pragma omp simd
    for (int j = j0; j <= j1; ++j) {
      double s = cs[j];
      s = s + z0[j] * a0;
      s = s + z1[j] * a1;
      s = s + z2[j] * a2;
      s = s + z3[j] * a3;
      cs[j] = s;
    }
    return;
  }
  for (int k = 0; k < n; ++k) {
    const double* zk = z[k];
    const double ak = a[k];
#pragma omp simd
    for (int j = j0; j <= j1; ++j) cs[j] = cs[j] + zk[j] * ak;
  }
}

// The same for n (1..kGroup) rows, in their order.
void AddRows(const double* const* z, const double* a, int n, int j0, int j1, double* cs) {
  for (int k = 0; k < n; k += 4) AddFourRows(z + k, a + k, std::min(4, n - k), j0, j1, cs);
}

// f(i, n, z) for the rows i0..i1 in order, a group of n (1..kGroup) rows
// i..i+n-1 at a time, z holding their rows with cells j0..j1 valid.
template <class Table, class F>
void ForRowGroups(const Table& Z, int i0, int i1, int j0, int j1, const F& f) {
  RowBuffers<Table> buf(Z);
  for (int i = i0; i <= i1; i += kGroup) {
    const int n = std::min(kGroup, i1 - i + 1);
    const double* z[kGroup];
    for (int k = 0; k < n; ++k) z[k] = Z.Row(i + k, j0, j1, buf[k]);
    f(i, n, z);
  }
}

// Whether the wide group loops serve the table: they take out the axes found
// so far themselves, while rebuilding each cell in registers.
template <class Table>
bool Wide(const Table& Z) {
  return Z.WideReady() && Z.TakenOut() <= nipals::kMaxTakenOut;
}

// f(i, g) for the rows i0..i1 in order, a group of g.n rows i..i+g.n-1 at a
// time, g holding their rows before the axes are taken out and what the
// loops need to take the axes out.
template <class Table, class F>
void ForWideGroups(const Table& Z, int i0, int i1, const F& f) {
  nipals::GroupRows g;
  g.axes = Z.TakenOut();
  for (int a = 0; a < g.axes; ++a) g.axis[a] = Z.Axis(a);
  for (int i = i0; i <= i1; i += kGroup) {
    g.n = std::min(kGroup, i1 - i + 1);
    Z.WideGroup(i, g);
    for (int a = 0; a < g.axes; ++a)
      for (int k = 0; k < g.n; ++k) g.score[a][k] = Z.Score(a, i + k);
    f(i, g);
  }
}

// zt[i] := Σ_{j=1..Nvar} Z[i][j]·c[j] for i = i0..i1.
template <class Table>
void Scores(const Table& Z, int i0, int i1, int Nvar, const double* c, double* zt) {
  if (Wide(Z)) {
    ForWideGroups(Z, i0, i1, [&](int i, const nipals::GroupRows& g) {
      nipals::GroupScores(g, Nvar, c, zt + i);
    });
    return;
  }
  ForRowGroups(Z, i0, i1, 1, Nvar,
               [&](int i, int n, const double* const* z) { GroupScores(z, n, Nvar, c, zt + i); });
}

// cs[j] := cs[j] + Z[i][j]·zt[i] for all rows i = Lb..Ub in increasing
// order, columns j0..j1.
template <class Table>
void AddColumnSums(const Table& Z, int Lb, int Ub, const double* zt, int j0, int j1, double* cs) {
  if (j1 < j0) return;
  if (Wide(Z)) {
    if constexpr (std::is_same_v<Table, SparseTable>) {
      Z.WideColumnSums(zt, j0, j1, cs);
    } else {
      ForWideGroups(Z, Lb, Ub, [&](int i, const nipals::GroupRows& g) {
        nipals::AddGroup(g, zt + i, j0, j1, cs);
      });
    }
    return;
  }
  ForRowGroups(Z, Lb, Ub, j0, j1,
               [&](int i, int n, const double* const* z) { AddRows(z, zt + i, n, j0, j1, cs); });
}

// Both products of a pass on all rows Lb..Ub by one thread, a group of rows
// at a time: with c given the scores of the group, then their terms of the
// column sums, while the rows are in the cache. The rows go in order, so
// every column sum keeps its order. A coded table is small enough to stay in
// the caches between the two products.
template <class Table>
void PassRows(const Table& Z, int Lb, int Ub, int Nvar, const double* c, double* zt, double* cs) {
  if constexpr (std::is_same_v<Table, SparseTable>) {
    if (Wide(Z)) {
      if (c) Scores(Z, Lb, Ub, Nvar, c, zt);
      Z.WideColumnSums(zt, 1, Nvar, cs);
      return;
    }
  } else if (Wide(Z)) {
    ForWideGroups(Z, Lb, Ub, [&](int i, const nipals::GroupRows& g) {
      if (c) nipals::GroupScores(g, Nvar, c, zt + i);
      nipals::AddGroup(g, zt + i, 1, Nvar, cs);
    });
    return;
  }
  ForRowGroups(Z, Lb, Ub, 1, Nvar, [&](int i, int n, const double* const* z) {
    if (c) GroupScores(z, n, Nvar, c, zt + i);
    AddRows(z, zt + i, n, 1, Nvar, cs);
  });
}

// One pass over the table: with c given, the scores zt[i] := Z[i]·c first;
// then the column sums cs[j] := Σ_i Z[i][j]·zt[i]. One thread takes both
// products a group of rows at a time, so the table is read once per pass. Several
// threads would have to meet after the scores of every few rows, and on a
// busy machine a thread that the system schedules out holds up all others
// there: they share the rows for the scores, meet once, then each adds all
// rows into its own block of columns, so every sum keeps its order.
template <class Table>
void Pass(const Table& Z, int Lb, int Ub, int Nvar, const double* c, double* zt, double* cs,
          int threads) {
  std::fill(cs, cs + std::max(Nvar, 0) + 1, 0.0);
  if (Ub < Lb || Nvar < 1) return;
  if (threads <= 1 || !WorthThreads(Lb, Ub, Nvar)) {
    PassRows(Z, Lb, Ub, Nvar, c, zt, cs);
    return;
  }
#pragma omp parallel num_threads(threads)
  {
    const int nt = omp_get_num_threads(), t = omp_get_thread_num();
    const auto [j0, j1] = ColumnShare(Nvar, t, nt);
    if (c) {
      const auto [i0, i1] = RowShare(Lb, Ub, t, nt);
      Scores(Z, i0, i1, Nvar, c, zt);
#pragma omp barrier
    }
    AddColumnSums(Z, Lb, Ub, zt, j0, j1, cs);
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

// Where the threads of a team meet twice in every pass. The passes follow
// each other within a fraction of a millisecond, and a thread gone to sleep
// takes as long again to be woken and run, the longer the busier the
// machine: so a thread waits awake up to a millisecond first (measured:
// shorter waits cost more with other programs running); one that waits
// longer (a team mate is held up) sleeps and leaves its processor to other
// work.
class TeamMeeting {
 public:
  explicit TeamMeeting(int threads) : n_(threads) {}

  void Wait() {
    const unsigned round = round_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == n_) {
      arrived_.store(0, std::memory_order_relaxed);
      round_.fetch_add(1, std::memory_order_seq_cst);
      if (sleepers_.load(std::memory_order_seq_cst) > 0) round_.notify_all();
      return;
    }
    // Spinning first, then giving the processor to whatever else waits for
    // it (a team mate, when the machine has more threads than processors),
    // then sleeping.
    const auto start = std::chrono::steady_clock::now();
    const auto yieldFrom = start + std::chrono::microseconds(kSpinMicros);
    const auto sleepFrom = start + std::chrono::microseconds(kYieldMicros);
    for (unsigned i = 1;; ++i) {
      if (round_.load(std::memory_order_acquire) != round) return;
      if (i % 64 != 0) {
        Pause();
        continue;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now > sleepFrom) break;
      if (now > yieldFrom) std::this_thread::yield();
    }
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    while (round_.load(std::memory_order_seq_cst) == round)
      round_.wait(round, std::memory_order_seq_cst);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  static constexpr int kSpinMicros = 50, kYieldMicros = 1000;
  static void Pause() {
#if defined(__x86_64__) && defined(__GNUC__)
    _mm_pause();
#endif
  }
  const int n_;
  std::atomic<int> arrived_{0};
  std::atomic<unsigned> round_{0};
  std::atomic<int> sleepers_{0};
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
template <bool kTeam, class Table>
void NextPass(const Table& Z, int Lb, int Ub, int Nvar, double CEps, int IterMax, int i0, int i1,
              int j0, int j1, double* axis, double*& now, double*& old, double* cs, PassRun& run,
              PeriodFinder& periods, TeamMeeting* meet) {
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
    meet->Wait();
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
  if constexpr (kTeam) meet->Wait();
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

// What a block of passes did: how many passes it ran, and the seconds of a
// typical one: the median, so that a few passes held up by other programs
// do not decide, nor does the first, which wakes the team.
struct Block {
  int passes = 0;
  double perPass = 0.0;  // 0: too few passes to tell
};

// Up to `budget` passes with the given number of threads, from the column
// sums cs of the scores zt. Afterwards zt holds the last scores, ztOld the
// ones before, c the axis.
template <class Table>
Block RunPasses(const Table& Z, int Lb, int Ub, int Nvar, double CEps, int IterMax, double* c,
                std::vector<double>& zt, std::vector<double>& ztOld, double* cs, int threads,
                int budget, PassRun& run) {
  using Clock = std::chrono::steady_clock;
  double* const first = zt.data();
  double* const second = ztOld.data();
  Block block;
  // A block without a bound (one thread for the whole axis) is not timed.
  const bool timed = budget < std::numeric_limits<int>::max();
  std::vector<Clock::time_point> ends;
  if (timed) ends.reserve(static_cast<size_t>(std::max(budget, 0)));
  const auto finish = [&](int passes) {
    block.passes = passes;
    std::vector<double> took;
    for (size_t k = 1; k < ends.size(); ++k)
      took.push_back(std::chrono::duration<double>(ends[k] - ends[k - 1]).count());
    if (took.empty()) return;
    std::nth_element(took.begin(), took.begin() + took.size() / 2, took.end());
    block.perPass = std::max(took[took.size() / 2], 1e-12);
  };
  if (threads <= 1) {
    PeriodFinder periods(Lb, Ub, Nvar);
    double *now = first, *old = second;
    int k = 0;
    for (; k < budget && !run.ended; ++k) {
      NextPass<false>(Z, Lb, Ub, Nvar, CEps, IterMax, Lb, Ub, 1, Nvar, c, now, old, cs, run,
                      periods, nullptr);
      if (timed) ends.push_back(Clock::now());
    }
    finish(k);
    if (now != first) std::swap(zt, ztOld);
    return block;
  }
  std::unique_ptr<TeamMeeting> meet;
#pragma omp parallel num_threads(threads)
  {
    const int nt = omp_get_num_threads(), t = omp_get_thread_num();
#pragma omp single
    meet = std::make_unique<TeamMeeting>(nt);
    const auto [j0, j1] = ColumnShare(Nvar, t, nt);
    const auto [i0, i1] = RowShare(Lb, Ub, t, nt);
    std::vector<double> axis(static_cast<size_t>(Nvar) + 1, 0.0);
    PeriodFinder periods(Lb, Ub, Nvar);
    PassRun mine = run;
    double *now = first, *old = second;
    int k = 0;
    for (; k < budget && !mine.ended; ++k) {
      NextPass<true>(Z, Lb, Ub, Nvar, CEps, IterMax, i0, i1, j0, j1, axis.data(), now, old, cs,
                     mine, periods, meet.get());
      if (t == 0 && timed) ends.push_back(Clock::now());
    }
#pragma omp barrier
    if (t == 0) {
      if (!mine.noVariance) std::copy(axis.begin() + 1, axis.end(), c + 1);
      run = mine;
      finish(k);
      if (now != first) std::swap(zt, ztOld);
    }
  }
  return block;
}

// How many threads the passes take. Their results are the same for any
// number of threads, so the count can follow what the machine gives: the
// passes go in blocks, timed; short trial blocks with all threads, half of
// them and one, then blocks with the fastest, trying the next larger count
// again now and then, since other programs come and go, and less often each
// time the same count wins again. On a busy machine the threads of a team
// wait for each other twice per pass, and one of them held off the processor
// holds up all.
class TeamChoice {
 public:
  explicit TeamChoice(int team) : counts_{team, std::max(1, team / 2), 1} {}

  // Chooses the next block; then Threads() and Passes() tell it.
  void Pick() {
    trial_ = false;
    // Larger counts first: a team that shares the processors with other
    // programs leaves them placed unevenly for a while, and a smaller count
    // does not crowd them.
    for (int m = 0; m < 3; ++m)
      if (perPass_[m] == 0.0) {
        mode_ = m;
        trial_ = true;
        return;
      }
    const int last = mode_;
    settling_ = lastTrial_;
    mode_ = Best();
    // Blocks grow while the count stays: each one wakes its team anew.
    length_ = mode_ == last && !lastTrial_ ? std::min(2 * length_, kMaxBlock) : kBlock;
    if (retrying_) {
      retrying_ = false;
      interval_ = mode_ == winner_ ? std::min(2 * interval_, kMaxInterval) : kFirstInterval;
      winner_ = mode_;
    }
  }
  int Threads() const { return counts_[mode_]; }
  int Passes() const { return trial_ ? kTrial : length_; }

  // The block ran as `block` says. A count chosen on a lucky trial shows
  // itself in its first block, after which another is chosen; one passed
  // over on an unlucky trial waits for its next one, so trials are not too
  // short.
  void Took(const Block& block) {
    if (block.perPass == 0.0) return;
    const double now = block.perPass;
    lastTrial_ = trial_;
    // The first block after trials may still pay for them: it gets a second
    // one before it counts against its trial.
    if (settling_ && now > 1.5 * perPass_[mode_]) {
      settling_ = false;
      return;
    }
    settling_ = false;
    perPass_[mode_] = now;
    if (trial_ || (passes_ += block.passes) < interval_) return;
    // Only the next larger count is tried again: a smaller one's figure is
    // from a quieter time than now and so too good, and the winner's own
    // blocks show when it gets slower. On a busy machine the whole team loses
    // by far to half of it, and each trial of it costs.
    passes_ = 0;
    if (mode_ > 0) {
      retrying_ = true;
      perPass_[mode_ - 1] = 0.0;
    }
  }

 private:
  // Passes of a trial, of a first block and of the longest; passes between
  // trials of the other counts, at first and at most.
  static constexpr int kTrial = 6, kBlock = 32, kMaxBlock = 256, kFirstInterval = 256,
                       kMaxInterval = 1024;
  int Best() const {
    int best = 0;
    for (int m = 1; m < 3; ++m)
      if (perPass_[m] < perPass_[best]) best = m;
    return best;
  }
  int counts_[3];
  double perPass_[3] = {0.0, 0.0, 0.0};  // seconds per pass with each count; 0: to be tried
  int mode_ = 0, winner_ = 0, passes_ = 0, interval_ = kFirstInterval, length_ = kBlock;
  bool trial_ = false, lastTrial_ = true, retrying_ = false, settling_ = false;
};

// The passes of one axis, with the thread counts that `choice` picks.
template <class Table>
void AxisPasses(const Table& Z, int Lb, int Ub, int Nvar, double CEps, int IterMax, double* c,
                std::vector<double>& zt, std::vector<double>& ztOld, double* cs, PassRun& run,
                TeamChoice& choice) {
  if (omp_get_max_threads() <= 1 || !WorthThreads(Lb, Ub, Nvar)) {
    RunPasses(Z, Lb, Ub, Nvar, CEps, IterMax, c, zt, ztOld, cs, 1, std::numeric_limits<int>::max(),
              run);
    return;
  }
  while (!run.ended) {
    choice.Pick();
    choice.Took(RunPasses(Z, Lb, Ub, Nvar, CEps, IterMax, c, zt, ztOld, cs, choice.Threads(),
                          choice.Passes(), run));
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

namespace {

// One principal axis of the table Z (dense or coded); zt receives the scores
// on it. False when no variance is left (C zero, nothing to take out).
template <class Table>
bool OneAxis(const Table& Z, TVector& C, double& L, int Lb, int Ub, int Nvar, double CEps,
             int IterMax, std::vector<double>& zt, TeamChoice& choice) {
  C.Clear();
  DimVector(C, Nvar);
  double* c = C.data();
  const size_t rows = static_cast<size_t>(std::max(Ub, -1) + 1);
  zt.assign(rows, 0.0);
  std::vector<double> ztOld(rows), cs(static_cast<size_t>(std::max(Nvar, 0)) + 1);

  for (int i = Lb; i <= Ub; ++i) zt[i] = 1.0 - RandomReal();
  const int team = WorthThreads(Lb, Ub, Nvar) ? omp_get_max_threads() : 1;
  Pass(Z, Lb, Ub, Nvar, nullptr, zt.data(), cs.data(), team);
  PassRun run;
  AxisPasses(Z, Lb, Ub, Nvar, CEps, IterMax, c, zt, ztOld, cs.data(), run, choice);
  const int Iter = run.iter;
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
  L = var;
  if (Iter > IterMax) SetErrCode(MatNonConv);
  // The scores of the last pass are the projections on the final axis.
  return true;
}

}  // namespace

void NIPALS(const TMatrix& Z, TVector& C, double& L, int Lb, int Ub, int Nvar, double CEps,
            int IterMax) {
  std::vector<double> zt;
  TeamChoice choice(omp_get_max_threads());
  if (!OneAxis(DenseTable(Z), C, L, Lb, Ub, Nvar, CEps, IterMax, zt, choice)) return;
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
  SparseTable coded;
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
    std::copy_n(Z.data(), static_cast<size_t>(Z.Rows()) * static_cast<size_t>(Z.Cols()),
                ZZ.data());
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
