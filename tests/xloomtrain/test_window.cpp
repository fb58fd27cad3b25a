#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "runprogressbar.h"
#include "runstop.h"
#include "ui_uxloomtrain.h"
#include "uxloomtrain.h"

using namespace suite;

namespace {

struct FakeDesktop {
  std::vector<QString> messages, titles;
  std::optional<QString> next_file, next_dir;
  std::vector<QString> dialog_titles;
  int ended = -1;
  std::vector<std::thread::id> message_threads;
  std::vector<QString> questions;
  // Given at once to every question; none: the question stays open.
  std::optional<bool> answer = false;
  std::function<void(bool)> open;  // answers the question left open
  int takenBack = 0;
  TrainWindowDesktop Get() {
    TrainWindowDesktop d;
    d.OpenFile = [this](QWidget*, const QString& title, const QString&) {
      dialog_titles.push_back(title);
      return next_file;
    };
    d.ChooseDirectory = [this](QWidget*, const QString& title) {
      dialog_titles.push_back(title);
      return next_dir;
    };
    d.ShowMessage = [this](QWidget*, const QString& title, const QString& t) {
      titles.push_back(title);
      messages.push_back(t);
      message_threads.push_back(std::this_thread::get_id());
    };
    d.Ask = [this](QWidget*, const QString&, const QString& t, std::function<void(bool)> a) {
      questions.push_back(t);
      if (answer)
        a(*answer);
      else
        open = std::move(a);
      return [this] {
        ++takenBack;
        open = nullptr;
      };
    };
    d.EndProgram = [this](int status) { ended = status; };
    return d;
  }
};

RunProcedures Counting(int* runs) {
  RunProcedures p;
  auto count = [runs](TRGtmOptions&, RunLog&) { ++*runs; };
  p.Classic = p.ClassicBlocks = p.Incremental = p.Multinomial = p.MultinomialBlocks = count;
  p.ReadModelOptions = [](TRGtmOptions& o, RunLog& log) { o.WriteOptions(log); };
  return p;
}

// The inputs of a run that the injected procedures carry out.
void FillRunInputs(TFLoomtrain& w) {
  w.ui().EdSVMfile->setText("/d/a.svm");
  w.ui().EdOut->setText("/d/a");
  w.ui().CBPreprocess->setCurrentIndex(1);
}

}  // namespace

TEST(TrainWindow, InitialState) {
  FakeDesktop desk;
  TFLoomtrain w(desk.Get());
  auto& ui = w.ui();
  EXPECT_EQ(w.windowTitle(), "xLoomtrain");
  EXPECT_EQ(w.size(), QSize(787, 763));
  EXPECT_TRUE(ui.RBTrain->isChecked());
  EXPECT_FALSE(ui.CBSaveInfo->isEnabled());
  EXPECT_FALSE(ui.CBSaveInfo->isChecked());
  EXPECT_FALSE(ui.EdModel->isEnabled());
  EXPECT_FALSE(ui.BtModel->isEnabled());
  EXPECT_FALSE(ui.LblModel->isEnabled());
  EXPECT_EQ(ui.Edk->text(), "-1");
  EXPECT_EQ(ui.Edm->text(), "1");
  EXPECT_EQ(ui.Edw->text(), "-1");
  EXPECT_EQ(ui.Edl->text(), "-1");
  EXPECT_EQ(ui.Edn->text(), "100");
  EXPECT_EQ(ui.EdConv->text(), "0.001");
  EXPECT_EQ(ui.CBPreprocess->currentIndex(), -1);
  EXPECT_EQ(ui.CBPreprocess->count(), 5);
  EXPECT_EQ(ui.CBPreprocess->itemText(4), "Normalize within [-1,1] then center");
  EXPECT_EQ(ui.CBPreprocess->placeholderText(), "Select a pre-processing...");
  EXPECT_EQ(ui.EdSVMfile->placeholderText(), "Input file (SVM Format)");
  EXPECT_EQ(ui.EdOut->placeholderText(), "Output base name");
  EXPECT_EQ(ui.EdModel->placeholderText(), "File name of the model");
  EXPECT_EQ(ui.EdSVMfile->toolTip(), "Choose an input file in SVM format.");
  EXPECT_TRUE(ui.Edw->toolTip().contains("manifold.  The default"));
  EXPECT_FALSE(ui.MLog->toPlainText().isEmpty());
}

// Everything a click could change: texts, ticks, enabled and shown states.
QStringList WindowState(QWidget& w) {
  QStringList state;
  for (QWidget* c : w.findChildren<QWidget*>()) {
    QString line = c->objectName() + (c->isEnabled() ? " on" : " off") +
                   (c->isHidden() ? " hidden " : " shown ") + c->property("text").toString();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) line += b->isChecked() ? " ticked" : "";
    state << line;
  }
  return state;
}

