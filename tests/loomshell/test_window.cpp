// The window on a real X server: controls, error reporting, navigation events
// and the rendered picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "error_reporter.h"
#include "gl_test_main.h"
#include "frmloomshell.h"
#include "map_loader.h"
#include "scene_view.h"

using namespace suite::loomshell;

namespace {

// Folder of the sample runs, taken from the test data root fixed at build time; it ends in a
// slash, so a file name can be appended directly.
const QString kData = QString(SUITE_TEST_DATA) + "/loomshell/";

// Collects what the form would otherwise show in message boxes, errors in shown and warnings in
// warned, each as its title and text. SetUp installs it, so every test can count and read the
// reports without any dialog waiting for a click.
struct RecordingReporter : ErrorReporter {
  struct Shown {
    QString title, text;
  };
  std::vector<Shown> shown, warned;
  void ShowError(const QString& title, const QString& text) override {
    shown.push_back({title, text});
  }
  void ShowWarning(const QString& title, const QString& text) override {
    warned.push_back({title, text});
  }
};

// A copy of a sample file with the line `line` (from 1) replaced.
QString SampleWith(const char* sample, int line, const std::string& text) {
  std::ifstream in((kData + sample).toStdString());
  std::string all, l;
  for (int n = 1; std::getline(in, l); ++n) all += (n == line ? text : l) + "\n";
  const std::string path = testing::TempDir() + "changed_" + sample;
  std::ofstream(path) << all;
  return QString::fromStdString(path);
}

// Each test gets a new form with the recording reporter installed, sized and shown. Nothing runs
// until its native window is exposed, so the viewer can render, be grabbed and take events.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // Installed before the window is shown, so every report in every test lands in reporter unless
    // a test swaps it out.
    form.SetErrorReporter(&reporter);
    // 729 by 782 is the size the first test checks; the viewer takes 729 by 640 of it.
    form.resize(729, 782);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
  }

  // Looks a widget up by its object name; a missing name is recorded as a failed expectation that
  // names it.
  template <class T>
  T* Child(const char* name) {
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // Fills the three boxes with the 25-node sample run: 20 instances, 25 nodes and 150 triangles
  // once loaded.
  void PickSampleRun() {
    Child<QLineEdit>("EdDataPoints")->setText(kData + "map25Z3D.mat");
    Child<QLineEdit>("EdWPhi")->setText(kData + "map25WPhi3D.mat");
    Child<QLineEdit>("EdXML")->setText(kData + "map25.xml");
  }

  // The position is local to the viewer, and mapToGlobal supplies the global one. `button` is the
  // button that changed and `held` the buttons down after the event, so a drag move passes
  // NoButton with LeftButton held. sendEvent delivers the event at once, so the camera can be
  // checked on the next line.
  void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* v = form.Viewer();
    QMouseEvent e(type, QPointF(at), v->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(v, &e);
  }

  RecordingReporter reporter;
  TFrmLoomshell form;
};

}  // namespace

// The start state: the boxes hold their hints rather than paths, the slider is at 0 of 0..10, and
// the black background is checked and used.
TEST_F(WindowTest, CaptionSizeAndControlsAsTheyStart) {
  EXPECT_EQ(form.windowTitle(), "Palix/LoomshellView");
  EXPECT_EQ(form.size(), QSize(729, 782));
  EXPECT_EQ(form.Viewer()->size(), QSize(729, 640));
  EXPECT_EQ(form.Viewer()->objectName(), "GLSViewer");
  EXPECT_EQ(Child<QLineEdit>("EdDataPoints")->text(),
            "File of 3D PCA coordinates of instances (.mat)");
  EXPECT_EQ(Child<QLineEdit>("EdWPhi")->text(), "File of 3D PCA coordinates of manifold (.mat)");
  EXPECT_EQ(Child<QLineEdit>("EdXML")->text(), "GTM model file (.xml)");
  QSlider* bar = Child<QSlider>("TrackBar1");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 10);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(Child<QLabel>("Label1")->text(), "Nodes size");
  EXPECT_TRUE(Child<QRadioButton>("RadioBackground1")->isChecked());
  EXPECT_EQ(Child<QRadioButton>("RadioBackground1")->text(), "Black background");
  EXPECT_EQ(Child<QRadioButton>("RadioBackground2")->text(), "White background");
  EXPECT_EQ(Child<QPushButton>("BtOK")->text(), "OK");
  EXPECT_EQ(Child<QPushButton>("BtQuit")->text(), "Quit");
  EXPECT_EQ(form.GetScene().background, kBlack);
}

