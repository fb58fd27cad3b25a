// Formatting throughput of the fixed five-decimal form that matrix files use.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "numtext.h"

int main() {
  // The fixed seed gives the same five million values on every run, so timings from different
  // builds compare like for like.
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
  const int n = 5'000'000;
  std::vector<double> values(n);
  for (auto& v : values) v = dist(gen);
  std::string out;
  // The values lie in -1000..1000, so one fixed five-decimal value plus its comma is at most
  // eleven characters, and the reserve lets the timed loop append without growing the string.
  out.reserve(static_cast<size_t>(n) * 12);
  auto t0 = std::chrono::steady_clock::now();
  for (double v : values) {
    suite::AppendFixed5(out, v);
    out += ',';
  }
  auto t1 = std::chrono::steady_clock::now();
  const double s = std::chrono::duration<double>(t1 - t0).count();
  std::printf("fixed5: %d values in %.3f s, %.1f M values/s, %.1f MB/s\n", n, s, n / s / 1e6,
              out.size() / s / 1e6);
  out.clear();
  t0 = std::chrono::steady_clock::now();
  for (double v : values) {
    // Scaling by 1e-3 moves the inputs into -1..1 for the eight-digit general form.
    suite::AppendGeneral(out, v * 1e-3, 8);
    out += ' ';
  }
  t1 = std::chrono::steady_clock::now();
  const double g = std::chrono::duration<double>(t1 - t0).count();
  std::printf("general8: %d values in %.3f s, %.1f M values/s\n", n, g, n / g / 1e6);
  double sum = 0;
  t0 = std::chrono::steady_clock::now();
  // Printing the sum keeps the parse results in use; with one million parses, one over the seconds
  // is millions of values per second.
  for (int i = 0; i < 1'000'000; ++i) sum += suite::ParseReal("123.45678");
  t1 = std::chrono::steady_clock::now();
  std::printf("parse: %.1f M values/s (%g)\n", 1.0 / std::chrono::duration<double>(t1 - t0).count(), sum);
}
