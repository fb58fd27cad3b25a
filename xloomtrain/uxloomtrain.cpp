#include "uxloomtrain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "errors.h"
#include "numtext.h"
#include "textfiles.h"
#include "ui_uxloomtrain.h"

namespace {

const char* const kProgramName = "xLoomtrain";
const char* const kStopQuestion =
    "A run is in progress. Stop it and close xLoomtrain?\n"
    "Nothing of this run is written: the earlier results are kept.";
const char* const kWritingQuestion =
    "The run is writing its results and can no longer be stopped.\n"
    "Close xLoomtrain once they are written?";
// Often enough to look alive, seldom enough to cost the run nothing.
constexpr int kProgressMilliseconds = 200;

// The memo as run log, written from the run's thread: each line is queued to
// the window's thread, which appends the lines in the order they were written
// and repaints between them, so the run never needs to pump.
class MemoLog : public suite::RunLog {
 public:
  explicit MemoLog(QPlainTextEdit* memo) : memo_(memo) {}
  void Add(const std::string& line) override {
    QMetaObject::invokeMethod(
        memo_, [memo = memo_, text = QString::fromStdString(line)] { memo->appendPlainText(text); },
        Qt::QueuedConnection);
  }
  void Pump() override {}

 private:
  QPlainTextEdit* memo_;
};

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

TrainWindowDesktop TrainWindowDesktop::Real() {
  TrainWindowDesktop d;
  d.OpenFile = [](QWidget* parent, const QString& title,
                  const QString& filter) -> std::optional<QString> {
    const QString f = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (f.isEmpty()) return std::nullopt;
    return f;
  };
  d.ChooseDirectory = [](QWidget* parent, const QString& title) -> std::optional<QString> {
    const QString f = QFileDialog::getExistingDirectory(parent, title);
    if (f.isEmpty()) return std::nullopt;
    return f;
  };
  d.ShowMessage = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
  };
  d.Ask = [](QWidget* parent, const QString& title, const QString& text,
              std::function<void(bool)> answer) -> std::function<void()> {
    auto* box = new QMessageBox(QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default: a stray Enter does not throw away a long run.
    box->setDefaultButton(QMessageBox::No);
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) {
      box->deleteLater();
      answer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
    return [held = QPointer<QMessageBox>(box)] {
      if (!held) return;
      held->disconnect();
      held->hide();
      held->deleteLater();
    };
  };
  d.EndProgram = [](int status) { QCoreApplication::exit(status); };
  return d;
}

TFLoomtrain::TFLoomtrain(TrainWindowDesktop desktop, suite::RunProcedures procs, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TFLoomtrain>()),
      desktop_(std::move(desktop)),
      procs_(std::move(procs)) {
  ui_->setupUi(this);
  ui_->Edk->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[-+]?[0-9]*"), ui_->Edk));
  connect(ui_->BtOK, &QPushButton::clicked, this, &TFLoomtrain::BtOKClick);
  connect(ui_->BtQuit, &QPushButton::clicked, this, &TFLoomtrain::BtQuitClick);
  connect(ui_->BtSVMfile, &QPushButton::clicked, this, &TFLoomtrain::BtSVMfileClick);
  connect(ui_->BtOut, &QPushButton::clicked, this, &TFLoomtrain::BtOutClick);
  connect(ui_->BtModel, &QPushButton::clicked, this, &TFLoomtrain::BtModelClick);
  connect(ui_->RBUse, &QRadioButton::toggled, this, &TFLoomtrain::RGTrainUseSelectionChanged);
  // A group box and a label send no click signal: their clicks reach the
  // handlers through the window's event filter.
  for (QWidget* w : {static_cast<QWidget*>(ui_->RGTrainUse), static_cast<QWidget*>(ui_->RBTrain),
                     static_cast<QWidget*>(ui_->RBUse), static_cast<QWidget*>(ui_->Lblm)})
    w->installEventFilter(this);
  // The memo follows new lines only while its view is at the bottom; hiding
  // or showing the parameter controls changes its height and would leave the
  // view behind, above the lines a run is writing. Following stops when the
  // user scrolls up and starts again at the bottom.
  QScrollBar* bar = ui_->MLog->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { followLog_ = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (followLog_) bar->setValue(maximum);
  });
  progressTimer_.setInterval(kProgressMilliseconds);
  connect(&progressTimer_, &QTimer::timeout, this, &TFLoomtrain::ShowProgress);
  ui_->MLog->appendPlainText(
      "Welcome to xLoomtrain.\n"
      "Train a Generative Topographic Map on an SVM file, or apply a saved map to one.\n"
      "Choose the input file, the output base name and the parameters, then press OK.\n\n");
}

TFLoomtrain::~TFLoomtrain() {
  // A run held for the question on a stop would wait for an answer that
  // never comes: the window goes, so it stops, and the earlier results stay.
  if (stop_ && stop_->Held()) stop_->Request();
  // The run reads the window's procedures and writes to its memo.
  if (worker_.joinable()) worker_.join();
}

