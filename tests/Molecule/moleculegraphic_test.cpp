/*
 * Tests TMoleculeGraphic: the per-atom and per-bond property layout it sets up, LoadSDF's reading
 * of the atom, bond and "M  CHG" lines of an SDF record, and the colours, fonts and pen and brush
 * styles it keeps in the atoms' and bonds' byte arrays. It also covers geometry about the mean
 * position, hydrogen counts from the valence table, the SDF charge codes, and a comparison of
 * every record of a sample file with an expected listing. Records are built line by line with the
 * moltest helpers, and a single line is cut or replaced to test the parser's errors.
 */
#include "moleculegraphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "moltest_support.h"
#include "numtext.h"
#include "textfiles.h"

using namespace suite;
using moltest::AtomLine;
using moltest::BondLine;
using moltest::FailureText;
using moltest::Output;
using moltest::Record;

namespace {

// Six carbons in a ring with aromatic bond order 4, except that atom 6 is nitrogen. The closing
// bond is written 6-1 with stereo code 1, so tests can check that a record keeps its ends as
// written.
TStringList Benzene() {
  return Record(
      "benzene",
      {AtomLine("1.2990", "0.7500", "0.0000", "C"), AtomLine("0.0000", "1.5000", "0.0000", "C"),
       AtomLine("-1.2990", "0.7500", "0.0000", "C"), AtomLine("-1.2990", "-0.7500", "0.0000", "C"),
       AtomLine("0.0000", "-1.5000", "0.0000", "C"), AtomLine("1.2990", "-0.7500", "0.0000", "N")},
      {BondLine(1, 2, 4), BondLine(2, 3, 4), BondLine(3, 4, 4), BondLine(4, 5, 4),
       BondLine(5, 6, 4), BondLine(6, 1, 4, 1)});
}

// Wraps GetAtomFont and drops the font size.
TFPColor LabelColour(const TMoleculeGraphic& mol, NODE atom) {
  TFPColor colour;
  uint8_t size = 0;
  mol.GetAtomFont(atom, colour, size);
  return colour;
}

}  // namespace

// The sizes are laid out on construction and again on Clear, which also puts the default font size
// back to 10.
TEST(MoleculeGraphic, PropertyLayoutAfterCreateAndClear) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  EXPECT_EQ(mol->APrpSze(), 3);
  EXPECT_EQ(mol->ABytSze(), 16);
  EXPECT_EQ(mol->BPrpSze(), 0);
  EXPECT_EQ(mol->BBytSze(), 11);
  EXPECT_EQ(mol->DefaultFontSize(), 10);
  EXPECT_EQ(mol->DefaultFontCol(), kColorBlack);
  mol->SetDefaultFontSize(14);
  mol->Clear();
  EXPECT_EQ(mol->ABytSze(), 16);  // laid out again, not appended twice
  EXPECT_EQ(mol->DefaultFontSize(), 10);
}

TEST(MoleculeGraphic, ReadsCoordinatesSymbolsChargesAndStereo) {
  // The name has outer blanks and the last atom line ends after its symbol, so the reader must
  // keep the name untrimmed and take the missing charge column as 0.
  const TStringList lines = Record(
      "  sample  ",
      {AtomLine("-0.6494", "0.3505", "1.25", "C", 0), AtomLine("0.8497", "-12.5", "0", "N", 3),
       AtomLine("2", "3", "4", "O", 5), AtomLine("1", "1", "1", "Cl", 4),
       // Cut after the symbol: no charge column at all.
       AtomLine("5", "5", "5", "S").substr(0, 34)},
      {BondLine(1, 2, 1, 1), BondLine(2, 3, 2, 0), BondLine(1, 4, 1, 6), BondLine(4, 5, 3)});
  auto mol = std::make_unique<TMoleculeGraphic>();
  EXPECT_EQ(Output([&] { mol->LoadSDF(lines); }), "");
  EXPECT_EQ(mol->MolName(), "  sample  ");  // untrimmed
  ASSERT_EQ(mol->ReadPNX(), 5);
  ASSERT_EQ(mol->ReadPM(), 8);
  EXPECT_EQ(mol->GetX(1), -0.6494);
  EXPECT_EQ(mol->GetY(1), 0.3505);
  EXPECT_EQ(mol->GetZ(1), 1.25);
  EXPECT_EQ(mol->GetY(2), -12.5);
  EXPECT_EQ(mol->GetS(4), "Cl");
  EXPECT_EQ(mol->GetAtom(4)->Z, 17);
  // GetZ of TMoleculeGraphic returns the z coordinate and hides the base GetZ, which returns the
  // atomic number, so the base version is called by name.
  EXPECT_EQ(mol->TMoleculeBase::GetZ(2), 7);
  EXPECT_EQ(mol->GetAtom(1)->W, 0.0);

  const std::vector<int> charges = {0, 1, -1, 0, 0};
  // Byte 0 of each atom holds the file's charge code unchanged; codes 3 and 5 decode to +1 and -1.
  for (NODE i = 1; i <= 5; ++i) EXPECT_EQ(SDFChargeToInt(mol->GetI(i)[0]), charges[i - 1]) << i;
  EXPECT_EQ(mol->GetI(2)[0], 3);

  // Bond 1-4 has stereo code 6; both arcs hold the record with the file's ends.
  PRBond wedge = mol->FindBond(4, 1);
  ASSERT_NE(wedge, nullptr);
  EXPECT_EQ(wedge, mol->FindBond(1, 4));
  EXPECT_EQ(wedge->T, 1);
  EXPECT_EQ(wedge->H, 4);
  EXPECT_EQ(wedge->I[0], 6);
  EXPECT_EQ(mol->FindBond(4, 5)->B, 3);
  EXPECT_EQ(mol->FindBond(4, 5)->S, "+");
  EXPECT_EQ(mol->FindBond(1, 2)->I[0], 1);
}

