#include "map_loader.h"

#include <tuple>

#include "errors.h"
#include "map_files.h"
#include "mesh.h"
#include "normalise.h"
#include "numtext.h"

namespace suite::loomshell {

namespace {

enum class Reason { NotFinite, NoFinitePlace };

// Says which points of a file were left off and why, the first ten by number
// and line; a node takes its edges of the wire frame along.
std::string LeftOffNote(const std::string& file, const std::vector<LeftOffRow>& rows,
                        const std::string& kind, bool withEdges, Reason why) {
  const bool one = rows.size() == 1;
  std::string note = file + ": " + IntToStr(static_cast<long long>(rows.size())) + " " + kind +
                     (one ? " is" : "s are") + " left off the view";
  if (withEdges) note += one ? ", with the edges of the wire frame that meet it"
                             : ", with the edges of the wire frame that meet them";
  if (why == Reason::NotFinite)
    note += one ? ": its coordinates are not finite numbers"
                : ": their coordinates are not finite numbers";
  else
    note += one ? ": its place among the others cannot be computed in finite numbers"
                : ": their places among the others cannot be computed in finite numbers";
  constexpr size_t kListed = 10;
  for (size_t i = 0; i < rows.size() && i < kListed; ++i)
    note += "\n  " + kind + " " + IntToStr(static_cast<long long>(rows[i].index + 1)) +
            ", line " + IntToStr(rows[i].line) + ": \"" + rows[i].text + "\"";
  if (rows.size() > kListed)
    note += "\n  and " + IntToStr(static_cast<long long>(rows.size() - kListed)) + " more";
  return note;
}

// The points of one coordinate file and those of them that are left off.
struct Cloud {
  std::vector<Vec3d> points;
  std::vector<LeftOffRow> rows;           // of every point
  std::vector<LeftOffRow> notFinite;      // left off: a value that is not finite
  std::vector<LeftOffRow> noFinitePlace;  // left off: too far out to be placed with the rest
  std::vector<bool> off;                  // by point

  explicit Cloud(const std::string& path) {
    points = ReadCoordinateFile(path, &notFinite, &rows);
    off.assign(points.size(), false);
    for (const LeftOffRow& r : notFinite) off[r.index] = true;
  }
  bool AnyOff() const { return !notFinite.empty() || !noFinitePlace.empty(); }
  // The points not left off, in file order.
  std::vector<Vec3d> Shown() const {
    std::vector<Vec3d> shown;
    for (size_t i = 0; i < points.size(); ++i)
      if (!off[i]) shown.push_back(points[i]);
    return shown;
  }
};

// Leaves off the finite points of both clouds that the common box cannot
// place in finite numbers along with the others.
void LeaveOffThoseWithoutAFinitePlace(Cloud& a, Cloud& b) {
  std::vector<Vec3d> candidates;
  std::vector<std::pair<Cloud*, size_t>> from;
  for (Cloud* c : {&a, &b})
    for (size_t i = 0; i < c->points.size(); ++i)
      if (!c->off[i]) {
        candidates.push_back(c->points[i]);
        from.emplace_back(c, i);
      }
  const std::vector<bool> without = WithoutAFinitePlace(candidates);
  for (size_t j = 0; j < without.size(); ++j)
    if (without[j]) {
      auto [c, i] = from[j];
      c->off[i] = true;
      c->noFinitePlace.push_back(c->rows[i]);
    }
}

}  // namespace

std::vector<std::string> LoadMap(const MapFiles& files, Scene& scene) {
  scene.SetPointSize(kBasePointSize);
  scene.ClearContent();

  Cloud instances(files.instances), nodes(files.nodes);
  const std::vector<Vec2d> samples = ReadLatentSamples(files.model);
  // Sample i is node i: a model of another map would index past the node rows
  // or leave nodes without a mesh.
  if (samples.size() != nodes.points.size())
    throw Failure("The model file " + files.model + " holds " + IntToStr(samples.size()) +
                  " latent samples, but the manifold file " + files.nodes + " holds " +
                  IntToStr(nodes.points.size()) +
                  " nodes: the two files do not belong to the same map.");

  // One value that is not finite, or one so far out that the box's extent
  // overflows, would stretch the box over every other point.
  LeaveOffThoseWithoutAFinitePlace(instances, nodes);
  const std::vector<Vec3d> shownInstances = instances.Shown();
  const std::vector<Vec3d> shownNodes = nodes.Shown();
  const CoordinateBox box = BoxAround(shownInstances, shownNodes);
  std::vector<Vec3f> placedNodes;
  placedNodes.reserve(nodes.points.size());
  // A node left off has no place: its value could be too large even for a float.
  for (size_t i = 0; i < nodes.points.size(); ++i)
    placedNodes.push_back(nodes.off[i] ? Vec3f{} : NormaliseIntoCube(nodes.points[i], box));

  std::vector<Triangle> triangles = FanTriangles(NearestNeighbours(samples));
  if (nodes.AnyOff())
    std::erase_if(triangles, [&](const Triangle& t) {
      for (int v : t)
        if (nodes.off[v]) return true;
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
  for (const auto& [cloud, file, kind, withEdges] :
       {std::tuple{&instances, &files.instances, "instance", false},
        std::tuple{&nodes, &files.nodes, "node", true}}) {
    if (!cloud->notFinite.empty())
      notes.push_back(LeftOffNote(*file, cloud->notFinite, kind, withEdges, Reason::NotFinite));
    if (!cloud->noFinitePlace.empty())
      notes.push_back(
          LeftOffNote(*file, cloud->noFinitePlace, kind, withEdges, Reason::NoFinitePlace));
  }
  return notes;
}

}  // namespace suite::loomshell
