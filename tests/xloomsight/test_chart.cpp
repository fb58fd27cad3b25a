// The latent chart's drawing of single points and its hit test, on a view
// whose scale is fixed so that radii are known in pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chartmodel.h"
#include "latentchart.h"

using namespace suite;

namespace {

// 10 pixels per data unit over [-5, 5]^2 in a 100 x 100 image; the data
// origin lies off the pixel grid, as points mostly do.
ChartView TenPixelsPerUnit() {
  ChartView v;
  v.x0 = -5.03, v.x1 = 4.97, v.y0 = -4.96, v.y1 = 5.04;
  v.left = 0, v.top = 0, v.width = 100, v.height = 100;
  v.scale = 10;
  return v;
}

// Pixels near the point's centre that a reader can tell from the white chart.
int VisiblePixelsAt(const QImage& img, QPointF centre, double radiusPx) {
  const int reach = static_cast<int>(std::ceil(radiusPx)) + 2;
  int n = 0;
  for (int y = static_cast<int>(centre.y()) - reach; y <= centre.y() + reach; ++y)
    for (int x = static_cast<int>(centre.x()) - reach; x <= centre.x() + reach; ++x)
      if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 160) ++n;
  return n;
}

// A paint device that draws nothing and writes down every shape it is handed,
// with its coordinates, in the order drawn.
class RecordingDevice : public QPaintDevice {
 public:
  std::vector<std::string> calls;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
      case PdmHeight:
        return 100;
      case PdmWidthMM:
      case PdmHeightMM:
        return 26;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(std::vector<std::string>& calls) : QPaintEngine(AllFeatures), calls_(calls) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }
    void drawEllipse(const QRectF& r) override { Rects("ellipse", &r, 1); }
    void drawRects(const QRectF* r, int n) override { Rects("rects", r, n); }
    void drawRects(const QRect* r, int n) override {
      std::vector<QRectF> rects(r, r + n);
      Rects("rects", rects.data(), n);
    }
    void drawLines(const QLineF* l, int n) override {
      std::vector<QPointF> pts;
      for (int i = 0; i < n; ++i) pts.insert(pts.end(), {l[i].p1(), l[i].p2()});
      Points("lines", pts.data(), static_cast<int>(pts.size()));
    }
    void drawPath(const QPainterPath& path) override {
      std::vector<QPointF> pts;
      for (int i = 0; i < path.elementCount(); ++i) pts.push_back(path.elementAt(i));
      Points("path", pts.data(), static_cast<int>(pts.size()));
    }
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode) override { Points("polygon", p, n); }
    void drawPoints(const QPointF* p, int n) override { Points("points", p, n); }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
      Rects("pixmap", &r, 1);
    }

   private:
    void Rects(const char* what, const QRectF* r, int n) {
      std::vector<QPointF> pts;
      for (int i = 0; i < n; ++i) pts.insert(pts.end(), {r[i].topLeft(), r[i].bottomRight()});
      Points(what, pts.data(), static_cast<int>(pts.size()));
    }
    void Points(const char* what, const QPointF* p, int n) {
      std::string call = what;
      for (int i = 0; i < n; ++i)
        call += " " + QString::number(p[i].x()).toStdString() + " " +
                QString::number(p[i].y()).toStdString();
      calls_.push_back(call);
    }
    std::vector<std::string>& calls_;
  };
  mutable Engine engine_{calls};
};

std::vector<std::string> PaintedCalls(const ChartModel& model, const ChartView& view) {
  RecordingDevice device;
  {
    QPainter p(&device);
    PaintSeries(p, model, view);
  }
  return device.calls;
}

}  // namespace

// A point whose coordinates are not finite is left out of the painting of
// every series: the painter is handed exactly what it is without such points.
TEST(ChartPainting, PointsThatAreNotFiniteNeverReachThePainter) {
  const ChartView view = TenPixelsPerUnit();
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const ChartPoint leftOff[] = {{nan, 0.5}, {0.5, nan}, {inf, 0}, {0, -inf}, {-inf, nan}};
  // Radii of a bubble drawn as a circle and of one drawn as a dot.
  for (const double radius : {0.5, 0.05})
    for (const ChartSeriesId id : {kSamples, kTraits, kProjections, kNodes, kEmphasize}) {
      SCOPED_TRACE(testing::Message() << "series " << id << ", radius " << radius);
      ChartModel finite;
      finite[id].active = true;
      finite[id].points = {{-1, -1, radius, 0x000000}, {2, 1, radius, 0xFFFFFF}};
      ChartModel model = finite;
      for (ChartPoint p : leftOff) {
        p.radius = radius;
        model[id].points.insert(model[id].points.begin() + 1, p);
      }
      const std::vector<std::string> expected = PaintedCalls(finite, view);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(PaintedCalls(model, view), expected);
    }
}

