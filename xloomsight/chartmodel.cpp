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

namespace {
// The box of the active points, bubbles with their radii; none (lo > hi)
// when no point is finite.
struct Box {
  double lo_x, hi_x, lo_y, hi_y;
};

Box ActiveBox(const ChartModel& model) {
  const double inf = std::numeric_limits<double>::infinity();
  Box b{inf, -inf, inf, -inf};
  for (const auto& s : model.series) {
    if (!s.active) continue;
    for (const auto& p : s.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const double r = s.bubbles && std::isfinite(p.radius) ? std::fabs(p.radius) : 0.0;
      b.lo_x = std::min(b.lo_x, p.x - r);
      b.hi_x = std::max(b.hi_x, p.x + r);
      b.lo_y = std::min(b.lo_y, p.y - r);
      b.hi_y = std::max(b.hi_y, p.y + r);
    }
  }
  return b;
}

// Fits the box, with a margin, into v's rectangle, centred; returns the box
// with its margin.
Box Frame(ChartView& v, Box b) {
  // A little room so that markers on the edge stay whole.
  double span = std::max(b.hi_x - b.lo_x, b.hi_y - b.lo_y);
  if (!(span > 0)) span = 2;
  const double pad = span * 0.04;
  b.lo_x -= pad, b.hi_x += pad, b.lo_y -= pad, b.hi_y += pad;
  v.scale = std::min(v.width / (b.hi_x - b.lo_x), v.height / (b.hi_y - b.lo_y));
  // Centre the extents in the rectangle.
  const double cx = (b.lo_x + b.hi_x) / 2, cy = (b.lo_y + b.hi_y) / 2;
  v.x0 = cx - v.width / v.scale / 2, v.x1 = cx + v.width / v.scale / 2;
  v.y0 = cy - v.height / v.scale / 2, v.y1 = cy + v.height / v.scale / 2;
  return b;
}
}  // namespace

ChartView FitView(const ChartModel& model, double left, double top, double width, double height) {
  Box b = ActiveBox(model);
  if (!(b.lo_x <= b.hi_x)) b = {-1, 1, -1, 1};
  ChartView v;
  v.left = left, v.top = top, v.width = std::max(width, 1.0), v.height = std::max(height, 1.0);
  Box framed = Frame(v, b);
  // A spread too small for any scale to bring it to pixels is shown as one point.
  if (!std::isfinite(v.scale)) {
    const double cx = b.lo_x / 2 + b.hi_x / 2, cy = b.lo_y / 2 + b.hi_y / 2;
    framed = Frame(v, {cx, cx, cy, cy});
  }
  // Where the centred mapping gives an edge of the box no finite pixel (a box
  // far out on one side, whose centre overflows, or in a long rectangle an
  // axis whose window is wider than a double holds), that axis is mapped from
  // the box's edge, the margin moved into the pixel offset: the same picture,
  // computed without the overflow.
  if (!std::isfinite(v.PixelX(framed.lo_x)) || !std::isfinite(v.PixelX(framed.hi_x))) {
    v.left += (v.width - (framed.hi_x - framed.lo_x) * v.scale) / 2;
    v.x0 = framed.lo_x, v.x1 = framed.hi_x;
  }
  if (!std::isfinite(v.PixelY(framed.lo_y)) || !std::isfinite(v.PixelY(framed.hi_y))) {
    v.top -= (v.height - (framed.hi_y - framed.lo_y) * v.scale) / 2;
    v.y0 = framed.lo_y, v.y1 = framed.hi_y;
  }
  return v;
}

bool PlacesEveryPoint(const ChartModel& model, const ChartView& view) {
  for (const auto& s : model.series) {
    if (!s.active) continue;
    for (const auto& p : s.points)
      if (std::isfinite(p.x) && std::isfinite(p.y) &&
          !(std::isfinite(view.PixelX(p.x)) && std::isfinite(view.PixelY(p.y))))
        return false;
  }
  return true;
}

std::vector<bool> WithoutAFinitePlace(const ChartModel& model, ChartSeriesId id) {
  const std::vector<ChartPoint>& points = model[id].points;
  std::vector<bool> off(points.size(), false);
  ChartModel all = model;
  for (auto& s : all.series) s.active = true;
  // The rectangle does not matter: a view fails only where the box does.
  const auto places = [](const ChartModel& m) {
    return PlacesEveryPoint(m, FitView(m, 0, 0, 1000, 1000));
  };
  if (places(all)) return off;

  // The finite points, nearest the origin first, in groups of equal distance.
  std::vector<size_t> order;
  std::vector<double> far(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) {
      far[i] = std::max(std::fabs(points[i].x), std::fabs(points[i].y));
      order.push_back(i);
    }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return far[a] < far[b]; });
  std::vector<size_t> ends;  // end of each group in `order`
  for (size_t j = 1; j <= order.size(); ++j)
    if (j == order.size() || far[order[j]] != far[order[j - 1]]) ends.push_back(j);
  const auto placesFirst = [&](size_t groups) {
    ChartModel m = all;
    std::vector<ChartPoint>& kept = m[id].points;
    kept.clear();
    for (size_t j = 0; j < (groups ? ends[groups - 1] : 0); ++j) kept.push_back(points[order[j]]);
    return places(m);
  };
  // The other series alone do not place: leaving these off would not help.
  if (!placesFirst(0)) return off;
  // A box only grows with the points it holds, so the groups that place form
  // a prefix: find its end.
  size_t good = 0, bad = ends.size();
  while (bad - good > 1) {
    const size_t mid = good + (bad - good) / 2;
    (placesFirst(mid) ? good : bad) = mid;
  }
  for (size_t j = good ? ends[good - 1] : 0; j < order.size(); ++j) off[order[j]] = true;
  return off;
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
