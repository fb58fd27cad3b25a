// Entity-level tests of the molecule drawer: the shapes it puts on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.h"
#include "unitmoldraw.h"

namespace suite {
namespace {

using render_test::AtomLine;
using render_test::BondLine;
using render_test::Circles;
using render_test::Kinds;
using render_test::Paths;
using render_test::Record;
using render_test::Texts;

constexpr double kTol = 1e-9;
const std::string kMinus = "\u2212";

void ExpectPoint(const PagePoint& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, kTol) << what;
  EXPECT_NEAR(p.y, y, kTol) << what;
}

bool AllFinite(const VectorPage& page) {
  for (const PageEntity& e : page.Entities())
    if (!IsFinite(e)) return false;
  return true;
}

// A 422 x 400 area and a molecule 10 wide and 5 high: every coordinate is
// scaled by 422 * 0.7 / 10, the mean lands in the middle, and y turns over
// (the record's y grows upwards, the page's downwards).
TEST(Mol2DVecGeometry, ScalesTheLargerExtentAndCentresTheMean) {
  TMol2DVec drawer;
  drawer.SetWidth(422);
  drawer.SetHeight(400);
  const std::vector<AtomLine> atoms = {{0, 0}, {10, 0}, {4, 5}};
  drawer.DrawMol(Record(atoms, {{1, 2, 1}, {1, 3, 1}}));
  const double s = 422 * 0.7 / 10;
  const double mx = 14.0 / 3, my = 5.0 / 3;
  for (NODE i = 1; i <= 3; ++i) {
    EXPECT_NEAR(drawer.MolG().GetX(i), 211 + s * (atoms[i - 1].x - mx), kTol) << i;
    EXPECT_NEAR(drawer.MolG().GetY(i), 200 - s * (atoms[i - 1].y - my), kTol) << i;
  }
  EXPECT_LT(drawer.MolG().GetY(3), 200.0) << "the top atom of the record is drawn at the top";
  const auto paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 4u);  // each bond once per arc
  ExpectPoint(paths[0]->points[0], drawer.MolG().GetX(1), drawer.MolG().GetY(1), "tail");
  ExpectPoint(paths[0]->points[1], drawer.MolG().GetX(2), drawer.MolG().GetY(2), "head");
  EXPECT_EQ(drawer.VMolPage().Width(), 422);
  EXPECT_EQ(drawer.VMolPage().Height(), 400);
}

TEST(Mol2DVecGeometry, EqualExtentsUseTheHeight) {
  TMol2DVec drawer;
  drawer.SetWidth(300);
  drawer.SetHeight(100);
  drawer.DrawMol(Record({{0, 0}, {2, 2}}, {{1, 2, 1}}));
  EXPECT_NEAR(drawer.MolG().GetX(2) - drawer.MolG().GetX(1), 100 * 0.7, kTol);
}

// A molecule without extent (one atom, or atoms on one point) keeps scale 1
// and no entity gets a coordinate that is not a number.
TEST(Mol2DVecGeometry, ZeroExtentsDrawAtScaleOneWithoutNaN) {
  TMol2DVec drawer;
  drawer.DrawMol(Record({{3, 4, "O"}}, {}));
  EXPECT_DOUBLE_EQ(drawer.MolG().GetX(1), 50.0);
  EXPECT_DOUBLE_EQ(drawer.MolG().GetY(1), 50.0);
  EXPECT_EQ(Kinds(drawer.VMolPage()), "ct");

  // Two atoms on one point, joined by a double bond and by a wedge: the offset
  // lines and the wedge have no direction and are left out; the labels stay.
  TMol2DVec coincident;
  coincident.DrawMol(Record({{1, 1, "N"}, {1, 1, "O"}, {1, 1}}, {{1, 2, 2}, {1, 3, 1, 1}}));
  EXPECT_TRUE(AllFinite(coincident.VMolPage()));
  EXPECT_EQ(Texts(coincident.VMolPage()).size(), 2u);
  for (const PathEntity* p : Paths(coincident.VMolPage())) EXPECT_FALSE(p->closed);
}

