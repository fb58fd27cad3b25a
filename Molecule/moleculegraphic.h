#pragma once
// The molecule that the viewer draws: a molecule base whose records carry, in
// their property arrays, the atom coordinates, the charge code of the atom
// block, a label font per atom, the bond stereo code and optional pen and
// brush styles. LoadSDF reads one SDF record (V2000 connection table).
//
// Property slots (laid out by Reset behind the sizes the molecule holds, which
// Clear sets to 0 just before, so the layout is always this one):
//   atom P[0..2]   x, y, z
//   atom I[0]      charge code (see SDFChargeToInt): from the atom block's
//                  charge column, or, in a record with "M  CHG" lines, from
//                  those lines alone (the column is then ignored)
//   atom I[1..4]   label colour red, green, blue, alpha (8 bits each); I[5] label size
//   atom I[6..10]  pen colour and style code; I[11..15] brush colour and style code
//   bond I[0]      stereo code as read
//   bond I[1..5]   pen colour and style code; I[6..10] brush colour and style code
#include <array>
#include <cstdint>

#include "drawstyle.h"
#include "moleculebase.h"

namespace suite {

// An element of the valence table; V[1..5] are its allowed valences in
// ascending order (V[1] is 0, unused entries 0; V[0] is unused).
struct ELEMENT {
  const char* ES;  // symbol
  const char* EN;  // English name
  std::array<uint8_t, 6> V;
  uint8_t P;  // group value
  double AW;  // atomic weight
};

// Indexed by atomic number 1..103 (entry 0 is unused).
extern const std::array<ELEMENT, 104> ELEM;

// Formal charge of a charge code of the atom block: 1..3 are +3..+1, 4 is 0,
// 5..7 are -1..-3, anything else 0.
int32_t SDFChargeToInt(uint8_t C);

class TMoleculeGraphic : public TMoleculeBase {
 public:
  TMoleculeGraphic();
  ~TMoleculeGraphic() override;

  uint8_t DefaultFontSize() const { return FDefaultFontSize; }
  void SetDefaultFontSize(uint8_t size) { FDefaultFontSize = size; }
  TFPColor DefaultFontCol() const { return FDefaultFontCol; }
  void SetDefaultFontCol(const TFPColor& colour) { FDefaultFontCol = colour; }

  // Default font (size 10, black) and the property slots behind the current sizes.
  void Reset();
  // The base Clear (name, sizes, records, counts), then Reset.
  void Clear();
  // Replaces the molecule by one SDF record, given as its lines (line 1 of
  // the record at index 0). Atoms are numbered in file order; each bond is two
  // opposite arcs sharing one record that keeps the file's T and H; every
  // atom's neighbours are in ascending order. A field that is not a number, a
  // count or atom number out of range or a missing line raises an error
  // naming the record's line; the molecule then keeps what was read before.
  void LoadSDF(const TStringList& SDFStr) override;

  void SetAtomFont(NODE AIndex, const TFPColor& AFontColor, uint8_t AFontSize);
  void SetAtomFont(PRAtom PAt, const TFPColor& AFontColor, uint8_t AFontSize);
  void GetAtomFont(NODE AIndex, TFPColor& AFontColor, uint8_t& AFontSize) const;
  void GetAtomFont(PRAtom PAt, TFPColor& AFontColor, uint8_t& AFontSize) const;

  void SetAtomPenAndBrush(NODE AIndex, const TFPColor& APenColor, PenStyle APenStyle,
                          const TFPColor& ABrushColor, BrushStyle ABrushStyle);
  // The bond of arc AIndex; the record is shared by the bond's two arcs.
  void SetBondPenAndBrush(ARCNUM AIndex, const TFPColor& APenColor, PenStyle APenStyle,
                          const TFPColor& ABrushColor, BrushStyle ABrushStyle);
  void GetAtomPenAndBrush(NODE AIndex, TFPColor& APenColor, PenStyle& APenStyle,
                          TFPColor& ABrushColor, BrushStyle& ABrushStyle) const;
  void GetBondPenAndBrush(ARCNUM AIndex, TFPColor& APenColor, PenStyle& APenStyle,
                          TFPColor& ABrushColor, BrushStyle& ABrushStyle) const;
  // Every atom and every arc: pen black solid, brush black solid.
  void SetDefaultStyle();

  // Coordinates of atom AIndex. GetZ and SetZ here are the z coordinate; the
  // element code stays reachable as GetAtom(i)->Z or TMoleculeBase::GetZ.
  double GetX(NODE AIndex) const;
  double GetY(NODE AIndex) const;
  double GetZ(NODE AIndex) const;
  void SetX(NODE AIndex, double AValue);
  void SetY(NODE AIndex, double AValue);
  void SetZ(NODE AIndex, double AValue);

  // Mean of the coordinates over atoms 1..NX (not a number when NX = 0).
  void GetGeoCenter(double& GX, double& GY, double& GZ) const;
  // Translates every atom so that the mean becomes (CX, CY, CZ).
  void Center(double CX, double CY, double CZ);
  // Scales every coordinate about the mean.
  void Scale(double SX, double SY, double SZ);
  // Largest difference along one axis over all pairs of atoms (0 below two
  // atoms); a difference that is not a number is ignored.
  double DimX() const;
  double DimY() const;
  double DimZ() const;
  // Writes "dX: " and "dY: " lines to standard output; the larger extent.
  double DimMaxXY() const;
  double DimMaxXYZ() const;

  // Implicit hydrogen count of an atom; writes the element's valences to
  // standard output, each followed by a blank.
  uint8_t HCount(NODE AIndex) const;

 protected:
  int32_t FAFontOffset = 0;
  int32_t FAStyleOffset = 0;
  int32_t FBStyleOffset = 0;
  uint8_t FDefaultFontSize = 10;
  TFPColor FDefaultFontCol = kColorBlack;

 private:
  RAtom& GraphicAtom(NODE AIndex, const char* operation) const;
  RBond& GraphicBond(ARCNUM AIndex, const char* operation) const;
  double Extent(int axis) const;
  void ReadAtomColumns(const std::string& line, RAtom& atom);
  void ReadBondColumns(const std::string& line, RBond& bond) const;
  void ReadChargeLines(const TStringList& lines);
};

}  // namespace suite
