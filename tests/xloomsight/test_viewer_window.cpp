#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "errors.h"
#include "latentchart.h"
#include "ui_unitloomsight.h"
#include "unitloomsight.h"

using namespace suite;
namespace fs = std::filesystem;

namespace {

struct FakeDesktop {
  std::vector<QString> messages, titles;
  std::optional<QString> next_file;
  ViewerDesktop Get() {
    ViewerDesktop d;
    d.OpenFile = [this](QWidget*, const QString&) { return next_file; };
    d.ShowMessage = [this](QWidget*, const QString& title, const QString& t) {
      titles.push_back(title);
      messages.push_back(t);
    };
    return d;
  }
};

MapNodes TwoNodes(const std::string&) {
  MapNodes m;
  m.D = 2, m.K = 2, m.M = 1, m.Sigma = 1;
  DimMatrix(m.MatX, 2, 2);
  DimMatrix(m.MatM, 1, 2);
  m.MatX[1][1] = -1, m.MatX[2][1] = 1;
  return m;
}

// Records the lines it was asked to draw; a record titled "bad" fails.
struct FakePainter {
  std::vector<std::string> last_title;
  MoleculePainter Get() {
    return [this](const std::vector<std::string>& lines, QSize size) {
      last_title.push_back(lines.empty() ? "" : lines[0]);
      if (!lines.empty() && lines[0] == "bad") throw Failure("record 2, line 4: bad atom count");
      QImage img(size, QImage::Format_RGB32);
      img.fill(Qt::black);
      return img;
    };
  }
};

std::string Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// What Qt prints while ACTION runs (the painter's warnings among them), one
// line per message; the handler before is restored.
std::vector<std::string> QtMessagesWhile(const std::function<void()>& action) {
  static std::vector<std::string>* caught = nullptr;
  std::vector<std::string> messages;
  caught = &messages;
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        caught->push_back(text.toStdString());
      });
  action();
  qInstallMessageHandler(before);
  caught = nullptr;
  return messages;
}

}  // namespace

