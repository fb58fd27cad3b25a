// Seconds per NIPALS pass on a generated N x D table, at one thread and at
// all threads, against the plain loops of the algorithm; also checks that
// the axis is the same to the bit for both thread counts.
//   bench_nipals [N [D [passes]]]   (default 32767 1000 6)
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rng.h"
#include "upca.h"

#include "bench_support.h"

using namespace suite;

using bench::Seconds;

namespace {

// A few strong directions and noise, the way scaled descriptors look.
TMatrix MakeTable(int n, int d) {
  TMatrix Z;
  DimMatrix(Z, n, d);
  std::vector<double> w(3 * (d + 1));
  for (double& x : w) x = RandomReal() - 0.5;
  for (int i = 1; i <= n; ++i) {
    const double a = RandomReal() - 0.5, b = RandomReal() - 0.5, c = RandomReal() - 0.5;
    double* z = Z[i];
    for (int j = 1; j <= d; ++j)
      z[j] = a * w[j] + 0.5 * b * w[d + 1 + j] + 0.25 * c * w[2 * (d + 1) + j] +
             0.1 * (RandomReal() - 0.5);
  }
  return Z;
}

// One axis with `passes` passes (CEps 0 never converges); returns seconds.
double Run(const TMatrix& Z, int n, int d, int passes, TVector& C) {
  double L;
  ResetRng();
  const auto t0 = std::chrono::steady_clock::now();
  NIPALS(Z, C, L, 1, n, d, 0.0, passes - 1);
  return Seconds(t0);
}

// The passes written as the algorithm states them: column sums down the
// columns, then the scores along the rows.
double PlainPasses(const TMatrix& Z, int n, int d, int passes) {
  std::vector<double> zt(n + 1, 1.0), c(d + 1);
  const auto t0 = std::chrono::steady_clock::now();
  for (int p = 0; p < passes; ++p) {
    for (int j = 1; j <= d; ++j) {
      double s = 0;
      for (int i = 1; i <= n; ++i) s = s + Z[i][j] * zt[i];
      c[j] = s;
    }
    double nn = 0;
    for (int j = 1; j <= d; ++j) nn = nn + c[j] * c[j];
    for (int j = 1; j <= d; ++j) c[j] = c[j] / std::sqrt(nn);
    for (int i = 1; i <= n; ++i) {
      double s = 0;
      for (int j = 1; j <= d; ++j) s = s + Z[i][j] * c[j];
      zt[i] = s;
    }
  }
  return Seconds(t0) / passes;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 32767;
  const int d = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int passes = argc > 3 ? std::max(2, std::atoi(argv[3])) : 6;
  const int all = omp_get_max_threads();
  std::printf("NIPALS on %d x %d, %d passes per run\n", n, d, passes);
  TMatrix Z = MakeTable(n, d);

  // Per pass: the difference between a run of `passes` passes and a run of
  // one, which leaves out the start (draws, first column sums) and the
  // deflation. Both runs deflate the table; the work does not depend on it.
  for (int threads : {1, all}) {
    omp_set_num_threads(threads);
    TVector C;
    Run(Z, n, d, 1, C);  // warm the pages and the threads
    const double one = Run(Z, n, d, 1, C);
    const double many = Run(Z, n, d, passes, C);
    std::printf("threads %2d: %.4f s per pass (one-pass call %.4f s)\n", threads,
                (many - one) / (passes - 1), one);
  }

  omp_set_num_threads(1);
  std::printf("plain loops, 1 thread: %.4f s per pass\n", PlainPasses(Z, n, d, 2));

  // The same table and draws at 1 and at all threads give the same axis.
  TMatrix Z1, Zall;
  DimMatrix(Z1, n, d);
  DimMatrix(Zall, n, d);
  std::copy_n(Z.data(), static_cast<size_t>(n + 1) * (d + 1), Z1.data());
  std::copy_n(Z.data(), static_cast<size_t>(n + 1) * (d + 1), Zall.data());
  TVector C1, Call;
  omp_set_num_threads(1);
  Run(Z1, n, d, 3, C1);
  omp_set_num_threads(all);
  Run(Zall, n, d, 3, Call);
  const bool same = std::memcmp(C1.data(), Call.data(), sizeof(double) * (d + 1)) == 0 &&
                    std::memcmp(Z1.data(), Zall.data(), sizeof(double) * (n + 1) * (d + 1)) == 0;
  std::printf("1 and %d threads give the same bits: %s\n", all, same ? "yes" : "NO");
  return same ? 0 : 1;
}
