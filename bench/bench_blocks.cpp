// Block runs in bounded memory, and the writing time of the large result files.
//
// 1. Peak memory of a classic block run (training block by block, then
//    projecting the same file block by block with the coordinate files) on
//    generated files of up to 100 000 lines. Each run is a child process, so
//    that its peak is its own. The peak must follow the block size, not the
//    number of blocks.
// 2. Seconds to write "R.svm" and "Z.mat" (with "Z3D.mat") for N = 32767.
//
// The run times are wall-clock seconds of the child. On a machine that other
// work keeps busy, OpenMP's spinning threads can inflate them many times over
// for small blocks; OMP_WAIT_POLICY=passive or OMP_NUM_THREADS=1 shows the
// cost of the run itself. The peaks do not depend on it.
//
//   bench_blocks [--lines N] [--dims D] [--keep]
// --lines sets the largest file (100000), --dims the descriptors of the
// written "Z.mat" (1024); --keep leaves the generated files in place.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "cgtm.h"
#include "numtext.h"
#include "rng.h"
#include "textfiles.h"
#include "ugtmxml.h"
#include "unitproc.h"

#include "bench_support.h"

using namespace suite;

using bench::Seconds;

namespace {

constexpr int kDescriptors = 40;

// Instances around a curved sheet in kDescriptors dimensions, one per line.
void WriteDataFile(const std::string& path, int lines) {
  ResetRng(4321);
  double dirs[3][kDescriptors];
  for (auto& row : dirs)
    for (double& v : row) v = RandomReal() - 0.5;
  LineWriter w(path);
  for (int n = 1; n <= lines; ++n) {
    const double u = 4.0 * RandomReal() - 2.0, v = 2.0 * RandomReal() - 1.0, s = 0.3 * u * u;
    std::string& b = w.Buffer();
    b += '1';
    for (int d = 0; d < kDescriptors; ++d) {
      b += ' ';
      b += IntToStr(d + 1);
      b += ':';
      AppendFixed5(b,
                   u * dirs[0][d] + v * dirs[1][d] + s * dirs[2][d] + 0.05 * (RandomReal() - 0.5));
    }
    w.EndLine();
  }
  w.Close();
}

class NullLog : public RunLog {
 public:
  void Add(const std::string&) override {}
};

struct ChildResult {
  double peakMiB = -1, seconds = -1;
};

// Runs the block run in a child process; its peak resident size comes back
// through wait4, its time through a pipe.
ChildResult BlockRunInChild(const std::string& file, int blockSize, const std::string& base) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    double t = -1;
    try {
      TRGtmOptions o;
      o.InputFile = file;
      o.ProjFile = file;
      o.DoProjection = true;
      o.P3D = true;
      o.OutputFile = base;
      o.NSamples = 100;
      o.NCenters = 16;
      o.NIter = 2;
      o.NBlocks = blockSize;
      NullLog log;
      t = Seconds([&] { DoClassicGTMB(o, log); });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "block run failed: %s\n", e.what());
    }
    [[maybe_unused]] const ssize_t n = ::write(fds[1], &t, sizeof t);
    ::_exit(t < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  ChildResult r;
  double t = -1;
  if (::read(fds[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t)) r.seconds = t;
  ::close(fds[0]);
  int status = 0;
  rusage u{};
  if (::wait4(pid, &status, 0, &u) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    r.peakMiB = u.ru_maxrss / 1024.0;  // kilobytes on Linux
  return r;
}

void PrintRun(const char* label, int lines, int block, const ChildResult& r) {
  std::printf("  %-28s lines %7d  block %6d  blocks %3d  peak %8s MiB  %7s s\n", label, lines,
              block, (lines + block - 1) / block, FormatGeneral(r.peakMiB, 4).c_str(),
              FormatGeneral(r.seconds, 3).c_str());
}

// A model of N instances with the responsibilities, log-likelihoods and
// scaled data that a projection leaves, without running one.
void FillProjectedModel(TcGTM& g, int N, int D, int K) {
  ResetRng(99);
  g.N() = N;
  g.D() = D;
  g.K() = K;
  DimMatrix(g.R(), K, N);
  DimVector(g.LLM(), N);
  DimMatrix(g.Z(), N, D);
  DimMatrix(g.PC123(), D, 3);
  for (int n = 1; n <= N; ++n) {
    // Each instance's share falls off around a node of its own, as in a
    // trained map: a few dozen nodes above the written threshold.
    const int centre = 1 + static_cast<int>(RandomReal() * K);
    double sum = 0;
    for (int k = 1; k <= K; ++k) {
      const double dk = k - centre;
      sum += g.R()[k][n] = std::exp(-dk * dk / 40.0);
    }
    for (int k = 1; k <= K; ++k) g.R()[k][n] /= sum;
    g.LLM()[n] = -30.0 * RandomReal();
    for (int d = 1; d <= D; ++d) g.Z()[n][d] = 4.0 * RandomReal() - 2.0;
  }
  for (int d = 1; d <= D; ++d)
    for (int c = 1; c <= 3; ++c) g.PC123()[d][c] = RandomReal() - 0.5;
}

}  // namespace

int main(int argc, char** argv) {
  int maxLines = 100000, dims = 1024;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--lines") && i + 1 < argc)
      maxLines = ParseInt(argv[++i]);
    else if (!std::strcmp(argv[i], "--dims") && i + 1 < argc)
      dims = ParseInt(argv[++i]);
    else if (!std::strcmp(argv[i], "--keep"))
      keep = true;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_blocks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = [&dir](const std::string& name) { return (dir / name).string(); };

  std::printf(
      "Block runs: K = 100, M = 16, D = %d, 2 iterations per block, training then\n"
      "projection of the same file with the coordinate files; peak of the child process.\n",
      kDescriptors);
  const int quarter = maxLines / 4, half = maxLines / 2;
  const std::string big = path("lines_full.svm");
  WriteDataFile(big, maxLines);
  WriteDataFile(path("lines_half.svm"), half);
  WriteDataFile(path("lines_quarter.svm"), quarter);
  const int block = std::max(1, maxLines / 20);
  std::printf(" Same block size, more blocks (the peak must stay flat):\n");
  PrintRun("quarter file", quarter, block,
           BlockRunInChild(path("lines_quarter.svm"), block, path("q")));
  PrintRun("half file", half, block, BlockRunInChild(path("lines_half.svm"), block, path("h")));
  PrintRun("full file", maxLines, block, BlockRunInChild(big, block, path("f")));
  std::printf(" The full file in more, smaller blocks (the peak must not grow):\n");
  for (int b : {maxLines / 5, maxLines / 10, maxLines / 20, maxLines / 50})
    if (b >= 2) PrintRun("full file", maxLines, b, BlockRunInChild(big, b, path("b")));

  std::printf("\nWriting the result files for N = 32767:\n");
  {
    TcGTM g;
    FillProjectedModel(g, 32767, dims, 625);
    const std::string base = path("write");
    const double tr = Seconds([&] { WriteGTMMat(g, base, false, false); });
    const auto rsize = std::filesystem::file_size(base + "R.svm");
    std::printf("  R.svm (K = 625):            %7s s  %8s MiB\n", FormatGeneral(tr, 3).c_str(),
                FormatGeneral(rsize / 1048576.0, 4).c_str());
    TMatrix none;
    double llt = 0;
    const double tz = Seconds([&] { ProjectData(g, none, 0, llt, true, false, base); });
    const auto zsize = std::filesystem::file_size(base + "Z.mat");
    std::printf("  Z.mat + Z3D.mat (D = %4d):  %7s s  %8s MiB\n", dims,
                FormatGeneral(tz, 3).c_str(), FormatGeneral(zsize / 1048576.0, 4).c_str());
  }
  if (!keep) std::filesystem::remove_all(dir);
  return 0;
}