TEST(MoleculeGraphic, LabelColoursBySymbol) {
  struct Case {
    const char* symbol;
    TFPColor colour;
  };
  const std::vector<Case> cases = {
      {"C", kColorBlack},   {"N", kColorBlue},  {"O", kColorRed},        {"S", kColorDarkYellow},
      {"P", kColorFuchsia}, {"F", kColorGreen}, {"Cl", kColorDarkGreen}, {"Br", kColorMaroon},
      {"I", kColorPurple},  {"H", kColorTeal},  {"Na", kColorBlack},
  };
  std::vector<std::string> atoms;
  // One unbonded atom per symbol, in order, so atom i+1 is cases[i].
  for (const Case& c : cases) atoms.push_back(AtomLine("0", "0", "0", c.symbol));
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Record("colours", atoms, {}));
  for (size_t i = 0; i < cases.size(); ++i) {
    const NODE atom = static_cast<NODE>(i + 1);
    EXPECT_EQ(LabelColour(*mol, atom), cases[i].colour) << cases[i].symbol;
    TFPColor colour;
    uint8_t size = 0;
    mol->GetAtomFont(mol->GetAtom(atom), colour, size);
    EXPECT_EQ(size, 10);
  }
  // The stored channels: 8 bits each.
  EXPECT_EQ(mol->GetI(1)[1], 0);
  EXPECT_EQ(mol->GetI(4)[1], 127);
  EXPECT_EQ(mol->GetI(4)[3], 0);
  EXPECT_EQ(mol->GetI(4)[4], 255);
}

// Symbols match by exact case, so "CL" and an empty symbol are not found: each prints a warning,
// keeps its text and the default atom number, and is drawn in black.
TEST(MoleculeGraphic, UnknownSymbolWarnsAndKeepsTheDefaultColour) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  const std::string out = Output([&] {
    mol->LoadSDF(Record("caps", {AtomLine("0", "0", "0", "CL"), AtomLine("1", "0", "0", "")}, {}));
  });
  EXPECT_EQ(out, "WARNING: unable to parse atom CL.\nWARNING: unable to parse atom .\n");
  EXPECT_EQ(mol->GetS(1), "CL");
  EXPECT_EQ(mol->GetAtom(1)->Z, 105);
  EXPECT_EQ(mol->GetAtom(2)->Z, 105);
  EXPECT_EQ(LabelColour(*mol, 1), kColorBlack);
}

TEST(MoleculeGraphic, BenzeneArcsAndSharedRecords) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Benzene());
  ASSERT_EQ(mol->ReadPM(), 12);
  // Each atom's arcs are sorted by neighbour, so atom 1 has arc 1 to atom 2 and arc 2 to atom 6,
  // and arc 2 shares the record of file bond 6-1.
  EXPECT_EQ(mol->Lire_SUCC(1), 2);  // atom 1's neighbours ascending: 2 before 6
  EXPECT_EQ(mol->Lire_SUCC(2), 6);
  for (NODE x = 1; x <= 6; ++x) EXPECT_EQ(mol->OutDeg(x), 2);
  PRBond closing = mol->GetBond(2);
  EXPECT_EQ(closing, mol->FindBond(6, 1));
  EXPECT_EQ(closing->T, 6);
  EXPECT_EQ(closing->H, 1);
  EXPECT_EQ(closing->B, 4);
  EXPECT_EQ(closing->I[0], 1);
}

