#include "wideloops.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SUITE_NIPALS_AVX512 1
// The compiler's own unpack intrinsics start from an undefined register and
// it then warns about it, at every call.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace suite::nipals {

namespace {

std::atomic<bool> switchedOff{false};

#ifdef SUITE_NIPALS_AVX512
#define SUITE_WIDE __attribute__((target("avx512f,popcnt")))

// zt[k] := zt[k] + cell(k, j)·c[j] for j = j0..Nvar in order, rows given
// whole.
template <int A>
void PlainScores(const GroupRows& g, int j0, int Nvar, const double* c, double* zt) {
  for (int k = 0; k < g.n; ++k)
    for (int j = j0; j <= Nvar; ++j) {
      double v = g.base[k][j];
      if constexpr (A >= 1) v = v - g.score[0][k] * g.axis[0][j];
      if constexpr (A >= 2) v = v - g.score[1][k] * g.axis[1][j];
      zt[k] = zt[k] + v * c[j];
    }
}

// Cells j..j+7 of row k given whole (lanes where `mask` is clear are 0 and
// unused).
template <int A>
SUITE_WIDE inline __m512d Cells(const GroupRows& g, int k, int j, __mmask8 mask,
                                const __m512d* axis) {
  __m512d v = _mm512_maskz_loadu_pd(mask, g.base[k] + j);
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
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b0, b4, 0x88));  // column 0 of the eight
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b2, b6, 0x88));  // 1
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b1, b5, 0x88));  // 2
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b3, b7, 0x88));  // 3
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b0, b4, 0xDD));  // 4
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b2, b6, 0xDD));  // 5
  acc = _mm512_add_pd(acc, _mm512_shuffle_f64x2(b1, b5, 0xDD));  // 6
  return _mm512_add_pd(acc, _mm512_shuffle_f64x2(b3, b7, 0xDD));  // 7
}

// acc := acc plus, lane by lane, the products of cells j..j+7 of the eight
// rows 8h..8h+7 with c, in column order.
template <int A>
SUITE_WIDE inline __m512d AddChunk(__m512d acc, const GroupRows& g, int h, int j,
                                   const __m512d* axis, __m512d cj) {
  __m512d p[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) p[k] = _mm512_mul_pd(Cells<A>(g, 8 * h + k, j, 0xFF, axis), cj);
  return AddTurned(acc, p);
}

// With H = 2, two halves of eight rows, one sum chain each, so that one
// chain's additions run while the other's wait for their results.
template <int A, int H>
SUITE_WIDE void ScoreLoop(const GroupRows& g, int Nvar, const double* c, double* s) {
  __m512d acc0 = _mm512_setzero_pd(), acc1 = _mm512_setzero_pd();
  __m512d axis[A > 0 ? A : 1];
  int j = 1;
  for (; j + 7 <= Nvar; j += 8) {
#pragma GCC unroll 2
    for (int a = 0; a < A; ++a) axis[a] = _mm512_loadu_pd(g.axis[a] + j);
    const __m512d cj = _mm512_loadu_pd(c + j);
    acc0 = AddChunk<A>(acc0, g, 0, j, axis, cj);
    if constexpr (H == 2) acc1 = AddChunk<A>(acc1, g, 1, j, axis, cj);
  }
  _mm512_storeu_pd(s, acc0);
  _mm512_storeu_pd(s + 8, acc1);
  PlainScores<A>(g, j, Nvar, c, s);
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
  for (int j = 1; j <= Nvar; ++j) {
    const __m512d cj = _mm512_set1_pd(c[j]);
    __m512d axis[A > 0 ? A : 1];
    for (int a = 0; a < A; ++a) axis[a] = _mm512_set1_pd(g.axis[a][j]);
#pragma GCC unroll 2
    for (int h = 0; h < H; ++h) {
      const unsigned m = g.byColumn[h][j - 1];
      __m512d v = _mm512_mask_expandloadu_pd(_mm512_set1_pd(g.common[j]), static_cast<__mmask8>(m),
                                             own[h]);
      own[h] += __builtin_popcount(m);
      for (int a = 0; a < A; ++a) v = _mm512_sub_pd(v, _mm512_mul_pd(t[a][h], axis[a]));
      acc[h] = _mm512_add_pd(acc[h], _mm512_mul_pd(v, cj));
    }
  }
  _mm512_storeu_pd(s, acc[0]);
  _mm512_storeu_pd(s + 8, acc[1]);
}

// Lanes past the group's last row are dropped (a coded group marks no own
// cells for them; whole rows repeat row 0 there).
template <int A>
SUITE_WIDE void WideScores(const GroupRows& given, int Nvar, const double* c, double* zt) {
  double s[kGroup];
  const bool two = given.n > kGroup / 2;
  if (given.coded) {
    if (two)
      CodedScoreLoop<A, 2>(given, Nvar, c, s);
    else
      CodedScoreLoop<A, 1>(given, Nvar, c, s);
  } else {
    GroupRows g = given;
    for (int k = g.n; k < kGroup; ++k) {
      g.base[k] = g.base[0];
      for (int a = 0; a < A; ++a) g.score[a][k] = g.score[a][0];
    }
    if (two)
      ScoreLoop<A, 2>(g, Nvar, c, s);
    else
      ScoreLoop<A, 1>(g, Nvar, c, s);
  }
  std::copy(s, s + given.n, zt);
}