void TFLoomtrain::WaitForRun() {
  while (running_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

suite::TrainForm TFLoomtrain::Form() const {
  suite::TrainForm f;
  f.TrainUse = ui_->RBUse->isChecked() ? 1 : 0;
  f.SaveInfo = ui_->CBSaveInfo->isChecked();
  f.SVMFile = Text(ui_->EdSVMfile);
  f.Out = Text(ui_->EdOut);
  f.Model = Text(ui_->EdModel);
  f.K = Text(ui_->Edk);
  f.M = Text(ui_->Edm);
  f.Width = Text(ui_->Edw);
  f.Regularization = Text(ui_->Edl);
  f.NIter = Text(ui_->Edn);
  f.Conv = Text(ui_->EdConv);
  f.Preprocess = ui_->CBPreprocess->currentIndex();
  return f;
}

void TFLoomtrain::SetInputsEnabled(bool enabled) {
  const bool use = ui_->RBUse->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{
           ui_->BtOK, ui_->RGTrainUse, ui_->EdSVMfile, ui_->BtSVMfile, ui_->EdOut, ui_->BtOut,
           ui_->Edk, ui_->Edm, ui_->Edw, ui_->Edl, ui_->Edn, ui_->EdConv, ui_->CBPreprocess})
    w->setEnabled(enabled);
  for (QWidget* w : std::initializer_list<QWidget*>{ui_->CBSaveInfo, ui_->EdModel, ui_->LblModel,
                                                     ui_->BtModel})
    w->setEnabled(enabled && use);
}

void TFLoomtrain::BtOKClick() {
  if (running_) return;  // a second run never starts inside the first
  running_ = true;
  SetInputsEnabled(false);
  // The run is shown from its first line, wherever the user had scrolled.
  followLog_ = true;
  ui_->MLog->verticalScrollBar()->setValue(ui_->MLog->verticalScrollBar()->maximum());
  stop_ = std::make_shared<suite::RunStop>();
  int32_t most = 1;
  iterations_ = suite::TryParseInt(Text(ui_->Edn), most) && most > 1 ? most : 1;
  shown_ = {};
  ShowProgress();
  progressTimer_.start();
  worker_ = std::thread([this, form = Form(), memo = ui_->MLog, stop = stop_] {
    const suite::StopPointsOf stops(*stop);
    MemoLog log(memo);
    std::exception_ptr error;
    suite::RequestResult result;
    try {
      result = suite::RunTrainRequest(form, log, procs_);
    } catch (...) {
      error = std::current_exception();
    }
    // Queued after the run's last log line, so the memo is complete by then.
    QMetaObject::invokeMethod(
        this, [this, error, result] { RunEnded(error, result); }, Qt::QueuedConnection);
  });
}

void TFLoomtrain::RunEnded(std::exception_ptr error, suite::RequestResult result) {
  worker_.join();
  progressTimer_.stop();
  ClearProgress();
  // A question about a run that has ended is no longer true: it goes, and
  // the close that raised it stands.
  if (asked_ != 0) {
    TakeBackQuestion();
    closePending_ = true;
  }
  // Message boxes and the end of the program belong to the window's thread.
  try {
    if (error) std::rethrow_exception(error);
    if (result.Outcome != suite::RequestOutcome::Finished)
      desktop_.ShowMessage(this, kProgramName, QString::fromStdString(result.Message));
  } catch (const suite::RunStopped&) {
    // The user asked for it on closing: the window goes without a word.
  } catch (const suite::FatalSetupError& e) {
    desktop_.ShowMessage(this, kProgramName, QString::fromStdString(e.what()));
    running_ = false;
    desktop_.EndProgram(e.status());
    return;
  } catch (const std::exception& e) {
    desktop_.ShowMessage(this, kProgramName, QString::fromStdString(e.what()));
  }
  running_ = false;
  SetInputsEnabled(true);
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

void TFLoomtrain::BtQuitClick() { close(); }

void TFLoomtrain::closeEvent(QCloseEvent* event) {
  if (!running_) {
    event->accept();
    return;
  }
  // The window closes once the run has stopped, never in the middle of its
  // files.
  event->ignore();
  if (asked_ != 0 || closePending_) return;
  AskToClose();
}

void TFLoomtrain::AskToClose() {
  // The run goes on while the question is open, but not past its last stop
  // point: the answer is always to the question on screen.
  const bool writing = !stop_->Hold();
  const int asked = asked_ = ++questions_;
  std::function<void()> takeBack =
      desktop_.Ask(this, kProgramName, writing ? kWritingQuestion : kStopQuestion,
                   [this, asked, writing](bool yes) { CloseAnswered(asked, writing, yes); });
  // An answer given at once has closed the question already.
  if (asked_ == asked) takeBack_ = std::move(takeBack);
}

void TFLoomtrain::CloseAnswered(int asked, bool writing, bool yes) {
  if (asked != asked_) return;  // taken back meanwhile
  asked_ = 0;
  takeBack_ = nullptr;
  if (!writing) {
    // Held since the question was put, so a stop is still granted.
    if (yes)
      stop_->Request();
    else
      stop_->Release();
  }
  if (yes) closePending_ = true;
}

void TFLoomtrain::TakeBackQuestion() {
  asked_ = 0;
  if (std::function<void()> takeBack = std::exchange(takeBack_, nullptr)) takeBack();
}

void TFLoomtrain::ClearProgress() {
  ui_->PBProgress->SetNotch(0);
  ui_->PBProgress->hide();
  ui_->LblProgress->hide();
  ui_->LblProgress->clear();
}

void TFLoomtrain::ShowProgress() {
  RunProgressBar* bar = ui_->PBProgress;
  QLabel* label = ui_->LblProgress;
  using suite::RunStep;
  const suite::RunProgress now = stop_->Progress();
  const std::uint32_t beats = stop_->Beats();
  // An iteration of a large map takes seconds: its marker moves a notch at
  // each tick that finds the run further on (its heartbeat moved), and
  // starts again, hidden, with the next iteration.
  const bool sameIteration = now.step == RunStep::Iterating && shown_.step == now.step &&
                             shown_.count == now.count;
  bar->SetNotch(sameIteration ? bar->Notch() + (beats != beats_ ? 1 : 0) : 0);
  shown_ = now;
  beats_ = beats;
  const std::string count = suite::IntToStr(now.count);
  std::string text;
  switch (now.step) {
    case RunStep::Starting:
      text = "Starting the run";
      break;
    case RunStep::Reading:
      text = "Reading the data, line " + count;
      break;
    case RunStep::SettingUp:
      text = "Setting the map up";
      break;
    case RunStep::PrincipalAxes:
      text = "Principal axes, pass " + count;
      break;
    case RunStep::Responsibilities:
      text = "Computing the responsibilities";
      break;
    case RunStep::Iterating:
      text = "Iteration " + count + " of at most " + suite::IntToStr(iterations_);
      break;
    case RunStep::Projecting:
      text = "Projecting the data";
      break;
    case RunStep::Writing:
      text = "Writing the results";
      break;
  }
  // Iterations can be counted against their limit; every other step shows
  // a busy bar.
  if (now.step == RunStep::Iterating) {
    bar->setRange(0, iterations_);
    bar->setValue(static_cast<int>(std::clamp<long>(now.count - 1, 0, iterations_)));
  } else {
    bar->setRange(0, 0);
  }
  label->setText(QString::fromStdString(text));
  bar->show();
  label->show();
}

void TFLoomtrain::BtSVMfileClick() {
  if (auto f = desktop_.OpenFile(this, "Ouvrir un fichier SVM existant", "SVM (*.svm *.SVM);;All (*)")) {
    ui_->EdSVMfile->setText(*f);
    // The output base is the input without its extension.
    ui_->EdOut->setText(QString::fromStdString(suite::ChangeFileExt(f->toStdString(), "")));
  }
}

void TFLoomtrain::BtOutClick() {
  if (auto d = desktop_.ChooseDirectory(this, "Choisir un nom de base")) ui_->EdOut->setText(*d);
}

void TFLoomtrain::BtModelClick() {
  if (auto f = desktop_.OpenFile(this, "Choisir un fichier XML", "Model (*.xml *.XML);;All (*.*)"))
    ui_->EdModel->setText(*f);
}

// Clicks on the radio group and on the traits label do nothing.
void TFLoomtrain::RGTrainUseClick() {}
void TFLoomtrain::LblmClick() {}

bool TFLoomtrain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == ui_->Lblm)
      LblmClick();
    else if (watched == ui_->RGTrainUse || watched == ui_->RBTrain || watched == ui_->RBUse)
      RGTrainUseClick();
  }
  return QWidget::eventFilter(watched, event);
}

void TFLoomtrain::RGTrainUseSelectionChanged() {
  const bool use = ui_->RBUse->isChecked();
  ui_->EdModel->clear();
  for (QWidget* w : std::initializer_list<QWidget*>{ui_->CBSaveInfo, ui_->EdModel, ui_->LblModel,
                                                     ui_->BtModel})
    w->setEnabled(use);
  for (QWidget* w : std::initializer_list<QWidget*>{
           ui_->Lblk, ui_->Lblm, ui_->Lbll, ui_->Lblw, ui_->LblConv, ui_->Lbln, ui_->Edk, ui_->Edm,
           ui_->Edl, ui_->Edw, ui_->Edn, ui_->EdConv, ui_->CBPreprocess})
    w->setVisible(!use);
}