TEST(MoleculeGraphic, EmptyAndRepeatedRecords) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Benzene());
  // Each LoadSDF replaces the previous molecule, so after an empty record nothing of benzene
  // remains and the extent is 0.
  mol->LoadSDF(Record("empty", {}, {}));
  EXPECT_EQ(mol->MolName(), "empty");
  EXPECT_EQ(mol->ReadPNX(), 0);
  EXPECT_EQ(mol->ReadPM(), 0);
  EXPECT_EQ(mol->Lire_HEAD(1), 1u);
  EXPECT_EQ(mol->GetAtom(1), nullptr);
  EXPECT_EQ(mol->DimX(), 0.0);

  // A pair listed twice makes one bond whose record takes the later line's order 2 and stereo 4.
  mol->LoadSDF(Record("twice", {AtomLine("0", "0", "0", "C"), AtomLine("1", "0", "0", "O")},
                      {BondLine(1, 2, 1), BondLine(1, 2, 2, 4)}));
  ASSERT_EQ(mol->ReadPM(), 2);
  EXPECT_EQ(mol->GetBond(1)->B, 2);
  EXPECT_EQ(mol->GetBond(1)->I[0], 4);
}

TEST(MoleculeGraphic, BadFieldsAreReportedAndTheNextRecordLoads) {
  struct Case {
    std::string line;
    size_t index;
    std::string message;
  };
  const TStringList good = Benzene();
  // index is 0-based in the record's lines while messages count from 1: three header lines and the
  // counts line put atom 1 at index 4, and bond 1 at index 10.
  const std::vector<Case> cases = {
      {AtomLine("1,2990", "0.75", "0", "C"), 4,
       "SDF record, line 5: columns 1-10: \"1,2990\" is not a number"},
      {AtomLine("1.2990", "0.75", "0..0", "C"), 5,
       "SDF record, line 6: columns 21-30: \"0..0\" is not a number"},
      {AtomLine("1", "1", "1", "C").substr(0, 36) + " +a", 6,
       "SDF record, line 7: columns 37-39: \"+a\" is not a number"},
      {"  1  2  4 x", 10, "SDF record, line 11: columns 10-12: \"x\" is not a number"},
      {"  1  2  4  0  0  0 1.", 10, "SDF record, line 11: columns 19-21: \"1.\" is not a number"},
      {"  1  0  4", 12,
       "SDF record, line 13: bond 3 joins atoms 1 and 0; the atoms are numbered 1..6"},
      {"-12  6  0", 3, "SDF record, line 4: atom count -12 outside 0..999"},
  };
  auto mol = std::make_unique<TMoleculeGraphic>();
  for (const Case& c : cases) {
    TStringList lines = good;
    lines.at(c.index) = c.line;
    EXPECT_EQ(FailureText([&] { mol->LoadSDF(lines); }), c.message);
    // What was read stays usable: every arc has a record and the sentinel holds.
    EXPECT_EQ(mol->Lire_HEAD(static_cast<NODE>(mol->ReadPNX() + 1)), mol->Lire_M() + 1);
    for (ARCNUM k = 1; k <= mol->Lire_M(); ++k) EXPECT_NE(mol->GetBond(k), nullptr);
  }
  mol->LoadSDF(good);
  EXPECT_EQ(mol->ReadPM(), 12);
}

TEST(MoleculeGraphic, CommaLocaleChangesNothing) {
  moltest::CommaLocale locale;
  if (!locale.active) GTEST_SKIP() << "no de_DE locale on this system";
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Benzene());
  // The coordinates read with a point as usual, a comma is still refused, and DimMaxXY prints
  // 1.299 - (-1.299) = 2.598 with a point.
  EXPECT_EQ(mol->GetX(1), 1.299);
  EXPECT_EQ(mol->GetY(4), -0.75);
  TStringList lines = Benzene();
  lines[4] = AtomLine("1,2990", "0.75", "0", "C");
  EXPECT_THROW(mol->LoadSDF(lines), ConvertError);
  EXPECT_EQ(Output([&] {
              mol->LoadSDF(Benzene());
              mol->DimMaxXY();
            }),
            "dX: 2.598\ndY: 3\n");
}

