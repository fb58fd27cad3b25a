#include "nipalsloops.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SUITE_NIPALS_AVX512 1
#endif

namespace suite::nipals {

namespace {

std::atomic<bool> switchedOff{false};

inline unsigned Mask(const GroupRows& g, int chunk, int k) { return g.masks[chunk * kGroup + k]; }

// Where row k's own cells of a chunk begin in its half's stream.
inline const double* OwnCells(const GroupRows& g, int chunk, int k) {
  const int h = k / 8;
  const double* p = g.stream[h] + g.start[h][chunk];
  for (int r = 8 * h; r < k; ++r) p += __builtin_popcount(Mask(g, chunk, r));
  return p;
}

// zt[k] := zt[k] + cell(k, j)·c[j] for j = j0..Nvar in order; j0..Nvar lie
// in one chunk when rows are coded.
template <int A, bool kCoded>
void PlainScores(const GroupRows& g, int j0, int Nvar, const double* c, double* zt) {
  const int chunk = (j0 - 1) >> 3;
  for (int k = 0; k < g.n; ++k) {
    const double* own = kCoded ? OwnCells(g, chunk, k) : nullptr;
    for (int j = j0; j <= Nvar; ++j) {
      double v = g.base[k][j];
      if constexpr (kCoded)
        if (Mask(g, (j - 1) >> 3, k) >> ((j - 1) & 7) & 1) v = *own++;
      if constexpr (A >= 1) v = v - g.score[0][k] * g.axis[0][j];
      if constexpr (A >= 2) v = v - g.score[1][k] * g.axis[1][j];
      zt[k] = zt[k] + v * c[j];
    }
  }
}

#ifdef SUITE_NIPALS_AVX512
#define SUITE_WIDE __attribute__((target("avx512f,popcnt")))

// Cells j..j+7 of row k (lanes where `mask` is clear are 0 and unused); a
// coded row takes its own cells from `own`, which moves past them.
// `common` holds the common values of the cells for a coded row.
template <int A, bool kCoded>
SUITE_WIDE inline __m512d Cells(const GroupRows& g, int k, int j, __mmask8 mask,
                                const __m512d* axis, const double*& own, __m512d common) {
  __m512d v;
  if constexpr (kCoded) {
    const unsigned m = Mask(g, (j - 1) >> 3, k);
    v = _mm512_mask_expandloadu_pd(common, static_cast<__mmask8>(m), own);
    own += __builtin_popcount(m);
  } else {
    v = _mm512_maskz_loadu_pd(mask, g.base[k] + j);
  }
  if constexpr (A >= 1) v = _mm512_sub_pd(v, _mm512_mul_pd(_mm512_set1_pd(g.score[0][k]), axis[0]));
  if constexpr (A >= 2) v = _mm512_sub_pd(v, _mm512_mul_pd(_mm512_set1_pd(g.score[1][k]), axis[1]));
  return v;
}

// acc := ((acc + q0) + q1) + ... + q7 where lane k of q_m is p[k]'s lane m:
// each lane of acc adds one row's eight products in column order.
SUITE_WIDE inline __m512d AddTurned(__m512d acc, const __m512d* p) {
  const __m512d a0 = _mm512_unpacklo_pd(p[0], p[1]), a1 = _mm512_unpackhi_pd(p[0], p[1]);
  const __m512d a2 = _mm512_unpacklo_pd(p[2], p[3]), a3 = _mm512_unpackhi_pd(p[2], p[3]);
  const __m512d a4 = _mm512_unpacklo_pd(p[4], p[5]), a5 = _mm512_unpackhi_pd(p[4], p[5]);
  const __m512d a6 = _mm512_unpacklo_pd(p[6], p[7]), a7 = _mm512_unpackhi_pd(p[6], p[7]);
  const __m512d b0 = _mm512_shuffle_f64x2(a0, a2, 0x88), b1 = _mm512_shuffle_f64x2(a0, a2, 0xDD);
  const __m512d b2 = _mm512_shuffle_f64x2(a1, a3, 0x88), b3 = _mm512_shuffle_f64x2(a1, a3, 0xDD);
  const __m512d b4 = _mm512_shuffle_f64x2(a4, a6, 0x88), b5 = _mm512_shuffle_f64x2(a4, a6, 0xDD);
  const __m512d b6 = _mm512_shuffle_f64x2(a5, a7, 0x88), b7 = _mm512_shuffle_f64x2(a5, a7, 0xDD);
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b0, b4, 0x88));   // column 0 of the eight
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b2, b6, 0x88));   // 1
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b1, b5, 0x88));   // 2
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b3, b7, 0x88));   // 3
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b0, b4, 0xDD));   // 4
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b2, b6, 0xDD));   // 5
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b1, b5, 0xDD));   // 6
  return _mm512_add_pd(acc, _mm512_shuffle_f64x2(b3, b7, 0xDD));  // 7
}

