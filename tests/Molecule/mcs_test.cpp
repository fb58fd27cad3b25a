// Common substructure by cliques: compatibility graphs, the clique search, the
// answers on sample pairs and the SDF record of a result. Expected numbers come
// from tests/Molecule/make_mcs_expected.py (networkx), committed in
// tests/data/graph/mcs_expected.txt.
#include "mcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "mcs/localclique.h"
#include "mcs/mcsinternal.h"
#include "mcs_pairs.h"
#include "moleculegraphic.h"
#include "moltest_support.h"
#include "numtext.h"
#include "textfiles.h"

using namespace suite;
using moltest::AtomLine;
using moltest::BondLine;
using moltest::FailureText;
using moltest::Record;

namespace {

const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

std::unique_ptr<TMoleculeBase> Molecule(const TStringList& lines) {
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(lines);
  return mol;
}

// Atoms given by symbol only, at the origin.
std::vector<std::string> Atoms(const std::vector<std::string>& symbols) {
  std::vector<std::string> lines;
  for (const std::string& s : symbols) lines.push_back(AtomLine("0.0000", "0.0000", "0.0000", s));
  return lines;
}

const std::vector<TStringList>& Bzr() {
  static const std::vector<TStringList> records =
      moltest::SplitRecords(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
  return records;
}

// The record with the bond between atoms a and b given reacting
// centre 4; a = 0 leaves the record as it is.
TStringList WithDynamicBond(TStringList lines, int a, int b) {
  if (!moltest::MakeDynamic(lines, a, b)) ADD_FAILURE() << "no bond " << a << "-" << b;
  return lines;
}

std::unique_ptr<TMoleculeBase> BzrMolecule(int record, int a = 0, int b = 0) {
  return Molecule(WithDynamicBond(Bzr().at(record - 1), a, b));
}

// The 40-atom ladder fixture with its bond 1-2 made dynamic.
std::unique_ptr<TMoleculeBase> LadderWithChange() {
  const TStringList record =
      moltest::SplitRecords(std::string(SUITE_TEST_DATA) + "/graph/mcs_ladder40.sdf").at(0);
  return Molecule(WithDynamicBond(record, 1, 2));
}

TNODEINFO Junk() {
  TNODEINFO junk;
  junk.fill(777);
  return junk;
}

std::vector<NODE> Prefix(const TNODEINFO& a, size_t size) {
  return std::vector<NODE>(a.begin() + 1, a.begin() + 1 + size);
}

int EdgeCount(const AAoB& graph) {
  int count = 0;
  for (size_t p = 0; p < graph.Size(); ++p) count += CountOn(graph[p]);
  return count / 2;
}

// One line of the expected-answers file: leading words, then "key values..." runs.
struct ExpectedLine {
  std::vector<int> head;
  std::map<std::string, std::vector<int>> values;
};

std::vector<ExpectedLine> Expected(const std::string& kind) {
  std::vector<ExpectedLine> lines;
  for (const std::string& text :
       ReadLines(std::string(SUITE_TEST_DATA) + "/graph/mcs_expected.txt")) {
    if (text.rfind(kind + " ", 0) != 0) continue;
    ExpectedLine line;
    std::string key;
    size_t pos = kind.size() + 1;
    while (pos < text.size()) {
      const size_t end = std::min(text.find(' ', pos), text.size());
      const std::string word = text.substr(pos, end - pos);
      pos = end + 1;
      int32_t value = 0;
      if (!TryParseInt(word, value)) {
        key = word;
        line.values[key];
      } else if (key.empty()) {
        line.head.push_back(value);
      } else {
        line.values[key].push_back(value);
      }
    }
    lines.push_back(line);
  }
  EXPECT_FALSE(lines.empty()) << kind;
  return lines;
}

// Edges i < j in row order with probability permille/1000, then dynamic
// edges among them with dyn_permille/1000 (dyn_permille < 0: all edges).
void RandomGraphs(uint64_t seed, int n, int permille, int dyn_permille, AAoB& graph, AAoB& dyn) {
  moltest::SplitMix64 rng(seed);
  graph = AAoB(n + 1);
  dyn = AAoB(n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (static_cast<int>(rng.Next() % 1000) < permille) {
        graph.Set(i, j, true);
        graph.Set(j, i, true);
      }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (graph[i][j] && (dyn_permille < 0 || static_cast<int>(rng.Next() % 1000) < dyn_permille)) {
        dyn.Set(i, j, true);
        dyn.Set(j, i, true);
      }
}

bool IsClique(const AAoB& graph, const std::vector<NODE>& members) {
  for (size_t a = 0; a < members.size(); ++a)
    for (size_t b = a + 1; b < members.size(); ++b)
      if (!graph[members[a]][members[b]]) return false;
  return true;
}

std::string TempPath(const std::string& name) { return testing::TempDir() + name; }

std::string WrittenRecord(const TMoleculeBase& mol, const std::vector<NODE>& first) {
  TNODEINFO atoms = Junk();
  for (size_t k = 0; k < first.size(); ++k) atoms[k + 1] = first[k];
  const std::string path = TempPath("mcs_record.sdf");
  LineWriter writer(path);
  ResultInSDF(mol, atoms, static_cast<NODE>(first.size()), writer);
  writer.Close();
  return ReadWholeFile(path);
}

}  // namespace

TEST(BitRows, CountAndMatrixStartClear) {
  TBits bits(130);
  EXPECT_EQ(CountOn(bits), 0);
  for (size_t i : {0, 63, 64, 129}) bits.Set(i);
  bits.Set(63, false);
  EXPECT_EQ(CountOn(bits), 3);
  EXPECT_TRUE(bits[129]);
  EXPECT_FALSE(bits[130]);  // outside the set reads as clear
  EXPECT_EQ(FailureText([&] { bits.Set(130); }).rfind(kPrefix, 0), 0u);
  EXPECT_EQ(CountOn(TBits()), 0);

  const AAoB graph(5);  // vertices 1..4
  ASSERT_EQ(graph.Size(), 5u);
  for (size_t p = 0; p < 5; ++p) {
    EXPECT_EQ(graph[p].Size(), 5u);
    EXPECT_EQ(CountOn(graph[p]), 0);
  }
}

TEST(CommonSubstructure, NoSharedSymbolLeavesTheArraysUntouched) {
  const auto mol1 = Molecule(Record("a", Atoms({"C", "C"}), {BondLine(1, 2, 1)}));
  const auto mol2 = Molecule(Record("b", Atoms({"N", "O"}), {BondLine(1, 2, 1)}));
  for (bool use_dist : {false, true}) {
    TNODEINFO first = Junk(), second = Junk();
    EXPECT_EQ(MCS(*mol1, *mol2, use_dist, first, second), 0);
    EXPECT_EQ(first, Junk());
    EXPECT_EQ(second, Junk());
  }
}

TEST(CommonSubstructure, OrdinaryMoleculesGiveTheFirstCompatiblePair) {
  // O-C-C against C-C-N: no reaction-change bond, so no clique is accepted.
  const auto mol1 =
      Molecule(Record("a", Atoms({"O", "C", "C"}), {BondLine(1, 2, 1), BondLine(2, 3, 1)}));
  const auto mol2 =
      Molecule(Record("b", Atoms({"C", "C", "N"}), {BondLine(1, 2, 1), BondLine(2, 3, 1)}));
  for (bool use_dist : {false, true}) {
    TNODEINFO first = Junk(), second = Junk();
    EXPECT_EQ(MCS(*mol1, *mol2, use_dist, first, second), 1);
    EXPECT_EQ(first[1], 2);
    EXPECT_EQ(second[1], 1);
    EXPECT_EQ(first[2], 777);  // only the answer is written
  }
}

TEST(CommonSubstructure, SharedDynamicBondIsMatched) {
  // C1-C2 changes in the first molecule, C2-C3 in the second; O-C is plain in
  // both. The whole of each matches, the first molecule's atoms 1, 2, 3 to 3, 2, 1.
  const auto mol1 =
      Molecule(Record("a", Atoms({"C", "C", "O"}), {BondLine(1, 2, 1, 0, 4), BondLine(2, 3, 1)}));
  const auto mol2 =
      Molecule(Record("b", Atoms({"O", "C", "C"}), {BondLine(1, 2, 1), BondLine(2, 3, 1, 0, 4)}));
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*mol1, *mol2, true, dyn, compat, index1, index2);
  // Vertices: (1,2) (1,3) (2,2) (2,3) (3,1).
  EXPECT_EQ(index1, (TVertexList{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(index2, (TVertexList{0, 2, 3, 2, 3, 1}));
  EXPECT_EQ(EdgeCount(dyn), 2);  // (1,2)-(2,3) and (1,3)-(2,2)
  EXPECT_TRUE(dyn[2][3]);
  EXPECT_TRUE(dyn[1][4]);
  for (bool use_dist : {false, true}) {
    TNODEINFO first = Junk(), second = Junk();
    ASSERT_EQ(MCS(*mol1, *mol2, use_dist, first, second), 3);
    EXPECT_EQ(Prefix(first, 3), (std::vector<NODE>{1, 2, 3}));
    EXPECT_EQ(Prefix(second, 3), (std::vector<NODE>{3, 2, 1}));
  }
}

TEST(CompatibilityGraph, DistanceTestOnALargeRing) {
  // Rings of 44 carbons: atoms more than 20 bonds apart count as equally far.
  std::vector<std::string> bonds;
  for (int i = 1; i <= 44; ++i) bonds.push_back(BondLine(i, i % 44 + 1, 1));
  const auto ring = Molecule(Record("ring", Atoms(std::vector<std::string>(44, "C")), bonds));
  AAoB dyn, with_dist, without_dist;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*ring, *ring, false, dyn, without_dist, index1, index2);
  MakeCompatibilityGraph(*ring, *ring, true, dyn, with_dist, index1, index2);
  ASSERT_EQ(index1.size(), 44u * 44u + 1);
  auto vertex = [](int a, int b) { return (a - 1) * 44 + b; };
  struct Case {
    int a1, b1, a2, b2;
    bool compatible;
  } cases[] = {
      {1, 1, 23, 23, true},   // 22 bonds apart on both sides
      {1, 1, 23, 24, true},   // 22 and 21: both beyond the ceiling
      {1, 1, 21, 21, true},   // 20 and 20
      {1, 1, 21, 22, false},  // 20 against 21
      {1, 1, 3, 4, false},    // 2 against 3
      {1, 1, 2, 2, true},     // bonded on both sides
      {1, 1, 2, 3, false},    // bonded on one side only
      {1, 1, 1, 2, false},    // one atom twice
  };
  for (const Case& c : cases) {
    const int p = vertex(c.a1, c.b1), q = vertex(c.a2, c.b2);
    EXPECT_EQ(with_dist[p][q], c.compatible) << c.a2 << "," << c.b2;
    EXPECT_EQ(with_dist[q][p], c.compatible) << c.a2 << "," << c.b2;
  }
  // Without the distance test only bonding decides.
  EXPECT_TRUE(without_dist[vertex(1, 1)][vertex(3, 4)]);
  EXPECT_EQ(CountOn(with_dist[0]), 0);
}

TEST(CompatibilityGraph, SampleMoleculesMatchTheIndependentCount) {
  for (const ExpectedLine& line : Expected("pair")) {
    const std::vector<int>& h = line.head;  // R1 R2 A1 B1 A2 B2 DIST
    SCOPED_TRACE(IntToStr(h[0]) + "/" + IntToStr(h[1]) + " dist " + IntToStr(h[6]));
    const auto mol1 = BzrMolecule(h[0], h[2], h[3]);
    const auto mol2 = BzrMolecule(h[1], h[4], h[5]);
    AAoB dyn, compat;
    TVertexList index1, index2;
    MakeCompatibilityGraph(*mol1, *mol2, h[6] == 1, dyn, compat, index1, index2);
    EXPECT_EQ(static_cast<int>(index1.size()) - 1, line.values.at("vertices")[0]);
    EXPECT_EQ(CalcCompatibilityGraphSize(*mol1, *mol2), line.values.at("vertices")[0]);
    EXPECT_EQ(EdgeCount(compat), line.values.at("compat")[0]);
    EXPECT_EQ(EdgeCount(dyn), line.values.at("dyn")[0]);

    TNODEINFO first = Junk(), second = Junk();
    const size_t size = line.values.at("size")[0];
    ASSERT_EQ(MCS(*mol1, *mol2, h[6] == 1, first, second), size);
    const std::vector<int>& f = line.values.at("first");
    const std::vector<int>& s = line.values.at("second");
    EXPECT_EQ(Prefix(first, size), std::vector<NODE>(f.begin(), f.end()));
    EXPECT_EQ(Prefix(second, size), std::vector<NODE>(s.begin(), s.end()));
  }
}

TEST(CommonSubstructure, DiazepamAndDelorazepam) {
  // As read: no reaction-change bond, so the answer comes without a search
  // (a budget of no node at all is enough).
  const auto diazepam = BzrMolecule(12), delorazepam = BzrMolecule(8);
  ASSERT_EQ(diazepam->MolName(), "Diazepam");
  ASSERT_EQ(delorazepam->MolName(), "Delorazepam");
  for (bool use_dist : {false, true}) {
    AAoB dyn, compat;
    TVertexList index1, index2;
    MakeCompatibilityGraph(*diazepam, *delorazepam, use_dist, dyn, compat, index1, index2);
    EXPECT_EQ(index1.size(), 248u);
    EXPECT_EQ(EdgeCount(dyn), 0);
    TNODEINFO first = Junk(), second = Junk();
    NODE size = 0;
    EXPECT_TRUE(MCS(*diazepam, *delorazepam, use_dist, first, second, 0, size));
    EXPECT_EQ(size, 1);
    EXPECT_EQ(first[1], 1);
    EXPECT_EQ(second[1], 1);
  }

  // The carbonyl bond as a reaction change in both (code 15).
  const auto dia = BzrMolecule(12, 8, 18), delo = BzrMolecule(8, 8, 19);
  ASSERT_EQ(dia->FindBond(8, 18)->B, 15);
  TNODEINFO first = Junk(), second = Junk();
  ASSERT_EQ(MCS(*dia, *delo, true, first, second), 19);
  // All but the N-methyl carbon 19 of Diazepam and the phenyl chlorine 18 of
  // Delorazepam.
  EXPECT_EQ(Prefix(first, 19),
            (std::vector<NODE>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
  EXPECT_EQ(Prefix(second, 19),
            (std::vector<NODE>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20}));
  EXPECT_EQ(first[20], 777);
}

TEST(CommonSubstructure, ResultRecordOfDiazepamAndDelorazepam) {
  const auto dia = BzrMolecule(12, 8, 18), delo = BzrMolecule(8, 8, 19);
  TNODEINFO first = Junk(), second = Junk();
  ASSERT_EQ(MCS(*dia, *delo, true, first, second), 19);
  const std::string text = WrittenRecord(*dia, Prefix(first, 19));
  EXPECT_EQ(text, ReadWholeFile(std::string(SUITE_TEST_DATA) + "/graph/mcs_result_12_8.sdf"));

  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 4u + 19 + 21 + 3);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  MaxCommonSubstructure");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], " 19 21  0  0  0  0            999 V2000");
  EXPECT_EQ(lines[4], "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  1  0  0");
  EXPECT_EQ(lines[22], "    0.0000    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0 20  0  0");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  8 18 82  0  0  0  4"), lines.end());
  EXPECT_EQ(lines[44], "M  END");
  EXPECT_EQ(lines[45], "");
  EXPECT_EQ(lines[46], "$$$$");
  EXPECT_EQ(text.find('\r'), std::string::npos);

  // Read back with the record reader: the plain bonds keep their codes, the
  // two-digit type of the reaction change is not one it knows.
  TMoleculeGraphic back;
  back.LoadSDF(TStringList(lines.begin(), lines.end() - 1));
  ASSERT_EQ(back.ReadPNX(), 19);
  ASSERT_EQ(back.ReadPM(), 42);
  for (NODE i = 1; i <= 19; ++i)
    for (NODE j = 1; j <= 19; ++j) {
      const PRBond original = dia->FindBond(first[i], first[j]);
      const PRBond read = back.FindBond(i, j);
      ASSERT_EQ(original == nullptr, read == nullptr) << i << "-" << j;
      if (read != nullptr) {
        EXPECT_EQ(read->B, original->B == 15 ? 98 : original->B) << i << "-" << j;
      }
    }
}

TEST(ResultRecord, BondTypesAndCentres) {
  // Codes 14 (type 1, centre 4), 22 (type 2, centre 8) and 2.
  const auto mol =
      Molecule(Record("m", Atoms({"C", "N", "O", "Cl"}),
                      {BondLine(1, 2, 1, 0, 4), BondLine(2, 3, 2, 0, 8), BondLine(3, 4, 2)}));
  ASSERT_EQ(mol->FindBond(1, 2)->B, 14);
  ASSERT_EQ(mol->FindBond(2, 3)->B, 22);
  const std::string atom = "    0.0000    0.0000    0.0000 ";
  EXPECT_EQ(WrittenRecord(*mol, {1, 2, 3, 4}),
            "\n  MaxCommonSubstructure\n\n"
            "  4  3  0  0  0  0            999 V2000\n" +
                atom + "C   0  0  0  0  0  0  0  0  0  1  0  0\n" + atom +
                "N   0  0  0  0  0  0  0  0  0  2  0  0\n" + atom +
                "O   0  0  0  0  0  0  0  0  0  3  0  0\n" + atom +
                "Cl  0  0  0  0  0  0  0  0  0  4  0  0\n"
                "  1  2 81  0  0  0  4\n"
                "  2  3 12  0  0  0  8\n"
                "  3  4  2  0  0  0  0\n"
                "M  END\n\n$$$$\n");
  // Atoms in the order given, bonds by position; one atom gives no bond line.
  EXPECT_EQ(WrittenRecord(*mol, {4, 3}),
            "\n  MaxCommonSubstructure\n\n"
            "  2  1  0  0  0  0            999 V2000\n" +
                atom + "Cl  0  0  0  0  0  0  0  0  0  4  0  0\n" + atom +
                "O   0  0  0  0  0  0  0  0  0  3  0  0\n"
                "  1  2  2  0  0  0  0\n"
                "M  END\n\n$$$$\n");
  EXPECT_EQ(WrittenRecord(*mol, {2}),
            "\n  MaxCommonSubstructure\n\n"
            "  1  0  0  0  0  0            999 V2000\n" +
                atom + "N   0  0  0  0  0  0  0  0  0  2  0  0\nM  END\n\n$$$$\n");

  // A bad atom number writes nothing.
  const std::string path = TempPath("mcs_bad.sdf");
  {
    LineWriter writer(path);
    writer.Line("before");
    TNODEINFO first = Junk();
    first[1] = 1;
    EXPECT_NE(FailureText([&] { ResultInSDF(*mol, first, 2, writer); }), "(no error)");
    writer.Close();
  }
  EXPECT_EQ(ReadWholeFile(path), "before\n");
}

TEST(CliqueSearch, CliqueNumbersOfRandomGraphs) {
  for (const ExpectedLine& line : Expected("random")) {
    const std::vector<int>& h = line.head;  // SEED N PERMILLE DYN
    SCOPED_TRACE("seed " + IntToStr(h[0]));
    AAoB graph, dyn;
    RandomGraphs(h[0], h[1], h[2], h[3], graph, dyn);
    const AAoB& dynamic = h[3] < 0 ? graph : dyn;
    TVertexList clique(h[1] + 1, 777);
    const NODE size = SearchClique(graph, dynamic, h[1], clique);
    EXPECT_EQ(size, line.values.at("size")[0]);
    const auto expected = line.values.find("clique");
    if (expected != line.values.end()) {
      EXPECT_EQ(TVertexList(clique.begin() + 1, clique.begin() + 1 + size),
                TVertexList(expected->second.begin(), expected->second.end()));
    } else if (size == 1) {
      EXPECT_EQ(clique, TVertexList(h[1] + 1, 777));
    } else {
      EXPECT_TRUE(IsClique(graph, TVertexList(clique.begin() + 1, clique.begin() + 1 + size)));
    }
  }
}

TEST(CliqueSearch, TheLocalSearchCopiesItsSubgraphInSmallestLastOrder) {
  // The exact search inside a set works on a copy of the set's subgraph with
  // its members in smallest-last order (a member of least degree among those
  // left taken out first, the lowest such one on a tie, and placed last). The
  // copy visits each row's neighbours or its non-neighbours, whichever are
  // fewer, so sparse and dense graphs, and one near half, take both ways; a
  // vertex joined to itself must not count. The copy must hold the cells of
  // the graph and nothing past its last member, and the search the largest
  // clique.
  for (const int permille : {120, 500, 880, 990}) {
    SCOPED_TRACE("permille " + IntToStr(permille));
    const int n = 120;
    AAoB graph, dyn;
    RandomGraphs(permille * 31 + 7, n, permille, 0, graph, dyn);
    for (int v = 1; v <= n; v += 7) graph.Set(v, v, true);
    moltest::SplitMix64 rng(permille);
    std::vector<uint64_t> set(graph[0].WordCount(), 0);
    std::vector<NODE> members;
    for (NODE v = 1; v <= n; ++v)
      if (rng.Next() % 4 != 0) {
        set[v / 64] |= uint64_t{1} << (v % 64);
        members.push_back(v);
      }
    ASSERT_GT(members.size() % 64, 0u);
    // Smallest-last as written down, cell by cell.
    const size_t m = members.size();
    std::vector<int> degree(m, 0);
    for (size_t i = 0; i < m; ++i)
      for (size_t j = 0; j < m; ++j) degree[i] += i != j && graph[members[i]][members[j]];
    std::vector<bool> left(m, true);
    std::vector<NODE> want(m, 0);
    for (size_t slot = m; slot-- > 0;) {
      size_t pick = m;
      for (size_t i = 0; i < m; ++i)
        if (left[i] && (pick == m || degree[i] < degree[pick])) pick = i;
      left[pick] = false;
      want[slot] = members[pick];
      for (size_t i = 0; i < m; ++i) degree[i] -= left[i] && graph[members[pick]][members[i]];
    }

    uint64_t used = 0;
    mcs_detail::Meter meter{kCliqueSearchBudget, used, mcs_detail::kTwoStepWorkPerUnit};
    mcs_detail::LocalCliqueSearch local(graph, nullptr, meter);
    std::vector<NODE> found;
    ASSERT_TRUE(local.Search(set, 0, static_cast<NODE>(m), found));
    ASSERT_EQ(local.Order(), want);
    for (size_t a = 0; a < m; ++a)
      for (size_t b = 0; b < (m + 63) / 64 * 64; ++b)
        ASSERT_EQ(local.Joined(a, b), b < m && a != b && graph[want[a]][want[b]])
            << a << ", " << b;
    EXPECT_TRUE(IsClique(graph, found));
    // The whole search finds no larger one among the members.
    AAoB induced(n + 1);
    for (NODE p : members)
      for (NODE q : members)
        if (p != q && graph[p][q]) induced.Set(p, q, true);
    TVertexList clique(n + 1, 0);
    EXPECT_EQ(found.size(), static_cast<size_t>(SearchClique(induced, induced, n, clique)));

    // A budget that runs out anywhere in the copy (a few dozen units here) or
    // early in the search stops the search there, within the budget, with a
    // clique it met or none: nothing is searched on a copy left half made.
    for (uint64_t budget = 0; budget < std::min<uint64_t>(used, 400); ++budget) {
      uint64_t short_used = 0;
      mcs_detail::Meter short_meter{budget, short_used, mcs_detail::kTwoStepWorkPerUnit};
      mcs_detail::LocalCliqueSearch short_of(graph, nullptr, short_meter);
      std::vector<NODE> met;
      ASSERT_FALSE(short_of.Search(set, 0, static_cast<NODE>(m), met)) << budget;
      ASSERT_LE(short_used, budget);
      ASSERT_TRUE(IsClique(graph, met)) << budget;
    }
  }
}

TEST(CliqueSearch, OneBranchAndItsBudget) {
  // K4 on 1..4 with a fifth vertex joined to 1 only; dynamic edge 3-4.
  AAoB graph(6), dyn(6);
  for (int p = 1; p <= 4; ++p)
    for (int q = p + 1; q <= 4; ++q) {
      graph.Set(p, q, true);
      graph.Set(q, p, true);
    }
  graph.Set(1, 5, true);
  graph.Set(5, 1, true);
  dyn.Set(3, 4, true);
  dyn.Set(4, 3, true);

  TVertexList max_clique(6, 777);
  NODE max_size = 1;
  uint64_t nodes = 0;
  EXPECT_TRUE(RecursiveSearchClique(graph, dyn, false, {0, 1}, 1, {0, 2, 3, 4, 5}, 4, max_clique,
                                    max_size, 100, nodes));
  EXPECT_EQ(max_size, 4);
  EXPECT_EQ(max_clique, (TVertexList{777, 1, 2, 3, 4, 777}));
  EXPECT_GT(nodes, 1u);

  // A branch whose clique already holds the dynamic edge.
  max_size = 1;
  nodes = 0;
  EXPECT_TRUE(RecursiveSearchClique(graph, dyn, true, {0, 3, 4}, 2, {0}, 0, max_clique, max_size,
                                    100, nodes));
  EXPECT_EQ(max_size, 2);
  EXPECT_EQ(nodes, 1u);
  // The clique decides, not the flag.
  max_size = 1;
  EXPECT_TRUE(RecursiveSearchClique(graph, dyn, false, {0, 4, 3}, 2, {0}, 0, max_clique, max_size,
                                    100, nodes));
  EXPECT_EQ(max_size, 2);
  EXPECT_EQ(max_clique[1], 4);
  max_size = 1;
  EXPECT_TRUE(RecursiveSearchClique(graph, dyn, true, {0, 1, 5}, 2, {0}, 0, max_clique, max_size,
                                    100, nodes));
  EXPECT_EQ(max_size, 1);

  // The budget counts this call too.
  nodes = 0;
  max_size = 1;
  EXPECT_FALSE(RecursiveSearchClique(graph, dyn, false, {0, 1}, 1, {0, 2, 3, 4}, 3, max_clique,
                                     max_size, 1, nodes));
  EXPECT_EQ(nodes, 1u);

  // Candidates out of order or outside the graph are refused.
  EXPECT_EQ(FailureText([&] {
              RecursiveSearchClique(graph, dyn, false, {0, 1}, 1, {0, 3, 2}, 2, max_clique,
                                    max_size, 100, nodes);
            }),
            kPrefix + "RecursiveSearchClique: liste de sommets invalide");
  EXPECT_EQ(FailureText([&] {
              RecursiveSearchClique(graph, dyn, false, {0, 1}, 1, {0, 6}, 1, max_clique, max_size,
                                    100, nodes);
            }),
            kPrefix + "RecursiveSearchClique: liste de sommets invalide");
  // A graph smaller than the vertex count.
  EXPECT_EQ(FailureText([&] { SearchClique(graph, dyn, 6, max_clique); }),
            kPrefix + "SearchClique: graphes de tailles incompatibles");
  // Without a dynamic edge the answer is 1, found without a search.
  EXPECT_TRUE(SearchClique(graph, AAoB(6), 5, max_clique, 0, max_size, nodes));
  EXPECT_EQ(max_size, 1);
  EXPECT_EQ(nodes, 0u);
}

TEST(CommonSubstructure, BudgetRunsOut) {
  const auto dia = BzrMolecule(12, 8, 18), delo = BzrMolecule(8, 8, 19);
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*dia, *delo, true, dyn, compat, index1, index2);
  TVertexList clique(index1.size(), 0);
  NODE size = 0;
  uint64_t needed = 0;
  ASSERT_TRUE(SearchClique(compat, dyn, index1.size() - 1, clique, 1000000000, size, needed));
  ASSERT_EQ(size, 19);
  ASSERT_GT(needed, 10u);

  TNODEINFO first = Junk(), second = Junk();
  EXPECT_TRUE(MCS(*dia, *delo, true, first, second, needed, size));
  EXPECT_EQ(size, 19);

  const uint64_t budget = needed - 1;
  first = Junk();
  EXPECT_EQ(FailureText([&] { MCS(*dia, *delo, true, first, second, budget); }),
            kPrefix + "MCS: recherche interrompue apres " + IntToStr(budget) + " noeuds");
  EXPECT_EQ(first, Junk());
  EXPECT_EQ(FailureText([&] { SearchClique(compat, dyn, index1.size() - 1, clique, budget); }),
            kPrefix + "MCS: recherche interrompue apres " + IntToStr(budget) + " noeuds");

  for (uint64_t small : {budget, needed / 2, uint64_t{3}}) {
    first = Junk();
    second = Junk();
    EXPECT_FALSE(MCS(*dia, *delo, true, first, second, small, size));
    ASSERT_GE(size, 1);
    ASSERT_LE(size, 19);
    // The pairs found so far are vertices of the compatibility graph that
    // form a clique of it.
    std::vector<NODE> vertices;
    for (NODE k = 1; k <= size; ++k) {
      NODE v = 1;
      while (v < index1.size() && (index1[v] != first[k] || index2[v] != second[k])) ++v;
      ASSERT_LT(v, index1.size());
      vertices.push_back(v);
    }
    EXPECT_TRUE(IsClique(compat, vertices));
  }
}

TEST(CommonSubstructure, TooLargeACompatibilityGraphIsRefused) {
  // 150 carbons on each side: 22 500 pairs.
  const auto big = Molecule(Record("big", Atoms(std::vector<std::string>(150, "C")), {}));
  EXPECT_EQ(CalcCompatibilityGraphSize(*big, *big), 22500);
  TNODEINFO first = Junk(), second = Junk();
  EXPECT_EQ(FailureText([&] { MCS(*big, *big, false, first, second); }),
            kPrefix + "MCS: graphe de compatibilite trop grand");
  EXPECT_EQ(first, Junk());
}

TEST(CommonSubstructure, FortyAtomsAgainstThemselves) {
  // More than 1000 compatibility vertices.
  const ExpectedLine line = Expected("ladder").at(0);
  const auto mol = LadderWithChange();
  ASSERT_EQ(mol->ReadPNX(), 40);
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*mol, *mol, true, dyn, compat, index1, index2);
  EXPECT_EQ(static_cast<int>(index1.size()) - 1, line.values.at("vertices")[0]);
  EXPECT_GT(index1.size(), 1001u);
  EXPECT_EQ(EdgeCount(compat), line.values.at("compat")[0]);
  EXPECT_EQ(EdgeCount(dyn), line.values.at("dyn")[0]);
  TNODEINFO first = Junk(), second = Junk();
  const size_t size = line.values.at("size")[0];
  ASSERT_EQ(MCS(*mol, *mol, true, first, second), size);
  const std::vector<int>& f = line.values.at("first");
  const std::vector<int>& s = line.values.at("second");
  EXPECT_EQ(Prefix(first, size), std::vector<NODE>(f.begin(), f.end()));
  EXPECT_EQ(Prefix(second, size), std::vector<NODE>(s.begin(), s.end()));
}

namespace {

// n vertices in blocks of `block` consecutive vertices, each block a clique,
// with edges between blocks at permille/1000 and dynamic edges at
// dyn_permille/1000: many cliques of the largest size, so that which one is
// met first decides the answer.
void BlockGraphs(uint64_t seed, int n, int block, int permille, int dyn_permille, AAoB& graph,
                 AAoB& dyn) {
  moltest::SplitMix64 rng(seed);
  graph = AAoB(n + 1);
  dyn = AAoB(n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if ((i - 1) / block == (j - 1) / block || rng.Below(1000) < permille) {
        graph.Set(i, j, true);
        graph.Set(j, i, true);
        if (rng.Below(1000) < dyn_permille) {
          dyn.Set(i, j, true);
          dyn.Set(j, i, true);
        }
      }
}

struct SearchResult {
  bool complete;
  NODE size;
  TVertexList clique;  // all of MaxClique, so that untouched entries count too
  uint64_t nodes;
};

using CliqueSearchFn = bool (*)(const AAoB&, const AAoB&, NODE, TVertexList&, uint64_t, NODE&,
                                uint64_t&);

SearchResult Run(CliqueSearchFn search, const AAoB& graph, const AAoB& dyn, NODE n,
                 uint64_t budget) {
  SearchResult r{false, 0, TVertexList(n + 1, 777), 0};
  r.complete = search(graph, dyn, n, r.clique, budget, r.size, r.nodes);
  return r;
}

SearchResult Sized(const AAoB& graph, const AAoB& dyn, NODE n, uint64_t budget) {
  return Run(SearchClique, graph, dyn, n, budget);
}

SearchResult InOrder(const AAoB& graph, const AAoB& dyn, NODE n, uint64_t budget) {
  return Run(SearchCliqueInOrder, graph, dyn, n, budget);
}

// The two-step search of SearchClique on its own, on the whole budget.
SearchResult TwoStepAlone(const AAoB& graph, const AAoB& dyn, NODE n, uint64_t budget) {
  TCliqueSearchOptions alone;
  alone.Guard = false;
  SearchResult r{false, 0, TVertexList(n + 1, 777), 0};
  r.complete = SearchClique(graph, dyn, n, r.clique, budget, r.size, r.nodes, alone);
  return r;
}

}  // namespace

TEST(CliqueSearch, SizedSearchGivesTheAnswerOfTheSearchInVertexOrder) {
  // Sparse to dense graphs with no, few, many or all edges dynamic, and block
  // graphs with many largest cliques.
  struct Case {
    bool blocks;
    int n, block, permille, dyn;  // dyn < 0: every edge dynamic
  } cases[] = {
      {false, 14, 0, 300, 150}, {false, 20, 0, 500, 100}, {false, 30, 0, 700, 40},
      {false, 40, 0, 600, -1},  {false, 60, 0, 300, 20},  {false, 60, 0, 500, 3},
      {false, 80, 0, 400, 0},   {false, 90, 0, 800, 2},   {false, 120, 0, 250, 30},
      {true, 40, 4, 100, 30},   {true, 60, 5, 150, 10},   {true, 90, 6, 80, 5},
      {true, 120, 8, 40, 200},  {true, 64, 8, 300, -1},
  };
  for (const Case& c : cases)
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE((c.blocks ? "blocks n " : "random n ") + IntToStr(c.n) + " permille " +
                   IntToStr(c.permille) + " dyn " + IntToStr(c.dyn) + " seed " + IntToStr(seed));
      AAoB graph, dyn;
      if (c.blocks)
        BlockGraphs(seed * 7919 + c.n, c.n, c.block, c.permille, c.dyn < 0 ? 1000 : c.dyn, graph,
                    dyn);
      else
        RandomGraphs(seed * 7919 + c.n, c.n, c.permille, c.dyn, graph, dyn);
      const AAoB& dynamic = c.dyn < 0 ? graph : dyn;
      const SearchResult plain = InOrder(graph, dynamic, c.n, 200000000);
      ASSERT_TRUE(plain.complete);
      const SearchResult sized = Sized(graph, dynamic, c.n, kCliqueSearchBudget);
      ASSERT_TRUE(sized.complete);
      EXPECT_EQ(sized.size, plain.size);
      EXPECT_EQ(sized.clique, plain.clique);
    }
}

TEST(CommonSubstructure, SeededSamplePairsGiveTheAnswerOfTheSearchInVertexOrder) {
  // The benchmark's first pairs of sample records, each with a bond of one kind
  // made a reaction change on both sides, with and without the distance test.
  for (const moltest::DynamicPair& p : moltest::SeededPairs(Bzr(), 16, 20240601))
    for (bool use_dist : {true, false}) {
      SCOPED_TRACE(IntToStr(p.r1) + "/" + IntToStr(p.r2) + " dist " + IntToStr(use_dist));
      const auto mol1 = BzrMolecule(p.r1, p.a1, p.b1), mol2 = BzrMolecule(p.r2, p.a2, p.b2);
      AAoB dyn, compat;
      TVertexList index1, index2;
      MakeCompatibilityGraph(*mol1, *mol2, use_dist, dyn, compat, index1, index2);
      const NODE n = static_cast<NODE>(index1.size() - 1);
      // Where the plain search needs more, it is not waited for.
      const SearchResult plain = InOrder(compat, dyn, n, 300000);
      const SearchResult sized = Sized(compat, dyn, n, kCliqueSearchBudget);
      ASSERT_TRUE(sized.complete);
      if (!plain.complete) continue;
      EXPECT_EQ(sized.size, plain.size);
      EXPECT_EQ(sized.clique, plain.clique);
    }
}

TEST(CommonSubstructure, FortyAtomsAgainstThemselvesWithoutTheDistanceTest) {
  // The largest common substructure is hard to prove here, yet the search in
  // vertex order finishes it quickly: the default budget must give its answer.
  const auto mol = LadderWithChange();
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*mol, *mol, false, dyn, compat, index1, index2);
  const NODE n = static_cast<NODE>(index1.size() - 1);
  const SearchResult plain = InOrder(compat, dyn, n, kCliqueSearchBudget);
  ASSERT_TRUE(plain.complete);
  ASSERT_EQ(plain.size, 40);