// Every control of the window as designed: its text (caption, title or items),
// hint, text hint and whether it starts enabled and shown.
TEST(ViewerWindow, InitialState) {
  FakeDesktop desk;
  FakePainter paint;
  TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
  auto& ui = w.ui();
  EXPECT_EQ(w.pos(), QPoint(332, 23));
  EXPECT_EQ(w.windowTitle(), "Palix/Loomsight");
  EXPECT_EQ(w.size(), QSize(1025, 788));

  struct Control {
    const char* name;
    QString text, hint, textHint;
    bool enabled = true, shown = true;
  };
  const Control controls[] = {
      {"LblXML", "GTM Model (XML format)", "", ""},
      {"EdtXML", "", "File name of the GTM model (XML format)", "Choose a GTM Model file..."},
      {"BtXML", "...", "", ""},
      {"LblPrj", "Projection coordinates (MAT format)", "", ""},
      {"EdtPrj", "", "File name of the projections. The file name is <basename>Prj.mat.",
       "Choose a PRJ.mat file..."},
      {"BtPrj", "...", "", ""},
      {"LblR", "Responsibility file (SVM format)", "", ""},
      {"EdtR", "", "Name of the responsibility file. The name should be <basename>R.svm.",
       "Choose an R.SVM file..."},
      {"BtR", "...", "", ""},
      {"LblSDF", "Molecular structure file (SDF format)", "", ""},
      {"EdtSDF", "",
       "Chemical structure file name in SDF format corresponding to the ploted GTM data.",
       "Choose an SDF file..."},
      {"BtSDF", "...", "", ""},
      {"ImageMol", "", "", ""},
      {"LblMolRec", "Looking at Record:", "", "", true, false},
      {"CBProp", "", "Choose the SDF field to color the plots according to the field value.",
       "SDF Field"},
      {"BitBtnFirst", "|<", "First Mol", "", false, false},
      {"BitBtnLeft", "<", "Previous Mol", "", false, false},
      {"BitBtnGoTo", "Go", "Go to Record", "", false, false},
      {"BitBtnRight", ">", "Next Mol", "", false, false},
      {"BitBtnLast", ">|", "Last Mol", "", false, false},
      {"MaskEditGoto", "", "Go to Record", "", false, false},
      {"ChGTMLatent", "", "", ""},
      {"CGPlots", "Choose your plots", "Select the plots to display", ""},
      {"CGPlots0", "Traits", "", "", false},
      {"CGPlots1", "Samples", "", "", false},
      {"CGPlots2", "Projections", "", "", false},
      {"CGPlots3", "Responsibilities", "", "", false},
      {"TBSize", "", "Change the point size of the projection plot. Clik OK button to validate.",
       ""},
      {"MmLog", "", "", ""},
      {"BtOK", "OK", "", ""},
      {"BtQuit", "Quit", "", ""},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = w.findChild<QWidget*>(c.name);
    ASSERT_NE(widget, nullptr);
    QString text;
    if (auto* g = qobject_cast<QGroupBox*>(widget))
      text = g->title();
    else if (auto* b = qobject_cast<QComboBox*>(widget))
      text = b->currentText();
    else if (!qobject_cast<QPlainTextEdit*>(widget))
      text = widget->property("text").toString();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(widget->toolTip(), c.hint);
    EXPECT_EQ(widget->property("placeholderText").toString(), c.textHint);
    EXPECT_EQ(widget->isEnabled(), c.enabled);
    EXPECT_EQ(!widget->isHidden(), c.shown);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      EXPECT_FALSE(box->isChecked());
    }
  }

  // What the table cannot say.
  EXPECT_EQ(ui.ImageMol->minimumSize(), QSize(422, 400));
  EXPECT_EQ(ui.ImageMol->maximumSize(), QSize(422, 400));
  EXPECT_EQ(ui.LblMolRec->font().family(), "Arial");
  EXPECT_EQ(ui.CBProp->count(), 0);
  EXPECT_EQ(ui.CBProp->currentIndex(), -1);
  EXPECT_EQ(ui.TBSize->minimum(), 1);
  EXPECT_EQ(ui.TBSize->maximum(), 5);
  EXPECT_EQ(ui.TBSize->value(), 1);
  EXPECT_EQ(ui.MaskEditGoto->maxLength(), 6);
  int pos = 0;
  QString digits = "12a";
  EXPECT_NE(ui.MaskEditGoto->validator()->validate(digits, pos), QValidator::Acceptable);
  EXPECT_EQ(ui.MmLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(ui.MmLog->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const QStringList log = ui.MmLog->toPlainText().split('\n');
  ASSERT_GE(log.size(), 3);
  EXPECT_TRUE(log.front().startsWith("%%%%"));
  EXPECT_TRUE(log.back().startsWith("%%%%"));
}

TEST(ViewerWindow, CompanionEditsFollowTheChosenFile) {
  const fs::path d = fs::temp_directory_path() / "suite_viewer_window_comp";
  fs::remove_all(d);
  fs::create_directories(d);
  Write(d / "run1R.svm", "");
  FakeDesktop desk;
  FakePainter paint;
  TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
  w.ui().EdtPrj->setText("stale");
  desk.next_file = QString::fromStdString((d / "run1.xml").string());
  w.BtXMLClick();
  EXPECT_EQ(w.ui().EdtR->text().toStdString(), (d / "run1R.svm").string());
  EXPECT_TRUE(w.ui().EdtPrj->text().isEmpty());  // no run1Prj.mat: cleared
  desk.next_file.reset();
  w.ui().EdtR->setText("kept");
  w.BtXMLClick();  // cancelled
  EXPECT_EQ(w.ui().EdtR->text(), "kept");
}

TEST(ViewerWindow, LoadNavigateAndBadRecord) {
  const fs::path d = fs::temp_directory_path() / "suite_viewer_window_load";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string sdf = Write(d / "m.sdf",
                                "good\n> <F>\na\n\n$$$$\nbad\n> <F>\nb\n\n$$$$\ngood3\n$$$$\n");
  const std::string xml = Write(d / "m.xml", "<GTM/>");
  const std::string prj =
      Write(d / "mPrj.mat", "*.*.*.*.*/ Proj \\*.*.*.*.*\n0,0\n1,1\n0.5,0.5\n.*.*.*.*.\\ Proj /.*.*.*.*.\n");
  FakeDesktop desk;
  FakePainter paint;
  TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
  auto& ui = w.ui();
  ui.EdtXML->setText(QString::fromStdString(xml));
  ui.EdtPrj->setText(QString::fromStdString(prj));
  ui.EdtSDF->setText(QString::fromStdString(sdf));
  w.BtOKClick();
  EXPECT_TRUE(desk.messages.empty());
  EXPECT_TRUE(ui.MmLog->toPlainText().contains("Number of Nodes: 2"));
  EXPECT_TRUE(ui.CGPlots0->isEnabled());
  EXPECT_TRUE(ui.CGPlots2->isEnabled());
  EXPECT_FALSE(ui.BitBtnFirst->isHidden());
  EXPECT_EQ(ui.CBProp->count(), 1);
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 1 -|- ");
  EXPECT_EQ(paint.last_title.back(), "good");
  ui.CBProp->setCurrentIndex(0);
  w.CBPropChange();
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 1 -|- a");
  ui.BitBtnRight->click();  // record 2 cannot be drawn: message, blank picture, going on
  EXPECT_EQ(paint.last_title.back(), "bad");
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_TRUE(desk.messages[0].contains("bad atom count"));
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 2 -|- b");
  EXPECT_EQ(ui.MaskEditGoto->text(), "2");
  EXPECT_EQ(ui.ImageMol->pixmap().toImage().pixelColor(10, 10), QColor(Qt::white));
  ui.BitBtnLast->click();
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 3 -|- ");
  ui.MaskEditGoto->setText("1");
  ui.BitBtnGoTo->click();
  EXPECT_EQ(w.Viewer().Current(), 0);
  ui.MaskEditGoto->setText("9");
  ui.BitBtnGoTo->click();
  EXPECT_EQ(w.Viewer().Current(), 0);
}

// Each file that cannot be read: one message box titled with the program's
// name, and the window goes on without the records it could not take.
TEST(ViewerWindow, UnreadableFilesShowTheirError) {
  const fs::path d = fs::temp_directory_path() / "suite_viewer_window_bad";
  fs::remove_all(d);
  fs::create_directories(d);
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"bPrj.mat", "*.*.*.*.*/ Proj \\*.*.*.*.*\n0,zz\n", "bPrj.mat, line 2"},
      {"n.sdf", "mol\n> <F>\na\n", "n.sdf holds no line \"$$$$\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(d / c.file, c.text);
    FakeDesktop desk;
    FakePainter paint;
    TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
    (fs::path(path).extension() == ".sdf" ? w.ui().EdtSDF : w.ui().EdtPrj)
        ->setText(QString::fromStdString(path));
    w.BtOKClick();
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_TRUE(desk.messages[0].contains(c.message)) << desk.messages[0].toStdString();
    EXPECT_EQ(desk.titles[0], "xLoomsight");
    EXPECT_TRUE(w.ui().BitBtnFirst->isHidden());
    EXPECT_EQ(w.ui().CBProp->count(), 0);
  }
}

