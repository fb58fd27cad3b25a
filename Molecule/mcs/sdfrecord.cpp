/*
 * Writes a common substructure as one SDF record. Vertex i, for i from 1 to SzeMCS, is atom
 * First[i] of Mol, and each atom is written with zero coordinates. A bond line is written for each
 * pair of vertices whose atoms Mol joins. The bond lines are built before the counts line, because
 * that line needs their number.
 */
#include "mcs.h"
#include "numtext.h"

namespace suite {

namespace {

// Right-aligned in `width` characters; a longer text is written whole.
std::string Field(long long value, size_t width) {
  std::string text = IntToStr(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

struct SdfBondColumns {
  int type, centre;
};

// Codes 14 to 33 take their type and centre columns from the table, and any other code is written
// as its own type with centre 0. For example, code 22 is index 8, which gives type 12 and centre
// 8.
SdfBondColumns BondColumns(TB code) {
  // Codes 14..33 in order.
  static constexpr SdfBondColumns kDynamic[] = {
      {81, 4}, {82, 4}, {83, 4}, {84, 4}, {18, 4}, {28, 4}, {38, 4}, {48, 4}, {12, 8}, {13, 8},
      {14, 8}, {21, 8}, {23, 8}, {24, 8}, {31, 8}, {32, 8}, {34, 8}, {41, 8}, {42, 8}, {43, 8},
  };
  if (code >= 14 && code <= 33) return kDynamic[code - 14];
  return {code, 0};
}

}  // namespace

void ResultInSDF(const TMoleculeBase& Mol, const TNODEINFO& First, NODE SzeMCS,
                 LineWriter& FileOut) {
  // The size is checked before any line is built, so a count that is too large writes nothing.
  if (SzeMCS > MAXNODE + 1) T_GRAPHE::Error("ResultInSDF: trop d'atomes");
  // Every line is made before the first is written, so that a bad atom number
  // leaves the file as it was.
  std::vector<std::string> bond_lines;
  // Each pair i < j is visited once, and only the arc from First[i] to First[j] is looked up.
  for (NODE i = 1; i < SzeMCS; ++i)
    for (NODE j = static_cast<NODE>(i + 1); j <= SzeMCS; ++j) {
      const PRBond bond = Mol.FindBond(First[i], First[j]);
      if (bond == nullptr) continue;
      const SdfBondColumns columns = BondColumns(bond->B);
      bond_lines.push_back(Field(i, 3) + Field(j, 3) + Field(columns.type, 3) + "  0  0  0" +
                           Field(columns.centre, 3));
    }
  std::vector<std::string> lines = {"", "  MaxCommonSubstructure", ""};
  lines.push_back(Field(SzeMCS, 3) + Field(static_cast<long long>(bond_lines.size()), 3) +
                  "  0  0  0  0" + std::string(12, ' ') + "999 V2000");
  for (NODE i = 1; i <= SzeMCS; ++i) {
    std::string symbol = Mol.GetS(First[i]);
    // Pads the symbol to three columns; a longer symbol is written whole.
    if (symbol.size() < 3) symbol.resize(3, ' ');
    // After the nine zero fields, the atom's own number in Mol goes into the atom-atom mapping
    // column.
    lines.push_back("    0.0000    0.0000    0.0000 " + symbol + " 0  0  0  0  0  0  0  0  0" +
                    Field(First[i], 3) + "  0  0");
  }
  lines.insert(lines.end(), bond_lines.begin(), bond_lines.end());
  lines.insert(lines.end(), {"M  END", "", "$$$$"});
  for (const std::string& line : lines) FileOut.Line(line);
}

}  // namespace suite