  TNODEINFO first = Junk(), second = Junk();
  ASSERT_EQ(MCS(*mol, *mol, false, first, second), 40);
  for (NODE k = 1; k <= 40; ++k) {
    EXPECT_EQ(first[k], index1[plain.clique[k]]) << k;
    EXPECT_EQ(second[k], index2[plain.clique[k]]) << k;
  }
}

TEST(CommonSubstructure, BudgetRunsOutOnAHardInput) {
  // The 40-atom fixture against itself without the distance test: the largest
  // common substructure holding the reaction change is hard to prove, and the
  // search in vertex order needs some thousand nodes of long candidate lists.
  const auto mol = LadderWithChange();
  const uint64_t budget = 3000;
  TNODEINFO first = Junk(), second = Junk();
  EXPECT_EQ(FailureText([&] { MCS(*mol, *mol, false, first, second, budget); }),
            kPrefix + "MCS: recherche interrompue apres 3000 noeuds");
  EXPECT_EQ(first, Junk());
  EXPECT_EQ(second, Junk());

  // Without raising: the largest accepted clique met so far, a common
  // substructure that holds the reaction change and more than its two atoms.
  NODE size = 0;
  EXPECT_FALSE(MCS(*mol, *mol, false, first, second, budget, size));
  ASSERT_GT(size, 2);
  bool holds_change = false;
  for (NODE a = 1; a <= size; ++a)
    for (NODE b = 1; b <= size; ++b) {
      ASSERT_TRUE(a == b || (first[a] != first[b] && second[a] != second[b]));
      const PRBond bond1 = mol->FindBond(first[a], first[b]);
      const PRBond bond2 = mol->FindBond(second[a], second[b]);
      ASSERT_EQ(bond1 == nullptr, bond2 == nullptr) << a << "-" << b;
      if (bond1 != nullptr) {
        EXPECT_EQ(bond1->B, bond2->B);
        holds_change = holds_change || bond1->B >= 14;
      }
    }
  EXPECT_TRUE(holds_change);

  // The two-step search on its own cannot finish this input either: it stops
  // within its budget, charged for its work, with an accepted clique.
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*mol, *mol, false, dyn, compat, index1, index2);
  const NODE n = static_cast<NODE>(index1.size() - 1);
  const uint64_t two_step_budget = 500000;
  TVertexList clique;
  NODE best = 0;
  uint64_t used = 0;
  TCliqueSearchOptions alone;
  alone.Index1 = &index1;
  alone.Index2 = &index2;
  alone.Guard = false;
  EXPECT_FALSE(SearchClique(compat, dyn, n, clique, two_step_budget, best, used, alone));
  EXPECT_LE(used, two_step_budget);
  EXPECT_GE(best, 2);
}

