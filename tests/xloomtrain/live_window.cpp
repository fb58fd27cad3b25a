// The training window in a real window: the event loop keeps running while a
// run works, the principal-axis start included, and the log shows the lines
// written so far.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <string>

#include "numtext.h"
#include "temp_folder_test.h"
#include "ui_uxloomtrain.h"
#include "uxloomtrain.h"

namespace {

class LiveWindow : public TempFolderTest {};

// 2000 instances of 200 descriptors on a curved sheet with noise: large
// enough that the principal axes take about a second on one core.
std::string GeneratedSet() {
  std::string text;
  unsigned state = 12345;
  auto draw = [&state] {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffff) / 65536.0;
  };
  for (int n = 0; n < 2000; ++n) {
    const double u = 4 * draw() - 2, v = 2 * draw() - 1;
    text += "0";
    for (int d = 1; d <= 200; ++d) {
      text += " " + suite::IntToStr(d) + ":" +
              suite::FormatFixed5(u * ((d % 7) - 3) + v * ((d % 5) - 2) + 0.3 * u * u * (d % 3) +
                                  draw() - 0.5);
    }
    text += "\n";
  }
  return text;
}

TEST_F(LiveWindow, TheTimerFiresAndTheLogGrowsDuringTheRun) {
  const std::string svm = Write("gen.svm", GeneratedSet());
  std::vector<QString> messages;
  TrainWindowDesktop desk = TrainWindowDesktop::Real();
  desk.ShowMessage = [&](QWidget*, const QString&, const QString& t) { messages.push_back(t); };
  desk.EndProgram = [](int) {};
  TFLoomtrain w(desk);
  auto& ui = w.ui();
  ui.EdSVMfile->setText(QString::fromStdString(svm));
  ui.EdOut->setText(QString::fromStdString(Path("gen")));
  ui.Edn->setText("2");
  ui.CBPreprocess->setCurrentIndex(1);
  w.show();

  int ticksDuringRun = 0, ticksShowingTheReport = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!w.Running()) return;
    ++ticksDuringRun;
    if (ui.MLog->toPlainText().contains("BEGIN COMPUTATIONS")) ++ticksShowingTheReport;
  });
  timer.start(10);
  ui.BtOK->click();
  w.WaitForRun();
  timer.stop();

  ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
  EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
  EXPECT_GE(ticksDuringRun, 2);
  EXPECT_GE(ticksShowingTheReport, 1);
  EXPECT_TRUE(Exists("gen.xml"));
}

// The log shows the newest lines of a run whatever the mode switches before
// it did to the memo's height, unless the user has scrolled up to read.
TEST(LiveWindowLog, FollowsTheRunAfterEveryModeSwitch) {
  TrainWindowDesktop desk = TrainWindowDesktop::Real();
  std::vector<QString> messages;
  desk.ShowMessage = [&](QWidget*, const QString&, const QString& t) { messages.push_back(t); };
  desk.EndProgram = [](int) {};
  int run = 0;
  suite::RunProcedures procs = suite::DefaultRunProcedures();
  procs.ReadModelOptions = [](suite::TRGtmOptions&, suite::RunLog&) {};
  procs.Classic = [&run](suite::TRGtmOptions&, suite::RunLog& log) {
    ++run;
    for (int i = 1; i <= 300; ++i)
      log.Add("run " + suite::IntToStr(run) + " line " + suite::IntToStr(i));
  };
  TFLoomtrain w(desk, procs);
  auto& ui = w.ui();
  ui.EdSVMfile->setText("/d/a.svm");
  ui.EdOut->setText("/d/a");
  ui.CBPreprocess->setCurrentIndex(1);
  w.show();
  QScrollBar* bar = ui.MLog->verticalScrollBar();
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  const auto runOnce = [&] {
    ui.BtOK->click();
    w.WaitForRun();
    settle();
    ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
  };
  // Each mode in turn, reached by a switch after a run in the other.
  QRadioButton* modes[] = {ui.RBTrain, ui.RBUse, ui.RBTrain, ui.RBUse, ui.RBTrain};
  for (QRadioButton* mode : modes) {
    SCOPED_TRACE(mode->text().toStdString());
    mode->setChecked(true);
    settle();
    runOnce();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
  }
  // A user reading earlier lines keeps them in view through a switch and a run.
  bar->setValue(bar->maximum() / 2);
  const int reading = bar->value();
  ui.RBUse->setChecked(true);
  settle();
  ui.RBTrain->setChecked(true);
  settle();
  runOnce();
  EXPECT_EQ(bar->value(), reading);
}

}  // namespace