TEST(Mol2DVecGeometry, AtomWithoutDefinedCoordinateLeavesNoNaNOnThePage) {
  TMol2DVec drawer;
  drawer.SetMolGSDF(Record({{0, 0, "N"}, {1, 0, "O"}, {2, 1}}, {{1, 2, 2}, {2, 3, 1}}));
  drawer.MolG().SetX(2, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NO_THROW(drawer.DrawMol());
  EXPECT_TRUE(AllFinite(drawer.VMolPage()));
}

TEST(Mol2DVecGeometry, RecordWithoutAtomsAddsNothing) {
  TMol2DVec drawer;
  drawer.DrawMol(Record({}, {}));
  EXPECT_EQ(drawer.VMolPage().EntityCount(), 0);
}

// Two atoms along x: the bond lies on page y 50 in a 100 x 100 area.
struct BondLinesCase {
  int type;
  std::vector<double> offsets;  // y of each line drawn for one arc, minus 50
};

class Mol2DVecBondLines : public ::testing::TestWithParam<BondLinesCase> {};

TEST_P(Mol2DVecBondLines, ParallelLinesAtTheirOffsets) {
  const BondLinesCase& c = GetParam();
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0}, {1, 0}}, {{1, 2, c.type}}));
  const auto paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 2 * c.offsets.size()) << "both arcs draw the bond";
  for (size_t i = 0; i < paths.size(); ++i) {
    const double y = 50 + c.offsets[i % c.offsets.size()];
    ASSERT_EQ(paths[i]->points.size(), 2u);
    ExpectPoint(paths[i]->points[0], 15, y, "start");
    ExpectPoint(paths[i]->points[1], 85, y, "end");
    EXPECT_EQ(paths[i]->pen, Pen{});
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, Mol2DVecBondLines,
                         ::testing::Values(BondLinesCase{1, {0}},           // single
                                           BondLinesCase{2, {3, -3}},       // ethene
                                           BondLinesCase{3, {0, 2, -2}}));  // ethyne

// An aromatic bond T -> H along x, with T's other aromatic neighbour r:
// the dotted line goes to r's side when the angle at T exceeds 90 degrees.
struct AromaticSideCase {
  double angle_degrees;  // of r at T, counter-clockwise in the record
  double dotted_dy;      // page y of the dotted line minus that of the bond
};

class Mol2DVecAromaticSide : public ::testing::TestWithParam<AromaticSideCase> {};

TEST_P(Mol2DVecAromaticSide, DottedLineOnTheRingSide) {
  const double a = GetParam().angle_degrees * 3.14159265358979323846 / 180;
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0}, {1, 0}, {std::cos(a), std::sin(a)}}, {{1, 2, 4}, {1, 3, 4}}));
  const auto paths = Paths(drawer.VMolPage());
  // Arc 1 is 1 -> 2: the dotted line first, then the plain line.
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0]->pen.style, StrokeStyle::Dot);
  EXPECT_EQ(paths[1]->pen.style, StrokeStyle::Solid);
  const double bond_y = drawer.MolG().GetY(1);
  EXPECT_NEAR(paths[1]->points[0].y, bond_y, kTol);
  EXPECT_NEAR(paths[0]->points[0].y - bond_y, GetParam().dotted_dy, kTol);
  EXPECT_NEAR(paths[0]->points[1].y - bond_y, GetParam().dotted_dy, kTol);
}

INSTANTIATE_TEST_SUITE_P(Sides, Mol2DVecAromaticSide,
                         ::testing::Values(AromaticSideCase{120, -3},  // r above: line above
                                           AromaticSideCase{-120, 3},  // r below: line below
                                           AromaticSideCase{60, 3}));  // acute: away from r

