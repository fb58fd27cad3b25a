// Training on a shared machine: the seconds of the principal-axis start and
// of one EM iteration (K = 625, M = 100) on nci5k
//   (1) with no other load, and with 4 and 8 busy processes that this program
//       starts and ends itself, for 1, 4 and 8 threads and the default count,
//       with the ratio of the default's run (start + iterations) to the
//       fastest count's under that load;
//   (2), (3) the start and the iteration on nci5k and on 30 000 generated lines
//       of the same kind (big30k), and the principal axes of the start alone,
// each with a hash of the results (axes, weights, precision, log-likelihood),
// which must be the same for every thread count and load.
// nci5k is read from the shared data folder; without it, 4993 generated lines
// stand in.
//   bench_load [--iterations N] [--no-load] [--no-big] [--big-one-thread]
#include <omp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cgtm.h"
#include "errors.h"
#include "numtext.h"
#include "rng.h"
#include "textfiles.h"
#include "threadwaits.h"
#include "upca.h"

#include "bench_support.h"

using namespace suite;

using bench::Seconds;

namespace {

constexpr int kSamples = 625;
constexpr int kTraits = 100;

// Processes that keep one core each busy until they are ended.
class BusyCores {
 public:
  explicit BusyCores(int n) {
    for (int i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        // Ends with this program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(0);
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyCores() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids_;
};

// Count descriptors the way nci5k holds them: about 6 % of 1024 present,
// small whole counts, the presence and size following two hidden traits of
// each molecule so that the principal axes mean something.
std::string GeneratedSet(int lines, const std::string& path) {
  ResetRng(4242);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<double> weight(1025);
  for (double& w : weight) w = RandomReal();
  for (int n = 0; n < lines; ++n) {
    const double u = RandomReal(), v = RandomReal();
    std::string l = "0";
    for (int d = 1; d <= 1024; ++d) {
      const double p = 0.06 * (0.5 + (d % 2 ? u : v)) * (0.5 + weight[d]);
      if (RandomReal() >= p) continue;
      const int count = 1 + static_cast<int>(3.0 * RandomReal() * (d % 3 == 0 ? u : v));
      l += " " + IntToStr(d) + ":" + IntToStr(count);
    }
    out << l << '\n';
  }
  return path;
}

struct Timing {
  double init = 0, iteration = 0;
  std::string hash;
};

uint64_t Mix(uint64_t h, const double* p, size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n * sizeof(double); ++i) h = (h ^ b[i]) * 0x100000001b3ULL;
  return h;
}

// threads 0: the program's default count.
Timing Run(const std::string& file, int threads, int iterations) {
  if (threads > 0) omp_set_num_threads(threads);
  else omp_set_num_threads(omp_get_num_procs());
  ResetRng();
  TcGTM g;
  g.ReadMols(file, 0, -1);
  Timing t;
  t.init = Seconds([&] { g.Init1(kSamples, kTraits, -1, -1); });
  g.Expectation();
  double ll = g.LogLikelyhood();
  t.iteration = Seconds([&] {
                  for (int i = 0; i < iterations; ++i) {
                    g.Maximization();
                    g.Expectation();
                    ll = g.LogLikelyhood();
                  }
                }) /
                iterations;
  uint64_t h = 0xcbf29ce484222325ULL;
  h = Mix(h, g.PC123().data(), static_cast<size_t>(g.PC123().Rows()) * g.PC123().Cols());
  h = Mix(h, g.W().data(), static_cast<size_t>(g.W().Rows()) * g.W().Cols());
  const double beta = g.Beta();
  h = Mix(h, &beta, 1);
  h = Mix(h, &ll, 1);
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  t.hash = buf;
  return t;
}

std::string Threads(int t) { return t > 0 ? IntToStr(t) : "default (" + IntToStr(omp_get_num_procs()) + ")"; }

// The principal axes alone (the start also sets up the map on them).
void PrintAxes(const char* set, const std::string& file, int threads) {
  omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
  TcGTM g;
  g.ReadMols(file, 0, -1);
  ResetRng();
  TMatrix T;
  TVector L;
  const double s = Seconds([&] { NIPALS(g.Z(), T, L, 3, 1, g.N(), g.D(), 1e-16, 1000); });
  uint64_t h = Mix(0xcbf29ce484222325ULL, T.data(), static_cast<size_t>(T.Rows()) * T.Cols());
  h = Mix(h, L.data(), static_cast<size_t>(L.Length()));
  std::printf("principal axes alone, %s, threads %s: %.3f s (hash %016llx)\n", set,
              Threads(threads).c_str(), s, static_cast<unsigned long long>(h));
  std::fflush(stdout);
}

void Print(const char* set, const char* load, int threads, const Timing& t) {
  std::printf("| %-7s | %-6s | %-12s | %8.3f | %8.4f | %s |\n", set, load, Threads(threads).c_str(),
              t.init, t.iteration, t.hash.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  UseSleepingThreadWaits(argv);
  int iterations = 3;
  bool load = true, big = true, bigOne = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      iterations = ParseInt(argv[++i]);
    } else if (!std::strcmp(argv[i], "--no-load")) {
      load = false;
    } else if (!std::strcmp(argv[i], "--no-big")) {
      big = false;
    } else if (!std::strcmp(argv[i], "--big-one-thread")) {
      bigOne = true;
    } else {
      std::fprintf(stderr, "usage: %s [--iterations N] [--no-load] [--no-big] [--big-one-thread]\n",
                   argv[0]);
      return 2;
    }
  }
  if (iterations < 1) iterations = 1;
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  std::printf("thread waits: OMP_WAIT_POLICY=%s; %d processors\n", policy ? policy : "(unset)",
              omp_get_num_procs());
  const std::string tmp = std::string(P_tmpdir) + "/bench_load_" + IntToStr(getpid());
  try {
    std::string nci = std::string(SUITE_SHARED_DATA) + "/nci5k.svm";
    const char* nciName = "nci5k";
    if (!FileExists(nci)) {
      nci = GeneratedSet(4993, tmp + "_nci.svm");
      nciName = "gen5k";
    }
    std::printf("| set     | busy   | threads      | start s  | iter s   | hash             |\n");
    std::printf("|---------|--------|--------------|----------|----------|------------------|\n");
    const int counts[] = {1, 4, 8, 0};
    for (int busy : {0, 4, 8}) {
      if (busy > 0 && !load) break;
      std::vector<Timing> times;
      {
        BusyCores cores(busy);
        for (int t : counts) {
          times.push_back(Run(nci, t, iterations));
          Print(nciName, IntToStr(busy).c_str(), t, times.back());
        }
      }
      double best = 1e300;
      for (size_t i = 0; i + 1 < times.size(); ++i)
        best = std::min(best, times[i].init + iterations * times[i].iteration);
      const double def = times.back().init + iterations * times.back().iteration;
      std::printf("| %-7s | %-6d | default/best | start + %d iterations: %.3f s / %.3f s = %.2f |\n",
                  nciName, busy, iterations, def, best, def / best);
    }
    PrintAxes(nciName, nci, 1);
    PrintAxes(nciName, nci, 0);
    if (big) {
      const std::string file = GeneratedSet(30000, tmp + "_big.svm");
      if (bigOne) Print("big30k", "0", 1, Run(file, 1, iterations));
      Print("big30k", "0", 0, Run(file, 0, iterations));
      PrintAxes("big30k", file, 0);
      DeleteFileIfExists(file);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  DeleteFileIfExists(tmp + "_nci.svm");
  return 0;
}
