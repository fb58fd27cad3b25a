// The base molecule's SDF readers: structure, data fields and S-groups.
#include <gtest/gtest.h>

#include <memory>

#include "moleculebase.h"
#include "moltest_support.h"

using namespace suite;
using moltest::AtomLine;
using moltest::BondLine;
using moltest::FailureText;
using moltest::Record;

namespace {

TStringList Chain3() {
  return Record("propanol",
                {AtomLine("0.0", "0.0", "0.0", "C"), AtomLine("1.0", "0.0", "0.0", "C"),
                 AtomLine("2.0", "0.0", "0.0", "O")},
                {BondLine(1, 2, 1), BondLine(2, 3, 2)});
}

// The record with one line replaced.
TStringList WithLine(TStringList lines, size_t index, const std::string& text) {
  // at() throws std::out_of_range for an index past the end instead of writing outside the list.
  lines.at(index) = text;
  return lines;
}

}  // namespace

TEST(BaseSdfReader, ChainGivesSortedArcsWithSharedRecords) {
  auto mol = std::make_unique<TMoleculeBase>();
  mol->SetAPrpSize(2);
  mol->SetBBytSize(1);
  mol->LoadSDF(Chain3());
  EXPECT_EQ(mol->MolName(), "propanol");
  EXPECT_EQ(mol->APrpSze(), 2);  // the base reader keeps the sizes
  ASSERT_EQ(mol->ReadPNX(), 3);
  ASSERT_EQ(mol->ReadPM(), 4);
  // Each bond gives two arcs, numbered from 1: bond 1-2 gives arcs 1 (1 to 2) and 2 (2 to 1), and
  // bond 2-3 gives arcs 3 (2 to 3) and 4 (3 to 2); entry 0 only pads the vector.
  const std::vector<NODE> succ = {0, 2, 1, 3, 2};
  for (ARCNUM k = 1; k <= 4; ++k) EXPECT_EQ(mol->Lire_SUCC(k), succ[k]) << k;
  // Node x owns arcs HEAD[x] to HEAD[x+1]-1, so node 2 owns arcs 2 and 3, and HEAD[4] is 5, one
  // past the last arc.
  const std::vector<ARCNUM> head = {0, 1, 2, 4, 5};
  for (NODE x = 1; x <= 4; ++x) EXPECT_EQ(mol->Lire_HEAD(x), head[x]) << x;
  // Both arcs of one bond point to the same bond record.
  EXPECT_EQ(mol->GetBond(1), mol->GetBond(2));
  EXPECT_EQ(mol->GetBond(3), mol->GetBond(4));
  const RBond& second = *mol->GetBond(4);
  EXPECT_EQ(second.T, 2);
  EXPECT_EQ(second.H, 3);
  EXPECT_EQ(second.B, 2);
  EXPECT_EQ(second.S, "=");
  // SetBBytSize(1) gives each bond a one-byte vector, starting at zero.
  EXPECT_EQ(second.I, AByt(1, 0));
  EXPECT_EQ(mol->GetS(3), "O");
  // Neither the element nor the weight is read: they keep their defined
  // starting values.
  EXPECT_EQ(mol->GetAtom(3)->Z, 105);
  EXPECT_EQ(mol->GetW(3), 0.0);
  // SetAPrpSize(2) gives each atom two properties, starting at 0.0.
  EXPECT_EQ(mol->GetP(1), APrp(2, 0.0));

  // A second record replaces the first.
  mol->LoadSDF(Record("one", {AtomLine("0", "0", "0", "N")}, {}));
  EXPECT_EQ(mol->ReadPNX(), 1);
  EXPECT_EQ(mol->ReadPM(), 0);
  // With one atom and no arcs, HEAD[2] is 1, one past an empty arc list.
  EXPECT_EQ(mol->Lire_HEAD(2), 1u);
}

TEST(BaseSdfReader, RepeatedPairsAndLoops) {
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(Record("twice", {AtomLine("0", "0", "0", "C"), AtomLine("1", "0", "0", "C")},
                      {BondLine(1, 2, 1), BondLine(2, 1, 3), BondLine(2, 2, 1)}));
  ASSERT_EQ(mol->ReadPM(), 3);       // one pair, and one arc for the loop
  // The later line, 2-1 of type 3, also sets the tail to its first atom, 2.
  EXPECT_EQ(mol->GetBond(1)->B, 3);  // the later line wins
  EXPECT_EQ(mol->GetBond(1)->T, 2);
  EXPECT_EQ(mol->GetBond(2), mol->GetBond(1));
  // Arc 3 is the loop on node 2, so its successor is node 2 itself.
  EXPECT_EQ(mol->Lire_SUCC(3), 2);
  EXPECT_EQ(mol->GraphLoops(), 1);
}