struct WedgeCase {
  int type;
  int stereo;
  bool reversed;  // bond line names atom 2 first
  bool wedge;
  TFPColor fill;
};

class Mol2DVecWedge : public ::testing::TestWithParam<WedgeCase> {};

TEST_P(Mol2DVecWedge, TriangleFromTheFirstAtom) {
  const WedgeCase& c = GetParam();
  TMol2DVec drawer;
  const BondLine bond =
      c.reversed ? BondLine{2, 1, c.type, c.stereo} : BondLine{1, 2, c.type, c.stereo};
  drawer.DrawMol(Record({{0, 0}, {1, 1}}, {bond}));
  std::vector<const PathEntity*> wedges;
  for (const PathEntity* p : Paths(drawer.VMolPage()))
    if (p->closed) wedges.push_back(p);
  if (!c.wedge) {
    EXPECT_TRUE(wedges.empty());
    return;
  }
  ASSERT_EQ(wedges.size(), 2u);
  EXPECT_EQ(Kinds(drawer.VMolPage()), "pppp") << "line, wedge, for each arc";
  const PathEntity& w = *std::get_if<PathEntity>(&drawer.VMolPage().Entity(1));
  ASSERT_TRUE(w.closed);
  ASSERT_EQ(w.points.size(), 3u);
  const NODE narrow = c.reversed ? 2 : 1, wide = c.reversed ? 1 : 2;
  const auto& mol = drawer.MolG();
  ExpectPoint(w.points[0], mol.GetX(narrow), mol.GetY(narrow), "point at the first atom");
  ExpectPoint({(w.points[1].x + w.points[2].x) / 2, (w.points[1].y + w.points[2].y) / 2},
              mol.GetX(wide), mol.GetY(wide), "wide end centred on the second atom");
  EXPECT_NEAR(std::hypot(w.points[1].x - w.points[2].x, w.points[1].y - w.points[2].y), 6, kTol);
  EXPECT_EQ(w.brush.style, FillStyle::Solid);
  EXPECT_EQ(w.brush.color, c.fill);
  EXPECT_EQ(w.pen, Pen{}) << "black solid outline";
}

INSTANTIATE_TEST_SUITE_P(
    Stereo, Mol2DVecWedge,
    ::testing::Values(WedgeCase{1, 1, false, true, kColorBlack},
                      WedgeCase{1, 1, true, true, kColorBlack},
                      WedgeCase{1, 6, false, true, kColorWhite},
                      WedgeCase{1, 4, false, true, kDrawerGray}, WedgeCase{1, 0, false, false, {}},
                      WedgeCase{2, 1, false, false, {}}));  // a double bond gets no wedge

struct LabelCase {
  std::string symbol;
  int charge_code;
  bool labelled;
  std::string charge;
  TFPColor color;
};

class Mol2DVecLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Mol2DVecLabel, DiscSymbolAndCharge) {
  const LabelCase& c = GetParam();
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0, c.symbol, c.charge_code}}, {}));
  const VectorPage& page = drawer.VMolPage();
  if (!c.labelled) {
    EXPECT_EQ(page.EntityCount(), 0);
    return;
  }
  ASSERT_EQ(Kinds(page), c.charge.empty() ? "ct" : "ctt");
  const CircleEntity& disc = *Circles(page)[0];
  ExpectPoint(disc.center, 50, 50, "disc");
  EXPECT_EQ(disc.radius, 7);
  EXPECT_EQ(disc.brush, (Brush{kColorWhite, FillStyle::Solid}));
  EXPECT_EQ(disc.pen.style, StrokeStyle::Clear);

  const TextEntity& symbol = *Texts(page)[0];
  EXPECT_EQ(symbol.text, c.symbol);
  ExpectPoint(symbol.anchor, 50, 50, "the symbol is centred on its atom");
  EXPECT_EQ(symbol.halign, TextHAlign::Middle);
  EXPECT_EQ(symbol.valign, TextVAlign::Central);
  EXPECT_EQ(symbol.font.name, "Sans");
  EXPECT_EQ(symbol.font.size, 10);
  EXPECT_EQ(symbol.font.color, c.color);
  if (c.charge.empty()) return;

  const TextEntity& charge = *Texts(page)[1];
  EXPECT_EQ(charge.text, c.charge);
  EXPECT_EQ(charge.font.size, 6) << "two thirds of the label size";
  EXPECT_EQ(charge.font.color, c.color);
  EXPECT_EQ(charge.halign, TextHAlign::Start);
  // Upper right of the symbol, clear of its letters (capitals are about
  // 0.7 em wide, small letters 0.5 em).
  const double half_width = c.symbol.size() == 1 ? 3.5 : 6.0;
  EXPECT_GE(charge.anchor.x, 50 + half_width);
  EXPECT_LE(charge.anchor.x, 50 + half_width + 2);
  EXPECT_LT(charge.anchor.y, 50 - 2);
}

