#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "errors.h"
#include "loomsightview.h"
#include "mapfiles.h"
#include "sdfbuffer.h"

using namespace suite;
namespace fs = std::filesystem;

namespace {

fs::path TempDir(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / ("suite_viewer_" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// A projection file of one titled block with the given "x,y" lines.
std::string ProjectionBlock(const std::string& rows) {
  return "*.*.*.*.*/ Proj \\*.*.*.*.*\n" + rows + ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
}

// Three records, each closed by "$$$$"; record 3 lacks the field ActClass.
const char* kSdf =
    "mol1\n  prog\n\n  0  0  0  0  0  0            999 V2000\nM  END\n> <ActClass>\nlow\n\n> <MW>\n10\n\n$$$$\n"
    "mol2\n  prog\n\n  0  0  0  0  0  0            999 V2000\nM  END\n> <actclass>\nhigh\n\n> <MW>\n5\n\n$$$$\n"
    "mol3\n  prog\n\n  0  0  0  0  0  0            999 V2000\nM  END\n> <MW>\n7\n\n$$$$\n";

MapNodes FourNodes(const std::string&) {
  MapNodes m;
  m.D = 3, m.K = 4, m.M = 2, m.Sigma = 0.5;
  DimMatrix(m.MatX, 4, 2);
  DimMatrix(m.MatM, 2, 2);
  const double xs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int k = 1; k <= 4; ++k) m.MatX[k][1] = xs[k - 1][0], m.MatX[k][2] = xs[k - 1][1];
  m.MatM[1][1] = -0.5, m.MatM[2][1] = 0.5;
  return m;
}

}  // namespace

TEST(SdfBuffer, RecordsAndFieldNames) {
  SdfBuffer s;
  s.LoadText(std::string(kSdf) + "trailing line\n");
  EXPECT_EQ(s.RecordCount(), 3);
  EXPECT_EQ(s.RecordStarts().size(), 4u);
  // "ActClass" and "actclass" differ only in case: one name.
  EXPECT_EQ(s.FieldNames(), (std::vector<std::string>{"ActClass", "MW"}));
  const auto r2 = s.RecordLines(1);
  EXPECT_EQ(r2.front(), "mol2");
  EXPECT_EQ(r2.back(), "$$$$");
  EXPECT_TRUE(s.RecordLines(3).empty());
  std::string name;
  ASSERT_TRUE(SdfBuffer::FieldName("> <MW>", name));
  EXPECT_EQ(name, "MW");
  ASSERT_TRUE(SdfBuffer::FieldName(">  25  <LogP> (NSC-1)", name));
  EXPECT_EQ(name, "LogP> (NSC-1");
  EXPECT_FALSE(SdfBuffer::FieldName("M  END", name));
}

TEST(FieldShading, ColourRule) {
  SdfBuffer s;
  s.LoadText(std::string(kSdf) + std::string(kSdf));
  // Values 10, 5, 7 sort as text: 10, 5, 7.
  const FieldValues mw = CollectFieldValues(s, "MW");
  EXPECT_EQ(mw.distinct, (std::vector<std::string>{"10", "5", "7"}));
  EXPECT_EQ(ValueColour(mw.Place(0), 3), 0x000000u);  // 10: black
  EXPECT_EQ(ValueColour(mw.Place(1), 3), 0x808080u);  // 5: gray
  EXPECT_EQ(ValueColour(mw.Place(2), 3), 0xFFFFFFu);  // 7: white
  const FieldValues act = CollectFieldValues(s, "ActClass");
  EXPECT_EQ(act.distinct.size(), 1u);  // "low"; "actclass" is another field name
  EXPECT_EQ(ValueColour(act.Place(2), 1), kCream);  // the record lacks the field
  // More than five values: grey levels spread from black to white.
  EXPECT_EQ(ValueColour(1, 7), 0x000000u);
  EXPECT_EQ(ValueColour(7, 7), 0xFFFFFFu);
  EXPECT_EQ(ValueColour(4, 7), 0x808080u);
  EXPECT_EQ(ValueColour(4, 5), 0xC0C0C0u);
  EXPECT_EQ(ValueColour(3, 4), 0xC0C0C0u);
}

TEST(MapFiles, Responsibilities) {
  const auto d = TempDir("resp");
  const std::string path = Write(d / "R.svm", "-12.5 3:0.25 4:0.75\n? 1:1\n-1 2:0.5,3:0.5\n");
  const Responsibilities r = ReadResponsibilities(path, 4);
  ASSERT_EQ(r.Count(), 3);
  EXPECT_EQ(r.rows[0], (std::vector<std::pair<int, double>>{{3, 0.25}, {4, 0.75}}));
  EXPECT_EQ(r.rows[2].size(), 2u);  // commas separate too
  // density sums 1, 0.5, 0.75, 0.75 over nodes 1..4; index 0 holds 0 -> min 0, max 1.
  EXPECT_DOUBLE_EQ(r.density[1], 1.0);
  EXPECT_DOUBLE_EQ(r.density[2], 0.5);
  EXPECT_DOUBLE_EQ(r.density[3], 0.75);
  EXPECT_THROW(ReadResponsibilities(path, 3), NodeOutOfRange);
  const std::string neg = Write(d / "neg.svm", "0 -1:0.5\n");
  EXPECT_THROW(ReadResponsibilities(neg, 3), NodeOutOfRange);
  const std::string bad = Write(d / "bad.svm", "0 1:0.5\n0 2x\n");
  try {
    ReadResponsibilities(bad, 3);
    FAIL();
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

TEST(MapFiles, ProjectionsOfSeveralBlocks) {
  const auto d = TempDir("prj");
  const std::string path = Write(d / "Prj.mat",
                                 "*.*.*.*.*/ Proj \\*.*.*.*.*\n0.10000,-0.20000\n1.00000,1.00000\n"
                                 ".*.*.*.*.\\ Proj /.*.*.*.*.\n*.*.*.*.*/ Proj \\*.*.*.*.*\n"
                                 "-1.00000,0.50000\n.*.*.*.*.\\ Proj /.*.*.*.*.\n");
  const auto pts = ReadProjections(path);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[2], std::make_pair(-1.0, 0.5));
  const std::string bad = Write(d / "bad.mat", "*.*.*.*.*/ Proj \\*.*.*.*.*\n0.1\n");
  EXPECT_THROW(ReadProjections(bad), Failure);
}

// A line that does not read names its place and the first field that does
// not convert, whichever field it is.
TEST(MapFiles, ProjectionErrorsNameTheFirstFieldThatFails) {
  const auto d = TempDir("prjerr");
  struct Case {
    const char* text;
    const char* named;    // in the message
    const char* unnamed;  // not in it
  } cases[] = {
      {"Proj Block\n", "bad.mat, line 1: \"Proj\"", "Block"},
      {"x1,y1\n", "bad.mat, line 1: \"x1\"", "y1"},
      {"0.5,y1\n", "bad.mat, line 1: \"y1\"", "0.5"},
      {"*.*.*.*.*/ Proj \\*.*.*.*.*\n0.5,0.5\nx2 y2\n", "bad.mat, line 3: \"x2\"", "y2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string bad = Write(d / "bad.mat", c.text);
    try {
      ReadProjections(bad);
      ADD_FAILURE() << "read";
    } catch (const Failure& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.named), std::string::npos) << m;
      EXPECT_EQ(m.find(c.unnamed), std::string::npos) << m;
    }
  }
}

TEST(FieldShading, ColourTableByCountAndPlace) {
  constexpr uint32_t k = 0x000000, g = 0x808080, w = 0xFFFFFF, s = 0xC0C0C0;
  const uint32_t rows[5][5] = {
      {k, g, g, g, g}, {k, w, g, g, g}, {k, g, w, g, g}, {k, g, s, w, g}, {k, g, g, s, w},
  };
  for (int n = 1; n <= 5; ++n)
    for (int place = 1; place <= 5; ++place) {
      EXPECT_EQ(CMYColors[n][place], rows[n - 1][place - 1]) << n << " " << place;
      if (place <= n) {
        EXPECT_EQ(ValueColour(place, n), CMYColors[n][place]);
      }
    }
  EXPECT_EQ(ValueColour(0, 3), kCream);
}

TEST(Viewer, LoadShadeNavigateAndClick) {
  const auto d = TempDir("load");
  const std::string xml = Write(d / "run.xml", "<GTM/>");
  const std::string r = Write(d / "runR.svm", "-1 1:0.5 2:0.5\n-1 4:1\n-1 3:0\n");
  const std::string prj = Write(d / "runPrj.mat", ProjectionBlock("-0.5,-0.5\n0.5,0.5\n"));
  const std::string sdf = Write(d / "mols.sdf", kSdf);
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  v.Load({xml, prj, r, sdf}, 2, rep);
  EXPECT_EQ(rep.log, (std::vector<std::string>{
                         "Dimension: 3", "Number of Nodes: 4", "Number of RBF: 2",
                         "RBF Width: 0.5",
                         "WARNING: the projection file holds 2 projections, the SDF file 3 records"}));
  EXPECT_TRUE(rep.sdfLoaded);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(v.PlotEnabled(i));
  const ChartModel& c = v.Chart();
  EXPECT_EQ(c[kTraits].points.size(), 2u);
  ASSERT_EQ(c[kSamples].points.size(), 8u);  // bubbles, then dots
  EXPECT_DOUBLE_EQ(c[kSamples].points[0].radius, 0.5 * 0.5 + 0.003);  // 1/sqrt(4) x 0.5 + 0.003
  EXPECT_DOUBLE_EQ(c[kSamples].points[3].radius, 0.5 * 1.0 + 0.003);  // node 4 gathers most
  EXPECT_DOUBLE_EQ(c[kSamples].points[5].radius, 0.003);
  ASSERT_EQ(c[kProjections].points.size(), 2u);  // fewer projections than records
  EXPECT_DOUBLE_EQ(c[kProjections].points[0].radius, 0.5 * 0.1 * 2);
  EXPECT_EQ(v.Current(), 0);
  EXPECT_EQ(v.Caption(), "Looking at Record: 1 -|- ");
  ASSERT_EQ(c[kNodes].points.size(), 4u);
  EXPECT_DOUBLE_EQ(c[kNodes].points[0].radius, 0.5);  // largest responsibility: 1/sqrt(K)
  EXPECT_DOUBLE_EQ(c[kNodes].points[3].radius, 0.0);
  EXPECT_EQ(c[kNodes].points[0].rgb, kCream);  // no field chosen: no value list

  // Two projections for three records: the two are shaded, then the error.
  try {
    v.ChooseField("MW");
    ADD_FAILURE() << "no error for the record without a projection";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("2 projections for 3 records"), std::string::npos);
  }
  EXPECT_EQ(c[kProjections].points[0].rgb, 0x000000u);  // 10 first in text order
  EXPECT_EQ(c[kProjections].points[1].rgb, 0x808080u);
  EXPECT_EQ(v.Caption(), "Looking at Record: 1 -|- 10");
  EXPECT_EQ(c[kNodes].points[0].rgb, 0x000000u);
  ASSERT_EQ(c[kEmphasize].points.size(), 1u);

