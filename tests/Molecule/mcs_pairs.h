#pragma once
// Reaction-like molecule pairs for the common-substructure tests and the
// benchmark (no test framework here): records of an SDF file with one bond
// made a reaction change, and seeded pairs that share the kind of that bond.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "moleculebase.h"
#include "numtext.h"
#include "sdf_records.h"

namespace moltest {

// The generator behind every seeded case, also rebuilt by the expected-answers
// script.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0..n-1.
  int Below(size_t n) { return static_cast<int>(Next() % n); }

 private:
  uint64_t state_;
};

// The record with the bond between atoms a and b given reacting centre 4, so
// that it reads as a reaction change; a = 0, or no such bond, leaves the record
// as it is. Returns whether the bond was found.
inline bool MakeDynamic(std::vector<std::string>& lines, int a, int b) {
  if (a == 0) return true;
  using suite::TMoleculeBase;
  const int atoms = TMoleculeBase::Int_ReadPos(lines.at(3), 1, 3);
  const int bonds = TMoleculeBase::Int_ReadPos(lines.at(3), 4, 3);
  for (int j = 1; j <= bonds; ++j) {
    std::string& line = lines.at(3 + atoms + j);
    const int t = TMoleculeBase::Int_ReadPos(line, 1, 3);
    const int h = TMoleculeBase::Int_ReadPos(line, 4, 3);
    if ((t == a && h == b) || (t == b && h == a)) {
      line = Right(suite::IntToStr(t), 3) + Right(suite::IntToStr(h), 3) +
             Right(suite::IntToStr(TMoleculeBase::Int_ReadPos(line, 7, 3)), 3) + "  0  0  0  4";
      return true;
    }
  }
  return false;
}

// Records r1 and r2 (1-based) with bond a1-b1 of the first and a2-b2 of the
// second made reaction changes.
struct DynamicPair {
  int r1, r2, a1, b1, a2, b2;
};

// `count` pairs of distinct records drawn with the seed; for each, a bond kind
// (the two end symbols and the bond type) that both records hold, then one bond
// of that kind in each, drawn in file order.
inline std::vector<DynamicPair> SeededPairs(const std::vector<std::vector<std::string>>& records,
                                            int count, uint64_t seed) {
  using suite::TMoleculeBase;
  struct Bond {
    std::string kind;
    int t, h;
  };
  auto bonds_of = [](const std::vector<std::string>& lines) {
    const int atoms = TMoleculeBase::Int_ReadPos(lines.at(3), 1, 3);
    const int bonds = TMoleculeBase::Int_ReadPos(lines.at(3), 4, 3);
    auto symbol = [&](int atom) {
      std::string s = lines.at(3 + atom).substr(31, 3);
      s.erase(s.find_last_not_of(' ') + 1);
      return s;
    };
    std::vector<Bond> list;
    for (int j = 1; j <= bonds; ++j) {
      const std::string& line = lines.at(3 + atoms + j);
      const int t = TMoleculeBase::Int_ReadPos(line, 1, 3);
      const int h = TMoleculeBase::Int_ReadPos(line, 4, 3);
      std::string s1 = symbol(t), s2 = symbol(h);
      if (s2 < s1) std::swap(s1, s2);
      list.push_back(
          {s1 + "-" + s2 + ":" + suite::IntToStr(TMoleculeBase::Int_ReadPos(line, 7, 3)), t, h});
    }
    return list;
  };
  SplitMix64 rng(seed);
  std::vector<DynamicPair> pairs;
  while (static_cast<int>(pairs.size()) < count) {
    const int r1 = 1 + rng.Below(records.size());
    const int r2 = 1 + rng.Below(records.size());
    if (r1 == r2) continue;
    const std::vector<Bond> bonds1 = bonds_of(records[r1 - 1]);
    const std::vector<Bond> bonds2 = bonds_of(records[r2 - 1]);
    std::vector<std::string> shared;
    for (const Bond& b : bonds1)
      if (std::find(shared.begin(), shared.end(), b.kind) == shared.end() &&
          std::any_of(bonds2.begin(), bonds2.end(),
                      [&](const Bond& c) { return c.kind == b.kind; }))
        shared.push_back(b.kind);
    if (shared.empty()) continue;
    const std::string kind = shared[rng.Below(shared.size())];
    auto pick = [&](const std::vector<Bond>& bonds) {
      std::vector<Bond> of_kind;
      for (const Bond& b : bonds)
        if (b.kind == kind) of_kind.push_back(b);
      return of_kind[rng.Below(of_kind.size())];
    };
    const Bond b1 = pick(bonds1), b2 = pick(bonds2);
    pairs.push_back({r1, r2, b1.t, b1.h, b2.t, b2.h});
  }
  return pairs;
}

}  // namespace moltest
