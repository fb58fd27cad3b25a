/*
 * Tests the atom, bond, stereo and dynamic-atom tables and their conversions between text and
 * codes, comparing what Output returns for each call against the exact warning text expected.
 * Known symbols convert both ways without printing; unknown ones give the table's unknown code or
 * symbol, and usually one warning line. The bond-code tests compare the free IntToTB with
 * TMoleculeBase's member, show that they differ in two cells and in whether they print, and check
 * that TBToInt inverts the free table.
 */
#include "atombondtypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "moleculebase.h"
#include "moltest_support.h"

using namespace suite;
using moltest::Output;

// Spot-checks both tables at known elements and at the two codes past them: 104 is the wildcard,
// 105 the unknown atom, both with negative weights.
TEST(AtomBondTables, ElementSymbolsAndWeights) {
  EXPECT_STREQ(ATOMSYMBOL[1], "H");
  EXPECT_STREQ(ATOMSYMBOL[6], "C");
  EXPECT_STREQ(ATOMSYMBOL[17], "Cl");
  EXPECT_STREQ(ATOMSYMBOL[26], "Fe");
  EXPECT_STREQ(ATOMSYMBOL[53], "I");
  EXPECT_STREQ(ATOMSYMBOL[92], "U");
  EXPECT_STREQ(ATOMSYMBOL[103], "Lr");
  EXPECT_STREQ(ATOMSYMBOL[104], "*");
  EXPECT_STREQ(ATOMSYMBOL[105], "XX");
  EXPECT_EQ(ATOMWEIGHT[1], 1.00794);
  EXPECT_EQ(ATOMWEIGHT[6], 12.011);
  EXPECT_EQ(ATOMWEIGHT[53], 126.9045);
  EXPECT_EQ(ATOMWEIGHT[103], 260.0);
  EXPECT_EQ(ATOMWEIGHT[104], -1.0);
  EXPECT_EQ(ATOMWEIGHT[105], -10.0);
  // Every element symbol is distinct and finds its own code, silently.
  std::set<std::string> seen;
  // All 104 symbols are converted inside one Output, so a warning from any of them fails the final
  // empty-output check.
  const std::string out = Output([&] {
    for (int z = 1; z <= 104; ++z) {
      // insert returns false on a duplicate; z is printed to name the failing code.
      EXPECT_TRUE(seen.insert(ATOMSYMBOL[z]).second) << z;
      EXPECT_EQ(AtomSymbolToInt(ATOMSYMBOL[z]), z);
      EXPECT_EQ(IntToAtomSymbol(static_cast<TZ>(z)), ATOMSYMBOL[z]);
    }
  });
  EXPECT_EQ(out, "");
}

TEST(AtomBondTables, BondAndStereoSymbols) {
  EXPECT_STREQ(BONDSYMBOL[1], "-");
  EXPECT_STREQ(BONDSYMBOL[4], "*");
  EXPECT_STREQ(BONDSYMBOL[12], "#");
  EXPECT_STREQ(BONDSYMBOL[14], "c");
  EXPECT_STREQ(BONDSYMBOL[18], "c");
  EXPECT_STREQ(BONDSYMBOL[22], "a");
  EXPECT_STREQ(BONDSYMBOL[23], "0>1");
  EXPECT_STREQ(BONDSYMBOL[34], "h>0");
  EXPECT_STREQ(BONDSYMBOL[55], "h>1");
  EXPECT_STREQ(BONDSYMBOL[56], "n>u");
  EXPECT_STREQ(BONDSYMBOL[68], "c>n");
  EXPECT_STREQ(BONDSYMBOL[97], "a>s");
  // 98 is the unknown bond, YY.
  EXPECT_STREQ(BONDSYMBOL[98], "YY");
  EXPECT_STREQ(STEREOSYMBOL[0], "");
  EXPECT_STREQ(STEREOSYMBOL[8], "a");
  EXPECT_STREQ(STEREOSYMBOL[51], "ss");
  // Stereo codes 9 to 50 share their symbols with bond codes 56 to 97: stereo 50 and bond 97 are
  // both a>s.
  for (int i = 1; i <= 42; ++i) EXPECT_STREQ(STEREOSYMBOL[8 + i], BONDSYMBOL[55 + i]) << i;
  EXPECT_STREQ(DYNATOMSYMBOL[0], "");
  EXPECT_STREQ(DYNATOMSYMBOL[14], "i-3");
  EXPECT_STREQ(DYNATOMSYMBOL[15], "dXX");
}

