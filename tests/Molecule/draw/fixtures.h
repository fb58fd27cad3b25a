#pragma once
// Small SDF records built in the tests, and readers of the drawer's page.
#include <string>
#include <vector>

#include "numtext.h"
#include "unitmoldraw.h"
#include "vecdoc.h"

namespace suite::render_test {

struct AtomLine {
  double x = 0.0;
  double y = 0.0;
  std::string symbol = "C";
  int charge_code = 0;  // MDL atom-block charge code
};

struct BondLine {
  int tail = 1;
  int head = 2;
  int type = 1;
  int stereo = 0;
  int centre = 0;  // reacting-centre status
};

inline std::string PadLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

inline std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

inline std::string Coord(double v) { return PadLeft(FormatFixed5(v).substr(0, 10), 10); }

inline std::string Int3(int v) { return PadLeft(IntToStr(v), 3); }

// A V2000 record (name, two header lines, counts, atoms, bonds, "M  END").
inline TStringList Record(const std::vector<AtomLine>& atoms, const std::vector<BondLine>& bonds) {
  TStringList lines = {"test molecule", "  test", ""};
  lines.push_back(Int3(static_cast<int>(atoms.size())) + Int3(static_cast<int>(bonds.size())) +
                  "  0  0  0  0  0  0  0  0999 V2000");
  for (const AtomLine& a : atoms)
    lines.push_back(Coord(a.x) + Coord(a.y) + Coord(0.0) + " " + PadRight(a.symbol, 3) + " 0" +
                    Int3(a.charge_code) + "  0  0  0  0  0  0  0  0  0  0");
  for (const BondLine& b : bonds)
    lines.push_back(Int3(b.tail) + Int3(b.head) + Int3(b.type) + Int3(b.stereo) + "  0  0" +
                    Int3(b.centre));
  lines.push_back("M  END");
  return lines;
}

template <class T>
std::vector<const T*> EntitiesOf(const VectorPage& page) {
  std::vector<const T*> out;
  for (const PageEntity& e : page.Entities())
    if (const T* p = std::get_if<T>(&e)) out.push_back(p);
  return out;
}

inline std::vector<const PathEntity*> Paths(const VectorPage& page) {
  return EntitiesOf<PathEntity>(page);
}
inline std::vector<const CircleEntity*> Circles(const VectorPage& page) {
  return EntitiesOf<CircleEntity>(page);
}
inline std::vector<const TextEntity*> Texts(const VectorPage& page) {
  return EntitiesOf<TextEntity>(page);
}

// One letter per entity in page order: 'p' path, 'c' circle, 't' text.
inline std::string Kinds(const VectorPage& page) {
  std::string out;
  for (const PageEntity& e : page.Entities()) out += "pct"[e.index()];
  return out;
}

}  // namespace suite::render_test