TEST(MoleculeGraphic, FontsAndStylesRoundTrip) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Benzene());
  // Colours survive only to 8 bits: 0x8000 = 32768 stores as 32768 / 257 = 127 and reads back as
  // 127 * 257.
  mol->SetAtomFont(2, TFPColor{0x1234, 0xFFFF, 0x0101, 0x8000}, 12);
  TFPColor colour;
  uint8_t size = 0;
  mol->GetAtomFont(2, colour, size);
  EXPECT_EQ(colour, (TFPColor{18 * 257, 0xFFFF, 257, 127 * 257}));
  EXPECT_EQ(size, 12);

  TFPColor pen, brush;
  PenStyle pen_style = PenStyle::Dot;
  BrushStyle brush_style = BrushStyle::Cross;
  // Nothing stored yet: codes 0 read as solid.
  mol->GetAtomPenAndBrush(3, pen, pen_style, brush, brush_style);
  EXPECT_EQ(pen_style, PenStyle::Solid);
  EXPECT_EQ(brush_style, BrushStyle::Solid);
  EXPECT_EQ(pen, (TFPColor{0, 0, 0, 0}));

  mol->SetAtomPenAndBrush(3, kColorRed, PenStyle::DashDotDot, kColorTeal,
                          BrushStyle::DiagonalCross);
  mol->GetAtomPenAndBrush(3, pen, pen_style, brush, brush_style);
  EXPECT_EQ(pen, kColorRed);
  EXPECT_EQ(pen_style, PenStyle::DashDotDot);
  EXPECT_EQ(brush, kColorTeal);
  EXPECT_EQ(brush_style, BrushStyle::DiagonalCross);
  // The pen style code is kept in atom byte 10 and the brush style code in byte 15.
  EXPECT_EQ(mol->GetI(3)[10], 5);
  EXPECT_EQ(mol->GetI(3)[15], 8);
  // An image brush has no code: the stored one stays.
  mol->SetAtomPenAndBrush(3, kColorBlue, PenStyle::Pattern, kColorBlue, BrushStyle::Image);
  mol->GetAtomPenAndBrush(3, pen, pen_style, brush, brush_style);
  EXPECT_EQ(pen_style, PenStyle::Pattern);
  EXPECT_EQ(brush, kColorBlue);
  EXPECT_EQ(brush_style, BrushStyle::DiagonalCross);

  // A bond's style is seen from both of its arcs.
  mol->SetBondPenAndBrush(1, kColorGreen, PenStyle::Dash, kColorWhite, BrushStyle::Clear);
  const ARCNUM back = mol->FindBondID(2, 1);
  mol->GetBondPenAndBrush(back, pen, pen_style, brush, brush_style);
  EXPECT_EQ(pen, kColorGreen);
  EXPECT_EQ(pen_style, PenStyle::Dash);
  EXPECT_EQ(brush_style, BrushStyle::Clear);
  EXPECT_EQ(mol->GetBond(1)->I[5], 2);
  EXPECT_EQ(mol->GetBond(1)->I[0], 0);  // the stereo byte stays

  mol->SetDefaultStyle();
  mol->GetBondPenAndBrush(back, pen, pen_style, brush, brush_style);
  EXPECT_EQ(pen, kColorBlack);
  EXPECT_EQ(brush, kColorBlack);
  EXPECT_EQ(brush_style, BrushStyle::Solid);
  mol->GetAtomPenAndBrush(6, pen, pen_style, brush, brush_style);
  EXPECT_EQ(pen_style, PenStyle::Solid);

  // The molecule has 12 arcs and 6 atoms, so arc 13 and atom 7 are refused.
  EXPECT_THROW(mol->SetBondPenAndBrush(13, pen, pen_style, brush, brush_style), Failure);
  EXPECT_THROW(mol->GetX(7), Failure);
}

