// The training window in a real window: the event loop keeps running while a
// run works, the principal-axis start included, and the log shows the lines
// written so far.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "generated_set.h"
#include "numtext.h"
#include "temp_folder_test.h"
#include "ui_uxloomtrain.h"
#include "uxloomtrain.h"

namespace {

class LiveWindow : public TempFolderTest {};

// By default 2000 instances of 200 descriptors: large enough that the
// principal axes take about a second on one core.
std::string GeneratedSet(int instances = 2000, int descriptors = 200) {
  std::string text;
  trainfixture::ForEachGeneratedLine(instances, descriptors,
                                     [&text](const std::string& line) { text += line + "\n"; });
  return text;
}

// A training of `svm` onto the base `out` with `samples` samples (nullptr:
// the form's own count).
void FillTraining(TFLoomtrain& w, const std::string& svm, const std::string& out,
                  const char* samples, int preprocess) {
  auto& ui = w.ui();
  ui.EdSVMfile->setText(QString::fromStdString(svm));
  ui.EdOut->setText(QString::fromStdString(out));
  if (samples != nullptr) ui.Edn->setText(samples);
  ui.CBPreprocess->setCurrentIndex(preprocess);
}

TEST_F(LiveWindow, TheTimerFiresAndTheLogGrowsDuringTheRun) {
  const std::string svm = Write("gen.svm", GeneratedSet());
  std::vector<QString> messages;
  TrainWindowDesktop desk = TrainWindowDesktop::Real();
  desk.ShowMessage = [&](QWidget*, const QString&, const QString& t) { messages.push_back(t); };
  desk.EndProgram = [](int) {};
  TFLoomtrain w(desk);
  auto& ui = w.ui();
  FillTraining(w, svm, Path("gen"), "2", 1);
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
  FillTraining(w, "/d/a.svm", "/d/a", nullptr, 1);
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
  // A user reading earlier lines keeps them in view through a switch; OK
  // then shows the new run from its start to its end.
  bar->setValue(bar->maximum() / 2);
  const int reading = bar->value();
  ui.RBUse->setChecked(true);
  settle();
  ui.RBTrain->setChecked(true);
  settle();
  EXPECT_EQ(bar->value(), reading);
  runOnce();
  EXPECT_GT(bar->maximum(), reading);
  EXPECT_EQ(bar->value(), bar->maximum());
}

// Runs the event loop until `done` holds, or a long while has passed (the
// test then fails on what did not happen instead of hanging).
template <class Done>
void ProcessUntil(Done done) {
  for (int i = 0; i < 30000 && !done(); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// One answer for a run that waits: the first call lets it go on.
class Gate {
 public:
  Gate() : opened_(open_.get_future().share()) {}
  void Open() {
    if (!done_.exchange(true)) open_.set_value();
  }
  void Wait() {
    waiting_ = true;
    opened_.wait();
  }
  bool Waiting() const { return waiting_; }

 private:
  std::promise<void> open_;
  std::shared_future<void> opened_;
  std::atomic<bool> done_{false}, waiting_{false};
};

// Holds the run at the first line that starts with `at`, once it is logged.
class HoldingLog : public suite::RunLog {
 public:
  HoldingLog(suite::RunLog& log, std::string at, Gate& gate)
      : log_(log), at_(std::move(at)), gate_(gate) {}
  void Add(const std::string& line) override {
    log_.Add(line);
    if (!held_ && line.rfind(at_, 0) == 0) {
      held_ = true;
      gate_.Wait();
    }
  }
  void Pump() override { log_.Pump(); }

 private:
  suite::RunLog& log_;
  std::string at_;
  Gate& gate_;
  bool held_ = false;
};

// The window with the real run procedures, the classic run held at a line
// of its log (or before it starts, at "") until the question on closing has
// been answered: the stop falls at a known point of the run on any machine.
// The base "gen" holds the results of an earlier run.
class HeldRun : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    suite::TrainForm earlier;
    earlier.SVMFile = Write("earlier.svm", GeneratedSet(60, 12));
    earlier.Out = Path("gen");
    earlier.NIter = "3";
    earlier.Preprocess = 1;
    suite::RecordingLog log;
    ASSERT_EQ(suite::RunTrainRequest(earlier, log).Outcome, suite::RequestOutcome::Finished);
    before_ = Folder();
    ASSERT_EQ(before_.count("gen.xml"), 1u);
    ASSERT_EQ(before_.count("genR.svm"), 1u);
  }

  TrainWindowDesktop Desktop(bool answer) {
    TrainWindowDesktop d = TrainWindowDesktop::Real();
    d.ShowMessage = [this](QWidget*, const QString&, const QString& t) { messages_.push_back(t); };
    d.EndProgram = [this](int status) { ended_ = status; };
    d.Ask = [this, answer](QWidget*, const QString&, const QString& t,
                           std::function<void(bool)> a) {
      questions_.push_back(t);
      a(answer);
      return [] {};
    };
    return d;
  }

  suite::RunProcedures Held(const std::string& at) {
    suite::RunProcedures p = suite::DefaultRunProcedures();
    p.Classic = [this, at, classic = p.Classic](suite::TRGtmOptions& o, suite::RunLog& log) {
      if (at.empty()) gate_->Wait();
      HoldingLog held(log, at.empty() ? std::string(1, '\0') : at, *gate_);
      classic(o, held);
    };
    return p;
  }

  // Starts a training of `svm` on the base "gen" and closes the window once
  // the run is held.
  void CloseDuringTheRun(TFLoomtrain& w, const std::string& svm) {
    auto& ui = w.ui();
    FillTraining(w, svm, Path("gen"), "50", 1);
    w.show();
    ui.BtOK->click();
    ProcessUntil([&] { return gate_->Waiting(); });
    ASSERT_TRUE(gate_->Waiting());
    EXPECT_FALSE(w.close());
    // Only now, with the answer given, does the run go on.
    gate_->Open();
    w.WaitForRun();
  }

  // Every file of the folder, name to bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
      files[e.path().filename().string()] = ReadFile(e.path().string());
    return files;
  }