void LeftClick(QWidget* target) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

TEST(TrainWindow, ClicksOnTheRadioGroupAndTheTraitsLabelDoNothing) {
  FakeDesktop desk;
  TFLoomtrain w(desk.Get());
  w.show();
  const QMetaObject* meta = w.metaObject();
  EXPECT_GE(meta->indexOfSlot("RGTrainUseClick()"), 0);
  EXPECT_GE(meta->indexOfSlot("LblmClick()"), 0);
  const QStringList before = WindowState(w);
  w.RGTrainUseClick();
  w.LblmClick();
  LeftClick(w.ui().Lblm);
  LeftClick(w.ui().RGTrainUse);
  EXPECT_EQ(WindowState(w), before);
  EXPECT_TRUE(desk.messages.empty());
  // The group's own buttons still switch the mode.
  w.ui().RBUse->click();
  EXPECT_TRUE(w.ui().CBSaveInfo->isEnabled());
}

TEST(TrainWindow, ModeSwitch) {
  FakeDesktop desk;
  TFLoomtrain w(desk.Get());
  w.show();
  auto& ui = w.ui();
  ui.EdModel->setText("x.xml");
  ui.RBUse->setChecked(true);
  EXPECT_TRUE(ui.CBSaveInfo->isEnabled());
  EXPECT_TRUE(ui.EdModel->isEnabled());
  EXPECT_TRUE(ui.BtModel->isEnabled());
  EXPECT_TRUE(ui.EdModel->text().isEmpty());
  for (QWidget* h : {static_cast<QWidget*>(ui.Edk), static_cast<QWidget*>(ui.CBPreprocess),
                     static_cast<QWidget*>(ui.LblConv), static_cast<QWidget*>(ui.EdConv)})
    EXPECT_FALSE(h->isVisible());
  ui.CBSaveInfo->setChecked(true);
  ui.EdModel->setText("x.xml");
  ui.RBTrain->setChecked(true);
  EXPECT_FALSE(ui.CBSaveInfo->isEnabled());
  EXPECT_TRUE(ui.CBSaveInfo->isChecked());  // the tick stays
  EXPECT_TRUE(ui.EdModel->text().isEmpty());
  EXPECT_TRUE(ui.Edk->isVisible());
  EXPECT_TRUE(w.Form().SaveInfo);
}

TEST(TrainWindow, FileDialogs) {
  FakeDesktop desk;
  TFLoomtrain w(desk.Get());
  auto& ui = w.ui();
  desk.next_file = "/d/set1.svm";
  ui.BtSVMfile->click();
  EXPECT_EQ(ui.EdSVMfile->text(), "/d/set1.svm");
  EXPECT_EQ(ui.EdOut->text(), "/d/set1");
  EXPECT_EQ(desk.dialog_titles.back(), "Ouvrir un fichier SVM existant");
  // A cancelled dialog changes no edit.
  desk.next_file.reset();
  ui.EdSVMfile->clear();
  ui.BtSVMfile->click();
  EXPECT_EQ(ui.EdOut->text(), "/d/set1");
  desk.next_dir = "/d/out";
  ui.BtOut->click();
  EXPECT_EQ(ui.EdOut->text(), "/d/out");
  EXPECT_EQ(desk.dialog_titles.back(), "Choisir un nom de base");
  ui.RBUse->setChecked(true);
  desk.next_file = "/d/m.xml";
  ui.BtModel->click();
  EXPECT_EQ(ui.EdModel->text(), "/d/m.xml");
  EXPECT_EQ(desk.dialog_titles.back(), "Choisir un fichier XML");
}

TEST(TrainWindow, BadInputShowsTheMessageOnly) {
  FakeDesktop desk;
  int runs = 0;
  TFLoomtrain w(desk.Get(), Counting(&runs));
  auto& ui = w.ui();
  const QString before = ui.MLog->toPlainText();
  ui.EdSVMfile->setText("/d/a.svm");
  ui.EdOut->setText("/d/a");
  ui.CBPreprocess->setCurrentIndex(1);
  ui.Edm->setText("abc");
  ui.BtOK->click();
  w.WaitForRun();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], "ERROR: invalid input.");
  EXPECT_EQ(ui.MLog->toPlainText(), before);
  EXPECT_EQ(runs, 0);
}

