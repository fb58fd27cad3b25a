// How long a classic training run takes to stop once the user asks: the run
// works on a thread of its own, as in the training window, and the stop is
// asked for after a given delay, which lands it in the reading of the file,
// the principal axes, the first E-step or the iterations. Prints per delay
// the last log line before the stop (where the run was) and the seconds from
// the request to the end of the run. Before that, a run that is not stopped
// prints for each step it reports the longest time without a heartbeat (what
// the training window's bar has to show that the run is at work).
//
//   bench_stop [N D K M]     defaults: 30000 instances of 200 descriptors,
//                            900 nodes, 36 traits
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "bench_support.h"
#include "generated_set.h"
#include "numtext.h"
#include "runstop.h"
#include "textfiles.h"
#include "unitproc.h"

using namespace suite;

namespace {

// The last line written, for telling where the run was stopped; with
// `timeline` every line is printed with the seconds since the start.
class LastLineLog : public RunLog {
 public:
  explicit LastLineLog(bool timeline = false) : timeline_(timeline) {}
  void Add(const std::string& line) override {
    const std::lock_guard<std::mutex> lock(m_);
    last_ = line;
    if (timeline_) std::printf("  %7.3f s  %s\n", bench::Seconds(t0_), line.substr(0, 60).c_str());
  }
  std::string Last() {
    const std::lock_guard<std::mutex> lock(m_);
    return last_;
  }

 private:
  std::mutex m_;
  std::string last_;
  bool timeline_;
  std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
};

void WriteSet(const std::string& path, int N, int D) {
  LineWriter w(path);
  trainfixture::ForEachGeneratedLine(N, D, [&w](const std::string& line) { w.Line(line); });
  w.Close();
}

// Until `done`: per step reported (an iteration counts as one step each), the
// longest time the heartbeat stood, sampled every 5 ms.
void HeartbeatSilences(const RunStop& stop, const std::atomic<bool>& done) {
  using Clock = std::chrono::steady_clock;
  RunProgress step = stop.Progress();
  std::uint32_t beats = stop.Beats();
  Clock::time_point lastBeat = Clock::now();
  double longest = 0.0;
  static const char* const kSteps[] = {"starting",         "reading",   "setting up",
                                       "principal axes",   "first E-step", "iteration",
                                       "projecting",       "writing"};
  const auto print = [&] {
    std::printf("  %-14s %4ld: longest without a heartbeat %.3f s\n",
                kSteps[static_cast<int>(step.step)], step.count, longest);
  };
  while (!done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Clock::time_point now = Clock::now();
    const RunProgress p = stop.Progress();
    const bool iteration = p.step == RunStep::Iterating;
    if (p.step != step.step || (iteration && p.count != step.count)) {
      print();
      step = p;
      longest = 0.0;
      lastBeat = now;
    }
    if (stop.Beats() != beats) {
      beats = stop.Beats();
      lastBeat = now;
    }
    longest = std::max(longest, std::chrono::duration<double>(now - lastBeat).count());
  }
  print();
}

int Arg(int argc, char** argv, int i, int fallback) {
  int v = fallback;
  if (argc > i && !TryParseInt(argv[i], v)) v = fallback;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const int N = Arg(argc, argv, 1, 30000), D = Arg(argc, argv, 2, 200), K = Arg(argc, argv, 3, 900),
            M = Arg(argc, argv, 4, 36);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_stop_" + IntToStr(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string svm = (dir / "set.svm").string();
  WriteSet(svm, N, D);
  std::printf("N=%d D=%d K=%d M=%d\n", N, D, K, M);
  const auto options = [&] {
    TRGtmOptions o;
    o.InputFile = svm;
    o.OutputFile = (dir / "run").string();
    o.NSamples = K;
    o.NCenters = M;
    o.NIter = 1000;
    o.ConvCriteria = -1e300;  // never converges: the run ends only when stopped
    o.Preprocess = 1;
    return o;
  };
  {
    std::printf("the set-up and two iterations, not stopped:\n");
    TRGtmOptions o = options();
    o.NIter = 2;
    LastLineLog log(true);
    RunStop stop;
    std::atomic<bool> done{false};
    std::thread run([&] {
      const StopPointsOf points(stop);
      DoClassicGTM(o, log);
      done = true;
    });
    HeartbeatSilences(stop, done);
    run.join();
  }
  for (const double delay : {0.2, 0.6, 1.0, 1.5, 2.0, 3.0, 5.0, 8.0}) {
    TRGtmOptions o = options();
    RunStop stop;
    LastLineLog log;
    bool stopped = false;
    std::chrono::steady_clock::time_point end;
    std::thread run([&] {
      const StopPointsOf points(stop);
      try {
        DoClassicGTM(o, log);
      } catch (const RunStopped&) {
        stopped = true;
      }
      end = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    const auto asked = std::chrono::steady_clock::now();
    stop.Request();
    run.join();
    const double latency = std::chrono::duration<double>(end - asked).count();
    std::printf("asked after %4.1f s  %s in %.3f s  last line: %s\n", delay,
                stopped ? "stopped" : "ENDED", latency, log.Last().c_str());
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
