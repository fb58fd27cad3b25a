#pragma once
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "runstop.h"
#include "trainrequest.h"

namespace Ui {
class TFLoomtrain;
}

// What the window asks of the desktop: file dialogs, message boxes and ending
// the program. Tests replace them so that nothing modal ever waits.
struct TrainWindowDesktop {
  std::function<std::optional<QString>(QWidget*, const QString& title, const QString& filter)>
      OpenFile;
  std::function<std::optional<QString>(QWidget*, const QString& title)> ChooseDirectory;
  // Every error dialog is titled with the program's name.
  std::function<void(QWidget*, const QString& title, const QString& text)> ShowMessage;
  // A question with Yes and No that stays open while the window goes on
  // (the run it is about may end meanwhile): `answer` gets true for Yes. The
  // function returned takes the question back unanswered.
  std::function<std::function<void()>(QWidget*, const QString& title, const QString& text,
                                      std::function<void(bool yes)> answer)>
      Ask;
  std::function<void(int status)> EndProgram;
  static TrainWindowDesktop Real();
};

class TFLoomtrain : public QWidget {
  Q_OBJECT
 public:
  explicit TFLoomtrain(TrainWindowDesktop desktop = TrainWindowDesktop::Real(),
                       suite::RunProcedures procs = suite::DefaultRunProcedures(),
                       QWidget* parent = nullptr);
  ~TFLoomtrain() override;

  Ui::TFLoomtrain& ui() { return *ui_; }
  bool Running() const { return running_; }
  // Runs the event loop until the current run has ended (at once when none
  // runs); for callers that need the run's outcome before going on.
  void WaitForRun();
  // The form's contents as the run request reads them.
  suite::TrainForm Form() const;

 public slots:
  void BtOKClick();
  void BtQuitClick();
  void BtSVMfileClick();
  void BtOutClick();
  void BtModelClick();
  void RGTrainUseSelectionChanged();
  void RGTrainUseClick();
  void LblmClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetInputsEnabled(bool enabled);
  // Back in the window's thread once the worker has finished.
  void RunEnded(std::exception_ptr error, suite::RequestResult result);
  // The question on closing during a run, in the words that are true now.
  void AskToClose();
  void CloseAnswered(int asked, bool writing, bool yes);
  void TakeBackQuestion();
  // Shows the step under way from the run's reports.
  void ShowProgress();
  void ClearProgress();
  std::unique_ptr<Ui::TFLoomtrain> ui_;
  TrainWindowDesktop desktop_;
  suite::RunProcedures procs_;
  bool running_ = false;
  int asked_ = 0;      // the open question on closing (0: none)
  int questions_ = 0;  // questions asked so far, to know a late answer
  std::function<void()> takeBack_;
  bool closePending_ = false;  // the window closes once the run has ended
  int iterations_ = 1;         // at most, in the current run
  QTimer progressTimer_;
  suite::RunProgress shown_;  // the run's report at the last tick
  std::uint32_t beats_ = 0;   // and its heartbeat then
  bool followLog_ = true;  // the log's view stays on its newest line
  // The run works on its own thread so that the window stays live.
  std::thread worker_;
  std::shared_ptr<suite::RunStop> stop_;  // the current run's
};
