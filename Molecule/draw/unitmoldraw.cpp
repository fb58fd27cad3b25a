/*
 * Turns a loaded SDF record into lines, filled triangles, discs and text on the drawer's single
 * vector page, then renders that page into a QImage or writes it as SVG. DrawMol drives the order.
 * MolCenter first scales and centres the molecule, so every later coordinate lookup returns page
 * units. DrawByCode then sends each bond code to a plain, double, triple, aromatic or
 * reacting-centre form, and the atom labels come last so their white discs cover bond ends. Drawn
 * entities pass through AddEntity, which drops any with a non-finite coordinate. Value halos are
 * added by DrawMolBckg before DrawMol places them, and they are tied to a page generation, so a
 * cleared page makes the drawer forget them.
 */
#include "unitmoldraw.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "errors.h"
#include "numtext.h"
#include "vecdoc_painter.h"
#include "vecdoc_svg.h"

namespace suite {

namespace {

// Codes 1..4 are the plain orders. DrawByCode and PlainOrder compare against them, and DrawMol
// only adds a wedge to code 1.
constexpr TB kSingle = 1, kDouble = 2, kTriple = 3, kAromatic = 4;
// Reacting-centre codes whose marks the drawer knows.
constexpr TB kMarkGreen = 14, kMarkRed = 18;

// MDL bond stereo codes of a single bond.
constexpr uint8_t kStereoUp = 1, kStereoEither = 4, kStereoDown = 6;

// The plain order (1..4) of a bond code: the code itself for 1..4, the bond
// type column of the reaction codes 14..33, a single line for anything else
// (query bonds, unknown codes), so that no bond vanishes from the picture.
int PlainOrder(TB code) {
  if (code >= kSingle && code <= kAromatic) return code;
  // Example: code 22 is not in 1..4; TBToInt gives its columns as {2, 8}, so it is drawn as a
  // double bond.
  if (code >= 14 && code <= 33) {
    int32_t col3 = 0, col7 = 0;
    TBToInt(code, col3, col7);
    if (col3 >= 1 && col3 <= 4) return col3;
  }
  return kSingle;
}

TFPColor MarkColor(TB T) {
  // Any other code gives black, including the 0 that the multi-line forms pass for an unmarked
  // line.
  return T == kMarkGreen ? kColorGreen : T == kMarkRed ? kColorRed : kColorBlack;
}

Pen MarkPen(TB T) {
  Pen pen;
  pen.color = MarkColor(T);
  pen.width = 3.0;
  return pen;
}

Pen DotPen(TFPColor color) {
  Pen pen;
  pen.color = color;
  pen.style = StrokeStyle::Dot;
  return pen;
}

// Width of a symbol in ems, estimated from its letters (capitals and digits
// about 0.7 em, small letters about 0.5 em in a sans face), so that the
// charge can stand just right of the symbol without font metrics.
double EstimatedWidthEm(const std::string& text) {
  double width = 0.0;
  // Example: "Cl" gives 0.7 + 0.5 = 1.2 em. A multi-byte character such as the minus sign counts
  // once, by its lead byte.
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
    width += (c >= 'a' && c <= 'z') ? 0.5 : 0.7;
  }
  return width;
}

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// A new page of the drawing area's size.
VectorPage* AddSizedPage(VectorDocument& doc, double width, double height) {
  // The returned address points at a page owned by doc, so it must be replaced whenever doc is
  // cleared, as Clear does.
  VectorPage& page = doc.AddPage();
  page.SetWidth(width);
  page.SetHeight(height);
  return &page;
}

}  // namespace

