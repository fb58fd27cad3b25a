/*
 * Paints the style's progress bar, then, from notch 1 up, a translucent darkened highlight marker
 * that bounces along the contents.
 */
#include "runprogressbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>

namespace {
// Each notch moves the marker by this many pixels; the marker is an eighth
// of the bar.
constexpr int kNotchPixels = 6;
constexpr int kMarkerParts = 8;
}  // namespace

RunProgressBar::RunProgressBar(QWidget* parent) : QProgressBar(parent) {}

void RunProgressBar::SetNotch(int notch) {
  notch = std::max(notch, 0);
  // An unchanged notch asks for no repaint.
  if (notch == notch_) return;
  notch_ = notch;
  update();
}

void RunProgressBar::paintEvent(QPaintEvent* event) {
  QProgressBar::paintEvent(event);
  if (notch_ < 1) return;
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  const QRect inside =
      style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this).adjusted(2, 2, -2, -2);
  const int width = std::max(4, inside.width() / kMarkerParts);
  const int travel = inside.width() - width;
  if (travel <= 0 || inside.height() <= 0) return;
  // To and fro: `places` notches each way.
  const int places = std::max(1, travel / kNotchPixels);
  // With contents 400 wide the marker is 50, travel 350 and places 58; notch 60 gives phase 60 and
  // place 56, on the way back, drawn at offset 56*350/58 = 337.
  const int phase = notch_ % (2 * places);
  const int place = phase <= places ? phase : 2 * places - phase;
  QPainter painter(this);
  QColor colour = palette().color(QPalette::Highlight).darker(140);
  colour.setAlpha(170);
  painter.fillRect(QRect(inside.left() + place * travel / places, inside.top(), width,
                         inside.height()),
                   colour);
}
