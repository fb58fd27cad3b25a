/*
 * Gives the drawn molecule its graphic layer on top of the base molecule. Reset lays out
 * coordinate, charge, label-font and style slots at the end of each atom and bond record, and
 * LoadSDF fills them from one V2000 record. LoadSDF clears the molecule, lets the base
 * connection-table reader call back into ReadAtomColumns and ReadBondColumns for each line, and
 * then lets ReadChargeLines override the charge bytes. Every accessor goes through GraphicAtom or
 * GraphicBond, which raise when a record is missing or shorter than that layout, and the style
 * helpers pack 16-bit colour channels into single bytes. HCount derives implicit hydrogens from
 * the ELEM valence table, the charge byte and the bond types.
 */
#include "moleculegraphic.h"

#include <cmath>
#include <cstdio>

#include "numtext.h"

namespace suite {

// Indexed by atomic number, so the blank entry 0 keeps ELEM[Z] aligned with Z; HCount reads only
// the V arrays of entries 1..103.
const std::array<ELEMENT, 104> ELEM = {{
    {"", "", {0, 0, 0, 0, 0, 0}, 0, 0.0},
    {"H", "Hydrogen", {0, 0, 1, 0, 0, 0}, 1, 1.00794},
    {"He", "Helium", {0, 0, 0, 0, 0, 0}, 0, 4.0026},
    {"Li", "Lithium", {0, 0, 1, 0, 0, 0}, 1, 6.941},
    {"Be", "Beryllium", {0, 0, 2, 0, 0, 0}, 2, 9.01218},
    {"B", "Boron", {0, 0, 3, 0, 0, 0}, 3, 10.81},
    {"C", "Carbon", {0, 0, 4, 0, 0, 0}, 4, 12.011},
    {"N", "Nitrogen", {0, 0, 3, 5, 0, 0}, 5, 14.0067},
    {"O", "Oxygen", {0, 0, 2, 0, 0, 0}, 6, 15.9994},
    {"F", "Fluorine", {0, 0, 1, 0, 0, 0}, 7, 18.998403},
    {"Ne", "Neon", {0, 0, 0, 0, 0, 0}, 0, 20.179},
    {"Na", "Sodium", {0, 0, 1, 0, 0, 0}, 1, 22.98977},
    {"Mg", "Magnesium", {0, 0, 2, 0, 0, 0}, 2, 24.3},
    {"Al", "Aluminium", {0, 0, 3, 0, 0, 0}, 3, 26.98154},
    {"Si", "Silicon", {0, 0, 4, 0, 0, 0}, 4, 28.0855},
    {"P", "Phosphorus", {0, 0, 3, 5, 0, 0}, 5, 30.97376},
    {"S", "Sulfur", {0, 0, 2, 4, 6, 0}, 6, 32.06},
    {"Cl", "Chlorine", {0, 0, 1, 3, 5, 7}, 7, 35.453},
    {"Ar", "Argon", {0, 0, 0, 0, 0, 0}, 0, 39.948},
    {"K", "Potassium", {0, 0, 1, 0, 0, 0}, 1, 39.0983},
    {"Ca", "Calcium", {0, 0, 2, 0, 0, 0}, 2, 40.08},
    {"Sc", "Scandium", {0, 0, 3, 0, 0, 0}, 3, 44.9559},
    {"Ti", "Titanium", {0, 0, 3, 4, 0, 0}, 4, 47.88},
    {"V", "Vanadium", {0, 0, 2, 3, 4, 5}, 5, 50.9415},
    {"Cr", "Chromium", {0, 0, 2, 3, 6, 0}, 6, 51.996},
    {"Mn", "Manganese", {0, 0, 2, 3, 4, 6}, 7, 54.938},
    {"Fe", "Iron", {0, 0, 2, 3, 4, 6}, 8, 55.847},
    {"Co", "Cobalt", {0, 0, 2, 3, 0, 0}, 8, 58.9332},
    {"Ni", "Nickel", {0, 0, 2, 3, 0, 0}, 8, 58.69},
    {"Cu", "Copper", {0, 0, 1, 2, 0, 0}, 1, 63.546},
    {"Zn", "Zinc", {0, 0, 2, 0, 0, 0}, 2, 65.38},
    {"Ga", "Gallium", {0, 0, 3, 0, 0, 0}, 3, 69.72},
    {"Ge", "Germanium", {0, 0, 2, 4, 0, 0}, 4, 72.59},
    {"As", "Arsenic", {0, 0, 3, 5, 0, 0}, 5, 74.9216},
    {"Se", "Selenium", {0, 0, 2, 4, 6, 0}, 6, 78.96},
    {"Br", "Bromine", {0, 0, 1, 3, 5, 7}, 7, 79.904},
    {"Kr", "Krypton", {0, 0, 0, 0, 0, 0}, 0, 83.8},
    {"Rb", "Rubidium", {0, 0, 1, 0, 0, 0}, 1, 85.4678},
    {"Sr", "Strontium", {0, 0, 2, 0, 0, 0}, 2, 87.62},
    {"Y", "Yttrium", {0, 0, 3, 0, 0, 0}, 3, 88.9069},
    {"Zr", "Zirconium", {0, 0, 4, 0, 0, 0}, 4, 91.22},
    {"Nb", "Niobium", {0, 0, 3, 5, 0, 0}, 5, 92.9064},
    {"Mo", "Molybdenum", {0, 0, 3, 4, 5, 6}, 6, 95.94},
    {"Tc", "Technetium", {0, 0, 7, 0, 0, 0}, 7, 98.0},
    {"Ru", "Ruthenium", {0, 0, 2, 3, 4, 6}, 8, 101.07},
    {"Rh", "Rhodium", {0, 0, 2, 3, 4, 0}, 8, 102.9055},
    {"Pd", "Palladium", {0, 0, 2, 4, 0, 0}, 8, 106.42},
    {"Ag", "Silver", {0, 0, 1, 0, 0, 0}, 1, 107.8682},
    {"Cd", "Cadmium", {0, 0, 2, 0, 0, 0}, 2, 112.41},
    {"In", "Indium", {0, 0, 3, 0, 0, 0}, 3, 114.82},
    {"Sn", "Tin", {0, 0, 2, 4, 0, 0}, 4, 118.69},
    {"Sb", "Antimony", {0, 0, 3, 5, 0, 0}, 5, 121.75},
    {"Te", "Tellurium", {0, 0, 2, 4, 6, 0}, 6, 127.6},
    {"I", "Iodine", {0, 0, 1, 3, 5, 7}, 7, 126.9045},
    {"Xe", "Xenon", {0, 0, 0, 0, 0, 0}, 0, 131.29},
    {"Cs", "Caesium", {0, 0, 1, 0, 0, 0}, 1, 132.9054},
    {"Ba", "Barium", {0, 0, 2, 0, 0, 0}, 2, 137.33},
    {"La", "Lanthanum", {0, 0, 3, 0, 0, 0}, 3, 138.9055},
    {"Ce", "Cerium", {0, 0, 3, 4, 0, 0}, 3, 140.12},
    {"Pr", "Praseodymium", {0, 0, 3, 4, 0, 0}, 3, 140.9077},
    {"Nd", "Neodymium", {0, 0, 3, 0, 0, 0}, 3, 144.24},
    {"Pm", "Promethium", {0, 0, 3, 0, 0, 0}, 3, 145.0},
    {"Sm", "Samarium", {0, 0, 2, 3, 0, 0}, 3, 150.36},
    {"Eu", "Europium", {0, 0, 2, 3, 0, 0}, 3, 151.96},
    {"Gd", "Gadolinium", {0, 0, 3, 0, 0, 0}, 3, 157.25},
    {"Tb", "Terbium", {0, 0, 3, 4, 0, 0}, 3, 158.9254},
    {"Dy", "Dysprosium", {0, 0, 3, 0, 0, 0}, 3, 162.5},
    {"Ho", "Holmium", {0, 0, 3, 0, 0, 0}, 3, 164.9304},
    {"Er", "Erbium", {0, 0, 3, 0, 0, 0}, 3, 167.26},
    {"Tm", "Thulium", {0, 0, 2, 3, 0, 0}, 3, 168.9342},
    {"Yb", "Ytterbium", {0, 0, 2, 3, 0, 0}, 3, 173.04},
    {"Lu", "Lutetium", {0, 0, 3, 0, 0, 0}, 3, 174.967},
    {"Hf", "Hafnium", {0, 0, 4, 0, 0, 0}, 4, 178.49},
    {"Ta", "Tantalum", {0, 0, 5, 0, 0, 0}, 5, 180.9479},
    {"W", "Tungsten", {0, 0, 3, 4, 5, 6}, 6, 183.85},
    {"Re", "Rhenium", {0, 0, 2, 4, 6, 7}, 7, 186.207},
    {"Os", "Osmium", {0, 0, 2, 3, 4, 6}, 8, 190.2},
    {"Ir", "Iridium", {0, 0, 2, 3, 4, 6}, 8, 192.22},
    {"Pt", "Platinum", {0, 0, 2, 4, 0, 0}, 8, 195.08},
    {"Au", "Gold", {0, 0, 1, 3, 0, 0}, 1, 196.9665},
    {"Hg", "Mercury", {0, 0, 1, 2, 0, 0}, 2, 200.59},
    {"Tl", "Thallium", {0, 0, 1, 3, 0, 0}, 3, 204.383},
    {"Pb", "Lead", {0, 0, 2, 4, 0, 0}, 4, 207.2},
    {"Bi", "Bismuth", {0, 0, 3, 5, 0, 0}, 5, 208.9804},
    {"Po", "Polonium", {0, 0, 2, 4, 0, 0}, 6, 209.0},
    {"At", "Astatine", {0, 0, 1, 3, 5, 7}, 7, 210.0},
    {"Rn", "Radon", {0, 0, 0, 0, 0, 0}, 0, 222.0},
    {"Fr", "Francium", {0, 0, 1, 0, 0, 0}, 1, 223.0},
    {"Ra", "Radium", {0, 0, 2, 0, 0, 0}, 2, 226.0254},
    {"Ac", "Actinium", {0, 0, 3, 0, 0, 0}, 3, 227.0278},
    {"Th", "Thorium", {0, 0, 3, 4, 0, 0}, 3, 232.0381},
    {"Pa", "Protactinium", {0, 0, 3, 4, 5, 0}, 3, 231.0359},
    {"U", "Uranium", {0, 0, 3, 4, 5, 6}, 3, 238.0289},
    {"Np", "Neptunium", {0, 0, 3, 4, 5, 6}, 3, 237.0482},
    {"Pu", "Plutonium", {0, 0, 3, 4, 5, 6}, 3, 244.0},
    {"Am", "Americium", {0, 0, 3, 4, 5, 6}, 3, 243.0},
    {"Cm", "Curium", {0, 0, 3, 0, 0, 0}, 3, 247.0},
    {"Bk", "Berkelium", {0, 0, 3, 4, 0, 0}, 3, 247.0},
    {"Cf", "Californium", {0, 0, 3, 0, 0, 0}, 3, 251.0},
    {"Es", "Einsteinium", {0, 0, 3, 0, 0, 0}, 3, 252.0},
    {"Fm", "Fermium", {0, 0, 3, 0, 0, 0}, 3, 257.0},
    {"Md", "Mendelevium", {0, 0, 3, 0, 0, 0}, 3, 258.0},
    {"No", "Nobelium", {0, 0, 1, 0, 0, 0}, 3, 259.0},
    {"Lr", "Lawrencium", {0, 0, 1, 0, 0, 0}, 3, 260.0},
}};

// Inverse of the code that ReadChargeLines stores (4 - charge): code 5 gives 4 - 5 = -1 and code 1
// gives +3; codes 4 and 0 both fall to the default and mean no charge.
int32_t SDFChargeToInt(uint8_t C) {
  switch (C) {
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
      return 1;
    case 5:
      return -1;
    case 6:
      return -2;
    case 7:
      return -3;
    default:
      return 0;
  }
}

namespace {

// Every graphic accessor error goes through here, so the Failure text always carries the class
// prefix; it never returns.
[[noreturn]] void GraphicError(const std::string& message) {
  throw Failure("TMoleculeGraphic - ERROR: " + message);
}

// Scales a 16-bit channel to a byte by dividing by 257 (65535 / 257 = 255), so 0 and 65535 map to
// 0 and 255 exactly.
uint8_t ChannelByte(uint16_t channel) { return static_cast<uint8_t>(channel / 257); }
// Inverse of ChannelByte, exact only for multiples of 257: 32768 is stored as 127 and reads back
// as 32639.
uint16_t ChannelValue(uint8_t stored) { return static_cast<uint16_t>(stored * 257); }

// Writes red, green, blue and alpha into bytes at..at+3; the caller must already have checked that
// the array reaches at+3.
void StoreColour(AByt& bytes, size_t at, const TFPColor& colour) {
  bytes[at] = ChannelByte(colour.red);
  bytes[at + 1] = ChannelByte(colour.green);
  bytes[at + 2] = ChannelByte(colour.blue);
  bytes[at + 3] = ChannelByte(colour.alpha);
}

TFPColor LoadColour(const AByt& bytes, size_t at) {
  return TFPColor{ChannelValue(bytes[at]), ChannelValue(bytes[at + 1]), ChannelValue(bytes[at + 2]),
                  ChannelValue(bytes[at + 3])};
}

// Style bytes from `at` on: pen colour, pen code, brush colour, brush code.
// Code 0 means that no style was stored; codes outside 1..8 read as solid.
void StoreStyles(AByt& bytes, size_t at, const TFPColor& pen, PenStyle pen_style,
                 const TFPColor& brush, BrushStyle brush_style) {
  StoreColour(bytes, at, pen);
  // The enum value plus one; LoadStyles takes the one off again, so a round trip keeps every style
  // whose enum value is 0..7.
  bytes[at + 4] = static_cast<uint8_t>(static_cast<int>(pen_style) + 1);
  StoreColour(bytes, at + 5, brush);
  // Image and pattern brushes have no code: the stored one stays.
  if (brush_style != BrushStyle::Image && brush_style != BrushStyle::Pattern)
    bytes[at + 9] = static_cast<uint8_t>(static_cast<int>(brush_style) + 1);
}

// Reads what StoreStyles wrote; a code byte of 0, as on a record whose styles were never set,
// gives Solid, and the colour bytes are returned as they are.
void LoadStyles(const AByt& bytes, size_t at, TFPColor& pen, PenStyle& pen_style, TFPColor& brush,
                BrushStyle& brush_style) {
  pen = LoadColour(bytes, at);
  const uint8_t pen_code = bytes[at + 4];
  pen_style =
      pen_code >= 1 && pen_code <= 8 ? static_cast<PenStyle>(pen_code - 1) : PenStyle::Solid;
  brush = LoadColour(bytes, at + 5);
  const uint8_t brush_code = bytes[at + 9];
  brush_style = brush_code >= 1 && brush_code <= 8 ? static_cast<BrushStyle>(brush_code - 1)
                                                   : BrushStyle::Solid;
}

// One entry of the label colour table; ReadAtomColumns compares the record's symbol text against
// symbol exactly, case included.
struct SymbolColour {
  const char* symbol;
  TFPColor colour;
};

// Symbols not listed here get FDefaultFontCol at load time; later SetAtomFont calls may change the
// colour of any atom.
constexpr std::array<SymbolColour, 10> kLabelColours = {{
    {"C", kColorBlack},
    {"N", kColorBlue},
    {"O", kColorRed},
    {"S", kColorDarkYellow},
    {"P", kColorFuchsia},
    {"F", kColorGreen},
    {"Cl", kColorDarkGreen},
    {"Br", kColorMaroon},
    {"I", kColorPurple},
    {"H", kColorTeal},
}};

// Atom bytes of the label font and styles; bond bytes of the stereo code and
// styles (offset + 0 is the charge or stereo byte).
constexpr size_t kAtomFontBytes = 6;
// Pen colour, pen code, brush colour and brush code take ten bytes after the leading byte, so
// GraphicAtom and GraphicBond require offset + 11 bytes.
constexpr size_t kStyleBytes = 11;

}  // namespace

// Reset appends its slots to the sizes that the base constructor leaves.
TMoleculeGraphic::TMoleculeGraphic() { Reset(); }

TMoleculeGraphic::~TMoleculeGraphic() = default;

// Appends rather than sets: with all sizes at 0 it gives font offset 0, style offset 5, 3 reals
// and 16 bytes per atom, and 11 bytes per bond at offset 0. A second Reset without Clear would lay
// the slots out again behind the first ones and move every offset.
void TMoleculeGraphic::Reset() {
  FDefaultFontSize = 10;
  FDefaultFontCol = kColorBlack;
  // Three reals per atom for x, y and z, read back through P[0..2].
  FAPrpSze += 3;
  FAFontOffset = FABytSze;
  // The style offset points at the font's size byte; StoreStyles and LoadStyles are always called
  // with this offset + 1, so atom bytes 6..15 hold the styles.
  FAStyleOffset = FABytSze + 5;
  FABytSze += 16;
  FBStyleOffset = FBBytSze;
  FBBytSze += 11;
}

// Order matters: the base Clear zeroes the sizes that Reset then adds to, which keeps the offsets
// the same across reloads.
void TMoleculeGraphic::Clear() {
  TMoleculeBase::Clear();
  Reset();
}

// Relies on atom.S already holding the symbol, which the shared reader takes; x, y and z come from
// columns 1-10, 11-20 and 21-30.
void TMoleculeGraphic::ReadAtomColumns(const std::string& line, RAtom& atom) {
  atom.P[0] = Dbl_ReadPos(line, 1, 10);
  atom.P[1] = Dbl_ReadPos(line, 11, 10);
  atom.P[2] = Dbl_ReadPos(line, 21, 10);
  atom.Z = AtomSymbolToInt(atom.S);
  TFPColor colour = FDefaultFontCol;
  for (const SymbolColour& entry : kLabelColours)
    if (atom.S == entry.symbol) colour = entry.colour;
  // SetAtomFont raises when the new record's byte array is shorter than the six font bytes, which
  // stops the load at this atom.
  SetAtomFont(&atom, colour, FDefaultFontSize);
  // The charge column 37-39 goes to byte 0 as read; masking keeps only the low byte, so -1 would
  // be stored as 255, which SDFChargeToInt reads as no charge.
  atom.I[static_cast<size_t>(FAFontOffset)] = static_cast<uint8_t>(Int_ReadPos(line, 37, 3) & 0xFF);
}

// The stereo column 10-12 goes to the bond's byte 0; an SDF bond's record is shared by both of its
// arcs, so each direction sees the same code.
void TMoleculeGraphic::ReadBondColumns(const std::string& line, RBond& bond) const {
  bond.I[static_cast<size_t>(FBStyleOffset)] =
      static_cast<uint8_t>(Int_ReadPos(line, 10, 3) & 0xFF);
}

// The local adapter only forwards to the private column readers, so ReadConnectionTable can call
// them through RecordColumns.
void TMoleculeGraphic::LoadSDF(const TStringList& SDFStr) {
  class GraphicColumns : public RecordColumns {
   public:
    explicit GraphicColumns(TMoleculeGraphic& molecule) : molecule_(molecule) {}
    void ReadAtom(const std::string& line, RAtom& atom) override {
      molecule_.ReadAtomColumns(line, atom);
    }
    void ReadBond(const std::string& line, RBond& bond) override {
      molecule_.ReadBondColumns(line, bond);
    }

   private:
    TMoleculeGraphic& molecule_;
  } columns(*this);
  // Clear comes first because ReadConnectionTable needs every record already released; it also
  // restores the slot layout that the column readers write into.
  Clear();
  ReadConnectionTable(SDFStr, columns);
  // Runs after the connection table because it needs NX and must overwrite the charge bytes that
  // the atom lines set.
  ReadChargeLines(SDFStr);
}

// "M  CHG  n  a1  v1 ...": the charges of n atoms. Files of most toolkits
// hold charges only there, with zeros in the atom block's column.
void TMoleculeGraphic::ReadChargeLines(const TStringList& lines) {
  const NODE atoms = Lire_NX();
  bool any = false;
  // The property block follows the three header lines, the counts line and NX atom lines; the bond
  // lines in between are scanned too but fail the prefix test.
  for (size_t index = 4 + static_cast<size_t>(atoms); index < lines.size(); ++index) {
    const std::string& line = lines[index];
    // Stops at the end of the connection table or of the record, so charge lines of a later record
    // in the same list are never read.
    if (line.rfind("M  END", 0) == 0 || line == "$$$$") break;
    if (line.rfind("M  CHG", 0) != 0) continue;
    const std::string where =
        "SDF record, line " + IntToStr(static_cast<long long>(index) + 1) + ": ";
    // The zeroing happens once, at the first charge line, so a record without any keeps the atom
    // block's charges, and an atom named in several lines keeps the last value.
    if (!any) {
      // The property block replaces every charge of the atom block.
      for (NODE i = 1; i <= atoms; ++i) GraphicAtom(i, "LoadSDF").I[0] = 0;
      any = true;
    }
    // Fixed columns: the count in 7-9, then entry k at 11-13 (atom) and 15-17 (charge) + 8k.
    int32_t count = 0;
    // A count outside 0..8 raises ConvertError, the same error as a field that is not a number.
    if (!TryParseInt(FixedText(line, 7, 3), count) || count < 0 || count > 8)
      throw ConvertError(where + "a charge line needs a count of 0 to 8 in columns 7-9: \"" +
                         line + "\"");
    for (int32_t k = 0; k < count; ++k) {
      int32_t atom = 0, charge = 0;
      // For k = 1 the atom is read from columns 19-21 and the charge from 23-25.
      if (!TryParseInt(FixedText(line, 11 + 8 * k, 3), atom) ||
          !TryParseInt(FixedText(line, 15 + 8 * k, 3), charge))
        throw ConvertError(where + "charge entry " + IntToStr(k + 1) +
                           " needs an atom number and a charge: \"" + line + "\"");
      // An error raised here leaves the earlier entries applied and every other charge already
      // zeroed.
      if (atom < 1 || atom > atoms)
        throw Failure(where + "charge of atom " + IntToStr(atom) + "; the atoms are numbered 1.." +
                      IntToStr(atoms));
      // The charge code holds -3..+3 (code 4 - charge; 0 for no charge).
      if (charge < -3 || charge > 3)
        throw Failure(where + "charge " + IntToStr(charge) + " of atom " + IntToStr(atom) +
                      " is outside -3..3, which the charge code holds");
      // Charge -2 is stored as 4 - (-2) = 6, and SDFChargeToInt(6) gives -2 back; charge 0 is
      // stored as 0 rather than 4.
      GraphicAtom(atom, "LoadSDF").I[0] = static_cast<uint8_t>(charge == 0 ? 0 : 4 - charge);
    }
  }
}

// AtomRecord checks the number and the record; the length test covers records made while the sizes
// were smaller, which keep their shorter arrays.
RAtom& TMoleculeGraphic::GraphicAtom(NODE AIndex, const char* operation) const {
  RAtom& atom = AtomRecord(AIndex, operation);
  if (atom.P.size() < 3 || atom.I.size() < static_cast<size_t>(FAStyleOffset) + kStyleBytes)
    GraphicError(std::string(operation) + ": atom " + IntToStr(AIndex) +
                 " has no graphic properties");
  return atom;
}

// Arc numbers run 1..M; the record found here may be shared with the opposite arc, so a write
// through it changes both directions.
RBond& TMoleculeGraphic::GraphicBond(ARCNUM AIndex, const char* operation) const {
  if (AIndex < 1 || AIndex > M || FBndSet[AIndex] == nullptr)
    GraphicError(std::string(operation) + ": arc " + IntToStr(AIndex) +
                 " does not exist (the molecule has " + IntToStr(M) + " arcs)");
  RBond& bond = *FBndSet[AIndex];
  if (bond.I.size() < static_cast<size_t>(FBStyleOffset) + kStyleBytes)
    GraphicError(std::string(operation) + ": the bond of arc " + IntToStr(AIndex) +
                 " has no graphic properties");
  return bond;
}

void TMoleculeGraphic::SetAtomFont(NODE AIndex, const TFPColor& AFontColor, uint8_t AFontSize) {
  SetAtomFont(&GraphicAtom(AIndex, "SetAtomFont"), AFontColor, AFontSize);
}

// Checks only the six font bytes, so ReadAtomColumns can use it on a record not yet placed in a
// slot; byte 0, the charge code, is left alone.
void TMoleculeGraphic::SetAtomFont(PRAtom PAt, const TFPColor& AFontColor, uint8_t AFontSize) {
  const size_t at = static_cast<size_t>(FAFontOffset);
  if (PAt == nullptr || PAt->I.size() < at + kAtomFontBytes)
    GraphicError("SetAtomFont: the atom has no label font bytes");
  StoreColour(PAt->I, at + 1, AFontColor);
  PAt->I[at + 5] = AFontSize;
}

void TMoleculeGraphic::GetAtomFont(NODE AIndex, TFPColor& AFontColor, uint8_t& AFontSize) const {
  GetAtomFont(&GraphicAtom(AIndex, "GetAtomFont"), AFontColor, AFontSize);
}

// Reads the colour from bytes 1..4 and the size from byte 5, where the setter stored them; the
// colour comes back rounded to multiples of 257.
void TMoleculeGraphic::GetAtomFont(PRAtom PAt, TFPColor& AFontColor, uint8_t& AFontSize) const {
  const size_t at = static_cast<size_t>(FAFontOffset);
  if (PAt == nullptr || PAt->I.size() < at + kAtomFontBytes)
    GraphicError("GetAtomFont: the atom has no label font bytes");
  AFontColor = LoadColour(PAt->I, at + 1);
  AFontSize = PAt->I[at + 5];
}

void TMoleculeGraphic::SetAtomPenAndBrush(NODE AIndex, const TFPColor& APenColor,
                                          PenStyle APenStyle, const TFPColor& ABrushColor,
                                          BrushStyle ABrushStyle) {
  StoreStyles(GraphicAtom(AIndex, "SetAtomPenAndBrush").I, static_cast<size_t>(FAStyleOffset) + 1,
              APenColor, APenStyle, ABrushColor, ABrushStyle);
}

void TMoleculeGraphic::SetBondPenAndBrush(ARCNUM AIndex, const TFPColor& APenColor,
                                          PenStyle APenStyle, const TFPColor& ABrushColor,
                                          BrushStyle ABrushStyle) {
  // For an SDF bond both arcs see the new style; a bond made by AddBondPt has one record per arc,
  // so only this arc changes.
  StoreStyles(GraphicBond(AIndex, "SetBondPenAndBrush").I, static_cast<size_t>(FBStyleOffset) + 1,
              APenColor, APenStyle, ABrushColor, ABrushStyle);
}

void TMoleculeGraphic::GetAtomPenAndBrush(NODE AIndex, TFPColor& APenColor, PenStyle& APenStyle,
                                          TFPColor& ABrushColor, BrushStyle& ABrushStyle) const {
  LoadStyles(GraphicAtom(AIndex, "GetAtomPenAndBrush").I, static_cast<size_t>(FAStyleOffset) + 1,
             APenColor, APenStyle, ABrushColor, ABrushStyle);
}

void TMoleculeGraphic::GetBondPenAndBrush(ARCNUM AIndex, TFPColor& APenColor, PenStyle& APenStyle,
                                          TFPColor& ABrushColor, BrushStyle& ABrushStyle) const {
  LoadStyles(GraphicBond(AIndex, "GetBondPenAndBrush").I, static_cast<size_t>(FBStyleOffset) + 1,
             APenColor, APenStyle, ABrushColor, ABrushStyle);
}

// Raises at the first atom or arc without graphic bytes, leaving the earlier ones styled; a shared
// bond record is written once for each of its arcs.
void TMoleculeGraphic::SetDefaultStyle() {
  for (int x = 1; x <= NX; ++x)
    SetAtomPenAndBrush(static_cast<NODE>(x), kColorBlack, PenStyle::Solid, kColorBlack,
                       BrushStyle::Solid);
  for (ARCNUM k = 1; k <= M; ++k)
    SetBondPenAndBrush(k, kColorBlack, PenStyle::Solid, kColorBlack, BrushStyle::Solid);
}

double TMoleculeGraphic::GetX(NODE AIndex) const { return GraphicAtom(AIndex, "GetX").P[0]; }
double TMoleculeGraphic::GetY(NODE AIndex) const { return GraphicAtom(AIndex, "GetY").P[1]; }
double TMoleculeGraphic::GetZ(NODE AIndex) const { return GraphicAtom(AIndex, "GetZ").P[2]; }
void TMoleculeGraphic::SetX(NODE AIndex, double AValue) {
  GraphicAtom(AIndex, "SetX").P[0] = AValue;
}
void TMoleculeGraphic::SetY(NODE AIndex, double AValue) {
  GraphicAtom(AIndex, "SetY").P[1] = AValue;
}
void TMoleculeGraphic::SetZ(NODE AIndex, double AValue) {
  GraphicAtom(AIndex, "SetZ").P[2] = AValue;
}

// Raises at the first atom without coordinates, before any of the outputs is written.
void TMoleculeGraphic::GetGeoCenter(double& GX, double& GY, double& GZ) const {
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int x = 1; x <= NX; ++x) {
    const APrp& p = GraphicAtom(static_cast<NODE>(x), "GetGeoCenter").P;
    sx += p[0];
    sy += p[1];
    sz += p[2];
  }
  // An empty molecule gives 0/0: not a number, as floating point has it.
  const double n = NX;
  GX = sx / n;
  GY = sy / n;
  GZ = sz / n;
}