namespace {

// MCS on the pair within `budget`, First and Second included, against the
// search in vertex order on the same compatibility graph where that search
// finishes within `plain_budget` nodes; elsewhere against SearchClique
// without the atom lists (which the other tests hold to the search in vertex
// order), as only MCS hands the lists on. Returns whether the search in vertex
// order was the reference.
bool McsGivesTheAnswerOfTheSearchInVertexOrder(const TMoleculeBase& mol1, const TMoleculeBase& mol2,
                                               bool use_dist, uint64_t plain_budget,
                                               uint64_t budget = kCliqueSearchBudget) {
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(mol1, mol2, use_dist, dyn, compat, index1, index2);
  const NODE n = static_cast<NODE>(index1.size() - 1);
  SearchResult want = InOrder(compat, dyn, n, plain_budget);
  const bool in_order = want.complete;
  if (!in_order) want = Sized(compat, dyn, n, kCliqueSearchBudget);
  EXPECT_TRUE(want.complete);
  TNODEINFO first = Junk(), second = Junk();
  const NODE size = MCS(mol1, mol2, use_dist, first, second, budget);
  EXPECT_EQ(size, want.size);
  if (size != want.size) return in_order;
  TNODEINFO want_first = Junk(), want_second = Junk();
  for (NODE k = 1; k <= size; ++k) {
    want_first[k] = index1[size >= 2 ? want.clique[k] : 1];
    want_second[k] = index2[size >= 2 ? want.clique[k] : 1];
  }
  EXPECT_EQ(first, want_first);
  EXPECT_EQ(second, want_second);
  return in_order;
}

}  // namespace

