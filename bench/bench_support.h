#pragma once
// Timing and memory figures shared by the benchmarks.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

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

// The path of `name` in the shared data folder: the folder SUITE_SHARED_DATA
// names in the environment when it is set, else `shared/data` beside the
// checkout or beside any folder above it (a checkout may sit deeper than the
// data). Where none holds the file, the path beside the checkout, which the
// caller reports as not found.
inline std::string SharedDataFile(const std::string& name, const std::string& beside_checkout) {
  namespace fs = std::filesystem;
  if (const char* folder = std::getenv("SUITE_SHARED_DATA"); folder != nullptr && *folder != 0)
    return (fs::path(folder) / name).string();
  std::error_code error;  // a folder that cannot be read is passed over
  const fs::path given = fs::path(beside_checkout) / name;
  if (fs::is_regular_file(given, error)) return given.string();
  // beside_checkout is <checkout>/../shared/data.
  fs::path above = (fs::absolute(beside_checkout, error) / ".." / "..").lexically_normal();
  while (true) {
    const fs::path candidate = above / "shared" / "data" / name;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
    if (above == above.parent_path() || above.empty()) break;
    above = above.parent_path();
  }
  return given.string();
}

}  // namespace bench
