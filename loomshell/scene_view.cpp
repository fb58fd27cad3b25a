/*
 * Draws a Scene with an OpenGL 3.3 core context and passes input on to a Navigator. initializeGL
 * builds the two shader programs and the buffers, or records in problem_ why it cannot. paintGL
 * uploads the clouds and the mesh again whenever the scene's revision differs from the one last
 * uploaded, then draws the mesh edges as indexed lines and each cloud as point sprites. Graphics
 * objects are freed by one routine, guarded by ready_, which runs both when the context is about
 * to be destroyed and from the destructor.
 */
#include "scene_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QWheelEvent>
#include <vector>

#include "navigation.h"
#include "scene.h"

#ifndef GL_PROGRAM_POINT_SIZE
// Defined here when the OpenGL headers in use lack it, so that enabling point sizes set by the
// shader still compiles.
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif

namespace suite::loomshell {

namespace {

// Each point becomes a square sprite pointSize pixels wide at its projected position, carrying its
// colour to the fragment shader.
const char* const kPointVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
uniform mat4 mvp;
uniform float pointSize;
out vec3 pointColour;
// A point sprite has one depth, its centre's, while the mesh edges leaving a
// node come nearer the camera within the node's square; a slight pull towards
// the camera keeps the square whole without lifting it over real geometry.
const float depthPull = 2e-4;
void main() {
  gl_Position = mvp * vec4(position, 1.0);
  gl_Position.z -= depthPull * gl_Position.w;
  gl_PointSize = pointSize;
  pointColour = colour;
}
)";

// Round points keep only the disc inside the square sprite.
const char* const kPointFragmentShader = R"(#version 330 core
in vec3 pointColour;
uniform int roundPoints;
out vec4 fragColour;
void main() {
  if (roundPoints != 0) {
    vec2 d = gl_PointCoord - vec2(0.5);
    if (dot(d, d) > 0.25) discard;
  }
  fragColour = vec4(pointColour, 1.0);
}
)";

const char* const kLineVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 mvp;
void main() { gl_Position = mvp * vec4(position, 1.0); }
)";

// Every edge takes the one colour given as lineColour.
const char* const kLineFragmentShader = R"(#version 330 core
uniform vec3 lineColour;
out vec4 fragColour;
void main() { fragColour = vec4(lineColour, 1.0); }
)";

// Attribute slots matching the layout locations declared in the shaders above.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColourAttribute = 1;
// One wheel notch, in the eighths of a degree Qt reports.
constexpr int kWheelNotch = 120;

// Compiles and links one program; on any failure it writes the prefixed log into problem and
// returns null, so callers test the pointer.
std::unique_ptr<QOpenGLShaderProgram> BuildProgram(const char* vertex, const char* fragment,
                                                   QString& problem) {
  auto program = std::make_unique<QOpenGLShaderProgram>();
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !program->link()) {
    problem = "The scene's shaders cannot be built: " + program->log();
    return nullptr;
  }
  return program;
}

}  // namespace

SceneView::SceneView(QWidget* parent) : QOpenGLWidget(parent) {
  // Strong focus lets the view receive key events, on which the Shift-driven translate mode
  // depends.
  setFocusPolicy(Qt::StrongFocus);
  // Moves without a button still update the last pointer position.
  setMouseTracking(true);
}

SceneView::~SceneView() {
  // The base class destroys the context after this object has stopped being
  // a SceneView: the clean-up connection must not outlive this destructor.
  disconnect(contextConnection_);
  // The context must be current for the buffers, the vertex array and the programs to be destroyed
  // in it.
  makeCurrent();
  ReleaseGraphics();
  doneCurrent();
}

void SceneView::SetScene(Scene* scene, Navigator* navigator) {
  scene_ = scene;
  navigator_ = navigator;
  // A counter that starts at 0 and counts up by one would need 2^64 - 1 changes to reach all ones,
  // so the next paint uploads whatever the new scene holds.
  uploadedRevision_ = ~uint64_t{0};
  update();
}

QSurfaceFormat SceneView::SurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  // The depth buffer serves the depth test that paintGL enables.
  format.setDepthBufferSize(24);
  return format;
}

void SceneView::ReleaseGraphics() {
  // Returns at once when nothing was created, so a failed initialisation, or a second call
  // (context teardown and then the destructor), does nothing.
  if (!ready_) return;
  for (CloudBuffers* b : {&instanceBuffers_, &nodeBuffers_}) {
    b->positions.destroy();
    b->colours.destroy();
  }
  meshVertices_.destroy();
  meshEdges_.destroy();
  vao_.destroy();
  // The programs are owned by unique pointers; resetting them deletes them while the context is
  // current.
  pointProgram_.reset();
  lineProgram_.reset();
  ready_ = false;
}