TEST(CommonSubstructure, McsOnSeededSamplePairsGivesTheAnswerOfTheSearchInVertexOrder) {
  // MCS hands its atom lists to the search, which bounds cliques by the atoms
  // a set holds on each side; a wrong bound there shows only through MCS. The
  // benchmark's first pairs, with and without the distance test (among them
  // 139/17 with bond 16-17 dynamic in both, whose 19 atoms a bound that
  // misses one molecule's last atom cuts to 18).
  int in_order = 0;
  for (const moltest::DynamicPair& p : moltest::SeededPairs(Bzr(), 40, 20240601))
    for (bool use_dist : {true, false}) {
      SCOPED_TRACE(IntToStr(p.r1) + "/" + IntToStr(p.r2) + " dist " + IntToStr(use_dist));
      const auto mol1 = BzrMolecule(p.r1, p.a1, p.b1), mol2 = BzrMolecule(p.r2, p.a2, p.b2);
      // Where the plain search needs more, it is not waited for.
      if (McsGivesTheAnswerOfTheSearchInVertexOrder(*mol1, *mol2, use_dist, 100000)) ++in_order;
    }
  // Most pairs are held to the search in vertex order itself.
  EXPECT_GE(in_order, 60);
}

TEST(CommonSubstructure, AnsweredWhereTheSearchInVertexOrderFinishesWithinHalfTheBudget) {
  // A 24-atom record against itself, bond 1-2 dynamic in the first and 13-8 in
  // the second, without the distance test: the search in vertex order finishes
  // within half of the budget, and a first share of the budget is too small
  // for it; the two-step search is slow here. MCS must answer, with the first
  // largest substructure.
  const TStringList record =
      moltest::SplitRecords(std::string(SUITE_TEST_DATA) + "/graph/mcs_nci4663.sdf").at(0);
  const auto mol1 = Molecule(WithDynamicBond(record, 1, 2));
  const auto mol2 = Molecule(WithDynamicBond(record, 13, 8));
  const uint64_t budget = 1000000;
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(*mol1, *mol2, false, dyn, compat, index1, index2);
  const NODE n = static_cast<NODE>(index1.size() - 1);
  const SearchResult plain = InOrder(compat, dyn, n, budget / 2);
  ASSERT_TRUE(plain.complete);
  ASSERT_GT(plain.nodes, kCliqueGuardNodes);

  EXPECT_TRUE(McsGivesTheAnswerOfTheSearchInVertexOrder(*mol1, *mol2, false, budget / 2, budget));
}