TEST(ViewerWindow, MissingFilesFailedLoadsAndProjectionsWithoutRecords) {
  const fs::path d = fs::temp_directory_path() / "suite_viewer_window_missing";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string sdf = Write(d / "m.sdf", "good\n$$$$\ngood2\n$$$$\n");
  const std::string prj = Write(d / "mPrj.mat",
                                "*.*.*.*.*/ Proj \\*.*.*.*.*\n0,0\n1,1\n0.5,0.5\n"
                                ".*.*.*.*.\\ Proj /.*.*.*.*.\n");
  FakeDesktop desk;
  FakePainter paint;
  TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
  auto& ui = w.ui();
  const std::string xml = (d / "gone.xml").string();
  ui.EdtXML->setText(QString::fromStdString(xml));
  ui.EdtPrj->setText(QString::fromStdString(prj));
  ui.EdtSDF->setText(QString::fromStdString(sdf));
  w.BtOKClick();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0].toStdString(), "ERROR: File " + xml + " does not exist");
  // The load failed: nothing of the other files, and the names stay as typed.
  EXPECT_FALSE(ui.CGPlots2->isEnabled());
  EXPECT_TRUE(ui.BitBtnFirst->isHidden());
  EXPECT_TRUE(paint.last_title.empty());
  EXPECT_EQ(ui.EdtXML->text().toStdString(), xml);
  // An empty edit names no file.
  ui.EdtXML->clear();
  desk.messages.clear();
  w.BtOKClick();
  ASSERT_TRUE(desk.messages.empty()) << desk.messages[0].toStdString();
  EXPECT_TRUE(ui.CGPlots2->isEnabled());
  EXPECT_TRUE(ui.MmLog->toPlainText().contains(
      "WARNING: the projection file holds 3 projections, the SDF file 2 records"));
  EXPECT_EQ(paint.last_title.back(), "good");

  // The third projection has no record: a blank picture under its own number.
  ui.CGPlots2->setChecked(true);
  ui.ChGTMLatent->resize(400, 400);
  const ChartView view = ui.ChGTMLatent->View();
  const size_t drawn = paint.last_title.size();
  w.ChartClicked(view.PixelX(0.5), view.PixelY(0.5));
  EXPECT_EQ(paint.last_title.size(), drawn);
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 3 -|- ");
  EXPECT_EQ(ui.ImageMol->pixmap().toImage().pixelColor(10, 10), QColor(Qt::white));
  w.ChartClicked(view.PixelX(1), view.PixelY(1));
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 2 -|- ");
  EXPECT_EQ(ui.ImageMol->pixmap().toImage().pixelColor(10, 10), QColor(Qt::black));

  // A load that fails keeps the picture and its caption, and the edits name
  // the files they come from.
  const std::string bad = Write(d / "badPrj.mat", "*.*.*.*.*/ Proj \\*.*.*.*.*\n0,0\n");
  ui.EdtXML->clear();
  ui.EdtPrj->setText(QString::fromStdString(bad));
  ui.EdtSDF->clear();
  desk.messages.clear();
  w.BtOKClick();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_TRUE(desk.messages[0].contains("has no closing line")) << desk.messages[0].toStdString();
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 2 -|- ");
  EXPECT_EQ(ui.ImageMol->pixmap().toImage().pixelColor(10, 10), QColor(Qt::black));
  EXPECT_EQ(ui.EdtPrj->text().toStdString(), prj);
  EXPECT_EQ(ui.EdtSDF->text().toStdString(), sdf);
}

