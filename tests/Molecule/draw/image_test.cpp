// Rendering into an image (offscreen platform): background, label discs,
// wedges, label placement; and every record of the sample SDF file.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "errors.h"
#include "fixtures.h"
#include "textfiles.h"
#include "unitmoldraw.h"
#include "vecdoc_svg.h"

namespace suite {
namespace {

using render_test::Record;

// Antialiasing spreads a 1-unit line over neighbouring pixels; these bounds
// tell "ink" from "paper" with room for that.
constexpr int kDark = 110;
constexpr int kLight = 235;

int Gray(const QImage& image, double x, double y) {
  return qGray(image.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))));
}

QImage Render(const TMol2DVec& drawer, int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);  // whatever was there before must go
  drawer.WriteToImage(image);
  return image;
}

TEST(Mol2DVecImage, EmptyPageIsWhite) {
  TMol2DVec drawer;
  const QImage image = Render(drawer, 40, 30);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
  QImage null_image;
  EXPECT_THROW(drawer.WriteToImage(null_image), Failure);
}

// C-O-C along x, the bond lines through the middle of pixel row 200: the
// white disc hides the bond ends under the O, the bonds show outside it.
TEST(Mol2DVecImage, LabelDiscHidesTheBondEnds) {
  TMol2DVec drawer;
  drawer.SetWidth(401);
  drawer.SetHeight(401);
  drawer.DrawMol(Record({{0, 0}, {1, 0, "O"}, {2, 0}}, {{1, 2, 1}, {2, 3, 1}}));
  const QImage image = Render(drawer, 401, 401);
  const double ox = drawer.MolG().GetX(2), oy = drawer.MolG().GetY(2);
  ASSERT_DOUBLE_EQ(oy, 200.5);
  EXPECT_LT(Gray(image, ox - 20, oy), kDark) << "bond outside the disc";
  EXPECT_GT(Gray(image, ox - 6.2, oy), kLight) << "bond end under the disc";
  EXPECT_GT(Gray(image, ox + 6.2, oy), kLight);
}

// The symbol's ink is centred on its atom, red for oxygen; the charge stands
// to its upper right.
TEST(Mol2DVecImage, LabelsCentredOnTheirAtoms) {
  for (const std::string symbol : {"O", "N", "Cl"}) {
    TMol2DVec drawer;
    drawer.SetWidth(101);
    drawer.SetHeight(101);
    drawer.DrawMol(Record({{0, 0, symbol, symbol == "O" ? 5 : 0}}, {}));
    const QImage image = Render(drawer, 101, 101);
    // Ink left of the atom + 3.5 belongs to the symbol (the charge starts
    // beyond it); its box should be centred on (50.5, 50.5).
    int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
    const int right = symbol == "O" ? 54 : 101;
    for (int y = 0; y < 101; ++y)
      for (int x = 0; x < right; ++x)
        if (qGray(image.pixel(x, y)) < 200) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0) << symbol << ": no ink";
    EXPECT_NEAR((x0 + x1 + 1) / 2.0, 50.5, 1.5) << symbol;
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, 50.5, 1.5) << symbol;
    EXPECT_GE(y1 - y0 + 1, 6) << symbol << ": a 10-unit font";
    if (symbol != "O") continue;
    const QColor centre_ink = image.pixelColor((x0 + 0), (y0 + y1) / 2);
    EXPECT_GT(centre_ink.red(), 150);
    EXPECT_LT(centre_ink.green(), 120);
    // The "-" of the charge: ink right of the symbol and above its middle.
    bool charge_ink = false;
    for (int y = 40; y < 50; ++y)
      for (int x = x1 + 1; x < 70; ++x) charge_ink = charge_ink || qGray(image.pixel(x, y)) < 200;
    EXPECT_TRUE(charge_ink);
  }
}