TEST(TrainWindow, UntouchedPreprocessingIsRefusedAndTheWindowStays) {
  FakeDesktop desk;
  int runs = 0;
  TFLoomtrain w(desk.Get(), Counting(&runs));
  auto& ui = w.ui();
  ui.EdSVMfile->setText("/d/a.svm");
  ui.EdOut->setText("/d/a");
  ui.BtOK->click();
  w.WaitForRun();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], "ERROR: unsupported value for the preprocess option: -1");
  EXPECT_EQ(desk.ended, -1);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(ui.BtOK->isEnabled());
  ui.CBPreprocess->setCurrentIndex(0);
  ui.BtOK->click();
  w.WaitForRun();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
}

TEST(TrainWindow, InputsAreDisabledDuringARun) {
  FakeDesktop desk;
  // The run waits until the window has been looked at while it works.
  std::promise<void> looked;
  std::shared_future<void> released = looked.get_future().share();
  int runs = 0;
  RunProcedures p;
  p.Classic = [&](TRGtmOptions&, RunLog&) {
    ++runs;
    released.wait();
  };
  TFLoomtrain w(desk.Get(), p);
  FillRunInputs(w);
  w.show();
  w.BtOKClick();
  EXPECT_TRUE(w.Running());
  EXPECT_FALSE(w.ui().BtOK->isEnabled());
  EXPECT_FALSE(w.ui().EdSVMfile->isEnabled());
  w.BtOKClick();  // a second request during the first does nothing
  // Closing during the run asks first; answered No, the run goes on and the
  // window stays.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(desk.questions.size(), 1u);
  EXPECT_TRUE(w.isVisible());
  looked.set_value();
  w.WaitForRun();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(w.Running());
  EXPECT_TRUE(w.ui().BtOK->isEnabled());
  EXPECT_TRUE(w.isVisible());
}

TEST(TrainWindow, RunErrorsAreShownAndTheProgramGoesOn) {
  FakeDesktop desk;
  RunProcedures p;
  p.Classic = [](TRGtmOptions&, RunLog& log) {
    log.Add("WARNING: File x is deleted");
    throw Failure("Cannot open file /d/a.svm: No such file or directory");
  };
  TFLoomtrain w(desk.Get(), p);
  FillRunInputs(w);
  w.BtOKClick();
  w.WaitForRun();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_TRUE(desk.messages[0].contains("/d/a.svm"));
  EXPECT_EQ(desk.titles[0], "xLoomtrain");
  EXPECT_FALSE(w.ui().MLog->toPlainText().contains("successfully"));
  EXPECT_TRUE(w.ui().MLog->toPlainText().contains("WARNING: File x is deleted"));
  EXPECT_EQ(desk.ended, -1);
}

TEST(TrainWindow, AFatalSetUpErrorEndsTheProgramFromTheWindowsThread) {
  FakeDesktop desk;
  RunProcedures p;
  std::thread::id runThread;
  p.Classic = [&](TRGtmOptions&, RunLog& log) {
    runThread = std::this_thread::get_id();
    log.Add("ERROR Init: Non-convergence (inverse matrix)!");
    throw FatalSetupError("ERROR Init: Non-convergence (inverse matrix)!");
  };
  TFLoomtrain w(desk.Get(), p);
  FillRunInputs(w);
  w.BtOKClick();
  w.WaitForRun();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], "ERROR Init: Non-convergence (inverse matrix)!");
  EXPECT_EQ(desk.ended, 1);
  // The run worked elsewhere; the message box and the end came back here.
  EXPECT_NE(runThread, std::this_thread::get_id());
  EXPECT_EQ(desk.message_threads[0], std::this_thread::get_id());
  EXPECT_TRUE(w.ui().MLog->toPlainText().contains("Non-convergence"));
}

namespace {

// A run that goes on until it is stopped at one of its stop points, and
// gives up by itself after a long while, so that a stop that never comes
// fails the test instead of hanging it.
RunProcedures UntilStopped(std::atomic<int>* points) {
  RunProcedures p;
  p.Classic = [points](TRGtmOptions&, RunLog& log) {
    log.Add("working");
    for (int i = 0; i < 5000; ++i) {
      ++*points;
      StopPoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  return p;
}

// Runs the event loop until `done` holds (or a long while has passed).
template <class Done>
void ProcessUntil(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs the event loop for at least `ticks` intervals of the window's
// progress timer: a timer still going has fired by then, however busy the
// machine.
void ProcessForTicks(int ticks) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ticks * 200) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

const char* const kStopQuestion =
    "A run is in progress. Stop it and close xLoomtrain?\n"
    "Nothing of this run is written: the earlier results are kept.";
const char* const kWritingQuestion =
    "The run is writing its results and can no longer be stopped.\n"
    "Close xLoomtrain once they are written?";

// A run held at points of its own: Reach(k) holds it at point k until the
// test lets it go on with Pass(k). A point never reached or passed fails the
// test after a long while instead of hanging it.
class Points {
 public:
  void Reach(int k) {
    std::unique_lock<std::mutex> lock(m_);
    reached_ = k;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return passed_ >= k; });
  }
  void Pass(int k) {
    std::lock_guard<std::mutex> lock(m_);
    passed_ = k;
    changed_.notify_all();
  }
  bool Reached(int k) {
    std::lock_guard<std::mutex> lock(m_);
    return reached_ >= k;
  }
  // Without pumping the window's events.
  bool WaitReached(int k) {
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return reached_ >= k; });
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  int reached_ = 0, passed_ = 0;
};

}  // namespace