TEST(AtomBondTables, TextToCodeWithWarnings) {
  // Each case names the converter, the input, the expected code and the exact warning text, which
  // is empty when none is printed.
  struct Case {
    const char* kind;
    std::string text;
    int code;
    std::string output;
  };
  // Case matters (cl is not Cl) and empty input is unknown; unknown atoms give 105, unknown bonds
  // 98 and unknown stereo words 51, while an unknown dynamic-atom word such as c+3 gives 15
  // without a warning.
  const std::vector<Case> cases = {
      {"atom", "C", 6, ""},
      {"atom", "Cl", 17, ""},
      {"atom", "*", 104, ""},
      {"atom", "XX", 105, "WARNING: unable to parse atom XX.\n"},
      {"atom", "cl", 105, "WARNING: unable to parse atom cl.\n"},
      {"atom", "", 105, "WARNING: unable to parse atom .\n"},
      {"bond", "c", 14, ""},
      {"bond", "u>z", 65, ""},
      {"bond", "e>z", 77, ""},
      {"bond", "h>1", 55, ""},
      {"bond", "YY", 98, "WARNING: impossible to parse bond YY.\n"},
      {"bond", "", 98, "WARNING: impossible to parse bond .\n"},
      {"stereo", "", 0, ""},
      {"stereo", "n", 1, ""},
      {"stereo", "a>s", 50, ""},
      {"stereo", "ss", 51, "WARNING: unable to parse stereo key word ss.\n"},
      {"stereo", "q", 51, "WARNING: unable to parse stereo key word q.\n"},
      {"dynatom", "", 0, ""},
      {"dynatom", "r-2", 8, ""},
      {"dynatom", "i-3", 14, ""},
      {"dynatom", "dXX", 15, ""},
      {"dynatom", "c+3", 15, ""},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a kind matching no branch shows up as a wrong code.
    int code = -1;
    const std::string out = Output([&] {
      const std::string kind = c.kind;
      if (kind == "atom") code = AtomSymbolToInt(c.text);
      if (kind == "bond") code = BondSymbolToInt(c.text);
      if (kind == "stereo") code = AtomStereoToInt(c.text);
      if (kind == "dynatom") code = DynAtomSymbolToInt(c.text);
    });
    // The kind and the quoted input name the failing case; the quotes make empty input visible.
    EXPECT_EQ(code, c.code) << c.kind << " \"" << c.text << "\"";
    EXPECT_EQ(out, c.output) << c.kind << " \"" << c.text << "\"";
  }
}

TEST(AtomBondTables, CodeToTextWithWarnings) {
  struct Case {
    // Each conversion is wrapped in a function so that it runs inside Output.
    std::function<std::string()> convert;
    std::string text;
    std::string output;
  };
  // Unlike the other tables, an out-of-range dynamic-atom code such as 99 gives dXX without
  // printing.
  const std::vector<Case> cases = {
      {[] { return IntToAtomSymbol(6); }, "C", ""},
      {[] { return IntToAtomSymbol(105); }, "XX", "WARNING: an unknown atom was found.\n"},
      // Codes outside the type's range read as the unknown code instead of
      // past the table.
      {[] { return IntToAtomSymbol(0); }, "XX", "WARNING: an unknown atom was found.\n"},
      {[] { return IntToAtomSymbol(200); }, "XX", "WARNING: an unknown atom was found.\n"},
      {[] { return IntToBondSymbol(2); }, "=", ""},
      {[] { return IntToBondSymbol(98); }, "YY", "WARNING: an unknown bond was found\n"},
      {[] { return IntToBondSymbol(0); }, "YY", "WARNING: an unknown bond was found\n"},
      {[] { return IntToAtomStereo(0); }, "", ""},
      {[] { return IntToAtomStereo(51); }, "ss", "WARNING: an unknown stereo keyword was found.\n"},
      {[] { return IntToDynAtomSymbol(15); }, "dXX", ""},
      {[] { return IntToDynAtomSymbol(99); }, "dXX", ""},
      {[] { return EDynWrdToString(EDynWrd::dynatom); }, "dynatom", ""},
      {[] { return EDynWrdToString(EDynWrd::UNK); }, "UNK",
       "WARNING: an unknown keyword was found.\n"},
  };
  // The index identifies the failing case in the messages.
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string text;
    const std::string out = Output([&] { text = cases[i].convert(); });
    EXPECT_EQ(text, cases[i].text) << i;
    EXPECT_EQ(out, cases[i].output) << i;
  }
}