// Example: atoms at x = 1 and 3 have mean 2, and Center(0, ...) shifts both by -2, to -1 and 1.
void TMoleculeGraphic::Center(double CX, double CY, double CZ) {
  double gx = 0.0, gy = 0.0, gz = 0.0;
  GetGeoCenter(gx, gy, gz);
  const double dx = CX - gx, dy = CY - gy, dz = CZ - gz;
  for (int x = 1; x <= NX; ++x) {
    APrp& p = GraphicAtom(static_cast<NODE>(x), "Center").P;
    p[0] += dx;
    p[1] += dy;
    p[2] += dz;
  }
}

// Example along x: atoms at 1 and 3 with SX = 2 go to -1 and 1, then to -2 and 2, then back to 0
// and 4, which keeps the mean at 2. With no atoms the mean is not a number, but no coordinate is
// touched.
void TMoleculeGraphic::Scale(double SX, double SY, double SZ) {
  double gx = 0.0, gy = 0.0, gz = 0.0;
  GetGeoCenter(gx, gy, gz);
  Center(0.0, 0.0, 0.0);
  for (int x = 1; x <= NX; ++x) {
    APrp& p = GraphicAtom(static_cast<NODE>(x), "Scale").P;
    p[0] *= SX;
    p[1] *= SY;
    p[2] *= SZ;
  }
  Center(gx, gy, gz);
}