TEST(ViewerWindow, ChartPaintsProjectionsFarFromZero) {
  // Two projections 32 apart at 1e17, where doubles lie 16 apart.
  ChartModel model;
  model[kProjections].active = true;
  model[kProjections].points = {{1e17, 0, 0.1, 0}, {1e17 + 32, 0, 0.1, 0}};
  LatentChart chart;
  chart.resize(500, 400);
  chart.SetModel(&model);
  const QImage image = chart.grab().toImage();  // returns: the tick loops end
  EXPECT_EQ(image.size(), QSize(500, 400));
}

// A point that is not finite draws nothing, whatever its series: the chart is
// the one without it, the current record's marker on it too.
TEST(ViewerWindow, ChartDrawsNoPointThatIsNotFinite) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  ChartModel finite;
  for (ChartSeriesId id : {kSamples, kTraits, kProjections, kNodes, kEmphasize}) {
    finite[id].active = true;
    finite[id].points = {{-1, -1, 0.02, 0x000000}, {1, 1, 0.3, 0x808080}};
  }
  const ChartPoint notFinite[] = {{inf, 0, 0.3, 0x000000},   {0, -inf, 0.3, 0x000000},
                                  {nan, 0.5, 0.3, 0x000000}, {0.5, nan, 0.01, 0x000000},
                                  {inf, inf, 0.01, 0x000000}, {-inf, nan, 0.3, 0x000000}};
  ChartModel model = finite;
  for (ChartSeriesId id : {kSamples, kTraits, kProjections, kNodes, kEmphasize})
    for (const ChartPoint& p : notFinite) model[id].points.push_back(p);
  LatentChart chart;
  chart.resize(300, 300);
  chart.SetModel(&finite);
  const QImage expected = chart.grab().toImage();
  chart.SetModel(&model);
  QImage image;
  // Nothing of those points reaches the painter, which would warn of a NaN.
  EXPECT_EQ(QtMessagesWhile([&] { image = chart.grab().toImage(); }), std::vector<std::string>{});
  EXPECT_EQ(image, expected);
}

