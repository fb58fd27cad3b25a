// Value halos: palettes, the colour of a value, the halo discs and their
// life on the page.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "errors.h"
#include "fixtures.h"
#include "unitmoldraw.h"

namespace suite {
namespace {

using render_test::Circles;
using render_test::Kinds;
using render_test::Record;

// Colours pale on two channels and full on the third: a smaller v gives a deeper shade, so Blue(0)
// is pure blue and Blue(0xFFFF) would be white.
constexpr TFPColor Blue(uint16_t v) { return {v, v, 0xFFFF, 0xFFFF}; }
constexpr TFPColor Red(uint16_t v) { return {0xFFFF, v, v, 0xFFFF}; }
// Values that are not finite numbers, for the cases where a value must neither get a colour of its
// own nor stretch the range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ColorCase {
  double value;
  TFPColor expected;
};

class Mol2DVecColor : public ::testing::TestWithParam<ColorCase> {};

// Four bins over [-3, 2].
TEST_P(Mol2DVecColor, ValueToBinColour) {
  TMol2DVec drawer;
  drawer.SetPalette(4);
  EXPECT_EQ(drawer.FloatToFPColor(GetParam().value, -3, 2), GetParam().expected)
      << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Bins, Mol2DVecColor,
    ::testing::Values(ColorCase{0, kColorWhite}, ColorCase{0.5, Blue(0xBFFF)},  // bin 1
                      ColorCase{1, Blue(0x7FFF)},                           // 1 <= 2 * 2 / 4: bin 2
                      ColorCase{1.5, Blue(0x3FFF)}, ColorCase{2, Blue(0)},  // pure blue
                      ColorCase{-0.75, Red(0xBFFF)}, ColorCase{-3, Red(0)},  // pure red
                      ColorCase{kNaN, kColorWhite},
                      ColorCase{7, Blue(0)},  // beyond the range: deepest bin
                      ColorCase{kInf, Blue(0)}, ColorCase{-kInf, Red(0)}));

// The shade step follows the bin count. With 2 bins over [-1, 1], 0.5 is bin 1 of 2 and gets
// 0x7FFF. After going back to 4 bins, 0.25 is bin 1 of 4 and gets 0xBFFF.
TEST(Mol2DVecPalette, SetPaletteRebuilds) {
  TMol2DVec drawer;
  drawer.SetPalette(4);
  drawer.SetPalette(2);
  EXPECT_EQ(drawer.NBin(), 2);
  EXPECT_EQ(drawer.FloatToFPColor(1, -1, 1), Blue(0)) << "bin 2 of 2 is the deepest";
  EXPECT_EQ(drawer.FloatToFPColor(0.5, -1, 1), Blue(0x7FFF));
  drawer.SetPalette(4);
  EXPECT_EQ(drawer.FloatToFPColor(0.25, -1, 1), Blue(0xBFFF));
  EXPECT_EQ(drawer.FloatToFPColor(-1, -1, 1), Red(0));
}

// Without a palette even the value 0 is refused, so the bin check comes before the white case.
TEST(Mol2DVecPalette, BinCountBelowOneIsRefused) {
  TMol2DVec drawer;  // no palette yet
  EXPECT_THROW(drawer.FloatToFPColor(1, -1, 1), Failure);
  EXPECT_THROW(drawer.FloatToFPColor(0, -1, 1), Failure);
  drawer.SetPalette(-2);
  EXPECT_THROW(drawer.FloatToFPColor(1, -1, 1), Failure);
  EXPECT_THROW(drawer.SetPalette(70000), Failure);

  drawer.SetMolGSDF(Record({{0, 0, "O"}, {1, 0}}, {{1, 2, 1}}));
  const std::vector<double> w = {0, 1, 2};
  // A bin count of 0 makes DrawMolBckg throw before it adds any disc or halo entry.
  EXPECT_THROW(drawer.DrawMolBckg(w, 0), Failure);
  EXPECT_EQ(drawer.VMolPage().EntityCount(), 0) << "nothing added";
  EXPECT_TRUE(drawer.AtmCircles().empty());
}

TEST(Mol2DVecHalo, TooFewValuesAreRefused) {
  TMol2DVec drawer;
  drawer.SetMolGSDF(Record({{0, 0}, {1, 0}, {2, 0}}, {}));
  // Values are read by atom number from 1, so three atoms need four entries.
  const std::vector<double> w = {0, 1, 2};  // atom 3 has no value
  EXPECT_THROW(drawer.DrawMolBckg(w, 4), Failure);
  EXPECT_EQ(drawer.VMolPage().EntityCount(), 0);
  EXPECT_THROW(drawer.DrawMolBckg(std::vector<double>{}, 4), Failure);

  // With no atoms nothing is read, so an empty vector is accepted.
  TMol2DVec empty;  // no atoms: nothing to read, nothing to refuse
  empty.SetMolGSDF(Record({}, {}));
  EXPECT_NO_THROW(empty.DrawMolBckg(std::vector<double>{}, 4));
  EXPECT_EQ(empty.VMolPage().EntityCount(), 0);
}

// Halos come first on the page (outer then inner disc per atom), DrawMol
// moves them onto the atoms, and all-positive values use only blue shades.
TEST(Mol2DVecHalo, HalosBeneathTheMoleculeAtTheAtoms) {
  TMol2DVec drawer;
  drawer.SetMolGSDF(Record({{0, 0}, {1, 0, "O"}, {2, 0}}, {{1, 2, 1}, {2, 3, 1}}));
  // With a top of 4 and 4 bins, the values 1, 2 and 4 fall in bins 1, 2 and 4. That gives the
  // three shades expected below.
  drawer.DrawMolBckg(std::vector<double>{99, 1, 2, 4}, 4);  // W[0] is not read
  // Two discs per atom, still at the origin until DrawMol places them.
  EXPECT_EQ(Kinds(drawer.VMolPage()), "cccccc");
  for (const CircleEntity* c : Circles(drawer.VMolPage()))
    EXPECT_EQ(c->center, (PagePoint{0, 0})) << "placed by DrawMol";
  drawer.DrawMol();
  // The discs stay first, then two arcs for each of the two bonds, then the O label.
  EXPECT_EQ(Kinds(drawer.VMolPage()),
            "cccccc"
            "pppp"
            "ct");

  const VectorPage& page = drawer.VMolPage();
  const TFPColor expected[] = {Blue(0xBFFF), Blue(0x7FFF), Blue(0)};
  // Indexed by atom number, so entry 0 goes unused.
  ASSERT_EQ(drawer.AtmCircles().size(), 4u);
  for (NODE i = 1; i <= 3; ++i) {
    const RCircles& h = drawer.AtmCircles()[i];
    const auto& outer = std::get<CircleEntity>(page.Entity(h.COut));
    const auto& inner = std::get<CircleEntity>(page.Entity(h.CIn));
    // The lower entity index is drawn first, so the coloured ring shows around the white disc.
    EXPECT_LT(h.COut, h.CIn) << "the coloured disc lies under the white one";
    EXPECT_EQ(outer.radius, 10);
    EXPECT_EQ(inner.radius, 7);
    EXPECT_EQ(outer.brush, (Brush{expected[i - 1], FillStyle::Solid})) << i;
    EXPECT_EQ(inner.brush, (Brush{kColorWhite, FillStyle::Solid}));
    EXPECT_EQ(outer.pen, Pen{});
    EXPECT_EQ(inner.pen, Pen{});
    const PagePoint atom{drawer.MolG().GetX(i), drawer.MolG().GetY(i)};
    EXPECT_EQ(outer.center, atom);
    EXPECT_EQ(inner.center, atom);
  }
}

TEST(Mol2DVecHalo, NegativeValuesAndValuesThatAreNotNumbers) {
  TMol2DVec drawer;
  drawer.SetMolGSDF(Record({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}));
  // The NaN and the infinity do not stretch the range [-2, 1].
  drawer.DrawMolBckg(std::vector<double>{0, -2, kNaN, 1, kInf}, 2);
  const VectorPage& page = drawer.VMolPage();
  const TFPColor expected[] = {Red(0), kColorWhite, Blue(0), Blue(0)};
  for (NODE i = 1; i <= 4; ++i)
    EXPECT_EQ(std::get<CircleEntity>(page.Entity(drawer.AtmCircles()[i].COut)).brush.color,
              expected[i - 1])
        << i;
}

// Once the page is cleared, the halo entries are forgotten: a later drawing
// moves nothing that is no longer on the page.
TEST(Mol2DVecHalo, ClearingThePageForgetsTheHalos) {
  TMol2DVec drawer;
  const TStringList two = Record({{0, 0, "O"}, {1, 0}}, {{1, 2, 1}});
  drawer.SetMolGSDF(two);
  drawer.DrawMolBckg(std::vector<double>{0, 1, -1}, 3);
  drawer.DrawMol();
  // Clearing only the page must also drop the stored entity indexes. Otherwise the next DrawMol
  // would move entities that no longer exist.
  drawer.VMolPage().Clear();
  const TStringList five = Record({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0, "N"}},
                                  {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
  ASSERT_NO_THROW(drawer.DrawMol(five));
  EXPECT_TRUE(drawer.AtmCircles().empty());
  // Four bonds with two arcs each, and the N label: no circle survives.
  EXPECT_EQ(Kinds(drawer.VMolPage()),
            "pppppppp"
            "ct");

  // The drawer's own Clear forgets them too.
  drawer.VMolPage().Clear();
  drawer.SetMolGSDF(two);
  drawer.DrawMolBckg(std::vector<double>{0, 1, -1}, 3);
  // The drawer's Clear drops the halo entries, so drawing again adds only the bond and the label.
  drawer.Clear();
  ASSERT_NO_THROW(drawer.DrawMol(two));
  EXPECT_EQ(Kinds(drawer.VMolPage()),
            "pp"
            "ct");
}

TEST(Mol2DVecHalo, AtomWithoutAPlaceShowsNoHalo) {
  TMol2DVec drawer;
  drawer.SetMolGSDF(Record({{0, 0}, {1, 0}}, {{1, 2, 1}}));
  drawer.DrawMolBckg(std::vector<double>{0, 1, 2}, 2);
  // Atom 1 loses its y coordinate after the halos were added.
  drawer.MolG().SetY(1, kNaN);
  drawer.DrawMol();
  // Every disc stays finite. Any disc left without a place has its pen and brush cleared instead,
  // so it draws nothing.
  for (const CircleEntity* c : Circles(drawer.VMolPage())) {
    EXPECT_TRUE(IsFinite(*c));
    EXPECT_EQ(c->pen.style, StrokeStyle::Clear);
    EXPECT_EQ(c->brush.style, FillStyle::Clear);
  }
}

}  // namespace
}  // namespace suite