// acc := acc plus, lane by lane, the products of cells j..j+7 of the eight
// rows 8h..8h+7 with c, in column order.
template <int A, bool kCoded>
SUITE_WIDE inline __m512d AddChunk(__m512d acc, const GroupRows& g, int h, int j,
                                   const __m512d* axis, __m512d cj) {
  const double* own = kCoded ? g.stream[h] + g.start[h][(j - 1) >> 3] : nullptr;
  const __m512d common = kCoded ? _mm512_loadu_pd(g.base[0] + j) : _mm512_setzero_pd();
  __m512d p[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k)
    p[k] = _mm512_mul_pd(Cells<A, kCoded>(g, 8 * h + k, j, 0xFF, axis, own, common), cj);
  return AddTurned(acc, p);
}

// With H = 2, two halves of eight rows, one sum chain each, so that one
// chain's additions run while the other's wait for their results.
template <int A, bool kCoded, int H>
SUITE_WIDE void WideScoreLoop(const GroupRows& g, int Nvar, const double* c, double* s) {
  __m512d acc0 = _mm512_setzero_pd(), acc1 = _mm512_setzero_pd();
  __m512d axis[A > 0 ? A : 1];
  int j = 1;
  for (; j + 7 <= Nvar; j += 8) {
#pragma GCC unroll 2
    for (int a = 0; a < A; ++a) axis[a] = _mm512_loadu_pd(g.axis[a] + j);
    const __m512d cj = _mm512_loadu_pd(c + j);
    acc0 = AddChunk<A, kCoded>(acc0, g, 0, j, axis, cj);
    if constexpr (H == 2) acc1 = AddChunk<A, kCoded>(acc1, g, 1, j, axis, cj);
  }
  _mm512_storeu_pd(s, acc0);
  _mm512_storeu_pd(s + 8, acc1);
  PlainScores<A, kCoded>(g, j, Nvar, c, s);
}

// The scores of a coded group with a lane for each row: a column's cells of
// eight rows are its common value with the rows' own cells put in, so no
// row needs turning into a lane, and each lane adds its row's products in
// column order.
template <int A, int H>
SUITE_WIDE void CodedScoreLoop(const GroupRows& g, int Nvar, const double* c, double* s) {
  __m512d acc[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()};
  __m512d t[A > 0 ? A : 1][2];
  const double* own[2] = {g.columnStream[0], g.columnStream[1]};
  for (int a = 0; a < A; ++a)
    for (int h = 0; h < H; ++h) t[a][h] = _mm512_loadu_pd(&g.score[a][8 * h]);
  const double* common = g.base[0];
  for (int j = 1; j <= Nvar; ++j) {
    const __m512d cj = _mm512_set1_pd(c[j]);
    __m512d axis[A > 0 ? A : 1];
    for (int a = 0; a < A; ++a) axis[a] = _mm512_set1_pd(g.axis[a][j]);
#pragma GCC unroll 2
    for (int h = 0; h < H; ++h) {
      const unsigned m = g.byColumn[h][j - 1];
      __m512d v = _mm512_mask_expandloadu_pd(_mm512_set1_pd(common[j]), static_cast<__mmask8>(m),
                                             own[h]);
      own[h] += __builtin_popcount(m);
      for (int a = 0; a < A; ++a) v = _mm512_sub_pd(v, _mm512_mul_pd(t[a][h], axis[a]));
      acc[h] = _mm512_add_pd(acc[h], _mm512_mul_pd(v, cj));
    }
  }
  _mm512_storeu_pd(s, acc[0]);
  _mm512_storeu_pd(s + 8, acc[1]);
}

// Missing rows repeat row 0 (a coded group marks no own cells for them);
// their lanes are dropped.
template <int A, bool kCoded>
SUITE_WIDE void WideScores(const GroupRows& given, int Nvar, const double* c, double* zt) {
  if constexpr (kCoded) {
    double s[kGroup];
    if (given.n > kGroup / 2)
      CodedScoreLoop<A, 2>(given, Nvar, c, s);
    else
      CodedScoreLoop<A, 1>(given, Nvar, c, s);
    std::copy(s, s + given.n, zt);
    return;
  }
  GroupRows g = given;
  for (int k = g.n; k < kGroup; ++k) {
    g.base[k] = g.base[0];
    for (int a = 0; a < A; ++a) g.score[a][k] = g.score[a][0];
  }
  double s[kGroup];
  if (g.n > kGroup / 2)
    WideScoreLoop<A, kCoded, 2>(g, Nvar, c, s);
  else
    WideScoreLoop<A, kCoded, 1>(g, Nvar, c, s);
  std::copy(s, s + g.n, zt);
}

