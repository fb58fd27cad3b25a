#include "plainloops.h"

#include <algorithm>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace suite::nipals {

// The innermost loops, built for the wider vector units too where the
// processor has them: the same operations in the same order per cell, so
// the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define SUITE_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define SUITE_VECTOR_CLONES
#endif

namespace {

// zt[i] := Σ_{j=1..Nvar} Z[i][j]·c[j] for the four rows z0..z3 of i..i+3.
// Four independent sums hide the latency of the additions; each keeps its
// own order.
void FourScores(const double* z0, const double* z1, const double* z2, const double* z3, int Nvar,
                const double* c, double* zt) {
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

}  // namespace

SUITE_VECTOR_CLONES void AddFourRows(const double* const* z, const double* a, int n, int j0, int j1,
                                     double* cs) {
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

SUITE_VECTOR_CLONES void Deflated1(const double* z, double t, const double* c, int j0, int j1,
                                   double* out) {
#pragma omp simd
  for (int j = j0; j <= j1; ++j) out[j] = z[j] - t * c[j];
}

SUITE_VECTOR_CLONES void Deflated2(const double* z, double t, const double* c, double u,
                                   const double* d, int j0, int j1, double* out) {
#pragma omp simd
  for (int j = j0; j <= j1; ++j) {
    const double once = z[j] - t * c[j];
    out[j] = once - u * d[j];
  }
}

void RowScores(const double* const* z, int n, int Nvar, const double* c, double* zt) {
  int k = 0;
#ifdef SUITE_AVX2_SCORES
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    for (; k + 8 <= n; k += 8) EightScoresAvx2(z + k, Nvar, c, zt + k);
#endif
  for (; k + 4 <= n; k += 4) FourScores(z[k], z[k + 1], z[k + 2], z[k + 3], Nvar, c, zt + k);
  for (; k < n; ++k) zt[k] = OneScore(z[k], Nvar, c);
}

}  // namespace suite::nipals
