/*
 * Sets the two point clouds' looks, empties content while bumping the revision so views upload
 * again, and derives the one colour the wire frame is drawn in from the light and the mesh
 * material.
 */
#include "scene.h"

#include <algorithm>

namespace suite::loomshell {

Scene::Scene() {
  instances.style = PointStyle::Round;
  instances.colour = kInstanceColour;
  nodes.style = PointStyle::Square;
  nodes.colour = kNodeColour;
}

void Scene::SetPointSize(float size) {
  instances.pointSize = size;
  nodes.pointSize = size;
}

void Scene::ClearContent() {
  instances.positions.clear();
  instances.colours.clear();
  nodes.positions.clear();
  nodes.colours.clear();
  mesh.vertices.clear();
  ContentChanged();
}

Colour Scene::WireFrameColour() const {
  // Attenuated over the light's distance from the centre of the scene, where
  // the normalised map lies.
  const double d = Length(light.position);
  // With the default attenuation of 1, 0, 0 the factor is 1 at any distance; a quadratic term of
  // 0.1 at the default distance, sqrt(75) ≈ 8.66, gives 1 / (1 + 7.5) ≈ 0.12.
  const double att = 1.0 / (light.constantAttenuation + light.linearAttenuation * d +
                            light.quadraticAttenuation * d * d);
  auto channel = [&](float matAmb, float matDif, float sceneAmb, float lightAmb, float lightDif) {
    const double v = matAmb * (sceneAmb + lightAmb * att) + matDif * lightDif * att;
    // With the defaults each channel is 0.2 x (0.2 + 0 x 1) + 0.8 x 1 x 1 = 0.84; larger sums are
    // clamped to 1.
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
  };
  const Material& m = mesh.material;
  return {channel(m.ambient.r, m.diffuse.r, ambientLight.r, light.ambient.r, light.diffuse.r),
          channel(m.ambient.g, m.diffuse.g, ambientLight.g, light.ambient.g, light.diffuse.g),
          channel(m.ambient.b, m.diffuse.b, ambientLight.b, light.ambient.b, light.diffuse.b)};
}

}  // namespace suite::loomshell
