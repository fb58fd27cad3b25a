#pragma once
#include <QProgressBar>

// The bar beside the buttons: the style's own bar, and over it, while a run
// works through a step that it cannot count in full (one iteration of a
// large map), a marker that moves one notch each time the window sees that
// the run has come further. A run that stands leaves the marker standing.
class RunProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit RunProgressBar(QWidget* parent = nullptr);
  // The notch of the marker, going to and fro along the bar; below 1 the
  // marker is not shown.
  void SetNotch(int notch);
  int Notch() const { return notch_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int notch_ = 0;
};