// Yes stops the run at its next stop point and closes the window without a
// message; Quit asks the same as the title bar's button, and once only.
TEST(TrainWindow, CloseDuringARunAnsweredYesStopsItAndCloses) {
  for (const bool byQuit : {false, true}) {
    SCOPED_TRACE(byQuit ? "Quit" : "close");
    FakeDesktop desk;
    desk.answer = true;
    std::atomic<int> points{0};
    TFLoomtrain w(desk.Get(), UntilStopped(&points));
    FillRunInputs(w);
    w.show();
    w.BtOKClick();
    ProcessUntil([&] { return points > 0; });
    if (byQuit)
      w.ui().BtQuit->click();
    else
      EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.close());  // a second close while the run stops asks nothing
    w.WaitForRun();
    EXPECT_EQ(desk.questions, std::vector<QString>{kStopQuestion});
    EXPECT_TRUE(desk.messages.empty()) << desk.messages[0].toStdString();
    EXPECT_EQ(desk.ended, -1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_LT(points, 5000);
    const QString log = w.ui().MLog->toPlainText();
    EXPECT_TRUE(log.endsWith("ERROR: run stopped by the user; nothing was written"))
        << log.right(200).toStdString();
    EXPECT_FALSE(log.contains("successfully"));
  }
}

namespace {

// Starts the run in the shown window and waits until it holds at point 1.
void StartHeldAtFirstPoint(TFLoomtrain& w, Points& points) {
  FillRunInputs(w);
  w.show();
  w.BtOKClick();
  ProcessUntil([&] { return points.Reached(1); });
  ASSERT_TRUE(points.Reached(1));
}

// A run held at point 1 before its last stop point and at point 2 after it,
// while it writes its results.
RunProcedures HeldAroundTheLastStopPoint(Points& points) {
  RunProcedures p;
  p.Classic = [&points](TRGtmOptions&, RunLog&) {
    points.Reach(1);
    StopPoint();
    EndStopPoints();
    points.Reach(2);
  };
  return p;
}

}  // namespace

// The run may end while the question is open: the question then goes, and
// the window closes as the user asked, after the message of a failed run.
// An answer that comes after the question went changes nothing.
TEST(TrainWindow, ARunThatEndsWhileTheQuestionIsOpenTakesItBackAndCloses) {
  struct Case {
    const char* what;
    bool fails;
    std::optional<bool> late;  // answer to the question after it went
  } cases[] = {{"finished", false, std::nullopt},
               {"finished, a late Yes", false, true},
               {"finished, a late No", false, false},
               {"failed", true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDesktop desk;
    desk.answer.reset();
    Points points;
    RunProcedures p;
    p.Classic = [&points, fails = c.fails](TRGtmOptions&, RunLog&) {
      points.Reach(1);
      if (fails) throw Failure("ERROR: File /d/a.svm does not exist");
    };
    TFLoomtrain w(desk.Get(), p);
    StartHeldAtFirstPoint(w, points);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(desk.questions, std::vector<QString>{kStopQuestion});
    const std::function<void(bool)> answer = desk.open;
    ASSERT_TRUE(answer);
    points.Pass(1);
    w.WaitForRun();
    EXPECT_EQ(desk.takenBack, 1);
    EXPECT_FALSE(w.isVisible());
    const QString log = w.ui().MLog->toPlainText();
    if (c.fails) {
      EXPECT_EQ(desk.messages, std::vector<QString>{"ERROR: File /d/a.svm does not exist"});
      EXPECT_FALSE(log.contains("successfully"));
    } else {
      EXPECT_TRUE(desk.messages.empty()) << desk.messages[0].toStdString();
      EXPECT_TRUE(log.endsWith("***All calculations finished successfully!***"));
    }
    if (c.late) answer(*c.late);
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(desk.questions.size(), 1u);
    EXPECT_EQ(desk.ended, -1);
  }
}

// Once the run has passed its last stop point, closing asks whether to close
// once the results are written: Yes closes then, No keeps the window; the
// run goes to its end either way.
TEST(TrainWindow, AQuestionDuringTheWritingSaysSoAndClosesOnceWritten) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    FakeDesktop desk;
    desk.answer = yes;
    Points points;
    RunProcedures p;
    p.Classic = [&points](TRGtmOptions&, RunLog& log) {
      EndStopPoints();
      points.Reach(1);
      log.Add("WARNING: File /d/aR.svm is deleted");
    };
    TFLoomtrain w(desk.Get(), p);
    StartHeldAtFirstPoint(w, points);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(desk.questions, std::vector<QString>{kWritingQuestion});
    EXPECT_TRUE(w.isVisible());  // not before the results are written
    if (yes) {
      EXPECT_FALSE(w.close());  // the close is under way: nothing more is asked
      EXPECT_EQ(desk.questions.size(), 1u);
    }
    points.Pass(1);
    w.WaitForRun();
    EXPECT_EQ(w.isVisible(), !yes);
    EXPECT_TRUE(
        w.ui().MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
    EXPECT_TRUE(desk.messages.empty());
  }
}

