/*
 * Tests TMoleculeBase: its fixed-column number readers, the arc table in which each undirected
 * bond is two directed arcs grouped by tail atom, and the bond and atom records those arcs and
 * atoms own. HEAD(x) holds the first arc of atom x, and HEAD(NX+1) is a sentinel equal to M+1, so
 * each growth or removal must shift later arcs and renumber atoms. Record ownership is checked
 * too: a bond read from a record shares one record between its two arcs, while AddBondPt gives
 * each arc its own record.
 */
#include "moleculebase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "moltest_support.h"

using namespace suite;
using moltest::FailureText;

namespace {

// One reader call: bgn is the 1-based first column and lng the width, so bgn 11 with lng 10 reads
// columns 11-20 of the line.
struct FieldCase {
  std::string line;
  int bgn, lng;
  bool real;
  double value;       // expected value when `error` is empty
  std::string error;  // expected message when the field does not convert
};

// Fields past the line's end or all blank read as 0. Surrounding blanks and control characters are
// trimmed, but an inner blank, a decimal comma, a second point or a hex prefix is refused, and so
// is a point in an integer field.
const std::vector<FieldCase>& FieldCases() {
  static const std::vector<FieldCase> cases = {
      {"  2  1  1  0", 1, 3, false, 2, ""},
      {"  1 12  2  0", 4, 3, false, 12, ""},
      {"      ", 1, 3, false, 0, ""},  // blanks
      {"  1", 5, 3, false, 0, ""},     // past the end of the line
      {" 12", 2, 3, false, 12, ""},    // a short field
      {" -7", 1, 3, false, -7, ""},
      {" +5", 1, 3, false, 5, ""},
      {"\t 5\r", 1, 4, false, 5, ""},  // control characters trimmed
      {"2a ", 1, 3, false, 0, "columns 1-3: \"2a\" is not a number"},
      {"1 2", 1, 3, false, 0, "columns 1-3: \"1 2\" is not a number"},
      {"  - ", 1, 3, false, 0, "columns 1-3: \"-\" is not a number"},
      {"1.5", 1, 3, false, 0, "columns 1-3: \"1.5\" is not a number"},
      {"99999999999", 1, 11, false, 0, "columns 1-11: \"99999999999\" is not a number"},
      {"   -1.2345", 1, 10, true, -1.2345, ""},
      {"    0.8497    0.2985", 11, 10, true, 0.2985, ""},
      {"  1.5E+2", 1, 10, true, 150, ""},
      {"   +12", 1, 10, true, 12, ""},
      {"          ", 1, 10, true, 0, ""},
      {"   -1,2345", 1, 10, true, 0, "columns 1-10: \"-1,2345\" is not a number"},
      {"   1.2.3  ", 1, 10, true, 0, "columns 1-10: \"1.2.3\" is not a number"},
      {"  0x1F", 1, 10, true, 0, "columns 1-10: \"0x1F\" is not a number"},
  };
  return cases;
}

// An error case that converts fails the first expectation; a good case that throws fails the
// message comparison against an empty string.
void CheckFieldCases() {
  for (const FieldCase& c : FieldCases()) {
    SCOPED_TRACE("\"" + c.line + "\" columns " + IntToStr(c.bgn) + "+" + IntToStr(c.lng));
    try {
      // Int_ReadPos's result is widened to double so both readers share one comparison.
      const double value = c.real ? TMoleculeBase::Dbl_ReadPos(c.line, c.bgn, c.lng)
                                  : TMoleculeBase::Int_ReadPos(c.line, c.bgn, c.lng);
      EXPECT_TRUE(c.error.empty()) << "no error";
      EXPECT_EQ(value, c.value);
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
  }
}

// Two atoms and no bonds, built with the growth operations.
std::unique_ptr<TMoleculeBase> TwoAtoms() {
  // Each AddAtomPt gives a new atom with default fields, so the two atoms start unbonded.
  auto mol = std::make_unique<TMoleculeBase>();
  mol->AddAtomPt();
  mol->AddAtomPt();
  return mol;
}

}  // namespace

TEST(FixedColumns, ReadersTrimConvertAndRefuse) { CheckFieldCases(); }

// The same cases run under a decimal-comma locale: the readers still take only a point, so the
// results must not change.
TEST(FixedColumns, ReadersIgnoreACommaLocale) {
  moltest::CommaLocale locale;
  if (!locale.active) GTEST_SKIP() << "no de_DE locale on this system";
  CheckFieldCases();
}

// GetAtom and GetBond give null for a missing number instead of throwing, unlike the checked
// getters tested below.
TEST(MoleculeBase, NewMoleculeAndClear) {
  auto mol = std::make_unique<TMoleculeBase>();
  EXPECT_EQ(mol->MolName(), "NoName");
  EXPECT_EQ(mol->ReadPNX(), 0);
  EXPECT_EQ(mol->ReadPM(), 0);
  EXPECT_EQ(mol->GetAtom(1), nullptr);
  EXPECT_EQ(mol->GetBond(1), nullptr);
  mol->SetAPrpSize(2);
  mol->SetABytSize(3);
  mol->SetMolName("x");
  PRAtom atom = mol->AddAtomPt();
  EXPECT_EQ(atom->Z, 105);
  EXPECT_EQ(atom->S, "XX");
  EXPECT_EQ(atom->W, 0.0);
  EXPECT_EQ(atom->P, APrp(2, 0.0));
  EXPECT_EQ(atom->I, AByt(3, 0));
  mol->Clear();
  EXPECT_EQ(mol->MolName(), "NoName");
  EXPECT_EQ(mol->APrpSze(), 0);
  EXPECT_EQ(mol->ReadPNX(), 0);
  EXPECT_EQ(mol->GetAtom(1), nullptr);
}

// One undirected bond here is two arcs: arc 1 is 1 -> 2 and arc 2 is 2 -> 1, each with its own
// record and its own ends.
TEST(MoleculeBase, AddBondPtGivesTwoArcsWithOneRecordEach) {
  auto mol = TwoAtoms();
  PRBond b1 = nullptr, b2 = nullptr;
  mol->AddBondPt(1, 2, b1, b2);
  ASSERT_EQ(mol->ReadPM(), 2);
  EXPECT_NE(b1, b2);
  EXPECT_EQ(mol->GetBond(1), b1);
  EXPECT_EQ(mol->GetBond(2), b2);
  EXPECT_EQ(mol->Lire_SUCC(1), 2);
  EXPECT_EQ(mol->Lire_SUCC(2), 1);
  EXPECT_EQ(mol->Lire_HEAD(1), 1u);
  EXPECT_EQ(mol->Lire_HEAD(2), 2u);
  EXPECT_EQ(mol->Lire_HEAD(3), 3u);
  for (PRBond b : {b1, b2}) {
    EXPECT_EQ(b->B, 21);
    EXPECT_EQ(b->S, "YY");
  }
  EXPECT_EQ(b1->T, 1);
  EXPECT_EQ(b1->H, 2);
  EXPECT_EQ(b2->T, 2);
  EXPECT_EQ(b2->H, 1);
  EXPECT_EQ(mol->FindBond(b2), 2u);
  EXPECT_EQ(mol->FindBond(2, 1), b2);
  EXPECT_EQ(mol->FindBondID(1, 2), 1u);

  // Adding bond 1-3 shifts arcs: 1 -> 3 takes arc 2, old 2 -> 1 moves to 3, and 3 -> 1 takes arc
  // 4, so HEAD becomes 1, 3, 4, 5.
  ARCNUM a1 = 0, a2 = 0;
  mol->AddAtomPt();
  mol->AddBondID(1, 3, a1, a2);
  // 1 -> 3 goes after 1 -> 2 in atom 1's group; 3 -> 1 is the last arc.
  EXPECT_EQ(a1, 2u);
  EXPECT_EQ(a2, 4u);
  EXPECT_EQ(mol->Lire_HEAD(2), 3u);
  EXPECT_EQ(mol->Lire_HEAD(4), 5u);
}

// With no arcs left every HEAD entry falls back to 1. Removing a bond that is gone returns false
// and changes nothing.
TEST(MoleculeBase, RemoveBondEmptiesTheMolecule) {
  auto mol = TwoAtoms();
  PRBond b1 = nullptr, b2 = nullptr;
  mol->AddBondPt(1, 2, b1, b2);
  EXPECT_TRUE(mol->RemoveBond(1, 2));
  EXPECT_EQ(mol->ReadPM(), 0);
  EXPECT_EQ(mol->Lire_HEAD(2), 1u);
  EXPECT_EQ(mol->Lire_HEAD(3), 1u);
  EXPECT_EQ(mol->GetBond(1), nullptr);
  EXPECT_FALSE(mol->RemoveBond(1, 2));
  EXPECT_EQ(mol->Lire_HEAD(3), 1u);

  mol->AddBondPt(1, 2, b1, b2);
  EXPECT_TRUE(mol->RemoveBond(2u));  // by arc, through its record's atoms
  EXPECT_EQ(mol->ReadPM(), 0);
  // RemoveBondDir takes one arc only, so its reverse arc and record stay.
  mol->AddBondPt(2, 1, b1, b2);
  EXPECT_TRUE(mol->RemoveBondDir(b1));
  EXPECT_EQ(mol->ReadPM(), 1);
  EXPECT_EQ(mol->GetBond(1), b2);
}

// Arcs 1-2 and 2-1 go with atom 1. The records of bond 2-3 move to arcs 1 and 2, and their ends
// drop by one.
TEST(MoleculeBase, RemoveAtomRenumbersTheRest) {
  // Chain 1-2-3; removing 1 leaves the old 2-3 as 1-2.
  auto mol = TwoAtoms();
  mol->AddAtomPt();
  PRBond a = nullptr, b = nullptr, c = nullptr, d = nullptr;
  mol->AddBondPt(1, 2, a, b);
  mol->AddBondPt(2, 3, c, d);
  PRAtom third = mol->GetAtom(3);
  mol->RemoveAtom(1);
  ASSERT_EQ(mol->ReadPNX(), 2);
  ASSERT_EQ(mol->ReadPM(), 2);
  EXPECT_EQ(mol->GetAtom(2), third);
  EXPECT_EQ(mol->GetAtom(3), nullptr);
  EXPECT_EQ(mol->Lire_SUCC(1), 2);
  EXPECT_EQ(mol->Lire_SUCC(2), 1);
  EXPECT_EQ(mol->Lire_HEAD(1), 1u);
  EXPECT_EQ(mol->Lire_HEAD(2), 2u);
  EXPECT_EQ(mol->Lire_HEAD(3), 3u);
  EXPECT_EQ(mol->GetBond(1), c);
  EXPECT_EQ(c->T, 1);
  EXPECT_EQ(c->H, 2);
  EXPECT_EQ(d->T, 2);
  EXPECT_EQ(d->H, 1);
}

TEST(MoleculeBase, SharedRecordsAreReleasedOnce) {
  // Bonds read from a record share one record per bond; growth adds bonds
  // with one record per arc. The sanitizer build reports any record freed
  // twice, read after release or never released.
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(moltest::Record(
      "chain",
      {moltest::AtomLine("0", "0", "0", "C"), moltest::AtomLine("1", "0", "0", "C"),
       moltest::AtomLine("2", "0", "0", "O"), moltest::AtomLine("3", "0", "0", "N")},
      {moltest::BondLine(1, 2, 1), moltest::BondLine(2, 3, 2), moltest::BondLine(3, 4, 1)}));
  // Three file bonds give six arcs, one shared record each.
  ASSERT_EQ(mol->ReadPM(), 6);
  PRBond shared = mol->GetBond(1);
  ASSERT_EQ(mol->GetBond(2), shared);  // 1 -> 2 and 2 -> 1

  // One arc of a shared bond goes: the other still holds the record.
  EXPECT_TRUE(mol->RemoveBondDir(2, 1));
  EXPECT_EQ(mol->GetBond(1), shared);
  EXPECT_EQ(shared->B, 1);
  EXPECT_TRUE(mol->RemoveBondDir(1, 2));  // now it is released

  PRBond g1 = nullptr, g2 = nullptr;
  mol->AddBondPt(1, 4, g1, g2);
  // Sharing through SetBond: the old record stays while another arc holds it.
  const ARCNUM arc = mol->FindBondID(2, 3);
  PRBond bond23 = mol->GetBond(arc);
  const ARCNUM back = mol->FindBondID(3, 2);
  auto* replacement = new RBond;
  mol->SetBond(arc, replacement);
  EXPECT_EQ(bond23->B, 2);
  mol->SetBond(back, replacement);  // bond23 is released here, once

  mol->RemoveAtom(3);  // removes 2-3 (one record) and 3-4
  EXPECT_EQ(mol->ReadPNX(), 3);
  EXPECT_EQ(mol->FindBond(1, 3), g1);  // old atom 4 is now 3
  EXPECT_EQ(g1->H, 3);
  mol->Clear();
  EXPECT_EQ(mol->ReadPM(), 0);
  // Destruction after Clear releases nothing a second time.
}

// SetAtom takes ownership of a new record and releases the old one; giving back the same pointer
// must not release it.
TEST(MoleculeBase, SetAtomReleasesTheReplacedRecord) {
  auto mol = TwoAtoms();
  PRAtom first = mol->GetAtom(1);
  mol->SetAtom(1, first);  // the same record: kept
  EXPECT_EQ(mol->GetAtom(1)->S, "XX");
  auto* atom = new RAtom;
  atom->S = "N";
  mol->SetAtom(1, atom);
  EXPECT_EQ(mol->GetS(1), "N");
  EXPECT_EQ(mol->FindAtom(atom), 1);
  auto* stray = new RAtom;
  // A refused record is not taken over, so the test deletes it itself.
  EXPECT_THROW(mol->SetAtom(3, stray), Failure);  // beyond NX: not taken
  delete stray;
}

TEST(MoleculeBase, LookupsThatFindNothing) {
  auto mol = TwoAtoms();
  mol->AddAtomPt();
  PRBond b1 = nullptr, b2 = nullptr;
  mol->AddBondPt(1, 2, b1, b2);
  EXPECT_EQ(mol->FindBond(1, 3), nullptr);
  // FindBondID gives 99900 when the pair has no arc, but FindAtom and FindBond throw when given a
  // record that no slot holds.
  EXPECT_EQ(mol->FindBondID(1, 3), 99900u);
  RAtom other_atom;
  RBond other_bond;
  EXPECT_EQ(FailureText([&] { mol->FindAtom(&other_atom); }),
            "TMoleculeBase - ERROR: Atom not found");
  EXPECT_EQ(FailureText([&] { mol->FindBond(&other_bond); }),
            "TMoleculeBase - ERROR: Bond not found");
}

// Every checked call below throws Failure before it changes anything, so the molecule still has no
// arcs afterwards.
TEST(MoleculeBase, AtomAndArcNumbersOutOfRangeAreRefused) {
  auto mol = TwoAtoms();
  EXPECT_EQ(FailureText([&] { mol->AddBondDir(0, 1); }),
            "TMoleculeBase - ERROR: AddBondDir: atom 0 outside 1..2");
  EXPECT_EQ(FailureText([&] { mol->AddBondDir(1, 3); }),
            "TMoleculeBase - ERROR: AddBondDir: atom 3 outside 1..2");
  EXPECT_THROW(mol->RemoveBondDir(5, 1), Failure);
  EXPECT_THROW(mol->RemoveAtom(0), Failure);
  EXPECT_THROW(mol->RemoveBond(1u), Failure);  // there is no arc 1
  EXPECT_THROW(mol->FindBondID(3, 1), Failure);
  EXPECT_EQ(FailureText([&] { mol->GetZ(3); }),
            "TMoleculeBase - ERROR: GetZ: atom 3 does not exist (the molecule has 2 atoms)");
  EXPECT_THROW(mol->GetS(0), Failure);
  EXPECT_THROW(mol->WritePNX(-1), Failure);
  EXPECT_THROW(mol->WritePNX(1000), Failure);
  EXPECT_THROW(mol->WritePM(99901), Failure);
  EXPECT_THROW(mol->SetBond(1, nullptr), Failure);
  EXPECT_EQ(mol->ReadPM(), 0);
}

// After MAXATOM adds the count stays at 999 with no arcs, so HEAD(1000) is 1; one more atom is
// refused and NX stays the same.
TEST(MoleculeBase, GrowthStopsAtTheCapacity) {
  auto mol = std::make_unique<TMoleculeBase>();
  for (int i = 0; i < MAXATOM; ++i) mol->AddAtomPt();
  EXPECT_EQ(mol->ReadPNX(), 999);
  EXPECT_EQ(mol->Lire_HEAD(1000), 1u);
  EXPECT_THROW(mol->AddAtomPt(), Failure);
  EXPECT_EQ(mol->ReadPNX(), 999);

  // Arcs appended to the last atom's group move no other arc.
  for (int i = 0; i < MAXARCNUM - 1; ++i) mol->AddBondDir(999, 998);
  PRBond b1 = nullptr, b2 = nullptr;
  EXPECT_THROW(mol->AddBondPt(999, 1, b1, b2), Failure);  // would need two arcs
  EXPECT_EQ(mol->ReadPM(), MAXARCNUM - 1);
  mol->AddBondDir(999, 1);
  EXPECT_THROW(mol->AddBondDir(999, 1), Failure);
  EXPECT_EQ(mol->ReadPM(), MAXARCNUM);
  EXPECT_EQ(mol->Lire_HEAD(1000), static_cast<ARCNUM>(MAXARCNUM) + 1);
}

// A second-side node sits after the atoms, so HEAD must stay valid past NX+1. Node 3 is empty
// before and after the arc 1 -> 2 is added.
TEST(MoleculeBase, AddBondDirKeepsTheSentinelWithASecondSide) {
  auto mol = TwoAtoms();
  mol->Ecrire_NY(1);  // node 3 is a second-side node without arcs
  mol->Ecrire_HEAD(4, 1);
  mol->AddBondDir(1, 2);
  EXPECT_EQ(mol->Lire_HEAD(3), 2u);
  EXPECT_EQ(mol->Lire_HEAD(4), mol->Lire_M() + 1);
  EXPECT_THROW(mol->AddAtomPt(), Failure);  // it would renumber node 3
}

// Entries are split at each ';' and kept as written, so empty entries and trailing blanks survive;
// an empty string gives no entries.
TEST(MoleculeBase, Dictionaries) {
  EXPECT_EQ(TMoleculeBase::Convert_Dict_List("a;b c;;d "),
            (std::vector<std::string>{"a", "b c", "", "d "}));
  EXPECT_EQ(TMoleculeBase::Convert_Dict_List("ACTIVITY"), (std::vector<std::string>{"ACTIVITY"}));
  EXPECT_TRUE(TMoleculeBase::Convert_Dict_List("").empty());
  // The hash keys are the entries with empty values. A repeated key is refused.
  const TStringHash hash = TMoleculeBase::Convert_Dict_Hash("x;y");
  EXPECT_EQ(hash.Count(), 2u);
  ASSERT_NE(hash.Find("y"), nullptr);
  EXPECT_EQ(*hash.Find("y"), "");
  EXPECT_THROW(TMoleculeBase::Convert_Dict_Hash("x;y;x"), Failure);
}
