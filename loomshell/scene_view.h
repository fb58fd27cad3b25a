#pragma once
// The OpenGL widget that shows a Scene. It draws what the scene holds and
// forwards mouse, wheel and key events to a Navigator; the scene and the
// navigator belong to the window.
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <cstdint>
#include <memory>

class QOpenGLShaderProgram;

namespace suite::loomshell {

class Scene;
class Navigator;
struct PointCloud;

class SceneView : public QOpenGLWidget, protected QOpenGLFunctions {
  Q_OBJECT

 public:
  explicit SceneView(QWidget* parent = nullptr);
  ~SceneView() override;

  void SetScene(Scene* scene, Navigator* navigator);

  // The context the view draws with (a 3.3 core profile with a depth buffer);
  // programs set it as the default before creating the application object.
  static QSurfaceFormat SurfaceFormat();

  // Empty while drawing works; otherwise why the scene cannot be drawn.
  QString GraphicsProblem() const { return problem_; }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct CloudBuffers {
    QOpenGLBuffer positions{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer colours{QOpenGLBuffer::VertexBuffer};
    int count = 0;
    bool ownColours = false;
  };

  void ReleaseGraphics();
  void Upload();
  void UploadCloud(const PointCloud& cloud, CloudBuffers& buffers);
  void DrawCloud(const PointCloud& cloud, CloudBuffers& buffers, const float* mvp);

  Scene* scene_ = nullptr;
  Navigator* navigator_ = nullptr;
  QString problem_;
  QMetaObject::Connection contextConnection_;
  std::unique_ptr<QOpenGLShaderProgram> pointProgram_;
  std::unique_ptr<QOpenGLShaderProgram> lineProgram_;
  QOpenGLVertexArrayObject vao_;
  CloudBuffers instanceBuffers_, nodeBuffers_;
  QOpenGLBuffer meshVertices_{QOpenGLBuffer::VertexBuffer};
  QOpenGLBuffer meshEdges_{QOpenGLBuffer::IndexBuffer};
  int meshEdgeIndexCount_ = 0;
  uint64_t uploadedRevision_ = ~uint64_t{0};
  bool ready_ = false;
  // Wheel travel not yet turned into a zoom step (high-resolution wheels and
  // touch pads send fractions of a notch).
  int wheelRemainder_ = 0;
};

}  // namespace suite::loomshell