namespace {

// A record of a committed fixture with bond a1-b1 made a reaction change, and
// the same record (or that of `file2`) with bond a2-b2 made one.
struct FixturePair {
  const char* file;
  int a1, b1, a2, b2;
  const char* file2 = nullptr;
};

struct PairGraphs {
  std::unique_ptr<TMoleculeBase> mol1, mol2;
  AAoB dyn, compat;
  TVertexList index1, index2;
  NODE n = 0;
};

PairGraphs Graphs(const FixturePair& p, bool use_dist = false) {
  auto record = [](const char* file) {
    return moltest::SplitRecords(std::string(SUITE_TEST_DATA) + "/graph/" + file).at(0);
  };
  PairGraphs g;
  g.mol1 = Molecule(WithDynamicBond(record(p.file), p.a1, p.b1));
  g.mol2 = Molecule(WithDynamicBond(record(p.file2 != nullptr ? p.file2 : p.file), p.a2, p.b2));
  MakeCompatibilityGraph(*g.mol1, *g.mol2, use_dist, g.dyn, g.compat, g.index1, g.index2);
  g.n = static_cast<NODE>(g.index1.size() - 1);
  return g;
}

// SearchClique as MCS runs it (the atom lists handed on), or one of its two
// ways alone on the whole budget.
enum class Ways { kBoth, kOrderedAlone, kTwoStepAlone };

SearchResult Turns(const PairGraphs& g, uint64_t budget, Ways ways = Ways::kBoth) {
  SearchResult r{false, 0, TVertexList(g.n + 1, 777), 0};
  TCliqueSearchOptions options;
  options.Index1 = &g.index1;
  options.Index2 = &g.index2;
  options.Guard = ways != Ways::kTwoStepAlone;
  options.TwoStep = ways != Ways::kOrderedAlone;
  r.complete = SearchClique(g.compat, g.dyn, g.n, r.clique, budget, r.size, r.nodes, options);
  return r;
}

// Whether clique[1..size] is a clique of the compatibility graph holding a
// dynamic pair.
bool IsAcceptedClique(const PairGraphs& g, const SearchResult& r) {
  const std::vector<NODE> members(r.clique.begin() + 1, r.clique.begin() + 1 + r.size);
  bool dynamic = false;
  for (size_t a = 0; a < members.size(); ++a)
    for (size_t b = a + 1; b < members.size(); ++b)
      dynamic = dynamic || g.dyn[members[a]][members[b]];
  return r.size >= 2 && IsClique(g.compat, members) && dynamic;
}

}  // namespace

