#include "map_loader.h"

#include "errors.h"
#include "map_files.h"
#include "mesh.h"
#include "normalise.h"
#include "numtext.h"

namespace suite::loomshell {

void LoadMap(const MapFiles& files, Scene& scene) {
  scene.SetPointSize(kBasePointSize);
  scene.ClearContent();

  const std::vector<Vec3d> instances = ReadCoordinateFile(files.instances);
  const std::vector<Vec3d> nodes = ReadCoordinateFile(files.nodes);
  const std::vector<Vec2d> samples = ReadLatentSamples(files.model);
  // Sample i is node i: a model of another map would index past the node rows
  // or leave nodes without a mesh.
  if (samples.size() != nodes.size())
    throw Failure("The model file " + files.model + " holds " + IntToStr(samples.size()) +
                  " latent samples, but the manifold file " + files.nodes + " holds " +
                  IntToStr(nodes.size()) + " nodes: the two files do not belong to the same map.");

  const CoordinateBox box = BoxAround(instances, nodes);
  std::vector<Vec3f> placedNodes;
  placedNodes.reserve(nodes.size());
  for (const Vec3d& p : nodes) placedNodes.push_back(NormaliseIntoCube(p, box));

  const std::vector<Triangle> triangles = FanTriangles(NearestNeighbours(samples));

  scene.instances.positions.reserve(instances.size());
  for (const Vec3d& p : instances) scene.instances.positions.push_back(NormaliseIntoCube(p, box));
  scene.nodes.positions = placedNodes;
  scene.nodes.colours.assign(placedNodes.size(), kNodeColour);
  scene.mesh.vertices.reserve(triangles.size() * 3);
  for (const Triangle& t : triangles)
    for (int v : t) scene.mesh.vertices.push_back(placedNodes[v]);
  scene.ContentChanged();
}

}  // namespace suite::loomshell
