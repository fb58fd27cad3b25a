// Normalisation into the cube, the camera and mouse navigation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera.h"
#include "navigation.h"
#include "normalise.h"

using namespace suite::loomshell;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(Normalise, OneBoxOverInstancesAndNodesFillsTheCube) {
  const std::vector<Vec3d> instances = {{0, 10, -1}, {2, 20, -1}};
  const std::vector<Vec3d> nodes = {{-2, 15, -1}, {4, 12, -1}};
  const CoordinateBox box = BoxAround(instances, nodes);
  EXPECT_EQ(box.min[0], -2);
  EXPECT_EQ(box.max[0], 4);
  EXPECT_EQ(box.min[1], 10);
  EXPECT_EQ(box.max[1], 20);
  // x: the node at -2 and the node at 4 end on the faces; the y axis is
  // stretched on its own (proportions are not kept).
  EXPECT_EQ(NormaliseIntoCube(nodes[0], box), (Vec3f{-1, 0, 0}));
  EXPECT_EQ(NormaliseIntoCube(nodes[1], box), (Vec3f{1, -0.6f, 0}));
  EXPECT_EQ(NormaliseIntoCube(instances[1], box).y, 1.0f);
  // All points share z: a zero range maps to 0, not to a division by zero.
  EXPECT_EQ(NormaliseIntoCube(instances[0], box).z, 0.0f);
}

TEST(Normalise, BlockOfOnePointAndNotANumber) {
  // One point: the box starts and ends there; every axis has zero range.
  const CoordinateBox single = BoxAround({{3, 4, 5}}, {});
  EXPECT_EQ(NormaliseIntoCube({3, 4, 5}, single), (Vec3f{0, 0, 0}));

  // A not-a-number never widens the box, even in the first row, and maps to
  // not-a-number itself.
  const CoordinateBox box = BoxAround({{kNaN, 1, 1}, {0, 2, kNaN}, {10, kNaN, 3}}, {});
  EXPECT_EQ(box.min[0], 0);
  EXPECT_EQ(box.max[0], 10);
  EXPECT_EQ(box.min[2], 1);
  EXPECT_EQ(box.max[2], 3);
  EXPECT_TRUE(std::isnan(NormaliseIntoCube({kNaN, 1, 1}, box).x));
  EXPECT_EQ(NormaliseValue(5, 0, 10), 0.0);
}

// A point is left off exactly when the box would place it or another at no
// finite spot: on an axis of extent half the largest double the far end still
// maps to 1; one step beyond, twice the extent overflows.
TEST(Normalise, LeftOffExactlyWhenAPlaceIsNotFinite) {
  const double half = std::numeric_limits<double>::max() / 2;
  const double beyond = std::nextafter(half, INFINITY);
  EXPECT_EQ(NormaliseValue(half, 0, half), 1.0);
  EXPECT_TRUE(WithoutAFinitePlace({}).empty());
  EXPECT_EQ(WithoutAFinitePlace({{0, 1, 2}, {0, half, 2}, {-1, 1, 3}}),
            (std::vector<bool>{false, false, false}));
  EXPECT_EQ(WithoutAFinitePlace({{0, 1, 2}, {0, beyond, 2}, {-1, 1, 3}}),
            (std::vector<bool>{false, true, false}));
  EXPECT_EQ(WithoutAFinitePlace({{0, 0, -beyond}, {0, 0, 0}}), (std::vector<bool>{true, false}));
}

TEST(Camera, OrbitKeepsTheDistanceAndTurnsTheWayAsked) {
  Camera cam;
  const double d0 = cam.DistanceToTarget();
  EXPECT_NEAR(d0, std::sqrt(77.0), 1e-12);

  Camera pitched = cam;
  pitched.MoveAroundTarget(10, 0);
  EXPECT_NEAR(pitched.DistanceToTarget(), d0, 1e-9);
  EXPECT_LT(pitched.position.y, cam.position.y);  // positive pitch lowers the camera
  // Pitch alone keeps the horizontal direction.
  EXPECT_NEAR(std::atan2(pitched.position.z, pitched.position.x),
              std::atan2(cam.position.z, cam.position.x), 1e-9);

  Camera turned = cam;
  turned.MoveAroundTarget(0, 10);
  EXPECT_NEAR(turned.DistanceToTarget(), d0, 1e-9);
  EXPECT_NEAR(turned.position.y, cam.position.y, 1e-9);
  const Vec3d right = Normalised(Cross(cam.target - cam.position, cam.up));
  EXPECT_GT(Dot(turned.position - cam.position, right), 0);  // moved to its right
  // 36 turns of 10 degrees come back to the start.
  for (int i = 1; i < 36; ++i) turned.MoveAroundTarget(0, 10);
  EXPECT_NEAR(Length(turned.position - cam.position), 0, 1e-9);

  // Pitching far past the pole stops just short of it.
  Camera over = cam;
  over.MoveAroundTarget(-500, 0);
  EXPECT_GT(over.position.y, 0.99 * d0);
  EXPECT_GT(std::hypot(over.position.x, over.position.z), 0);
  over.MoveAroundTarget(0, 30);  // still able to turn there
  EXPECT_NEAR(over.DistanceToTarget(), d0, 1e-9);
}

