#pragma once
// A molecule held as a graph: the atoms are the nodes of a list graph store,
// each bond is two opposite arcs, and every node and arc has a record.
//
// Ownership: the molecule owns every record in its atom and bond slots and
// releases each exactly once, when no slot refers to it any more. A bond read
// from an SDF record shares one record between its two arcs; a bond made by
// AddBondPt has one record per arc.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "atombondtypes.h"
#include "graphstore.h"

namespace suite {

constexpr int16_t MAXATOM = 999;
constexpr uint16_t MAXBOND = 49950;

using AAtmSet = std::array<PRAtom, kNodeSlots>;
using ABndSet = std::array<PRBond, kArcSlots>;

// Lines of one SDF record, line 1 of the record at index 0.
using TStringList = std::vector<std::string>;

// Named texts (field names to values) with the key refusal of a hash table:
// adding a key that is already there raises.
class TStringHash {
 public:
  void Add(const std::string& key, const std::string& value);
  // nullptr when the key is absent.
  const std::string* Find(const std::string& key) const;
  size_t Count() const { return items_.size(); }
  void Clear() { items_.clear(); }
  const std::map<std::string, std::string>& Items() const { return items_; }

 private:
  std::map<std::string, std::string> items_;
};

// One S-group item: its data keyword, the atom count of its first line, the
// first two atoms of that line and its data text.
struct RSAL {
  EDynWrd ETYPE = EDynWrd::UNK;
  uint8_t ASIZE = 0;
  std::array<NODE, 3> ALIST{};  // 1..2; slot 0 unused
  std::string AWORD;
};
using TSGroupList = std::vector<RSAL>;

class TMoleculeBase : public T_GRAPHE_LISTE {
 public:
  TMoleculeBase();
  ~TMoleculeBase() override;

  const std::string& MolName() const { return FMolName; }
  void SetMolName(const std::string& name) { FMolName = name; }

  int32_t APrpSze() const { return FAPrpSze; }
  int32_t BPrpSze() const { return FBPrpSze; }
  int32_t ABytSze() const { return FABytSze; }
  int32_t BBytSze() const { return FBBytSze; }
  // Records that exist keep their lengths; sizes below 0 are refused.
  void SetAPrpSize(int32_t size);
  void SetBPrpSize(int32_t size);
  void SetABytSize(int32_t size);
  void SetBBytSize(int32_t size);

  // Name "NoName", sizes 0, every record released, no atoms and no arcs.
  void Clear();
  void DisposeAtmSet();
  void DisposeBndSet();

  // Record slots: I is a node number for atoms (0..NX), an arc number for
  // bonds (0..M). Getting beyond the counts gives the empty slot; setting
  // beyond them is refused.
  PRAtom GetAtom(NODE I) const;
  // Stores PAT in slot I, releasing the record it replaces; the molecule owns
  // PAT from then on.
  void SetAtom(NODE I, PRAtom PAT);
  PRBond GetBond(ARCNUM I) const;
  // Stores PBO in arc slot I, releasing the old record when no other slot
  // holds it; store one pointer in both arcs to share a record.
  void SetBond(ARCNUM I, PRBond PBO);

  // Fields of atom I (1..NX, which must hold a record).
  TZ GetZ(NODE I) const;
  void SetZ(NODE I, TZ AVALUE);
  TS GetS(NODE I) const;
  void SetS(NODE I, const TS& AVALUE);
  double GetW(NODE I) const;
  void SetW(NODE I, double AVALUE);
  // The atom's own arrays: writes through them change the atom.
  APrp& GetP(NODE I);
  AByt& GetI(NODE I);

  int32_t ReadPNX() const { return NX; }
  void WritePNX(int32_t I);
  int32_t ReadPM() const { return static_cast<int32_t>(M); }
  void WritePM(int32_t I);

  // Fixed-column fields: LNG characters of STR from the 1-based column
  // BGN (fewer on a short line), trimmed of blanks and control characters; an
  // empty field is 0. A field that is not a number raises ConvertError naming
  // the columns and the text.
  static std::string FixedText(const std::string& STR, int32_t BGN, int32_t LNG);
  static int32_t Int_ReadPos(const std::string& STR, int32_t BGN, int32_t LNG);
  static double Dbl_ReadPos(const std::string& STR, int32_t BGN, int32_t LNG);