TEST(CliqueSearch, TurnsAnswerWhereOneWayAloneFinishesWithinItsPart) {
  // Each way alone, charged as in the turns, finishes in `need` units; the
  // turns must answer within `factor` times that, with the same clique.
  // 4663: the search in vertex order finishes it, the two-step search is slow;
  // its part of the turns is about half. 734: only the two-step search
  // finishes it soon, and its part is at least a quarter while it is started
  // again each turn.
  struct Case {
    FixturePair pair;
    Ways alone;
    double factor;
  } cases[] = {
      {{"mcs_nci4663.sdf", 1, 2, 13, 8}, Ways::kOrderedAlone, 2.0},
      {{"mcs_nci734.sdf", 1, 2, 22, 16}, Ways::kTwoStepAlone, 3.0},
      // Symmetric inputs: all of each matches, and only the search in vertex
      // order meets the answer soon.
      {{"mcs_ring40.sdf", 1, 2, 2, 3}, Ways::kOrderedAlone, 2.0},
      {{"mcs_lattice6x7.sdf", 1, 2, 1, 2}, Ways::kOrderedAlone, 2.0},
      {{"mcs_strip42.sdf", 1, 2, 1, 2}, Ways::kOrderedAlone, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair.file);
    const PairGraphs g = Graphs(c.pair);
    const SearchResult alone = Turns(g, kCliqueSearchBudget, c.alone);
    ASSERT_TRUE(alone.complete);
    // More than the first share, so that the later turns decide.
    ASSERT_GT(alone.nodes, kCliqueGuardNodes);
    const SearchResult turns = Turns(g, static_cast<uint64_t>(c.factor * alone.nodes));
    EXPECT_TRUE(turns.complete);
    EXPECT_EQ(turns.size, alone.size);
    EXPECT_EQ(turns.clique, alone.clique);
  }
}