void BondNormal(double x1, double y1, double x2, double y2, double& nx, double& ny) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  // Dividing by the larger component keeps the result finite unless both components are zero, when
  // 0/0 gives NaN. Example: (0,0)->(3,4) takes this branch: n = (1, -0.75), length 1.25, unit
  // normal (0.8, -0.6). (0,0)->(4,0) takes the other branch and gives (-0, 1).
  if (std::fabs(dy) > std::fabs(dx)) {
    nx = 1.0;
    ny = -dx / dy;
  } else {
    nx = -dy / dx;
    ny = 1.0;
  }
  const double length = std::sqrt(nx * nx + ny * ny);
  nx /= length;
  ny /= length;
}

std::string ChargeText(int32_t charge) {
  if (charge == 0) return {};
  // The minus sign (U+2212) rather than the hyphen, which at superscript size
  // is too short to be seen.
  const std::string sign = charge > 0 ? "+" : "\u2212";
  // Negating in 64 bits gives even the most negative int32_t a magnitude. Example: -2 gives units
  // 2 and the text "2" followed by the minus sign.
  const long long units = charge > 0 ? charge : -static_cast<long long>(charge);
  return units == 1 ? sign : IntToStr(units) + sign;
}

TMol2DVec::TMol2DVec() : FMolG(std::make_unique<TMoleculeGraphic>()) {
  // FVMolPage points into FVMolDoc, and every drawing call writes through it, so it must be set
  // before any drawing.
  FVMolPage = AddSizedPage(FVMolDoc, FVMolWidth, FVMolHeight);
}

TMol2DVec::~TMol2DVec() = default;

void TMol2DVec::Clear() {
  FMolG->Clear();
  FVMolDoc.Clear();
  // A drawer without a page would fail on its next use; it gets a fresh one.
  FVMolPage = AddSizedPage(FVMolDoc, FVMolWidth, FVMolHeight);
  // These indices referred to entities on the page just removed.
  FAtmCircles.clear();
}

void TMol2DVec::SetWidth(double D) {
  FVMolWidth = D;
  // The field drives MolScale and MolCenter, and the page is kept at the same size.
  FVMolPage->SetWidth(D);
}

void TMol2DVec::SetHeight(double D) {
  FVMolHeight = D;
  FVMolPage->SetHeight(D);
}

void TMol2DVec::SetMolGSDF(const TStringList& SDF) { FMolG->LoadSDF(SDF); }

void TMol2DVec::DrawMol(const TStringList& SDF) {
  SetMolGSDF(SDF);
  DrawMol();
}

void TMol2DVec::MolScale() {
  const double dX = FMolG->DimX();
  const double dY = FMolG->DimY();
  // The larger extent decides the factor. Example: DimX 10, DimY 5 and width 100 give s = 100 *
  // 0.7 / 10 = 7, so the molecule spans 70 units across. When the extents are equal, the height
  // side is used.
  double s = dX > dY ? FVMolWidth * 0.7 / dX : FVMolHeight * 0.7 / dY;
  // Both extents zero (one atom, or all atoms on one point): nothing to fit,
  // and an infinite factor would leave no coordinate defined.
  if (!std::isfinite(s)) s = 1.0;
  // Only y is negated; the same magnitude on every axis keeps the drawing's proportions.
  FMolG->Scale(s, -s, s);
}

void TMol2DVec::MolCenter() {
  // Scaling comes first, so Center works on page-unit coordinates and the molecule's middle lands
  // at the middle of the drawing area.
  MolScale();
  FMolG->Center(FVMolWidth * 0.5, FVMolHeight * 0.5, 0.0);
}

