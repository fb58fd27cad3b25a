#pragma once
// TMol2DVec draws the two-dimensional structure of one SDF record onto the
// page of a vector document and renders that page into an image or writes it
// to an SVG file. It can also put a coloured halo behind every atom to show
// one real value per atom.
//
// Typical use (the map viewer):
//   TMol2DVec drawer;                       // page 100 x 100
//   drawer.SetWidth(422); drawer.SetHeight(400);
//   for every record shown:
//     drawer.VMolPage().Clear();
//     drawer.DrawMol(recordLines);          // the lines of one SDF record
//     QImage image(422, 400, QImage::Format_ARGB32_Premultiplied);
//     drawer.WriteToImage(image);
//
// Geometry: the larger extent of the molecule fills 70 % of the matching side
// of the drawing area and its mean atom position lands in the middle. The
// page has y downwards, the record's coordinates y upwards: scaling turns the
// molecule's y over, so that the picture is not the mirror image (and a wedge
// shows the stereoisomer the record means). After drawing, the molecule's
// coordinates are page coordinates.
//
// Page order: the bonds in arc order (each bond once per arc, so twice), a
// single bond with a stereo mark followed by its wedge (filled black for up,
// white for down, gray for either), then atom by atom the white disc, the
// symbol centred on the atom and the charge at its upper right, for every
// atom but an uncharged carbon.
//
// Every entity is checked before it goes onto the page: a line, disc or text
// with a coordinate that is not finite (an atom read with an undefined
// coordinate, the offset lines of a bond whose atoms coincide) is left out.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "atombondtypes.h"
#include "drawstyle.h"
#include "moleculebase.h"
#include "moleculegraphic.h"
#include "vecdoc.h"

class QImage;

namespace suite {

// The two halo discs of one atom: entity indices on the drawer's page (the
// page owns the entities; -1 when there is none).
struct RCircles {
  int CIn = -1;
  int COut = -1;
};

enum class VectorFormat { SVG };

// Fill of a wedge whose stereo is either way.
inline constexpr TFPColor kDrawerGray{0x8000, 0x8000, 0x8000, 0xFFFF};

class TMol2DVec {
 public:
  TMol2DVec();
  virtual ~TMol2DVec();
  TMol2DVec(const TMol2DVec&) = delete;
  TMol2DVec& operator=(const TMol2DVec&) = delete;

  TMoleculeGraphic& MolG() { return *FMolG; }
  const TMoleculeGraphic& MolG() const { return *FMolG; }
  VectorDocument& VMolDoc() { return FVMolDoc; }
  // The page all drawing goes to. Its owner clears it between records.
  VectorPage& VMolPage() { return *FVMolPage; }
  const VectorPage& VMolPage() const { return *FVMolPage; }
  VectorFormat VMolFmt() const { return FVMolFmt; }
  void SetVMolFmt(VectorFormat format) { FVMolFmt = format; }
  double VMolWidth() const { return FVMolWidth; }
  double VMolHeight() const { return FVMolHeight; }
  double DoubleDist() const { return FDoubleDist; }
  double TripleDist() const { return FTripleDist; }
  double AromaticDist() const { return FAromaticDist; }
  double CircleRadius() const { return FCircleRadius; }
  double EpsilonRadius() const { return FEpsilonRadius; }
  int32_t FontSize() const { return FFontSize; }
  int32_t NBin() const { return FNBin; }

  // Empties the molecule and the page and forgets the halos; the drawer
  // stays usable with a fresh empty page of the same size.
  void Clear();
  // Size of the drawing area in page units (the page's size too).
  void SetWidth(double D);
  void SetHeight(double D);

  // Loads one record into MolG (its failures propagate).
  void SetMolGSDF(const TStringList& SDF);
  void DrawMol(const TStringList& SDF);
  // Scales and centres the loaded molecule and adds its bonds, then its
  // atom labels, to the page. The page is not cleared here.
  void DrawMol();
  void MolScale();
  void MolCenter();