void SceneView::initializeGL() {
  initializeOpenGLFunctions();
  // The context may be replaced (the widget moved to another window); its
  // resources go with it.
  disconnect(contextConnection_);
  // Dropping the previous connection first keeps one handler per view when initializeGL runs again
  // for a new context.
  contextConnection_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    makeCurrent();
    ReleaseGraphics();
    doneCurrent();
  });
  // Cleared first so that a later, successful initialisation does not report an old problem.
  problem_.clear();
  const QSurfaceFormat got = context()->format();
  // The pair compares the major and then the minor version: 4.1 passes, 3.2 fails.
  if (got.version() < qMakePair(3, 3)) {
    problem_ = QString("OpenGL 3.3 is needed to draw the scene; this display offers %1.%2.")
                   .arg(got.majorVersion())
                   .arg(got.minorVersion());
    return;
  }
  pointProgram_ = BuildProgram(kPointVertexShader, kPointFragmentShader, problem_);
  // The line program is tried only when the point program was built, so problem_ holds the log of
  // the first failure.
  if (pointProgram_) lineProgram_ = BuildProgram(kLineVertexShader, kLineFragmentShader, problem_);
  // Either both programs exist or neither does; ready_ stays false and paintGL only clears the
  // window.
  if (!pointProgram_ || !lineProgram_) {
    pointProgram_.reset();
    lineProgram_.reset();
    return;
  }
  vao_.create();
  for (CloudBuffers* b : {&instanceBuffers_, &nodeBuffers_}) {
    b->positions.create();
    b->colours.create();
  }
  meshVertices_.create();
  meshEdges_.create();
  // New buffers are empty, so the next paint must upload the scene again.
  uploadedRevision_ = ~uint64_t{0};
  ready_ = true;
}

void SceneView::UploadCloud(const PointCloud& cloud, CloudBuffers& buffers) {
  buffers.count = static_cast<int>(cloud.positions.size());
  buffers.positions.bind();
  // Allocating replaces the buffer's previous contents; an empty cloud allocates zero bytes.
  buffers.positions.allocate(cloud.positions.data(),
                             static_cast<int>(cloud.positions.size() * sizeof(Vec3f)));
  // Per-point colours are used only when there is exactly one per point; any other count,
  // including none, falls back to the cloud's single colour when it is drawn.
  buffers.ownColours = cloud.colours.size() == cloud.positions.size() && !cloud.colours.empty();
  if (buffers.ownColours) {
    buffers.colours.bind();
    buffers.colours.allocate(cloud.colours.data(),
                             static_cast<int>(cloud.colours.size() * sizeof(Colour)));
  }
}

void SceneView::Upload() {
  UploadCloud(scene_->instances, instanceBuffers_);
  UploadCloud(scene_->nodes, nodeBuffers_);
  const std::vector<Vec3f>& v = scene_->mesh.vertices;
  meshVertices_.bind();
  meshVertices_.allocate(v.data(), static_cast<int>(v.size() * sizeof(Vec3f)));
  // Each triangle drawn as its three edges: the wire frame.
  std::vector<GLuint> edges;
  edges.reserve(v.size() / 3 * 6);
  // t + 2 < size stops at the last whole triangle, so one or two leftover vertices get no edges; 6
  // vertices give the indices 0 1 1 2 2 0 3 4 4 5 5 3.
  for (GLuint t = 0; t + 2 < v.size(); t += 3) {
    const GLuint e[6] = {t, t + 1, t + 1, t + 2, t + 2, t};
    edges.insert(edges.end(), e, e + 6);
  }
  meshEdges_.bind();
  meshEdges_.allocate(edges.data(), static_cast<int>(edges.size() * sizeof(GLuint)));
  meshEdgeIndexCount_ = static_cast<int>(edges.size());
  // Recording the revision keeps paintGL from uploading again until ContentChanged is called.
  uploadedRevision_ = scene_->Revision();
}

void SceneView::DrawCloud(const PointCloud& cloud, CloudBuffers& buffers, const float* mvp) {
  if (buffers.count == 0) return;
  pointProgram_->bind();
  pointProgram_->setUniformValue("mvp", QMatrix4x4(mvp).transposed());
  pointProgram_->setUniformValue("pointSize",
                                 static_cast<GLfloat>(cloud.pointSize * devicePixelRatioF()));
  pointProgram_->setUniformValue("roundPoints", cloud.style == PointStyle::Round ? 1 : 0);
  buffers.positions.bind();
  glEnableVertexAttribArray(kPositionAttribute);
  glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3f), nullptr);
  if (buffers.ownColours) {
    buffers.colours.bind();
    glEnableVertexAttribArray(kColourAttribute);
    glVertexAttribPointer(kColourAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Colour), nullptr);
  } else {
    glDisableVertexAttribArray(kColourAttribute);
    // With the array disabled, every vertex reads this one constant attribute value.
    glVertexAttrib3f(kColourAttribute, cloud.colour.r, cloud.colour.g, cloud.colour.b);
  }
  glDrawArrays(GL_POINTS, 0, buffers.count);
  // Leaves the colour attribute disabled after each cloud, whichever branch ran.
  glDisableVertexAttribArray(kColourAttribute);
}