void TMol2DVec::DrawMol() {
  MolCenter();
  const TMoleculeGraphic& mol = *FMolG;
  const ARCNUM arcs = mol.Lire_M();
  for (ARCNUM k = 1; k <= arcs; ++k) {
    const RBond* bond = mol.GetBond(k);
    // Arcs are numbered from 1, and an arc without a bond record is skipped.
    if (bond == nullptr) continue;
    DrawByCode(bond);
    // Only a plain single bond gets a wedge, chosen by its first byte property. The wedge is added
    // after the line, so it lies on top of it.
    if (bond->B == kSingle && !bond->I.empty()) {
      switch (bond->I[0]) {
        case kStereoUp:
          DrawBondWedge(bond, kColorBlack);
          break;
        case kStereoDown:
          DrawBondWedge(bond, kColorWhite);
          break;
        case kStereoEither:
          DrawBondWedge(bond, kDrawerGray);
          break;
        default:
          break;
      }
    }
  }
  // Checked once, before the atom loop. If the page was cleared after DrawMolBckg, the old indices
  // are dropped and no circle is touched.
  const bool halos = HalosOnPage();
  const NODE atoms = mol.Lire_NX();
  for (NODE i = 1; i <= atoms; ++i) {
    if (mol.GetAtom(i) == nullptr) continue;
    // The size test keeps the lookup within the entries built by DrawMolBckg when the molecule now
    // has more atoms than it had then.
    if (halos && i < FAtmCircles.size()) {
      const double x = mol.GetX(i);
      const double y = mol.GetY(i);
      // The halos were added without positions. Both discs of atom i are moved onto the atom here,
      // now that MolCenter has given page coordinates.
      for (int index : {FAtmCircles[i].CIn, FAtmCircles[i].COut}) {
        CircleEntity& circle = FVMolPage->Circle(index);
        if (Finite(x, y)) {
          circle.center = {x, y};
        } else {
          // An atom without a place keeps no halo in the corner.
          circle.pen.style = StrokeStyle::Clear;
          circle.brush.style = FillStyle::Clear;
        }
      }
    }
    // Atoms come after all bonds, so each label's white disc hides the bond ends beneath it.
    DrawAtom(i);
  }
}

void TMol2DVec::DrawByCode(const RBond* PBd) {
  // Codes 14, 18, 22 and 25 get the marked forms, and every other code is drawn by its plain
  // order. Example: code 15 (columns {2, 4}) reaches PlainOrder and is drawn as an unmarked double
  // bond; code 50 is outside 14..33 and becomes a single line.
  switch (PBd->B) {
    case kSingle:
      DrawBond(PBd);
      return;
    case kDouble:
      DrawDoubleBond(PBd);
      return;
    case kTriple:
      DrawTripleBond(PBd);
      return;
    case kAromatic:
      DrawAromaticBond(PBd);
      return;
    case 14:
    case 18:
      DrawBondD(PBd);
      return;
    case 22:
    case 25:
      DrawDoubleBondD(PBd);
      return;
    default:
      break;
  }
  switch (PlainOrder(PBd->B)) {
    case kDouble:
      DrawDoubleBond(PBd);
      break;
    case kTriple:
      DrawTripleBond(PBd);
      break;
    case kAromatic:
      DrawAromaticBond(PBd);
      break;
    default:
      DrawBond(PBd);
      break;
  }
}

