#pragma once
// The viewer's camera: pure arithmetic, so that navigation and projection are
// tested without a graphics context.
#include "geometry.h"

namespace suite::loomshell {

class Camera {
 public:
  // Starting place: above and beside the unit cube the map is normalised into.
  Vec3d position{6, 5, 4};
  // The camera always aims at the scene's centre object, which sits here.
  Vec3d target{0, 0, 0};
  Vec3d up{0, 1, 0};
  // Lens model: the focal length is in millimetres on a 96 dots-per-inch screen
  // and the scene scale magnifies on top of it, so the field of view follows
  // the viewport's size in pixels (a bigger window shows more, not larger).
  double focalLength = 50;
  double sceneScale = 5;
  // Distance from the near to the far clipping plane.
  double depthOfView = 100;
  double nearPlane = 0.1;

  // Orbits about the target: the pitch change (degrees) lowers the camera when
  // positive, the turn change (degrees) moves it to its right when positive.
  // The distance to the target is kept; the camera never passes over a pole.
  void MoveAroundTarget(double pitchDelta, double turnDelta);
  // Moves the camera in the scene's axes; it keeps aiming at the target.
  void Translate(const Vec3d& delta);
  // Scales the distance to the target (below 1 comes closer).
  void AdjustDistanceToTarget(double factor);

  double DistanceToTarget() const { return Length(position - target); }
  Mat4 ViewMatrix() const;
  // Perspective for a viewport of the given size in pixels.
  Mat4 ProjectionMatrix(int viewportWidth, int viewportHeight) const;

  // Where a scene point lands in a viewport, in pixels from the top left
  // corner; false when it lies behind the camera.
  bool ProjectToViewport(const Vec3d& p, int viewportWidth, int viewportHeight, double& px,
                         double& py) const;
};

}  // namespace suite::loomshell
