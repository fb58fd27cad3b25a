/*
 * Window of the map viewer: it gathers four file names through dialogs, hands them to
 * LoomsightViewer on OK, then shows the current record's drawing, its caption and the latent
 * chart, which is bound to the viewer's chart model. Navigation buttons, the go-to box and chart
 * clicks move the viewer's current record and redraw through ShowCurrent or MolChange. Dialogs and
 * error boxes go through ViewerDesktop and drawing through MoleculePainter, both given at
 * construction, and errors from the viewer are shown as messages while the window stays open.
 */
#include "unitloomsight.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>

#include "errors.h"
#include "numtext.h"
#include "ui_unitloomsight.h"

using namespace suite;

namespace {
const char* const kProgramName = "xLoomsight";

// A white picture stands wherever no structure is drawn: at start, for a projection without its
// record, and after a drawing error.
QImage BlankPicture(QSize size) {
  QImage blank(size, QImage::Format_RGB32);
  blank.fill(Qt::white);
  return blank;
}
}  // namespace

ViewerDesktop ViewerDesktop::Real() {
  ViewerDesktop d;
  // A cancelled dialog returns an empty name, turned into nullopt so that callers only test the
  // optional.
  d.OpenFile = [](QWidget* parent, const QString& filter) -> std::optional<QString> {
    const QString f = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (f.isEmpty()) return std::nullopt;
    return f;
  };
  d.ShowMessage = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
  };
  return d;
}

TFormLoomsight::TFormLoomsight(ViewerDesktop desktop, MapNodesReader reader,
                               MoleculePainter painter, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TFormLoomsight>()),
      desktop_(std::move(desktop)),
      painter_(std::move(painter)),
      viewer_(std::move(reader)) {
  // setupUi creates every widget used below, so it must come first.
  ui_->setupUi(this);
  // The form tool keeps only the size of a top-level window, not its place.
  move(332, 23);
  // Digits only, six at most, as the go-to box takes record numbers.
  ui_->MaskEditGoto->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), ui_->MaskEditGoto));
  ui_->ChGTMLatent->SetModel(&viewer_.Chart());
  ui_->MmLog->appendPlainText(
      "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%\n"
      "Welcome to xLoomsight: open a map, its projections, its\n"
      "responsibilities and the SDF file of the same molecules.\n"
      "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%");
  // The welcome text is written before, so the log opens on its last line.
  ShowNewestReportLine();
  ui_->ImageMol->setPixmap(QPixmap::fromImage(BlankPicture(QSize(422, 400))));
  connect(ui_->BtXML, &QPushButton::clicked, this, &TFormLoomsight::BtXMLClick);
  connect(ui_->BtPrj, &QPushButton::clicked, this, &TFormLoomsight::BtPrjClick);
  connect(ui_->BtR, &QPushButton::clicked, this, &TFormLoomsight::BtRClick);
  connect(ui_->BtSDF, &QPushButton::clicked, this, &TFormLoomsight::BtSDFClick);
  connect(ui_->BtOK, &QPushButton::clicked, this, &TFormLoomsight::BtOKClick);
  connect(ui_->BtQuit, &QPushButton::clicked, this, &TFormLoomsight::BtQuitClick);
  connect(ui_->CBProp, &QComboBox::activated, this, &TFormLoomsight::CBPropChange);
  connect(ui_->BitBtnFirst, &QToolButton::clicked, this, &TFormLoomsight::BitBtnFirstClick);
  connect(ui_->BitBtnLeft, &QToolButton::clicked, this, &TFormLoomsight::BitBtnLeftClick);
  connect(ui_->BitBtnRight, &QToolButton::clicked, this, &TFormLoomsight::BitBtnRightClick);
  connect(ui_->BitBtnLast, &QToolButton::clicked, this, &TFormLoomsight::BitBtnLastClick);
  connect(ui_->BitBtnGoTo, &QToolButton::clicked, this, &TFormLoomsight::BitBtnGoToClick);
  // Finishing the edit, by Enter or by leaving the box, acts like the go-to button.
  connect(ui_->MaskEditGoto, &QLineEdit::editingFinished, this, &TFormLoomsight::BitBtnGoToClick);
  // Any toggle sends the state of all four boxes, so the viewer always gets the full set.
  for (QCheckBox* c : {ui_->CGPlots0, ui_->CGPlots1, ui_->CGPlots2, ui_->CGPlots3})
    connect(c, &QCheckBox::toggled, this, &TFormLoomsight::CGPlotsItemClick);
  connect(ui_->ChGTMLatent, &LatentChart::Clicked, this, &TFormLoomsight::ChartClicked);
}

