#pragma once
// The per-atom and per-bond records of a molecule, the code ranges of their
// fields and the constant tables that give each code its text, with the
// conversions between texts, codes and the two numeric columns of an SDF bond
// line. Unrecognised texts never fail: they map to the table's unknown code
// and, where stated, write one "WARNING: " line to standard output.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

constexpr int8_t ZMIN = 1, ZMAX = 105;
constexpr int8_t BMIN = 1, BMAX = 98;
constexpr int8_t SMIN = 0, SMAX = 51;
constexpr int8_t DZMIN = 0, DZMAX = 15;

using TZ = uint8_t;                 // element: atomic number 1..103, 104 "*", 105 unrecognised
using TB = uint8_t;                 // bond code 1..98, 98 unrecognised
using TSt = uint8_t;                // stereo code 0..51, 0 no mark, 51 unrecognised
using TdZ = uint8_t;                // dynamic-atom code 0..15, 15 unrecognised
using TS = std::string;             // a symbol of at most kSymbolLength characters
using APrp = std::vector<double>;   // real properties, indexed from 0
using AByt = std::vector<uint8_t>;  // byte properties, indexed from 0

constexpr size_t kSymbolLength = 6;
constexpr TZ kUnknownAtom = 105;
constexpr TB kUnknownBond = 98;
constexpr TSt kUnknownStereo = 51;
constexpr TdZ kUnknownDynAtom = 15;

enum class EDynWrd : uint8_t {
  extrabond = 0,
  dynbond = 1,
  dynbondstereo = 2,
  bondstereo = 3,
  atomstereo = 4,
  dyncharge = 5,
  dynradical = 6,
  dynisotope = 7,
  dynatom = 8,
  UNK = 9
};

// A record starts as the unrecognised atom with no properties; the molecule
// that creates it sizes P and I.
struct RAtom {
  TZ Z = kUnknownAtom;
  TS S;
  double W = 0.0;
  APrp P;
  AByt I;
};
using PRAtom = RAtom*;

// T is the tail (first atom of the SDF bond line, or the atom the arc
// leaves), H the head.
struct RBond {
  TB B = kUnknownBond;
  TS S = "YY";
  int32_t H = 0;
  int32_t T = 0;
  APrp P;
  AByt I;
};
using PRBond = RBond*;

extern const std::array<const char*, ZMAX + 1> ATOMSYMBOL;      // 1..105
extern const std::array<double, ZMAX + 1> ATOMWEIGHT;           // 1..105
extern const std::array<const char*, BMAX + 1> BONDSYMBOL;      // 1..98
extern const std::array<const char*, SMAX + 1> STEREOSYMBOL;    // 0..51
extern const std::array<const char*, DZMAX + 1> DYNATOMSYMBOL;  // 0..15

// Writes one line to standard output (the toolkit's diagnostics go there).
void WriteOutputLine(const std::string& line);

TZ AtomSymbolToInt(const std::string& STR);
// Codes outside 1..105 are treated as the unrecognised element.
std::string IntToAtomSymbol(TZ Z);
double AtomSymbolToWeight(const std::string& STR);
double IntToWeight(TZ Z);
TSt AtomStereoToInt(const std::string& STR);
std::string IntToAtomStereo(TSt ST);
TB BondSymbolToInt(const std::string& STR);
std::string IntToBondSymbol(TB B);
TdZ DynAtomSymbolToInt(const std::string& STR);
std::string IntToDynAtomSymbol(TdZ DZ);
EDynWrd StringToEDynWrd(const std::string& S);
std::string EDynWrdToString(EDynWrd E);
std::string DynAtmAnnotation(const std::string& WRD1, const std::string& WRD2);

// Bond code from the SDF bond-type column (COL3) and the reacting-centre
// column (COL7); writes a warning line on every call. A reacting-centre value
// outside the table gives the plain bond order's code, a code outside 1..98
// the unrecognised bond. The molecule has its own variant
// (TMoleculeBase::IntToTB), which differs in two cells.
TB IntToTB(int32_t COL3, int32_t COL7);
// The inverse for the codes of the table; other codes leave both columns.
void TBToInt(TB BND, int32_t& COL3, int32_t& COL7);
TS IntToS(int32_t COL3, int32_t COL7);

// The bond code for the two SDF columns from the table of one variant; shared
// by both variants so that only the table differs.
using BondCodeTable = std::array<std::array<TB, 5>, 4>;  // rows type 1..4, columns -1, 1, 4, 8, 12
TB BondCodeFromColumns(int32_t COL3, int32_t COL7, const BondCodeTable& table);

}  // namespace suite