  EXPECT_FALSE(v.Previous());
  EXPECT_EQ(v.Current(), 0);
  EXPECT_TRUE(v.Last());
  EXPECT_EQ(v.Current(), 2);
  EXPECT_FALSE(v.Next());
  // Record 3 has no projection: no marker, no error; its responsibilities are all 0: no bubbles.
  EXPECT_TRUE(c[kEmphasize].points.empty());
  EXPECT_TRUE(c[kNodes].points.empty());
  EXPECT_FALSE(v.GoTo("0"));
  EXPECT_FALSE(v.GoTo("4"));
  EXPECT_FALSE(v.GoTo("x"));
  EXPECT_TRUE(v.GoTo("2"));
  EXPECT_EQ(v.Current(), 1);
  ASSERT_EQ(c[kEmphasize].points.size(), 1u);
  EXPECT_EQ(c[kEmphasize].points[0].x, 0.5);

  // Clicks pick a projection only while the projections are shown.
  const ChartView view = FitView(c, 0, 0, 400, 400);
  const double px = view.PixelX(-0.5), py = view.PixelY(-0.5);
  EXPECT_FALSE(v.Click(view, px, py));
  v.SetPlots(true, true, true, true);
  const ChartView shown = FitView(c, 0, 0, 400, 400);
  EXPECT_TRUE(v.Click(shown, shown.PixelX(-0.5) + 2, shown.PixelY(-0.5)));
  EXPECT_EQ(v.Current(), 0);
  EXPECT_FALSE(v.Click(shown, shown.PixelX(0.0), shown.PixelY(-0.9)));  // empty space
}