TEST(AtomBondTables, WeightsAndKeywords) {
  EXPECT_EQ(AtomSymbolToWeight("O"), 15.9994);
  EXPECT_EQ(IntToWeight(104), -1.0);
  double w = 0;
  // The weight lookup goes through the symbol lookup, so an unknown symbol prints the atom warning
  // and weighs -10, the unknown atom's weight.
  EXPECT_EQ(Output([&] { w = AtomSymbolToWeight("Qq"); }), "WARNING: unable to parse atom Qq.\n");
  EXPECT_EQ(w, -10.0);

  // The keywords are listed in enumerator order, so index i converts to enumerator i and back.
  const std::vector<std::string> names = {"extrabond",  "dynbond",    "dynbondstereo",
                                          "bondstereo", "atomstereo", "dyncharge",
                                          "dynradical", "dynisotope", "dynatom"};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(StringToEDynWrd(names[i]), static_cast<EDynWrd>(i));
    EXPECT_EQ(EDynWrdToString(static_cast<EDynWrd>(i)), names[i]);
  }
  // Keyword lookup is case-sensitive, and an unknown word gives UNK without printing.
  EXPECT_EQ(Output([] { EXPECT_EQ(StringToEDynWrd("DYNATOM"), EDynWrd::UNK); }), "");
  EXPECT_EQ(StringToEDynWrd("UNK"), EDynWrd::UNK);

  // In these cases the annotation comes back only when its letter matches the keyword's kind (c
  // for charge, r for radical, i for isotope); otherwise, and for dynatom, the result is empty.
  EXPECT_EQ(DynAtmAnnotation("dyncharge", "c+1"), "c+1");
  EXPECT_EQ(DynAtmAnnotation("dyncharge", "r+1"), "");
  EXPECT_EQ(DynAtmAnnotation("dynradical", "r-1"), "r-1");
  EXPECT_EQ(DynAtmAnnotation("dynisotope", "i+2"), "i+2");
  EXPECT_EQ(DynAtmAnnotation("dynisotope", ""), "");
  EXPECT_EQ(DynAtmAnnotation("dynatom", "c+1"), "");
}

// Every call to the free IntToTB, for a known pair or not, prints the same parsing warning naming
// both values, and this is checked exactly for each case.
TEST(BondCodes, UnitVariantTableAndWarning) {
  struct Case {
    int col3, col7, code;
  };
  // With a second value of 0 the first values 50, 60, 70 and 80 give codes 10 to 13; the pairs (5,
  // 4), (7, 1) and (0, 8) fall outside the table and give 98.
  const std::vector<Case> cases = {
      // Plain bonds and the four query types.
      {1, 0, 1},
      {2, 0, 2},
      {4, 0, 4},
      {8, 0, 8},
      {14, 0, 14},
      {98, 0, 98},
      {50, 0, 10},
      {60, 0, 11},
      {70, 0, 12},
      {80, 0, 13},
      // The reacting-centre table of the unit.
      {1, -1, 18},
      {1, 1, 31},
      {1, 4, 25},
      {1, 8, 14},
      {1, 12, 28},
      {2, -1, 19},
      {2, 1, 32},
      {2, 4, 15},
      {2, 8, 22},
      {2, 12, 29},
      {3, -1, 20},
      {3, 1, 33},
      {3, 4, 26},
      {3, 8, 23},
      {3, 12, 16},
      {4, -1, 21},
      {4, 1, 17},
      {4, 4, 27},
      {4, 8, 24},
      {4, 12, 30},
      {5, 4, 98},
      {7, 1, 98},
      {0, 8, 98},
      // An unlisted reacting-centre value keeps the plain order's code; a
      // type that is no code is the unknown bond.
      {2, 2, 2},
      {4, 13, 4},
      {1, -2, 1},
      {0, 0, 98},
      {-1, 0, 98},
      {99, 0, 98},
      {300, 0, 98},
      {306, 0, 98},
  };
  for (const Case& c : cases) {
    // Starts at 0, which no case expects, so a call that sets nothing fails.
    TB code = 0;
    const std::string out = Output([&] { code = IntToTB(c.col3, c.col7); });
    EXPECT_EQ(code, c.code) << c.col3 << ", " << c.col7;
    EXPECT_EQ(out, "WARNING: problem parsing column " + IntToStr(c.col3) + " and " +
                       IntToStr(c.col7) + ".\n");
  }
  std::string symbol;
  // IntToS gives the symbol of the pair's code and prints the same warning: the pair (4, 0) is
  // code 4, whose symbol is *.
  EXPECT_EQ(Output([&] { symbol = IntToS(4, 0); }), "WARNING: problem parsing column 4 and 0.\n");
  EXPECT_EQ(symbol, "*");
}