constexpr TFPColor Label8(uint8_t r, uint8_t g, uint8_t b) {
  return {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
          static_cast<uint16_t>(b * 257), 0xFFFF};
}

INSTANTIATE_TEST_SUITE_P(
    Atoms, Mol2DVecLabel,
    ::testing::Values(LabelCase{"C", 0, false, "", {}},
                      LabelCase{"C", 3, true, "+", Label8(0, 0, 0)},
                      LabelCase{"O", 5, true, kMinus, Label8(255, 0, 0)},
                      LabelCase{"N", 4, true, "", Label8(0, 0, 255)},
                      LabelCase{"N", 2, true, "2+", Label8(0, 0, 255)},
                      LabelCase{"S", 7, true, "3" + kMinus, Label8(127, 127, 0)},
                      LabelCase{"Cl", 1, true, "3+", Label8(0, 127, 0)},
                      LabelCase{"C", 9, false, "", {}}));  // a code outside 1..7 is no charge

// Reacting-centre bonds: the plain line, and over the middle half of a line a
// wide coloured one.
struct MarkedCase {
  int type;
  int centre;
  std::vector<double> offsets;  // y offset of each line of one arc
  std::vector<TFPColor> marks;  // colour of the mark after it, black: none
};

class Mol2DVecMarked : public ::testing::TestWithParam<MarkedCase> {};

TEST_P(Mol2DVecMarked, MiddleHalfInColour) {
  const MarkedCase& c = GetParam();
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0}, {1, 0}}, {{1, 2, c.type, 0, c.centre}}));
  const auto paths = Paths(drawer.VMolPage());
  size_t k = 0;
  for (size_t line = 0; line < c.offsets.size(); ++line) {
    ASSERT_LT(k, paths.size());
    const double y = 50 + c.offsets[line];
    EXPECT_EQ(paths[k]->pen, Pen{});
    ExpectPoint(paths[k]->points[0], 15, y, "line start");
    ExpectPoint(paths[k]->points[1], 85, y, "line end");
    ++k;
    if (c.marks[line] == kColorBlack) continue;
    ASSERT_LT(k, paths.size());
    EXPECT_EQ(paths[k]->pen.color, c.marks[line]);
    EXPECT_EQ(paths[k]->pen.width, 3);
    ExpectPoint(paths[k]->points[0], 15 + 70 * 0.25, y, "mark start");
    ExpectPoint(paths[k]->points[1], 85 - 70 * 0.25, y, "mark end");
    ++k;
  }
  EXPECT_EQ(paths.size(), 2 * k) << "both arcs draw the bond";
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Mol2DVecMarked,
    ::testing::Values(MarkedCase{1, 4, {0}, {kColorGreen}},                   // code 14
                      MarkedCase{1, -1, {0}, {kColorRed}},                    // code 18
                      MarkedCase{2, 8, {3, -3}, {kColorGreen, kColorBlack}},  // code 22
                      MarkedCase{1, 8, {3, -3}, {kColorRed, kColorBlack}}));  // code 25

