#include "latentchart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "numtext.h"

using namespace suite;

namespace {
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
// Fills this light would vanish on the white chart without a dark rim.
bool IsLight(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 600; }

// Calls DRAW(point, centre) for each point of S whose pixel centre is finite.
// A point that is not (one left off the chart) never reaches the painter: Qt
// warns of every NaN it is handed.
template <typename Draw>
void ForEachShown(const ChartSeries& s, const ChartView& v, Draw draw) {
  for (const ChartPoint& pt : s.points) {
    const QPointF c(v.PixelX(pt.x), v.PixelY(pt.y));
    if (std::isfinite(c.x()) && std::isfinite(c.y())) draw(pt, c);
  }
}
}  // namespace

void PaintSeries(QPainter& p, const ChartModel& model, const ChartView& v) {
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int id = 0; id < kSeriesCount; ++id) {
    const ChartSeries& s = model.series[id];
    if (!s.active) continue;
    if (s.bubbles) {
      // Bubbles of a pixel or two are drawn as one batch of points per colour:
      // tens of thousands of projections must repaint in a few milliseconds.
      std::vector<std::pair<uint32_t, std::vector<QPointF>>> tiny;
      double tiny_size = 1;
      ForEachShown(s, v, [&](const ChartPoint& pt, const QPointF& c) {
        const double r = pt.radius * v.scale;
        if (!(r > 0) || !std::isfinite(r)) return;
        if (r < 1.5) {
          auto it = std::find_if(tiny.begin(), tiny.end(),
                                 [&](const auto& b) { return b.first == pt.rgb; });
          if (it == tiny.end()) it = tiny.insert(tiny.end(), {pt.rgb, {}});
          it->second.push_back(c);
          tiny_size = std::max(tiny_size, 2 * r);
          return;
        }
        QColor fill = Rgb(pt.rgb);
        if (id == kSamples) fill.setAlpha(150);
        p.setBrush(fill);
        // Small dark points read better without a rim; light ones need it.
        p.setPen(r > 2.5 || IsLight(pt.rgb) ? QPen(QColor(40, 40, 40), 0.8) : Qt::NoPen);
        p.drawEllipse(c, r, r);
      });
      p.setRenderHint(QPainter::Antialiasing, false);
      for (const auto& [rgb, pts] : tiny) {
        const bool light = IsLight(rgb);
        std::vector<QRectF> rects;
        rects.reserve(pts.size());
        const double h = std::ceil(tiny_size) + (light ? 2 : 0);
        for (const QPointF& c : pts) rects.emplace_back(c.x() - h / 2, c.y() - h / 2, h, h);
        p.setPen(Qt::NoPen);
        if (light) {
          p.setBrush(QColor(90, 90, 90));
          p.drawRects(rects.data(), static_cast<int>(rects.size()));
          for (QRectF& r : rects) r.adjust(1, 1, -1, -1);
        }
        p.setBrush(Rgb(rgb));
        p.drawRects(rects.data(), static_cast<int>(rects.size()));
      }
      p.setRenderHint(QPainter::Antialiasing, true);
    } else if (id == kTraits) {
      p.setPen(QPen(Qt::red, 1.5));
      p.setBrush(Qt::NoBrush);
      ForEachShown(s, v, [&](const ChartPoint&, const QPointF& c) {
        p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
      });
    } else {  // the current record's marker: a navy circle
      p.setPen(QPen(QColor(0, 0, 128), 2.5));
      p.setBrush(Qt::NoBrush);
      ForEachShown(s, v, [&](const ChartPoint&, const QPointF& c) { p.drawEllipse(c, 7, 7); });
    }
  }
}

LatentChart::LatentChart(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setAutoFillBackground(false);
}

void LatentChart::SetModel(const ChartModel* model) {
  model_ = model;
  update();
}

QRectF LatentChart::PlotRect() const {
  // Room for the tick labels at the left and bottom.
  return QRectF(48, 10, std::max(10, width() - 58), std::max(10, height() - 40));
}

ChartView LatentChart::View() const {
  const QRectF r = PlotRect();
  static const ChartModel empty;
  return FitView(model_ ? *model_ : empty, r.left(), r.top(), r.width(), r.height());
}

void LatentChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const ChartView v = View();
  const QRectF plot = PlotRect();
  p.setRenderHint(QPainter::Antialiasing, true);

  // Axes with ticks, no grid lines.
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(plot);
  QFont f = font();
  f.setPointSizeF(8);
  p.setFont(f);
  const std::vector<double> xticks = AxisTicks(v.x0, v.x1, 8), yticks = AxisTicks(v.y0, v.y1, 8);
  // Ticks this close to 0 are rounding left-overs of 0 itself.
  const double xs = xticks.size() > 1 ? xticks[1] - xticks[0] : 1.0;
  const double ys = yticks.size() > 1 ? yticks[1] - yticks[0] : 1.0;
  for (const double x : xticks) {
    const double px = v.PixelX(x);
    p.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + 4));
    p.drawText(QRectF(px - 30, plot.bottom() + 5, 60, 14), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromStdString(FormatGeneral(std::fabs(x) < xs * 1e-9 ? 0.0 : x, 4)));
  }
  for (const double y : yticks) {
    const double py = v.PixelY(y);
    p.drawLine(QPointF(plot.left() - 4, py), QPointF(plot.left(), py));
    p.drawText(QRectF(0, py - 7, plot.left() - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(FormatGeneral(std::fabs(y) < ys * 1e-9 ? 0.0 : y, 4)));
  }
  if (!model_) return;
  p.setClipRect(plot);
  PaintSeries(p, *model_, v);
  if (model_->crosshair && inside_ && plot.contains(mouse_)) {
    p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), mouse_.y()), QPointF(plot.right(), mouse_.y()));
    p.drawLine(QPointF(mouse_.x(), plot.top()), QPointF(mouse_.x(), plot.bottom()));
  }
}

void LatentChart::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit Clicked(e->position().x(), e->position().y());
}

void LatentChart::mouseMoveEvent(QMouseEvent* e) {
  mouse_ = e->position();
  inside_ = true;
  if (model_ && model_->crosshair) update();
}

void LatentChart::leaveEvent(QEvent*) {
  inside_ = false;
  if (model_ && model_->crosshair) update();
}