TEST(Viewer, ResponsibilityBubblesAreCreamAgainAfterEveryReload) {
  const auto d = TempDir("cream");
  const std::string xml = Write(d / "run.xml", "<GTM/>");
  const std::string r = Write(d / "runR.svm", "-1 1:1\n-1 2:1\n-1 3:1\n");
  const std::string prj = Write(d / "runPrj.mat", ProjectionBlock("0,0\n0,0\n0,0\n"));
  const std::string sdf = Write(d / "mols.sdf", kSdf);
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  v.Load({xml, prj, r, sdf}, 1, rep);
  const auto& nodes = v.Chart()[kNodes].points;
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].rgb, kCream);
  v.ChooseField("ActClass");
  EXPECT_EQ(nodes[0].rgb, 0x000000u);  // "low" of two values
  v.Load({xml, prj, r, sdf}, 1, rep);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].rgb, kCream);
  EXPECT_EQ(v.Chart()[kProjections].points[0].rgb, 0x000000u);
}

TEST(Viewer, AClickOnATraitPicksNothing) {
  const auto d = TempDir("trait");
  const std::string xml = Write(d / "run.xml", "<GTM/>");
  // Projection 2 lies right beside trait 2, at (0.5, 0).
  const std::string prj = Write(d / "runPrj.mat", ProjectionBlock("-0.9,-0.9\n0.5,0.01\n0.9,0.9\n"));
  const std::string sdf = Write(d / "mols.sdf", kSdf);
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  v.Load({xml, prj, "", sdf}, 1, rep);
  v.SetPlots(true, false, true, false);
  const ChartView view = FitView(v.Chart(), 0, 0, 400, 400);
  const double tx = view.PixelX(0.5), ty = view.PixelY(0.0);
  EXPECT_FALSE(v.Click(view, tx, ty));
  EXPECT_FALSE(v.Click(view, tx + 1, ty - 1));
  EXPECT_EQ(v.Current(), 0);
  EXPECT_TRUE(v.Click(view, view.PixelX(0.9), view.PixelY(0.9)));  // a projection
  EXPECT_EQ(v.Current(), 2);
  v.SetPlots(false, false, true, false);  // traits hidden: the same click is on the projection
  EXPECT_TRUE(v.Click(view, tx, ty));
  EXPECT_EQ(v.Current(), 1);
}