namespace {

// The question box on screen, if any.
QMessageBox* ActiveQuestion() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// A run held at point 1, then let go to its last stop point, and held at
// point 2 once past it, while it would write; it says when it is about to
// pass the last stop point and whether it stopped there.
struct HeldAtTheLastStopPoint {
  Points points;
  std::atomic<bool> atTheLast{false}, stopped{false};
  RunProcedures Procedures() {
    RunProcedures p;
    p.Classic = [this](TRGtmOptions&, RunLog&) {
      points.Reach(1);
      StopPoint();
      atTheLast = true;
      try {
        EndStopPoints();
      } catch (const RunStopped&) {
        stopped = true;
        throw;
      }
      points.Reach(2);
    };
    return p;
  }
};

// Lets the run go on when a check fails, before the window waits for it.
struct LetGo {
  Points& points;
  int last;
  ~LetGo() { points.Pass(last); }
};

}  // namespace

// While the question on a stop is open the run goes on, but not past its last
// stop point: it waits there, and the question on screen stays as it was,
// the window ticking meanwhile; Yes stops the run with nothing written and
// closes the window, No lets the run write and keeps it. Answered through
// the injected desktop and with the buttons of the real box.
TEST(TrainWindow, TheRunWaitsAtItsLastStopPointForTheAnswer) {
  for (const bool real : {false, true}) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(real ? "the real box, " : "") + (yes ? "Yes" : "No"));
      FakeDesktop desk;
      desk.answer.reset();
      TrainWindowDesktop d = desk.Get();
      if (real) d.Ask = TrainWindowDesktop::Real().Ask;
      HeldAtTheLastStopPoint run;
      TFLoomtrain w(d, run.Procedures());
      const LetGo letGo{run.points, 2};
      StartHeldAtFirstPoint(w, run.points);
      EXPECT_FALSE(w.close());
      QPointer<QMessageBox> box;
      // The question on screen: the one asked first, and nothing since.
      const auto asked = [&] {
        if (!real)
          return desk.questions == std::vector<QString>{kStopQuestion} && desk.takenBack == 0;
        return box && ActiveQuestion() == box.data() && box->text() == kStopQuestion;
      };
      if (real) {
        ProcessUntil([&] { return ActiveQuestion() != nullptr; });
        box = ActiveQuestion();
      }
      ASSERT_TRUE(asked());
      run.points.Pass(1);
      ProcessUntil([&] { return run.atTheLast.load(); });
      ASSERT_TRUE(run.atTheLast);
      ProcessForTicks(3);
      EXPECT_FALSE(run.points.Reached(2)) << "the run went on to write";
      ASSERT_TRUE(asked()) << "another question took its place";
      if (real) {
        QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        ASSERT_NE(button, nullptr);
        button->click();
      } else {
        const std::function<void(bool)> answer = desk.open;
        ASSERT_TRUE(answer);
        answer(yes);
      }
      run.points.Pass(2);  // a run that should not write goes on at once if it does
      if (!yes) {
        ProcessUntil([&] { return run.points.Reached(2); });
        ASSERT_TRUE(run.points.Reached(2)) << "the run still waits";
      }
      w.WaitForRun();
      ProcessUntil([&] { return ActiveQuestion() == nullptr; });
      EXPECT_EQ(ActiveQuestion(), nullptr);
      EXPECT_EQ(run.stopped, yes);
      EXPECT_EQ(w.isVisible(), !yes);
      EXPECT_EQ(desk.questions.size(), real ? 0u : 1u);
      EXPECT_TRUE(desk.messages.empty()) << desk.messages[0].toStdString();
      const QString log = w.ui().MLog->toPlainText();
      EXPECT_TRUE(log.endsWith(yes ? "ERROR: run stopped by the user; nothing was written"
                                   : "***All calculations finished successfully!***"))
          << log.right(200).toStdString();
    }
  }
}

