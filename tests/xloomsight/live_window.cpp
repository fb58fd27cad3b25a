// The map viewer in a real window, on a real model file and real molecules:
// what the report box shows after a load, and what a load with a mistyped
// name leaves on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QWindow>

#include <string>

#include "temp_folder_test.h"
#include "ui_unitloomsight.h"
#include "unitloomsight.h"

using namespace suite;

namespace {

class LiveViewer : public TempFolderTest {
 protected:
  // A 25-node map, three projections and responsibility lines, and the first
  // three molecules of the sample set with a field F.
  void SetUp() override {
    TempFolderTest::SetUp();
    xml = Write("m.xml", ReadFile(std::string(SUITE_TEST_DATA) + "/loomshell/map25.xml"));
    prj = Write("mPrj.mat",
                "*.*.*.*.*/ Proj \\*.*.*.*.*\n-0.5,-0.5\n0.5,0.5\n0,0.8\n"
                ".*.*.*.*.\\ Proj /.*.*.*.*.\n");
    r = Write("mR.svm", "-1 1:0.5 7:0.5\n-1 25:1\n-1 13:0.25 14:0.75\n");
    const std::string all = ReadFile(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
    std::string three;
    size_t from = 0;
    for (const char* value : {"a", "b", "c"}) {
      const size_t end = all.find("$$$$", from);
      ASSERT_NE(end, std::string::npos);
      three += all.substr(from, end - from) + "> <F>\n" + value + "\n\n$$$$\n";
      from = all.find('\n', end) + 1;
    }
    sdf = Write("m.sdf", three);
  }

  std::string xml, prj, r, sdf;
};

std::vector<QString> messages;

ViewerDesktop RecordingDesktop() {
  ViewerDesktop d = ViewerDesktop::Real();
  d.OpenFile = [](QWidget*, const QString&) { return std::optional<QString>(); };
  d.ShowMessage = [](QWidget*, const QString&, const QString& t) { messages.push_back(t); };
  return d;
}

// Lets the window take its events until it is on the screen; gives up after
// a few seconds without it.
bool Shown(QWidget& w) {
  w.show();
  QElapsedTimer t;
  t.start();
  auto ready = [&] { return w.windowHandle() && w.windowHandle()->isExposed(); };
  while (!ready() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::processEvents();
  return ready();
}

// The newest line of the report box: its text, whether its start lies inside
// the visible part, and whether anything is drawn where it stands.
struct NewestLine {
  QString text;
  bool startVisible = false;
  bool drawn = false;
};
NewestLine Newest(QPlainTextEdit& log) {
  QApplication::processEvents();
  NewestLine n;
  const QTextBlock last = log.document()->lastBlock();
  n.text = last.text();
  const QRect at = log.cursorRect(QTextCursor(last));
  n.startVisible = log.viewport()->rect().contains(at);
  const QImage image = log.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = std::max(0, at.top()); y <= std::min(image.height() - 1, at.bottom()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) n.drawn = true;
  return n;
}

void ExpectFromTheLeftToTheNewest(QPlainTextEdit& log, const QString& newest) {
  const NewestLine n = Newest(log);
  EXPECT_EQ(n.text, newest);
  EXPECT_EQ(log.horizontalScrollBar()->value(), log.horizontalScrollBar()->minimum());
  EXPECT_TRUE(n.startVisible);
  EXPECT_TRUE(n.drawn) << "the newest line looks blank";
}

}  // namespace

// The box starts at the left edge, and after each load, the one that fails
// too, it shows its newest line from its start, wherever the user had
// scrolled it.
TEST_F(LiveViewer, TheReportBoxShowsItsNewestLineFromItsStart) {
  messages.clear();
  TFormLoomsight w(RecordingDesktop());
  auto& ui = w.ui();
  ASSERT_TRUE(Shown(w));
  QPlainTextEdit& log = *ui.MmLog;
  EXPECT_EQ(log.horizontalScrollBar()->value(), 0);

  ui.EdtXML->setText(QString::fromStdString(xml));
  ui.EdtSDF->setText(QString::fromStdString(sdf));
  ui.BtOK->click();
  ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
  ExpectFromTheLeftToTheNewest(log, "RBF Width: 1");

  // Scrolled right and up, as a user reading the banner would leave it.
  log.horizontalScrollBar()->setValue(log.horizontalScrollBar()->maximum());
  log.verticalScrollBar()->setValue(0);
  ui.EdtPrj->setText(QString::fromStdString(prj));
  ui.EdtXML->clear();
  ui.BtOK->click();
  ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
  ExpectFromTheLeftToTheNewest(log, "RBF Width: 1");  // the projections alone add no line

  ui.EdtXML->setText(QString::fromStdString(xml));
  ui.EdtR->setText(QString::fromStdString(r));
  log.horizontalScrollBar()->setValue(log.horizontalScrollBar()->maximum());
  ui.BtOK->click();
  ExpectFromTheLeftToTheNewest(log, "RBF Width: 1");

  log.horizontalScrollBar()->setValue(log.horizontalScrollBar()->maximum());
  ui.EdtXML->setText(QString::fromStdString(Path("mistyped.xml")));
  ui.BtOK->click();
  ASSERT_EQ(messages.size(), 1u);
  ExpectFromTheLeftToTheNewest(log, "RBF Width: 1");
}

// A load that fails after a good one, for a mistyped name of any of the files
// or a responsibility file of a larger map: one message naming the file, and
// the chart (node sizes too), records, field, caption, picture, record bar and
// report of before under the earlier names.
TEST_F(LiveViewer, AFailedLoadKeepsTheView) {
  // Node 26 of a 25-node map.
  const std::string bigger = Write("bigR.svm", "-1 1:0.5 7:0.5\n-1 26:1\n-1 13:1\n");
  struct Case {
    const char* what;
    QLineEdit* Ui_TFormLoomsight::*edit;
    std::string name, message;
  };
  const std::string typoXml = Path("m1.xml"), typoR = Path("m1R.svm"), typoSdf = Path("m1.sdf");
  const Case cases[] = {
      {"a mistyped model name", &Ui_TFormLoomsight::EdtXML, typoXml,
       "ERROR: File " + typoXml + " does not exist"},
      {"a mistyped responsibility name", &Ui_TFormLoomsight::EdtR, typoR,
       "ERROR: File " + typoR + " does not exist"},
      {"a mistyped SDF name", &Ui_TFormLoomsight::EdtSDF, typoSdf,
       "ERROR: File " + typoSdf + " does not exist"},
      {"a responsibility file of a larger map", &Ui_TFormLoomsight::EdtR, bigger,
       "ERROR: the responsibility file provided refers to non-existing nodes (" + bigger +
           ", line 2: node 26, the map has 25 nodes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    TFormLoomsight w(RecordingDesktop());
    auto& ui = w.ui();
    ASSERT_TRUE(Shown(w));
    ui.EdtXML->setText(QString::fromStdString(xml));
    ui.EdtPrj->setText(QString::fromStdString(prj));
    ui.EdtR->setText(QString::fromStdString(r));
    ui.EdtSDF->setText(QString::fromStdString(sdf));
    ui.BtOK->click();
    ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
    for (QCheckBox* b : {ui.CGPlots0, ui.CGPlots1, ui.CGPlots2, ui.CGPlots3}) b->setChecked(true);
    ui.CBProp->setCurrentIndex(ui.CBProp->findText("F"));
    w.CBPropChange();
    ui.BitBtnRight->click();
    QApplication::processEvents();

    const LoomsightViewer& v = w.Viewer();
    const ChartModel chart = v.Chart();
    const QString caption = ui.LblMolRec->text();
    const QString report = ui.MmLog->toPlainText();
    const QImage picture = ui.ImageMol->pixmap().toImage();
    const QImage map = ui.ChGTMLatent->grab().toImage();
    ASSERT_EQ(caption, "Looking at Record: 2 -|- b");
    ASSERT_EQ(v.Resp().Count(), 3);
    ASSERT_EQ(chart[kTraits].points.size(), 4u);
    ASSERT_EQ(chart[kSamples].points.size(), 50u);  // node bubbles and dots
    ASSERT_EQ(chart[kNodes].points.size(), 25u);

    (ui.*c.edit)->setText(QString::fromStdString(c.name));
    ui.BtOK->click();
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), c.message);

    EXPECT_EQ(ui.EdtXML->text().toStdString(), xml);
    EXPECT_EQ(ui.EdtPrj->text().toStdString(), prj);
    EXPECT_EQ(ui.EdtR->text().toStdString(), r);
    EXPECT_EQ(ui.EdtSDF->text().toStdString(), sdf);
    for (int id = 0; id < kSeriesCount; ++id) {
      SCOPED_TRACE(id);
      ASSERT_EQ(v.Chart().series[id].points.size(), chart.series[id].points.size());
      for (size_t i = 0; i < chart.series[id].points.size(); ++i) {
        const ChartPoint &a = v.Chart().series[id].points[i], &b = chart.series[id].points[i];
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.rgb, b.rgb);
      }
    }
    EXPECT_EQ(v.Resp().Count(), 3);
    EXPECT_EQ(v.RecordCount(), 3);
    EXPECT_EQ(ui.MmLog->toPlainText(), report);
    EXPECT_EQ(ui.LblMolRec->text(), caption);
    EXPECT_EQ(ui.CBProp->currentText(), "F");
    EXPECT_EQ(ui.MaskEditGoto->text(), "2");
    EXPECT_FALSE(ui.BitBtnRight->isHidden());
    EXPECT_EQ(ui.ImageMol->pixmap().toImage(), picture);
    EXPECT_EQ(ui.ChGTMLatent->grab().toImage(), map);