TEST(BaseSdfReader, StringFormSplitsAtEveryLineBreak) {
  std::string text;
  // Each line ends with CR LF; the test expects the same molecule as the list form gives.
  for (const std::string& line : Chain3()) text += line + "\r\n";
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDFString(text);
  EXPECT_EQ(mol->ReadPNX(), 3);
  EXPECT_EQ(mol->ReadPM(), 4);
  EXPECT_EQ(mol->MolName(), "propanol");
}

TEST(BaseSdfReader, MalformedRecordsAreRefusedWithTheirLine) {
  struct Case {
    TStringList lines;
    std::string message;
  };
  const TStringList good = Chain3();
  const std::vector<Case> cases = {
      {WithLine(good, 3, " x3  2"), "SDF record, line 4: columns 1-3: \"x3\" is not a number"},
      {WithLine(good, 3, " -1  0"), "SDF record, line 4: atom count -1 outside 0..999"},
      {WithLine(good, 3, "  3 -2"), "SDF record, line 4: bond count -2 outside 0..49950"},
      {WithLine(good, 7, "  2  3 2a"), "SDF record, line 8: columns 7-9: \"2a\" is not a number"},
      {WithLine(good, 7, "  0  3  1"),
       "SDF record, line 8: bond 1 joins atoms 0 and 3; the atoms are numbered 1..3"},
      {WithLine(good, 8, "  2  4  1"),
       "SDF record, line 9: bond 2 joins atoms 2 and 4; the atoms are numbered 1..3"},
      {TStringList(good.begin(), good.begin() + 6),
       "SDF record: line 7 (atom 3) is missing; the record has 6 lines"},
      {TStringList(good.begin(), good.begin() + 3),
       "SDF record: line 4 (the counts line) is missing; the record has 3 lines"},
      {TStringList(), "SDF record: line 1 (the molecule name) is missing; the record has 0 lines"},
  };
  for (const Case& c : cases) {
    auto mol = std::make_unique<TMoleculeBase>();
    // Each case gets a fresh molecule, so a partial read in one case cannot change the next.
    EXPECT_EQ(FailureText([&] { mol->LoadSDF(c.lines); }), c.message);
  }
}

TEST(BaseSdfReader, AFailedReadKeepsAConsistentMolecule) {
  auto mol = std::make_unique<TMoleculeBase>();
  // The second bond names atom 7: the atoms and the first bond stay.
  EXPECT_THROW(mol->LoadSDF(WithLine(Chain3(), 8, "  2  7  1")), Failure);
  EXPECT_EQ(mol->ReadPNX(), 3);
  EXPECT_EQ(mol->ReadPM(), 2);
  EXPECT_EQ(mol->Lire_HEAD(4), 3u);
  EXPECT_EQ(mol->FindBond(1, 2), mol->GetBond(1));
  // A missing atom line: the atoms before it stay, without arcs.
  const TStringList good = Chain3();
  // Five lines reach only index 4, the first atom line, so atom 1 stays and the test expects
  // ListIndexError rather than Failure.
  EXPECT_THROW(mol->LoadSDF(TStringList(good.begin(), good.begin() + 5)), ListIndexError);
  EXPECT_EQ(mol->ReadPNX(), 1);
  EXPECT_EQ(mol->ReadPM(), 0);
  EXPECT_EQ(mol->Lire_HEAD(2), 1u);
  // A full load after two failed ones builds all four arcs again.
  mol->LoadSDF(Chain3());
  EXPECT_EQ(mol->ReadPM(), 4);
}

TEST(BaseSdfReader, EmptyRecord) {
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(Record("nothing", {}, {}));
  EXPECT_EQ(mol->MolName(), "nothing");
  EXPECT_EQ(mol->ReadPNX(), 0);
  EXPECT_EQ(mol->ReadPM(), 0);
  // With no atoms, HEAD[1] is 1, so node 1 has an empty arc range.
  EXPECT_EQ(mol->Lire_HEAD(1), 1u);
}