// At the label size the drawer uses, charges of -2 and -3 show the number and
// then a sign that can be seen: a flat stroke at least two pixels wide (a
// hyphen there comes out as one pale pixel).
TEST(Mol2DVecImage, NegativeChargesShowAVisibleSign) {
  for (const int code : {6, 7}) {
    TMol2DVec drawer;
    drawer.SetWidth(101);
    drawer.SetHeight(101);
    drawer.DrawMol(Record({{0, 0, "O", code}}, {}));
    const QImage image = Render(drawer, 101, 101);
    // Columns right of the symbol (which ends before x = 55) holding ink.
    std::vector<int> ink_rows_of_column(101, 0);
    for (int x = 55; x < 101; ++x)
      for (int y = 30; y < 60; ++y)
        if (qGray(image.pixel(x, y)) < 200) ++ink_rows_of_column[x];
    int first = -1, last = -1;
    for (int x = 55; x < 101; ++x)
      if (ink_rows_of_column[x] > 0) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << code << ": no charge ink";
    // The sign: the last inked columns, each only one or two rows high.
    int sign = 0;
    for (int x = last; x > first && ink_rows_of_column[x] > 0 && ink_rows_of_column[x] <= 2; --x)
      ++sign;
    EXPECT_GE(sign, 2) << code;
  }
}

TEST(Mol2DVecImage, WedgesFilled) {
  // A long bond along x; the wide end of the wedge is at atom 2 (right).
  for (const int stereo : {1, 6}) {
    TMol2DVec drawer;
    drawer.SetWidth(201);
    drawer.SetHeight(101);
    drawer.DrawMol(Record({{0, 0}, {1, 0}}, {{1, 2, 1, stereo}}));
    const QImage image = Render(drawer, 201, 101);
    const double hx = drawer.MolG().GetX(2), hy = drawer.MolG().GetY(2);
    // Inside the triangle, off its axis, near the wide end.
    const int inside = Gray(image, hx - 6, hy + 1.0);
    if (stereo == 1)
      EXPECT_LT(inside, kDark) << "filled black";
    else
      EXPECT_GT(inside, kLight) << "filled white, over the bond line";
    EXPECT_LT(Gray(image, hx - 1, hy + 2.9), 200) << "the outline";
    EXPECT_GT(Gray(image, hx - 6, hy + 5), kLight) << "outside the wedge";
  }
}

TEST(Mol2DVecImage, HaloRingInTheValueColour) {
  TMol2DVec drawer;
  drawer.SetWidth(101);
  drawer.SetHeight(101);
  drawer.SetMolGSDF(Record({{0, 0, "O"}}, {}));
  drawer.DrawMolBckg(std::vector<double>{0, 2}, 1);
  drawer.DrawMol();
  const QImage image = Render(drawer, 101, 101);
  const QColor ring = image.pixelColor(50, 50 - 9);  // between radius 7 and 10
  EXPECT_LT(ring.red(), 60);
  EXPECT_GT(ring.blue(), 200);
}

// Every record of the sample file draws into the viewer's 422 x 400 area:
// nothing fails, every entity lies on the page, the SVG parses.
TEST(Mol2DVecImage, SampleRecordsDrawOnThePage) {
  const std::vector<std::string> lines = ReadLines(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
  TMol2DVec drawer;
  drawer.SetWidth(422);
  drawer.SetHeight(400);
  TStringList record;
  int records = 0;
  for (const std::string& line : lines) {
    record.push_back(line);
    if (line != "$$$$") continue;
    drawer.VMolPage().Clear();
    drawer.DrawMol(record);
    record.clear();
    ++records;
    const VectorPage& page = drawer.VMolPage();
    ASSERT_GT(page.EntityCount(), 0) << "record " << records;
    for (const PageEntity& e : page.Entities()) {
      if (const auto* p = std::get_if<PathEntity>(&e)) {
        for (const PagePoint& q : p->points) {
          ASSERT_GE(q.x, 0) << "record " << records;
          ASSERT_LE(q.x, 422) << "record " << records;
          ASSERT_GE(q.y, 0) << "record " << records;
          ASSERT_LE(q.y, 400) << "record " << records;
        }
      }
    }
    const std::string svg = PageToSvg(page);
    ASSERT_EQ(svg.find("Nan"), std::string::npos);
    QImage image(422, 400, QImage::Format_ARGB32_Premultiplied);
    drawer.WriteToImage(image);
  }
  EXPECT_EQ(records, 163);
}

}  // namespace
}  // namespace suite
