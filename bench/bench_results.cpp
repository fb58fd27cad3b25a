// Time to write the result files of a run over 32767 instances: the
// responsibility file "R.svm" alone, then with "R.mat", "Prj.mat" and the
// three manifold files.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "cgtm.h"
#include "ugtmxml.h"

#include "bench_support.h"

using bench::Seconds;

namespace {

// A file the write did not make counts as 0 MB, so the total over the six names adds only the
// files that exist.
double MegaBytes(const std::filesystem::path& p) {
  return std::filesystem::exists(p) ? std::filesystem::file_size(p) / 1e6 : 0.0;
}

}  // namespace

int main() {
  const int N = 32767, K = 625, D = 200;
  suite::TcGTM g;
  g.N() = N;
  g.K() = K;
  g.D() = D;
  // Responsibilities as a trained map has them: each instance shared by a
  // few dozen nodes around its best one, the rest exactly 0.
  std::mt19937 gen(1);
  std::uniform_int_distribution<int> node(1, K);
  suite::DimMatrix(g.R(), K, N);
  suite::DimVector(g.LLM(), N);
  suite::DimMatrix(g.MatPrj(), N, 2);
  for (int n = 1; n <= N; ++n) {
    const int best = node(gen);
    double sum = 0;
    for (int k = 1; k <= K; ++k) {
      const double d = (k - best) * 0.15;
      // Only nodes within 29 of the best one get a weight, e.g. best 100 and k 110 give d = 1.5
      // and r = exp(-2.25) ≈ 0.105. The best node itself gives exp(0) = 1, so the sum is never
      // zero.
      const double r = std::abs(k - best) < 30 ? std::exp(-d * d) : 0.0;
      g.R()[k][n] = r;
      sum += r;
    }
    // Dividing by the sum makes each instance's responsibilities add up to 1.
    for (int k = 1; k <= K; ++k) g.R()[k][n] /= sum;
    g.LLM()[n] = -100.0 - n * 1e-3;
    g.MatPrj()[n][1] = std::sin(n);
    g.MatPrj()[n][2] = std::cos(n);
  }
  suite::DimMatrix(g.MatY(), K, D);
  suite::DimMatrix(g.PC123(), D, 3);
  for (int k = 1; k <= K; ++k)
    for (int d = 1; d <= D; ++d) g.MatY()[k][d] = std::sin(k * 0.1 + d);
  for (int d = 1; d <= D; ++d)
    for (int c = 1; c <= 3; ++c) g.PC123()[d][c] = std::cos(d * c);

  // The process id in the name keeps runs that happen at the same time in separate directories.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("bench_results_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "run").string();

  suite::TMatrix prj = g.MatPrj();
  g.MatPrj().Clear();
  auto t0 = std::chrono::steady_clock::now();
  suite::WriteGTMMat(g, base, false, false);
  const double svm = Seconds(t0);
  const double svmMB = MegaBytes(base + "R.svm");
  // Removing R.svm here means the size measured after the second write comes only from that write.
  std::filesystem::remove(base + "R.svm");

  g.MatPrj() = prj;
  t0 = std::chrono::steady_clock::now();
  suite::WriteGTMMat(g, base, true, true);
  const double all = Seconds(t0);
  double allMB = 0;
  for (const char* s : {"R.svm", "R.mat", "Prj.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat"})
    allMB += MegaBytes(base + s);
  std::filesystem::remove_all(dir);

  std::printf("N=%d K=%d D=%d\n", N, K, D);
  std::printf("R.svm: %.3f s (%.1f MB)\n", svm, svmMB);
  // The rate is the total size of the six files divided by the time of the full write alone.
  std::printf("R.svm + R.mat + Prj.mat + WPhi/PC123/WPhi3D.mat: %.3f s (%.1f MB, %.1f MB/s)\n",
              all, allMB, allMB / all);
}
