#include "normalise.h"

#include <cmath>
#include <limits>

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

}  // namespace suite::loomshell