// A projection file with a line that is not finite, the projections shown:
// the load reports it left off, and painting the chart hands the painter
// nothing of it, the current record's marker on it included.
TEST(ViewerWindow, AProjectionLeftOffNeverReachesThePainter) {
  const fs::path d = fs::temp_directory_path() / "suite_viewer_window_leftoff";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string sdf = Write(d / "m.sdf", "one\n$$$$\ntwo\n$$$$\nthree\n$$$$\n");
  struct Case {
    const char* what;
    const char* lines;
    int size;  // of the projections' bubbles
    const char* leftOff;
  } cases[] = {
      {"the current record", "nan,0.5\n1,0\n0,0\n", 5, "record 1, line 2: \"nan,0.5\""},
      // Bubbles of a pixel or so are drawn as one batch of rectangles.
      {"another record, among dots", "1,0\n0,nan\n0,0\n", 1, "record 2, line 3: \"0,nan\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string prj =
        Write(d / "mPrj.mat", std::string("*.*.*.*.*/ Proj \\*.*.*.*.*\n") + c.lines +
                                  ".*.*.*.*.\\ Proj /.*.*.*.*.\n");
    FakeDesktop desk;
    FakePainter paint;
    TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
    auto& ui = w.ui();
    ui.TBSize->setValue(c.size);
    ui.EdtPrj->setText(QString::fromStdString(prj));
    ui.EdtSDF->setText(QString::fromStdString(sdf));
    w.BtOKClick();
    ASSERT_TRUE(desk.messages.empty()) << desk.messages[0].toStdString();
    EXPECT_TRUE(ui.MmLog->toPlainText().contains(
        QString::fromStdString(prj + ": 1 projection is left off the chart")));
    EXPECT_TRUE(ui.MmLog->toPlainText().contains(c.leftOff));
    ui.CGPlots2->setChecked(true);
    EXPECT_EQ(QtMessagesWhile([&] { ui.ChGTMLatent->grab(); }), std::vector<std::string>{});
  }
}

// A projection too far out for the chart to place it and the rest in finite
// numbers: the window names it in the report and draws, every plot shown, the
// chart of the file holding "nan,nan" in its place, not an empty frame.
TEST(ViewerWindow, AProjectionTooFarOutLeavesTheRestOfTheChartDrawn) {
  const fs::path d = fs::temp_directory_path() / "suite_viewer_window_toofar";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string xml = Write(d / "m.xml", "<GTM/>");
  const std::string r = Write(d / "mR.svm", "-1 1:1\n-1 2:1\n-1 1:0.5 2:0.5\n");
  const std::string sdf = Write(d / "m.sdf", "one\n$$$$\ntwo\n$$$$\nthree\n$$$$\n");
  const auto block = [](const char* lines) {
    return std::string("*.*.*.*.*/ Proj \\*.*.*.*.*\n") + lines + ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
  };
  const std::string far = Write(d / "farPrj.mat", block("-0.5,0.2\n1.7e308,0.5\n0.5,-0.2\n"));
  const std::string nan = Write(d / "nanPrj.mat", block("-0.5,0.2\nnan,nan\n0.5,-0.2\n"));
  std::vector<QImage> charts;
  for (const std::string& prj : {far, nan}) {
    FakeDesktop desk;
    FakePainter paint;
    TFormLoomsight w(desk.Get(), TwoNodes, paint.Get());
    auto& ui = w.ui();
    ui.ChGTMLatent->resize(600, 400);
    ui.EdtXML->setText(QString::fromStdString(xml));
    ui.EdtR->setText(QString::fromStdString(r));
    ui.EdtPrj->setText(QString::fromStdString(prj));
    ui.EdtSDF->setText(QString::fromStdString(sdf));
    w.BtOKClick();
    ASSERT_TRUE(desk.messages.empty()) << desk.messages[0].toStdString();
    w.BitBtnRightClick();  // the record left off is the current one
    for (QCheckBox* box : {ui.CGPlots0, ui.CGPlots1, ui.CGPlots2, ui.CGPlots3})
      box->setChecked(true);
    EXPECT_EQ(QtMessagesWhile([&] { charts.push_back(ui.ChGTMLatent->grab().toImage()); }),
              std::vector<std::string>{});
    if (prj == far) {
      EXPECT_TRUE(ui.MmLog->toPlainText().contains(QString::fromStdString(
          far + ": 1 projection is left off the chart: its place among the others cannot be "
                "computed in finite numbers\n  record 2, line 3: \"1.7e308,0.5\"")))
          << ui.MmLog->toPlainText().toStdString();
    }
  }
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(charts[0], charts[1]);
  // Drawn: the nodes, traits and projections darken the white chart.
  int dark = 0;
  for (int y = 0; y < charts[0].height(); ++y)
    for (int x = 60; x < charts[0].width(); ++x) dark += qGray(charts[0].pixel(x, y)) < 128;
  EXPECT_GT(dark, 1000);
}

namespace {

// A map of two nodes with its files: two responsibility lines, three
// projections, three records with the field F (a, b, c), and an SDF file
// without any "$$$$".
struct MapFolder {
  fs::path d;
  std::string xml, xml2, r, prj, sdf, sdf2, norecords;
  explicit MapFolder(const std::string& name) : d(fs::temp_directory_path() / name) {
    fs::remove_all(d);
    fs::create_directories(d);
    xml = Write(d / "m.xml", "<GTM/>");
    xml2 = Write(d / "m2.xml", "<GTM/>");
    r = Write(d / "mR.svm", "-1 1:1\n-1 2:1\n");
    prj = Write(d / "mPrj.mat",
                "*.*.*.*.*/ Proj \\*.*.*.*.*\n-1,0\n1,0\n0,0\n.*.*.*.*.\\ Proj /.*.*.*.*.\n");
    sdf = Write(d / "m.sdf",
                "one\n> <F>\na\n\n$$$$\ntwo\n> <F>\nb\n\n$$$$\nthree\n> <F>\nc\n\n$$$$\n");
    sdf2 = Write(d / "m2.sdf", "uno\n$$$$\ndos\n$$$$\n");
    norecords = Write(d / "none.sdf", "mol\n> <F>\na\n");
  }
};

int Occurrences(const QString& text, const QString& what) {
  return static_cast<int>(text.count(what));
}

// A window on fakes; Open names the four files (an empty name clears its
// edit) and presses OK.
struct FakeWindow {
  FakeDesktop desk;
  FakePainter paint;
  TFormLoomsight w;
  Ui::TFormLoomsight& ui;
  explicit FakeWindow(MapNodesReader reader = TwoNodes)
      : w(desk.Get(), std::move(reader), paint.Get()), ui(w.ui()) {}
  void Open(const std::string& xml, const std::string& prj, const std::string& r,
            const std::string& sdf) {
    ui.EdtXML->setText(QString::fromStdString(xml));
    ui.EdtPrj->setText(QString::fromStdString(prj));
    ui.EdtR->setText(QString::fromStdString(r));
    ui.EdtSDF->setText(QString::fromStdString(sdf));
    w.BtOKClick();
  }
};

}  // namespace

// The record-count warning of the responsibility file belongs to the load
// that read it; the Go box shows the current record after every OK.
TEST(ViewerLoads, WarningsAndTheGoBoxFollowThisLoad) {
  const MapFolder f("suite_viewer_window_thisload");
  FakeWindow fw;
  auto& ui = fw.ui;
  fw.Open(f.xml, "", f.r, f.sdf);
  const QString warning = "WARNING: the responsibility file holds 2 lines, the SDF file 3 records";
  EXPECT_EQ(Occurrences(ui.MmLog->toPlainText(), warning), 1);
  EXPECT_EQ(ui.MaskEditGoto->text(), "1");

  ui.BitBtnRight->click();
  ui.MaskEditGoto->setText("3");  // typed, never confirmed
  fw.Open("", "", "", f.sdf);     // the SDF file alone: nothing read in this load disagrees with it
  EXPECT_EQ(Occurrences(ui.MmLog->toPlainText(), warning), 1);
  EXPECT_EQ(ui.MaskEditGoto->text(), "1");
  EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 1 -|- ");

  ui.BitBtnRight->click();
  ui.MaskEditGoto->setText("3");
  fw.Open("", f.prj, "", "");  // no SDF file: the records and the current one stay
  EXPECT_EQ(fw.w.Viewer().Current(), 1);
  EXPECT_EQ(ui.MaskEditGoto->text(), "2");
  EXPECT_TRUE(fw.desk.messages.empty()) << fw.desk.messages[0].toStdString();
}

// A load that fails changes nothing that is shown, and the edits name the
// files shown again.
TEST(ViewerLoads, AFailedLoadKeepsWhatItShowedUnderItsNames) {
  const MapFolder f("suite_viewer_window_failed");
  const std::string badPrj = Write(f.d / "badPrj.mat", "*.*.*.*.*/ Proj \\*.*.*.*.*\n0,zz\n");
  // Node 3 of a larger map.
  const std::string bigger = Write(f.d / "bigR.svm", "-1 1:0.5\n-1 1:0.5 3:0.5\n");
  const std::string typoR = (f.d / "mR1.svm").string(), typoSdf = (f.d / "m1.sdf").string();
  struct Case {
    const char* what;
    std::string xml, prj, r, sdf;
    std::string message;
  } cases[] = {
      {"an SDF file without records", f.xml2, f.prj, "", f.norecords, "holds no line \"$$$$\""},
      {"a projection file that does not read", f.xml2, badPrj, "", f.sdf2, "badPrj.mat, line 2"},
      {"a model file that does not exist", (f.d / "m3.xml").string(), f.prj, "", f.sdf2,
       "m3.xml does not exist"},
      // The model named is there: the load fails all the same.
      {"a responsibility file that does not exist", f.xml2, f.prj, typoR, f.sdf2,
       "ERROR: File " + typoR + " does not exist"},
      {"an SDF file that does not exist", f.xml2, f.prj, f.r, typoSdf,
       "ERROR: File " + typoSdf + " does not exist"},
      {"a responsibility file of a larger map", f.xml2, f.prj, bigger, f.sdf2,
       "ERROR: the responsibility file provided refers to non-existing nodes (" + bigger +
           ", line 2: node 3, the map has 2 nodes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow fw;
    auto& ui = fw.ui;
    fw.Open(f.xml, f.prj, f.r, f.sdf);
    ui.CBProp->setCurrentIndex(0);
    fw.w.CBPropChange();
    ui.BitBtnRight->click();
    const ChartModel before = fw.w.Viewer().Chart();
    const size_t drawn = fw.paint.last_title.size();
    const QString report = ui.MmLog->toPlainText();

    fw.Open(c.xml, c.prj, c.r, c.sdf);
    ASSERT_EQ(fw.desk.messages.size(), 1u);
    EXPECT_TRUE(fw.desk.messages[0].contains(QString::fromStdString(c.message)))
        << fw.desk.messages[0].toStdString();
    EXPECT_EQ(ui.EdtXML->text().toStdString(), f.xml);
    EXPECT_EQ(ui.EdtPrj->text().toStdString(), f.prj);
    EXPECT_EQ(ui.EdtR->text().toStdString(), f.r);
    EXPECT_EQ(ui.EdtSDF->text().toStdString(), f.sdf);
    EXPECT_EQ(ui.MmLog->toPlainText(), report);  // no second copy of the model's lines
    // The chart (node sizes too), the record bar, the caption, the field and
    // the picture of before.
    const ChartModel& after = fw.w.Viewer().Chart();
    for (int id = 0; id < kSeriesCount; ++id) {
      ASSERT_EQ(after.series[id].points.size(), before.series[id].points.size()) << id;
      for (size_t i = 0; i < before.series[id].points.size(); ++i) {
        EXPECT_EQ(after.series[id].points[i].x, before.series[id].points[i].x);
        EXPECT_EQ(after.series[id].points[i].radius, before.series[id].points[i].radius);
        EXPECT_EQ(after.series[id].points[i].rgb, before.series[id].points[i].rgb);
      }
    }
    EXPECT_EQ(fw.w.Viewer().Resp().Count(), 2);
    EXPECT_FALSE(ui.BitBtnRight->isHidden());
    EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 2 -|- b");
    EXPECT_EQ(ui.CBProp->currentText(), "F");
    EXPECT_EQ(fw.paint.last_title.size(), drawn);
    EXPECT_EQ(ui.ImageMol->pixmap().toImage().pixelColor(10, 10), QColor(Qt::black));
    ui.BitBtnRight->click();  // the kept records go on
    EXPECT_EQ(fw.paint.last_title.back(), "three");
    EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 3 -|- c");
  }
}

TEST(ViewerLoads, MissingFilesShowInOneMessage) {
  const MapFolder f("suite_viewer_window_gone");
  const std::string gone1 = (f.d / "gone.xml").string(), gone2 = (f.d / "goneR.svm").string(),
                    gone3 = (f.d / "gone.sdf").string();
  struct Case {
    std::string xml, r, sdf;
    std::string message;
  } cases[] = {
      {gone1, "", f.sdf, "ERROR: File " + gone1 + " does not exist"},
      {gone1, gone2, gone3,
       "ERROR: These files do not exist:\n" + gone1 + "\n" + gone2 + "\n" + gone3},
      // A model that is there does not carry the load past a name that is not.
      {f.xml, gone2, f.sdf, "ERROR: File " + gone2 + " does not exist"},
      {f.xml, f.r, gone3, "ERROR: File " + gone3 + " does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeWindow fw;
    fw.Open(c.xml, f.prj, c.r, c.sdf);
    ASSERT_EQ(fw.desk.messages.size(), 1u);
    EXPECT_EQ(fw.desk.messages[0].toStdString(), c.message);
    // The load fails: the others are not read either.
    EXPECT_TRUE(fw.w.Viewer().Chart()[kProjections].points.empty());
    EXPECT_FALSE(fw.ui.CGPlots2->isEnabled());
    EXPECT_EQ(fw.ui.EdtXML->text().toStdString(), c.xml);
  }
}

// Set-up errors show their message and the viewer goes on: a model file the
// engine refuses fails the load, which keeps the view, as does a
// responsibility file of a larger map.
TEST(ViewerLoads, SetUpErrorsAreShownAndTheViewerGoesOn) {
  const MapFolder f("suite_viewer_window_setup");
  const MapNodesReader reader = [&f](const std::string& xml) -> MapNodes {
    if (xml == f.xml2) throw FatalSetupError("ERROR: the model file holds no latent samples", 3);
    return TwoNodes(xml);
  };
  const std::string bigger = Write(f.d / "bigR.svm", "-1 1:0.5\n-1 1:0.5 3:0.5\n");
  struct Case {
    const char* what;
    std::string xml, r;
    std::string message;
  } cases[] = {
      {"a model file the engine refuses", f.xml2, "",
       "ERROR: the model file holds no latent samples"},
      {"a responsibility file of a larger map", f.xml, bigger,
       "ERROR: the responsibility file provided refers to non-existing nodes (" + bigger +
           ", line 2: node 3, the map has 2 nodes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow fw(reader);
    auto& ui = fw.ui;
    fw.Open(f.xml, f.prj, f.r, f.sdf);
    ASSERT_TRUE(fw.desk.messages.empty()) << fw.desk.messages[0].toStdString();
    ui.BitBtnRight->click();
    fw.Open(c.xml, "", c.r, f.sdf2);
    ASSERT_EQ(fw.desk.messages.size(), 1u);
    EXPECT_EQ(fw.desk.messages[0].toStdString(), c.message);
    const LoomsightViewer& v = fw.w.Viewer();
    EXPECT_EQ(v.Resp().Count(), 2);
    EXPECT_EQ(v.Chart()[kSamples].points.size(), 4u);  // bubbles and dots of before
    EXPECT_EQ(v.Chart()[kProjections].points.size(), 3u);
    EXPECT_EQ(v.RecordCount(), 3);
    EXPECT_EQ(Occurrences(ui.MmLog->toPlainText(), "Number of Nodes: 2"), 1);
    EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 2 -|- ");
    EXPECT_EQ(ui.EdtXML->text().toStdString(), f.xml);
    EXPECT_EQ(ui.EdtR->text().toStdString(), f.r);
    // The window takes the next load.
    fw.Open("", "", "", f.sdf2);
    EXPECT_EQ(fw.desk.messages.size(), 1u);
    EXPECT_EQ(v.RecordCount(), 2);
  }
}
