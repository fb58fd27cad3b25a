#pragma once
// Timing and memory figures shared by the benchmarks.
#include <sys/resource.h>

#include <chrono>
#include <functional>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return Seconds(t0);
}

// The shortest of `repeats` wall times of f, in seconds.
inline double BestSeconds(int repeats, const std::function<void()>& f) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const double s = Seconds(f);
    if (s < best) best = s;
  }
  return best;
}

// Processor seconds of the whole process, to judge the wall times on a
// machine that other work shares.
inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Peak resident memory of the process so far.
inline double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

}  // namespace bench
