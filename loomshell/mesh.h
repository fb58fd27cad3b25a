#pragma once
// The wire-frame over the map: every node is linked to its six nearest other
// nodes in the latent square, by a fan of triangles over them taken in order of
// distance (not of angle).
#include <array>
#include <vector>

#include "geometry.h"

namespace suite::loomshell {

constexpr int kNeighbourSlots = 6;
// Only samples within this squared latent distance count as neighbours.
constexpr double kReachSquared = 4.0;

// A node's neighbours, nearest first; among equal distances the sample with the
// higher number comes first. Indices count from 0; slots past `count` are empty.
struct NeighbourSlots {
  std::array<int, kNeighbourSlots> index;
  std::array<double, kNeighbourSlots> dist2;
  int count = 0;
  NeighbourSlots();
  // Puts sample `j` at squared distance `d` into its place, dropping the last
  // slot when all are taken. Candidates must come in ascending `j`.
  void Offer(int j, double d);
};

// Compares every pair: the reference the faster search must agree with.
std::vector<NeighbourSlots> NearestNeighboursByScan(const std::vector<Vec2d>& samples);
// The same slots, found through a bucket grid over the samples so that large
// maps (tens of thousands of nodes) take a fraction of a second.
std::vector<NeighbourSlots> NearestNeighbours(const std::vector<Vec2d>& samples);

// The fan of node i: triangles (i, slot j, slot j + 1) for j = 1..6, the last
// closing on slot 1, skipping those that would use an empty slot.
using Triangle = std::array<int, 3>;
std::vector<Triangle> FanTriangles(const std::vector<NeighbourSlots>& slots);

}  // namespace suite::loomshell
