// Building the manifold viewer's mesh: the six nearest latent neighbours of
// every node by the full pairwise scan and by the bucket grid, on the latent
// samples a trained map has (even steps in x, the golden-ratio sequence in y),
// for K = 625 and K = 32767 (the largest map). Both must give the same slots.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mesh.h"

using suite::loomshell::FanTriangles;
using suite::loomshell::NearestNeighbours;
using suite::loomshell::NearestNeighboursByScan;
using suite::loomshell::NeighbourSlots;
using suite::loomshell::Vec2d;

namespace {

std::vector<Vec2d> LatentSamples(int n) {
  std::vector<Vec2d> p(n);
  double ymin = 1, ymax = 0;
  for (int i = 1; i <= n; ++i) {
    double whole;
    p[i - 1] = {double(i) / n, std::modf(i * 3.2360679774997896964 * 0.5, &whole)};
    ymin = std::min(ymin, p[i - 1].y);
    ymax = std::max(ymax, p[i - 1].y);
  }
  for (Vec2d& q : p)
    q = {(q.x - 1.0 / n) * 2 / (1 - 1.0 / n) - 1, (q.y - ymin) * 2 / (ymax - ymin) - 1};
  return p;
}

template <class F>
double BestSeconds(int repeats, F&& f) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

bool Same(const std::vector<NeighbourSlots>& a, const std::vector<NeighbourSlots>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].count != b[i].count || a[i].index != b[i].index || a[i].dist2 != b[i].dist2)
      return false;
  return true;
}

}  // namespace

int main() {
  for (int k : {625, 32767}) {
    const std::vector<Vec2d> samples = LatentSamples(k);
    std::vector<NeighbourSlots> scan, grid;
    const double tScan =
        BestSeconds(k < 5000 ? 5 : 1, [&] { scan = NearestNeighboursByScan(samples); });
    const double tGrid = BestSeconds(5, [&] { grid = NearestNeighbours(samples); });
    size_t triangles = 0;
    const double tFan = BestSeconds(5, [&] { triangles = FanTriangles(grid).size(); });
    std::printf("K = %5d: scan %9.4f s, grid %8.4f s (%.0fx), fans %.4f s, %zu triangles, %s\n", k,
                tScan, tGrid, tScan / tGrid, tFan, triangles,
                Same(scan, grid) ? "same slots" : "SLOTS DIFFER");
  }
}
