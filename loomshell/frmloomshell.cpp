/*
 * Main form of the viewer. Its buttons, slider and background radios each run their handler
 * through Guarded, so an exception becomes an error report instead of leaving the handler. The OK
 * button reads three file names from the edit boxes, lets LoadMap fill scene_, and reports
 * LoadMap's notes as one warning. File choosing and error reporting go through replaceable
 * members, so tests can stand in for the dialogs. The viewer gets pointers to scene_ and
 * navigator_, which are members of this form.
 */
#include "frmloomshell.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <exception>

#include "map_loader.h"
#include "scene_view.h"
#include "ui_frmloomshell.h"

namespace suite::loomshell {

namespace {

const char* const kCoordinateFilter = "Matrix files (*.mat);;All files (*)";
const char* const kModelFilter = "Model files (*.xml);;All files (*)";

std::string FileNameOf(const QLineEdit* edit) {
  // encodeName turns the text into the local 8-bit file-name encoding before it becomes a
  // std::string.
  return QFile::encodeName(edit->text()).toStdString();
}

}  // namespace

TFrmLoomshell::TFrmLoomshell(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TFrmLoomshell>()) {
  ui_->setupUi(this);
  ui_->GLSViewer->SetScene(&scene_, &navigator_);
  // The default chooser opens the standard open dialog; SetFileChooser replaces it.
  chooser_ = [](QWidget* owner, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
  };
  connect(ui_->BtOK, &QPushButton::clicked, this, &TFrmLoomshell::BtOKClick);
  connect(ui_->BtQuit, &QPushButton::clicked, this, &TFrmLoomshell::BtQuitClick);
  connect(ui_->BtDataPoints, &QPushButton::clicked, this, &TFrmLoomshell::BtDataPointsClick);
  connect(ui_->BtWPhi, &QPushButton::clicked, this, &TFrmLoomshell::BtWPhiClick);
  connect(ui_->BtXML, &QPushButton::clicked, this, &TFrmLoomshell::BtXMLClick);
  connect(ui_->TrackBar1, &QSlider::valueChanged, this, &TFrmLoomshell::TrackBar1Change);
  connect(ui_->RadioBackground1, &QRadioButton::toggled, this,
          &TFrmLoomshell::RadioBackground1Change);
  connect(ui_->RadioBackground2, &QRadioButton::toggled, this,
          &TFrmLoomshell::RadioBackground2Change);
  // The boxes' first texts say what each file is; the open dialogs keep saying it.
  dataPointsCaption_ = ui_->EdDataPoints->text();
  wphiCaption_ = ui_->EdWPhi->text();
  xmlCaption_ = ui_->EdXML->text();
  ApplyCheckedBackground();
}

TFrmLoomshell::~TFrmLoomshell() = default;

void TFrmLoomshell::SetErrorReporter(ErrorReporter* reporter) {
  // Passing null restores the message-box reporter.
  reporter_ = reporter ? reporter : &boxReporter_;
}

void TFrmLoomshell::SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

SceneView* TFrmLoomshell::Viewer() const { return ui_->GLSViewer; }

template <class F>
void TFrmLoomshell::Guarded(F&& handler) {
  // A std::exception is reported with its what() text; anything else gets a generic message.
  try {
    handler();
  } catch (const std::exception& e) {
    reporter_->ShowError(kProgramName, QString::fromUtf8(e.what()));
  } catch (...) {
    reporter_->ShowError(kProgramName, "An unknown error occurred.");
  }
}

void TFrmLoomshell::BtOKClick() {
  Guarded([this] {
    const MapFiles files{FileNameOf(ui_->EdDataPoints), FileNameOf(ui_->EdWPhi),
                         FileNameOf(ui_->EdXML)};
    // Only schedules a repaint, so it shows the loaded map, or the emptied
    // scene when the load fails.
    ui_->GLSViewer->update();
    // If LoadMap throws, Guarded reports the error; otherwise the returned notes describe what the
    // load left out.
    const std::vector<std::string> notes = LoadMap(files, scene_);
    QStringList text;
    for (const std::string& n : notes) text << QString::fromUtf8(n);
    // All notes are joined with blank lines into a single warning, shown only if there is at least
    // one.
    if (!text.isEmpty()) reporter_->ShowWarning(kProgramName, text.join("\n\n"));
  });
}

void TFrmLoomshell::BtQuitClick() {
  Guarded([this] { close(); });
}

void TFrmLoomshell::ChooseInto(QLineEdit* edit, const QString& caption, const QString& filter) {
  Guarded([&] {
    // An empty result, from a cancelled dialog or an unset chooser, leaves the box as it was.
    const QString file = chooser_ ? chooser_(this, caption, filter) : QString();
    if (!file.isEmpty()) edit->setText(file);
  });
}

void TFrmLoomshell::BtDataPointsClick() {
  ChooseInto(ui_->EdDataPoints, dataPointsCaption_, kCoordinateFilter);
}

void TFrmLoomshell::BtWPhiClick() { ChooseInto(ui_->EdWPhi, wphiCaption_, kCoordinateFilter); }

void TFrmLoomshell::BtXMLClick() { ChooseInto(ui_->EdXML, xmlCaption_, kModelFilter); }

void TFrmLoomshell::TrackBar1Change(int position) {
  Guarded([&] {
    // The slider position is offset by kBasePointSize, so position 0 gives the base size.
    scene_.SetPointSize(static_cast<float>(position) + kBasePointSize);
    ui_->GLSViewer->update();
  });
}

void TFrmLoomshell::RadioBackground1Change() {
  Guarded([this] { ApplyCheckedBackground(); });
}

void TFrmLoomshell::RadioBackground2Change() {
  Guarded([this] { ApplyCheckedBackground(); });
}

void TFrmLoomshell::ApplyCheckedBackground() {
  // Only RadioBackground2 is read; both radios' toggled signals call this, so whichever one
  // changes, the colour follows the checked state.
  scene_.background = ui_->RadioBackground2->isChecked() ? kWhite : kBlack;
  ui_->GLSViewer->update();
}

}  // namespace suite::loomshell