TFormLoomsight::~TFormLoomsight() = default;

// Only std::exception is caught; the message is titled with the program's name.
void TFormLoomsight::Guard(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    desktop_.ShowMessage(this, kProgramName, QString::fromStdString(e.what()));
  }
}

void TFormLoomsight::BtXMLClick() {
  if (auto f = desktop_.OpenFile(this, "XML (*.xml *.XML);;All (*.*)")) {
    ui_->EdtXML->setText(*f);
    // Choosing a model overwrites the responsibilities and projection edits with the names derived
    // from the model file.
    const Companions c = CompanionsOfModel(f->toStdString());
    ui_->EdtR->setText(QString::fromStdString(c.r));
    ui_->EdtPrj->setText(QString::fromStdString(c.prj));
  }
}

void TFormLoomsight::BtPrjClick() {
  if (auto f = desktop_.OpenFile(this, "MAT (*.mat *.MAT);;All (*.*)")) {
    ui_->EdtPrj->setText(*f);
    // Choosing a projection fills only the responsibilities edit.
    ui_->EdtR->setText(QString::fromStdString(CompanionsOfProjection(f->toStdString()).r));
  }
}

void TFormLoomsight::BtRClick() {
  if (auto f = desktop_.OpenFile(this, "SVM (*.svm *.SVM);;All (*.*)")) ui_->EdtR->setText(*f);
}

void TFormLoomsight::BtSDFClick() {
  if (auto f = desktop_.OpenFile(this, "SDF (*.sdf *.SDF);;All (*.*)")) ui_->EdtSDF->setText(*f);
}

void TFormLoomsight::BtQuitClick() { close(); }

void TFormLoomsight::BtOKClick() {
  ViewerFiles files{ui_->EdtXML->text().toStdString(), ui_->EdtPrj->text().toStdString(),
                    ui_->EdtR->text().toStdString(), ui_->EdtSDF->text().toStdString()};
  LoomsightViewer::LoadReport report;
  std::string error;
  try {
    // The report is filled up to any throw, so its log lines are shown below whether or not the
    // load failed.
    viewer_.Load(files, ui_->TBSize->value(), report);
  } catch (const std::exception& e) {
    // The engine's set-up errors too: the load fails, the viewer goes on.
    error = e.what();
  }
  for (const auto& l : report.log) ui_->MmLog->appendPlainText(QString::fromStdString(l));
  ShowNewestReportLine();
  // Without an earlier successful load, the edits keep what was typed.
  if (!error.empty()) {
    // The viewer still shows the files of the last load: the edits name them.
    if (const auto& shown = viewer_.LoadedFiles()) {
      ui_->EdtXML->setText(QString::fromStdString(shown->xml));
      ui_->EdtPrj->setText(QString::fromStdString(shown->prj));
      ui_->EdtR->setText(QString::fromStdString(shown->r));
      ui_->EdtSDF->setText(QString::fromStdString(shown->sdf));
    }
    desktop_.ShowMessage(this, kProgramName, QString::fromStdString(error));
    return;
  }
  QCheckBox* boxes[] = {ui_->CGPlots0, ui_->CGPlots1, ui_->CGPlots2, ui_->CGPlots3};
  for (int i = 0; i < 4; ++i)
    if (viewer_.PlotEnabled(i)) boxes[i]->setEnabled(true);
  // Without a loaded SDF part, the field list and navigation from the previous load stay as they
  // were.
  if (report.sdfLoaded) {
    ui_->CBProp->clear();
    for (const auto& n : viewer_.FieldNames()) ui_->CBProp->addItem(QString::fromStdString(n));
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->BitBtnFirst, ui_->BitBtnLeft,
                                                       ui_->BitBtnGoTo, ui_->BitBtnRight,
                                                       ui_->BitBtnLast, ui_->MaskEditGoto}) {
      w->setVisible(true);
      w->setEnabled(true);
    }
    ui_->LblMolRec->setVisible(true);
  }
  // Every load forgets the chosen field; the box and the caption say so.
  ui_->CBProp->setCurrentIndex(-1);
  if (viewer_.HasRecords()) ShowCurrent();
  ui_->ChGTMLatent->update();
}