// A window that goes while its question on a stop is open (the program
// ends) does not wait for an answer that never comes: the held run stops
// there, with nothing written.
TEST(TrainWindow, AWindowThatGoesWithTheQuestionOpenStopsTheHeldRun) {
  FakeDesktop desk;
  desk.answer.reset();
  HeldAtTheLastStopPoint run;
  // Going would otherwise wait for ever: the test ends the process instead.
  struct Watchdog {
    std::promise<void> gone;
    std::thread thread{[done = gone.get_future()]() mutable {
      if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        std::fprintf(stderr, "the window never went\n");
        std::abort();
      }
    }};
    ~Watchdog() {
      gone.set_value();
      thread.join();
    }
  };
  {
    const Watchdog watchdog;
    auto w = std::make_unique<TFLoomtrain>(desk.Get(), run.Procedures());
    const LetGo letGo{run.points, 2};
    StartHeldAtFirstPoint(*w, run.points);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(desk.questions, std::vector<QString>{kStopQuestion});
    run.points.Pass(1);
    ProcessUntil([&] { return run.atTheLast.load(); });
    run.points.Pass(2);  // only a run that went on to write would go further
    w.reset();
  }
  EXPECT_TRUE(run.stopped);
  EXPECT_FALSE(run.points.Reached(2));
}

// The real question box: No is its default, so that a stray Enter lets a
// long run go on; a question the run's end makes untrue goes away.
TEST(TrainWindow, TheRealQuestionKeepsTheRunOnEnter) {
  FakeDesktop desk;
  TrainWindowDesktop d = desk.Get();
  d.Ask = TrainWindowDesktop::Real().Ask;
  Points points;
  std::atomic<bool> stopped{false};
  RunProcedures p;
  p.Classic = [&](TRGtmOptions&, RunLog&) {
    try {
      points.Reach(1);
      StopPoint();
    } catch (const RunStopped&) {
      stopped = true;
      throw;
    }
    points.Reach(2);
  };
  TFLoomtrain w(d, p);
  StartHeldAtFirstPoint(w, points);
  const auto question = ActiveQuestion;
  EXPECT_FALSE(w.close());
  ProcessUntil([&] { return question() != nullptr; });
  QMessageBox* box = question();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), kStopQuestion);
  EXPECT_EQ(box->windowTitle(), "xLoomtrain");
  ASSERT_NE(box->button(QMessageBox::No), nullptr);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  ProcessUntil([&] { return question() == nullptr; });
  EXPECT_EQ(question(), nullptr);
  points.Pass(1);
  ProcessUntil([&] { return points.Reached(2); });
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(w.isVisible());
  // Asked again, and left open until the run ends.
  EXPECT_FALSE(w.close());
  ProcessUntil([&] { return question() != nullptr; });
  ASSERT_NE(question(), nullptr);
  points.Pass(2);
  w.WaitForRun();
  ProcessUntil([&] { return question() == nullptr; });
  EXPECT_EQ(question(), nullptr);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(desk.messages.empty());
}