TEST(CliqueSearch, EveryBudgetGivesTheAnswerOrAnAcceptedClique) {
  // A record against itself with two different dynamic bonds: at budgets from
  // well below to above what the turns need, a search that says it completed
  // gives the answer, and one that ran out a clique it met that holds a
  // dynamic pair.
  const PairGraphs g = Graphs({"mcs_nci734.sdf", 1, 2, 22, 16});
  const SearchResult answer = Turns(g, kCliqueSearchBudget, Ways::kTwoStepAlone);
  ASSERT_TRUE(answer.complete);
  int completed = 0, refused = 0;
  for (uint64_t budget = 50000; budget <= 12 * answer.nodes; budget *= 3) {
    SCOPED_TRACE("budget " + IntToStr(budget));
    const SearchResult r = Turns(g, budget);
    EXPECT_LE(r.nodes, budget);
    if (r.complete) {
      ++completed;
      EXPECT_EQ(r.size, answer.size);
      EXPECT_EQ(r.clique, answer.clique);
    } else {
      ++refused;
      EXPECT_TRUE(IsAcceptedClique(g, r)) << r.size;
      EXPECT_LE(r.size, answer.size);
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(refused, 0);
}

TEST(CliqueSearch, ARefusedTwoStepSearchGivesTheCliqueItsSizingMet) {
  // The two-step search alone on budgets that end it while it is still
  // sizing: the largest accepted clique the sizing met is given, not the
  // single vertex of a search that met nothing. The sizes are those of a
  // search that keeps the sizing's clique.
  const struct {
    FixturePair pair;
    uint64_t budget;
    NODE size;
  } cases[] = {{{"mcs_nci734.sdf", 1, 2, 22, 16}, 20000, 22},
               {{"mcs_ring40.sdf", 1, 2, 1, 2}, 151875, 38},
               {{"mcs_lattice6x7.sdf", 1, 2, 1, 2}, 227812, 28},
               {{"mcs_strip42.sdf", 1, 2, 1, 2}, 151875, 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pair.file) + " budget " + IntToStr(c.budget));
    const PairGraphs g = Graphs(c.pair);
    const SearchResult r = Turns(g, c.budget, Ways::kTwoStepAlone);
    EXPECT_FALSE(r.complete);
    EXPECT_LE(r.nodes, c.budget);
    EXPECT_EQ(r.size, c.size);
    EXPECT_TRUE(IsAcceptedClique(g, r)) << r.size;
  }
}

TEST(CommonSubstructure, SymmetricInputsAgainstThemselves) {
  // A ring, a lattice and a strip of fused rings (aromatic bonds), each
  // against itself without the distance test, with a dynamic bond on each
  // side: the whole molecule matches, which is hard to prove largest by size
  // alone; MCS must give the first largest substructure of the search in
  // vertex order at the default budget.
  const FixturePair cases[] = {
      {"mcs_ring40.sdf", 1, 2, 1, 2},
      {"mcs_ring40.sdf", 1, 2, 2, 3},
      {"mcs_lattice6x7.sdf", 1, 2, 1, 2},
      {"mcs_strip42.sdf", 1, 2, 1, 2},
  };
  for (const FixturePair& p : cases) {
    SCOPED_TRACE(std::string(p.file) + " bonds " + IntToStr(p.a1) + "-" + IntToStr(p.b1) + " / " +
                 IntToStr(p.a2) + "-" + IntToStr(p.b2));
    const PairGraphs g = Graphs(p);
    EXPECT_TRUE(McsGivesTheAnswerOfTheSearchInVertexOrder(*g.mol1, *g.mol2, false, 100000));
    TNODEINFO first = Junk(), second = Junk();
    EXPECT_EQ(MCS(*g.mol1, *g.mol2, false, first, second), g.mol1->ReadPNX());
  }
}

namespace {

std::thread NoThread(std::function<void()> /*body*/) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

std::thread NoMemoryForAThread(std::function<void()> /*body*/) { throw std::bad_alloc(); }

// Threads made by `maker` while it lives.
struct ThreadsMadeBy {
  explicit ThreadsMadeBy(mcs_detail::ThreadMaker maker) { mcs_detail::SetThreadMaker(maker); }
  ~ThreadsMadeBy() { mcs_detail::SetThreadMaker(nullptr); }
  ThreadsMadeBy(const ThreadsMadeBy&) = delete;
  ThreadsMadeBy& operator=(const ThreadsMadeBy&) = delete;
};

}  // namespace

TEST(CommonSubstructure, AnsweredWhenNoThreadCanBeMade) {
  // The ladder against itself needs more than the first share of the search
  // in vertex order, so the two-step search is started; 734 is finished soon
  // only by the two-step search. Without a thread for it, both must still get
  // the answer, and a budget too small for either gives the search's own
  // refusal.
  const auto ladder = LadderWithChange();
  TNODEINFO ladder_first = Junk(), ladder_second = Junk();
  ASSERT_EQ(MCS(*ladder, *ladder, false, ladder_first, ladder_second), 40);
  const PairGraphs g = Graphs({"mcs_nci734.sdf", 1, 2, 22, 16});
  const SearchResult want = Turns(g, kCliqueSearchBudget);
  ASSERT_TRUE(want.complete);
  ASSERT_GT(want.nodes, 2 * kCliqueGuardNodes);
  for (mcs_detail::ThreadMaker maker : {NoThread, NoMemoryForAThread}) {
    const ThreadsMadeBy failing(maker);
    TNODEINFO first = Junk(), second = Junk();
    EXPECT_EQ(MCS(*ladder, *ladder, false, first, second), 40);
    EXPECT_EQ(first, ladder_first);
    EXPECT_EQ(second, ladder_second);
    // The two-step search started again on each share, which comes on top of
    // what its earlier runs used: within a fifth more than the 5 827 875
    // units it takes here (with each share alone in place of that, 9 127 873).
    // Once is enough.
    if (maker == NoThread) {
      const SearchResult r = Turns(g, 7000000);
      EXPECT_TRUE(r.complete);
      EXPECT_EQ(r.size, want.size);
      EXPECT_EQ(r.clique, want.clique);
    }
    const uint64_t budget = 2 * kCliqueGuardNodes;
    TNODEINFO untouched = Junk();
    EXPECT_EQ(FailureText([&] { MCS(*g.mol1, *g.mol2, false, untouched, second, budget); }),
              kPrefix + "MCS: recherche interrompue apres " + IntToStr(budget) + " noeuds");
  }
}

TEST(CommonSubstructure, ACliqueOfEveryAtomIsTheAnswerOnceMet) {
  // Rings and a lattice against themselves, one bond given on each side: the
  // whole molecule matches, and no clique holds more vertices than either side
  // has atoms, so the search ends once it meets that clique instead of proving
  // it largest among all the others, which takes far longer than these
  // budgets. The answer maps each atom as the given bonds fix: to itself, or
  // one step on round the ring. The ring of 40 with one more carbon on atom
  // 20, against the plain ring either way round: the bound is the fewer atoms
  // of the two sides, the plain ring's 40 (with the other side's 41 no clique
  // would ever reach it).
  const struct {
    FixturePair pair;
    int shift;
    uint64_t budget;
  } cases[] = {{{"mcs_ring40.sdf", 1, 2, 1, 2}, 0, 100000},
               {{"mcs_ring40.sdf", 1, 2, 2, 3}, 1, 400000},
               {{"mcs_ring60.sdf", 1, 2, 1, 2}, 0, 400000},
               {{"mcs_ring60.sdf", 1, 2, 2, 3}, 1, 2000000},
               {{"mcs_lattice6x7.sdf", 1, 2, 1, 2}, 0, 2000000},
               {{"mcs_ring40_branch20.sdf", 1, 2, 1, 2, "mcs_ring40.sdf"}, 0, 100000},
               {{"mcs_ring40.sdf", 1, 2, 1, 2, "mcs_ring40_branch20.sdf"}, 0, 500000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pair.file) + " against " +
                 (c.pair.file2 != nullptr ? c.pair.file2 : c.pair.file) + " bonds " +
                 IntToStr(c.pair.a2) + "-" + IntToStr(c.pair.b2));
    const PairGraphs g = Graphs(c.pair);
    const int atoms = std::min(g.mol1->ReadPNX(), g.mol2->ReadPNX());
    TNODEINFO want_first = Junk(), want_second = Junk();
    for (int k = 1; k <= atoms; ++k) {
      want_first[k] = k;
      want_second[k] = (k - 1 + c.shift) % atoms + 1;
    }
    TNODEINFO first = Junk(), second = Junk();
    NODE size = 0;
    EXPECT_TRUE(MCS(*g.mol1, *g.mol2, false, first, second, c.budget, size));
    EXPECT_EQ(size, atoms);
    EXPECT_EQ(first, want_first);
    EXPECT_EQ(second, want_second);
  }
}

