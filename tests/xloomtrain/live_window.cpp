// The training window in a real window: the event loop keeps running while a
// run works, the principal-axis start included, and the log shows the lines
// written so far.
#include <gtest/gtest.h>

// Before Qt's headers, whose keyword macros would break the engine's.
#include "unitproc.h"
#include "unitproc_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "generated_set.h"
#include "held_run.h"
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

  // Questions are answered at once, or without an answer left open (open_
  // answers them).
  TrainWindowDesktop Desktop(std::optional<bool> answer) {
    TrainWindowDesktop d = TrainWindowDesktop::Real();
    d.ShowMessage = [this](QWidget*, const QString&, const QString& t) { messages_.push_back(t); };
    d.EndProgram = [this](int status) { ended_ = status; };
    d.Ask = [this, answer](QWidget*, const QString&, const QString& t,
                           std::function<void(bool)> a) -> std::function<void()> {
      questions_.push_back(t);
      if (answer)
        a(*answer);
      else
        open_ = std::move(a);
      return [this] {
        ++takenBack_;
        open_ = nullptr;
      };
    };
    return d;
  }

  suite::RunProcedures Held(const std::string& at) {
    suite::RunProcedures p = suite::DefaultRunProcedures();
    p.Classic = [this, at, classic = p.Classic](suite::TRGtmOptions& o, suite::RunLog& log) {
      if (at.empty()) gate_->Wait();
      HoldingLog held(log, {at.empty() ? std::string(1, '\0') : at}, {gate_.get()});
      classic(o, held);
    };
    return p;
  }

  // The classic and the multinomial run held at each line of `at` in turn;
  // gates_[k] lets the run go on from at[k].
  suite::RunProcedures HeldAt(const std::vector<std::string>& at) {
    gates_.clear();
    std::vector<Gate*> gates;
    for (size_t k = 0; k < at.size(); ++k) {
      gates_.push_back(std::make_unique<Gate>());
      gates.push_back(gates_.back().get());
    }
    suite::RunProcedures p = suite::DefaultRunProcedures();
    for (auto* run : {&p.Classic, &p.Multinomial})
      *run = [at, gates, inner = *run](suite::TRGtmOptions& o, suite::RunLog& log) {
        HoldingLog held(log, at, gates);
        const suite::WarningsToLog warnings(held);  // the engine's warnings hold it too
        inner(o, held);
      };
    return p;
  }

  // Waits until the run is held at gates_[k].
  void WaitHeld(size_t k) {
    ProcessUntil([&] { return gates_[k]->Waiting(); });
    ASSERT_TRUE(gates_[k]->Waiting()) << "never held at " << k;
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
  std::vector<std::unique_ptr<Gate>> gates_;
  std::map<std::string, std::string> before_;
  std::vector<QString> messages_, questions_;
  std::function<void(bool)> open_;
  int ended_ = -1, takenBack_ = 0;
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
      {"empty", "", "1", "ERROR: File " + Path("set.svm") + " is empty: there is no data to train on"},
      {"one line", "0 1:1 2:3\n", "1",
       "ERROR: File " + Path("set.svm") +
           ": dataset size (1) under the minimum required for training (2)"},
      {"constant", "0 1:1 2:1\n0 1:1 2:1\n0 1:1 2:1\n", "1",
       "ERROR Init: File " + Path("set.svm") +
           ": the initial noise precision (+Inf) is not a positive finite number: the scaled "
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

namespace {

const char* const kStopQuestion =
    "A run is in progress. Stop it and close xLoomtrain?\n"
    "Nothing of this run is written: the earlier results are kept.";
const char* const kWritingQuestion =
    "The run is writing its results and can no longer be stopped.\n"
    "Close xLoomtrain once they are written?";

// The window's picture with the log blacked out.
QImage OutsideTheLog(TFLoomtrain& w) {
  QApplication::processEvents();
  QImage picture = w.grab().toImage();
  QPainter painter(&picture);
  painter.fillRect(w.ui().MLog->geometry(), Qt::black);
  return picture;
}

QImage LabelPicture(TFLoomtrain& w) { return w.ui().LblProgress->grab().toImage(); }

}  // namespace

// The steps that log nothing show outside the log how far they have come:
// the reading of a large file the line it has reached, the set-up of a map
// its principal-axis passes, then the first responsibilities; once the run
// has ended the window looks as before it.
TEST_F(HeldRun, ThePictureOutsideTheLogChangesDuringTheSilentSteps) {
  // A small map of 16 nodes trained on `svm` into `base`.
  const auto train = [this](const std::string& svm, const std::string& base,
                            suite::EGTMType type) {
    suite::TRGtmOptions o;
    o.InputFile = svm;
    o.OutputFile = Path(base);
    o.GTMType = type;
    o.NSamples = 16;
    o.NCenters = 4;
    o.NIter = 3;
    o.Sigma = 1.0;
    o.Preprocess = 1;
    suite::RecordingLog log;
    (type == suite::MULTINOMIAL ? suite::DoMultinomialGTM : suite::DoClassicGTM)(o, log);
  };
  // Applying a multinomial map warns of unknown descriptors while it reads.
  std::string counts;
  for (const std::string& l : unitproc_test::CountSet(30)) counts += l + "\n";
  train(Write("counts.svm", counts), "mn", suite::MULTINOMIAL);
  std::vector<std::string> lines = unitproc_test::CountSet(20000);
  lines[5999] += " 7:1";   // line 6000
  lines[13999] += " 8:1";  // line 14000
  std::string large;
  for (const std::string& l : lines) large += l + "\n";
  const std::string svm = Write("large.svm", large);
  const std::string big = Write("big.svm", GeneratedSet(2000, 200));
  // A classic map, and 9001 lines to apply it to, one with a descriptor it
  // does not know: the warning comes once the whole file is read.
  train(Write("dense.svm", GeneratedSet(60, 12)), "dense", suite::BISHOP);
  std::string apply = GeneratedSet(9001, 12);
  apply.insert(apply.find('\n'), " 13:1");
  const std::string applied = Write("apply.svm", apply);
  struct Run {
    const char* what;
    std::function<void(TFLoomtrain&)> fill;
    std::vector<std::string> at;  // the lines the run is held at
    std::vector<QString> shown;   // beside the buttons meanwhile (its start)
  } runs[] = {
      {"reading",
       [&](TFLoomtrain& w) {
         w.ui().RBUse->setChecked(true);
         w.ui().EdModel->setText(QString::fromStdString(Path("mn.xml")));
         FillTraining(w, svm, Path("apply"), nullptr, 1);
       },
       {"WARNING: Found a value for a new descriptor (7:",
        "WARNING: Found a value for a new descriptor (8:"},
       {"Reading the data, line 4096", "Reading the data, line 12288"}},
      {"the end of the reading",
       [&](TFLoomtrain& w) {
         w.ui().RBUse->setChecked(true);
         w.ui().EdModel->setText(QString::fromStdString(Path("dense.xml")));
         FillTraining(w, applied, Path("applied"), nullptr, 1);
       },
       {"WARNING: Found 1 values for new descriptors"},
       {"Reading the data, line 9001"}},
      {"set-up", [&](TFLoomtrain& w) { FillTraining(w, big, Path("big"), "2", 1); },
       {"******************Reminder", "First LLt="},
       {"Principal axes, pass ", "Computing the responsibilities"}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    TFLoomtrain w(Desktop(false), HeldAt(r.at));
    auto& ui = w.ui();
    r.fill(w);
    w.show();
    const QImage before = OutsideTheLog(w);
    QImage last = before, lastLabel = LabelPicture(w);
    ui.BtOK->click();
    for (size_t k = 0; k < r.at.size(); ++k) {
      SCOPED_TRACE(r.at[k]);
      WaitHeld(k);
      ProcessUntil([&] { return ui.LblProgress->text().startsWith(r.shown[k]); });
      EXPECT_TRUE(ui.LblProgress->text().startsWith(r.shown[k]))
          << ui.LblProgress->text().toStdString();
      const QImage now = OutsideTheLog(w), label = LabelPicture(w);
      EXPECT_NE(now, last);
      EXPECT_NE(label, lastLabel);
      last = now;
      lastLabel = label;
      gates_[k]->Open();
    }
    w.WaitForRun();
    ASSERT_TRUE(messages_.empty()) << messages_[0].toStdString();
    EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
    EXPECT_EQ(OutsideTheLog(w), before);
  }
}

// A map applied while the real question on a stop is open: the run projects
// and then waits for the answer before it replaces anything, and the box on
// screen stays the one answered. Yes keeps the earlier results byte for
// byte and closes the window; No lets the run write them and keeps it.
TEST_F(HeldRun, TheRealStopQuestionIsAnsweredBeforeTheRunWrites) {
  const std::string svm = Write("apply.svm", GeneratedSet(3000, 12));
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Write("genR.svm", before_["genR.svm"]);
    auto before = before_;
    before["apply.svm"] = Read("apply.svm");
    if (!yes) {
      // No Prj.mat came before: the first case wrote nothing.
      ASSERT_TRUE(Folder() == before);
    }
    gate_ = std::make_unique<Gate>();
    TrainWindowDesktop desk = Desktop(std::nullopt);
    desk.Ask = TrainWindowDesktop::Real().Ask;
    TFLoomtrain w(desk, Held(""));
    auto& ui = w.ui();
    ui.RBUse->setChecked(true);
    ui.EdModel->setText(QString::fromStdString(Path("gen.xml")));
    FillTraining(w, svm, Path("gen"), nullptr, 1);
    w.show();
    ui.BtOK->click();
    ProcessUntil([&] { return gate_->Waiting(); });
    ASSERT_TRUE(gate_->Waiting());
    const auto question = [] {
      return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    };
    EXPECT_FALSE(w.close());
    ProcessUntil([&] { return question() != nullptr; });
    const QPointer<QMessageBox> box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), kStopQuestion);
    gate_->Open();
    // The projection is done in a moment; then the window ticks on.
    ProcessUntil([&] { return ui.LblProgress->text() == "Projecting the data" || !w.Running(); });
    ASSERT_TRUE(w.Running());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(question(), box.data()) << "another box took its place";
    EXPECT_EQ(box->text(), kStopQuestion);
    EXPECT_TRUE(Folder() == before) << "the run went on before the answer";
    QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
    ASSERT_NE(button, nullptr);
    button->click();
    ProcessUntil([&] { return !w.Running(); });
    ASSERT_FALSE(w.Running()) << "the run still waits";
    ProcessUntil([&] { return question() == nullptr; });
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(questions_.size(), 0u);  // the real box, not the recording one
    EXPECT_TRUE(messages_.empty()) << messages_[0].toStdString();
    EXPECT_EQ(w.isVisible(), !yes);
    const QString log = ui.MLog->toPlainText();
    if (yes) {
      EXPECT_TRUE(log.endsWith("ERROR: run stopped by the user; nothing was written"))
          << log.right(300).toStdString();
      EXPECT_TRUE(Folder() == before);
    } else {
      EXPECT_TRUE(log.endsWith("***All calculations finished successfully!***"))
          << log.right(300).toStdString();
      EXPECT_TRUE(Exists("genPrj.mat"));
      EXPECT_NE(Read("genR.svm"), before_["genR.svm"]);
    }
  }
}

// Once the run replaces its results, the question on closing says so; Yes
// closes the window once the results are written, No keeps it.
TEST_F(HeldRun, TheQuestionDuringTheWritingSaysSo) {
  const std::string svm = Write("big.svm", GeneratedSet(2000, 20));
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Write("gen.xml", before_["gen.xml"]);
    questions_.clear();
    TFLoomtrain w(Desktop(yes), HeldAt({"Iter.: 2 ", "WARNING: File "}));
    FillTraining(w, svm, Path("gen"), "5", 1);
    w.show();
    w.ui().BtOK->click();
    WaitHeld(0);
    gates_[0]->Open();
    WaitHeld(1);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_.back(), kWritingQuestion);
    EXPECT_TRUE(w.isVisible());
    gates_[1]->Open();
    w.WaitForRun();
    EXPECT_EQ(w.isVisible(), !yes);
    EXPECT_TRUE(messages_.empty()) << messages_[0].toStdString();
    EXPECT_TRUE(
        w.ui().MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
    EXPECT_NE(Read("gen.xml"), before_["gen.xml"]);
  }
}
