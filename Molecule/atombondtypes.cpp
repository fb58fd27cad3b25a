/*
 * Gives each atom, bond, stereo and dynamic-atom code its text, and each element its weight,
 * through constant tables indexed by the code. Text is parsed back to a code by a linear scan of
 * the same tables. Every table ends in an entry for the unrecognised code, and the parsers stop
 * one entry short of it, so that entry is only produced as the fallback. The atom, stereo and bond
 * conversions report a failure as one warning line through WriteOutputLine; the dynamic-atom ones
 * stay silent. BondCodeFromColumns turns the two SDF bond columns into a code with this unit's
 * table, and TBToInt reverses that for codes 10..33.
 */
#include "atombondtypes.h"

#include <cstdio>

#include "numtext.h"

namespace suite {

// The index is the atomic number. Entry 0 is empty, 1..103 are the elements, 104 is the wildcard
// "*", and 105 "XX" is returned for any code out of range.
const std::array<const char*, ZMAX + 1> ATOMSYMBOL = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga",
    "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag",
    "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",
    "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au",
    "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am",
    "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "*",  "XX"};

// Indexed like ATOMSYMBOL. Entries 104 and 105 are negative rather than real weights, so a caller
// can tell the wildcard and the unrecognised atom apart from an element.
const std::array<double, ZMAX + 1> ATOMWEIGHT = {
    0.0,       1.00794,  4.0026,   6.941,    9.01218,  10.81,    12.011,   14.0067,  15.9994,
    18.998403, 20.179,   22.98977, 24.3,     26.98154, 28.0855,  30.97376, 32.06,    35.453,
    39.948,    39.0983,  40.08,    44.9559,  47.88,    50.9415,  51.996,   54.938,   55.847,
    58.9332,   58.69,    63.546,   65.38,    69.72,    72.59,    74.9216,  78.96,    79.904,
    83.8,      85.4678,  87.62,    88.9069,  91.22,    92.9064,  95.94,    98.0,     101.07,
    102.9055,  106.42,   107.8682, 112.41,   114.82,   118.69,   121.75,   127.6,    126.9045,
    131.29,    132.9054, 137.33,   138.9055, 140.12,   140.9077, 144.24,   145.0,    150.36,
    151.96,    157.25,   158.9254, 162.5,    164.9304, 167.26,   168.9342, 173.04,   174.967,
    178.49,    180.9479, 183.85,   186.207,  190.2,    192.22,   195.08,   196.9665, 200.59,
    204.383,   207.2,    208.9804, 209.0,    210.0,    222.0,    223.0,    226.0254, 227.0278,
    232.0381,  231.0359, 238.0289, 237.0482, 244.0,    243.0,    247.0,    247.0,    251.0,
    252.0,     257.0,    258.0,    259.0,    260.0,    -1.0,     -10.0};

// Codes 14 and 18 share the text "c". BondSymbolToInt returns the first match, so "c" always reads
// as 14 and code 18 is never parsed back from its text.
const std::array<const char*, BMAX + 1> BONDSYMBOL = {
    "",
    // 1..22
    "-", "=", "+", "*", "5", "6", "7", "?", "_", ".", ":", "#", "h", "c", "n", "u", "m", "c", "e",
    "z", "s", "a",
    // 23..55
    "0>1", "0>2", "0>3", "0>4", "0>c", "0>h", "1>0", "2>0", "3>0", "4>0", "c>0", "h>0", "1>2",
    "1>3", "1>4", "1>c", "1>h", "2>1", "2>3", "2>4", "2>c", "3>1", "3>2", "3>4", "3>c", "4>1",
    "4>2", "4>3", "c>1", "c>2", "c>3", "c>4", "h>1",
    // 56..97: ordered pairs of different letters of n, u, c, e, z, s, a
    "n>u", "n>c", "n>e", "n>z", "n>s", "n>a", "u>n", "u>c", "u>e", "u>z", "u>s", "u>a", "c>n",
    "c>u", "c>e", "c>z", "c>s", "c>a", "e>n", "e>u", "e>c", "e>z", "e>s", "e>a", "z>n", "z>u",
    "z>c", "z>e", "z>s", "z>a", "s>n", "s>u", "s>c", "s>e", "s>z", "s>a", "a>n", "a>u", "a>c",
    "a>e", "a>z", "a>s",
    // 98
    "YY"};

// Code 0, the empty text, means no stereo mark. AtomStereoToInt scans from 0, so an empty string
// parses to 0 without a warning.
const std::array<const char*, SMAX + 1> STEREOSYMBOL = {
    "",
    // 1..8
    "n", "u", "m", "c", "e", "z", "s", "a",
    // 9..50: the same pairs as bond codes 56..97
    "n>u", "n>c", "n>e", "n>z", "n>s", "n>a", "u>n", "u>c", "u>e", "u>z", "u>s", "u>a", "c>n",
    "c>u", "c>e", "c>z", "c>s", "c>a", "e>n", "e>u", "e>c", "e>z", "e>s", "e>a", "z>n", "z>u",
    "z>c", "z>e", "z>s", "z>a", "s>n", "s>u", "s>c", "s>e", "s>z", "s>a", "a>n", "a>u", "a>c",
    "a>e", "a>z", "a>s",
    // 51
    "ss"};

// The c, r and i prefixes are the first letters DynAtmAnnotation checks. Code 15 "dXX" is the
// unrecognised one.
const std::array<const char*, DZMAX + 1> DYNATOMSYMBOL = {"",    "c+1", "c-1", "c+2", "c-2", "r+1",
                                                          "r-1", "r+2", "r-2", "i+1", "i-1", "i+2",
                                                          "i-2", "i+3", "i-3", "dXX"};

namespace {

// Indexed by the EDynWrd value. StringToEDynWrd never matches the last name "UNK"; it is only
// returned as the fallback.
constexpr std::array<const char*, 10> kDynWordNames = {
    "extrabond", "dynbond",    "dynbondstereo", "bondstereo", "atomstereo",
    "dyncharge", "dynradical", "dynisotope",    "dynatom",    "UNK"};

// The unit's own table (the molecule's variant exchanges 14 and 25 in row 1).
constexpr BondCodeTable kUnitBondCodes = {{
    {18, 31, 25, 14, 28},
    {19, 32, 15, 22, 29},
    {20, 33, 26, 23, 16},
    {21, 17, 27, 24, 30},
}};

// Scans codes first..last (the unknown code comes after `last`) for the
// first equal symbol; returns -1 when none matches.
int ScanTable(const char* const* table, int first, int last, const std::string& text) {
  for (int i = first; i <= last; ++i)
    if (text == table[i]) return i;
  return -1;
}

}  // namespace

void WriteOutputLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Each line is flushed at once, so a warning is visible immediately even if the program stops
  // soon after.
  std::fflush(stdout);
}

