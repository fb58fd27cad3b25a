/*
 * Maps the page's pens, brushes and colours to their Qt counterparts and paints each entity
 * through a visitor. RenderPage saves the painter, turns on antialiasing and sets the
 * page-to-device transform. It then visits every entity in page order with EntityPainter and
 * restores, so the caller's pen, brush, font and transform come back as they were.
 */
#include "vecdoc_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <cmath>

namespace suite {

namespace {

// All four 16-bit channels pass to Qt unreduced.
QColor ToQColor(const TFPColor& c) { return QColor::fromRgba64(c.red, c.green, c.blue, c.alpha); }

QPen ToQPen(const Pen& pen) {
  if (pen.style == StrokeStyle::Clear) return QPen(Qt::NoPen);
  QPen q(ToQColor(pen.color));
  q.setWidthF(pen.width);
  if (HasRoundEnds(pen.style)) {
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  } else {
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    const std::vector<double> pattern = DashPattern(pen.style);
    // Qt reads dash lengths in pen widths, the same unit as DashPattern, so the table goes in
    // unscaled.
    q.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
  }
  return q;
}

QBrush ToQBrush(const Brush& brush) {
  if (brush.style == FillStyle::Clear) return QBrush(Qt::NoBrush);
  return QBrush(ToQColor(brush.color));
}

QPointF ToQPoint(const PagePoint& p) { return QPointF(p.x, p.y); }

struct EntityPainter {
  QPainter& painter;

  void operator()(const PathEntity& path) const {
    // A path with no points draws nothing; a path with one point holds only its start point.
    if (path.points.empty()) return;
    QPainterPath q(ToQPoint(path.points.front()));
    for (size_t i = 1; i < path.points.size(); ++i) q.lineTo(ToQPoint(path.points[i]));
    if (path.closed) q.closeSubpath();
    // Pen and brush are set for every entity, since the painter otherwise keeps whatever the
    // previous entity left.
    painter.setPen(ToQPen(path.pen));
    painter.setBrush(ToQBrush(path.brush));
    painter.drawPath(q);
  }

  void operator()(const CircleEntity& circle) const {
    painter.setPen(ToQPen(circle.pen));
    painter.setBrush(ToQBrush(circle.brush));
    painter.drawEllipse(ToQPoint(circle.center), circle.radius, circle.radius);
  }

  void operator()(const TextEntity& text) const {
    // Qt takes pixel sizes as integers: a size of 10.4 rounds to 10, and a size below 0.5 rounds
    // to 0, so the text is skipped.
    const int pixels = static_cast<int>(std::lround(text.font.size));
    if (pixels < 1 || text.text.empty()) return;
    QFont font(QString::fromStdString(text.font.name));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    const QString label =
        QString::fromUtf8(text.text.data(), static_cast<qsizetype>(text.text.size()));
    const QFontMetricsF metrics(font, painter.device());
    double x = text.anchor.x;
    double y = text.anchor.y;
    if (text.halign == TextHAlign::Middle) x -= 0.5 * metrics.horizontalAdvance(label);
    // The cap height is measured on the painter's device instead of using the fixed kCapHeightEm
    // that the SVG writer uses. Half of it moves the baseline down so the capitals centre on the
    // anchor.
    if (text.valign == TextVAlign::Central) y += 0.5 * metrics.capHeight();
    painter.setFont(font);
    painter.setPen(QPen(ToQColor(text.font.color)));
    painter.drawText(QPointF(x, y), label);
  }
};

}  // namespace

void RenderPage(const VectorPage& page, QPainter& painter, double originX, double originY,
                double scaleX, double scaleY) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.translate(originX, originY);
  painter.scale(scaleX, scaleY);
  const EntityPainter draw{painter};
  for (const PageEntity& entity : page.Entities()) std::visit(draw, entity);
  painter.restore();
}

}  // namespace suite