  static int CountLines(const QString& log, const QString& prefix) {
    int n = 0;
    for (const QString& line : log.split('\n')) n += line.startsWith(prefix);
    return n;
  }

  std::unique_ptr<Gate> gate_ = std::make_unique<Gate>();
  std::map<std::string, std::string> before_;
  std::vector<QString> messages_, questions_;
  int ended_ = -1;
};

// Yes: the run stops at its next stop point, inside the reading of a large
// file or after the iteration under way; nothing of it is written, the
// earlier results stay as they were and the window closes.
TEST_F(HeldRun, CloseAnsweredYesStopsTheRunAndKeepsTheEarlierResults) {
  struct Case {
    std::string at;  // where the run is held when the window is closed
    int lines;       // of the training set
    int iterations;  // logged before the stop
  } cases[] = {{"", 6000, 0}, {"First LLt=", 2000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.empty() ? "before the reading" : c.at);
    const std::string svm = Write("big.svm", GeneratedSet(c.lines, 20));
    auto before = before_;
    before["big.svm"] = Read("big.svm");
    gate_ = std::make_unique<Gate>();
    TFLoomtrain w(Desktop(true), Held(c.at));
    CloseDuringTheRun(w, svm);
    const QString log = w.ui().MLog->toPlainText();
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(messages_.empty()) << messages_[0].toStdString();
    EXPECT_EQ(ended_, -1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(log.endsWith("ERROR: run stopped by the user; nothing was written"))
        << log.right(300).toStdString();
    EXPECT_EQ(CountLines(log, "Number of training instances"), c.iterations > 0 ? 1 : 0);
    EXPECT_EQ(CountLines(log, "Iter.: "), c.iterations);
    EXPECT_TRUE(Folder() == before);  // nothing replaced, nothing new beside them
    questions_.clear();
  }
}

// No: the run goes on to its end and the window stays.
TEST_F(HeldRun, CloseAnsweredNoLetsTheRunEndAsUsual) {
  const std::string svm = Write("big.svm", GeneratedSet(2000, 20));
  TFLoomtrain w(Desktop(false), Held("First LLt="));
  CloseDuringTheRun(w, svm);
  const QString log = w.ui().MLog->toPlainText();
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(messages_.empty()) << messages_[0].toStdString();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(log.endsWith("***All calculations finished successfully!***"));
  EXPECT_GE(CountLines(log, "Iter.: "), 2);
  EXPECT_NE(Read("gen.xml"), before_["gen.xml"]);
}

// A set-up that the engine refuses before anything is written shows its
// message (logged too, but for a refusal of the form's own values); nothing
// is deleted and the window stays with the user's settings.
TEST_F(HeldRun, RefusedSetUpsKeepTheWindowAndTheEarlierResults) {
  struct Case {
    std::string name, content, traits, message;
    bool logged = true;
  } cases[] = {
      {"empty", "", "1", "ERROR: dataset size (0) under the minimum required for training (2)"},
      {"one line", "0 1:1 2:3\n", "1",
       "ERROR: dataset size (1) under the minimum required for training (2)"},
      {"constant", "0 1:1 2:1\n0 1:1 2:1\n0 1:1 2:1\n", "1",
       "ERROR Init: the initial noise precision (+Inf) is not a positive finite number: the scaled "
       "data show no usable variance."},
      {"no traits", GeneratedSet(30, 4), "0", "ERROR: the number of traits must be at least 1.",
       false},
      {"fewer traits", GeneratedSet(30, 4), "-3",
       "ERROR: the number of traits must be at least 1.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svm = Write("set.svm", c.content);
    auto before = before_;
    before["set.svm"] = c.content;
    TFLoomtrain w(Desktop(false));
    auto& ui = w.ui();
    FillTraining(w, svm, Path("gen"), "7", 2);
    ui.Edm->setText(QString::fromStdString(c.traits));
    w.show();
    const suite::TrainForm form = w.Form();
    const QString logBefore = ui.MLog->toPlainText();
    ui.BtOK->click();
    w.WaitForRun();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].toStdString(), c.message);
    EXPECT_EQ(ended_, -1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(ui.BtOK->isEnabled());
    const suite::TrainForm after = w.Form();
    EXPECT_EQ(after.SVMFile, form.SVMFile);
    EXPECT_EQ(after.Out, form.Out);
    EXPECT_EQ(after.M, form.M);
    EXPECT_EQ(after.NIter, form.NIter);
    EXPECT_EQ(after.Preprocess, form.Preprocess);
    if (c.logged)
      EXPECT_TRUE(ui.MLog->toPlainText().endsWith(QString::fromStdString(c.message)));
    else
      EXPECT_EQ(ui.MLog->toPlainText(), logBefore);
    EXPECT_TRUE(Folder() == before);
    messages_.clear();
  }
}

// Scrolling up during a run stops the log from following it.
TEST(LiveWindowLog, ScrollingUpDuringARunStopsTheFollowing) {
  TrainWindowDesktop desk = TrainWindowDesktop::Real();
  std::vector<QString> messages;
  desk.ShowMessage = [&](QWidget*, const QString&, const QString& t) { messages.push_back(t); };
  Gate gate;
  suite::RunProcedures procs;
  procs.Classic = [&gate](suite::TRGtmOptions&, suite::RunLog& log) {
    for (int i = 1; i <= 600; ++i) {
      log.Add("line " + suite::IntToStr(i));
      if (i == 300) gate.Wait();
    }
  };
  TFLoomtrain w(desk, procs);
  auto& ui = w.ui();
  FillTraining(w, "/d/a.svm", "/d/a", nullptr, 1);
  w.show();
  ui.BtOK->click();
  ProcessUntil([&] { return gate.Waiting() && ui.MLog->toPlainText().endsWith("line 300"); });
  QScrollBar* bar = ui.MLog->verticalScrollBar();
  ASSERT_EQ(bar->value(), bar->maximum());  // following the run so far
  bar->setValue(bar->maximum() / 2);
  const int reading = bar->value();
  gate.Open();
  w.WaitForRun();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_TRUE(messages.empty()) << messages[0].toStdString();
  EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
  EXPECT_EQ(bar->value(), reading);
}

}  // namespace