// Codes the drawer has no form of its own for are drawn by their plain order
// instead of vanishing.
struct PlainOrderCase {
  int type;
  int centre;
  std::string pens;  // one letter per path of one arc: 's' solid, 'd' dotted
  size_t lines;      // distinct y positions among them
};

class Mol2DVecPlainOrder : public ::testing::TestWithParam<PlainOrderCase> {};

TEST_P(Mol2DVecPlainOrder, DrawnAsTheirBondOrder) {
  const PlainOrderCase& c = GetParam();
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0}, {1, 0}}, {{1, 2, c.type, 0, c.centre}}));
  const auto paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 2 * c.pens.size());
  std::vector<double> ys;
  for (size_t i = 0; i < c.pens.size(); ++i) {
    EXPECT_EQ(paths[i]->pen.style, c.pens[i] == 'd' ? StrokeStyle::Dot : StrokeStyle::Solid) << i;
    EXPECT_EQ(paths[i]->pen.color, kColorBlack);
    EXPECT_EQ(paths[i]->pen.width, 1);
    bool seen = false;
    for (double y : ys) seen = seen || std::fabs(y - paths[i]->points[0].y) < kTol;
    if (!seen) ys.push_back(paths[i]->points[0].y);
  }
  EXPECT_EQ(ys.size(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Mol2DVecPlainOrder,
    ::testing::Values(PlainOrderCase{2, 4, "ss", 2},   // 15: double, made or broken
                      PlainOrderCase{2, -1, "ss", 2},  // 19: double, not a centre
                      PlainOrderCase{2, 12, "ss", 2},  // 29
                      PlainOrderCase{3, 8, "sss", 3},  // 23: triple
                      PlainOrderCase{4, 1, "ds", 2},   // 17: aromatic
                      PlainOrderCase{1, 1, "s", 1},    // 31: single
                      PlainOrderCase{5, 0, "s", 1},    // query: single or double
                      PlainOrderCase{8, 0, "s", 1},    // query: any
                      PlainOrderCase{7, 4, "s", 1}));  // unknown code 98

// Page order: all bonds, then atom by atom its disc, symbol and charge.
TEST(Mol2DVecOrder, BondsThenEachAtomsDiscSymbolCharge) {
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0, "N", 3}, {1, 0}, {2, 0, "O"}}, {{1, 2, 1}, {2, 3, 2}}));
  EXPECT_EQ(Kinds(drawer.VMolPage()),
            "pppppp"
            "ctt"
            "ct");
  const auto texts = Texts(drawer.VMolPage());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->text, "N");
  EXPECT_EQ(texts[1]->text, "+");
  EXPECT_EQ(texts[2]->text, "O");
}

// A record whose atom block holds no charges and whose charge line does:
// the labels show the charges of the line.
TEST(Mol2DVecOrder, ChargesOfTheChargeLineAreDrawn) {
  TStringList record = Record({{0, 0, "C"}, {1, 0, "N"}, {2, 0, "C"}, {3, 0, "C"}, {4, 0, "C"},
                               {5, 0, "C"}, {6, 0, "C"}, {7, 0, "O"}},
                              {{1, 2, 1}, {7, 8, 1}});
  record.insert(record.end() - 1, "M  CHG  2   2   1   8  -1");
  TMol2DVec drawer;
  drawer.DrawMol(record);
  std::vector<std::string> labels;
  for (const TextEntity* t : Texts(drawer.VMolPage())) labels.push_back(t->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"N", ChargeText(1), "O", ChargeText(-1)}));
}

TEST(Mol2DVecOrder, PageAccumulatesUntilItsOwnerClearsIt) {
  TMol2DVec drawer;
  const TStringList record = Record({{0, 0, "O"}, {1, 0}}, {{1, 2, 1}});
  drawer.DrawMol(record);
  const int once = drawer.VMolPage().EntityCount();
  drawer.DrawMol(record);
  EXPECT_EQ(drawer.VMolPage().EntityCount(), 2 * once);
  drawer.VMolPage().Clear();
  drawer.DrawMol(record);
  EXPECT_EQ(drawer.VMolPage().EntityCount(), once);
}

