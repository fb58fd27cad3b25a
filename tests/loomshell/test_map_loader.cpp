// Loading the three files into the scene.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "map_loader.h"
#include "map_test_support.h"

using namespace suite;
using namespace suite::loomshell;
using loomshell_test::kData;
using loomshell_test::WriteTemp;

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