  // Growth and shrinking; each keeps the forward-star invariants and refuses
  // to go beyond 999 atoms or 99 900 arcs.
  PRAtom AddAtomPt();
  NODE AddAtomID();
  // Appends the arc S -> T with a new record (T field = S, H field = T).
  PRBond AddBondDir(NODE S, NODE T);
  void AddBondPt(NODE S, NODE T, PRBond& B1, PRBond& B2);
  void AddBondID(NODE S, NODE T, ARCNUM& B1, ARCNUM& B2);
  bool RemoveBondDir(NODE S, NODE T);
  bool RemoveBondDir(PRBond PBO);
  bool RemoveBond(NODE S, NODE T);
  bool RemoveBond(ARCNUM ARC);
  // Removes the atom with all its arcs; later atoms are renumbered one lower.
  void RemoveAtom(NODE X);

  NODE FindAtom(PRAtom PAT) const;
  ARCNUM FindBond(PRBond PBO) const;
  // First arc T -> H in T's arc order; nullptr / MAXARCNUM when there is none.
  PRBond FindBond(NODE T, NODE H) const;
  ARCNUM FindBondID(NODE T, NODE H) const;

  // The molecule's bond code for the SDF type (COL3) and reacting-centre
  // (COL7) columns; silent, and row 1 differs from the unit-level IntToTB.
  static TB IntToTB(int32_t COL3, int32_t COL7);
  static TS IntToS(int32_t COL3, int32_t COL7);

  // Items of STR split at every ";" and only there.
  static std::vector<std::string> Convert_Dict_List(const std::string& STR);
  // One key per item, each with the empty text; an item given twice raises.
  static TStringHash Convert_Dict_Hash(const std::string& STR);

  // SDF reading: the structure, named data fields and S-groups of one record.
  virtual void LoadSDF(const TStringList& SDFSTR);
  virtual void LoadSDFString(const std::string& SDFSTR);
  virtual TStringHash LoadSDFTStringList(const TStringList& SDFSTR, const std::string& PRPSTR);
  virtual TStringHash LoadSDFField(const TStringList& SDFSTR, const std::string& PRPSTR);
  virtual TStringHash LoadSDFField(const TStringList& SDFSTR,
                                   const std::vector<std::string>& PRPSTR);
  virtual void LoadSDFField(const TStringList& SDFSTR, const std::string& PRPSTR,
                            TStringHash& STRHASH);
  virtual void LoadSDFField(const TStringList& SDFSTR, const std::vector<std::string>& PRPSTR,
                            TStringHash& STRHASH);
  virtual TSGroupList LoadSDFSGroup(const TStringList& SDFSTR);
  virtual void LoadSDFSGroup(const TStringList& SDFSTR, TSGroupList& DATALIST);

 protected:
  // What a reader takes from an atom or a bond line beyond the columns that
  // every reader shares (symbol; tail, head, type and reacting centre).
  class RecordColumns {
   public:
    virtual ~RecordColumns() = default;
    virtual void ReadAtom(const std::string& line, RAtom& atom) = 0;
    virtual void ReadBond(const std::string& line, RBond& bond) = 0;
  };

  // Reads the connection table of an SDF record into this molecule, whose
  // records must already have been released: name, counts line, atom block,
  // bond block, then the arcs in ascending atom order with one shared record
  // per bond. A later bond line for the same pair replaces the earlier one.
  // A bad field or a missing line raises an error naming the record's line;
  // the molecule then keeps the atoms and the bonds read before it.
  void ReadConnectionTable(const TStringList& lines, RecordColumns& columns);

  // Checks that I names an atom 1..NX that has a record.
  RAtom& AtomRecord(NODE I, const char* operation) const;

  // The slot arrays live at full capacity for the molecule's whole life.
  std::unique_ptr<AAtmSet> atoms_;
  std::unique_ptr<ABndSet> bonds_;
  std::string FMolName = "NoName";
  AAtmSet& FAtmSet;
  ABndSet& FBndSet;
  int32_t FAPrpSze = 0;
  int32_t FBPrpSze = 0;
  int32_t FABytSze = 0;
  int32_t FBBytSze = 0;

 private:
  // True when an atom or bond slot other than `slot` holds `record`.
  bool AtomHeldElsewhere(PRAtom record, NODE slot) const;
  bool BondHeldElsewhere(PRBond record, ARCNUM slot) const;
  void CheckAtomNumber(int32_t x, const char* operation) const;
  RAtom* NewAtomRecord() const;
  RBond* NewBondRecord() const;

  // Highest atom and bond slot that may hold a record, so that a release
  // pass reaches every record even after a raw count write shrank NX or M.
  int atom_high_ = 0;
  ARCNUM bond_high_ = 0;
};

}  // namespace suite