void TMol2DVec::DrawAtom(NODE atom) {
  const TMoleculeGraphic& mol = *FMolG;
  const std::string symbol = mol.GetS(atom);
  // The first byte property goes through SDFChargeToInt; an atom with no byte properties passes 0,
  // so it counts as uncharged.
  const std::string charge =
      ChargeText(SDFChargeToInt(mol.GetAtom(atom)->I.empty() ? 0 : mol.GetAtom(atom)->I[0]));
  // An uncharged carbon gets neither disc nor label, so its bonds meet at a bare point.
  if (symbol == "C" && charge.empty()) return;
  const double x = mol.GetX(atom);
  const double y = mol.GetY(atom);
  TFPColor label;
  uint8_t size = 0;
  mol.GetAtomFont(atom, label, size);
  const double s = size;

  CircleEntity disc;
  disc.center = {x, y};
  disc.radius = FCircleRadius;
  disc.brush = {kColorWhite, FillStyle::Solid};
  disc.pen.style = StrokeStyle::Clear;
  // The disc is added before the text so the label lies on top of it while the disc hides the bond
  // ends under the label.
  AddEntity(disc);

  TextEntity text;
  text.anchor = {x, y};
  text.text = symbol;
  text.font = {"Sans", s, label};
  text.halign = TextHAlign::Middle;
  text.valign = TextVAlign::Central;
  AddEntity(text);

  if (!charge.empty()) {
    // A superscript just right of the symbol: its middle at the height of
    // the symbol's capitals.
    TextEntity sup;
    // Example: symbol "N" at size 10 has an estimated width of 0.7 em, so the anchor sits 10 *
    // (0.35 + 0.05) = 4 units right of the atom, which is 0.5 units past the symbol's right edge.
    sup.anchor = {x + s * (0.5 * EstimatedWidthEm(symbol) + 0.05), y - 0.5 * kCapHeightEm * s};
    sup.text = charge;
    // Two thirds of the label size, in integer arithmetic: size 10 gives 6.
    sup.font = {"Sans", static_cast<double>((2 * size) / 3), label};
    sup.halign = TextHAlign::Start;
    sup.valign = TextVAlign::Central;
    AddEntity(sup);
  }
}

int TMol2DVec::AddEntity(PageEntity entity) {
  // Returns -1 when the entity is dropped, otherwise the index the page gives it.
  if (!IsFinite(entity)) return -1;
  return FVMolPage->Add(std::move(entity));
}

int TMol2DVec::AddPath(std::vector<PagePoint> points, const Pen& pen, bool closed,
                       const Brush& brush) {
  PathEntity path;
  path.points = std::move(points);
  path.pen = pen;
  path.closed = closed;
  path.brush = brush;
  return AddEntity(std::move(path));
}

// ---- plain bonds -------------------------------------------------------------

void TMol2DVec::DrawBond(const RBond* PBd) {
  DrawBond(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H), FMolG->GetY(PBd->H));
}

void TMol2DVec::DrawBond(double X1, double Y1, double X2, double Y2) {
  AddPath({{X1, Y1}, {X2, Y2}}, Pen{});
}

void TMol2DVec::DrawOffsetLine(double X1, double Y1, double X2, double Y2, double d, double nx,
                               double ny) {
  // Shifts both ends by d along the unit normal; a negative d puts the copy on the other side.
  DrawBond(X1 + d * nx, Y1 + d * ny, X2 + d * nx, Y2 + d * ny);
}

void TMol2DVec::DrawDoubleBond(const RBond* PBd) {
  DrawDoubleBond(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H),
                 FMolG->GetY(PBd->H));
}

void TMol2DVec::DrawDoubleBond(double X1, double Y1, double X2, double Y2) {
  double nx = 0.0, ny = 0.0;
  BondNormal(X1, Y1, X2, Y2, nx, ny);
  // The two lines straddle the axis at plus and minus FDoubleDist, so none lies on the axis itself
  // and they are 2 * FDoubleDist apart.
  DrawOffsetLine(X1, Y1, X2, Y2, FDoubleDist, nx, ny);
  DrawOffsetLine(X1, Y1, X2, Y2, -FDoubleDist, nx, ny);
}

void TMol2DVec::DrawTripleBond(const RBond* PBd) {
  DrawTripleBond(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H),
                 FMolG->GetY(PBd->H));
}

void TMol2DVec::DrawTripleBond(double X1, double Y1, double X2, double Y2) {
  double nx = 0.0, ny = 0.0;
  BondNormal(X1, Y1, X2, Y2, nx, ny);
  // The centre line goes on the axis, then the two copies at plus and minus FTripleDist.
  DrawBond(X1, Y1, X2, Y2);
  DrawOffsetLine(X1, Y1, X2, Y2, FTripleDist, nx, ny);
  DrawOffsetLine(X1, Y1, X2, Y2, -FTripleDist, nx, ny);
}