// White (and cream) points on the white chart show by their rim, whatever
// their size in pixels.
TEST(ChartPainting, LightPointsShowOnTheWhiteChartAtEveryRadius) {
  const ChartView view = TenPixelsPerUnit();
  const QPointF centre(view.PixelX(0), view.PixelY(0));
  for (const ChartSeriesId id : {kProjections, kNodes})
    for (const uint32_t rgb : {0xFFFFFFu, 0xFFFBF0u})
      for (double r = 0.5; r <= 6.0; r += 0.25) {
        SCOPED_TRACE(testing::Message() << "series " << id << ", colour " << std::hex << rgb
                                        << std::dec << ", radius " << r << " px");
        ChartModel model;
        model[id].active = true;
        model[id].points = {{0, 0, r / view.scale, rgb}};
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
          QPainter p(&img);
          PaintSeries(p, model, view);
        }
        EXPECT_GT(VisiblePixelsAt(img, centre, r), 0);
      }
}

TEST(ChartHitTest, ClicksInsideTheDrawnRadiusPickTheNearestCentre) {
  const ChartView view = TenPixelsPerUnit();
  // A: radius 2 units = 20 pixels at the origin; B: the same, 2.5 units (25
  // pixels) to its right, so that the two overlap; C: a dot of 1 pixel.
  const ChartPoint A{0, 0, 2, 0}, B{2.5, 0, 2, 0}, C{-3, -3, 0.1, 0};
  const double ax = view.PixelX(0), ay = view.PixelY(0);
  const double cx = view.PixelX(-3), cy = view.PixelY(-3);
  struct Case {
    const char* what;
    std::vector<ChartPoint> points;
    double px, py;
    int expected;
  } cases[] = {
      {"15 px right of the centre", {A}, ax + 15, ay, 0},
      {"19 px down and left", {A}, ax - 13, ay + 13.5, 0},
      {"just inside the rim", {A}, ax, ay - 19.8, 0},
      {"just outside the rim", {A}, ax, ay - 20.5, -1},
      {"just outside, diagonally", {A}, ax + 14.6, ay + 14.6, -1},
      {"nearer A, A listed first", {A, B}, ax + 11, ay, 0},
      {"nearer A, A listed last", {B, A}, ax + 11, ay, 1},
      {"nearer B, B listed last", {A, B}, ax + 14, ay, 1},
      {"nearer B, B listed first", {B, A}, ax + 14, ay, 0},
      // A point smaller than a finger still takes clicks a few pixels off.
      {"4 px off a dot", {C}, cx + 4, cy, 0},
      {"7 px off a dot", {C}, cx + 7, cy, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartSeries s{"Projections", true, true, c.points};
    EXPECT_EQ(HitPoint(s, view, c.px, c.py), c.expected);
  }
}

// Points whose box a double holds always get pixels, centred in the
// rectangle: a box far out on one side (its centre overflows), one far out
// along the other axis of a long rectangle (its window is wider than a double
// holds), one narrower than any scale brings to pixels (shown as one point).
TEST(ChartView, EveryBoxADoubleHoldsIsPlacedAndCentred) {
  const double big = 1.7e308, tiny = 1e-310;
  const struct Case {
    const char* what;
    bool bubbles;
    std::vector<ChartPoint> points;
    double width, height;
  } cases[] = {
      {"far out on one side", true, {{big, 0, 0.1}, {big, 1, 0.1}}, 400, 400},
      {"tall box in a wide rectangle", true, {{0, 0, 0.1}, {0, 1.2e308, 0.1}}, 1000, 300},
      {"wide box in a tall rectangle", true, {{-1.2e308, 0, 0.1}, {0, 0, 0.1}}, 300, 1000},
      {"narrower than a pixel can be", false, {{0, 0}, {tiny, -tiny}}, 400, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartModel model;
    ChartSeries& s = model[c.bubbles ? kProjections : kTraits];
    s.active = true;
    s.points = c.points;
    const double left = 48, top = 10;
    const ChartView v = FitView(model, left, top, c.width, c.height);
    ASSERT_TRUE(PlacesEveryPoint(model, v));
    double lo_x = INFINITY, hi_x = -INFINITY, lo_y = INFINITY, hi_y = -INFINITY;
    for (const ChartPoint& p : c.points) {
      lo_x = std::min(lo_x, v.PixelX(p.x)), hi_x = std::max(hi_x, v.PixelX(p.x));
      lo_y = std::min(lo_y, v.PixelY(p.y)), hi_y = std::max(hi_y, v.PixelY(p.y));
    }
    EXPECT_NEAR((lo_x + hi_x) / 2, left + c.width / 2, 1);
    EXPECT_NEAR((lo_y + hi_y) / 2, top + c.height / 2, 1);
    EXPECT_GE(lo_x, left);
    EXPECT_LE(hi_x, left + c.width);
    EXPECT_GE(lo_y, top);
    EXPECT_LE(hi_y, top + c.height);
    // A pixel maps back to its point, within a pixel.
    for (const ChartPoint& p : c.points) {
      EXPECT_NEAR(v.DataX(v.PixelX(p.x)), p.x, 1 / v.scale);
      EXPECT_NEAR(v.DataY(v.PixelY(p.y)), p.y, 1 / v.scale);
    }
  }
}