TZ AtomSymbolToInt(const std::string& STR) {
  // The scan covers 1..104, so "*" parses to 104. "XX" and the empty string fall through to the
  // warning and 105.
  const int z = ScanTable(ATOMSYMBOL.data(), ZMIN, ZMAX - 1, STR);
  if (z > 0) return static_cast<TZ>(z);
  WriteOutputLine("WARNING: unable to parse atom " + STR + ".");
  return kUnknownAtom;
}

std::string IntToAtomSymbol(TZ Z) {
  // Code 0 and codes 105 and above all warn and give "XX"; 104 still returns "*".
  if (Z < ZMIN || Z >= ZMAX) {
    WriteOutputLine("WARNING: an unknown atom was found.");
    return ATOMSYMBOL[ZMAX];
  }
  return ATOMSYMBOL[Z];
}

// Unparsable text warns once, inside AtomSymbolToInt, and then yields the weight -10 of entry 105.
double AtomSymbolToWeight(const std::string& STR) { return ATOMWEIGHT[AtomSymbolToInt(STR)]; }

// Out-of-range codes, including 0, give the -10 of entry 105 without a warning; code 105 reads
// that same entry directly.
double IntToWeight(TZ Z) { return Z >= ZMIN && Z <= ZMAX ? ATOMWEIGHT[Z] : ATOMWEIGHT[ZMAX]; }

TSt AtomStereoToInt(const std::string& STR) {
  // Scanning from 0 lets the empty text map to 0; only codes 0..50 can match.
  const int st = ScanTable(STEREOSYMBOL.data(), SMIN, SMAX - 1, STR);
  if (st >= 0) return static_cast<TSt>(st);
  WriteOutputLine("WARNING: unable to parse stereo key word " + STR + ".");
  return kUnknownStereo;
}

std::string IntToAtomStereo(TSt ST) {
  // TSt is unsigned, so only the upper bound needs a test.
  if (ST >= SMAX) {
    WriteOutputLine("WARNING: an unknown stereo keyword was found.");
    return STEREOSYMBOL[SMAX];
  }
  return STEREOSYMBOL[ST];
}

TB BondSymbolToInt(const std::string& STR) {
  // Example: "c" gives 14 (the first match) and "0>c" gives 27. "YY" and "" are not scanned, so
  // both warn and give 98.
  const int b = ScanTable(BONDSYMBOL.data(), BMIN, BMAX - 1, STR);
  if (b > 0) return static_cast<TB>(b);
  WriteOutputLine("WARNING: impossible to parse bond " + STR + ".");
  return kUnknownBond;
}

std::string IntToBondSymbol(TB B) {
  if (B < BMIN || B >= BMAX) {
    WriteOutputLine("WARNING: an unknown bond was found");
    return BONDSYMBOL[BMAX];
  }
  return BONDSYMBOL[B];
}

TdZ DynAtomSymbolToInt(const std::string& STR) {
  // Unlike the atom, stereo and bond parsers, this one writes no warning; "" maps to 0.
  const int dz = ScanTable(DYNATOMSYMBOL.data(), DZMIN, DZMAX - 1, STR);
  return dz >= 0 ? static_cast<TdZ>(dz) : kUnknownDynAtom;
}

