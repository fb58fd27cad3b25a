#pragma once
// Helpers shared by the molecule toolkit's tests: SDF lines built column by
// column, a console that never waits, standard-output capture and a comma
// locale.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "graph/graphtest_support.h"
#include "moleculebase.h"
#include "numtext.h"
#include "sdf_records.h"
#include "textfiles.h"

namespace moltest {

inline std::string Left(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

inline std::string CountsLine(int atoms, int bonds) {
  return Right(suite::IntToStr(atoms), 3) + Right(suite::IntToStr(bonds), 3) +
         "  0  0  0  0  0  0  0  0999 V2000";
}

// Coordinates are given as text so that the fixture holds exactly what a file holds.
inline std::string AtomLine(const std::string& x, const std::string& y, const std::string& z,
                            const std::string& symbol, int charge_code = 0) {
  return Right(x, 10) + Right(y, 10) + Right(z, 10) + " " + Left(symbol, 3) + " 0" +
         Right(suite::IntToStr(charge_code), 3) + "  0  0  0  0  0  0  0  0  0  0";
}

inline std::string BondLine(int first, int second, int type, int stereo = 0, int centre = 0) {
  return Right(suite::IntToStr(first), 3) + Right(suite::IntToStr(second), 3) +
         Right(suite::IntToStr(type), 3) + Right(suite::IntToStr(stereo), 3) + "  0  0" +
         Right(suite::IntToStr(centre), 3);
}

// A whole record: name, program and comment lines, counts, atoms, bonds, end.
inline suite::TStringList Record(const std::string& name, const std::vector<std::string>& atoms,
                                 const std::vector<std::string>& bonds) {
  suite::TStringList lines = {
      name, "  test      2D", "",
      CountsLine(static_cast<int>(atoms.size()), static_cast<int>(bonds.size()))};
  lines.insert(lines.end(), atoms.begin(), atoms.end());
  lines.insert(lines.end(), bonds.begin(), bonds.end());
  lines.push_back("M  END");
  return lines;
}

// Switches the C locale to one with a decimal comma for the scope, as the
// viewer's toolkit does from the user's environment. `active` is false when
// the system has no such locale.
class CommaLocale {
 public:
  CommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        active = true;
        break;
      }
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool active = false;

 private:
  std::string saved_;
};

}  // namespace moltest