void TMol2DVec::AromaticNormal(const RBond* PBd, double& nx, double& ny) const {
  const TMoleculeGraphic& mol = *FMolG;
  const NODE t = static_cast<NODE>(PBd->T);
  const double x1 = mol.GetX(t), y1 = mol.GetY(t);
  const double dx = mol.GetX(PBd->H) - x1, dy = mol.GetY(PBd->H) - y1;
  BondNormal(x1, y1, x1 + dx, y1 + dy, nx, ny);
  // Walks T's arcs from Lire_HEAD(t) up to, but not including, Lire_HEAD(t + 1), looking for
  // another aromatic bond. When none is found, the normal from BondNormal stands.
  for (ARCNUM k = mol.Lire_HEAD(t); k < mol.Lire_HEAD(t + 1); ++k) {
    const NODE r = mol.Lire_SUCC(k);
    const RBond* other = mol.FindBond(t, r);
    if (other == nullptr || other == PBd || other->B != kAromatic) continue;
    const double ax = mol.GetX(r) - x1, ay = mol.GetY(r) - y1;
    const double s1 = ax * dx + ay * dy;
    const double s2 = ax * nx + ay * ny;
    // s1 is the neighbour's offset along the bond and s2 its offset across it. Example: bond
    // (0,0)->(1,0) has normal (0,1). A neighbour at (-0.5, 0.87) gives s1 = -0.5 and s2 = 0.87;
    // the product is negative, so the normal keeps pointing up towards it. A neighbour at (-0.5,
    // -0.87) gives a positive product, and the normal flips down. Only the first aromatic
    // neighbour found decides.
    if (s1 * s2 > 0.0) {
      nx = -nx;
      ny = -ny;
    }
    return;
  }
}

void TMol2DVec::DrawAromaticBond(const RBond* PBd) {
  double nx = 0.0, ny = 0.0;
  AromaticNormal(PBd, nx, ny);
  const double x1 = FMolG->GetX(PBd->T), y1 = FMolG->GetY(PBd->T);
  const double x2 = FMolG->GetX(PBd->H), y2 = FMolG->GetY(PBd->H);
  const double d = FAromaticDist;
  // The dotted copy goes on the side AromaticNormal chose, then the solid line on the axis.
  DrawAromaticBond(x1 + d * nx, y1 + d * ny, x2 + d * nx, y2 + d * ny);
  DrawBond(x1, y1, x2, y2);
}

void TMol2DVec::DrawAromaticBond(double X1, double Y1, double X2, double Y2) {
  AddPath({{X1, Y1}, {X2, Y2}}, DotPen(kColorBlack));
}

// ---- reacting-centre bonds ---------------------------------------------------

void TMol2DVec::DrawBondD(const RBond* PBd) {
  DrawBondD(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H), FMolG->GetY(PBd->H),
            PBd->B);
}

void TMol2DVec::DrawBondD(double X1, double Y1, double X2, double Y2, TB T) {
  DrawBond(X1, Y1, X2, Y2);
  // Example: (0,0)->(8,0) gives a quarter of (2, 0), so the mark runs from (2,0) to (6,0) over the
  // full line.
  const double qx = (X2 - X1) * 0.25;
  const double qy = (Y2 - Y1) * 0.25;
  AddPath({{X1 + qx, Y1 + qy}, {X2 - qx, Y2 - qy}}, MarkPen(T));
}

void TMol2DVec::DrawOffsetBondD(double X1, double Y1, double X2, double Y2, double d, double nx,
                                double ny, TB T) {
  // Only codes 14 and 18 are marked; 0 and every other code give a plain offset line.
  if (T == kMarkGreen || T == kMarkRed)
    DrawBondD(X1 + d * nx, Y1 + d * ny, X2 + d * nx, Y2 + d * ny, T);
  else
    DrawOffsetLine(X1, Y1, X2, Y2, d, nx, ny);
}