// Any code above 15 is clamped to the unrecognised text, with no warning.
std::string IntToDynAtomSymbol(TdZ DZ) { return DYNATOMSYMBOL[DZ <= DZMAX ? DZ : DZMAX]; }

EDynWrd StringToEDynWrd(const std::string& S) {
  // The loop stops before the last name, so only the nine real words can match. Anything else,
  // "UNK" included, gives EDynWrd::UNK.
  for (size_t i = 0; i + 1 < kDynWordNames.size(); ++i)
    if (S == kDynWordNames[i]) return static_cast<EDynWrd>(i);
  return EDynWrd::UNK;
}

std::string EDynWrdToString(EDynWrd E) {
  const size_t i = static_cast<size_t>(E);
  // EDynWrd::UNK itself (index 9) also takes this path and warns.
  if (i + 1 >= kDynWordNames.size()) {
    WriteOutputLine("WARNING: an unknown keyword was found.");
    return "UNK";
  }
  return kDynWordNames[i];
}

std::string DynAtmAnnotation(const std::string& WRD1, const std::string& WRD2) {
  // An empty WRD2 reads as '\0' and so never matches. Example: ("dyncharge", "c+1") returns "c+1",
  // while ("dyncharge", "r+1") returns "".
  const char first = WRD2.empty() ? '\0' : WRD2[0];
  if ((WRD1 == "dyncharge" && first == 'c') || (WRD1 == "dynradical" && first == 'r') ||
      (WRD1 == "dynisotope" && first == 'i'))
    return WRD2;
  return "";
}

// Examples with the unit table: COL3 2 with COL7 4 is row 1, column 2, giving code 15. COL3 1 with
// COL7 5 is an unknown reacting value and gives the plain code 1. COL3 5 with COL7 1 gives 98.
TB BondCodeFromColumns(int32_t COL3, int32_t COL7, const BondCodeTable& table) {
  if (COL7 == 0 ||
      (COL3 >= 1 && COL3 <= 4 && COL7 != -1 && COL7 != 1 && COL7 != 4 && COL7 != 8 && COL7 != 12)) {
    // A plain bond, or a reacting-centre value the table does not know: the
    // bond keeps the code of its plain order.
    switch (COL3) {
      case 50:
        return 10;
      case 60:
        return 11;
      case 70:
        return 12;
      case 80:
        return 13;
      default:
        break;
    }
    // COL3 values 50..80 were turned into codes 10..13 above. Any other value outside 1..98, COL3
    // 0 included, becomes the unrecognised bond.
    return COL3 >= BMIN && COL3 <= BMAX ? static_cast<TB>(COL3) : kUnknownBond;
  }
  if (COL3 < 1 || COL3 > 4) return kUnknownBond;
  int column = 0;
  // Each allowed reacting value selects one of the five table columns; 12 reaches the default
  // case.
  switch (COL7) {
    case -1:
      column = 0;
      break;
    case 1:
      column = 1;
      break;
    case 4:
      column = 2;
      break;
    case 8:
      column = 3;
      break;
    default:
      column = 4;
      break;  // 12
  }
  return table[COL3 - 1][column];
}

TB IntToTB(int32_t COL3, int32_t COL7) {
  WriteOutputLine("WARNING: problem parsing column " + IntToStr(COL3) + " and " + IntToStr(COL7) +
                  ".");
  // The warning is written on every call before converting, even when the pair is valid.
  return BondCodeFromColumns(COL3, COL7, kUnitBondCodes);
}

void TBToInt(TB BND, int32_t& COL3, int32_t& COL7) {
  struct Columns {
    int32_t col3, col7;
  };
  // Codes 10..33 in order.
  static constexpr std::array<Columns, 24> kColumns = {{
      {50, 0}, {60, 0}, {70, 0}, {80, 0}, {1, 8},  {2, 4}, {3, 12}, {4, 1},
      {1, -1}, {2, -1}, {3, -1}, {4, -1}, {2, 8},  {3, 8}, {4, 8},  {1, 4},
      {3, 4},  {4, 4},  {1, 12}, {2, 12}, {4, 12}, {1, 1}, {2, 1},  {3, 1},
  }};
  // The index BND - 10 follows kColumns. Codes 10..13 give back types 50..80 with reacting value
  // 0, which are the pairs the plain branch of BondCodeFromColumns reads.
  if (BND >= 10 && BND <= 33) {
    COL3 = kColumns[BND - 10].col3;
    COL7 = kColumns[BND - 10].col7;
  } else if (BND == kUnknownBond) {
    // The unrecognised code warns and leaves both columns unchanged; other codes outside 10..33
    // leave them unchanged silently.
    WriteOutputLine("WARNING: an unknown bound was found.");
  }
}

// IntToTB only yields codes 1..98, so the index stays inside BONDSYMBOL. IntToTB's warning is
// written on every call here too.
TS IntToS(int32_t COL3, int32_t COL7) { return BONDSYMBOL[IntToTB(COL3, COL7)]; }

}  // namespace suite
