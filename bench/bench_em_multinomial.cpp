// Seconds per EM iteration of the multinomial GTM, and the peak memory, at one
// thread and at all threads, for K = 625 nodes and M = 100 traits on
//   - bzr.svm from the sample data (N = 163, D = 1024),
//   - nci5k.svm from the shared data folder when it is there (N = 4993), and
//   - a generated sparse count set of N = 30000 lines over D = 1024
//     descriptors (about 30 counts a line, frequent descriptors first).
// One iteration is what the training loop runs: Maximization, Expectation,
// LogLikelyhood. On the sample data the maximisation is also timed in its
// entry-by-entry form (every entry, trait and node), for comparison.
//
//   bench_em_multinomial [--iterations N] [--no-generated]
#include <omp.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "errors.h"
#include "numtext.h"
#include "rng.h"
#include "textfiles.h"
#include "ugtmmn.h"
#include "ulinalg.h"

#include "bench_support.h"

using namespace suite;

using bench::Seconds;
using bench::PeakMiB;

namespace {

constexpr int kSamples = 625;
constexpr int kTraits = 100;

// Count lines: descriptor d is present with a probability falling as 1 / (1 +
// d / 50), its count 1..8.
std::string WriteCountSet(int lines, int descriptors) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "bench_em_multinomial_counts.svm").string();
  ResetRng(4242);
  LineWriter out(path);
  std::string line;
  for (int n = 0; n < lines; ++n) {
    line = "0";
    for (int d = 1; d <= descriptors; ++d)
      if (RandomReal() < 0.2 / (1.0 + d / 50.0))
        line += " " + IntToStr(d) + ":" + IntToStr(1 + static_cast<int>(RandomReal() * 8));
    out.Line(line);
  }
  out.Close();
  return path;
}

// The maximisation as the plain loop over entries, traits and nodes; the
// weights are left as they are.
double EntryLoopMaximization(const TuGTMMN& g) {
  const int D = g.D(), K = g.K(), M = g.M();
  TMatrix Wn;
  DimMatrix(Wn, D, M);
  for (const TRecMatrix& e : g.Z())
    for (int m = 1; m <= M; ++m) {
      double s = 0;
      for (int k = 1; k <= K; ++k)
        if (g.WPhi()[e.IC][k] != 0) s += g.R()[k][e.IR] * g.Phi()[k][m] / g.WPhi()[e.IC][k];
      Wn[e.IC][m] += e.DVal * s * g.W()[e.IC][m];
    }
  NormalizeByColumn(Wn, 1, D, 1, M);
  double change = 0;
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) change += std::fabs(g.W()[d][m] - Wn[d][m]);
  return change / (static_cast<double>(D) * M);
}

void RunCase(const std::string& name, const std::string& file, int threads, int iterations,
             bool entryLoop) {
  omp_set_num_threads(threads);
  TuGTMMN g;
  const double tRead = Seconds([&] { g.ReadMols(file, 0, -1); });
  const double tInit = Seconds([&] { g.Init(kSamples, kTraits, 1.0); });
  const double tFirst = Seconds([&] { g.Expectation(); });
  double tMax = 0, tExp = 0, tLL = 0, ll = 0, change = 0;
  for (int i = 0; i < iterations; ++i) {
    if (entryLoop && i == iterations - 1) {
      double plain = 0;
      const double t = Seconds([&] { plain = EntryLoopMaximization(g); });
      std::printf("%-9s threads=%2d  entry-loop maximisation %.3f s (change %.3e)\n", name.c_str(),
                  threads, t, plain);
    }
    tMax += Seconds([&] { change = g.Maximization(); });
    tExp += Seconds([&] { g.Expectation(); });
    tLL += Seconds([&] { ll = g.LogLikelyhood(); });
  }
  const double per = (tMax + tExp + tLL) / iterations;
  std::printf(
      "%-9s N=%d D=%d K=%d M=%d entries=%d threads=%2d  read %.3f s  init %.3f s  first E "
      "%.3f s  iteration %.4f s (M %.4f, E %.4f, LL %.4f)  change=%.3e LL=%s  peak %.0f MiB\n",
      name.c_str(), g.N(), g.D(), g.K(), g.M(), g.Z().Count(), threads, tRead, tInit, tFirst, per,
      tMax / iterations, tExp / iterations, tLL / iterations, change, FormatFixed5(ll).c_str(),
      PeakMiB());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 3;
  bool generated = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      iterations = ParseInt(argv[++i]);
    } else if (!std::strcmp(argv[i], "--no-generated")) {
      generated = false;
    } else {
      std::fprintf(stderr, "usage: %s [--iterations N] [--no-generated]\n", argv[0]);
      return 2;
    }
  }
  if (iterations < 1) iterations = 1;
  const int all = omp_get_max_threads();
  try {
    const std::string bzr = std::string(SUITE_SAMPLE_DATA) + "/bzr.svm";
    for (int t : {1, all}) RunCase("bzr", bzr, t, iterations, true);
    const std::string nci = std::string(SUITE_SHARED_DATA) + "/nci5k.svm";
    if (FileExists(nci)) {
      for (int t : {1, all}) RunCase("nci5k", nci, t, iterations, false);
    } else {
      std::printf("nci5k: %s not found, skipped\n", nci.c_str());
    }
    if (generated) {
      const std::string counts = WriteCountSet(30000, 1024);
      for (int t : {1, all}) RunCase("counts30k", counts, t, iterations, false);
      DeleteFileIfExists(counts);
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
