#include "map_loader.h"

#include "errors.h"
#include "map_files.h"
#include "mesh.h"
#include "normalise.h"
#include "numtext.h"

namespace suite::loomshell {

namespace {

// Says which points of a file were left off, the first ten by number and line;
// a node takes its edges of the wire frame along.
std::string LeftOffNote(const std::string& file, const std::vector<LeftOffRow>& rows,
                        const std::string& kind, bool withEdges) {
  const bool one = rows.size() == 1;
  std::string note = file + ": " + IntToStr(static_cast<long long>(rows.size())) + " " + kind +
                     (one ? " is" : "s are") + " left off the view";
  if (withEdges) note += one ? ", with the edges of the wire frame that meet it"
                             : ", with the edges of the wire frame that meet them";
  note += one ? ": its coordinates are not finite numbers"
              : ": their coordinates are not finite numbers";
  constexpr size_t kListed = 10;
  for (size_t i = 0; i < rows.size() && i < kListed; ++i)
    note += "\n  " + kind + " " + IntToStr(static_cast<long long>(rows[i].index + 1)) +
            ", line " + IntToStr(rows[i].line) + ": \"" + rows[i].text + "\"";
  if (rows.size() > kListed)
    note += "\n  and " + IntToStr(static_cast<long long>(rows.size() - kListed)) + " more";
  return note;
}

// The points of `all` that are not listed in `leftOff` (in file order).
std::vector<Vec3d> Shown(const std::vector<Vec3d>& all, const std::vector<LeftOffRow>& leftOff) {
  std::vector<Vec3d> shown;
  shown.reserve(all.size() - leftOff.size());
  size_t next = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (next < leftOff.size() && leftOff[next].index == i) {
      ++next;
      continue;
    }
    shown.push_back(all[i]);
  }
  return shown;
}

}  // namespace

std::vector<std::string> LoadMap(const MapFiles& files, Scene& scene) {
  scene.SetPointSize(kBasePointSize);
  scene.ClearContent();

  std::vector<LeftOffRow> instancesOff, nodesOff;
  const std::vector<Vec3d> instances = ReadCoordinateFile(files.instances, &instancesOff);
  const std::vector<Vec3d> nodes = ReadCoordinateFile(files.nodes, &nodesOff);
  const std::vector<Vec2d> samples = ReadLatentSamples(files.model);
  // Sample i is node i: a model of another map would index past the node rows
  // or leave nodes without a mesh.
  if (samples.size() != nodes.size())
    throw Failure("The model file " + files.model + " holds " + IntToStr(samples.size()) +
                  " latent samples, but the manifold file " + files.nodes + " holds " +
                  IntToStr(nodes.size()) + " nodes: the two files do not belong to the same map.");

  // One value that is not finite would stretch the box over every other point.
  const std::vector<Vec3d> shownInstances = Shown(instances, instancesOff);
  const std::vector<Vec3d> shownNodes = Shown(nodes, nodesOff);
  const CoordinateBox box = BoxAround(shownInstances, shownNodes);
  std::vector<Vec3f> placedNodes;
  placedNodes.reserve(nodes.size());
  for (const Vec3d& p : nodes) placedNodes.push_back(NormaliseIntoCube(p, box));

  std::vector<Triangle> triangles = FanTriangles(NearestNeighbours(samples));
  if (!nodesOff.empty())
    std::erase_if(triangles, [&](const Triangle& t) {
      for (int v : t)
        if (!IsFinite(nodes[v])) return true;
      return false;
    });

  scene.instances.positions.reserve(shownInstances.size());
  for (const Vec3d& p : shownInstances)
    scene.instances.positions.push_back(NormaliseIntoCube(p, box));
  scene.nodes.positions.reserve(shownNodes.size());
  for (const Vec3d& p : shownNodes) scene.nodes.positions.push_back(NormaliseIntoCube(p, box));
  scene.nodes.colours.assign(shownNodes.size(), kNodeColour);
  scene.mesh.vertices.reserve(triangles.size() * 3);
  for (const Triangle& t : triangles)
    for (int v : t) scene.mesh.vertices.push_back(placedNodes[v]);
  scene.ContentChanged();

  std::vector<std::string> notes;
  if (!instancesOff.empty())
    notes.push_back(LeftOffNote(files.instances, instancesOff, "instance", false));
  if (!nodesOff.empty())
    notes.push_back(LeftOffNote(files.nodes, nodesOff, "node", true));
  return notes;
}

}  // namespace suite::loomshell