// Compares every pair, so the cost grows with the square of NX; for x values 1, 5 and 3 the result
// is 4. axis must be 0, 1 or 2, the index into P.
double TMoleculeGraphic::Extent(int axis) const {
  double best = 0.0;
  for (int i = 1; i <= NX; ++i) {
    const double a = GraphicAtom(static_cast<NODE>(i), "Dim").P[static_cast<size_t>(axis)];
    for (int j = i + 1; j <= NX; ++j) {
      const double d =
          std::fabs(a - GraphicAtom(static_cast<NODE>(j), "Dim").P[static_cast<size_t>(axis)]);
      if (d > best) best = d;  // false for a difference that is not a number
    }
  }
  return best;
}

double TMoleculeGraphic::DimX() const { return Extent(0); }
double TMoleculeGraphic::DimY() const { return Extent(1); }
double TMoleculeGraphic::DimZ() const { return Extent(2); }

double TMoleculeGraphic::DimMaxXY() const {
  const double dx = DimX(), dy = DimY();
  WriteOutputLine("dX: " + FloatToStr(dx));
  WriteOutputLine("dY: " + FloatToStr(dy));
  return dx > dy ? dx : dy;
}

// Each extent ignores differences that are not a number, so the three values compared here are
// never not a number.
double TMoleculeGraphic::DimMaxXYZ() const {
  const double dx = DimX(), dy = DimY(), dz = DimZ();
  double best = dx;
  if (dy > best) best = dy;
  if (dz > best) best = dz;
  return best;
}