// Outside the log the window shows the step under way, as the run reports
// it, and nothing once the run has ended.
TEST(TrainWindow, TheStepUnderWayIsShownBesideTheButtons) {
  struct Case {
    RunStep step;
    long count;
    const char* text;
    bool busy;
  } cases[] = {
      {RunStep::Starting, 0, "Starting the run", true},
      {RunStep::Reading, 1, "Reading the data, line 1", true},
      {RunStep::Reading, 12288, "Reading the data, line 12288", true},
      {RunStep::SettingUp, 0, "Setting the map up", true},
      {RunStep::PrincipalAxes, 37, "Principal axes, pass 37", true},
      {RunStep::Responsibilities, 0, "Computing the responsibilities", true},
      {RunStep::Iterating, 1, "Iteration 1 of at most 50", false},
      {RunStep::Iterating, 3, "Iteration 3 of at most 50", false},
      {RunStep::Iterating, 50, "Iteration 50 of at most 50", false},
      {RunStep::Projecting, 0, "Projecting the data", true},
  };
  const int n = static_cast<int>(std::size(cases));
  FakeDesktop desk;
  Points points;
  RunProcedures p;
  p.Classic = [&](TRGtmOptions&, RunLog&) {
    for (int k = 1; k <= n; ++k) {
      if (cases[k - 1].step != RunStep::Starting)
        ReportProgress(cases[k - 1].step, cases[k - 1].count);
      points.Reach(k);
    }
    EndStopPoints();
    points.Reach(n + 1);
  };
  TFLoomtrain w(desk.Get(), p);
  auto& ui = w.ui();
  FillRunInputs(w);
  ui.Edn->setText("50");
  w.show();
  EXPECT_FALSE(ui.LblProgress->isVisible());
  EXPECT_FALSE(ui.PBProgress->isVisible());
  w.BtOKClick();
  for (int k = 1; k <= n; ++k) {
    const Case& c = cases[k - 1];
    SCOPED_TRACE(c.text);
    ProcessUntil([&] { return points.Reached(k) && ui.LblProgress->text() == c.text; });
    EXPECT_EQ(ui.LblProgress->text(), c.text);
    EXPECT_TRUE(ui.LblProgress->isVisible());
    EXPECT_TRUE(ui.PBProgress->isVisible());
    if (c.busy) {
      EXPECT_EQ(ui.PBProgress->maximum(), 0);
    } else {
      EXPECT_EQ(ui.PBProgress->maximum(), 50);
      EXPECT_EQ(ui.PBProgress->value(), c.count - 1);  // the iterations done
    }
    points.Pass(k);
  }
  ProcessUntil([&] { return points.Reached(n + 1) && ui.LblProgress->text() == "Writing the results"; });
  EXPECT_EQ(ui.LblProgress->text(), "Writing the results");
  EXPECT_EQ(ui.PBProgress->maximum(), 0);
  points.Pass(n + 1);
  w.WaitForRun();
  // Gone, and gone for good: nothing comes back at the ticks after the end.
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "ticks after the end" : "at the end");
    if (later) ProcessForTicks(3);
    EXPECT_FALSE(ui.LblProgress->isVisible());
    EXPECT_FALSE(ui.PBProgress->isVisible());
    EXPECT_TRUE(ui.LblProgress->text().isEmpty()) << ui.LblProgress->text().toStdString();
  }
  EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
}

// One iteration of a large map lasts seconds, the same iteration all along:
// the bar shows the run at work each time it has come further (passed a
// stop point), and stands while the run stands.
TEST(TrainWindow, TheBarMovesWithTheRunThroughAnIteration) {
  constexpr int stopPoints = 4;
  FakeDesktop desk;
  Points points;
  RunProcedures p;
  p.Classic = [&](TRGtmOptions&, RunLog&) {
    ReportProgress(RunStep::Iterating, 2);
    points.Reach(1);
    for (int k = 1; k <= stopPoints; ++k) {
      StopPoint();
      points.Reach(k + 1);
    }
  };
  TFLoomtrain w(desk.Get(), p);
  const LetGo letGo{points, stopPoints + 1};
  auto& ui = w.ui();
  FillRunInputs(w);
  ui.Edn->setText("10");
  w.show();
  const auto bar = [&] { return ui.PBProgress->grab().toImage(); };
  w.BtOKClick();
  ProcessUntil([&] { return points.Reached(1) && ui.LblProgress->text() == "Iteration 2 of at most 10"; });
  ASSERT_EQ(ui.LblProgress->text(), "Iteration 2 of at most 10");
  QImage last = bar();
  for (int k = 1; k <= stopPoints; ++k) {
    SCOPED_TRACE(k);
    // Standing: ticks go by and the picture stays.
    ProcessForTicks(2);
    ASSERT_EQ(bar(), last);
    points.Pass(k);
    ProcessUntil([&] { return points.Reached(k + 1) && bar() != last; });
    const QImage now = bar();
    ASSERT_NE(now, last);
    EXPECT_EQ(ui.LblProgress->text(), "Iteration 2 of at most 10");
    last = now;
  }
  points.Pass(stopPoints + 1);
  w.WaitForRun();
  EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
}

// The question for the writing, left open, is the one question until the
// results are written; then it goes and the window closes.
TEST(TrainWindow, TheWritingQuestionLeftOpenIsAskedOnce) {
  FakeDesktop desk;
  desk.answer.reset();
  Points points;
  TFLoomtrain w(desk.Get(), HeldAroundTheLastStopPoint(points));
  StartHeldAtFirstPoint(w, points);
  points.Pass(1);
  ProcessUntil([&] { return points.Reached(2); });
  EXPECT_FALSE(w.close());
  const std::vector<QString> asked = desk.questions;
  EXPECT_EQ(asked, std::vector<QString>{kWritingQuestion});
  ProcessForTicks(5);
  EXPECT_EQ(desk.questions, asked);
  EXPECT_EQ(desk.takenBack, 0);
  points.Pass(2);
  w.WaitForRun();
  EXPECT_EQ(desk.questions, asked);
  EXPECT_EQ(desk.takenBack, 1);
  EXPECT_FALSE(desk.open);
  EXPECT_FALSE(w.isVisible());
}

