/*
 * Implements the Mat4 operations declared with it, each reading and writing through At, so the
 * column-major layout m[col * 4 + row] is handled in one place.
 */
#include "geometry.h"

namespace suite::loomshell {

Mat4 Mat4::Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.At(i, i) = 1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
      r.At(row, col) = s;
    }
  return r;
}

std::array<double, 4> Mat4::Transform(const Vec3d& p) const {
  std::array<double, 4> r{};
  for (int row = 0; row < 4; ++row)
    r[row] = At(row, 0) * p.x + At(row, 1) * p.y + At(row, 2) * p.z + At(row, 3);
  return r;
}

std::array<float, 16> Mat4::ToFloat() const {
  std::array<float, 16> r{};
  for (int i = 0; i < 16; ++i) r[i] = static_cast<float>(m[i]);
  return r;
}

}  // namespace suite::loomshell
