// Reading one SDF record (V2000 connection table) into a molecule, and the
// base molecule's readers of data fields and S-group lines.
#include <algorithm>
#include <memory>
#include <tuple>

#include "moleculebase.h"
#include "numtext.h"

namespace suite {

namespace {

const std::string& RecordLine(const TStringList& lines, size_t index, const std::string& what) {
  if (index >= lines.size())
    throw ListIndexError("SDF record: line " + IntToStr(static_cast<long long>(index) + 1) + " (" +
                         what + ") is missing; the record has " +
                         IntToStr(static_cast<long long>(lines.size())) + " lines");
  return lines[index];
}

// Runs `read` on one line and names that line in any failure it raises.
template <typename Read>
void WithLinePlace(size_t index, Read&& read) {
  // Only a Failure gets the place added: "SDF record" with the one-based line (index 3 gives 4).
  // Any other exception passes through unchanged.
  try {
    read();
  } catch (const Failure&) {
    RethrowWithPlace("SDF record", static_cast<long>(index) + 1);
  }
}

// Columns BGN..BGN+LNG-1 as they stand (fewer on a short line).
std::string RawColumns(const std::string& line, size_t bgn, size_t lng) {
  // `bgn` counts from 1. A start past the line's end gives an empty string, and substr clips a
  // short tail: on a 12-character line, columns 12..14 give one character.
  return bgn - 1 < line.size() ? line.substr(bgn - 1, lng) : std::string();
}

// Only ASCII a..z are folded to upper case, and all other bytes must match exactly. Strings of
// different length are never equal.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void TMoleculeBase::ReadConnectionTable(const TStringList& lines, RecordColumns& columns) {
  FMolName = RecordLine(lines, 0, "the molecule name");
  // The counts are reset first, so a failure on the counts line leaves an empty store: no atoms,
  // no arcs, and HEAD[1] = 1.
  NX = 0;
  NY = 0;
  M = 0;
  HEAD[1] = 1;

  const std::string& counts = RecordLine(lines, 3, "the counts line");
  int32_t atom_count = 0, bond_count = 0;
  // The atom count is in columns 1-3 and the bond count in 4-6. Both are range-checked before any
  // record is made, so the fixed-size sets stay within bounds.
  WithLinePlace(3, [&] {
    atom_count = Int_ReadPos(counts, 1, 3);
    bond_count = Int_ReadPos(counts, 4, 3);
    if (atom_count < 0 || atom_count > MAXATOM)
      throw Failure("atom count " + IntToStr(atom_count) + " outside 0.." + IntToStr(MAXATOM));
    if (bond_count < 0 || bond_count > MAXBOND)
      throw Failure("bond count " + IntToStr(bond_count) + " outside 0.." + IntToStr(MAXBOND));
  });

  // Slot 0 is unused, because atoms and arcs are numbered from 1.
  FAtmSet[0] = nullptr;
  FBndSet[0] = nullptr;
  NODE atoms_read = 0;
  // The bonds stay owned here until build_arcs hands the kept ones to FBndSet.
  std::vector<std::unique_ptr<RBond>> bonds;
  bonds.reserve(static_cast<size_t>(bond_count));

  // Arcs from the bonds read so far, each atom's neighbours ascending; for a
  // pair named twice the later bond line wins and the earlier record goes.
  // Sorting the arcs gives the order a full pair table would give.
  auto build_arcs = [&] {
    // Each bond gives the arcs tail->head and head->tail, and a self-loop gives only one. The
    // bond's index rides along, so after sorting the latest line of a repeated pair comes last.
    std::vector<std::tuple<NODE, NODE, size_t>> arcs;
    arcs.reserve(2 * bonds.size());
    for (size_t j = 0; j < bonds.size(); ++j) {
      const NODE t = static_cast<NODE>(bonds[j]->T), h = static_cast<NODE>(bonds[j]->H);
      arcs.emplace_back(t, h, j);
      if (h != t) arcs.emplace_back(h, t, j);
    }
    std::sort(arcs.begin(), arcs.end());
    std::vector<bool> used(bonds.size(), false);
    ARCNUM k = 0;
    size_t a = 0;
    // HEAD[x] is where atom x's arcs begin. For bonds 1-2 and 2-3 on 3 atoms, the sorted arcs give
    // HEAD = 1, 2, 4, 5 and M = 4.
    for (int x = 1; x <= atoms_read; ++x) {
      HEAD[x] = k + 1;
      while (a < arcs.size() && std::get<0>(arcs[a]) == x) {
        size_t last = a;
        // This skips over all arcs to the same neighbour, so a pair written twice yields one arc,
        // carrying the highest index, i.e. the last bond line.
        while (last + 1 < arcs.size() && std::get<0>(arcs[last + 1]) == x &&
               std::get<1>(arcs[last + 1]) == std::get<1>(arcs[a]))
          ++last;
        const size_t j = std::get<2>(arcs[last]);
        ++k;
        SUCC[k] = std::get<1>(arcs[a]);
        // Both arcs of a bond point to the same record.
        FBndSet[k] = bonds[j].get();
        used[j] = true;
        a = last + 1;
      }
    }
    HEAD[atoms_read + 1] = k + 1;
    // Released records now belong to FBndSet. clear() deletes only the bonds that lost to a later
    // line for the same pair.
    for (size_t j = 0; j < bonds.size(); ++j)
      if (used[j]) bonds[j].release();
    bonds.clear();
    M = k;
    // bond_high_ only ever grows, like atom_high_.
    bond_high_ = std::max(bond_high_, M);
  };