TEST(CliqueSearch, TheTwoStepSearchGoesOnAcrossATurnInItsLastStep) {
  // Dense graphs with few dynamic edges, which the two-step search finishes
  // long before the search in vertex order, and whose last step, the search
  // for the first clique of the largest size, is still running when a turn of
  // it ends: the next turn must go on with that step on its new share. The
  // turns must answer within four times what the two-step search alone needs
  // (its part of a budget that large is at least that), with its answer.
  const struct {
    uint64_t seed;
    int dyn;
  } cases[] = {{6, 1}, {2, 5}, {3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + IntToStr(c.seed) + " dyn " + IntToStr(c.dyn));
    const int n = 120;
    AAoB graph, dyn;
    RandomGraphs(c.seed * 7919 + n, n, 900, c.dyn, graph, dyn);
    const SearchResult two_step = TwoStepAlone(graph, dyn, n, kCliqueSearchBudget);
    ASSERT_TRUE(two_step.complete);
    ASSERT_GT(two_step.nodes, kCliqueGuardNodes);
    const SearchResult turns = Sized(graph, dyn, n, 4 * two_step.nodes);
    EXPECT_TRUE(turns.complete);
    EXPECT_EQ(turns.size, two_step.size);
    EXPECT_EQ(turns.clique, two_step.clique);
  }
}

TEST(CliqueSearch, ASizeTheTwoStepSearchHasProvenEndsTheSearchInVertexOrder) {
  // The two-step search proves the largest size within its first turns, and
  // the search in vertex order then meets a clique of that size long before
  // it could prove it largest: the turns end there, with that clique, before
  // the two-step search has found its own. A dense random graph with few
  // dynamic edges (250 603 units; 472 989 where the answer waits for the
  // two-step search) and 4663 (639 825; 702 964 where it waits for the search
  // in vertex order to finish).
  const int n = 120;
  AAoB graph, dyn;
  RandomGraphs(2 * 7919 + n, n, 800, 50, graph, dyn);
  const SearchResult two_step = TwoStepAlone(graph, dyn, n, kCliqueSearchBudget);
  ASSERT_TRUE(two_step.complete);
  const SearchResult turns = Sized(graph, dyn, n, 320000);
  EXPECT_TRUE(turns.complete);
  EXPECT_EQ(turns.size, two_step.size);
  EXPECT_EQ(turns.clique, two_step.clique);

  const PairGraphs g = Graphs({"mcs_nci4663.sdf", 1, 2, 13, 8});
  const SearchResult ordered = Turns(g, kCliqueSearchBudget, Ways::kOrderedAlone);
  ASSERT_TRUE(ordered.complete);
  const SearchResult r = Turns(g, 670000);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.size, ordered.size);
  EXPECT_EQ(r.clique, ordered.clique);
}