TEST(BaseSdfFields, NamedFieldsFromTheirHeaderLines) {
  TStringList lines = Chain3();
  // The headers differ in the blanks after ">": two before ACTIVITY and class, one before MW; each
  // header's next line is its value, and a blank line ends the field.
  lines.insert(lines.end(), {">  <ACTIVITY>", "7.5", "", "> <MW>", "60.1", "", ">  <class>", "high",
                             "more", ""});
  auto mol = std::make_unique<TMoleculeBase>();
  // Semicolons separate the requested names; RINGS has no header, so it gets no entry.
  TStringHash fields = mol->LoadSDFField(lines, "ACTIVITY;RINGS");
  EXPECT_EQ(fields.Count(), 1u);
  ASSERT_NE(fields.Find("ACTIVITY"), nullptr);
  EXPECT_EQ(*fields.Find("ACTIVITY"), "7.5");

  // One blank after ">" is another header; letter case is not compared.
  fields = mol->LoadSDFField(lines, std::vector<std::string>{"MW", "CLASS"});
  EXPECT_EQ(fields.Count(), 1u);
  ASSERT_NE(fields.Find("CLASS"), nullptr);
  EXPECT_EQ(*fields.Find("CLASS"), "high");  // the first value line only

  TStringHash table;
  table.Add("stale", "x");
  // The caller's table is emptied first, so "stale" is gone.
  mol->LoadSDFField(lines, std::vector<std::string>{"ACTIVITY"}, table);
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.Find("stale"), nullptr);
  mol->LoadSDFField(lines, std::string("class"), table);
  EXPECT_EQ(*table.Find("class"), "high");

  // An empty name list gives an empty table, and a repeated name throws Failure.
  EXPECT_EQ(mol->LoadSDFField(lines, "").Count(), 0u);
  EXPECT_THROW(mol->LoadSDFField(lines, "ACTIVITY;ACTIVITY"), Failure);

  // A header on the record's first line does not count; one on its last
  // line has no value.
  const TStringList first = WithLine(lines, 0, ">  <NAME>");
  EXPECT_EQ(mol->LoadSDFField(first, "NAME").Count(), 0u);
  TStringList last = lines;
  last.push_back(">  <END>");
  EXPECT_THROW(mol->LoadSDFField(last, "END"), ListIndexError);

  // The combined reader also loads the structure, as the atom count of 3 shows.
  const TStringHash both = mol->LoadSDFTStringList(lines, "ACTIVITY");
  EXPECT_EQ(mol->ReadPNX(), 3);
  EXPECT_EQ(*both.Find("ACTIVITY"), "7.5");
}

TEST(BaseSdfSGroups, GroupsWithAKeywordBecomeItems) {
  TStringList lines = Chain3();
  lines.pop_back();  // "M  END" goes after the S-group lines
  // Group 1 lists two atoms, 3 and 1, with the keyword dyncharge and the value c+1; group 2 names
  // a type that is not a keyword and is dropped.
  lines.insert(lines.end(),
               {"M  SAL   1  2   3   1", "M  SDT   1 dyncharge", "M  SED   1 c+1",
                "M  SAL   2  1   2", "M  SDT   2 notakeyword", "M  SED   2 r+1", "M  END"});
  auto mol = std::make_unique<TMoleculeBase>();
  const TSGroupList items = mol->LoadSDFSGroup(lines);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].ETYPE, EDynWrd::dyncharge);
  EXPECT_EQ(items[0].ASIZE, 2);
  // ALIST counts from 1, in the order of the SAL line.
  EXPECT_EQ(items[0].ALIST[1], 3);
  EXPECT_EQ(items[0].ALIST[2], 1);
  EXPECT_EQ(items[0].AWORD, "c+1");

  // The list starts with one empty item and still holds one after the call, so the call replaces
  // the contents rather than appending.
  TSGroupList out = {RSAL{}};
  mol->LoadSDFSGroup(lines, out);
  EXPECT_EQ(out.size(), 1u);
}

TEST(BaseSdfSGroups, AGroupWithoutKeywordLineIsNotTheOneBefore) {
  // Group 2 has an SED line but no SDT line; the test expects it not to take group 1's keyword, so
  // only group 1, with atom 2, remains.
  TStringList lines = {"name",
                       "",
                       "",
                       "  0  0",
                       "M  SAL   1  1   2",
                       "M  SDT   1 dyncharge",
                       "M  SED   1 c+1",
                       "M  SAL   2  1   3",
                       "M  SED   2 c-1",
                       "M  END"};
  auto mol = std::make_unique<TMoleculeBase>();
  const TSGroupList items = mol->LoadSDFSGroup(lines);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].ALIST[1], 2);

  // No marker at all, or one on the record's very last line only.
  EXPECT_TRUE(mol->LoadSDFSGroup(Chain3()).empty());
  EXPECT_TRUE(mol->LoadSDFSGroup({"a", "M  SDT   1 dyncharge"}).empty());
}