// Columns j..j+8W-1 (the last chunk cut to `last` by its mask): W sums
// side by side, so that W chains of additions overlap.
template <int A, int W>
SUITE_WIDE inline void AddChunks(const GroupRows& g, const double* zt, int j, __mmask8 last,
                                 double* cs) {
  __m512d axis[W][A > 0 ? A : 1], s[W];
  const auto mask = [&](int w) { return w == W - 1 ? last : static_cast<__mmask8>(0xFF); };
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) {
    for (int a = 0; a < A; ++a) axis[w][a] = _mm512_maskz_loadu_pd(mask(w), g.axis[a] + j + 8 * w);
    s[w] = _mm512_maskz_loadu_pd(mask(w), cs + j + 8 * w);
  }
  for (int k = 0; k < g.n; ++k) {
    const __m512d t = _mm512_set1_pd(zt[k]);
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w)
      s[w] = _mm512_add_pd(s[w], _mm512_mul_pd(Cells<A>(g, k, j + 8 * w, mask(w), axis[w]), t));
  }
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) _mm512_mask_storeu_pd(cs + j + 8 * w, mask(w), s[w]);
}

template <int A>
SUITE_WIDE void WideAdd(const GroupRows& g, const double* zt, int j0, int j1, double* cs) {
  int j = j0;
  for (; j + 31 <= j1; j += 32) AddChunks<A, 4>(g, zt, j, 0xFF, cs);
  for (; j + 7 <= j1; j += 8) AddChunks<A, 1>(g, zt, j, 0xFF, cs);
  if (j <= j1) AddChunks<A, 1>(g, zt, j, static_cast<__mmask8>((1u << (j1 - j + 1)) - 1), cs);
}

// The column sums of W chunks from chunk c over all rows of a coded table:
// the W sums stay in registers from the first row to the last.
template <int A, int W>
SUITE_WIDE void CodedChunks(const CodedColumns& t, const double* zt, int c, double* cs) {
  __m512d common[W], axis[W][A > 0 ? A : 1], s[W];
  __mmask8 lanes[W];
  const double* own[W];
  const unsigned char* masks[W];
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) {
    const int j = 8 * (c + w) + 1;
    lanes[w] = t.Nvar - j >= 7 ? 0xFF : static_cast<__mmask8>((1u << (t.Nvar - j + 1)) - 1);
    common[w] = _mm512_maskz_loadu_pd(lanes[w], t.common + j);
    for (int a = 0; a < A; ++a) axis[w][a] = _mm512_maskz_loadu_pd(lanes[w], t.axis[a] + j);
    s[w] = _mm512_maskz_loadu_pd(lanes[w], cs + j);
    own[w] = t.stream + t.start[c + w];
    masks[w] = t.masks + static_cast<long>(c + w) * t.rows;
  }
  for (int r = 0; r < t.rows; ++r) {
    const __m512d z = _mm512_set1_pd(zt[r]);
    __m512d score[A > 0 ? A : 1];
    for (int a = 0; a < A; ++a) score[a] = _mm512_set1_pd(t.score[a][r]);
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
      const unsigned m = masks[w][r];
      __m512d v = _mm512_mask_expandloadu_pd(common[w], static_cast<__mmask8>(m), own[w]);
      own[w] += __builtin_popcount(m);
      for (int a = 0; a < A; ++a) v = _mm512_sub_pd(v, _mm512_mul_pd(score[a], axis[w][a]));
      s[w] = _mm512_add_pd(s[w], _mm512_mul_pd(v, z));
    }
  }
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) _mm512_mask_storeu_pd(cs + 8 * (c + w) + 1, lanes[w], s[w]);
}

template <int A>
SUITE_WIDE void WideCodedSums(const CodedColumns& t, const double* zt, int c0, int c1,
                              double* cs) {
  int c = c0;
  for (; c + 3 <= c1; c += 4) CodedChunks<A, 4>(t, zt, c, cs);
  for (; c <= c1; ++c) CodedChunks<A, 1>(t, zt, c, cs);
}

bool ProcessorHasIt() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt");
  return has;
}
#else
// Without the vector unit WideLoops() is false and nothing below is called.
bool ProcessorHasIt() { return false; }

template <int A>
void WideScores(const GroupRows&, int, const double*, double*) {
  std::abort();
}

template <int A>
void WideAdd(const GroupRows&, const double*, int, int, double*) {
  std::abort();
}

template <int A>
void WideCodedSums(const CodedColumns&, const double*, int, int, double*) {
  std::abort();
}
#endif

}  // namespace

bool WideLoops() { return ProcessorHasIt() && !switchedOff.load(std::memory_order_relaxed); }

void UseWideLoops(bool use) { switchedOff.store(!use, std::memory_order_relaxed); }

void GroupScores(const GroupRows& g, int Nvar, const double* c, double* zt) {
  switch (g.axes) {
    case 0: return WideScores<0>(g, Nvar, c, zt);
    case 1: return WideScores<1>(g, Nvar, c, zt);
    default: return WideScores<2>(g, Nvar, c, zt);
  }
}

void AddGroup(const GroupRows& g, const double* zt, int j0, int j1, double* cs) {
  switch (g.axes) {
    case 0: return WideAdd<0>(g, zt, j0, j1, cs);
    case 1: return WideAdd<1>(g, zt, j0, j1, cs);
    default: return WideAdd<2>(g, zt, j0, j1, cs);
  }
}

void CodedColumnSums(const CodedColumns& t, const double* zt, int c0, int c1, double* cs) {
  switch (t.axes) {
    case 0: return WideCodedSums<0>(t, zt, c0, c1, cs);
    case 1: return WideCodedSums<1>(t, zt, c0, c1, cs);
    default: return WideCodedSums<2>(t, zt, c0, c1, cs);
  }
}

}  // namespace suite::nipals
