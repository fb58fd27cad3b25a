// The training window in a real window: the event loop keeps running while a
// run works, the principal-axis start included, and the log shows the lines
// written so far.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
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

}  // namespace