// The boxes still hold their hints, so OK tries to open the hint as a file, reports it by that
// text, and the window stays open.
TEST_F(WindowTest, OkWithTheFirstTextsReportsTheFileAndTheProgramGoesOn) {
  Child<QPushButton>("BtOK")->click();
  ASSERT_EQ(reporter.shown.size(), 1u);
  EXPECT_EQ(reporter.shown[0].title, "Loomshell");
  EXPECT_TRUE(reporter.shown[0].text.contains("File of 3D PCA coordinates of instances (.mat)"))
      << reporter.shown[0].text.toStdString();
  EXPECT_TRUE(form.isVisible());

  PickSampleRun();
  Child<QPushButton>("BtOK")->click();
  // Still one report: the second load succeeded and reported nothing.
  EXPECT_EQ(reporter.shown.size(), 1u);
  EXPECT_EQ(form.GetScene().instances.positions.size(), 20u);
  EXPECT_EQ(form.GetScene().nodes.positions.size(), 25u);
  EXPECT_EQ(form.GetScene().mesh.TriangleCount(), 150u);
}

// A good load comes first, so the empty scene afterwards shows that a refused load clears what was
// drawn rather than keeping it.
TEST_F(WindowTest, FilesOfDifferentMapsGiveAMessageAndAnEmptyScene) {
  PickSampleRun();
  Child<QPushButton>("BtOK")->click();
  const std::string nodes = testing::TempDir() + "nodes3.mat";
  // A three-row node file between the header and footer lines, against the model's 25 latent
  // samples.
  std::ofstream(nodes) << "*.*.*.*.*/ WPhi3D \\*.*.*.*.*\n1,2,3\n4,5,6\n7,8,9\n"
                          ".*.*.*.*.\\ WPhi3D /.*.*.*.*.\n";
  Child<QLineEdit>("EdWPhi")->setText(QString::fromStdString(nodes));
  Child<QPushButton>("BtOK")->click();
  ASSERT_EQ(reporter.shown.size(), 1u);
  EXPECT_TRUE(reporter.shown[0].text.contains("do not belong to the same map"));
  EXPECT_TRUE(form.GetScene().nodes.positions.empty());
  EXPECT_TRUE(form.GetScene().mesh.vertices.empty());
}

// A point that is not finite: the load goes on without it and one warning
// names it; a finite run afterwards warns of nothing.
TEST_F(WindowTest, PointsLeftOffAreNamedInOneWarning) {
  PickSampleRun();
  const QString z3d = SampleWith("map25Z3D.mat", 3, "1e400,0,0");
  const QString wphi = SampleWith("map25WPhi3D.mat", 2, "nan,0,0");
  Child<QLineEdit>("EdDataPoints")->setText(z3d);
  Child<QLineEdit>("EdWPhi")->setText(wphi);
  Child<QPushButton>("BtOK")->click();
  // The text is only streamed when the expectation fails, that is, when an error was shown.
  EXPECT_TRUE(reporter.shown.empty()) << reporter.shown[0].text.toStdString();
  ASSERT_EQ(reporter.warned.size(), 1u);
  EXPECT_EQ(reporter.warned[0].title, "Loomshell");
  // Both notes come in one warning, instances first, separated by a blank line.
  EXPECT_EQ(reporter.warned[0].text,
            z3d + ": 1 instance is left off the view: its coordinates are not finite numbers\n"
                  "  instance 2, line 3: \"1e400,0,0\"\n\n" +
                wphi +
                ": 1 node is left off the view, with the edges of the wire frame that meet it: "
                "its coordinates are not finite numbers\n  node 1, line 2: \"nan,0,0\"");
  // One of 20 instances and one of 25 nodes are left off.
  EXPECT_EQ(form.GetScene().instances.positions.size(), 19u);
  EXPECT_EQ(form.GetScene().nodes.positions.size(), 24u);
  // The box is that of the points shown: they fill it on every axis.
  for (float Vec3f::*axis : {&Vec3f::x, &Vec3f::y, &Vec3f::z}) {
    // Both limits start outside [-1, 1], so the first point sets each of them.
    float lo = 2, hi = -2;
    for (const auto* cloud : {&form.GetScene().instances, &form.GetScene().nodes})
      for (const Vec3f& p : cloud->positions) lo = std::min(lo, p.*axis), hi = std::max(hi, p.*axis);
    EXPECT_EQ(lo, -1.0f);
    EXPECT_EQ(hi, 1.0f);
  }

  // Reloading the unchanged sample adds no warning and brings back all 20 instances.
  PickSampleRun();
  Child<QPushButton>("BtOK")->click();
  EXPECT_EQ(reporter.warned.size(), 1u);
  EXPECT_EQ(form.GetScene().instances.positions.size(), 20u);
}

