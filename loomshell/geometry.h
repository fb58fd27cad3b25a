#pragma once
// Small vector and matrix arithmetic for the viewer's scene: doubles for the
// camera and the files, floats for what goes to the graphics card.
#include <array>
#include <cmath>

namespace suite::loomshell {

struct Vec2d {
  double x = 0, y = 0;
  friend bool operator==(const Vec2d&, const Vec2d&) = default;
};

struct Vec3d {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3d&, const Vec3d&) = default;
  Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
};

inline bool IsFinite(const Vec3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct Vec3f {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3f&, const Vec3f&) = default;
};

inline double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3d& a) { return std::sqrt(Dot(a, a)); }
// The zero vector stays zero.
inline Vec3d Normalised(const Vec3d& a) {
  const double n = Length(a);
  return n > 0 ? a * (1.0 / n) : a;
}

// 4 x 4 matrix stored column by column, as OpenGL takes it: m[col * 4 + row].
struct Mat4 {
  std::array<double, 16> m{};
  static Mat4 Identity();
  double& At(int row, int col) { return m[col * 4 + row]; }
  double At(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  // Transforms the point (x, y, z, 1); returns the homogeneous result.
  std::array<double, 4> Transform(const Vec3d& p) const;
  std::array<float, 16> ToFloat() const;
};

}  // namespace suite::loomshell
