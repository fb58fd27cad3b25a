// Assignment of a 300 x 300 cost matrix (costs from std::mt19937 seeded 1,
// each output mod 1001, row by row) and 2-opt and tabu tours of 200 random
// points with rounded distances.
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "graphstore.h"

#include "bench_support.h"

using bench::Seconds;
using namespace suite;

// Each stage is timed separately, so filling the matrices and building the starting tour are not
// in the printed times.
int main() {
  auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
  m->Ecrire_NX(300);
  m->Ecrire_NY(300);
  m->Ecrire_SIMPLE(true);
  m->Ecrire_NoArc(-1);
  std::mt19937 gen(1);
  for (NODE i = 1; i <= 300; ++i)
    for (NODE j = 1; j <= 300; ++j) m->Ecrire_A(i, j, static_cast<int32_t>(gen() % 1001));
  NODE CARD = 0;
  int32_t K = 0;
  TNODEINFO MATE{};
  double s = Seconds([&] { m->Assignment(CARD, K, MATE); });
  std::printf("Assignment 300 x 300: CARD = %d, K = %d (expected 1526)  %.3f s (goal < 1 s)\n", CARD,
              K, s);

  const NODE n = 200;
  std::mt19937 pts(5);
  std::uniform_real_distribution<double> coord(0, 1000);
  // Both vectors have n + 1 cells because the nodes are numbered from 1 and cell 0 is not used.
  std::vector<double> px(n + 1), py(n + 1);
  for (NODE i = 1; i <= n; ++i) {
    px[i] = coord(pts);
    py[i] = coord(pts);
  }
  auto t = std::make_unique<T_GRAPHE_MATRICIEL>();
  t->Ecrire_NX(n);
  t->Ecrire_SIMPLE(true);
  for (NODE i = 1; i <= n; ++i)
    for (NODE j = 1; j <= n; ++j)
      t->Ecrire_A(i, j, static_cast<int32_t>(std::lround(std::hypot(px[i] - px[j], py[i] - py[j]))));
  TNODEINFO CYCLE{};
  int32_t C = 0, NITER = 0;
  t->NearestNeib(CYCLE, C);
  std::printf("NearestNeib 200 points: C = %d\n", C);
  // TwoOpt and then Tabu receive the CYCLE and C left by the step before, so each printed C
  // depends on the steps above it.
  s = Seconds([&] { t->TwoOpt(CYCLE, C); });
  std::printf("TwoOpt      200 points: C = %d  %.3f s (goal < 2 s)\n", C, s);
  s = Seconds([&] { t->Tabu(7, 1000, 1000, CYCLE, C, NITER); });
  std::printf("Tabu        200 points: C = %d, %d moves  %.3f s (goal < 2 s)\n", C, NITER, s);
  // Both figures cover the whole process since it started, setup included.
  std::printf("peak memory %.1f MiB, processor %.2f s\n", bench::PeakMiB(), bench::CpuSeconds());
  return 0;
}