  // Bond forms. The record forms go from the bond's first atom T to its
  // second atom H; the point forms take page coordinates.
  void DrawBond(const RBond* PBd);
  void DrawBond(double X1, double Y1, double X2, double Y2);
  void DrawDoubleBond(const RBond* PBd);
  void DrawDoubleBond(double X1, double Y1, double X2, double Y2);
  void DrawTripleBond(const RBond* PBd);
  void DrawTripleBond(double X1, double Y1, double X2, double Y2);
  // The plain line and a dotted line beside it, inside the ring where the
  // first atom has another aromatic bond.
  void DrawAromaticBond(const RBond* PBd);
  // One dotted line.
  void DrawAromaticBond(double X1, double Y1, double X2, double Y2);
  // Reacting-centre forms: the middle half of a line is overdrawn with a wide
  // green (code 14) or red (code 18) line.
  void DrawBondD(const RBond* PBd);
  void DrawBondD(double X1, double Y1, double X2, double Y2, TB T);
  void DrawDoubleBondD(const RBond* PBd);
  void DrawDoubleBondD(double X1, double Y1, double X2, double Y2, TB T);
  void DrawTripleBondD(const RBond* PBd);
  void DrawTripleBondD(double X1, double Y1, double X2, double Y2, TB T);
  void DrawAromaticBondD(const RBond* PBd);
  void DrawAromaticBondD(double X1, double Y1, double X2, double Y2, TB T);
  // A filled triangle, its point at (X1, Y1) and its wide end, 2 * DoubleDist
  // across, at (X2, Y2).
  void DrawBondWedge(const RBond* PBd, TFPColor AColor);
  void DrawBondWedge(double X1, double Y1, double X2, double Y2, TFPColor AColor);

  // Fills the whole image white and renders the page onto it at scale 1.
  // The image must not be null (Failure).
  void WriteToImage(QImage& AImage) const;

  // Rebuilds both palettes with N bins (N above 65535 is refused: a 16-bit
  // channel holds no more shades).
  void SetPalette(int32_t N);
  void SetPalette();
  // Halo colour of D within [DMin, DMax]: white for 0 and for NaN, blue
  // shades for positive values, red shades for negative ones; a value
  // beyond the range takes the deepest shade. Refuses NBin < 1 (Failure).
  TFPColor FloatToFPColor(double D, double DMin, double DMax) const;
  // Adds two halo discs per atom of the loaded molecule, W[i] for atom i
  // (W[0] is not read). Call it after SetMolGSDF and before DrawMol(), on
  // a cleared page. Refuses fewer values than atoms and NBin < 1, adding
  // nothing then.
  void DrawMolBckg(std::span<const double> W);
  void DrawMolBckg(std::span<const double> W, int32_t N);
  // Writes the page in the format VMolFmt; FileError names the file.
  void WriteToFile(const std::string& FNme) const;

  // Halo discs per atom (entries 1..NX) while they are on the page; empty
  // once the page has been cleared.
  const std::vector<RCircles>& AtmCircles() const { return FAtmCircles; }

 private:
  // Adds a path of the given points when they are all finite; returns its
  // index, or -1 when it was left out.
  int AddPath(std::vector<PagePoint> points, const Pen& pen, bool closed = false,
              const Brush& brush = Brush{});
  int AddEntity(PageEntity entity);
  // The plus (+d) and minus (-d) copies of a segment along its normal.
  void DrawOffsetLine(double X1, double Y1, double X2, double Y2, double d, double nx, double ny);
  void DrawOffsetBondD(double X1, double Y1, double X2, double Y2, double d, double nx, double ny,
                       TB T);
  // Normal of the aromatic bond, turned to the side of the first atom's
  // other aromatic bond as the ring rule wants it.
  void AromaticNormal(const RBond* PBd, double& nx, double& ny) const;
  void DrawByCode(const RBond* PBd);
  void DrawAtom(NODE atom);
  // Refuses a bin count below 1, naming the operation.
  void CheckBins(const char* operation) const;
  // Forgets the halo entries when the page they were on has been cleared.
  bool HalosOnPage();

  std::unique_ptr<TMoleculeGraphic> FMolG;
  VectorDocument FVMolDoc;
  VectorPage* FVMolPage = nullptr;
  VectorFormat FVMolFmt = VectorFormat::SVG;
  double FVMolWidth = 100.0;
  double FVMolHeight = 100.0;
  double FDoubleDist = 3.0;
  double FTripleDist = 2.0;
  double FAromaticDist = 3.0;
  double FCircleRadius = 7.0;
  double FEpsilonRadius = 3.0;  // ceiling(0.4 * CircleRadius)
  int32_t FFontSize = 10;
  int32_t FNBin = 0;
  std::vector<TFPColor> FRedMap;
  std::vector<TFPColor> FBlueMap;
  std::vector<RCircles> FAtmCircles;
  // The page generation the halo entries belong to.
  uint64_t FHaloGeneration = 0;
};

// Unit normal of the segment (x1, y1) -> (x2, y2); not a number when the two
// points coincide.
void BondNormal(double x1, double y1, double x2, double y2, double& nx, double& ny);

// The text of a formal charge beside an atom symbol: "" for 0, "+" and a
// minus sign for one unit, "2+", "3" + minus and so on for more.
std::string ChargeText(int32_t charge);

}  // namespace suite
