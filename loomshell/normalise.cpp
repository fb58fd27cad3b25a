#include "normalise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace suite::loomshell {

CoordinateBox::CoordinateBox() {
  for (int a = 0; a < 3; ++a) min[a] = max[a] = std::numeric_limits<double>::quiet_NaN();
}

void CoordinateBox::Widen(const Vec3d& p) {
  const double v[3] = {p.x, p.y, p.z};
  for (int a = 0; a < 3; ++a) {
    // The box starts at the first number seen on the axis, so that a
    // not-a-number in the first row does not poison the whole axis.
    if (v[a] < min[a] || std::isnan(min[a])) min[a] = v[a];
    if (v[a] > max[a] || std::isnan(max[a])) max[a] = v[a];
  }
}

CoordinateBox BoxAround(const std::vector<Vec3d>& a, const std::vector<Vec3d>& b) {
  CoordinateBox box;
  for (const Vec3d& p : a) box.Widen(p);
  for (const Vec3d& p : b) box.Widen(p);
  return box;
}

double NormaliseValue(double v, double min, double max) {
  const double range = max - min;
  if (range == 0) return 0;
  return (v - min) * 2 / range - 1;
}

Vec3f NormaliseIntoCube(const Vec3d& p, const CoordinateBox& box) {
  return {static_cast<float>(NormaliseValue(p.x, box.min[0], box.max[0])),
          static_cast<float>(NormaliseValue(p.y, box.min[1], box.max[1])),
          static_cast<float>(NormaliseValue(p.z, box.min[2], box.max[2]))};
}

bool PlacesEveryPointInside(const CoordinateBox& box) {
  // The places grow with the value: the ends of an axis are its extremes.
  for (int a = 0; a < 3; ++a)
    for (const double end : {box.min[a], box.max[a]})
      if (!std::isfinite(NormaliseValue(end, box.min[a], box.max[a]))) return false;
  return true;
}

std::vector<bool> WithoutAFinitePlace(const std::vector<Vec3d>& points) {
  std::vector<bool> off(points.size(), false);
  if (points.empty()) return off;
  CoordinateBox all;
  for (const Vec3d& p : points) all.Widen(p);
  if (PlacesEveryPointInside(all)) return off;

  std::vector<double> far(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3d& p = points[i];
    far[i] = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  }
  std::vector<size_t> order(points.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return far[a] < far[b]; });
  // Nearest first, one distance at a time, for as long as the box still
  // places all it holds; a box only grows, so nothing farther would fit.
  CoordinateBox box;
  size_t kept = 0;
  while (kept < order.size()) {
    CoordinateBox wider = box;
    size_t next = kept;
    while (next < order.size() && far[order[next]] == far[order[kept]])
      wider.Widen(points[order[next++]]);
    if (!PlacesEveryPointInside(wider)) break;
    box = wider;
    kept = next;
  }
  for (size_t j = kept; j < order.size(); ++j) off[order[j]] = true;
  return off;
}

}  // namespace suite::loomshell
