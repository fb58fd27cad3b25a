/*
 * Keeps a molecule's atoms and directed arcs in numbered slots: atom records in FAtmSet at 1..NX,
 * and arc records in FBndSet at 1..M. The arcs leaving atom S sit together from HEAD[S] up to
 * HEAD[S+1]-1, and SUCC gives each arc's target atom. Adding or removing an arc shifts every later
 * arc by one and adjusts HEAD for each later node, up to the sentinel after node NX+NY. Several
 * slots may hold the same record, so single deletions first check the other slots, and disposal
 * deletes each distinct pointer once.
 */
#include "moleculebase.h"

#include <algorithm>

#include "numtext.h"

namespace suite {

namespace {

// The molecule's table (row 1 differs from the unit-level one): the drawer
// relies on 14 and 25 as the reaction-change single and double bonds.
constexpr BondCodeTable kMoleculeBondCodes = {{
    {18, 31, 14, 25, 28},
    {19, 32, 15, 22, 29},
    {20, 33, 26, 23, 16},
    {21, 17, 27, 24, 30},
}};

[[noreturn]] void MoleculeError(const std::string& message) {
  throw Failure("TMoleculeBase - ERROR: " + message);
}

// Reports 1-based inclusive columns: bgn 5 with lng 3 reads "columns 5-7".
[[noreturn]] void NotANumber(const std::string& text, int32_t bgn, int32_t lng) {
  throw ConvertError("columns " + IntToStr(bgn) + "-" + IntToStr(bgn + lng - 1) + ": \"" + text +
                     "\" is not a number");
}

// Each record once: the distinct non-empty pointers among the slots.
template <typename Record, size_t N>
std::vector<Record*> DistinctRecords(const std::array<Record*, N>& slots, size_t high) {
  std::vector<Record*> records;
  // Scans slots 0..high, clamped to the array size.
  for (size_t i = 0; i <= high && i < N; ++i)
    if (slots[i] != nullptr) records.push_back(slots[i]);
  // After sorting, equal pointers sit next to each other, so unique leaves one of each.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return records;
}

}  // namespace

// --------------------------------------------------------------- TStringHash

void TStringHash::Add(const std::string& key, const std::string& value) {
  // emplace keeps the existing value for a repeated key and reports false, which becomes a
  // Failure.
  if (!items_.emplace(key, value).second)
    throw Failure("Duplicate key \"" + key + "\" in a string hash table");
}

// Returns a pointer into the table's own storage, or nullptr when the key is absent.
const std::string* TStringHash::Find(const std::string& key) const {
  const auto it = items_.find(key);
  return it == items_.end() ? nullptr : &it->second;
}

// ------------------------------------------------------------ TMoleculeBase

TMoleculeBase::TMoleculeBase()
    : atoms_(std::make_unique<AAtmSet>()),
      bonds_(std::make_unique<ABndSet>()),
      FAtmSet(*atoms_),
      FBndSet(*bonds_) {}

TMoleculeBase::~TMoleculeBase() {
  DisposeAtmSet();
  DisposeBndSet();
}

// A size applies only to records made later by NewAtomRecord or NewBondRecord; existing records
// keep their vectors.
void TMoleculeBase::SetAPrpSize(int32_t size) {
  if (size < 0) MoleculeError("negative atom property size " + IntToStr(size));
  FAPrpSze = size;
}

void TMoleculeBase::SetBPrpSize(int32_t size) {
  if (size < 0) MoleculeError("negative bond property size " + IntToStr(size));
  FBPrpSze = size;
}

void TMoleculeBase::SetABytSize(int32_t size) {
  if (size < 0) MoleculeError("negative atom byte size " + IntToStr(size));
  FABytSze = size;
}

void TMoleculeBase::SetBBytSize(int32_t size) {
  if (size < 0) MoleculeError("negative bond byte size " + IntToStr(size));
  FBBytSze = size;
}

// The dispose calls read NX and M to bound their scans, so those counts are zeroed only after
// them.
void TMoleculeBase::Clear() {
  FMolName = "NoName";
  FAPrpSze = FBPrpSze = FABytSze = FBBytSze = 0;
  DisposeAtmSet();
  DisposeBndSet();
  M = 0;
  NX = 0;
  NY = 0;
}

void TMoleculeBase::DisposeAtmSet() {
  // Also reaching atom_high_ frees records set in slots above NX, such as the old last slot after
  // RemoveAtom lowered NX.
  const size_t high = std::max<size_t>(NX, atom_high_);
  for (RAtom* record : DistinctRecords(FAtmSet, high)) delete record;
  // The slots are cleared after deletion so that none keeps a freed pointer.
  for (size_t i = 0; i <= high && i < FAtmSet.size(); ++i) FAtmSet[i] = nullptr;
  atom_high_ = 0;
}

void TMoleculeBase::DisposeBndSet() {
  // Sorting the pointers finds each shared record once without the pairwise
  // comparison of every slot with every other.
  const size_t high = std::max<size_t>(M, bond_high_);
  for (RBond* record : DistinctRecords(FBndSet, high)) delete record;
  for (size_t i = 0; i <= high && i < FBndSet.size(); ++i) FBndSet[i] = nullptr;
  bond_high_ = 0;
}

// An index beyond the array gives nullptr rather than an error; slot 0 and slots past NX are
// returned as stored.
PRAtom TMoleculeBase::GetAtom(NODE I) const { return I < FAtmSet.size() ? FAtmSet[I] : nullptr; }

void TMoleculeBase::SetAtom(NODE I, PRAtom PAT) {
  // Only the upper bound is checked here, so slot 0 is accepted.
  if (I > NX)
    MoleculeError("SetAtom: atom " + IntToStr(I) + " does not exist (the molecule has " +
                  IntToStr(NX) + " atoms)");
  RAtom* old = FAtmSet[I];
  // The old record is kept when it is the new one, since setting the same pointer again must not
  // free it, and also when another slot still holds it.
  if (old != nullptr && old != PAT && !AtomHeldElsewhere(old, I)) delete old;
  FAtmSet[I] = PAT;
  // atom_high_ records the highest slot ever set, so that disposal and the sharing check reach it.
  atom_high_ = std::max<int>(atom_high_, I);
}

bool TMoleculeBase::AtomHeldElsewhere(PRAtom record, NODE slot) const {
  const int high = std::max<int>(NX, atom_high_);
  for (int x = 0; x <= high && x < static_cast<int>(FAtmSet.size()); ++x)
    if (x != slot && FAtmSet[x] == record) return true;
  return false;
}

PRBond TMoleculeBase::GetBond(ARCNUM I) const { return I < FBndSet.size() ? FBndSet[I] : nullptr; }

// Scans every slot up to the larger of M and bond_high_, the same range DisposeBndSet frees.
bool TMoleculeBase::BondHeldElsewhere(PRBond record, ARCNUM slot) const {
  const ARCNUM high = std::max(M, bond_high_);
  for (ARCNUM k = 0; k <= high && k < FBndSet.size(); ++k)
    if (k != slot && FBndSet[k] == record) return true;
  return false;
}

void TMoleculeBase::SetBond(ARCNUM I, PRBond PBO) {
  if (I > M)
    MoleculeError("SetBond: arc " + IntToStr(I) + " does not exist (the molecule has " +
                  IntToStr(M) + " arcs)");
  RBond* old = FBndSet[I];
  // The same sharing rule as SetAtom applies, for arc records.
  if (old != nullptr && old != PBO && !BondHeldElsewhere(old, I)) delete old;
  FBndSet[I] = PBO;
  bond_high_ = std::max(bond_high_, I);
}

// Each atom accessor comes through here, so an atom outside 1..NX or an empty slot raises an error
// naming the operation.
RAtom& TMoleculeBase::AtomRecord(NODE I, const char* operation) const {
  if (I < 1 || I > NX || FAtmSet[I] == nullptr)
    MoleculeError(std::string(operation) + ": atom " + IntToStr(I) +
                  " does not exist (the molecule has " + IntToStr(NX) + " atoms)");
  return *FAtmSet[I];
}

TZ TMoleculeBase::GetZ(NODE I) const { return AtomRecord(I, "GetZ").Z; }
void TMoleculeBase::SetZ(NODE I, TZ AVALUE) { AtomRecord(I, "SetZ").Z = AVALUE; }
TS TMoleculeBase::GetS(NODE I) const { return AtomRecord(I, "GetS").S; }
void TMoleculeBase::SetS(NODE I, const TS& AVALUE) {
  // Symbols longer than kSymbolLength are cut to that length.
  AtomRecord(I, "SetS").S = AVALUE.substr(0, kSymbolLength);
}
double TMoleculeBase::GetW(NODE I) const { return AtomRecord(I, "GetW").W; }
void TMoleculeBase::SetW(NODE I, double AVALUE) { AtomRecord(I, "SetW").W = AVALUE; }
APrp& TMoleculeBase::GetP(NODE I) { return AtomRecord(I, "GetP").P; }
AByt& TMoleculeBase::GetI(NODE I) { return AtomRecord(I, "GetI").I; }

// Sets only the count, with no records made; the limit keeps NX+NY within MAXATOM.
void TMoleculeBase::WritePNX(int32_t I) {
  if (I < 0 || I + NY > MAXATOM)
    MoleculeError("WritePNX: atom count " + IntToStr(I) + " outside 0.." + IntToStr(MAXATOM - NY));
  NX = static_cast<NODE>(I);
}

void TMoleculeBase::WritePM(int32_t I) {
  if (I < 0 || I > MAXARCNUM)
    MoleculeError("WritePM: arc count " + IntToStr(I) + " outside 0.." + IntToStr(MAXARCNUM));
  M = static_cast<ARCNUM>(I);
}

// bgn is 1-based and below 1 is taken as 1. The field is clamped to the string's end and then
// trimmed of bytes at or below space on both sides. For example, "  12  X" with bgn 1 and lng 5
// takes "  12 " and gives "12".
std::string TMoleculeBase::FixedText(const std::string& str, int32_t bgn, int32_t lng) {
  if (bgn < 1) bgn = 1;
  if (lng <= 0 || static_cast<size_t>(bgn) > str.size()) return std::string();
  size_t first = static_cast<size_t>(bgn - 1);
  size_t last = std::min(str.size(), first + static_cast<size_t>(lng));
  while (first < last && static_cast<unsigned char>(str[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(str[last - 1]) <= ' ') --last;
  return str.substr(first, last - first);
}

// A blank field reads as 0, and a field that is not a number raises ConvertError naming its
// columns.
int32_t TMoleculeBase::Int_ReadPos(const std::string& STR, int32_t BGN, int32_t LNG) {
  const std::string text = FixedText(STR, BGN, LNG);
  if (text.empty()) return 0;
  int32_t value = 0;
  if (!TryParseInt(text, value)) NotANumber(text, BGN, LNG);
  return value;
}

double TMoleculeBase::Dbl_ReadPos(const std::string& STR, int32_t BGN, int32_t LNG) {
  const std::string text = FixedText(STR, BGN, LNG);
  if (text.empty()) return 0.0;
  double value = 0.0;
  if (!TryParseReal(text, value)) NotANumber(text, BGN, LNG);
  return value;
}

void TMoleculeBase::CheckAtomNumber(int32_t x, const char* operation) const {
  if (x < 1 || x > NX)
    MoleculeError(std::string(operation) + ": atom " + IntToStr(x) + " outside 1.." + IntToStr(NX));
}

RAtom* TMoleculeBase::NewAtomRecord() const {
  auto* atom = new RAtom;
  atom->P.assign(static_cast<size_t>(FAPrpSze), 0.0);
  atom->I.assign(static_cast<size_t>(FABytSze), 0);
  return atom;
}

RBond* TMoleculeBase::NewBondRecord() const {
  auto* bond = new RBond;
  bond->P.assign(static_cast<size_t>(FBPrpSze), 0.0);
  bond->I.assign(static_cast<size_t>(FBBytSze), 0);
  return bond;
}

PRAtom TMoleculeBase::AddAtomPt() {
  // A second node side would be renumbered by a new first-side atom.
  if (NY > 0) MoleculeError("AddAtomPt: the store holds a second node side");
  if (NX + 1 > MAXATOM)
    MoleculeError("AddAtomPt: the molecule already holds " + IntToStr(MAXATOM) + " atoms");
  RAtom* atom = NewAtomRecord();
  atom->Z = kUnknownAtom;
  atom->S = "XX";
  atom->W = 0.0;
  ++NX;
  // The new atom's arc block starts empty at M+1.
  HEAD[NX] = M + 1;
  FAtmSet[NX] = atom;
  atom_high_ = std::max<int>(atom_high_, NX);
  // With NY at 0 this is the sentinel just after the new atom, kept at M+1.
  HEAD[NX + NY + 1] = M + 1;
  return atom;
}

// The number is found by a scan of the atom slots, and here it is the new NX.
NODE TMoleculeBase::AddAtomID() { return FindAtom(AddAtomPt()); }

PRBond TMoleculeBase::AddBondDir(NODE S, NODE T) {
  CheckAtomNumber(S, "AddBondDir");
  CheckAtomNumber(T, "AddBondDir");
  if (M + 1 > static_cast<ARCNUM>(MAXARCNUM))
    MoleculeError("AddBondDir: the molecule already holds " + IntToStr(MAXARCNUM) + " arcs");
  // E is one past S's last arc, so the new arc joins the end of S's block.
  const ARCNUM E = HEAD[S + 1];
  // Rejects a HEAD that does not bracket a valid insertion point.
  if (E < 1 || E > M + 1 || HEAD[S] > E)
    MoleculeError("AddBondDir: the arcs of atom " + IntToStr(S) + " are not set up");
  RBond* bond = NewBondRecord();
  bond->T = S;
  bond->H = T;
  bond->S = "YY";
  bond->B = 21;
  ++M;
  // Shifting from the top down moves arcs E..M-1 up by one without overwriting any of them.
  for (ARCNUM k = M; k > E; --k) {
    SUCC[k] = SUCC[k - 1];
    FBndSet[k] = FBndSet[k - 1];
  }
  // Up to the sentinel after every node, the second side included.
  for (int x = S + 1; x <= NX + NY + 1; ++x) ++HEAD[x];
  SUCC[E] = T;
  FBndSet[E] = bond;
  bond_high_ = std::max(bond_high_, M);
  return bond;
}

void TMoleculeBase::AddBondPt(NODE S, NODE T, PRBond& B1, PRBond& B2) {
  CheckAtomNumber(S, "AddBondPt");
  CheckAtomNumber(T, "AddBondPt");
  // Room for both arcs is checked before either is added.
  if (M + 2 > static_cast<ARCNUM>(MAXARCNUM))
    MoleculeError("AddBondPt: the molecule cannot hold more than " + IntToStr(MAXARCNUM) + " arcs");
  B1 = AddBondDir(S, T);
  B2 = AddBondDir(T, S);
}

void TMoleculeBase::AddBondID(NODE S, NODE T, ARCNUM& B1, ARCNUM& B2) {
  PRBond first = nullptr, second = nullptr;
  AddBondPt(S, T, first, second);
  // Both numbers are looked up after both insertions, so B1 takes in any shift from the second.
  // For example, with S=2 and T=1, the arc into atom 1's block lands before atom 2's block and
  // moves the first arc up by one.
  B1 = FindBond(first);
  B2 = FindBond(second);
}

// Removes only the first arc from S to T. Its record is freed unless another slot holds it, the
// later arcs move down by one, and HEAD drops by one for every later node.
bool TMoleculeBase::RemoveBondDir(NODE S, NODE T) {
  CheckAtomNumber(S, "RemoveBondDir");
  CheckAtomNumber(T, "RemoveBondDir");
  bool removed = false;
  for (ARCNUM k = ArcBegin(S); k < ArcEnd(S); ++k) {
    if (SUCC[k] != T) continue;
    RBond* record = FBndSet[k];
    FBndSet[k] = nullptr;
    if (record != nullptr && !BondHeldElsewhere(record, k)) delete record;
    for (ARCNUM j = k + 1; j <= M; ++j) {
      SUCC[j - 1] = SUCC[j];
      FBndSet[j - 1] = FBndSet[j];
    }
    // Clears the top slot left empty by the shift.
    SUCC[M] = 0;
    FBndSet[M] = nullptr;
    for (int x = S + 1; x <= NX + NY + 1; ++x) --HEAD[x];
    --M;
    removed = true;
    break;
  }
  // The sentinel is reset even when no arc was removed.
  HEAD[NX + NY + 1] = M + 1;
  return removed;
}

// The arc is found by its atoms T and H, not by this pointer.
bool TMoleculeBase::RemoveBondDir(PRBond PBO) {
  if (PBO == nullptr) MoleculeError("RemoveBondDir: no bond given");
  CheckAtomNumber(PBO->T, "RemoveBondDir");
  CheckAtomNumber(PBO->H, "RemoveBondDir");
  return RemoveBondDir(static_cast<NODE>(PBO->T), static_cast<NODE>(PBO->H));
}

bool TMoleculeBase::RemoveBond(NODE S, NODE T) {
  // Both directions are attempted even when the first is missing; the result is true only if both
  // existed.
  const bool first = RemoveBondDir(S, T);
  const bool second = RemoveBondDir(T, S);
  return first && second;
}

bool TMoleculeBase::RemoveBond(ARCNUM ARC) {
  if (ARC < 1 || ARC > M || FBndSet[ARC] == nullptr)
    MoleculeError("RemoveBond: arc " + IntToStr(ARC) + " does not exist (the molecule has " +
                  IntToStr(M) + " arcs)");
  // H and T are read first, because removing the arc may free this record.
  const int32_t h = FBndSet[ARC]->H;
  const int32_t t = FBndSet[ARC]->T;
  CheckAtomNumber(h, "RemoveBond");
  CheckAtomNumber(t, "RemoveBond");
  return RemoveBond(static_cast<NODE>(h), static_cast<NODE>(t));
}

void TMoleculeBase::RemoveAtom(NODE X) {
  CheckAtomNumber(X, "RemoveAtom");
  // Every arc that leaves X, with its opposite arc.
  while (ArcEnd(X) > ArcBegin(X)) {
    // Each removal shifts the next arc into ArcBegin(X), so the loop always takes the first one.
    const NODE y = SUCC[ArcBegin(X)];
    if (y < 1 || y > NX)
      MoleculeError("RemoveAtom: an arc of atom " + IntToStr(X) + " enters atom " + IntToStr(y) +
                    ", which does not exist");
    RemoveBondDir(X, y);
    // A loop arc on X has only the one direction to remove.
    if (y != X) RemoveBondDir(y, X);
  }
  // Arcs that enter X without an opposite arc would be left pointing at the
  // atom that takes X's number.
  for (int y = 1; y <= NX; ++y)
    if (y != X)
      while (RemoveBondDir(static_cast<NODE>(y), X)) {
      }

  RAtom* atom = FAtmSet[X];
  if (atom != nullptr && !AtomHeldElsewhere(atom, X)) delete atom;
  FAtmSet[X] = nullptr;
  // X's block is now empty, so moving HEAD down by one closes the gap without changing any arc
  // index.
  for (int i = X; i <= NX + NY; ++i) HEAD[i] = HEAD[i + 1];
  for (int i = X; i < NX; ++i) FAtmSet[i] = FAtmSet[i + 1];
  FAtmSet[NX] = nullptr;
  // Targets above X drop by one to follow the renumbered atoms.
  for (ARCNUM k = 1; k <= M; ++k)
    if (SUCC[k] > X) --SUCC[k];
  // Each distinct record is renumbered once, so a record held by two slots is not decremented
  // twice.
  for (RBond* bond : DistinctRecords(FBndSet, M)) {
    if (bond->T > X) --bond->T;
    if (bond->H > X) --bond->H;
  }
  --NX;
  HEAD[NX + NY + 1] = M + 1;
}

// Linear scan over 1..NX; a record not found raises an error.
NODE TMoleculeBase::FindAtom(PRAtom PAT) const {
  for (int x = 1; x <= NX; ++x)
    if (FAtmSet[x] == PAT) return static_cast<NODE>(x);
  MoleculeError("Atom not found");
}

ARCNUM TMoleculeBase::FindBond(PRBond PBO) const {
  for (ARCNUM k = 1; k <= M; ++k)
    if (FBndSet[k] == PBO) return k;
  MoleculeError("Bond not found");
}

// FindBondID returns MAXARCNUM when there is no arc, and that becomes nullptr here.
PRBond TMoleculeBase::FindBond(NODE T, NODE H) const {
  const ARCNUM k = FindBondID(T, H);
  return k == static_cast<ARCNUM>(MAXARCNUM) ? nullptr : FBndSet[k];
}

// Returns the first arc in T's block that enters H; only T is range-checked.
ARCNUM TMoleculeBase::FindBondID(NODE T, NODE H) const {
  CheckAtomNumber(T, "FindBond");
  for (ARCNUM k = ArcBegin(T); k < ArcEnd(T); ++k)
    if (SUCC[k] == H) return k;
  return MAXARCNUM;
}

// Uses the molecule's own table rather than the unit-level one.
TB TMoleculeBase::IntToTB(int32_t COL3, int32_t COL7) {
  return BondCodeFromColumns(COL3, COL7, kMoleculeBondCodes);
}

TS TMoleculeBase::IntToS(int32_t COL3, int32_t COL7) { return BONDSYMBOL[IntToTB(COL3, COL7)]; }

// Splits on each ';' and keeps empty items: "a;;b;" gives "a", "", "b" and "". An empty string
// gives no items.
std::vector<std::string> TMoleculeBase::Convert_Dict_List(const std::string& STR) {
  std::vector<std::string> items;
  if (STR.empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t semicolon = STR.find(';', start);
    if (semicolon == std::string::npos) {
      items.push_back(STR.substr(start));
      break;
    }
    items.push_back(STR.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  return items;
}

// Each item becomes a key with an empty value, so a repeated item such as in "a;a" raises the
// duplicate-key Failure.
TStringHash TMoleculeBase::Convert_Dict_Hash(const std::string& STR) {
  TStringHash hash;
  for (const std::string& item : Convert_Dict_List(STR)) hash.Add(item, "");
  return hash;
}

}  // namespace suite
