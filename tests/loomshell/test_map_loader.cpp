// Loading the three files into the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "errors.h"
#include "map_files.h"
#include "map_loader.h"
#include "mesh.h"
#include "map_test_support.h"
#include "textfiles.h"

using namespace suite;
using namespace suite::loomshell;
using loomshell_test::kData;
using loomshell_test::WriteTemp;
using suite::ReadLines;

namespace {

MapFiles SampleRun() {
  return {kData + "map25Z3D.mat", kData + "map25WPhi3D.mat", kData + "map25.xml"};
}

}  // namespace

TEST(LoadMap, FillsCloudsAndMeshFromASampleRun) {
  Scene scene;
  scene.SetPointSize(15);
  const uint64_t rev = scene.Revision();
  LoadMap(SampleRun(), scene);
  EXPECT_GT(scene.Revision(), rev);
  EXPECT_EQ(scene.instances.pointSize, 5);  // every load starts from size 5
  EXPECT_EQ(scene.nodes.pointSize, 5);
  ASSERT_EQ(scene.instances.positions.size(), 20u);  // both blocks of the file
  EXPECT_TRUE(scene.instances.colours.empty());
  ASSERT_EQ(scene.nodes.positions.size(), 25u);
  ASSERT_EQ(scene.nodes.colours.size(), 25u);
  for (const Colour& c : scene.nodes.colours) EXPECT_EQ(c, (Colour{1, 0, 1}));
  EXPECT_EQ(scene.mesh.TriangleCount(), 25u * 6);

  // One box over both sets: every axis reaches -1 and 1 in one of them, and
  // nothing lies outside.
  for (int axis = 0; axis < 3; ++axis) {
    float lo = 2, hi = -2;
    for (const auto* cloud : {&scene.instances, &scene.nodes})
      for (const Vec3f& p : cloud->positions) {
        const float v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    EXPECT_EQ(lo, -1.0f) << axis;
    EXPECT_EQ(hi, 1.0f) << axis;
  }
  // Each triangle's first vertex is its node: node i owns triangles 6i..6i+5.
  for (size_t t = 0; t < scene.mesh.TriangleCount(); ++t)
    EXPECT_EQ(scene.mesh.vertices[3 * t], scene.nodes.positions[t / 6]);

  // A second load rebuilds rather than appends.
  LoadMap(SampleRun(), scene);
  EXPECT_EQ(scene.instances.positions.size(), 20u);
  EXPECT_EQ(scene.mesh.TriangleCount(), 25u * 6);
}

TEST(LoadMap, FilesOfDifferentMapsAreRefusedAndNothingIsDrawn) {
  // 24 node rows against the model's 25 latent samples.
  std::string text;
  text += "*.*.*.*.*/ WPhi3D \\*.*.*.*.*\n";
  for (int i = 0; i < 24; ++i) text += "0.5,0.25,1\n";
  text += ".*.*.*.*.\\ WPhi3D /.*.*.*.*.\n";
  MapFiles files = SampleRun();
  files.nodes = WriteTemp("nodes24.mat", text);
  Scene scene;
  LoadMap(SampleRun(), scene);
  try {
    LoadMap(files, scene);
    FAIL();
  } catch (const Failure& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("map25.xml"), std::string::npos) << m;
    EXPECT_NE(m.find("nodes24.mat"), std::string::npos) << m;
    EXPECT_NE(m.find(" 25 latent samples"), std::string::npos) << m;
    EXPECT_NE(m.find(" 24 nodes"), std::string::npos) << m;
  }
  EXPECT_TRUE(scene.instances.positions.empty());
  EXPECT_TRUE(scene.nodes.positions.empty());
  EXPECT_TRUE(scene.mesh.vertices.empty());
}

TEST(LoadMap, AMissingFileLeavesAnEmptySceneAndNamesTheFile) {
  Scene scene;
  LoadMap(SampleRun(), scene);
  MapFiles files = SampleRun();
  files.model = kData + "no such model.xml";
  EXPECT_THROW(
      {
        try {
          LoadMap(files, scene);
        } catch (const FileError& e) {
          EXPECT_NE(std::string(e.what()).find("no such model.xml"), std::string::npos);
          throw;
        }
      },
      FileError);
  EXPECT_TRUE(scene.instances.positions.empty());
  EXPECT_TRUE(scene.mesh.vertices.empty());
}

namespace {

// A sample file with its body row `row` (from 0) replaced, or dropped when
// `text` is empty.
std::string SampleWith(const std::string& name, const std::string& sample, size_t row,
                       const std::string& text) {
  std::vector<std::string> lines = ReadLines(kData + sample);
  if (text.empty())
    lines.erase(lines.begin() + 1 + row);
  else
    lines[1 + row] = text;
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return WriteTemp(name, all);
}

}  // namespace