void SceneView::paintGL() {
  // The background is cleared even without a scene or working graphics, so the widget is at least
  // filled.
  const Colour bg = scene_ ? scene_->background : kBlack;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!scene_ || !ready_) return;

  // The binder keeps the vertex array bound for the whole paint and releases it on return, so
  // uploads and attribute setup are made with it bound.
  QOpenGLVertexArrayObject::Binder bindVao(&vao_);
  if (uploadedRevision_ != scene_->Revision()) Upload();

  const Camera& cam = scene_->camera;
  // QMatrix4x4 takes rows; ours is stored by columns, hence the transposes.
  const std::array<float, 16> mvp =
      (cam.ProjectionMatrix(width(), height()) * cam.ViewMatrix()).ToFloat();

  glEnable(GL_DEPTH_TEST);
  // Equal depths pass, so of two fragments at the same depth the one drawn later shows.
  glDepthFunc(GL_LEQUAL);
  // Lets the vertex shader's gl_PointSize set the sprite size.
  glEnable(GL_PROGRAM_POINT_SIZE);

  // A mesh with fewer than three vertices has no edge indices and is skipped.
  if (meshEdgeIndexCount_ > 0) {
    const Colour c = scene_->WireFrameColour();
    lineProgram_->bind();
    lineProgram_->setUniformValue("mvp", QMatrix4x4(mvp.data()).transposed());
    lineProgram_->setUniformValue("lineColour", c.r, c.g, c.b);
    meshVertices_.bind();
    meshEdges_.bind();
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3f), nullptr);
    glDrawElements(GL_LINES, meshEdgeIndexCount_, GL_UNSIGNED_INT, nullptr);
  }
  // The clouds are drawn after the mesh and the nodes last, so at equal depth the nodes cover the
  // instances and the edges.
  DrawCloud(scene_->instances, instanceBuffers_, mvp.data());
  DrawCloud(scene_->nodes, nodeBuffers_, mvp.data());
}

void SceneView::keyPressEvent(QKeyEvent* event) {
  if (navigator_)
    navigator_->KeyDown(event->key() == Qt::Key_Shift ||
                        event->modifiers().testFlag(Qt::ShiftModifier));
  QOpenGLWidget::keyPressEvent(event);
}

void SceneView::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats as release and press pairs; only the real release counts.
  if (navigator_ && !event->isAutoRepeat()) navigator_->KeyUp();
  QOpenGLWidget::keyReleaseEvent(event);
}

void SceneView::mousePressEvent(QMouseEvent* event) {
  // Takes keyboard focus on a click so that later key presses reach this view.
  setFocus(Qt::MouseFocusReason);
  if (navigator_) {
    const QPoint p = event->position().toPoint();
    navigator_->MouseDown(p.x(), p.y());
  }
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
  if (!navigator_) return;
  const QPoint p = event->position().toPoint();
  // Repaints only when the navigator moved the camera; moves without the left button just record
  // the position.
  if (navigator_->MouseMove(p.x(), p.y(), event->buttons().testFlag(Qt::LeftButton))) update();
}

void SceneView::mouseReleaseEvent(QMouseEvent*) {
  // A release of any button ends translate mode.
  if (navigator_) navigator_->MouseUp();
}

void SceneView::wheelEvent(QWheelEvent* event) {
  if (!navigator_) return;
  // Only vertical travel counts, summed until it makes whole notches: two events of 60 make one
  // step with nothing left over, and a single 200 makes one step and keeps 80.
  wheelRemainder_ += event->angleDelta().y();
  bool moved = false;
  // Positive travel moves the camera farther and negative travel closer, one step of factor 1.1 or
  // 0.9 per whole notch.
  while (wheelRemainder_ >= kWheelNotch) {
    navigator_->WheelUp();
    wheelRemainder_ -= kWheelNotch;
    moved = true;
  }
  while (wheelRemainder_ <= -kWheelNotch) {
    navigator_->WheelDown();
    wheelRemainder_ += kWheelNotch;
    moved = true;
  }
  if (moved) update();
}

}  // namespace suite::loomshell