// The program's own boxes: a note of points left off comes in a warning box,
// a load that fails in an error box, both titled with the program's name.
TEST_F(WindowTest, LeftOffPointsComeInAWarningBoxAndErrorsInAnErrorBox) {
  // One message box as it was seen: its icon, title and text.
  struct Shown {
    QMessageBox::Icon icon;
    QString title, text;
  };
  // Runs ACTION with every message box it opens caught and closed as soon as
  // it shows, so that none waits for a click.
  const auto boxesWhile = [](const std::function<void()>& action) {
    // While the action runs, the timer fires every 10 ms in whatever event loop is waiting on a
    // box. Each visible QMessageBox among the top-level windows is recorded and closed with Ok.
    // The timer stops when it is destroyed on return.
    std::vector<Shown> boxes;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          boxes.push_back({box->icon(), box->windowTitle(), box->text()});
          box->done(QMessageBox::Ok);
        }
    });
    poll.start(10);
    action();
    return boxes;
  };
  struct Case {
    const char* what;
    int wphiLine;  // the line of the node file replaced, and by what
    const char* wphiText;
    QMessageBox::Icon icon;
    const char* says;
  } cases[] = {
      {"a node left off", 2, "nan,0,0", QMessageBox::Warning, "1 node is left off the view"},
      {"a node line that does not read", 2, "0,zz,0", QMessageBox::Critical, "zz"},
  };
  // With no reporter installed, the form shows its own message boxes, which this test catches.
  form.SetErrorReporter(nullptr);  // the program's boxes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickSampleRun();
    // "nan,0,0" reads but is not finite, so it gives a warning and the load goes on; "0,zz,0" does
    // not read as numbers, so the load fails with an error.
    Child<QLineEdit>("EdWPhi")->setText(SampleWith("map25WPhi3D.mat", c.wphiLine, c.wphiText));
    const std::vector<Shown> boxes = boxesWhile([&] { Child<QPushButton>("BtOK")->click(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(boxes[0].title, "Loomshell");
    EXPECT_TRUE(boxes[0].text.contains(c.says)) << boxes[0].text.toStdString();
  }
}

// A latent sample that is not finite refuses the model file with its line and
// text, as the window's other refusals do.
TEST_F(WindowTest, AModelWithASampleThatIsNotFiniteIsRefused) {
  PickSampleRun();
  const QString xml = SampleWith("map25.xml", 18, "1e400,-0.57295");
  Child<QLineEdit>("EdXML")->setText(xml);
  Child<QPushButton>("BtOK")->click();
  ASSERT_EQ(reporter.shown.size(), 1u);
  EXPECT_EQ(reporter.shown[0].title, "Loomshell");
  // The message gives the file, its line and the text read, and no warning follows the refusal.
  EXPECT_EQ(reporter.shown[0].text,
            xml + ", line 18: the latent sample \"1e400,-0.57295\" is not a pair of finite numbers");
  EXPECT_TRUE(reporter.warned.empty());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(WindowTest, TrackBarSetsBothPointSizesAndOkResetsThemToFive) {
  // The slider at 10 gives a point size of 15 to both clouds.
  Child<QSlider>("TrackBar1")->setValue(10);
  EXPECT_EQ(form.GetScene().instances.pointSize, 15);
  EXPECT_EQ(form.GetScene().nodes.pointSize, 15);
  PickSampleRun();
  Child<QPushButton>("BtOK")->click();
  EXPECT_EQ(form.GetScene().instances.pointSize, 5);
  EXPECT_EQ(form.GetScene().nodes.pointSize, 5);
  // A load resets both sizes to 5 but leaves the slider at 10.
  EXPECT_EQ(Child<QSlider>("TrackBar1")->value(), 10);  // the slider keeps its place
}

TEST_F(WindowTest, BackgroundFollowsTheCheckedButtonInEitherEventOrder) {
  QRadioButton* black = Child<QRadioButton>("RadioBackground1");
  QRadioButton* white = Child<QRadioButton>("RadioBackground2");
  white->click();
  EXPECT_EQ(form.GetScene().background, kWhite);
  black->click();
  EXPECT_EQ(form.GetScene().background, kBlack);

  // The change events of the button that lost its check and of the one that
  // gained it may come in either order; the last one must not undo the first.
  {
    // The blockers stop the buttons' signals while the check moves, so the test calls the change
    // handlers itself in a chosen order. Because both handlers run after the move, the background
    // must follow the checked button and not whichever handler ran last.
    const QSignalBlocker b1(black), b2(white);
    white->setChecked(true);
  }
  form.RadioBackground2Change();
  form.RadioBackground1Change();
  EXPECT_EQ(form.GetScene().background, kWhite);
  {
    const QSignalBlocker b1(black), b2(white);
    black->setChecked(true);
  }
  form.RadioBackground1Change();
  form.RadioBackground2Change();
  EXPECT_EQ(form.GetScene().background, kBlack);
}

// The file chooser is replaced. Its caption is the box's hint text, an empty answer counts as
// cancelled, and an exception thrown by it is reported with its what() text.
TEST_F(WindowTest, FileButtonsPutTheChosenFileIntoTheirBox) {
  QString asked;
  QString answer = "/data/run1Z3D.mat";
  form.SetFileChooser([&](QWidget*, const QString& caption, const QString&) {
    asked = caption;
    if (answer == "throw") throw std::runtime_error("dialog broke");
    return answer;
  });
  Child<QPushButton>("BtDataPoints")->click();
  EXPECT_EQ(Child<QLineEdit>("EdDataPoints")->text(), "/data/run1Z3D.mat");
  EXPECT_EQ(asked, "File of 3D PCA coordinates of instances (.mat)");
  answer = "/data/run1WPhi3D.mat";
  Child<QPushButton>("BtWPhi")->click();
  EXPECT_EQ(Child<QLineEdit>("EdWPhi")->text(), "/data/run1WPhi3D.mat");
  answer = "";  // cancelled: the box keeps its text
  Child<QPushButton>("BtXML")->click();
  EXPECT_EQ(Child<QLineEdit>("EdXML")->text(), "GTM model file (.xml)");
  EXPECT_TRUE(reporter.shown.empty());
  answer = "throw";
  Child<QPushButton>("BtXML")->click();
  ASSERT_EQ(reporter.shown.size(), 1u);
  EXPECT_EQ(reporter.shown[0].text, "dialog broke");
}

TEST_F(WindowTest, MouseWheelAndShiftDriveTheCamera) {
  const Camera& cam = form.GetScene().camera;
  // Dragging from (100, 100) to (90, 104) turns the camera by (old minus new) times 0.8 per pixel:
  // the vertical change gives the first angle, -3.2, and the horizontal the second, 8.0.
  SendMouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(QEvent::MouseMove, {90, 104}, Qt::NoButton, Qt::LeftButton);
  Camera expected;
  expected.MoveAroundTarget((100 - 104) * 0.8, (100 - 90) * 0.8);
  EXPECT_NEAR(Length(cam.position - expected.position), 0, 1e-12);
  SendMouse(QEvent::MouseButtonRelease, {90, 104}, Qt::LeftButton, Qt::NoButton);

  // Shift pressed in the viewer: dragging moves the camera.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  // The Shift key goes to the viewer, which has to switch the navigator into translate mode.
  QApplication::sendEvent(form.Viewer(), &shift);
  ASSERT_TRUE(form.GetNavigator().TranslateMode());
  const Vec3d before = cam.position;
  SendMouse(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(QEvent::MouseMove, {45, 60}, Qt::NoButton, Qt::LeftButton);
  // In translate mode the same rule moves the camera. Dragging from (50, 50) to (45, 60) gives
  // (50-45)*0.8 = 4 on x and (50-60)*0.8 = -8 on y.
  EXPECT_EQ(cam.position, (before + Vec3d{4, -8, 0}));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QApplication::sendEvent(form.Viewer(), &release);
  EXPECT_FALSE(form.GetNavigator().TranslateMode());
  SendMouse(QEvent::MouseButtonRelease, {45, 60}, Qt::LeftButton, Qt::NoButton);

  const double d = cam.DistanceToTarget();
  // A notch down (-120) brings the camera in to 0.9 of its distance from the target.
  QWheelEvent down(QPointF(10, 10), form.Viewer()->mapToGlobal(QPointF(10, 10)), QPoint(),
                   QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form.Viewer(), &down);
  EXPECT_NEAR(cam.DistanceToTarget(), d * 0.9, 1e-12);
  // Half notches add up to one step.
  QWheelEvent half(QPointF(10, 10), form.Viewer()->mapToGlobal(QPointF(10, 10)), QPoint(),
                   QPoint(0, 60), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // One +60 is half a notch and changes nothing yet; the second completes +120 and moves out by
  // 1.1, so the distance ends at 0.99 of d.
  QApplication::sendEvent(form.Viewer(), &half);
  EXPECT_NEAR(cam.DistanceToTarget(), d * 0.9, 1e-12);
  QApplication::sendEvent(form.Viewer(), &half);
  EXPECT_NEAR(cam.DistanceToTarget(), d * 0.9 * 1.1, 1e-12);
}

namespace {

bool Near(QRgb p, const Colour& c, int tol = 2) {
  return std::abs(qRed(p) - int(std::lround(c.r * 255))) <= tol &&
         std::abs(qGreen(p) - int(std::lround(c.g * 255))) <= tol &&
         std::abs(qBlue(p) - int(std::lround(c.b * 255))) <= tol;
}

int CountNear(const QImage& img, const Colour& c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += Near(img.pixel(x, y), c);
  return n;
}

// True when some pixel within `radius` of (x, y) has the colour.
bool AnyNear(const QImage& img, double x, double y, int radius, const Colour& c) {
  // Scans the (2*radius+1)-pixel square around the pixel holding (x, y), which is 3 by 3 for
  // radius 1, skipping pixels outside the image.
  const int cx = int(std::floor(x)), cy = int(std::floor(y));
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = cx + dx, py = cy + dy;
      if (px >= 0 && py >= 0 && px < img.width() && py < img.height() && Near(img.pixel(px, py), c))
        return true;
    }
  return false;
}

}  // namespace

TEST_F(WindowTest, RendersBackgroundPointsAndMesh) {
  // An empty problem text means the viewer set up its graphics; the message says what went wrong
  // when it did not.
  ASSERT_TRUE(form.Viewer()->GraphicsProblem().isEmpty())
      << form.Viewer()->GraphicsProblem().toStdString();
  PickSampleRun();
  Child<QPushButton>("BtOK")->click();
  ASSERT_TRUE(reporter.shown.empty());
  const Scene& scene = form.GetScene();
  const Colour grey = scene.WireFrameColour();
  const int w = form.Viewer()->width(), h = form.Viewer()->height();

  // grabFramebuffer renders the current scene, and the conversion makes pixel() return plain RGB
  // values to compare.
  QImage img = form.Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(w, h));
  // Screenshots go to a folder fixed at build time, for looking at by eye.
  ASSERT_TRUE(img.save(LOOMSHELL_SCREENSHOT_DIR "/loomshell_view.png"));
  ASSERT_TRUE(form.grab().save(LOOMSHELL_SCREENSHOT_DIR "/loomshell_window.png"));

  // The map fills the middle; the corners are background.
  for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
    EXPECT_TRUE(Near(img.pixel(corner), kBlack, 0));
  // On average at least 10 pixels per node and 8 per instance, and over 1000 grey pixels for the
  // wire frame.
  EXPECT_GT(CountNear(img, kNodeColour), 25 * 10);
  EXPECT_GT(CountNear(img, kInstanceColour), 20 * 8);
  EXPECT_GT(CountNear(img, grey), 1000);

  // Every node and instance appears where the camera puts it (allowing for a
  // point hidden behind another), and the mesh runs through the middles of
  // the node-to-neighbour edges.
  auto seenAt = [&](const std::vector<Vec3f>& pts, const Colour& c) {
    // A point counts when it projects into the viewport and its colour lies within one pixel of
    // that place.
    int seen = 0;
    for (const Vec3f& p : pts) {
      double px, py;
      if (scene.camera.ProjectToViewport({p.x, p.y, p.z}, w, h, px, py) &&
          AnyNear(img, px, py, 1, c))
        ++seen;
    }
    return seen;
  };
  // Two points of each cloud may be hidden behind others: 23 of 25 nodes and 18 of 20 instances.
  EXPECT_GE(seenAt(scene.nodes.positions, kNodeColour), 23);
  EXPECT_GE(seenAt(scene.instances.positions, kInstanceColour), 18);
  std::vector<Vec3f> middles;
  const auto& v = scene.mesh.vertices;
  // A triangle's first vertex is its node and its second a neighbour, so each middle lies on a
  // node-to-neighbour edge; 80% of them must show grey.
  for (size_t t = 0; t < v.size(); t += 3)
    middles.push_back(
        {(v[t].x + v[t + 1].x) / 2, (v[t].y + v[t + 1].y) / 2, (v[t].z + v[t + 1].z) / 2});
  EXPECT_GE(seenAt(middles, grey), int(middles.size() * 8 / 10));

  // Large points: nodes are squares, instances discs. Probe the corners of
  // the square each point would fill, at its most isolated instance and node.
  Child<QSlider>("TrackBar1")->setValue(10);
  // At size 15 a point spans about 7.5 pixels each way from its centre. A probe 6 pixels off on
  // both axes lies inside a square but, at 8.5 pixels from the centre, outside a disc.
  img = form.Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  auto cornersIn = [&](const Vec3f& p, const Colour& c) {
    double px, py;
    scene.camera.ProjectToViewport({p.x, p.y, p.z}, w, h, px, py);
    int n = 0;
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) n += Near(img.pixel(int(px + sx * 6), int(py + sy * 6)), c);
    return std::make_pair(n, Near(img.pixel(int(px), int(py)), c));
  };
  auto mostIsolated = [&](const std::vector<Vec3f>& pts) {
    // Picks the point whose nearest projected neighbour, over both clouds, is farthest away, so no
    // other point covers the probes.
    size_t best = 0;
    double bestGap = -1;
    for (size_t i = 0; i < pts.size(); ++i) {
      double xi, yi, gap = 1e300;
      scene.camera.ProjectToViewport({pts[i].x, pts[i].y, pts[i].z}, w, h, xi, yi);
      for (const auto* cloud : {&scene.nodes.positions, &scene.instances.positions})
        for (const Vec3f& q : *cloud) {
          // Only the point itself is skipped, by address, so another point at the same place still
          // counts with a gap of 0.
          if (&q == &pts[i]) continue;
          double xq, yq;
          scene.camera.ProjectToViewport({q.x, q.y, q.z}, w, h, xq, yq);
          gap = std::min(gap, std::hypot(xq - xi, yq - yi));
        }
      if (gap > bestGap) {
        bestGap = gap;
        best = i;
      }
    }
    return pts[best];
  };
  const auto [nodeCorners, nodeCentre] =
      cornersIn(mostIsolated(scene.nodes.positions), kNodeColour);
  EXPECT_TRUE(nodeCentre);
  // One corner may be covered by other drawing; a disc must reach none of the four.
  EXPECT_GE(nodeCorners, 3);
  const auto [discCorners, discCentre] =
      cornersIn(mostIsolated(scene.instances.positions), kInstanceColour);
  EXPECT_TRUE(discCentre);
  EXPECT_EQ(discCorners, 0);

  // White background: the corners turn white and the map is still drawn.
  Child<QRadioButton>("RadioBackground2")->click();
  img = form.Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(img.save(LOOMSHELL_SCREENSHOT_DIR "/loomshell_view_white.png"));
  EXPECT_TRUE(Near(img.pixel(0, 0), kWhite, 0));
  EXPECT_TRUE(Near(img.pixel(w - 1, h - 1), kWhite, 0));
  // Large points now cover far more pixels, hence 40 per node.
  EXPECT_GT(CountNear(img, kNodeColour), 25 * 40);
  EXPECT_GT(CountNear(img, grey), 1000);
}

// The tests run through RunGlTests, the shared entry point for these window tests, rather than
// gtest's default main.
int main(int argc, char** argv) { return RunGlTests(argc, argv); }
