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

// Whether every point inside the box gets a finite place in the cube: on an
// axis spanning more than half of what a double holds, the far end does not.
bool PlacesEveryPointInside(const CoordinateBox& box);

// Which of the points (all finite) cannot be placed in finite numbers with
// the others: none when their box places every one of them, so that such a
// map is normalised as it always was. Otherwise those farthest from the
// origin, the centre of the principal axes, as few as leave a box that places
// the rest; points equally far are kept or left off together.
std::vector<bool> WithoutAFinitePlace(const std::vector<Vec3d>& points);

}  // namespace suite::loomshell
