/*
 * Camera navigation and projection arithmetic. MoveAroundTarget re-expresses the position as a
 * distance, a polar angle from up and a turn about up, while Translate and AdjustDistanceToTarget
 * move the position directly. ViewMatrix and ProjectionMatrix build a look-at matrix and a
 * perspective matrix from the current fields, and ProjectToViewport composes the two to map a
 * point to pixels. Every call reads the fields afresh, so edits to position, target or lens apply
 * at once.
 */
#include "camera.h"

#include <algorithm>
#include <numbers>

namespace suite::loomshell {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Keeps the orbit just short of the poles, where "up" would stop telling the
// camera which way to turn.
constexpr double kPoleMargin = 0.025;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kScreenDotsPerInch = 96;

// Any unit vector perpendicular to `a`.
Vec3d SomePerpendicular(const Vec3d& a) {
  // Picks a helper axis far from being parallel to a, so the cross product has usable length.
  const Vec3d axis = std::abs(a.x) < 0.9 ? Vec3d{1, 0, 0} : Vec3d{0, 0, 1};
  return Normalised(Cross(axis, a));
}

}  // namespace

void Camera::MoveAroundTarget(double pitchDelta, double turnDelta) {
  const Vec3d offset = position - target;
  const double dist = Length(offset);
  if (!(dist > 0)) return;
  const Vec3d n = offset * (1.0 / dist);
  const Vec3d upAxis = Normalised(up);
  Vec3d right = Cross(upAxis, n);  // the camera's right, seen from the camera
  // When the offset lies along up, the cross product vanishes and any perpendicular serves as
  // right.
  right = Length(right) < 1e-9 ? SomePerpendicular(upAxis) : Normalised(right);
  const Vec3d ahead = Cross(right, upAxis);  // n without its vertical part, unit length

  // Angle from the up axis: growing it lowers the camera.
  const double polar = std::acos(std::clamp(Dot(upAxis, n), -1.0, 1.0));
  // The clamp stops at the pole margin, e.g. polar 0.03 rad with pitchDelta −5° would reach −0.057
  // and becomes 0.025.
  const double newPolar =
      std::clamp(polar + pitchDelta * kDegree, kPoleMargin, std::numbers::pi - kPoleMargin);
  const double turn = turnDelta * kDegree;
  // A positive turn rotates the horizontal direction from ahead towards right.
  const Vec3d horizontal = ahead * std::cos(turn) + right * std::sin(turn);
  const Vec3d newN = upAxis * std::cos(newPolar) + horizontal * std::sin(newPolar);
  position = target + newN * dist;
}

void Camera::Translate(const Vec3d& delta) { position = position + delta; }

void Camera::AdjustDistanceToTarget(double factor) {
  position = target + (position - target) * factor;
}

Mat4 Camera::ViewMatrix() const {
  Vec3d f = Normalised(target - position);
  // A zero-length view direction falls back to looking down −z.
  if (Length(f) == 0) f = {0, 0, -1};
  Vec3d s = Cross(f, Normalised(up));
  s = Length(s) < 1e-9 ? SomePerpendicular(f) : Normalised(s);
  const Vec3d u = Cross(s, f);
  Mat4 v = Mat4::Identity();
  // Rows s, u and −f make the camera look down −z in view space; the last column moves the camera
  // to the origin.
  const Vec3d rows[3] = {s, u, f * -1.0};
  for (int r = 0; r < 3; ++r) {
    v.At(r, 0) = rows[r].x;
    v.At(r, 1) = rows[r].y;
    v.At(r, 2) = rows[r].z;
    v.At(r, 3) = -Dot(rows[r], position);
  }
  return v;
}

Mat4 Camera::ProjectionMatrix(int viewportWidth, int viewportHeight) const {
  const double w = std::max(1, viewportWidth), h = std::max(1, viewportHeight);
  // With the defaults, 50 / 25.4 · 96 · 5 ≈ 944.9 pixels; an 800-pixel-wide viewport at near 0.1
  // gives halfW ≈ 0.0423.
  const double focalPixels = focalLength / kMillimetresPerInch * kScreenDotsPerInch * sceneScale;
  const double n = nearPlane, f = nearPlane + depthOfView;
  const double halfW = n * (w / 2) / focalPixels, halfH = n * (h / 2) / focalPixels;
  Mat4 p;
  p.At(0, 0) = n / halfW;
  p.At(1, 1) = n / halfH;
  // Maps depths from the near plane to −1 and from the far plane to +1 after division by w.
  p.At(2, 2) = -(f + n) / (f - n);
  p.At(2, 3) = -2 * f * n / (f - n);
  p.At(3, 2) = -1;
  return p;
}

bool Camera::ProjectToViewport(const Vec3d& p, int viewportWidth, int viewportHeight, double& px,
                               double& py) const {
  const auto clip = (ProjectionMatrix(viewportWidth, viewportHeight) * ViewMatrix()).Transform(p);
  // The clip w equals minus the view-space z, which is positive only in front of the camera.
  if (!(clip[3] > 0)) return false;
  px = (clip[0] / clip[3] + 1) / 2 * viewportWidth;
  // y is flipped because pixel rows count down from the top.
  py = (1 - clip[1] / clip[3]) / 2 * viewportHeight;
  return true;
}

}  // namespace suite::loomshell