TEST(Viewer, UnreadableSdfFilesAreReportedAndChangeNothing) {
  const auto d = TempDir("badsdf");
  const std::string good = Write(d / "good.sdf", kSdf);
  const std::string none = Write(d / "none.sdf", "mol1\n  prog\n\nM  END\n> <MW>\n10\n");
  const std::string last = Write(d / "last.sdf", std::string(kSdf) + "> <MW>\n");
  const std::string prj = Write(d / "runPrj.mat", ProjectionBlock("0,0\n0,0\n0,0\n"));
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  v.Load({"", prj, "", good}, 1, rep);
  v.ShowRecord(1);
  try {
    v.Load({"", prj, "", none}, 1, rep);
    ADD_FAILURE() << "no error for an SDF file without records";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("none.sdf"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("\"$$$$\""), std::string::npos);
  }
  EXPECT_FALSE(rep.sdfLoaded);
  EXPECT_EQ(v.RecordCount(), 3);  // the earlier records stay
  EXPECT_EQ(v.Current(), 1);

  v.Load({"", prj, "", last}, 1, rep);
  v.ChooseField("ActClass");
  try {
    v.ChooseField("MW");
    ADD_FAILURE() << "no error for a data header on the last line";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("last.sdf, line 34"), std::string::npos) << e.what();
  }
  EXPECT_EQ(v.Field(), "ActClass");  // the shading of the field before stays
  EXPECT_EQ(v.Caption(), "Looking at Record: 1 -|- low");
  v.ChooseField("ActClass");  // a header of another field on the last line reads nothing
}

