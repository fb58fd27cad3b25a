// Building the sparse data matrix of the multinomial model from an SVM file:
// 30 000 generated lines of count-like descriptors (about 25 ascending pairs
// per line out of 1024 descriptors, like the fingerprint data sets), read line
// by line, parsed and appended entry by entry.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "iosvm.h"
#include "numtext.h"
#include "textfiles.h"
#include "ulinalgsparse.h"

#include "bench_support.h"

using bench::Seconds;

namespace {

std::string GenerateFile(int lines) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_sparse_" + std::to_string(::getpid()) + ".svm"))
                               .string();
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> gap(1, 80), count(1, 8);
  suite::LineWriter out(path);
  std::string line;
  for (int n = 0; n < lines; ++n) {
    line = "0";
    for (int idx = gap(gen); idx <= 1024; idx += gap(gen)) {
      line += ' ';
      line += suite::IntToStr(idx);
      line += ':';
      line += suite::IntToStr(count(gen));
    }
    out.Line(line);
  }
  out.Close();
  return path;
}

}  // namespace

int main() {
  const int lines = 30000;
  const std::string path = GenerateFile(lines);
  const auto bytes = std::filesystem::file_size(path);

  double best = 1e300;
  suite::TSMatrix z;
  for (int rep = 0; rep < 5; ++rep) {
    z.Clear();
    const auto t0 = std::chrono::steady_clock::now();
    suite::LineReader reader(path);
    std::string text;
    int row = 0;
    while (reader.Next(text)) {
      ++row;
      const std::unique_ptr<suite::LRDsc> v = suite::ReadlnSVM(text);
      for (const suite::RDsc& e : *v) z.AddElement(row, e.Idx, e.Cnt);
    }
    best = std::min(best, Seconds(t0));
  }
  std::printf("sparse build: %d lines, %.1f MB, %d entries (rows %d, columns %d)\n", lines,
              bytes / 1e6, z.Count(), z.IRMax(), z.ICMax());
  std::printf("  best of 5: %.3f s, %.0f k lines/s, %.1f M entries/s\n", best,
              lines / best / 1e3, z.Count() / best / 1e6);

  // One pass over every entry, as each multinomial iteration makes.
  const auto t0 = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (int pass = 0; pass < 100; ++pass)
    for (const suite::TRecMatrix& e : z) sum += e.DVal * e.IC;
  const double walk = Seconds(t0) / 100;
  std::printf("  entry walk: %.2f ms per pass (%g)\n", walk * 1e3, sum);

  std::filesystem::remove(path);
}