namespace {

// The columns of `picture` that differ from `plain`: [first, last], or
// (-1, -1) when none does.
std::pair<int, int> ChangedColumns(const QImage& picture, const QImage& plain) {
  int first = -1, last = -1;
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixel(x, y) != plain.pixel(x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

}  // namespace

// The marker of the bar: none at notch 0, where the bar is the style's own;
// from notch 1 on, a marker of one width wholly inside the bar that goes one
// step at each notch, to the far end and back from there, to and fro.
TEST(RunProgressBarMarker, GoesToAndFroOneStepAtANotch) {
  RunProgressBar bar;
  QProgressBar plain;
  for (QProgressBar* b : {static_cast<QProgressBar*>(&bar), &plain}) {
    b->resize(300, 24);
    b->setRange(0, 10);  // a bar that counts: the picture stands still
    b->setValue(3);
  }
  const QImage without = plain.grab().toImage();
  bar.SetNotch(0);
  ASSERT_EQ(bar.grab().toImage(), without);
  std::vector<int> lefts;
  int width = 0;
  for (int notch = 1; notch <= 200; ++notch) {
    SCOPED_TRACE(notch);
    bar.SetNotch(notch);
    const auto [first, last] = ChangedColumns(bar.grab().toImage(), without);
    ASSERT_GE(first, 1) << "no marker, or one cut at the bar's left end";
    ASSERT_LT(last, bar.width() - 1) << "a marker cut at the bar's right end";
    if (notch == 1) width = last - first + 1;
    ASSERT_EQ(last - first + 1, width);
    if (!lefts.empty()) {
      const int step = std::abs(first - lefts.back());
      ASSERT_GE(step, 1) << "the marker stood";
      ASSERT_LE(step, 12) << "the marker jumped";
    }
    lefts.push_back(first);
  }
  // It went from the left end to the right and came back, more than once.
  const auto [lo, hi] = std::minmax_element(lefts.begin(), lefts.end());
  EXPECT_GT(*hi - *lo, bar.width() / 2);
  int turns = 0;
  for (size_t i = 2; i < lefts.size(); ++i)
    turns += (lefts[i] - lefts[i - 1] > 0) != (lefts[i - 1] - lefts[i - 2] > 0);
  EXPECT_GE(turns, 3);
  // Back at notch 0 the marker goes.
  bar.SetNotch(0);
  EXPECT_EQ(bar.grab().toImage(), without);
}

// Through an iteration the marker moves a notch at each tick that finds the
// run's heartbeat moved; the next iteration starts it again from notch 0,
// hidden until its first beat; a step that is not an iteration (the
// reading) moves no marker whatever its beats.
TEST(TrainWindow, TheMarkerCountsTheBeatsOfOneIterationOnly) {
  struct Stage {
    const char* what;
    std::function<void()> act;
    int notch;
  } stages[] = {
      {"reading", [] { ReportProgress(RunStep::Reading, 1); }, 0},
      {"a beat of the reading", [] { StopPoint(); }, 0},
      {"iteration 2", [] { ReportProgress(RunStep::Iterating, 2); }, 0},
      {"its first beat", [] { StopPoint(); }, 1},
      {"its second beat", [] { Heartbeat(); }, 2},
      {"iteration 3", [] { ReportProgress(RunStep::Iterating, 3); }, 0},
      {"its first beat", [] { StopPoint(); }, 1},
  };
  const int n = static_cast<int>(std::size(stages));
  FakeDesktop desk;
  Points points;
  RunProcedures p;
  p.Classic = [&](TRGtmOptions&, RunLog&) {
    for (int k = 1; k <= n; ++k) {
      stages[k - 1].act();
      points.Reach(k);
    }
  };
  TFLoomtrain w(desk.Get(), p);
  const LetGo letGo{points, n};
  auto& ui = w.ui();
  FillRunInputs(w);
  ui.Edn->setText("10");
  w.show();
  w.BtOKClick();
  for (int k = 1; k <= n; ++k) {
    SCOPED_TRACE(stages[k - 1].what);
    ProcessUntil([&] { return points.Reached(k); });
    ASSERT_TRUE(points.Reached(k));
    // Ticks enough for the window to have seen this stage.
    ProcessForTicks(2);
    EXPECT_EQ(ui.PBProgress->Notch(), stages[k - 1].notch);
    points.Pass(k);
  }
  w.WaitForRun();
  EXPECT_TRUE(ui.MLog->toPlainText().endsWith("***All calculations finished successfully!***"));
}