// A node the map lacks fails the load like a file that does not read: the
// responsibilities, node bubbles and projections of the load before stay,
// under its names.
TEST(Viewer, ResponsibilityFileOfAnotherMapFailsTheLoad) {
  const auto d = TempDir("drop");
  const std::string xml = Write(d / "run.xml", "<GTM/>");
  const std::string good = Write(d / "runR.svm", "-1 1:0.5 4:0.5\n");
  const std::string prj = Write(d / "runPrj.mat", ProjectionBlock("0,0\n1,1\n"));
  const std::string prj3 = Write(d / "run3Prj.mat", ProjectionBlock("0,0\n1,1\n2,2\n"));
  const struct {
    std::string r, message;
  } cases[] = {
      {Write(d / "aboveR.svm", "-1 1:0.5\n-1 1:0.5 9:0.5\n"),
       ", line 2: node 9, the map has 4 nodes)"},
      {Write(d / "belowR.svm", "-1 1:0.5 -2:0.5\n"), ", line 1: node -2, the map has 4 nodes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    LoomsightViewer v(FourNodes);
    LoomsightViewer::LoadReport rep;
    v.Load({xml, prj, good, ""}, 1, rep);
    ASSERT_EQ(v.Resp().Count(), 1);
    const std::vector<ChartPoint> samples = v.Chart()[kSamples].points;
    ASSERT_EQ(samples.size(), 8u);  // bubbles and dots
    try {
      v.Load({xml, prj3, c.r, ""}, 1, rep);
      ADD_FAILURE() << "loaded";
    } catch (const NodeOutOfRange& e) {
      EXPECT_EQ(std::string(e.what()),
                "ERROR: the responsibility file provided refers to non-existing nodes (" + c.r +
                    c.message);
    }
    EXPECT_TRUE(rep.log.empty()) << rep.log[0];
    EXPECT_EQ(v.Resp().Count(), 1);
    ASSERT_EQ(v.Chart()[kSamples].points.size(), samples.size());
    for (size_t k = 0; k < samples.size(); ++k)
      EXPECT_EQ(v.Chart()[kSamples].points[k].radius, samples[k].radius) << k;
    EXPECT_EQ(v.Chart()[kProjections].points.size(), 2u);
    ASSERT_TRUE(v.LoadedFiles());
    EXPECT_EQ(v.LoadedFiles()->r, good);
    EXPECT_EQ(v.LoadedFiles()->prj, prj);
  }
}

// A projection that is not a pair of finite numbers keeps its place (item j
// is record j + 1) but is neither drawn nor fitted, and the report names it
// with its record, line and text.
TEST(Viewer, ProjectionsThatAreNotFiniteAreLeftOffAndNamed) {
  const auto d = TempDir("nonfinite");
  const std::string prj = Write(
      d / "runPrj.mat",
      ProjectionBlock("-0.5,-0.5\n1e400,0\n0.5,0.5\n0,nan\n-1e400,-1e400\n0.25,Inf\n0.75,-0.25\n"));
  const std::string finite =
      Write(d / "finitePrj.mat", ProjectionBlock("-0.5,-0.5\n0.5,0.5\n0.75,-0.25\n"));
  const std::string sdf = Write(d / "mols.sdf", kSdf);
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  v.Load({"", prj, "", sdf}, 1, rep);
  EXPECT_EQ(rep.log, (std::vector<std::string>{
                         "WARNING: " + prj +
                             ": 4 projections are left off the chart: their coordinates are not "
                             "finite numbers",
                         "  record 2, line 3: \"1e400,0\"",
                         "  record 4, line 5: \"0,nan\"",
                         "  record 5, line 6: \"-1e400,-1e400\"",
                         "  record 6, line 7: \"0.25,Inf\"",
                         "WARNING: the projection file holds 7 projections, the SDF file 3 records",
                     }));
  const auto& pts = v.Chart()[kProjections].points;
  ASSERT_EQ(pts.size(), 7u);
  EXPECT_EQ(pts[2].x, 0.5);  // record 3 stays item 2
  EXPECT_EQ(pts[1].x, std::numeric_limits<double>::infinity());
  // The chart is fitted to the finite points alone.
  v.SetPlots(false, false, true, false);
  const ChartView view = FitView(v.Chart(), 0, 0, 400, 400);
  LoomsightViewer f(FourNodes);
  f.Load({"", finite, "", sdf}, 1, rep);
  f.SetPlots(false, false, true, false);
  const ChartView fitted = FitView(f.Chart(), 0, 0, 400, 400);
  EXPECT_EQ(view.x0, fitted.x0);
  EXPECT_EQ(view.y1, fitted.y1);
  EXPECT_EQ(view.scale, fitted.scale);
  // A click finds the finite projections in their places.
  ASSERT_TRUE(v.Click(view, view.PixelX(0.5), view.PixelY(0.5)));
  EXPECT_EQ(v.Current(), 2);
  // A finite file says nothing of it.
  EXPECT_EQ(rep.log, std::vector<std::string>{});
}

// A projection too far out for a view to place it and the rest in finite
// numbers would give the chart a scale of 0 and no point of any series: it is
// left off and named as one that is not finite is, and the chart, whatever the
// plots and the rectangle, is the one of the file holding "nan,nan" in its
// place. The farthest from the origin go first, as few as needed, equally far
// ones together. One whose place can be computed, however squeezed the rest
// are, stays as it always was.
TEST(Viewer, ProjectionsWithoutAFinitePlaceAreLeftOffAndNamed) {
  const struct Case {
    const char* lines;     // records 1 to 3
    std::vector<int> off;  // the records left off
  } cases[] = {
      {"-0.5,-0.5\n1.7e308,0.5\n0.5,0.5\n", {2}},
      {"-0.5,-0.5\n0.5,-1.7e308\n0.5,0.5\n", {2}},
      // Without the farther one, the nearer places with the rest.
      {"-1.7e308,0\n1e308,0\n0.5,0.5\n", {1}},
      // Without the farther one, the nearer does not place with the rest either.
      {"-1.75e308,0\n1.7e308,0\n0.5,0.5\n", {1, 2}},
      // Either would place alone, not both: neither is kept over the other.
      {"9e307,0\n-9e307,0\n0.5,0.5\n", {1, 2}},
      {"1e308,0.5\n-0.5,-0.5\n0.5,0.5\n", {}},
      {"-0.5,-0.5\n0.5,1.2e308\n0.5,0.5\n", {}},
  };
  const auto d = TempDir("nofiniteplace");
  const std::string sdf = Write(d / "mols.sdf", kSdf);
  const std::string xml = Write(d / "m.xml", "<GTM/>");  // read as FourNodes
  const std::string r = Write(d / "R.svm", "-1 1:1\n-1 2:0.5 3:0.5\n-1 4:1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::vector<std::string> lines;
    for (size_t from = 0, to; (to = std::string(c.lines).find('\n', from)) != std::string::npos;
         from = to + 1)
      lines.push_back(std::string(c.lines).substr(from, to - from));
    std::string same;
    for (size_t i = 0; i < lines.size(); ++i)
      same += (std::count(c.off.begin(), c.off.end(), int(i) + 1) ? "nan,nan" : lines[i]) + "\n";
    const std::string prj = Write(d / "runPrj.mat", ProjectionBlock(c.lines));
    const std::string nan = Write(d / "nanPrj.mat", ProjectionBlock(same));
    LoomsightViewer v(FourNodes), f(FourNodes);
    LoomsightViewer::LoadReport rep, ref;
    v.Load({xml, prj, r, sdf}, 3, rep);
    f.Load({xml, nan, r, sdf}, 3, ref);

    std::vector<std::string> expected;
    if (!c.off.empty()) {
      expected.push_back("WARNING: " + prj + ": " + std::to_string(c.off.size()) +
                         (c.off.size() == 1
                              ? " projection is left off the chart: its place among the others "
                                "cannot be computed in finite numbers"
                              : " projections are left off the chart: their places among the "
                                "others cannot be computed in finite numbers"));
      for (int rec : c.off)
        expected.push_back("  record " + std::to_string(rec) + ", line " +
                           std::to_string(rec + 1) + ": \"" + lines[rec - 1] + "\"");
    }
    const std::vector<std::string> head(rep.log.begin() + 4, rep.log.end());  // after the model's
    EXPECT_EQ(head, expected);
    const auto& pts = v.Chart()[kProjections].points;
    ASSERT_EQ(pts.size(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::isnan(pts[i].x), std::count(c.off.begin(), c.off.end(), i + 1) == 1) << i;

    for (const bool all : {true, false}) {
      v.SetPlots(all, all, true, all);
      f.SetPlots(all, all, true, all);
      for (const auto& [w, h] : {std::pair{400.0, 400.0}, {1000.0, 300.0}, {300.0, 1000.0}}) {
        SCOPED_TRACE(std::to_string(all) + " " + std::to_string(w) + "x" + std::to_string(h));
        const ChartView view = FitView(v.Chart(), 10, 20, w, h);
        ASSERT_TRUE(PlacesEveryPoint(v.Chart(), view));
        EXPECT_GT(view.scale, 0);
        for (const ChartPoint& p : v.Chart()[kEmphasize].points)
          EXPECT_EQ(std::isnan(p.x), c.off.size() && c.off[0] == 1);
        if (c.off.empty()) continue;
        const ChartView fitted = FitView(f.Chart(), 10, 20, w, h);
        EXPECT_EQ(view.x0, fitted.x0);
        EXPECT_EQ(view.y1, fitted.y1);
        EXPECT_EQ(view.scale, fitted.scale);
        // The rest are drawn where they belong: a click finds record 3 (the
        // traits, when shown, may lie under it in a squeezed chart).
        if (all) continue;
        ASSERT_TRUE(v.Click(view, view.PixelX(0.5), view.PixelY(0.5)));
        EXPECT_EQ(v.Current(), 2);
        v.ShowRecord(0);
      }
    }
  }
}

// When the model's own points do not place, no projection is to blame: none
// is left off or named.
TEST(Viewer, ProjectionsAreNotLeftOffForTheModelsPoints) {
  const auto d = TempDir("farmodel");
  const std::string xml = Write(d / "m.xml", "<GTM/>");
  const std::string prj = Write(d / "mPrj.mat", ProjectionBlock("-0.5,-0.5\n0.5,0.5\n"));
  LoomsightViewer v([](const std::string& name) {
    MapNodes m = FourNodes(name);
    m.MatM[1][1] = 1.7e308;
    return m;
  });
  LoomsightViewer::LoadReport rep;
  v.Load({xml, prj, "", ""}, 1, rep);
  EXPECT_EQ(rep.log.size(), 4u) << rep.log.back();
  EXPECT_EQ(v.Chart()[kProjections].points[0].x, -0.5);
  EXPECT_EQ(v.Chart()[kProjections].points[1].x, 0.5);
}

TEST(MapFiles, ManyProjectionsLeftOffAreCounted) {
  std::vector<NonFiniteRow> rows;
  for (int i = 0; i < 12; ++i) rows.push_back({i, i + 2L, "nan,nan"});
  const std::vector<std::string> lines = LeftOffProjectionLines("p.mat", rows);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0],
            "WARNING: p.mat: 12 projections are left off the chart: their coordinates are not "
            "finite numbers");
  EXPECT_EQ(lines[1], "  record 1, line 2: \"nan,nan\"");
  EXPECT_EQ(lines[10], "  record 10, line 11: \"nan,nan\"");
  EXPECT_EQ(lines[11], "  and 2 more");
  rows.resize(10);  // ten are all named
  const std::vector<std::string> ten = LeftOffProjectionLines("p.mat", rows);
  ASSERT_EQ(ten.size(), 11u);
  EXPECT_EQ(ten.back(), "  record 10, line 11: \"nan,nan\"");
  EXPECT_EQ(LeftOffProjectionLines("p.mat", {{0, 2, "nan,0"}})[0],
            "WARNING: p.mat: 1 projection is left off the chart: its coordinates are not finite "
            "numbers");
  EXPECT_TRUE(LeftOffProjectionLines("p.mat", {}).empty());
}

