#pragma once
// Loading a map into the scene: the instance and node coordinates, normalised
// together into the cube [-1, 1]^3, and the wire frame built from the model
// file's latent samples.
#include <string>
#include <vector>

#include "scene.h"

namespace suite::loomshell {

struct MapFiles {
  std::string instances;  // 3D coordinates of the instances (a run's Z3D.mat)
  std::string nodes;      // 3D coordinates of the manifold nodes (WPhi3D.mat)
  std::string model;      // the model file, for its latent samples
};

// Points are this size after every load; the size slider adds its position.
inline constexpr float kBasePointSize = 5;

// Empties the scene, resets the point size, then reads the three files and
// fills the clouds and the mesh. Throws a suite::Failure naming the file (and
// line) on bad input, also when the model's latent samples and the node file do
// not describe the same nodes; the scene then stays empty.
//
// A point whose coordinates are not all finite numbers is left off: it is not
// drawn, the box of the normalisation is that of the points shown, and a node
// left off takes the edges of the wire frame that meet it along. So is a
// point too far out for the box to give it and the rest finite places (see
// WithoutAFinitePlace). The texts returned say, file by file, which points
// were left off and why; none when every point is shown.
std::vector<std::string> LoadMap(const MapFiles& files, Scene& scene);

}  // namespace suite::loomshell
