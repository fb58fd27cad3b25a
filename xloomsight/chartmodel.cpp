#include "chartmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace suite {

ChartModel::ChartModel() {
  series[kSamples] = {"Responsibilities", true, false, {}};
  series[kTraits] = {"Traits", false, false, {}};
  series[kProjections] = {"Projections", true, false, {}};
  series[kNodes] = {"Nodes", true, false, {}};
  series[kEmphasize] = {"Current molecule", false, false, {}};
}

ChartView FitView(const ChartModel& model, double left, double top, double width, double height) {
  double lo_x = std::numeric_limits<double>::infinity(), hi_x = -lo_x, lo_y = lo_x, hi_y = -lo_x;
  for (const auto& s : model.series) {
    if (!s.active) continue;
    for (const auto& p : s.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const double r = s.bubbles && std::isfinite(p.radius) ? std::fabs(p.radius) : 0.0;
      lo_x = std::min(lo_x, p.x - r);
      hi_x = std::max(hi_x, p.x + r);
      lo_y = std::min(lo_y, p.y - r);
      hi_y = std::max(hi_y, p.y + r);
    }
  }
  if (!(lo_x <= hi_x)) lo_x = lo_y = -1, hi_x = hi_y = 1;
  // A little room so that markers on the edge stay whole.
  double span = std::max(hi_x - lo_x, hi_y - lo_y);
  if (!(span > 0)) span = 2;
  const double pad = span * 0.04;
  lo_x -= pad, hi_x += pad, lo_y -= pad, hi_y += pad;
  ChartView v;
  v.left = left, v.top = top, v.width = std::max(width, 1.0), v.height = std::max(height, 1.0);
  v.scale = std::min(v.width / (hi_x - lo_x), v.height / (hi_y - lo_y));
  // Centre the extents in the rectangle.
  const double cx = (lo_x + hi_x) / 2, cy = (lo_y + hi_y) / 2;
  v.x0 = cx - v.width / v.scale / 2, v.x1 = cx + v.width / v.scale / 2;
  v.y0 = cy - v.height / v.scale / 2, v.y1 = cy + v.height / v.scale / 2;
  return v;
}

namespace {
// Tick step of about `target` ticks over `span`: 1, 2 or 5 times a power of ten.
double TickStep(double span, int target) {
  const double raw = span / target;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}
}  // namespace

std::vector<double> AxisTicks(double lo, double hi, int target) {
  std::vector<double> ticks;
  const double span = hi - lo;
  if (target < 1 || !(span > 0) || !std::isfinite(span)) return ticks;
  const double step = TickStep(span, target);
  if (!(step > 0) || !std::isfinite(step)) return ticks;
  // Far from 0 the step can be finer than the spacing of the doubles there:
  // adding it would never pass `hi`. From the index, with a bound, the loop
  // always ends; ticks that round to the same double are kept once.
  const double first = std::ceil(lo / step) * step;
  for (int i = 0; i <= 4 * target; ++i) {
    const double t = first + i * step;
    if (t > hi) break;
    if (ticks.empty() || t > ticks.back()) ticks.push_back(t);
  }
  return ticks;
}

int HitProjection(const ChartModel& model, const ChartView& view, double px, double py) {
  const ChartSeries& s = model[kProjections];
  return s.active ? HitPoint(s, view, px, py) : -1;
}

int HitPoint(const ChartSeries& s, const ChartView& view, double px, double py) {
  const double grab = 5.0;  // pixels around a centre that still count
  int best = -1;
  double best_d = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < s.points.size(); ++i) {
    const ChartPoint& p = s.points[i];
    const double dx = view.PixelX(p.x) - px, dy = view.PixelY(p.y) - py;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double reach = std::max(grab, std::fabs(p.radius) * view.scale);
    if (d <= reach && d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace suite
