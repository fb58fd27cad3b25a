#pragma once
// The viewer's scene, free of any window or graphics context: background, the
// ambient light and one light source, the camera, the two point clouds and the
// wire-frame mesh. The OpenGL widget only draws what it finds here.
#include <cstdint>
#include <vector>

#include "camera.h"
#include "geometry.h"

namespace suite::loomshell {

struct Colour {
  float r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

enum class PointStyle { Round, Square };

struct PointCloud {
  std::vector<Vec3f> positions;
  // One colour per point, or none: then every point has `colour`.
  std::vector<Colour> colours;
  Colour colour;
  // Diameter in pixels.
  float pointSize = 5;
  PointStyle style = PointStyle::Square;
};

struct Material {
  Colour ambient{0.2f, 0.2f, 0.2f};
  Colour diffuse{0.8f, 0.8f, 0.8f};
};

// Triangles drawn as their edges (a wire frame).
struct TriangleMesh {
  // Three vertices per triangle.
  std::vector<Vec3f> vertices;
  Material material;  // both faces
  size_t TriangleCount() const { return vertices.size() / 3; }
};

struct Light {
  Vec3d position{5, 5, -5};
  Colour diffuse{1, 1, 1};
  Colour ambient{0, 0, 0};
  Colour specular{0, 0, 0};
  double constantAttenuation = 1, linearAttenuation = 0, quadraticAttenuation = 0;
  double spotCutOff = 180;  // shines in all directions
};

class Scene {
 public:
  Scene();

  Colour background{0, 0, 0};
  Colour ambientLight{0.2f, 0.2f, 0.2f};
  Light light;
  Camera camera;
  PointCloud instances;  // round points
  PointCloud nodes;      // square points, magenta
  TriangleMesh mesh;

  // Sets the point size of both clouds.
  void SetPointSize(float size);
  // Empties both clouds and the mesh.
  void ClearContent();
  // Call after changing clouds or mesh, so that views upload them again.
  void ContentChanged() { ++revision_; }
  uint64_t Revision() const { return revision_; }

  // The colour the wire frame is drawn in. Its vertices carry no normals, so
  // the mesh is lit as if it faced the light: ambient material under the scene's
  // and the light's ambient colour plus the diffuse material under the light.
  Colour WireFrameColour() const;

 private:
  uint64_t revision_ = 0;
};

// The colours the clouds get.
inline constexpr Colour kInstanceColour{0.3f, 0.7f, 1.0f};
inline constexpr Colour kNodeColour{1, 0, 1};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{1, 1, 1};

}  // namespace suite::loomshell