TEST(BondCodes, TheTwoVariantsDifferInTwoCellsOnly) {
  const std::string out = Output([] {
    // Sweeps first values from -3 to 310 against nine second values, covering every listed case
    // and the gaps between them.
    for (int col3 = -3; col3 <= 310; ++col3) {
      for (int col7 : {-2, -1, 0, 1, 2, 4, 8, 12, 13}) {
        const TB unit = IntToTB(col3, col7);
        const TB molecule = TMoleculeBase::IntToTB(col3, col7);
        // Over this sweep the member function yields a code from 1 to 98.
        EXPECT_GE(molecule, 1);
        EXPECT_LE(molecule, 98);
        // The two tables swap codes 14 and 25 for the pairs (1, 4) and (1, 8).
        if (col3 == 1 && col7 == 4) {
          EXPECT_EQ(unit, 25);
          EXPECT_EQ(molecule, 14);
        } else if (col3 == 1 && col7 == 8) {
          EXPECT_EQ(unit, 14);
          EXPECT_EQ(molecule, 25);
        } else {
          EXPECT_EQ(unit, molecule) << col3 << ", " << col7;
        }
      }
    }
  });
  // The free function warns on every call, so the sweep's output is not empty.
  EXPECT_NE(out, "");
  // The molecule's own conversion writes nothing.
  EXPECT_EQ(Output([] {
              EXPECT_EQ(TMoleculeBase::IntToTB(1, 0), 1);
              EXPECT_EQ(TMoleculeBase::IntToTB(70, 0), 12);
              EXPECT_EQ(TMoleculeBase::IntToTB(1, 4), 14);
              EXPECT_EQ(TMoleculeBase::IntToTB(2, 8), 22);
              EXPECT_EQ(TMoleculeBase::IntToTB(7, 1), 98);
              EXPECT_EQ(TMoleculeBase::IntToS(2, 0), "=");
            }),
            "");
}

TEST(BondCodes, TBToIntInvertsTheUnitTable) {
  std::string out = Output([] {
    // Codes 10 to 33 cover the query and reacting-centre codes; each is turned into a pair, which
    // must convert back to the same code, and -5 makes an unset output visible.
    for (int code = 10; code <= 33; ++code) {
      int32_t col3 = -5, col7 = -5;
      TBToInt(static_cast<TB>(code), col3, col7);
      EXPECT_EQ(IntToTB(col3, col7), code);
    }
  });
  int32_t col3 = 0, col7 = 0;
  // Code 33 comes from the pair (3, 1), as in the table.
  TBToInt(33, col3, col7);
  EXPECT_EQ(col3, 3);
  EXPECT_EQ(col7, 1);
  // For a code with no pair, such as 5, the outputs are left as they were and nothing is printed.
  col3 = 42;
  col7 = 43;
  out = Output([&] { TBToInt(5, col3, col7); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(col3, 42);
  EXPECT_EQ(col7, 43);
  // Code 98 prints a warning and also leaves the first value as it was.
  out = Output([&] { TBToInt(98, col3, col7); });
  EXPECT_EQ(out, "WARNING: an unknown bound was found.\n");
  EXPECT_EQ(col3, 42);
}
