#include "gtmloops.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "runstop.h"

// The 4-wide helpers are always inlined, so the note that passing them
// unlined would differ between instruction sets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace suite::gtmloops {
namespace {

// Register tile: 4 outputs along i (their A values broadcast) times 8 along j
// (their B values in two 4-wide vectors); with AVX-512, 8 along i times 16
// along j in two 8-wide vectors.
constexpr int kTileI = 4;
constexpr int kTileJ = 8;
// Cache tiles. The summed index goes in chunks of 1024 (a stored partial sum
// and the set-up of a tile cost little beside 1024 steps). For each chunk the
// B values of up to 1024 outputs along j are packed once, together by all
// threads (8 MB at most, shared in the last-level cache); then each task packs
// the A values of 32 outputs along i (256 KB, its second-level cache) and
// updates the 32 x 256 outputs of its share of j, reading B one panel (64 KB,
// 128 KB for the AVX-512 tiles) at a time. B is thus read from memory once per
// chunk and A once per share. (Chunks of 256 and 512 were measured slower on
// one thread.)
constexpr int kChunkT = 1024;
constexpr int kGroupI = 32;
constexpr int kShareJ = 256;
constexpr int kSpanJ = 1024;
// Slabs of rows between stop points: about this many steps, never fewer
// rows than kSlabRows.
constexpr double kSlabWork = 134217728.0;
constexpr int kSlabRows = 1024;

// Four doubles: one AVX register where the instruction set has it, two SSE
// registers otherwise. Element-wise arithmetic, so the value of every lane is
// the same as the scalar operation's.
typedef double V4 __attribute__((vector_size(32)));

inline __attribute__((always_inline)) V4 Load(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline __attribute__((always_inline)) void Store(double* p, V4 v) { std::memcpy(p, &v, sizeof v); }
inline __attribute__((always_inline)) V4 Broadcast(double x) { return V4{x, x, x, x}; }

// b - x. The fused form computes -(x * 1) + b with one rounding, which is
// exactly b - x since the product is exact, but it runs on the multiply
// units: half of the differences of a distance step go there, so that the
// adders are not the only busy ports.
// (Written as an instruction: the chain of inlined helpers is compiled for
// the baseline set and only the task that uses it enables the instruction.)
template <bool kFused>
inline __attribute__((always_inline)) V4 Diff(V4 b, V4 x) {
  if constexpr (kFused) {
    const V4 one = Broadcast(1.0);
    asm("vfnmadd231pd %2, %1, %0" : "+x"(b) : "x"(x), "x"(one));
    return b;
  } else {
    return b - x;
  }
}

// ct (4 x 8, row-major) += the terms of tl steps of t. `a` holds the 4
// values along i as 4 streams of kChunkT steps (so that each is broadcast
// straight from memory, which keeps the arithmetic ports free), `b` holds 8
// values per step.
template <bool kSquare, bool kFused>
inline __attribute__((always_inline)) void MicroTile(const double* a, const double* b, int tl,
                                                     double* ct) {
  V4 c00 = Load(ct), c01 = Load(ct + 4);
  V4 c10 = Load(ct + 8), c11 = Load(ct + 12);
  V4 c20 = Load(ct + 16), c21 = Load(ct + 20);
  V4 c30 = Load(ct + 24), c31 = Load(ct + 28);
  for (int t = 0; t < tl; ++t) {
    const V4 b0 = Load(b + kTileJ * t), b1 = Load(b + kTileJ * t + 4);
    const double* at = a + t;
    if constexpr (kSquare) {
      V4 x = Broadcast(at[0]), d0 = Diff<kFused>(b0, x), d1 = b1 - x;
      c00 += d0 * d0;
      c01 += d1 * d1;
      x = Broadcast(at[1 * kChunkT]);
      d0 = Diff<kFused>(b0, x);
      d1 = b1 - x;
      c10 += d0 * d0;
      c11 += d1 * d1;
      x = Broadcast(at[2 * kChunkT]);
      d0 = Diff<kFused>(b0, x);
      d1 = b1 - x;
      c20 += d0 * d0;
      c21 += d1 * d1;
      x = Broadcast(at[3 * kChunkT]);
      d0 = Diff<kFused>(b0, x);
      d1 = b1 - x;
      c30 += d0 * d0;
      c31 += d1 * d1;
    } else {
      V4 x = Broadcast(at[0]);
      c00 += x * b0;
      c01 += x * b1;
      x = Broadcast(at[1 * kChunkT]);
      c10 += x * b0;
      c11 += x * b1;
      x = Broadcast(at[2 * kChunkT]);
      c20 += x * b0;
      c21 += x * b1;
      x = Broadcast(at[3 * kChunkT]);
      c30 += x * b0;
      c31 += x * b1;
    }
  }
  Store(ct, c00);
  Store(ct + 4, c01);
  Store(ct + 8, c10);
  Store(ct + 12, c11);
  Store(ct + 16, c20);
  Store(ct + 20, c21);
  Store(ct + 24, c30);
  Store(ct + 28, c31);
}

// Eight doubles: one AVX-512 register. The wide tile takes up to kWideRows
// outputs along i (broadcast) times 16 along j (two registers).
typedef double V8 __attribute__((vector_size(64)));
constexpr int kWideRows = 8;
constexpr int kWideJ = 16;

template <bool kFused>
inline __attribute__((always_inline)) V8 Diff8(V8 b, V8 x) {
  if constexpr (kFused) {
    const V8 one = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    asm("vfnmadd231pd %2, %1, %0" : "+v"(b) : "v"(x), "v"(one));
    return b;
  } else {
    return b - x;
  }
}

// ct (kRows x kWideJ, row-major) += the terms of tl steps; `a` holds kRows
// streams of kChunkT steps, `b` kWideJ values per step.
template <bool kSquare, bool kFused, int kRows>
inline __attribute__((always_inline)) void WideTile(const double* a, const double* b, int tl,
                                                    double* ct) {
  V8 c0[kRows], c1[kRows];
#pragma GCC unroll 16
  for (int r = 0; r < kRows; ++r) {
    std::memcpy(&c0[r], ct + r * kWideJ, sizeof(V8));
    std::memcpy(&c1[r], ct + r * kWideJ + 8, sizeof(V8));
  }
  for (int t = 0; t < tl; ++t) {
    V8 b0, b1;
    std::memcpy(&b0, b + kWideJ * t, sizeof b0);
    std::memcpy(&b1, b + kWideJ * t + 8, sizeof b1);
    const double* at = a + t;
#pragma GCC unroll 16
    for (int r = 0; r < kRows; ++r) {
      const double v = at[r * kChunkT];
      const V8 x = {v, v, v, v, v, v, v, v};
      if constexpr (kSquare) {
        const V8 d0 = Diff8<kFused>(b0, x), d1 = b1 - x;
        c0[r] += d0 * d0;
        c1[r] += d1 * d1;
      } else {
        c0[r] += x * b0;
        c1[r] += x * b1;
      }
    }
  }
#pragma GCC unroll 16
  for (int r = 0; r < kRows; ++r) {
    std::memcpy(ct + r * kWideJ, &c0[r], sizeof(V8));
    std::memcpy(ct + r * kWideJ + 8, &c1[r], sizeof(V8));
  }
}

struct Job {
  Operand A, B;
  int I, J, T;
  const TMatrix* C;
};

// Copies value(i0 .. i0 + width - 1, t0 .. t0 + tl - 1) into dst, `width`
// values per step of t; positions beyond `last` are 0.
inline __attribute__((always_inline)) void PackSteps(Operand op, int i0, int last, int t0, int tl,
                                                     int width, double* dst) {
  const TMatrix& m = *op.m;
  const int n = std::min(width, last - i0 + 1);
  if (op.byColumn) {
    for (int tt = 0; tt < tl; ++tt) {
      const double* row = m[t0 + tt] + i0;
      double* d = dst + tt * width;
      for (int w = 0; w < n; ++w) d[w] = row[w];
      for (int w = n; w < width; ++w) d[w] = 0.0;
    }
  } else {
    for (int w = 0; w < n; ++w) {
      const double* row = m[i0 + w] + t0;
      for (int tt = 0; tt < tl; ++tt) dst[tt * width + w] = row[tt];
    }
    for (int w = n; w < width; ++w)
      for (int tt = 0; tt < tl; ++tt) dst[tt * width + w] = 0.0;
  }
}

// Copies value(i0 + w, t0 .. t0 + tl - 1) to dst + w * kChunkT for w below
// kTileI; streams beyond `last` are 0.
inline __attribute__((always_inline)) void PackStreams(Operand op, int i0, int last, int t0, int tl,
                                                       double* dst) {
  const TMatrix& m = *op.m;
  const int n = std::min(kTileI, last - i0 + 1);
  if (op.byColumn) {
    for (int tt = 0; tt < tl; ++tt) {
      const double* row = m[t0 + tt] + i0;
      for (int w = 0; w < n; ++w) dst[w * kChunkT + tt] = row[w];
    }
  } else {
    for (int w = 0; w < n; ++w) std::copy_n(m[i0 + w] + t0, tl, dst + w * kChunkT);
  }
  for (int w = n; w < kTileI; ++w) std::fill_n(dst + w * kChunkT, tl, 0.0);
}

// The outputs i0..i1 x j0..j1 of the current chunk t0 .. t0 + tl - 1; bpack
// holds the chunk's panels from column jbase on.
template <bool kSquare, bool kFused, bool kWide>
inline __attribute__((always_inline)) void RunTask(const Job& job, int i0, int i1, int j0, int j1,
                                                   int jbase, int t0, int tl, const double* bpack,
                                                   double* apack) {
  const TMatrix& C = *job.C;
  const int blocks = (i1 - i0 + kTileI) / kTileI;
  for (int b = 0; b < blocks; ++b)
    PackStreams(job.A, i0 + b * kTileI, i1, t0, tl, apack + b * kChunkT * kTileI);
  constexpr int kJ = kWide ? kWideJ : kTileJ;
  constexpr int kStep = kWide ? kWideRows / kTileI : 1;
  for (int jb = j0; jb <= j1; jb += kJ) {
    const int nj = std::min(kJ, j1 - jb + 1);
    const double* panel = bpack + static_cast<size_t>((jb - jbase) / kJ) * kChunkT * kJ;
    for (int b = 0; b < blocks;) {
      // Eight rows where two blocks of four are left, else four.
      const bool wide = kWide && b + kStep <= blocks;
      const int rows = wide ? kWideRows : kTileI;
      const int ib = i0 + b * kTileI, ni = std::min(rows, i1 - ib + 1);
      const double* a = apack + b * kChunkT * kTileI;
      double ct[kWideRows * kJ] = {};
      if (t0 > 1)
        for (int ii = 0; ii < ni; ++ii)
          for (int jj = 0; jj < nj; ++jj) ct[ii * kJ + jj] = C[ib + ii][jb + jj];
      if constexpr (kWide) {
        if (wide)
          WideTile<kSquare, kFused, kWideRows>(a, panel, tl, ct);
        else
          WideTile<kSquare, kFused, kTileI>(a, panel, tl, ct);
      } else {
        MicroTile<kSquare, kFused>(a, panel, tl, ct);
      }
      for (int ii = 0; ii < ni; ++ii)
        for (int jj = 0; jj < nj; ++jj) C[ib + ii][jb + jj] = ct[ii * kJ + jj];
      b += wide ? kStep : 1;
    }
  }
}

// The per-task work is compiled for AVX-512 (tiles of eight rows by sixteen
// columns), for AVX2 and for the baseline instruction set; the processor's
// support picks one. All give the same bits: element-wise arithmetic, and the
// only fused operation formed is the exact subtraction above.
void ProductTaskBaseline(const Job& job, int i0, int i1, int j0, int j1, int jbase, int t0, int tl,
                         const double* bpack, double* apack) {
  RunTask<false, false, false>(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
}

void SquareTaskBaseline(const Job& job, int i0, int i1, int j0, int j1, int jbase, int t0, int tl,
                        const double* bpack, double* apack) {
  RunTask<true, false, false>(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
}

__attribute__((target("avx2"))) void ProductTaskAvx2(const Job& job, int i0, int i1, int j0, int j1,
                                                     int jbase, int t0, int tl, const double* bpack,
                                                     double* apack) {
  RunTask<false, false, false>(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
}

__attribute__((target("avx2,fma"))) void SquareTaskAvx2(const Job& job, int i0, int i1, int j0,
                                                        int j1, int jbase, int t0, int tl,
                                                        const double* bpack, double* apack) {
  RunTask<true, true, false>(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
}

__attribute__((target("avx512f"))) void ProductTaskAvx512(const Job& job, int i0, int i1, int j0,
                                                          int j1, int jbase, int t0, int tl,
                                                          const double* bpack, double* apack) {
  RunTask<false, false, true>(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
}

__attribute__((target("avx512f"))) void SquareTaskAvx512(const Job& job, int i0, int i1, int j0,
                                                         int j1, int jbase, int t0, int tl,
                                                         const double* bpack, double* apack) {
  RunTask<true, true, true>(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
}

Vectors DetectVectors() {
  // Called from a static initialiser, possibly before the library's own.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return Vectors::kAvx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Vectors::kAvx2;
  return Vectors::kBaseline;
}
const Vectors kProcessorVectors = DetectVectors();
std::atomic<Vectors> gVectors{kProcessorVectors};

void Task(const Job& job, bool square, Vectors v, int i0, int i1, int j0, int j1, int jbase, int t0,
          int tl, const double* bpack, double* apack) {
  switch (v) {
    case Vectors::kAvx512:
      (square ? SquareTaskAvx512 : ProductTaskAvx512)(job, i0, i1, j0, j1, jbase, t0, tl, bpack,
                                                      apack);
      break;
    case Vectors::kAvx2:
      (square ? SquareTaskAvx2 : ProductTaskAvx2)(job, i0, i1, j0, j1, jbase, t0, tl, bpack, apack);
      break;
    default:
      (square ? SquareTaskBaseline : ProductTaskBaseline)(job, i0, i1, j0, j1, jbase, t0, tl, bpack,
                                                          apack);
  }
}

// The outputs of rows iFirst..iLast, every j.
void RunRows(const Job& job, bool square, Vectors v, int pw, int spanJ, std::vector<double>& bpack,
             int iFirst, int iLast) {
  const int groupsI = (iLast - iFirst + kGroupI) / kGroupI;
  // Small sums are not worth waking the thread team.
  const double work = static_cast<double>(iLast - iFirst + 1) * job.J * job.T;
#pragma omp parallel if (work > 2.0e5)
  {
    std::vector<double> apack(static_cast<size_t>(kGroupI) * kChunkT);
    for (int jbase = 1; jbase <= job.J; jbase += spanJ) {
      const int jlast = std::min(job.J, jbase + spanJ - 1);
      const int panels = (jlast - jbase + pw) / pw;
      const int shares = (jlast - jbase + kShareJ) / kShareJ;
      const int tasks = groupsI * shares;
      for (int t0 = 1; t0 <= job.T; t0 += kChunkT) {
        // A slab over many instances is seconds of work: its chunks show
        // the run at work (no stop can be taken inside the team).
        if (t0 > 1) Heartbeat();
        const int tl = std::min(kChunkT, job.T - t0 + 1);
#pragma omp for schedule(static)
        for (int p = 0; p < panels; ++p)
          PackSteps(job.B, jbase + p * pw, jlast, t0, tl, pw,
                    bpack.data() + static_cast<size_t>(p) * kChunkT * pw);
#pragma omp for schedule(dynamic, 1)
        for (int task = 0; task < tasks; ++task) {
          const int gi = task / shares, sj = task % shares;
          const int i0 = iFirst + gi * kGroupI, i1 = std::min(iLast, i0 + kGroupI - 1);
          const int j0 = jbase + sj * kShareJ, j1 = std::min(jlast, j0 + kShareJ - 1);
          Task(job, square, v, i0, i1, j0, j1, jbase, t0, tl, bpack.data(), apack.data());
        }
      }
    }
  }
}

void Run(const Job& job, bool square) {
  if (job.I < 1 || job.J < 1) return;
  if (job.T < 1) {
    for (int i = 1; i <= job.I; ++i) std::fill_n((*job.C)[i] + 1, job.J, 0.0);
    return;
  }
  const Vectors v = gVectors.load(std::memory_order_relaxed);
  // Width of a packed panel of B: a register tile's j extent.
  const int pw = v == Vectors::kAvx512 ? kWideJ : kTileJ;
  const int spanJ = std::min(kSpanJ, (job.J + pw - 1) / pw * pw);
  std::vector<double> bpack(static_cast<size_t>(spanJ) * kChunkT);
  // A long sum (the distances of a large set) goes in slabs of rows with a
  // stop point between them, so that a run can be stopped inside it. Each
  // output is still summed by one thread in its order, so the slabs change
  // no bit; a slab keeps enough tasks for the team, and B, packed again for
  // each slab, costs little beside the slab's own work.
  const double perRow = static_cast<double>(job.J) * job.T;
  const double rows = std::ceil(kSlabWork / perRow / kGroupI) * kGroupI;
  const int slab = rows >= job.I ? job.I : std::max(kSlabRows, static_cast<int>(rows));
  for (int i0 = 1; i0 <= job.I; i0 += slab) {
    if (i0 > 1) StopPoint();
    RunRows(job, square, v, pw, spanJ, bpack, i0, std::min(job.I, i0 + slab - 1));
  }
}

}  // namespace

Vectors ProcessorVectors() { return kProcessorVectors; }

void UseVectors(Vectors v) { gVectors.store(std::min(v, kProcessorVectors)); }

void ProductSum(Operand A, Operand B, int I, int J, int T, const TMatrix& C) {
  Run(Job{A, B, I, J, T, &C}, false);
}

void SquaredDistanceSum(Operand A, Operand B, int I, int J, int T, const TMatrix& C) {
  Run(Job{A, B, I, J, T, &C}, true);
}

}  // namespace suite::gtmloops
