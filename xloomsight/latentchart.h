#pragma once
// The latent-space chart: draws a ChartModel with equal scales on both axes,
// a crosshair while the projections are shown, and reports left clicks.
#include <QWidget>

#include "chartmodel.h"

class QPainter;

// Draws the active series of `model` mapped by `view`, in drawing order.
void PaintSeries(QPainter& p, const suite::ChartModel& model, const suite::ChartView& view);

class LatentChart : public QWidget {
  Q_OBJECT
 public:
  explicit LatentChart(QWidget* parent = nullptr);
  void SetModel(const suite::ChartModel* model);
  // The mapping of the last paint (or of the current size).
  suite::ChartView View() const;

 signals:
  void Clicked(double px, double py);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;

 private:
  QRectF PlotRect() const;
  const suite::ChartModel* model_ = nullptr;
  QPointF mouse_{-1, -1};
  bool inside_ = false;
};