TEST(Viewer, CompanionNames) {
  const auto d = TempDir("comp");
  Write(d / "run1R.svm", "");
  Write(d / "run1Prj.mat", "");
  Companions c = CompanionsOfModel((d / "run1.xml").string());
  EXPECT_EQ(c.r, (d / "run1R.svm").string());
  EXPECT_EQ(c.prj, (d / "run1Prj.mat").string());
  c = CompanionsOfProjection((d / "run1Prj.mat").string());
  EXPECT_EQ(c.r, (d / "run1R.svm").string());
  c = CompanionsOfModel((d / "other.xml").string());
  EXPECT_TRUE(c.r.empty() && c.prj.empty());  // the window clears those edits
}

TEST(Viewer, EqualDensitiesGiveEqualRadii) {
  const auto d = TempDir("equal");
  const std::string xml = Write(d / "run.xml", "<GTM/>");
  // Every node sums to 0, as index 0 does: the densities cannot be scaled.
  const std::string r = Write(d / "runR.svm", "-1 1:0 2:0 3:0 4:0\n-1 2:0\n");
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  v.Load({xml, "", r, ""}, 1, rep);
  ASSERT_EQ(v.Resp().Count(), 2);
  const auto& pts = v.Chart()[kSamples].points;
  ASSERT_EQ(pts.size(), 8u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(std::isfinite(pts[k].radius));
    EXPECT_EQ(pts[k].radius, pts[0].radius);
  }
}