TEST(MoleculeGraphic, GeometryAboutTheMean) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Record(
      "tri",
      {AtomLine("0", "0", "0", "C"), AtomLine("2", "0", "3", "C"), AtomLine("4", "3", "-3", "C")},
      {}));
  // The mean of x 0, 2 and 4 is 2, of y 0, 0 and 3 is 1, and of z 0, 3 and -3 is 0. The extents
  // are max minus min: 4, 3 and 6.
  double gx = 0, gy = 0, gz = 0;
  mol->GetGeoCenter(gx, gy, gz);
  EXPECT_EQ(gx, 2.0);
  EXPECT_EQ(gy, 1.0);
  EXPECT_EQ(gz, 0.0);
  EXPECT_EQ(mol->DimX(), 4.0);
  EXPECT_EQ(mol->DimY(), 3.0);
  EXPECT_EQ(mol->DimZ(), 6.0);
  EXPECT_EQ(mol->DimMaxXYZ(), 6.0);
  double widest = 0;
  EXPECT_EQ(Output([&] { widest = mol->DimMaxXY(); }), "dX: 4\ndY: 3\n");
  EXPECT_EQ(widest, 4.0);

  // Scaling is about the mean: x1 = 2 + (0 - 2) * 2 = -2, x3 = 2 + 2 * 2 = 6 and y3 = 1 + (3 - 1)
  // * 0.5 = 2, so the mean does not move.
  mol->Scale(2.0, 0.5, 1.0);
  EXPECT_EQ(mol->GetX(1), -2.0);
  EXPECT_EQ(mol->GetX(3), 6.0);
  EXPECT_EQ(mol->GetY(3), 2.0);
  EXPECT_EQ(mol->DimX(), 8.0);
  mol->GetGeoCenter(gx, gy, gz);
  EXPECT_EQ(gx, 2.0);
  EXPECT_EQ(gy, 1.0);

  // Center moves the mean to the given point: x1 goes from -2 to -4, and z2 from 3 to 13.
  mol->Center(0.0, 0.0, 10.0);
  EXPECT_EQ(mol->GetX(1), -4.0);
  EXPECT_EQ(mol->GetZ(2), 13.0);

  // A coordinate that is not a number never becomes the extent.
  mol->SetX(2, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(mol->DimX(), 8.0);

  mol->LoadSDF(Record("one", {AtomLine("5", "5", "5", "C")}, {}));
  EXPECT_EQ(mol->DimX(), 0.0);
  EXPECT_EQ(mol->DimMaxXYZ(), 0.0);
  mol->LoadSDF(Record("none", {}, {}));
  // Without atoms the mean is 0 / 0, which is NaN, and Center must still not throw.
  mol->GetGeoCenter(gx, gy, gz);
  EXPECT_TRUE(std::isnan(gx));
  EXPECT_NO_THROW(mol->Center(0, 0, 0));
}

TEST(MoleculeGraphic, HydrogenCounts) {
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(Record("mix",
                      {AtomLine("0", "0", "0", "C"), AtomLine("1", "0", "0", "C"),
                       AtomLine("2", "0", "0", "C"), AtomLine("3", "0", "0", "N", 3),
                       AtomLine("4", "0", "0", "*"), AtomLine("5", "0", "0", "O", 5)},
                      {BondLine(1, 2, 1), BondLine(4, 1, 1), BondLine(5, 2, 2), BondLine(4, 5, 1),
                       BondLine(6, 2, 1)}));
  // Each count writes the element's valences first.
  auto count = [](const TMoleculeGraphic& m, NODE atom, std::string* trace = nullptr) {
    // 99 shows whether HCount returned at all. Its output, the valence trace, is captured
    // separately.
    uint8_t h = 99;
    const std::string out = Output([&] { h = m.HCount(atom); });
    if (trace) *trace = out;
    return static_cast<int>(h);
  };
  std::string trace;
  EXPECT_EQ(count(*mol, 3, &trace), 0);  // a carbon without bonds
  EXPECT_EQ(trace, "0 4 0 0 0 ");
  EXPECT_EQ(count(*mol, 1), 2);  // two single bonds
  // The charge counts like a bond: N+ with two single bonds reaches valence 3.
  EXPECT_EQ(count(*mol, 4, &trace), 0);
  EXPECT_EQ(trace, "0 3 5 0 0 ");
  EXPECT_EQ(count(*mol, 6), 0);  // O- with one bond: 1 + 1 = 2
  // The wildcard has no valences (and no entry in the valence table).
  EXPECT_EQ(count(*mol, 5, &trace), 0);
  EXPECT_EQ(trace, "0 0 0 0 0 ");

  auto ring = std::make_unique<TMoleculeGraphic>();
  ring->LoadSDF(Benzene());
  EXPECT_EQ(count(*ring, 6), 0);  // pyridine-type nitrogen: 3 - 3
  EXPECT_EQ(count(*ring, 1), 1);  // aromatic carbon: 4 - 3
  auto methyl = std::make_unique<TMoleculeGraphic>();
  methyl->LoadSDF(Record("ethane", {AtomLine("0", "0", "0", "C"), AtomLine("1", "0", "0", "C")},
                         {BondLine(1, 2, 1)}));
  // Each ethane carbon has one single bond: 4 - 1 = 3.
  EXPECT_EQ(count(*methyl, 1), 3);
}