void TFormLoomsight::CBPropChange() {
  // A field that cannot be chosen is reported, and MolChange still runs so that the caption and
  // chart are refreshed.
  Guard([&] { viewer_.ChooseField(ui_->CBProp->currentText().toStdString()); });
  MolChange();
}

void TFormLoomsight::MolChange() {
  // Only the picture needs records; the caption and the chart are refreshed in every case.
  if (viewer_.HasRecords()) {
    QImage img;
    try {
      // A projection without its record has no structure to draw.
      img = viewer_.CurrentHasRecord()
                ? painter_(viewer_.CurrentRecordLines(), ui_->ImageMol->minimumSize())
                : BlankPicture(ui_->ImageMol->minimumSize());
    } catch (const std::exception& e) {
      // A record that cannot be read leaves a blank picture; the viewer goes on.
      img = BlankPicture(ui_->ImageMol->minimumSize());
      desktop_.ShowMessage(this, kProgramName, QString::fromStdString(e.what()));
    }
    ui_->ImageMol->setPixmap(QPixmap::fromImage(img));
  }
  ui_->LblMolRec->setText(QString::fromStdString(viewer_.Caption()));
  ui_->ChGTMLatent->update();
}

void TFormLoomsight::ShowCurrent() {
  // Current is 0-based and the box is 1-based: record 0 shows "1".
  ui_->MaskEditGoto->setText(QString::fromStdString(IntToStr(viewer_.Current() + 1)));
  MolChange();
}

void TFormLoomsight::BitBtnFirstClick() {
  // A false result means no move, so nothing is redrawn.
  if (viewer_.First()) ShowCurrent();
}
void TFormLoomsight::BitBtnLeftClick() {
  if (viewer_.Previous()) ShowCurrent();
}
void TFormLoomsight::BitBtnRightClick() {
  if (viewer_.Next()) ShowCurrent();
}
void TFormLoomsight::BitBtnLastClick() {
  if (viewer_.Last()) ShowCurrent();
}
// A false result from GoTo leaves the picture and caption as they were.
void TFormLoomsight::BitBtnGoToClick() {
  // The box keeps the text as typed.
  if (viewer_.GoTo(ui_->MaskEditGoto->text().toStdString())) MolChange();
}

void TFormLoomsight::CGPlotsItemClick() {
  viewer_.SetPlots(ui_->CGPlots0->isChecked(), ui_->CGPlots1->isChecked(),
                   ui_->CGPlots2->isChecked(), ui_->CGPlots3->isChecked());
  ui_->ChGTMLatent->update();
}

void TFormLoomsight::ChartClicked(double px, double py) {
  // The chart's view lets the viewer map the pixel to chart coordinates; true means a point was
  // chosen and the record changed.
  if (viewer_.Click(ui_->ChGTMLatent->View(), px, py)) ShowCurrent();
}

void TFormLoomsight::ShowNewestReportLine() {
  // The lines wrap at the box's width, so that a warning's counts and a
  // file's name at its end are read; the box goes to the newest line, from
  // the left whatever the user scrolled to.
  QPlainTextEdit& log = *ui_->MmLog;
  // The cursor goes to the start of the newest line before it is scrolled into view.
  QTextCursor newest(log.document()->lastBlock());
  log.setTextCursor(newest);
  log.ensureCursorVisible();
  // Set last, so the horizontal position ends at the left edge.
  log.horizontalScrollBar()->setValue(log.horizontalScrollBar()->minimum());
}