void TMol2DVec::DrawDoubleBondD(const RBond* PBd) {
  DrawDoubleBondD(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H),
                  FMolG->GetY(PBd->H), PBd->B);
}

void TMol2DVec::DrawDoubleBondD(double X1, double Y1, double X2, double Y2, TB T) {
  double nx = 0.0, ny = 0.0;
  BondNormal(X1, Y1, X2, Y2, nx, ny);
  // Which side carries a mark, by code: 15 and 19 mark both lines (green or red), while 22 and 25
  // mark only the plus side and leave the minus side plain.
  const TB plus = (T == 15 || T == 22) ? kMarkGreen : (T == 19 || T == 25) ? kMarkRed : 0;
  const TB minus = T == 15 ? kMarkGreen : T == 19 ? kMarkRed : 0;
  DrawOffsetBondD(X1, Y1, X2, Y2, FDoubleDist, nx, ny, plus);
  DrawOffsetBondD(X1, Y1, X2, Y2, -FDoubleDist, nx, ny, minus);
}

void TMol2DVec::DrawTripleBondD(const RBond* PBd) {
  DrawTripleBondD(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H),
                  FMolG->GetY(PBd->H), PBd->B);
}

void TMol2DVec::DrawTripleBondD(double X1, double Y1, double X2, double Y2, TB T) {
  double nx = 0.0, ny = 0.0;
  BondNormal(X1, Y1, X2, Y2, nx, ny);
  // Likewise for three lines: 16 and 20 mark all three, 23 and 28 both outer lines, and 26 and 29
  // only the plus line.
  const TB centre = T == 16 ? kMarkGreen : T == 20 ? kMarkRed : 0;
  const TB plus = (T == 16 || T == 23 || T == 26)   ? kMarkGreen
                  : (T == 20 || T == 28 || T == 29) ? kMarkRed
                                                    : 0;
  const TB minus = (T == 16 || T == 23) ? kMarkGreen : (T == 20 || T == 28) ? kMarkRed : 0;
  // The centre line goes through DrawOffsetBondD with offset 0, so it is marked or plain by the
  // same rule as the outer lines.
  DrawOffsetBondD(X1, Y1, X2, Y2, 0.0, nx, ny, centre);
  DrawOffsetBondD(X1, Y1, X2, Y2, FTripleDist, nx, ny, plus);
  DrawOffsetBondD(X1, Y1, X2, Y2, -FTripleDist, nx, ny, minus);
}

void TMol2DVec::DrawAromaticBondD(const RBond* PBd) {
  double nx = 0.0, ny = 0.0;
  AromaticNormal(PBd, nx, ny);
  const double x1 = FMolG->GetX(PBd->T), y1 = FMolG->GetY(PBd->T);
  const double x2 = FMolG->GetX(PBd->H), y2 = FMolG->GetY(PBd->H);
  const double d = FAromaticDist;
  const double p1x = x1 + d * nx, p1y = y1 + d * ny, p2x = x2 + d * nx, p2y = y2 + d * ny;
  const TB code = PBd->B;
  // The dotted line takes the code's colour. Codes 27 and 32 first lay a marked solid line of the
  // other colour at the same offset.
  switch (code) {
    case 17:
    case 24:
    case 30:
      DrawAromaticBondD(p1x, p1y, p2x, p2y, kMarkGreen);
      break;
    case 21:
    case 31:
    case 33:
      DrawAromaticBondD(p1x, p1y, p2x, p2y, kMarkRed);
      break;
    case 27:
      DrawBondD(p1x, p1y, p2x, p2y, kMarkRed);
      DrawAromaticBondD(p1x, p1y, p2x, p2y, kMarkGreen);
      break;
    case 32:
      DrawBondD(p1x, p1y, p2x, p2y, kMarkGreen);
      DrawAromaticBondD(p1x, p1y, p2x, p2y, kMarkRed);
      break;
    default:
      DrawAromaticBondD(p1x, p1y, p2x, p2y, 0);
      break;
  }
  // The axis line is marked only for codes 17 and 21. Codes 30 and 33 add a marked line on the
  // side opposite the dotted one.
  if (code == 17)
    DrawBondD(x1, y1, x2, y2, kMarkGreen);
  else if (code == 21)
    DrawBondD(x1, y1, x2, y2, kMarkRed);
  else
    DrawBond(x1, y1, x2, y2);
  if (code == 30) DrawOffsetBondD(x1, y1, x2, y2, -d, nx, ny, kMarkRed);
  if (code == 33) DrawOffsetBondD(x1, y1, x2, y2, -d, nx, ny, kMarkGreen);
}