// Columns j..j+8W-1 (the last chunk cut to `last` by its mask): W sums
// side by side, so that W chains of additions overlap.
template <int A, bool kCoded, int W>
SUITE_WIDE inline void AddChunks(const GroupRows& g, const double* zt, int j, __mmask8 last,
                                 double* cs) {
  __m512d axis[W][A > 0 ? A : 1], s[W], common[W];
  const auto mask = [&](int w) { return w == W - 1 ? last : static_cast<__mmask8>(0xFF); };
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) {
    for (int a = 0; a < A; ++a) axis[w][a] = _mm512_maskz_loadu_pd(mask(w), g.axis[a] + j + 8 * w);
    s[w] = _mm512_maskz_loadu_pd(mask(w), cs + j + 8 * w);
    common[w] =
        kCoded ? _mm512_maskz_loadu_pd(mask(w), g.base[0] + j + 8 * w) : _mm512_setzero_pd();
  }
  const int chunk = (j - 1) >> 3;
  for (int h = 0; 8 * h < g.n; ++h) {
    const double* own[W];
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) own[w] = kCoded ? g.stream[h] + g.start[h][chunk + w] : nullptr;
    const int end = std::min(g.n, 8 * h + 8);
    for (int k = 8 * h; k < end; ++k) {
      const __m512d t = _mm512_set1_pd(zt[k]);
#pragma GCC unroll 4
      for (int w = 0; w < W; ++w)
        s[w] = _mm512_add_pd(
            s[w], _mm512_mul_pd(
                      Cells<A, kCoded>(g, k, j + 8 * w, mask(w), axis[w], own[w], common[w]), t));
    }
  }
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) _mm512_mask_storeu_pd(cs + j + 8 * w, mask(w), s[w]);
}

template <int A, bool kCoded>
SUITE_WIDE void WideAdd(const GroupRows& g, const double* zt, int j0, int j1, double* cs) {
  int j = j0;
  for (; j + 31 <= j1; j += 32) AddChunks<A, kCoded, 4>(g, zt, j, 0xFF, cs);
  for (; j + 7 <= j1; j += 8) AddChunks<A, kCoded, 1>(g, zt, j, 0xFF, cs);
  if (j <= j1)
    AddChunks<A, kCoded, 1>(g, zt, j, static_cast<__mmask8>((1u << (j1 - j + 1)) - 1), cs);
}

bool ProcessorHasIt() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt");
  return has;
}
#else
bool ProcessorHasIt() { return false; }

template <int A, bool kCoded>
void WideScores(const GroupRows& g, int Nvar, const double* c, double* zt) {
  std::fill(zt, zt + g.n, 0.0);
  for (int j = 1; j <= Nvar; j += 8) PlainScores<A, kCoded>(g, j, std::min(j + 7, Nvar), c, zt);
}

template <int A, bool kCoded>
void WideAdd(const GroupRows& g, const double* zt, int j0, int j1, double* cs) {
  for (int j = j0; j <= j1; j += 8) {
    const int chunk = (j - 1) >> 3, last = std::min(j + 7, j1);
    for (int k = 0; k < g.n; ++k) {
      const double* own = kCoded ? OwnCells(g, chunk, k) : nullptr;
      for (int i = j; i <= last; ++i) {
        double v = g.base[k][i];
        if constexpr (kCoded)
          if (Mask(g, chunk, k) >> ((i - 1) & 7) & 1) v = *own++;
        if constexpr (A >= 1) v = v - g.score[0][k] * g.axis[0][i];
        if constexpr (A >= 2) v = v - g.score[1][k] * g.axis[1][i];
        cs[i] = cs[i] + v * zt[k];
      }
    }
  }
}
#endif

template <bool kCoded>
void Scores(const GroupRows& g, int Nvar, const double* c, double* zt) {
  switch (g.axes) {
    case 0:
      return WideScores<0, kCoded>(g, Nvar, c, zt);
    case 1:
      return WideScores<1, kCoded>(g, Nvar, c, zt);
    default:
      return WideScores<2, kCoded>(g, Nvar, c, zt);
  }
}

template <bool kCoded>
void Add(const GroupRows& g, const double* zt, int j0, int j1, double* cs) {
  switch (g.axes) {
    case 0:
      return WideAdd<0, kCoded>(g, zt, j0, j1, cs);
    case 1:
      return WideAdd<1, kCoded>(g, zt, j0, j1, cs);
    default:
      return WideAdd<2, kCoded>(g, zt, j0, j1, cs);
  }
}

}  // namespace

bool WideLoops() { return ProcessorHasIt() && !switchedOff.load(std::memory_order_relaxed); }

void UseWideLoops(bool use) { switchedOff.store(!use, std::memory_order_relaxed); }

void GroupScores(const GroupRows& g, int Nvar, const double* c, double* zt) {
  if (g.coded)
    Scores<true>(g, Nvar, c, zt);
  else
    Scores<false>(g, Nvar, c, zt);
}

void AddGroup(const GroupRows& g, const double* zt, int j0, int j1, double* cs) {
  if (g.coded)
    Add<true>(g, zt, j0, j1, cs);
  else
    Add<false>(g, zt, j0, j1, cs);
}

}  // namespace suite::nipals
