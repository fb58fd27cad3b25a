// The principal axes, their variances, the initial weights and the first
// training iterations, pinned to the bit on the sample data and on a generated
// table for several thread counts. The pinned values were taken from the plain
// order of every sum; any faster loop must give them unchanged.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cgtm.h"
#include "engine_files.h"
#include "nipals/wideloops.h"
#include "rng.h"
#include "upca.h"

using namespace suite;

namespace {

// FNV-1a over the bytes of the doubles, as 16 hex digits.
class Hash {
 public:
  void Add(const double* p, size_t n) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n * sizeof(double); ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ULL;
  }
  void Add(double x) { Add(&x, 1); }
  template <class A>
  void AddAll(const A& a) {
    Add(a.data(), static_cast<size_t>(a.Rows()) * a.Cols());
  }
  std::string Text() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
    return buf;
  }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

template <class V>
std::string VectorHash(const V& v) {
  Hash h;
  h.Add(v.data(), static_cast<size_t>(v.High()) + 1);
  return h.Text();
}

template <class A>
std::string MatrixHash(const A& a) {
  Hash h;
  h.AddAll(a);
  return h.Text();
}

struct Pinned {
  std::string axes, variances;        // the three-axis NIPALS on the scaled table
  std::string pc123, weights, beta;   // after the set-up
  std::vector<std::string> iterations;  // W, Beta and log-likelihood after each
};

// Instances on a curved sheet with noise, written as an SVM file with about
// a third of the cells absent, as descriptor counts often are.
std::string GeneratedSet() {
  ResetRng(777);
  std::vector<std::string> lines;
  for (int n = 1; n <= 1200; ++n) {
    const double u = 4.0 * RandomReal() - 2.0, v = 2.0 * RandomReal() - 1.0;
    std::string l = "0";
    for (int d = 1; d <= 80; ++d) {
      const double x = u * ((d % 7) - 3) + v * ((d % 5) - 2) + 0.3 * u * u * (d % 3) +
                       0.5 * (RandomReal() - 0.5);
      if (RandomReal() < 0.33) continue;
      char buf[40];
      std::snprintf(buf, sizeof buf, " %d:%.6f", d, x);
      l += buf;
    }
    lines.push_back(l);
  }
  return engine_test::WriteSvm("generated.svm", lines);
}

Pinned Run(const std::string& file, int threads, int K, int M) {
  omp_set_num_threads(threads);
  Pinned p;
  {
    ResetRng();
    TcGTM g;
    g.ReadMols(file, 0, -1);
    TMatrix T;
    TVector L;
    NIPALS(g.Z(), T, L, 3, 1, g.N(), g.D(), 1e-16, 1000);
    p.axes = MatrixHash(T);
    p.variances = VectorHash(L);
  }
  ResetRng();
  TcGTM g;
  g.ReadMols(file, 0, -1);
  g.Init1(K, M, -1, -1);
  p.pc123 = MatrixHash(g.PC123());
  p.weights = MatrixHash(g.W());
  Hash b;
  b.Add(g.Beta());
  p.beta = b.Text();
  g.Expectation();
  g.LogLikelyhood();
  for (int i = 0; i < 3; ++i) {
    g.Maximization();
    g.Expectation();
    Hash h;
    h.AddAll(g.W());
    h.Add(g.Beta());
    h.Add(g.LogLikelyhood());
    h.AddAll(g.R());
    p.iterations.push_back(h.Text());
  }
  return p;
}

struct Case {
  const char* name;
  int K, M;
  Pinned expected;
};

void Check(const Case& c, const std::string& file) {
  for (bool wide : {true, false}) {
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads) +
                   (wide ? "" : ", portable principal-axis loops"));
      nipals::UseWideLoops(wide);
      const Pinned p = Run(file, threads, c.K, c.M);
      EXPECT_EQ(p.axes, c.expected.axes);
      EXPECT_EQ(p.variances, c.expected.variances);
      EXPECT_EQ(p.pc123, c.expected.pc123);
      EXPECT_EQ(p.weights, c.expected.weights);
      EXPECT_EQ(p.beta, c.expected.beta);
      EXPECT_EQ(p.iterations, c.expected.iterations);
    }
  }
  nipals::UseWideLoops(true);
  omp_set_num_threads(omp_get_num_procs());
}

TEST(PinnedStart, SampleData) {
  Check({"bzr",
         100,
         16,
         {"c5b404bbd8cce2dc",
          "c70fb46e79d4f6aa",
          "baa26a2f18a23350",
          "36f19a28a3ed39fe",
          "4b69cdd9eb71ab37",
          {"893edcff40002201", "dc86c8e1fba57f61", "38897af9c313c77a"}}},
        std::string(SUITE_SAMPLE_DATA) + "/bzr.svm");
}

TEST(PinnedStart, GeneratedTable) {
  Check({"generated",
         225,
         25,
         {"ed77c74931b9bb3a",
          "bc176eb8465d5e4d",
          "d0baa85969fc7809",
          "e87e9c6785301781",
          "7a3781e57088c6c1",
          {"54ff3cf9660bd7b4", "ab77c7f5347bf522", "d5ce75f659aa9736"}}},
        GeneratedSet());
}

}  // namespace
