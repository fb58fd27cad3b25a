// The walk a new user takes through the suite with the sample data, in the
// real windows: train a map, apply it with the full information saved, open
// the results with the structures in the map viewer, and the coordinate files
// in the manifold viewer. Screenshots of each step go to the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSurfaceFormat>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "error_reporter.h"
#include "gl_test_main.h"
#include "frmloomshell.h"
#include "held_run.h"
#include "numtext.h"
#include "scene_view.h"
#include "textfiles.h"
#include "ui_unitloomsight.h"
#include "ui_uxloomtrain.h"
#include "unitloomsight.h"
#include "uxloomtrain.h"

namespace fs = std::filesystem;
using namespace suite;

namespace {

// Collects every title and message that any of the three windows would show, in the order shown,
// so that each step can assert that nothing was reported and the error test can read the windows'
// reports by index.
struct Dialogs {
  std::vector<QString> titles, messages;
  void Show(const QString& title, const QString& text) {
    titles.push_back(title);
    messages.push_back(text);
  }
};

// Builds the real desktop, except that message boxes go into `d` and a request to end the program
// becomes a test failure carrying its status instead of ending the test process. The lambda keeps
// `d` by reference, so `d` must outlive the window.
TrainWindowDesktop TrainDesktop(Dialogs& d) {
  TrainWindowDesktop desk = TrainWindowDesktop::Real();
  desk.ShowMessage = [&d](QWidget*, const QString& t, const QString& m) { d.Show(t, m); };
  desk.EndProgram = [](int status) { FAIL() << "the program would end with status " << status; };
  return desk;
}

// Builds the map viewer's desktop in the same way, with its message boxes recorded in `d`.
ViewerDesktop ViewDesktop(Dialogs& d) {
  ViewerDesktop desk = ViewerDesktop::Real();
  desk.ShowMessage = [&d](QWidget*, const QString& t, const QString& m) { d.Show(t, m); };
  return desk;
}

// Forwards the manifold viewer's errors, which go through an error reporter rather than a desktop,
// into the same list. It keeps a plain pointer, so the Dialogs object must outlive it.
struct ShellDialogs : loomshell::ErrorReporter {
  Dialogs* d;
  explicit ShellDialogs(Dialogs* dialogs) : d(dialogs) {}
  void ShowError(const QString& title, const QString& text) override { d->Show(title, text); }
};

// The event loop runs first so that pending repaints land before the grab. SUITE_SCREENSHOT_DIR
// comes from the build. An ASSERT here leaves only this helper, so the test goes on after a failed
// save.
void Screenshot(QWidget& w, const std::string& name) {
  fs::create_directories(SUITE_SCREENSHOT_DIR);
  QApplication::processEvents();
  ASSERT_TRUE(w.grab().save(QString::fromStdString(std::string(SUITE_SCREENSHOT_DIR) + "/" + name)));
}

// Counts pixels whose HSL lightness is below 200 of 255, so strokes and coloured drawing count and
// near-white edges do not. Converting to RGB32 gives pixel() a plain colour whatever the source
// format.
int NonWhite(const QImage& img) {
  int n = 0;
  const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if (QColor(rgb.pixel(x, y)).lightness() < 200) ++n;
  return n;
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// The folder name depends only on `name`, and its earlier contents are removed first, so copy_file
// never meets an existing target. Only the two sample files are copied; every other file in it
// comes from the windows.
fs::path Workspace(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("suite_walk_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(SUITE_SAMPLE_DATA) / "bzr.svm", dir / "bzr.svm");
  fs::copy_file(fs::path(SUITE_SAMPLE_DATA) / "bzr.sdf", dir / "bzr.sdf");
  return dir;
}

// Each SDF record ends with a "$$$$" line, and the comparison adds 1 or 0 per line.
int RecordCount(const fs::path& sdf) {
  int n = 0;
  for (const auto& l : ReadLines(sdf.string())) n += l == "$$$$";
  return n;
}

// Rows of the titled blocks of a matrix file (decoration lines left out).
std::vector<std::string> BlockRows(const fs::path& p) {
  std::vector<std::string> rows;
  for (const auto& l : ReadLines(p.string()))
    if (l.rfind("*.*.*.*.*/", 0) != 0 && l.rfind(".*.*.*.*.\\", 0) != 0) rows.push_back(l);
  return rows;
}

// Every line of a responsibility file: the label, then node:value pairs with
// nodes in 1..K in ascending order.
void CheckResponsibilities(const fs::path& p, int K, size_t lines) {
  const auto all = ReadLines(p.string());
  // The file has one line per record.
  ASSERT_EQ(all.size(), lines);
  for (const auto& l : all) {
    std::vector<std::string> tok;
    size_t i = 0;
    // The line is split at single spaces: "-1 1:0.5 7:0.5" gives "-1", "1:0.5" and "7:0.5", and so
    // nodes 1 and 7.
    while (i < l.size()) {
      size_t j = l.find(' ', i);
      if (j == std::string::npos) j = l.size();
      tok.push_back(l.substr(i, j - i));
      i = j + 1;
    }
    ASSERT_GE(tok.size(), 2u) << l;
    int last = 0;
    // Token 0 is the label. Nodes must rise strictly, so a repeated node fails the check as well.
    for (size_t t = 1; t < tok.size(); ++t) {
      const int node = ParseInt(tok[t].substr(0, tok[t].find(':')));
      ASSERT_GT(node, last) << l;
      ASSERT_LE(node, K) << l;
      last = node;
    }
    ASSERT_EQ(last, K) << "the last node is always written: " << l;
  }
}

}  // namespace

TEST(Walkthrough, NewUserWithTheSampleData) {
  const fs::path dir = Workspace("sample");
  const int records = RecordCount(dir / "bzr.sdf");
  ASSERT_EQ(records, 163);
  Dialogs dialogs;

  // 1. Train a map on bzr.svm: 16 traits, the default 400 samples, standardised.
  // The run is held once at a known iteration for a picture of the window
  // while it works.
  Gate working;
  // The init-capture holds a copy of the default procedure, so the replacement calls that copy and
  // not itself.
  RunProcedures procs = DefaultRunProcedures();
  procs.Classic = [&working, classic = procs.Classic](TRGtmOptions& o, RunLog& log) {
    // Every line goes on to the real log, and the training thread then blocks in Gate::Wait at the
    // first line that starts with "Iter.: 12 ". The trailing space keeps lines such as "Iter.:
    // 120" from matching.
    HoldingLog held(log, {"Iter.: 12 "}, {&working});
    classic(o, held);
  };
  TFLoomtrain train(TrainDesktop(dialogs), procs);
  train.show();
  auto& t = train.ui();
  t.EdSVMfile->setText(Q(dir / "bzr.svm"));
  t.EdOut->setText(Q(dir / "bzr"));
  t.Edm->setText("16");
  t.CBPreprocess->setCurrentIndex(1);
  t.BtOK->click();
  // A waiting gate alone is not enough: the log box and the progress label are filled through the
  // event loop, so the wait also covers their text. It gives up after two minutes.
  const bool held = WaitUntil(
      [&] {
        return working.Waiting() && t.MLog->toPlainText().contains("Iter.: 12 ") &&
               t.LblProgress->text() == "Iteration 12 of at most 100";
      },
      120000);
  if (held) Screenshot(train, "xloomtrain-progress.png");
  // The gate opens before the ASSERT, so a failed wait does not leave the run parked in Gate::Wait
  // while the window is destroyed. Opening sets the promise only once, so a later Wait returns at
  // once.
  working.Open();
  ASSERT_TRUE(held) << t.LblProgress->text().toStdString();
  train.WaitForRun();
  // The streamed message is read only when the assertion fails, that is, when the list is not
  // empty.
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(t.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
  EXPECT_TRUE(t.MLog->toPlainText().contains("Iter.: 2 LLmap="));
  ASSERT_TRUE(fs::exists(dir / "bzr.xml"));
  CheckResponsibilities(dir / "bzrR.svm", 400, records);
  Screenshot(train, "xloomtrain-train.png");

  // 2. Apply it with "Save full informations" ticked.
  t.RBUse->setChecked(true);
  t.EdModel->setText(Q(dir / "bzr.xml"));
  t.CBSaveInfo->setChecked(true);
  t.BtOK->click();
  train.WaitForRun();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(t.MLog->toPlainText().contains("Likelyhood of projected data: "));
  EXPECT_TRUE(t.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
  CheckResponsibilities(dir / "bzrR.svm", 400, records);
  EXPECT_EQ(BlockRows(dir / "bzrPrj.mat").size(), static_cast<size_t>(records));
  EXPECT_EQ(BlockRows(dir / "bzrZ3D.mat").size(), static_cast<size_t>(records));
  // The WPhi file has one row per map node (400); the projection and Z files have one row per
  // record.
  EXPECT_EQ(BlockRows(dir / "bzrWPhi3D.mat").size(), 400u);
  for (const auto& row : BlockRows(dir / "bzrPrj.mat")) {
    // A row reads "x,y": the text before the comma is x and the text after it is y.
    const double x = ParseReal(row.substr(0, row.find(','))), y = ParseReal(row.substr(row.find(',') + 1));
    ASSERT_TRUE(x >= -1 && x <= 1 && y >= -1 && y <= 1) << row;  // projections lie in the latent square
  }
  Screenshot(train, "xloomtrain-apply.png");

  // 3. The map viewer: the model, its results and the structures.
  TFormLoomsight sight(ViewDesktop(dialogs));
  sight.show();
  auto& s = sight.ui();
  s.EdtXML->setText(Q(dir / "bzr.xml"));
  s.EdtPrj->setText(Q(dir / "bzrPrj.mat"));
  s.EdtR->setText(Q(dir / "bzrR.svm"));
  s.EdtSDF->setText(Q(dir / "bzr.sdf"));
  s.BtOK->click();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(s.MmLog->toPlainText().contains("Number of Nodes: 400"));
  EXPECT_EQ(sight.Viewer().RecordCount(), records);
  EXPECT_EQ(s.LblMolRec->text(), "Looking at Record: 1 -|- ");
  EXPECT_GT(NonWhite(s.ImageMol->pixmap().toImage()), 500) << "the first molecule is drawn";
  for (QCheckBox* c : {s.CGPlots0, s.CGPlots1, s.CGPlots2, s.CGPlots3}) {
    ASSERT_TRUE(c->isEnabled());
    c->setChecked(true);
  }
  const int field = s.CBProp->findText("ActClass");
  ASSERT_GE(field, 0);
  s.CBProp->setCurrentIndex(field);
  sight.CBPropChange();
  EXPECT_TRUE(s.LblMolRec->text().startsWith("Looking at Record: 1 -|- "));
  // After the field change, the caption carries record 1's ActClass value after the separator, so
  // it is no longer the bare caption.
  EXPECT_NE(s.LblMolRec->text(), "Looking at Record: 1 -|- ");
  // A click on record 10's projection makes it current.
  const ChartPoint p = sight.Viewer().Chart()[kProjections].points.at(9);
  const ChartView view = s.ChGTMLatent->View();
  sight.ChartClicked(view.PixelX(p.x), view.PixelY(p.y));
  const int picked = sight.Viewer().Current();
  const ChartPoint q = sight.Viewer().Chart()[kProjections].points.at(picked);
  // The hit test may pick any record projected onto the same spot, so the check compares
  // coordinates and not indices.
  EXPECT_EQ(q.x, p.x);  // record 10, or one projected onto the same point
  EXPECT_EQ(q.y, p.y);
  EXPECT_GT(NonWhite(s.ImageMol->pixmap().toImage()), 500);
  EXPECT_GT(NonWhite(s.ChGTMLatent->grab().toImage()), 2000) << "the map is drawn";
  Screenshot(sight, "xloomsight.png");

  // 4. The manifold viewer: the data and the manifold in three dimensions.
  loomshell::TFrmLoomshell shell;
  ShellDialogs shellDialogs(&dialogs);
  shell.SetErrorReporter(&shellDialogs);
  shell.resize(729, 782);
  shell.show();
  ASSERT_TRUE(WaitUntil([&] { return shell.isVisible(); }));
  shell.findChild<QLineEdit*>("EdDataPoints")->setText(Q(dir / "bzrZ3D.mat"));
  shell.findChild<QLineEdit*>("EdWPhi")->setText(Q(dir / "bzrWPhi3D.mat"));
  shell.findChild<QLineEdit*>("EdXML")->setText(Q(dir / "bzr.xml"));
  shell.findChild<QPushButton*>("BtOK")->click();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].toStdString();
  // The scene holds one instance per record and one node per map node. The mesh has six triangles
  // per node, 2400 for the 400 nodes.
  EXPECT_EQ(shell.GetScene().instances.positions.size(), static_cast<size_t>(records));
  EXPECT_EQ(shell.GetScene().nodes.positions.size(), 400u);
  EXPECT_EQ(shell.GetScene().mesh.TriangleCount(), 6u * 400u);
  // This event pass lets the GL view draw a frame before its framebuffer is read back.
  QApplication::processEvents();
  const QImage frame = shell.Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  // The background, the magenta nodes, the light blue instances and the grey
  // wire frame all show.
  int magenta = 0, blue = 0, grey = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const QColor c(frame.pixel(x, y));
      // A pixel counts as grey when its three channels lie within 12 of each other and red is
      // above 120, which leaves the black background out.
      magenta += c.red() > 200 && c.green() < 80 && c.blue() > 200;
      blue += c.red() < 130 && c.green() > 130 && c.blue() > 200;
      grey += c.red() > 120 && std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12;
    }
  // Pixel (2, 2) is taken to be background, away from any drawing.
  EXPECT_EQ(QColor(frame.pixel(2, 2)), QColor(Qt::black));
  EXPECT_GT(magenta, 200) << "nodes";
  EXPECT_GT(blue, 100) << "instances";
  EXPECT_GT(grey, 100) << "mesh";
  Screenshot(shell, "loomshell.png");
}

// Each window reports exactly one failure, so the dialog list grows to 1, 2 and 3 entries in turn,
// and each title names its program.
TEST(Walkthrough, ErrorDialogsNameTheProgramAndWhatFailed) {
  const fs::path dir = Workspace("errors");
  Dialogs dialogs;
  TFLoomtrain train(TrainDesktop(dialogs));
  train.ui().EdSVMfile->setText(Q(dir / "missing.svm"));
  train.ui().EdOut->setText(Q(dir / "missing"));
  train.ui().CBPreprocess->setCurrentIndex(1);
  train.ui().BtOK->click();
  train.WaitForRun();
  ASSERT_EQ(dialogs.titles.size(), 1u);
  EXPECT_EQ(dialogs.titles[0], "xLoomtrain");
  EXPECT_TRUE(dialogs.messages[0].contains("missing.svm")) << dialogs.messages[0].toStdString();

  // The only data row has "x" for y and cannot be parsed. The manifold viewer gets the same file,
  // with names that do not exist for the other two inputs, and only a non-empty message is checked
  // there.
  std::ofstream(dir / "badPrj.mat") << "*.*.*.*.*/ Proj \\*.*.*.*.*\n0.1,x\n";
  TFormLoomsight sight(ViewDesktop(dialogs));
  sight.ui().EdtPrj->setText(Q(dir / "badPrj.mat"));
  sight.ui().BtOK->click();
  ASSERT_EQ(dialogs.titles.size(), 2u);
  EXPECT_EQ(dialogs.titles[1], "xLoomsight");
  EXPECT_TRUE(dialogs.messages[1].contains("badPrj.mat")) << dialogs.messages[1].toStdString();

  loomshell::TFrmLoomshell shell;
  ShellDialogs shellDialogs(&dialogs);
  shell.SetErrorReporter(&shellDialogs);
  shell.findChild<QLineEdit*>("EdDataPoints")->setText(Q(dir / "badPrj.mat"));
  shell.findChild<QLineEdit*>("EdWPhi")->setText(Q(dir / "none.mat"));
  shell.findChild<QLineEdit*>("EdXML")->setText(Q(dir / "none.xml"));
  shell.findChild<QPushButton*>("BtOK")->click();
  ASSERT_EQ(dialogs.titles.size(), 3u);
  EXPECT_EQ(dialogs.titles[2], "Loomshell");
  EXPECT_FALSE(dialogs.messages[2].isEmpty());
}

// RunGlTests sets the scene's surface format before the application object exists and lists the
// tests without a display.
int main(int argc, char** argv) { return RunGlTests(argc, argv); }