TEST(Mol2DVecOrder, ClearLeavesAnEmptyUsableDrawer) {
  TMol2DVec drawer;
  drawer.SetWidth(200);
  drawer.DrawMol(Record({{0, 0, "O"}, {1, 0}}, {{1, 2, 1}}));
  drawer.Clear();
  EXPECT_EQ(drawer.MolG().Lire_NX(), 0);
  EXPECT_EQ(drawer.VMolDoc().PageCount(), 1);
  EXPECT_EQ(drawer.VMolPage().EntityCount(), 0);
  EXPECT_EQ(drawer.VMolPage().Width(), 200);
  drawer.DrawMol(Record({{0, 0, "O"}, {1, 0}}, {{1, 2, 1}}));
  EXPECT_GT(drawer.VMolPage().EntityCount(), 0);
}

// The forms that no record code reaches, through their point forms.
TEST(Mol2DVecForms, TripleAndAromaticReactionForms) {
  TMol2DVec drawer;
  drawer.DrawTripleBondD(0, 0, 10, 0, 16);  // every line marked green
  auto paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 6u);
  for (size_t i = 1; i < 6; i += 2) EXPECT_EQ(paths[i]->pen.color, kColorGreen);
  ExpectPoint(paths[2]->points[0], 0, 2, "plus line");
  ExpectPoint(paths[4]->points[0], 0, -2, "minus line");

  drawer.VMolPage().Clear();
  drawer.DrawTripleBondD(0, 0, 10, 0, 28);  // plus and minus red, centre plain
  paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 5u);
  EXPECT_EQ(paths[0]->pen, Pen{});
  EXPECT_EQ(paths[2]->pen.color, kColorRed);
  EXPECT_EQ(paths[4]->pen.color, kColorRed);

  drawer.VMolPage().Clear();
  drawer.DrawAromaticBondD(0, 0, 10, 0, 18);
  paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->pen.style, StrokeStyle::Dot);
  EXPECT_EQ(paths[0]->pen.color, kColorRed);
}

TEST(Mol2DVecForms, AromaticReactionRecordForm) {
  // Code 30 (aromatic, status 12): green dotted offset line, plain centre,
  // and the opposite offset line marked red.
  TMol2DVec drawer;
  drawer.SetMolGSDF(Record({{0, 0}, {1, 0}}, {{1, 2, 4, 0, 12}}));
  drawer.MolCenter();
  const RBond* bond = drawer.MolG().GetBond(1);
  ASSERT_EQ(bond->B, 30);
  drawer.DrawAromaticBondD(bond);
  const auto paths = Paths(drawer.VMolPage());
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0]->pen.style, StrokeStyle::Dot);
  EXPECT_EQ(paths[0]->pen.color, kColorGreen);
  EXPECT_EQ(paths[1]->pen, Pen{});
  EXPECT_NEAR(paths[1]->points[0].y, 50, kTol);
  EXPECT_NEAR(paths[2]->points[0].y - 50, -(paths[0]->points[0].y - 50), kTol);
  EXPECT_EQ(paths[3]->pen.color, kColorRed);
}

TEST(Mol2DVecCharge, ChargeTexts) {
  EXPECT_EQ(ChargeText(0), "");
  EXPECT_EQ(ChargeText(1), "+");
  EXPECT_EQ(ChargeText(-1), kMinus) << "one unit has no number, either sign";
  EXPECT_EQ(ChargeText(3), "3+");
  EXPECT_EQ(ChargeText(-2), "2" + kMinus);
  EXPECT_EQ(ChargeText(-3), "3" + kMinus) << "a hyphen is one pale pixel at label size";
}

}  // namespace
}  // namespace suite