TEST(MoleculeGraphic, ChargeCodes) {
  // Codes 1 to 7 map to +3 down to -3; 0, 4, 8, 9 and 255 all decode to 0.
  const std::vector<int> charges = {0, 3, 2, 1, 0, -1, -2, -3, 0, 0};
  for (int code = 0; code <= 9; ++code)
    EXPECT_EQ(SDFChargeToInt(static_cast<uint8_t>(code)), charges[code]);
  EXPECT_EQ(SDFChargeToInt(255), 0);
}

TEST(MoleculeGraphic, ValenceTable) {
  EXPECT_STREQ(ELEM[6].ES, "C");
  EXPECT_EQ(ELEM[6].V, (std::array<uint8_t, 6>{0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(ELEM[17].V, (std::array<uint8_t, 6>{0, 0, 1, 3, 5, 7}));
  EXPECT_EQ(ELEM[2].V, (std::array<uint8_t, 6>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ELEM[42].V, (std::array<uint8_t, 6>{0, 0, 3, 4, 5, 6}));
  EXPECT_EQ(ELEM[26].P, 8);
  EXPECT_EQ(ELEM[64].P, 3);
  // For every element up to 103 the symbol must match ATOMSYMBOL, V[1] must be 0, and each nonzero
  // valence among V[3..5] must exceed the one before it.
  for (int z = 1; z <= 103; ++z) {
    EXPECT_STREQ(ELEM[z].ES, ATOMSYMBOL[z]) << z;
    EXPECT_EQ(ELEM[z].V[1], 0) << z;
    for (int k = 2; k < 5; ++k)
      if (ELEM[z].V[k + 1] != 0) {
        EXPECT_LT(ELEM[z].V[k], ELEM[z].V[k + 1]) << z;
      }
  }
}

// Every record of the sample set, against the atoms and bonds an independent
// SDF reader gives for it (tests/data/bzr_expected.txt, made once with a
// general chemistry toolkit reading with sanitising off).
TEST(MoleculeGraphic, SampleRecordsMatchAnIndependentReader) {
  const auto records = moltest::SplitRecords(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
  const auto expected = ReadLines(std::string(SUITE_TEST_DATA) + "/bzr_expected.txt");
  ASSERT_EQ(records.size(), 163u);

  auto mol = std::make_unique<TMoleculeGraphic>();
  size_t line = 0, record = 0, checked_atoms = 0, checked_bonds = 0;
  // Splits at each single blank and keeps empty fields, so the fields line up with the listing's
  // fixed layout.
  auto words = [](const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
      const size_t j = text.find(' ', i);
      out.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
      if (j == std::string::npos) break;
      i = j + 1;
    }
    return out;
  };
  while (line < expected.size()) {
    // Each "record" line holds the record id, the atom and bond counts and then the name. It is
    // followed by one "atom" line per atom and one "bond" line per bond.
    const std::vector<std::string> head = words(expected[line++]);
    if (head.empty() || head[0] != "record") continue;
    ASSERT_LT(record, records.size());
    SCOPED_TRACE("record " + head[1]);
    const std::string out = Output([&] { mol->LoadSDF(records[record]); });
    EXPECT_EQ(out, "");
    const int atoms = ParseInt(head[2]), bonds = ParseInt(head[3]);
    // The name is the rest of the line after the four words and their four separating blanks, so
    // blanks inside it are kept.
    const std::string name = expected[line - 1].substr(head[0].size() + head[1].size() +
                                                       head[2].size() + head[3].size() + 4);
    EXPECT_EQ(mol->MolName(), name);
    ASSERT_EQ(mol->ReadPNX(), atoms);
    ASSERT_EQ(mol->ReadPM(), 2 * bonds);
    for (NODE i = 1; i <= atoms; ++i) {
      const std::vector<std::string> a = words(expected[line++]);
      ASSERT_EQ(a[0], "atom");
      EXPECT_EQ(mol->GetS(i), a[1]) << i;
      EXPECT_EQ(mol->GetX(i), ParseReal(a[2])) << i;
      EXPECT_EQ(mol->GetY(i), ParseReal(a[3])) << i;
      EXPECT_EQ(mol->GetZ(i), ParseReal(a[4])) << i;
      EXPECT_EQ(SDFChargeToInt(mol->GetI(i)[0]), ParseInt(a[5])) << i;
      ++checked_atoms;
    }
    for (int j = 1; j <= bonds; ++j) {
      const std::vector<std::string> b = words(expected[line++]);
      ASSERT_EQ(b[0], "bond");
      const NODE t = static_cast<NODE>(ParseInt(b[1])), h = static_cast<NODE>(ParseInt(b[2]));
      // Each bond must be found from both ends as one record, with the ends in the order the
      // listing gives.
      PRBond bond = mol->FindBond(t, h);
      ASSERT_NE(bond, nullptr) << t << "-" << h;
      EXPECT_EQ(bond, mol->FindBond(h, t));
      EXPECT_EQ(bond->T, t);
      EXPECT_EQ(bond->H, h);
      EXPECT_EQ(bond->B, ParseInt(b[3])) << t << "-" << h;
      ++checked_bonds;
    }
    ++record;
  }
  EXPECT_EQ(record, records.size());
  EXPECT_GT(checked_atoms, 3000u);
  EXPECT_GT(checked_bonds, 3000u);
}

// Charges in "M  CHG" lines replace the atom block's column for their record.
TEST(MoleculeGraphic, ChargeLinesOfThePropertyBlock) {
  // Atom 7 has column charge code 3 (+1), so the tests can check whether a charge line replaces
  // it.
  const std::vector<std::string> atoms = {
      AtomLine("0", "0", "0", "C", 0), AtomLine("1", "0", "0", "N", 0),
      AtomLine("2", "0", "0", "C", 0), AtomLine("3", "0", "0", "C", 0),
      AtomLine("4", "0", "0", "C", 0), AtomLine("5", "0", "0", "C", 0),
      AtomLine("6", "0", "0", "C", 3),  // a column charge the charge line overrides
      AtomLine("7", "0", "0", "O", 0)};
  const auto charges = [](TMoleculeGraphic& mol) {
    std::vector<int> q;
    for (NODE i = 1; i <= mol.Lire_NX(); ++i) q.push_back(SDFChargeToInt(mol.GetI(i)[0]));
    return q;
  };
  const auto withLines = [&](const std::vector<std::string>& extra) {
    TStringList lines = Record("ions", atoms, {});
    lines.insert(lines.end() - 1, extra.begin(), extra.end());  // before "M  END"
    return lines;
  };
  auto mol = std::make_unique<TMoleculeGraphic>();
  mol->LoadSDF(withLines({"M  CHG  2   2   1   8  -1"}));
  // Once any charge line is present, the column charges of the record are dropped, so atom 7 reads
  // 0.
  EXPECT_EQ(charges(*mol), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, -1}));
  // Several lines add up; a record without them keeps the column.
  mol->LoadSDF(withLines({"M  CHG  1   1   3", "M  CHG  1   5  -2"}));
  EXPECT_EQ(charges(*mol), (std::vector<int>{3, 0, 0, 0, -2, 0, 0, 0}));
  mol->LoadSDF(withLines({}));
  EXPECT_EQ(charges(*mol), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0}));
  // After "M  END" nothing is read.
  TStringList late = Record("ions", atoms, {});
  late.push_back("M  CHG  1   2   1");
  mol->LoadSDF(late);
  EXPECT_EQ(charges(*mol)[1], 0);

  struct Bad {
    std::string line, message;
  } bad[] = {{"M  CHG  1   9   1", "line 13: charge of atom 9; the atoms are numbered 1..8"},
             {"M  CHG  1   2   4", "line 13: charge 4 of atom 2 is outside -3..3"},
             {"M  CHG  2   2   1", "line 13: charge entry 2 needs an atom number and a charge"},
             {"M  CHG  x", "line 13: a charge line needs a count of 0 to 8"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    // Only the part of the message that names the line is checked, since the full failure text
    // holds more.
    const std::string text = FailureText([&] { mol->LoadSDF(withLines({b.line})); });
    EXPECT_NE(text.find(b.message), std::string::npos) << text;
  }
}