TEST(Camera, TranslateAndDistance) {
  Camera cam;
  cam.Translate({8, -4, 0});
  EXPECT_EQ(cam.position, (Vec3d{14, 1, 4}));
  EXPECT_EQ(cam.target, (Vec3d{0, 0, 0}));  // still aimed at the centre

  Camera z;
  z.AdjustDistanceToTarget(0.9);
  EXPECT_NEAR(z.DistanceToTarget(), 0.9 * std::sqrt(77.0), 1e-12);
  EXPECT_NEAR(z.position.x / z.position.y, 6.0 / 5.0, 1e-12);
}

TEST(Camera, ProjectionPutsTheTargetInTheMiddleAndTheCubeInView) {
  const Camera cam;
  double px, py;
  ASSERT_TRUE(cam.ProjectToViewport({0, 0, 0}, 729, 640, px, py));
  EXPECT_NEAR(px, 364.5, 1e-9);
  EXPECT_NEAR(py, 320, 1e-9);
  // The up axis points up on the screen.
  ASSERT_TRUE(cam.ProjectToViewport({0, 1, 0}, 729, 640, px, py));
  EXPECT_LT(py, 320);
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3d c{corner & 1 ? 1.0 : -1.0, corner & 2 ? 1.0 : -1.0, corner & 4 ? 1.0 : -1.0};
    ASSERT_TRUE(cam.ProjectToViewport(c, 729, 640, px, py));
    EXPECT_GT(px, 0);
    EXPECT_LT(px, 729);
    EXPECT_GT(py, 0);
    EXPECT_LT(py, 640);
  }
  // Behind the camera.
  EXPECT_FALSE(cam.ProjectToViewport({12, 10, 8}, 729, 640, px, py));
}

TEST(Navigator, LeftDragOrbitsByPointEightDegreesPerPixel) {
  Camera cam;
  Navigator nav(cam);
  nav.MouseDown(100, 200);
  EXPECT_TRUE(nav.MouseMove(90, 205, true));
  Camera expected;
  expected.MoveAroundTarget((200 - 205) * 0.8, (100 - 90) * 0.8);
  EXPECT_NEAR(Length(cam.position - expected.position), 0, 1e-12);
  EXPECT_EQ(nav.LastX(), 90);
  EXPECT_EQ(nav.LastY(), 205);

  // Without the left button only the position is remembered.
  const Vec3d before = cam.position;
  EXPECT_FALSE(nav.MouseMove(10, 20, false));
  EXPECT_EQ(cam.position, before);
  EXPECT_EQ(nav.LastX(), 10);
}

TEST(Navigator, ShiftKeyTranslatesUntilTheNextRelease) {
  Camera cam;
  Navigator nav(cam);
  nav.KeyDown(false);  // a key without Shift does nothing
  EXPECT_FALSE(nav.TranslateMode());
  nav.KeyDown(true);
  ASSERT_TRUE(nav.TranslateMode());
  nav.MouseDown(50, 50);
  nav.MouseMove(40, 55, true);
  EXPECT_EQ(cam.position, (Vec3d{6 + 8, 5 - 4, 4}));
  nav.MouseUp();  // a button release ends translate mode
  EXPECT_FALSE(nav.TranslateMode());

  nav.KeyDown(true);
  nav.KeyUp();  // so does any key release
  EXPECT_FALSE(nav.TranslateMode());
}

TEST(Navigator, WheelDownComesCloserWheelUpGoesFarther) {
  Camera cam;
  Navigator nav(cam);
  const double d0 = cam.DistanceToTarget();
  nav.WheelDown();
  EXPECT_NEAR(cam.DistanceToTarget(), d0 * 0.9, 1e-12);
  nav.WheelUp();
  EXPECT_NEAR(cam.DistanceToTarget(), d0 * 0.9 * 1.1, 1e-12);
}
