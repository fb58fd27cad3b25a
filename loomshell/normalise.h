#pragma once
// One box around the instances and the nodes together, and the mapping of that
// box onto [-1, 1] on each axis (the box's proportions are not kept: each axis
// fills the cube).
#include <vector>

#include "geometry.h"

namespace suite::loomshell {

struct CoordinateBox {
  // Not-a-number until the axis has seen a number.
  double min[3], max[3];
  CoordinateBox();
  // A value strictly outside the box widens it; a not-a-number value never does.
  void Widen(const Vec3d& p);
};

CoordinateBox BoxAround(const std::vector<Vec3d>& a, const std::vector<Vec3d>& b);

// (v - min) x 2 / (max - min) - 1; an axis of zero range maps to 0.
double NormaliseValue(double v, double min, double max);
Vec3f NormaliseIntoCube(const Vec3d& p, const CoordinateBox& box);

}  // namespace suite::loomshell