    // The kept records go on, shaded as before.
    ui.BitBtnRight->click();
    EXPECT_EQ(ui.LblMolRec->text(), "Looking at Record: 3 -|- c");
  }
}

// At the window's first size every line of the report reads whole: none is
// wider than the box, none higher, and the newest shows whole after the load.
// The load's warnings end in what they are about (the counts, the file's
// name), where a box that cut lines off would lose it.
TEST_F(LiveViewer, EveryReportLineReadsWholeAtTheFirstSize) {
  messages.clear();
  TFormLoomsight w(RecordingDesktop());
  auto& ui = w.ui();
  ASSERT_TRUE(Shown(w));
  ASSERT_EQ(w.size(), QSize(1025, 788));
  const std::string four = Write("m4Prj.mat",
                                 "*.*.*.*.*/ Proj \\*.*.*.*.*\n-0.5,-0.5\n0.5,0.5\n0,0.8\n1e400,0\n"
                                 ".*.*.*.*.\\ Proj /.*.*.*.*.\n");
  ui.EdtXML->setText(QString::fromStdString(xml));
  ui.EdtPrj->setText(QString::fromStdString(four));
  ui.EdtSDF->setText(QString::fromStdString(sdf));
  ui.BtOK->click();
  ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
  QApplication::processEvents();

  QPlainTextEdit& log = *ui.MmLog;
  const QString warning = "WARNING: the projection file holds 4 projections, the SDF file 3 records";
  ASSERT_TRUE(log.toPlainText().contains(warning));
  ASSERT_TRUE(log.toPlainText().contains("  record 4, line 5: \"1e400,0\""));
  const QRect visible = log.viewport()->rect();
  for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next()) {
    SCOPED_TRACE(b.text().toStdString());
    const QTextLayout* layout = b.layout();
    ASSERT_GT(layout->lineCount(), 0);
    for (int i = 0; i < layout->lineCount(); ++i)
      EXPECT_LE(layout->lineAt(i).naturalTextWidth(), visible.width());
    EXPECT_LE(layout->boundingRect().height(), visible.height());
  }
  // Its first and its last character are in sight.
  const QTextBlock newest = log.document()->lastBlock();
  ASSERT_EQ(newest.text(), warning);
  QTextCursor first(newest), last(newest);
  last.movePosition(QTextCursor::EndOfBlock);
  EXPECT_TRUE(visible.contains(log.cursorRect(first)));
  EXPECT_TRUE(visible.contains(log.cursorRect(last)));
}
