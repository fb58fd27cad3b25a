#include "uxloomtrain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include "errors.h"
#include "textfiles.h"
#include "ui_uxloomtrain.h"

namespace {

const char* const kProgramName = "xLoomtrain";
const char* const kStopQuestion =
    "A run is in progress. Stop it and close xLoomtrain?\n"
    "Nothing of this run is written: the earlier results are kept.";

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
  d.Ask = [](QWidget* parent, const QString& title, const QString& text) {
    // No is the default: a stray Enter does not throw away a long run.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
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
  ui_->MLog->appendPlainText(
      "Welcome to xLoomtrain.\n"
      "Train a Generative Topographic Map on an SVM file, or apply a saved map to one.\n"
      "Choose the input file, the output base name and the parameters, then press OK.\n\n");
}

TFLoomtrain::~TFLoomtrain() {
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
  if (asking_ || closePending_) return;
  asking_ = true;
  // The run goes on while the question is open, and may end meanwhile.
  const bool stop = desktop_.Ask(this, kProgramName, kStopQuestion);
  asking_ = false;
  if (!stop) return;
  if (!running_) {
    event->accept();
    return;
  }
  closePending_ = true;
  stop_->Request();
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