// Sums the bond orders into s, applies the aromatic corrections and the charge, then takes the
// smallest allowed valence that reaches s; the result is that valence minus s, or 0 when none
// reaches it.
uint8_t TMoleculeGraphic::HCount(NODE AIndex) const {
  const RAtom& atom = GraphicAtom(AIndex, "HCount");
  // Byte 0 of the atom is the charge code, because the font slots start at this offset.
  const uint8_t code = atom.I[static_cast<size_t>(FAFontOffset)];
  const int q = code != 0 ? SDFChargeToInt(code) : 0;
  // The wildcard and unrecognised elements have no valences.
  static const std::array<uint8_t, 6> kNoValence{};
  const std::array<uint8_t, 6>& v = atom.Z >= 1 && atom.Z <= 103 ? ELEM[atom.Z].V : kNoValence;
  std::string trace;
  for (int k = 1; k <= 5; ++k) trace += IntToStr(v[k]) + " ";
  std::fwrite(trace.data(), 1, trace.size(), stdout);
  std::fflush(stdout);

  THEAD arcs{};
  NODE count = 0;
  // The loop below reads arcs[1..count] as arc slots of FBndSet and skips empty ones.
  GetOutArc(AIndex, arcs, count);
  int s = 0, aromatic = 0;
  for (int i = 1; i <= count; ++i) {
    const RBond* bond = FBndSet[arcs[i]];
    if (bond == nullptr) continue;
    // Types 1..3 count as their order, type 4 counts 2 and is tallied as aromatic, and any other
    // type adds nothing.
    switch (bond->B) {
      case 1:
        s += 1;
        break;
      case 2:
        s += 2;
        break;
      case 3:
        s += 3;
        break;
      case 4:
        s += 2;
        ++aromatic;
        break;
      default:
        break;
    }
  }
  // Two aromatic bonds sum to 4 and lose 1, so a benzene carbon gets s = 3. An N with one more
  // single bond has 5, then 4, then 3; a neutral ring O or S goes from 3 to 2.
  if (aromatic == 2) {
    s -= 1;
    if (atom.S == "N" && s == 4 && q == 0) s -= 1;
    if ((atom.S == "S" || atom.S == "O") && s == 3 && q == 0) s -= 1;
  }
  // Any charge raises s by its size, for cations and anions alike: an N with charge +1 and three
  // single bonds gives s = 4.
  s += q < 0 ? -q : q;
  int result = 0;
  // Scanning down from 5 overwrites result at each valence that reaches s, so the smallest such
  // V[k] wins. Example: a carbon with one double and one single bond has s = 3, only V[2] = 4
  // reaches it, and the result is 1; a pyridine N gives 3 - 3 = 0.
  for (int k = 5; k >= 1; --k)
    if (v[k] >= s) result = v[k] - s;
  return static_cast<uint8_t>(result);
}

}  // namespace suite