// One valid file, one thing changed: each row with what the reader says.
TEST(MapFiles, BadFilesNameTheFileAndLine) {
  const auto d = TempDir("badfiles");
  const std::string goodR = "-1.5 1:0.25 2:0.75\n-2 2:1\n";
  const std::string goodPrj =
      "*.*.*.*.*/ Proj \\*.*.*.*.*\n0.1,0.2\n0.3,0.4\n.*.*.*.*.\\ Proj /.*.*.*.*.\n";
  struct Case {
    const char* what;
    bool responsibilities;  // else a projection file
    std::string from, to;
    std::string message;  // empty: read as the valid file
  } cases[] = {
      {"node 0", true, "2:1", "0:1", "line 2: node 0, the map has 2 nodes"},
      {"negative responsibility", true, "2:1", "2:-0.5",
       "line 2: the responsibility \"2:-0.5\" is not a finite number of at least 0"},
      {"infinite responsibility", true, "2:1", "2:1e400", "line 2: the responsibility \"2:1e400\""},
      {"not a number", true, "2:1", "2:nan", "line 2: the responsibility \"2:nan\""},
      {"byte-order mark", true, "-1.5", "\xEF\xBB\xBF-1.5", ""},
      {"block not closed", false, ".*.*.*.*.\\ Proj /.*.*.*.*.\n", "",
       "the block opened on line 1 has no closing line (the file ends inside it)"},
      {"second block not closed", false, ".*.*.*.*.\\ Proj /.*.*.*.*.\n",
       ".*.*.*.*.\\ Proj /.*.*.*.*.\n*.*.*.*.*/ Proj \\*.*.*.*.*\n0.5,0.6\n",
       "the block opened on line 5 has no closing line"},
      {"byte-order mark", false, "*.*.*.*.*/", "\xEF\xBB\xBF*.*.*.*.*/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.responsibilities ? goodR : goodPrj;
    text.replace(text.find(c.from), c.from.size(), c.to);
    const std::string path = Write(d / "file", text);
    try {
      if (c.responsibilities) {
        const Responsibilities r = ReadResponsibilities(path, 2);
        EXPECT_EQ(r.rows[0], (std::vector<std::pair<int, double>>{{1, 0.25}, {2, 0.75}}));
      } else {
        EXPECT_EQ(ReadProjections(path).size(), 2u);
      }
      EXPECT_EQ(c.message, "") << "read without error";
    } catch (const Failure& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(c.message, "") << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

TEST(ChartTicks, AlwaysEndAndNeverRepeat) {
  EXPECT_EQ(AxisTicks(-1, 1, 8), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // Near 1e17 doubles lie 16 apart: a step of 5 could never be added.
  for (const auto& [lo, hi] : std::vector<std::pair<double, double>>{
           {1e17, 1e17 + 32}, {1e17 - 2, 1e17 + 34}, {-1e300, 1e300}, {5e307, 1.7e308}}) {
    const std::vector<double> t = AxisTicks(lo, hi, 8);
    EXPECT_LE(t.size(), 33u);
    for (size_t i = 1; i < t.size(); ++i) EXPECT_GT(t[i], t[i - 1]);
    for (const double x : t) EXPECT_TRUE(x >= lo && x <= hi);
  }
  EXPECT_TRUE(AxisTicks(1, 1, 8).empty());
  EXPECT_TRUE(AxisTicks(0, std::numeric_limits<double>::infinity(), 8).empty());
  EXPECT_TRUE(AxisTicks(std::nan(""), 1, 8).empty());
}

TEST(Viewer, MissingFilesAreNamedAndCountsCompared) {
  const auto d = TempDir("missing");
  const std::string prj = Write(d / "runPrj.mat",
                                "*.*.*.*.*/ Proj \\*.*.*.*.*\n-0.5,-0.5\n0.5,0.5\n0,0\n0.1,0.1\n"
                                ".*.*.*.*.\\ Proj /.*.*.*.*.\n");
  const std::string r = Write(d / "runR.svm", "-1 1:1\n-1 2:1\n");
  const std::string sdf = Write(d / "mols.sdf", kSdf);
  LoomsightViewer v(FourNodes);
  LoomsightViewer::LoadReport rep;
  const std::string xml = (d / "nothere.xml").string();
  // A named file that does not exist fails the load: nothing of the others.
  try {
    v.Load({xml, prj, r, sdf}, 2, rep);
    ADD_FAILURE() << "loaded without " << xml;
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: File " + xml + " does not exist");
  }
  EXPECT_EQ(rep.missing, std::vector<std::string>{xml});
  EXPECT_TRUE(v.Chart()[kProjections].points.empty());
  EXPECT_FALSE(v.HasRecords());
  EXPECT_FALSE(v.LoadedFiles());

  // An empty name is no file: the others load.
  v.Load({"", prj, r, sdf}, 2, rep);
  EXPECT_TRUE(rep.missing.empty());
  EXPECT_EQ(v.Chart()[kProjections].points.size(), 4u);
  EXPECT_EQ(v.RecordCount(), 3);
  EXPECT_EQ(rep.log, std::vector<std::string>{
                         "WARNING: the projection file holds 4 projections, the SDF file 3 records"});

  // With the model, the responsibility file is read and compared as well.
  const std::string model = Write(d / "run.xml", "<GTM/>");
  v.Load({model, "", r, ""}, 2, rep);
  EXPECT_TRUE(rep.missing.empty());
  EXPECT_EQ(rep.log.back(), "WARNING: the responsibility file holds 2 lines, the SDF file 3 records");
  // Records alone are compared with nothing read before.
  v.Load({"", "", "", sdf}, 2, rep);
  EXPECT_TRUE(rep.log.empty()) << rep.log[0];

  // A projection beyond the records becomes current without a record.
  v.Load({"", prj, "", ""}, 2, rep);
  v.SetPlots(false, false, true, false);
  const ChartView view = FitView(v.Chart(), 0, 0, 400, 400);
  ASSERT_TRUE(v.Click(view, view.PixelX(0.1), view.PixelY(0.1)));
  EXPECT_EQ(v.Current(), 3);
  EXPECT_FALSE(v.CurrentHasRecord());
  EXPECT_EQ(v.Caption(), "Looking at Record: 4 -|- ");
  EXPECT_TRUE(v.CurrentRecordLines().empty());
  ASSERT_TRUE(v.Click(view, view.PixelX(-0.5), view.PixelY(-0.5)));
  EXPECT_TRUE(v.CurrentHasRecord());
}

TEST(SdfBuffer, ByteOrderMarkIsNoPartOfTheFirstName) {
  const auto d = TempDir("sdfbom");
  SdfBuffer sdf;
  sdf.Load(Write(d / "bom.sdf", std::string("\xEF\xBB\xBF") + kSdf));
  ASSERT_EQ(sdf.RecordCount(), 3);
  EXPECT_EQ(sdf.RecordLines(0)[0], "mol1");
}
