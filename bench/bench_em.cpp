// Seconds per initialisation and per EM iteration of the classic GTM, and the
// peak memory, at one thread and at all threads (or at the counts given), for
// K = 625 nodes (or the count given) and M = 100 traits on
//   - nci5k.svm from the shared data folder (N = 4993, D = 1024), and
//   - a generated dense set of N = 32767 instances and D = 1000 descriptors.
// One iteration is what the training loop runs: Maximization, Expectation,
// LogLikelyhood.
//
//   bench_em [--small] [--iterations N] [--nci-only | --dense-only] [--samples K]
//            [--threads T1,T2,...]
// --small uses a dense set of 8000 x 500 instead of the full size.
#include <omp.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cgtm.h"
#include "errors.h"
#include "iosvm.h"
#include "numtext.h"
#include "rng.h"
#include "textfiles.h"
#include "upca.h"

using namespace suite;

using bench::CpuSeconds;
using bench::PeakMiB;
using bench::Seconds;

namespace {

constexpr int kTraits = 100;
int samples = 625;

// Instances scattered around a curved two-dimensional sheet in D dimensions,
// with noise, so that the principal axes are well separated as in real data.
void FillDense(TcGTM& g, int N, int D) {
  ResetRng(12345);
  g.N() = N;
  g.D() = D;
  DimMatrix(g.X(), N, D);
  DimMatrix(g.Z(), N, D);
  TMatrix dirs;
  DimMatrix(dirs, 3, D);
  for (int c = 1; c <= 3; ++c)
    for (int d = 1; d <= D; ++d) dirs[c][d] = RandomReal() - 0.5;
  for (int n = 1; n <= N; ++n) {
    const double u = 4.0 * RandomReal() - 2.0, v = 2.0 * RandomReal() - 1.0;
    const double w = u * u * 0.3;
    double* x = g.X()[n];
    for (int d = 1; d <= D; ++d)
      x[d] = u * dirs[1][d] + v * dirs[2][d] + w * dirs[3][d] + 0.2 * (RandomReal() - 0.5);
  }
  DimVector(g.Mean(), D);
  DimVector(g.SD(), D);
  VecMean(g.X(), 1, N, D, g.Mean());
  VecSD(g.X(), 1, N, D, g.Mean(), g.SD());
  ScaleVar(g.X(), 1, N, D, g.Mean(), g.SD(), g.Z(), 1);
}

void RunCase(const std::string& name, const std::function<void(TcGTM&)>& load, int threads,
             int iterations) {
  omp_set_num_threads(threads);
  ResetRng();
  TcGTM g;
  const double tRead = Seconds([&] { load(g); });
  const double tInit = Seconds([&] { g.Init1(samples, kTraits, -1, -1); });
  double ll = 0;
  const double tFirst = Seconds([&] {
    g.Expectation();
    ll = g.LogLikelyhood();
  });
  double tMax = 0, tExp = 0, tLL = 0;
  const double cpu0 = CpuSeconds();
  for (int i = 0; i < iterations; ++i) {
    tMax += Seconds([&] { g.Maximization(); });
    tExp += Seconds([&] { g.Expectation(); });
    tLL += Seconds([&] { ll = g.LogLikelyhood(); });
  }
  const double per = (tMax + tExp + tLL) / iterations;
  const double cpuPer = (CpuSeconds() - cpu0) / iterations;
  std::printf(
      "%-8s N=%d D=%d K=%d M=%d threads=%2d  load %.3f s  init %.3f s  first E+LL %.3f s  "
      "iteration %.4f s (M %.4f, E %.4f, LL %.4f; cpu %.3f s)  LL=%s  peak %.0f MiB\n",
      name.c_str(), g.N(), g.D(), g.K(), g.M(), threads, tRead, tInit, tFirst, per,
      tMax / iterations, tExp / iterations, tLL / iterations, cpuPer, FormatFixed5(ll).c_str(),
      PeakMiB());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool small = false, nci = true, dense = true;
  int iterations = 3;
  std::vector<int> threads;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--small")) {
      small = true;
    } else if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      iterations = ParseInt(argv[++i]);
    } else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc) {
      samples = ParseInt(argv[++i]);
    } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      for (const std::string& t : SplitDelimited(argv[++i], ',')) threads.push_back(ParseInt(t));
    } else if (!std::strcmp(argv[i], "--nci-only")) {
      dense = false;
    } else if (!std::strcmp(argv[i], "--dense-only")) {
      nci = false;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--small] [--iterations N] [--nci-only | --dense-only] [--samples K] "
                   "[--threads T1,T2,...]\n",
                   argv[0]);
      return 2;
    }
  }
  if (iterations < 1) iterations = 1;
  if (threads.empty()) threads = {1, omp_get_max_threads()};
  try {
    const std::string nciFile = std::string(SUITE_SHARED_DATA) + "/nci5k.svm";
    if (nci) {
      if (FileExists(nciFile)) {
        for (int t : threads)
          RunCase(
              "nci5k", [&](TcGTM& g) { g.ReadMols(nciFile, 0, -1); }, t, iterations);
      } else {
        std::printf("nci5k: %s not found, skipped\n", nciFile.c_str());
      }
    }
    if (dense) {
      const int N = small ? 8000 : 32767, D = small ? 500 : 1000;
      for (int t : threads)
        RunCase(
            "dense", [&](TcGTM& g) { FillDense(g, N, D); }, t, iterations);
    }
  } catch (const FatalSetupError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