// A point that is not finite is left off, and the box is that of the points
// shown: the view is the one of a file without it. So is a finite point too far
// out for the box to place it and the rest in finite numbers; the farthest
// from the origin go first, as few as needed, points equally far together. A
// node left off takes the edges that meet it along; the notes name each point
// with its line and why it was left off.
TEST(LoadMap, PointsWithoutAFinitePlaceAreLeftOffAndNamed) {
  enum Off { kKept, kNotFinite, kNoFinitePlace };
  const struct Case {
    const char* instance;  // instance 3, line 4
    const char* node;      // node 8, line 9
    Off instanceOff, nodeOff;
  } cases[] = {
      {"1e400,0,0", "1e400,0,0", kNotFinite, kNotFinite},
      {"0,nan,0", "0,nan,0", kNotFinite, kNotFinite},
      {"0,0,-1e400", "0,0,-1e400", kNotFinite, kNotFinite},
      // Twice the extent overflows: the far end's place would be +Inf and
      // every other point's -1.
      {"9e307,0,0", "9e307,0,0", kNoFinitePlace, kNoFinitePlace},
      {"0,-1.7e308,0", "0,-1.7e308,0", kNoFinitePlace, kNoFinitePlace},
      {"1e400,0,0", "0,0,1e308", kNotFinite, kNoFinitePlace},
      // Placed in finite numbers, however squeezed the rest: kept as always.
      {"4e307,0,0", "0,0,-4e307", kKept, kKept},
      // Without the farther node, the instance places with the rest.
      {"4e307,0,0", "1.7e308,0,0", kKept, kNoFinitePlace},
      // The nearer of the two does not place with the rest: both go.
      {"-1.7e308,0,0", "1e308,0,0", kNoFinitePlace, kNoFinitePlace},
      // Either would place alone, not both: neither is kept over the other.
      {"6e307,0,0", "-6e307,0,0", kNoFinitePlace, kNoFinitePlace},
  };
  const std::string nodeRow4 = ReadLines(kData + "map25WPhi3D.mat")[1 + 4];
  const std::vector<Triangle> fans =
      FanTriangles(NearestNeighbours(ReadLatentSamples(kData + "map25.xml")));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.instance) + " / " + c.node);
    const MapFiles files{SampleWith("z3d.mat", "map25Z3D.mat", 2, c.instance),
                         SampleWith("wphi.mat", "map25WPhi3D.mat", 7, c.node),
                         kData + "map25.xml"};
    // The same map without what is left off: instance 3 dropped, node 8 a
    // copy of node 5, which widens nothing.
    const MapFiles same{
        SampleWith("z3d_without.mat", "map25Z3D.mat", 2, c.instanceOff ? "" : c.instance),
        SampleWith("wphi_copy.mat", "map25WPhi3D.mat", 7, c.nodeOff ? nodeRow4 : c.node),
        kData + "map25.xml"};
    Scene reference;
    ASSERT_TRUE(LoadMap(same, reference).empty());
    Scene scene;
    const std::vector<std::string> notes = LoadMap(files, scene);

    EXPECT_EQ(scene.instances.positions, reference.instances.positions);
    std::vector<Vec3f> nodes = reference.nodes.positions;
    if (c.nodeOff) nodes.erase(nodes.begin() + 7);
    EXPECT_EQ(scene.nodes.positions, nodes);
    EXPECT_EQ(scene.nodes.colours.size(), nodes.size());
    for (const auto* cloud : {&scene.instances, &scene.nodes})
      for (const Vec3f& p : cloud->positions)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The reference's triangles in order, without those that meet node 8.
    const auto& v = reference.mesh.vertices;
    ASSERT_EQ(v.size(), fans.size() * 3);
    std::vector<Vec3f> edges;
    for (size_t t = 0; t < fans.size(); ++t)
      if (!c.nodeOff || std::find(fans[t].begin(), fans[t].end(), 7) == fans[t].end())
        edges.insert(edges.end(), v.begin() + 3 * t, v.begin() + 3 * t + 3);
    EXPECT_EQ(scene.mesh.vertices, edges);

    const auto why = [](Off off) {
      return std::string(off == kNotFinite
                             ? "its coordinates are not finite numbers"
                             : "its place among the others cannot be computed in finite numbers");
    };
    std::vector<std::string> expected;
    if (c.instanceOff)
      expected.push_back(files.instances + ": 1 instance is left off the view: " +
                         why(c.instanceOff) + "\n  instance 3, line 4: \"" + c.instance + "\"");
    if (c.nodeOff)
      expected.push_back(files.nodes +
                         ": 1 node is left off the view, with the edges of the wire frame that "
                         "meet it: " + why(c.nodeOff) + "\n  node 8, line 9: \"" + c.node + "\"");
    EXPECT_EQ(notes, expected);
  }
}

// Ten are listed by name; the rest are counted.
TEST(LoadMap, ManyPointsLeftOffAreCounted) {
  for (const int n : {10, 12}) {
    SCOPED_TRACE(n);
    std::string text = "*.*.*.*.*/ Z3D \\*.*.*.*.*\n";
    for (int i = 0; i < n; ++i) text += "nan,nan,nan\n";
    text += "1,2,3\n.*.*.*.*.\\ Z3D /.*.*.*.*.\n";
    MapFiles files = SampleRun();
    files.instances = WriteTemp("many_nan.mat", text);
    Scene scene;
    const std::vector<std::string> notes = LoadMap(files, scene);
    EXPECT_EQ(scene.instances.positions.size(), 1u);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(": " + std::to_string(n) +
                            " instances are left off the view: their coordinates are not finite "
                            "numbers\n  instance 1, line 2: \"nan,nan,nan\"\n"),
              std::string::npos)
        << notes[0];
    const std::string tenth = "\n  instance 10, line 11: \"nan,nan,nan\"";
    EXPECT_NE(notes[0].find(tenth + (n == 10 ? "" : "\n  and 2 more")), std::string::npos)
        << notes[0];
    EXPECT_TRUE(notes[0].ends_with(n == 10 ? tenth : "more")) << notes[0];
    EXPECT_EQ(notes[0].find("instance 11"), std::string::npos) << notes[0];
  }
}