  try {
    for (int i = 1; i <= atom_count; ++i) {
      const size_t index = 3 + static_cast<size_t>(i);
      const std::string& line = RecordLine(lines, index, "atom " + IntToStr(i));
      std::unique_ptr<RAtom> atom(NewAtomRecord());
      WithLinePlace(index, [&] {
        // The symbol comes from columns 32-34, cut to kSymbolLength characters.
        atom->S = FixedText(line, 32, 3).substr(0, kSymbolLength);
        columns.ReadAtom(line, *atom);
      });
      // The atom is stored only once its line has parsed; on failure the unique_ptr frees it. NX
      // counts only stored atoms.
      FAtmSet[i] = atom.release();
      atom_high_ = std::max(atom_high_, i);
      atoms_read = static_cast<NODE>(i);
      NX = atoms_read;
    }
    for (int j = 1; j <= bond_count; ++j) {
      const size_t index = 3 + static_cast<size_t>(atom_count) + static_cast<size_t>(j);
      const std::string& line = RecordLine(lines, index, "bond " + IntToStr(j));
      std::unique_ptr<RBond> bond(NewBondRecord());
      WithLinePlace(index, [&] {
        const int32_t tail = Int_ReadPos(line, 1, 3);
        const int32_t head = Int_ReadPos(line, 4, 3);
        // Endpoints outside 1..atom_count would index HEAD beyond the atoms read, so they are
        // refused.
        if (tail < 1 || tail > atom_count || head < 1 || head > atom_count)
          throw Failure("bond " + IntToStr(j) + " joins atoms " + IntToStr(tail) + " and " +
                        IntToStr(head) + "; the atoms are numbered 1.." + IntToStr(atom_count));
        bond->T = tail;
        bond->H = head;
        // The type (columns 7-9) and the centre (columns 19-21) together give the bond's code,
        // which selects its symbol.
        const int32_t centre = Int_ReadPos(line, 19, 3);
        const int32_t type = Int_ReadPos(line, 7, 3);
        bond->B = IntToTB(type, centre);
        bond->S = BONDSYMBOL[bond->B];
        columns.ReadBond(line, *bond);
      });
      bonds.push_back(std::move(bond));
    }
  } catch (...) {
    // The molecule keeps what was read, as a consistent store.
    build_arcs();
    // Rethrows the original exception once the store holds the atoms and the bonds read before the
    // failing line.
    throw;
  }
  build_arcs();
}

// Frees the old records, then reads the table with no extra columns.
void TMoleculeBase::LoadSDF(const TStringList& SDFSTR) {
  // The base reader keeps nothing beyond the columns every reader shares.
  class BaseColumns : public RecordColumns {
   public:
    void ReadAtom(const std::string&, RAtom&) override {}
    void ReadBond(const std::string&, RBond&) override {}
  } columns;
  // Name and property sizes stay: only the records go.
  DisposeAtmSet();
  DisposeBndSet();
  ReadConnectionTable(SDFSTR, columns);
}

void TMoleculeBase::LoadSDFString(const std::string& SDFSTR) { LoadSDF(SplitLines(SDFSTR)); }

TStringHash TMoleculeBase::LoadSDFTStringList(const TStringList& SDFSTR,
                                              const std::string& PRPSTR) {
  LoadSDF(SDFSTR);
  return LoadSDFField(SDFSTR, PRPSTR);
}

TStringHash TMoleculeBase::LoadSDFField(const TStringList& SDFSTR, const std::string& PRPSTR) {
  // Looks up each name that Convert_Dict_List yields from PRPSTR.
  return LoadSDFField(SDFSTR, Convert_Dict_List(PRPSTR));
}

TStringHash TMoleculeBase::LoadSDFField(const TStringList& SDFSTR,
                                        const std::vector<std::string>& PRPSTR) {
  TStringHash table;
  LoadSDFField(SDFSTR, PRPSTR, table);
  return table;
}

void TMoleculeBase::LoadSDFField(const TStringList& SDFSTR, const std::string& PRPSTR,
                                 TStringHash& STRHASH) {
  STRHASH = LoadSDFField(SDFSTR, PRPSTR);
}

void TMoleculeBase::LoadSDFField(const TStringList& SDFSTR, const std::vector<std::string>& PRPSTR,
                                 TStringHash& STRHASH) {
  // Names not found leave no entry.
  STRHASH.Clear();
  for (const std::string& name : PRPSTR) {
    // The whole line must equal ">  <name>" apart from letter case, so a header with anything more
    // on its line is not matched.
    const std::string header = ">  <" + name + ">";
    // A string list's search ignores letter case.
    size_t p = 0;
    while (p < SDFSTR.size() && !EqualsIgnoringCase(SDFSTR[p], header)) ++p;
    if (p == SDFSTR.size() || p == 0) continue;
    if (p + 1 >= SDFSTR.size())
      throw ListIndexError("SDF record, line " + IntToStr(static_cast<long long>(p) + 1) +
                           ": the field \"" + name + "\" has no value line");
    // Only the one line after the header is taken as the value.
    STRHASH.Add(name, SDFSTR[p + 1]);
  }
}

// Each group starts at a marker line and runs up to the next "M  SAL". Within it, "M  SED" gives
// the data and "M  SDT" the type. The first line supplies the atom count and two atoms.
TSGroupList TMoleculeBase::LoadSDFSGroup(const TStringList& SDFSTR) {
  // The next line from `offset` on that holds an S-group marker; the last
  // line of the record is not looked at.
  auto next_s = [&](long offset) -> long {
    // Returns a zero-based index, or -1 when no marker remains.
    for (long i = std::max(offset, 0L); i + 1 < static_cast<long>(SDFSTR.size()); ++i) {
      const std::string& line = SDFSTR[static_cast<size_t>(i)];
      if (line.find("M  SAL") != std::string::npos || line.find("M  SED") != std::string::npos ||
          line.find("M  SDT") != std::string::npos)
        return i;
    }
    return -1;
  };

  TSGroupList items;
  long i = next_s(0);
  long j = i;
  do {
    std::string data;
    // Each group has its own keyword: one without an "M  SDT" line is UNK.
    EDynWrd type = EDynWrd::UNK;
    while (true) {
      j = next_s(j + 1);
      // -1 ends the group. The search always starts at 1 or later, so 0 never comes back.
      if (j <= 0) break;
      const std::string& line = SDFSTR[static_cast<size_t>(j)];
      if (line.find("M  SED") != std::string::npos) {
        // A later SED line in the same group replaces the data.
        data = RawColumns(line, 12, 3);
      } else if (line.find("M  SDT") != std::string::npos) {
        type = StringToEDynWrd(FixedText(line, 12, 13));
      } else if (line.find("M  SAL") != std::string::npos) {
        // This SAL line starts the next group.
        break;
      }
    }
    // A group with no SDT line, or whose SDT names UNK, is dropped.
    if (type != EDynWrd::UNK) {
      const size_t first = static_cast<size_t>(i);
      const std::string& line = SDFSTR[first];
      RSAL item;
      item.ETYPE = type;
      WithLinePlace(first, [&] {
        // Count in columns 11-13, atoms in 15-17 and 19-21. The checks keep the uint8_t and NODE
        // casts in range.
        const int32_t size = Int_ReadPos(line, 11, 3);
        const int32_t atom1 = Int_ReadPos(line, 15, 3);
        const int32_t atom2 = Int_ReadPos(line, 19, 3);
        if (size < 0 || size > 255)
          throw Failure("S-group atom count " + IntToStr(size) + " outside 0..255");
        for (int32_t atom : {atom1, atom2})
          if (atom < 0 || atom > MAXNODE)
            throw Failure("S-group atom " + IntToStr(atom) + " outside 0.." + IntToStr(MAXNODE));
        item.ASIZE = static_cast<uint8_t>(size);
        item.ALIST[1] = static_cast<NODE>(atom1);
        item.ALIST[2] = static_cast<NODE>(atom2);
      });
      item.AWORD = data;
      items.push_back(std::move(item));
    }
    // After the last group j is -1, which ends the loop.
    i = j;
  } while (i >= 0);
  return items;
}

void TMoleculeBase::LoadSDFSGroup(const TStringList& SDFSTR, TSGroupList& DATALIST) {
  DATALIST = LoadSDFSGroup(SDFSTR);
}

}  // namespace suite