void TMol2DVec::DrawAromaticBondD(double X1, double Y1, double X2, double Y2, TB T) {
  // Colour 0, like any code other than 14 or 18, gives a black dotted line.
  AddPath({{X1, Y1}, {X2, Y2}}, DotPen(MarkColor(T)));
}

// ---- wedges ------------------------------------------------------------------

void TMol2DVec::DrawBondWedge(const RBond* PBd, TFPColor AColor) {
  DrawBondWedge(FMolG->GetX(PBd->T), FMolG->GetY(PBd->T), FMolG->GetX(PBd->H), FMolG->GetY(PBd->H),
                AColor);
}

void TMol2DVec::DrawBondWedge(double X1, double Y1, double X2, double Y2, TFPColor AColor) {
  double nx = 0.0, ny = 0.0;
  BondNormal(X1, Y1, X2, Y2, nx, ny);
  const double w = FDoubleDist;
  // A closed triangle with its point at the first point and its base spanning plus and minus
  // FDoubleDist along the normal at the second; it is filled with AColor and outlined with the
  // default pen.
  AddPath({{X1, Y1}, {X2 + w * nx, Y2 + w * ny}, {X2 - w * nx, Y2 - w * ny}}, Pen{}, true,
          Brush{AColor, FillStyle::Solid});
}

// ---- output ------------------------------------------------------------------

void TMol2DVec::WriteToImage(QImage& AImage) const {
  if (AImage.isNull()) throw Failure("TMol2DVec.WriteToImage: the image has no pixels");
  QPainter painter(&AImage);
  // The fill comes first, so anything the page leaves uncovered is white rather than the image's
  // earlier contents.
  painter.fillRect(0, 0, AImage.width(), AImage.height(), Qt::white);
  RenderPage(*FVMolPage, painter, 0.0, 0.0, 1.0, 1.0);
}

void TMol2DVec::WriteToFile(const std::string& FNme) const {
  // SVG is the only format, so the switch has no other case.
  switch (FVMolFmt) {
    case VectorFormat::SVG:
      WriteSvgFile(*FVMolPage, FNme);
      return;
  }
}

// ---- value halos -------------------------------------------------------------

void TMol2DVec::SetPalette(int32_t N) {
  // Zero and negative counts are accepted here and leave both palettes empty; CheckBins refuses
  // them at the first use.
  if (N > 65535)
    throw Failure("TMol2DVec.SetPalette: " + IntToStr(N) +
                  " colour bins; at most 65535 shades can be told apart");
  FNBin = N;
  SetPalette();
}

void TMol2DVec::SetPalette() {
  FBlueMap.clear();
  FRedMap.clear();
  for (int32_t k = 1; k <= FNBin; ++k) {
    const double f = static_cast<double>(k) / FNBin;
    // Bin k has v = 65535 + floor(-65535 * k / N). Example: for N = 4, k = 1 gives 49151 and k = 4
    // gives 0, so the last bin is the deepest shade and the first the palest.
    const auto v = static_cast<uint16_t>(65535.0 + std::floor(-65535.0 * f));
    FBlueMap.push_back({v, v, 0xFFFF, 0xFFFF});
    // Blue entries keep the third channel full and lower the first two; red entries keep the first
    // channel full and lower the other two.
    FRedMap.push_back({0xFFFF, v, v, 0xFFFF});
  }
}

