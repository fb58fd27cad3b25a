#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace suite::loomshell {

namespace {

// Both searches must compute every distance with this one expression, so that
// their slots agree bit for bit.
inline double SquaredLatentDistance(const Vec2d& a, const Vec2d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool IsFinite(const Vec2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Below this size the grid costs more than it saves.
constexpr size_t kSmallMap = 64;

}  // namespace

NeighbourSlots::NeighbourSlots() {
  index.fill(-1);
  dist2.fill(kReachSquared);
}

void NeighbourSlots::Offer(int j, double d) {
  // The first slot whose distance is not below d; empty slots hold the reach,
  // so nothing farther (or not a number) ever gets in.
  int k = 0;
  while (k < kNeighbourSlots && !(dist2[k] >= d)) ++k;
  if (k == kNeighbourSlots) return;
  for (int m = kNeighbourSlots - 1; m > k; --m) {
    index[m] = index[m - 1];
    dist2[m] = dist2[m - 1];
  }
  index[k] = j;
  dist2[k] = d;
  if (count < kNeighbourSlots) ++count;
}

std::vector<NeighbourSlots> NearestNeighboursByScan(const std::vector<Vec2d>& samples) {
  const int k = static_cast<int>(samples.size());
  std::vector<NeighbourSlots> result(samples.size());
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      if (j != i) result[i].Offer(j, SquaredLatentDistance(samples[i], samples[j]));
  return result;
}

std::vector<NeighbourSlots> NearestNeighbours(const std::vector<Vec2d>& samples) {
  const size_t k = samples.size();
  if (k < kSmallMap) return NearestNeighboursByScan(samples);

  // Samples that are not finite are never within reach of anything (their
  // distances are infinite or not a number), so they stay out of the grid and
  // get empty slots, as in the full scan.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  size_t finite = 0;
  for (const Vec2d& p : samples) {
    if (!IsFinite(p)) continue;
    if (finite == 0) {
      minX = maxX = p.x;
      minY = maxY = p.y;
    } else {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    ++finite;
  }
  std::vector<NeighbourSlots> result(k);
  if (finite == 0) return result;

  // Square cells holding about two samples each on an evenly filled map.
  const double extentX = maxX - minX, extentY = maxY - minY;
  const double extent = std::max(extentX, extentY);
  const int perSide = std::max(1, static_cast<int>(std::ceil(std::sqrt(finite / 2.0))));
  double h = extent / perSide;
  if (extent == 0) h = 1;  // all samples at one place: one cell
  if (!std::isfinite(h) || !(h > 0)) return NearestNeighboursByScan(samples);
  const int nx = std::min(perSide, static_cast<int>(extentX / h) + 1);
  const int ny = std::min(perSide, static_cast<int>(extentY / h) + 1);
  auto cellX = [&](double x) { return std::min(nx - 1, static_cast<int>((x - minX) / h)); };
  auto cellY = [&](double y) { return std::min(ny - 1, static_cast<int>((y - minY) / h)); };

  // Samples by cell, ascending within each cell (counting sort).
  std::vector<int> cellOf(k, -1);
  std::vector<int> start(static_cast<size_t>(nx) * ny + 1, 0);
  for (size_t i = 0; i < k; ++i) {
    if (!IsFinite(samples[i])) continue;
    cellOf[i] = cellY(samples[i].y) * nx + cellX(samples[i].x);
    ++start[cellOf[i] + 1];
  }
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<int> members(finite);
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < k; ++i)
      if (cellOf[i] >= 0) members[fill[cellOf[i]]++] = static_cast<int>(i);
  }

  std::vector<std::pair<int, double>> candidates;
  for (size_t i = 0; i < k; ++i) {
    if (cellOf[i] < 0) continue;
    const Vec2d& p = samples[i];
    const int cx = cellOf[i] % nx, cy = cellOf[i] / nx;
    const int lastRing = std::max(std::max(cx, nx - 1 - cx), std::max(cy, ny - 1 - cy));
    candidates.clear();
    // The six smallest distances so far, to know when farther rings cannot matter.
    double best[kNeighbourSlots];
    int nBest = 0;
    auto visitCell = [&](int gx, int gy) {
      const int c = gy * nx + gx;
      for (int m = start[c]; m < start[c + 1]; ++m) {
        const int j = members[m];
        if (j == static_cast<int>(i)) continue;
        const double d = SquaredLatentDistance(p, samples[j]);
        if (!(d <= kReachSquared)) continue;
        candidates.emplace_back(j, d);
        if (nBest < kNeighbourSlots || d < best[nBest - 1]) {
          int pos = nBest < kNeighbourSlots ? nBest++ : kNeighbourSlots - 1;
          while (pos > 0 && best[pos - 1] > d) {
            best[pos] = best[pos - 1];
            --pos;
          }
          best[pos] = d;
        }
      }
    };
    for (int r = 0; r <= lastRing; ++r) {
      // Every sample in ring r or beyond lies at least (r - 1) cells away. Ties
      // with the sixth distance still matter (a higher number wins them), so
      // only a ring that is certainly farther ends the search; the small margin
      // covers rounding in the cell assignment and in the distances.
      if (r >= 2) {
        const double bound = (r - 1) * h * (1 - 1e-9);
        const double limit = nBest == kNeighbourSlots ? best[kNeighbourSlots - 1] : kReachSquared;
        if (bound * bound > limit) break;
      }
      const int y0 = std::max(0, cy - r), y1 = std::min(ny - 1, cy + r);
      for (int gy = y0; gy <= y1; ++gy) {
        if (gy == cy - r || gy == cy + r) {
          for (int gx = std::max(0, cx - r); gx <= std::min(nx - 1, cx + r); ++gx)
            visitCell(gx, gy);
        } else {
          if (cx - r >= 0) visitCell(cx - r, gy);
          if (r > 0 && cx + r < nx) visitCell(cx + r, gy);
        }
      }
    }
    // Offering the candidates in ascending number reproduces the full scan's
    // slots exactly, ties included.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [j, d] : candidates) result[i].Offer(j, d);
  }
  return result;
}

std::vector<Triangle> FanTriangles(const std::vector<NeighbourSlots>& slots) {
  std::vector<Triangle> triangles;
  triangles.reserve(slots.size() * kNeighbourSlots);
  for (size_t i = 0; i < slots.size(); ++i) {
    const NeighbourSlots& s = slots[i];
    for (int j = 0; j < kNeighbourSlots; ++j) {
      const int next = (j + 1) % kNeighbourSlots;
      if (j >= s.count || next >= s.count) continue;
      triangles.push_back({static_cast<int>(i), s.index[j], s.index[next]});
    }
  }
  return triangles;
}

}  // namespace suite::loomshell
