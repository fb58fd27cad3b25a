#pragma once
// The latent-space chart without a window: its series of points, bubbles in
// data units, the mapping onto a pixel rectangle with equal x and y scales,
// and the hit test of a click.
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

struct ChartPoint {
  double x = 0, y = 0;
  double radius = 0;      // in data units; bubbles only
  uint32_t rgb = 0x000000;  // 0xRRGGBB
};

struct ChartSeries {
  std::string title;
  bool bubbles = false;  // circles of the points' radii, else fixed-size markers
  bool active = false;
  std::vector<ChartPoint> points;
};

// Series indices, in drawing order (the marker of the current record on top).
enum ChartSeriesId { kSamples = 0, kTraits, kProjections, kNodes, kEmphasize, kSeriesCount };

struct ChartModel {
  ChartModel();
  ChartSeries series[kSeriesCount];
  ChartSeries& operator[](ChartSeriesId id) { return series[id]; }
  const ChartSeries& operator[](ChartSeriesId id) const { return series[id]; }
  bool crosshair = false;
};

// Data-to-pixel mapping with one scale for both axes (circles stay round and
// radii are true distances), y up.
struct ChartView {
  double x0 = -1, x1 = 1, y0 = -1, y1 = 1;  // data extents shown
  // The plot rectangle in pixels, and the mapping's origin: x0 is drawn at
  // `left` and y0 at `top` + `height`. (FitView moves `left` or `top` off the
  // rectangle where a centred axis would not fit in a double.)
  double left = 0, top = 0, width = 1, height = 1;
  double scale = 1;  // pixels per data unit
  double PixelX(double x) const { return left + (x - x0) * scale; }
  double PixelY(double y) const { return top + height - (y - y0) * scale; }
  double DataX(double px) const { return x0 + (px - left) / scale; }
  double DataY(double py) const { return y0 + (top + height - py) / scale; }
};

// Fits the active series (bubbles with their radii) into the rectangle;
// an empty chart shows the latent square [-1, 1]^2. Every finite point gets
// a finite pixel unless the box of the points, with its margin, spans more
// than a double holds.
ChartView FitView(const ChartModel& model, double left, double top, double width, double height);

// Whether `view` gives every finite point of the active series a finite pixel.
bool PlacesEveryPoint(const ChartModel& model, const ChartView& view);

// Which points of series `id` to leave off so that a view of every series of
// `model` at once places each point in finite numbers: none when it already
// does, so that such a chart is drawn as it always was. Otherwise those
// farthest from the origin, the centre of the latent square, as few as
// leave a view that places the rest; points equally far are kept or left off
// together. Points that are not finite are never shown and never listed;
// nothing is listed when the other series alone do not place.
std::vector<bool> WithoutAFinitePlace(const ChartModel& model, ChartSeriesId id);

// Axis ticks over [lo, hi]: about `target` of them, 1, 2 or 5 times a power
// of ten apart, each computed from its index and none repeated; empty for an
// empty or non-finite range.
std::vector<double> AxisTicks(double lo, double hi, int target);

// Index of the point of `series` under the pixel (px, py): the nearest one
// whose bubble, or a few pixels around its centre, holds the pixel; -1 when none.
int HitPoint(const ChartSeries& series, const ChartView& view, double px, double py);
// HitPoint of the projections; -1 when they are not shown.
int HitProjection(const ChartModel& model, const ChartView& view, double px, double py);

}  // namespace suite