void TMol2DVec::CheckBins(const char* operation) const {
  if (FNBin < 1)
    throw Failure(std::string("TMol2DVec.") + operation + ": " + IntToStr(FNBin) +
                  " colour bins; set at least 1 with SetPalette");
}

TFPColor TMol2DVec::FloatToFPColor(double D, double DMin, double DMax) const {
  CheckBins("FloatToFPColor");
  // NaN and exactly 0 stay white whatever the range.
  if (std::isnan(D) || D == 0.0) return kColorWhite;
  const std::vector<TFPColor>& map = D > 0.0 ? FBlueMap : FRedMap;
  const double bound = D > 0.0 ? DMax : DMin;
  // A value beyond the range (or a range on the wrong side of 0) stays in
  // the deepest bin.
  int32_t k = 1;
  while (k < FNBin && !(D > 0.0 ? D <= k * bound / FNBin : D >= k * bound / FNBin)) ++k;
  // The entry is capped at the palette's last element.
  const size_t entry = std::min(static_cast<size_t>(k - 1), map.size() - 1);
  return map[entry];
}

void TMol2DVec::DrawMolBckg(std::span<const double> W, int32_t N) {
  SetPalette(N);
  DrawMolBckg(W);
}

void TMol2DVec::DrawMolBckg(std::span<const double> W) {
  const NODE atoms = FMolG->Lire_NX();
  // W[0] is not read, so NX atoms need NX + 1 values. The check, like CheckBins, runs before any
  // entity is added, so a refusal leaves the page unchanged.
  if (atoms > 0 && W.size() < static_cast<size_t>(atoms) + 1)
    throw Failure("TMol2DVec.DrawMolBckg: values for " +
                  IntToStr(W.empty() ? 0 : static_cast<long long>(W.size()) - 1) +
                  " atoms (W[1] on), the molecule has " + IntToStr(atoms));
  CheckBins("DrawMolBckg");
  // The range always holds 0; values that are not finite do not stretch it.
  double wmin = 0.0, wmax = 0.0;
  // Example: W = {unused, 2, -1, NaN} gives wmin = -1 and wmax = 2; the NaN atom later gets white.
  for (size_t i = 1; i < W.size(); ++i) {
    if (!std::isfinite(W[i])) continue;
    wmin = std::min(wmin, W[i]);
    wmax = std::max(wmax, W[i]);
  }
  // Entry 0 stays an unused RCircles, so the entries line up with atom numbers.
  FAtmCircles.assign(static_cast<size_t>(atoms) + 1, RCircles{});
  // The generation recorded here lets HalosOnPage tell later whether these indices are still on
  // the page.
  FHaloGeneration = FVMolPage->Generation();
  for (NODE i = 1; i <= atoms; ++i) {
    CircleEntity outer;
    outer.radius = FCircleRadius + FEpsilonRadius;
    outer.brush = {FloatToFPColor(W[i], wmin, wmax), FillStyle::Solid};
    FAtmCircles[i].COut = FVMolPage->Add(outer);
    CircleEntity inner;
    inner.radius = FCircleRadius;
    inner.brush = {kColorWhite, FillStyle::Solid};
    // The coloured outer disc goes first and the white inner disc over it, leaving a coloured ring
    // FEpsilonRadius wide. Neither disc has a centre yet; DrawMol sets it.
    FAtmCircles[i].CIn = FVMolPage->Add(inner);
  }
}

bool TMol2DVec::HalosOnPage() {
  if (FAtmCircles.empty()) return false;
  // A page generation different from the recorded one means the entities were removed, so the
  // indices are dropped before anything can look them up.
  if (FHaloGeneration != FVMolPage->Generation()) {
    FAtmCircles.clear();
    return false;
  }
  return true;
}

}  // namespace suite
