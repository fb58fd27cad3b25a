#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "loomsightview.h"

namespace Ui {
class TFormLoomsight;
}

// What the window asks of the desktop; tests replace it so nothing modal waits.
struct ViewerDesktop {
  std::function<std::optional<QString>(QWidget*, const QString& filter)> OpenFile;
  // Every error dialog is titled with the program's name.
  std::function<void(QWidget*, const QString& title, const QString& text)> ShowMessage;
  static ViewerDesktop Real();
};

// Draws one SDF record into an image of the given size; throws on a record
// that cannot be read.
using MoleculePainter = std::function<QImage(const std::vector<std::string>& lines, QSize size)>;
MoleculePainter DefaultMoleculePainter();

class TFormLoomsight : public QWidget {
  Q_OBJECT
 public:
  explicit TFormLoomsight(ViewerDesktop desktop = ViewerDesktop::Real(),
                          suite::MapNodesReader reader = suite::ReadMapNodes,
                          MoleculePainter painter = DefaultMoleculePainter(),
                          QWidget* parent = nullptr);
  ~TFormLoomsight() override;
  Ui::TFormLoomsight& ui() { return *ui_; }
  const suite::LoomsightViewer& Viewer() const { return viewer_; }

 public slots:
  void BtXMLClick();
  void BtPrjClick();
  void BtRClick();
  void BtSDFClick();
  void BtOKClick();
  void BtQuitClick();
  void CBPropChange();
  void MolChange();
  void BitBtnFirstClick();
  void BitBtnLeftClick();
  void BitBtnRightClick();
  void BitBtnLastClick();
  void BitBtnGoToClick();
  void CGPlotsItemClick();
  void ChartClicked(double px, double py);

 private:
  void Guard(const std::function<void()>& action);
  void ShowCurrent();
  void ShowNewestReportLine();
  std::unique_ptr<Ui::TFormLoomsight> ui_;
  ViewerDesktop desktop_;
  MoleculePainter painter_;
  suite::LoomsightViewer viewer_;
};
