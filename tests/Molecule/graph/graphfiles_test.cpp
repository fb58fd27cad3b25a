// Graph text files and matrix files: reading, the malformed-file messages,
// the listings and their round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphlib_test_support.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "numtext.h"
#include "temp_folder_test.h"
#include "textfiles.h"

using namespace suite;
using moltest::ArcGroups;
using moltest::Expected;
using moltest::FailureText;
using moltest::RecordingConsole;

namespace {

// Every failure the stores raise reaches FailureText as this unit tag followed by the message, so
// each expected message below is compared as kPrefix plus the store's own text.
const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

// Files shipped with the tests live under SUITE_TEST_DATA in the "graph" folder; files written
// during a test go to the fixture's temporary folder through Write and Path instead.
std::string DataFile(const std::string& name) {
  return std::string(SUITE_TEST_DATA) + "/graph/" + name;
}

// Every line, the last included, gets its own "\n", so {"NX=2", "1: 2"} becomes "NX=2\n1: 2\n" and
// the reader never meets a final line without an end of line unless a test builds one on purpose.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Stores that show whether their graph file is still open.
class ListStore : public T_GRAPHE_LISTE {
 public:
  // WFILE is the handle the reader opens; tests call this after successful and failed reads alike
  // to show the reader always lets the file go again.
  bool FileOpen() const { return WFILE != nullptr; }
};
// Same check as ListStore, for the matrix reader, whose failures are tested just as often.
class MatrixStore : public T_GRAPHE_MATRICIEL {
 public:
  bool FileOpen() const { return WFILE != nullptr; }
};

// One line of a valid file replaced (an empty replacement drops the line),
// with the message it gives.
struct Malformed {
  int line;  // 1-based
  const char* text;
  const char* message;
};

// Works on a copy so the shared valid lines stay intact across cases; e.g. {5, "", ...} on a
// five-line file erases the fifth line and leaves four, while {3, ": 2(3), 3(4)", ...} overwrites
// the third.
std::string Changed(const std::vector<std::string>& lines, const Malformed& c) {
  std::vector<std::string> out = lines;
  if (std::string(c.text).empty())
    out.erase(out.begin() + (c.line - 1));
  else
    out[c.line - 1] = c.text;
  return Joined(out);
}

}  // namespace

// TempFolderTest gives each test Write, which stores a text and returns its path, and Path, which
// names a file in the same temporary folder.
class GraphFiles : public TempFolderTest {};

// The example holds three nodes with arcs 1->2, 1->3 and 2->3, so HEAD is {1, 3, 4, 4}: node 1
// owns arcs 1..2, node 2 arc 3, node 3 none, and HEAD(4) is M + 1.
TEST_F(GraphFiles, ReadsTheExampleFile) {
  auto g = std::make_unique<ListStore>();
  auto w1 = moltest::JunkCosts();
  g->ReadGraph(DataFile("files_example.gra"), w1.get(), nullptr, nullptr);
  EXPECT_EQ(g->Lire_NX(), 3);
  EXPECT_EQ(g->Lire_M(), 3u);
  EXPECT_FALSE(g->Lire_SIMPLE());
  EXPECT_EQ(
      (std::vector<ARCNUM>{g->Lire_HEAD(1), g->Lire_HEAD(2), g->Lire_HEAD(3), g->Lire_HEAD(4)}),
      (std::vector<ARCNUM>{1, 3, 4, 4}));
  EXPECT_EQ(ArcGroups(*g), (std::vector<std::vector<NODE>>{{2, 3}, {3}, {}}));
  // Slot 4 keeps the -999 that JunkCosts put there, which shows the reader writes exactly M costs
  // and nothing past them.
  EXPECT_EQ((std::vector<int32_t>{(*w1)[1], (*w1)[2], (*w1)[3], (*w1)[4]}),
            (std::vector<int32_t>{5, 7, 1, -999}));
  // The reader closes its file before returning, even on success.
  EXPECT_FALSE(g->FileOpen());
  // Costs may be left unread.
  g->ReadGraph(DataFile("files_example.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 3u);
}

TEST_F(GraphFiles, HeaderAndLineForms) {
  auto g = std::make_unique<ListStore>();
  // Lower case and blanks; a bipartite graph is simple, and its reverse arcs
  // are added when only the first side has lists.
  g->ReadGraph(Write("bip.gra", "nx = 4, ny = 2\n1: 5, 6\n2: 5\n"), nullptr, nullptr, nullptr);
  // Both arcs 1->5 and 1->6 plus 2->5 come from the file; adding their reverses doubles them to
  // the six arcs counted by Lire_M.
  EXPECT_EQ(g->Lire_NX(), 4);
  EXPECT_EQ(g->Lire_NY(), 2);
  EXPECT_TRUE(g->Lire_SIMPLE());
  EXPECT_EQ(g->Lire_M(), 6u);
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  const auto groups = ArcGroups(*g);
  // Node 5 (index 4) gets the two reverse arcs from nodes 1 and 2, node 6 (index 5) only the one
  // from node 1.
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[1], (std::vector<NODE>{5}));
  EXPECT_EQ(groups[4].size(), 2u);
  EXPECT_EQ(groups[5], (std::vector<NODE>{1}));

  // A continuation line: blanks vanish, so "3 4" is node 34.
  g->ReadGraph(Write("cont.gra", "NX=40\n1: 2,\n 3 4\n* the end\n"), nullptr, nullptr, nullptr);
  // The trailing comma on "1: 2," carries the list onto the next line, and the comment line "* the
  // end" then ends the file without adding arcs.
  EXPECT_EQ(ArcGroups(*g)[0], (std::vector<NODE>{2, 34}));
  // A list head without successors, a trailing comma and a final comment line.
  g->ReadGraph(Write("empty.gra", "NX=3\n1:\n2: 3,\n*\n"), nullptr, nullptr, nullptr);
  // "1:" gives node 1 an empty list, and the comma after "3" on node 2's line continues onto the
  // comment, which adds nothing.
  EXPECT_EQ(ArcGroups(*g), (std::vector<std::vector<NODE>>{{}, {3}, {}}));

  // Expected reads the arc counts and degrees of the shipped files from the suite's data, so these
  // checks do not repeat the numbers here.
  const Expected expected;
  g->ReadGraph(DataFile("files_petersen.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), static_cast<ARCNUM>(expected.Value("petersen_arcs")));
  EXPECT_EQ(g->MaxOutDeg(), expected.Value("petersen_max_degree"));
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  g->ReadGraph(DataFile("files_k33.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), static_cast<ARCNUM>(expected.Value("k33_arcs")));
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
}

// ReadGraph is given the name as the user typed it; any default extension is the reader's doing,
// and the file system decides the match.
TEST_F(GraphFiles, FileNamesArePathsAsGiven) {
  auto g = std::make_unique<ListStore>();
  // Case and blanks of the name stay; the default extension comes only when
  // the last component has no ".".
  Write("My Graph.GRA", "NX=2\n1: 2\n");
  // "My Graph" has no "." so ".GRA" is appended, giving "My Graph.GRA", which Write created above.
  g->ReadGraph(Path("My Graph"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 1u);
  std::filesystem::create_directories(Path("dir.v2"));
  Write("dir.v2/plain.GRA", "NX=2\n2: 1\n");
  // The "." sits in the folder name "dir.v2", not in "plain", so ".GRA" is still appended and
  // "dir.v2/plain.GRA" is read.
  g->ReadGraph(Path("dir.v2/plain"), nullptr, nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*g)[1], (std::vector<NODE>{1}));
  Write("graph.txt", "NX=2\n1: 2, 2\n");
  // "graph.txt" already has an extension and is read as given; "1: 2, 2" gives two parallel arcs,
  // hence M = 2.
  g->ReadGraph(Path("graph.txt"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 2u);

  // The lower-case name is not mapped to "My Graph.GRA", so the message names the path the reader
  // built, with ".GRA" added.
  EXPECT_EQ(FailureText([&] { g->ReadGraph(Path("my graph"), nullptr, nullptr, nullptr); }),
            kPrefix + "Lecture de graphe: fichier " + Path("my graph") + ".GRA non trouve ou vide");
  // An empty file gives the same message as a missing one.
  Write("empty.GRA", "");
  EXPECT_EQ(FailureText([&] { g->ReadGraph(Path("empty"), nullptr, nullptr, nullptr); }),
            kPrefix + "Lecture de graphe: fichier " + Path("empty") + ".GRA non trouve ou vide");
  auto m = std::make_unique<MatrixStore>();
  // The matrix reader appends ".MAT" in the same way.
  EXPECT_EQ(FailureText([&] { m->ReadMatrix(Path("none")); }),
            kPrefix + "Lecture de graphe: fichier " + Path("none") + ".MAT non trouve ou vide");
  EXPECT_FALSE(g->FileOpen());
  EXPECT_FALSE(m->FileOpen());
}

TEST_F(GraphFiles, MalformedGraphFiles) {
  const std::vector<std::string> valid = suite::ReadLines(DataFile("files_valid.gra"));
  ASSERT_EQ(valid.size(), 5u);
  // 255 characters is one more than the longest line the reader accepts.
  const std::string too_long(255, '1');
  const Malformed cases[] = {
      {2, "NY=3, COSTS=1", "Lecture de graphe: NX manquant"},
      {2, "NX=1000, COSTS=1", "Lecture de graphe: nombre invalide ligne 2"},
      {2, "NX=, COSTS=1", "Lecture de graphe: caract\x8Are ill\x82gal ligne 2"},
      {2, "NX=0, NY=2", "Lecture de graphe: mauvais NY"},
      {2, "NX=500, NY=500", "Lecture de graphe: NX+NY trop grand"},
      {2, "NX=4, COSTS=4", "Lecture de graphe: nombre invalide ligne 2"},
      {2, "NX=4", "ReadGraph: trop de couts demandes par rapport a NCOSTS"},
      {2, "NX=4, COSTS=1, SIMPLE", "ReadGraph: graphe non simple"},
      {3, ": 2(3), 3(4)", "ReadGraph: tete de liste manquante ligne 3"},
      {3, "2(3), 3(4)", "ReadGraph: tete de liste manquante ligne 3"},
      {4, "1: 4(-2)", "ReadGraph: tete de liste non triee ligne 4"},
      {5, "4: 1(7)  , x", "Lecture de graphe: caract\x8Are ill\x82gal ligne 5"},
      {3, "1 2: 2(3)", "Lecture de graphe: nombre invalide ligne 3"},
      {3, "1: 2(3), 5(4)", "Lecture de graphe: nombre invalide ligne 3"},
      {3, "1: 2(3), 0(4)", "Lecture de graphe: nombre invalide ligne 3"},
      {3, "1: 2(3), 3", "ReadGraph: couts annonces non trouves ligne 3"},
      {3, "1: 2, 3", "ReadGraph: couts annonces non trouves ligne 3"},
      {3, "1: 2(3), 3(4", "ReadGraph: \")\" attendu ligne 3"},
      {3, "1: 2(3,4), 3(4)", "ReadGraph: \")\" attendu ligne 3"},
      {3, "1: 2(3), 3()", "Lecture de graphe: caract\x8Are ill\x82gal ligne 3"},
      {3, "1: 2(3), 3(40000)", "Lecture de graphe: nombre invalide ligne 3"},
      {3, "1: 2(3), 3(4-5)", "Lecture de graphe: nombre invalide ligne 3"},
      {3, "1: 2(3), 3(", "Lecture de graphe: entier attendu ligne 3"},
      {3, "1: 2(3),, 3(4)", "Lecture de graphe: caract\x8Are ill\x82gal ligne 3"},
      {3, "1: 2(3)\t", "Lecture de graphe: caract\x8Are ill\x82gal ligne 3"},
      {3, too_long.c_str(), "Lecture de graphe:ligne trop longue"},
  };
  // A fresh store and fresh cost array for each case, with one cost array always given so that a
  // header without COSTS=1 gives the "trop de couts" message.
  for (const Malformed& c : cases) {
    auto g = std::make_unique<ListStore>();
    auto w = moltest::JunkCosts();
    const std::string path = Write("bad.gra", Changed(valid, c));
    EXPECT_EQ(FailureText([&] { g->ReadGraph(path, w.get(), nullptr, nullptr); }),
              kPrefix + c.message)
        << "line " << c.line << ": " << c.text;
    // The file is closed whichever check fails.
    EXPECT_FALSE(g->FileOpen()) << c.text;
  }
  // The valid file itself, and a line of 254 characters.
  auto g = std::make_unique<ListStore>();
  // The unchanged file reads with four arcs, so each message above comes only from its one changed
  // line.
  g->ReadGraph(Write("good.gra", Joined(valid)), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 4u);
  // "1:2(3)" is 6 characters and each ",2(3)" adds 5; the loop stops at 251 because 256 would pass
  // 254, giving 50 arcs 1->2.
  std::string wide = "1:2(3)";
  while (wide.size() + 5 <= 254) wide += ",2(3)";
  // The 3 missing characters go before the closing ")" of the last cost, which becomes 3333, so
  // the line is exactly 254 characters and still valid.
  wide.insert(wide.size() - 1, std::string(254 - wide.size(), '3'));
  ASSERT_EQ(wide.size(), 254u);
  std::vector<std::string> lines = valid;
  lines[2] = wide;
  g->ReadGraph(Write("wide.gra", Joined(lines)), nullptr, nullptr, nullptr);
  EXPECT_GT(g->Lire_M(), 40u);

  EXPECT_EQ(FailureText([&] {
              auto w = moltest::JunkCosts();
              // Passing the same array twice asks for two cost arrays from a file that announces
              // one.
              g->ReadGraph(DataFile("files_valid.gra"), w.get(), w.get(), nullptr);
            }),
            kPrefix + "ReadGraph: trop de couts demandes par rapport a NCOSTS");
  EXPECT_EQ(FailureText([&] {
              // A cost in parentheses on a file whose header has no COSTS is refused at the line
              // that holds it.
              g->ReadGraph(Write("nc.gra", "NX=4\n1: 2(3)\n"), nullptr, nullptr, nullptr);
            }),
            kPrefix + "ReadGraph: couts non annonces ligne 2");
  EXPECT_EQ(FailureText([&] {
              g->ReadGraph(Write("nb.gra", "NX=2, NY=2\n1: 3\n2: 1\n"), nullptr, nullptr, nullptr);
            }),
            kPrefix + "ReadGraph: graphe non biparti ligne 3");
  EXPECT_FALSE(g->FileOpen());
}

TEST_F(GraphFiles, RefusesArcsBeyondTheStoresCapacity) {
  // 99 901 arcs 1 -> 2 in lines of 100.
  std::string row;
  for (int i = 0; i < 100; ++i) row += i ? ",2" : "2";
  std::string text = "NX=2\n1:\n";
  for (int line = 0; line < 999; ++line) text += row + "\n";
  const std::string path_full = Write("full.gra", text);
  auto g = std::make_unique<ListStore>();
  g->ReadGraph(path_full, nullptr, nullptr, nullptr);
  // 999 lines of 100 arcs fill the store exactly: 99 900 arcs, and HEAD(3) = M + 1 = 99 901
  // because node 2 has no list.
  EXPECT_EQ(g->Lire_M(), 99900u);
  EXPECT_EQ(g->Lire_HEAD(3), 99901u);
  text += "2\n";
  const std::string path_over = Write("over.gra", text);
  EXPECT_EQ(FailureText([&] { g->ReadGraph(path_over, nullptr, nullptr, nullptr); }),
            kPrefix + "ReadGraph: plus de 99900 arcs ligne 1002");
  EXPECT_FALSE(g->FileOpen());
}

TEST_F(GraphFiles, WriteGraphListing) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  auto w1 = moltest::JunkCosts();
  g->ReadGraph(DataFile("files_example.gra"), w1.get(), nullptr, nullptr);
  RecordingConsole console;
  std::ostringstream out;
  // The arguments after the stream are the three cost arrays, INV, the title, the width and the
  // paging count; a count of 0 never pauses, so nothing reaches the console.
  g->WriteGraph(out, w1.get(), nullptr, nullptr, nullptr, "Exemple", 80, 0);
  EXPECT_EQ(out.str(),
            "\n* Exemple\nNX=3, NY=0, COSTS=1, M=3\n* Noeud: Successeurs (Co\x96ts)\n"
            "*------:--------------------\n     1 : 2(5), 3(7)\n     2 : 3(1)\n");
  EXPECT_EQ(console.reads, 0);
  EXPECT_EQ(console.written, "");

  // Too narrow for one successor: still one per line.
  out.str("");
  // A title that already starts with "*" is written as is; the other one got "* " in front.
  g->WriteGraph(out, w1.get(), nullptr, nullptr, nullptr, "*deja", 10, 0);
  // Width 10 cannot hold "     1 : 2(5), 3(7)", so each successor after the first moves to a
  // continuation line that starts with "       :".
  EXPECT_EQ(out.str(),
            "\n*deja\nNX=3, NY=0, COSTS=1, M=3\n* Noeud: Successeurs (Co\x96ts)\n"
            "*------:--------------------\n     1 : 2(5),\n       : 3(7)\n     2 : 3(1)\n");

  // Costs through INV, the cost gaps skipped, wider costs right-aligned.
  auto w3 = moltest::JunkCosts();
  // INV maps each arc to the slot its costs are read from: arc 1 reads slot 3, arc 2 slot 2 and
  // arc 3 slot 1.
  auto inv = std::make_unique<TINVERSE>();
  (*inv)[1] = 3;
  (*inv)[2] = 2;
  (*inv)[3] = 1;
  (*w3)[1] = -40;
  (*w3)[2] = 6;
  (*w3)[3] = 123;
  out.str("");
  // The second cost array is null and is skipped, yet the header still counts COSTS=3; arc 1 -> 2
  // reads slot 3 and shows (1,123).
  g->WriteGraph(out, w1.get(), nullptr, w3.get(), inv.get(), "", 80, 0);
  // The third cost is padded to the width of "123" and "-40", three characters, which is why 6 is
  // written as "  6".
  EXPECT_EQ(out.str(),
            "\nNX=3, NY=0, COSTS=3, M=3\n* Noeud: Successeurs (Co\x96ts)\n"
            "*------:--------------------\n     1 : 2(1,123), 3(7,  6)\n     2 : 3(5,-40)\n");

  TStringList items = {"old"};
  // AffGraphs replaces what items held ("old" is gone) and writes its lines without the padding,
  // the blanks after commas or the accented word that WriteGraph uses.
  g->AffGraphs(items, w1.get(), nullptr, nullptr, nullptr, "Exemple", 80);
  EXPECT_EQ(items, (TStringList{"", "* Exemple", "NX=3, NY=0, COSTS=1, M=3",
                                "* Noeud: Successeurs (Couts)", "*------:--------------------",
                                "1 :2(5),3(7)", "2 :3(1)"}));
  // With no cost arrays, the header says COSTS=0 and the dashed rule is shortened to match
  // "Successeurs".
  g->AffGraphs(items, nullptr, nullptr, nullptr, nullptr, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=3, NY=0, COSTS=0, M=3", "* Noeud: Successeurs",
                                "*------:------------", "1 :2,3", "2 :3"}));

  auto empty = std::make_unique<T_GRAPHE_LISTE>();
  out.str("");
  empty->WriteGraph(out, nullptr, nullptr, nullptr, nullptr, "", 80, 0);
  // An empty store writes only its header and "Graphe vide!"; it has no column header.
  EXPECT_EQ(out.str(), "\nNX=0, NY=0, COSTS=0, M=0\n* Graphe vide!\n");
  empty->AffGraphs(items, nullptr, nullptr, nullptr, nullptr, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=0, NY=0, COSTS=0, M=0", "* Graphe vide!"}));
  empty->Ecrire_NX(2);
  empty->Ecrire_SIMPLE(true);
  out.str("");
  // Two nodes and no arcs give the message for isolated nodes; with a paging count of 5 this call
  // alone prompts at the end of the listing, which is the single console read counted below.
  empty->WriteGraph(out, nullptr, nullptr, nullptr, nullptr, "", 80, 5);
  EXPECT_EQ(out.str(),
            "\nNX=2, NY=0, COSTS=0, M=0, SIMPLE\n* Graphe n'ayant que des sommets isoles!\n");
  EXPECT_EQ(console.written, "Fin de listing. Une touche...\n");
  EXPECT_EQ(console.reads, 1);
}

TEST_F(GraphFiles, WriteGraphPagesOnTheConsole) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->ReadGraph(DataFile("files_petersen.gra"), nullptr, nullptr, nullptr);
  RecordingConsole console;
  // Listed onto the console itself: prompts and lines keep their order. The
  // counter starts at 3, so BREAK 2 pauses before nodes 1, 3, 5, 7 and 9.
  g->WriteGraph(T_GRAPHE::ConsoleText(), nullptr, nullptr, nullptr, nullptr, "", 80, 2);
  const std::string prompt = "Appuyer sur une touche pour continuer\n";
  std::string want =
      "\nNX=10, NY=0, COSTS=0, M=30, SIMPLE\n* Noeud: Successeurs\n"
      "*------:------------\n";
  const char* rows[] = {"     1 :  2,  5,  6", "     2 :  1,  3,  7", "     3 :  2,  4,  8",
                        "     4 :  3,  5,  9", "     5 :  4,  1, 10", "     6 :  1,  8,  9",
                        "     7 :  2,  9, 10", "     8 :  3,  6, 10", "     9 :  4,  7,  6",
                        "    10 :  5,  8,  7"};
  // Prompts stand before the rows of nodes 1, 3, 5, 7 and 9, the even indices 0 to 8.
  for (int i = 0; i < 10; ++i) want += (i % 2 == 0 ? prompt : "") + rows[i] + "\n";
  want += "Fin de listing. Une touche...\n";
  EXPECT_EQ(console.written, want);
  // Five page prompts plus the final one at the end of the listing make six reads.
  EXPECT_EQ(console.reads, 6);
}

TEST_F(GraphFiles, WriteGraphThenReadGraphGivesTheGraphBack) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  // The example file with its one cost.
  auto c1 = moltest::JunkCosts();
  g->ReadGraph(DataFile("files_example.gra"), c1.get(), nullptr, nullptr);
  {
    // The stream is scoped so the file is flushed and closed before it is read back.
    std::ofstream out(Path("example.gra"));
    g->WriteGraph(out, c1.get(), nullptr, nullptr, nullptr, "exemple", 80, 0);
  }
  auto e = std::make_unique<T_GRAPHE_LISTE>();
  auto c2 = moltest::JunkCosts();
  e->ReadGraph(Path("example.gra"), c2.get(), nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*e), ArcGroups(*g));
  // Slots 1 to 3 hold the costs and slot 4 the -999 left by JunkCosts in both arrays, so the
  // comparison also shows nothing was written past M.
  EXPECT_EQ(std::vector<int32_t>(c2->begin(), c2->begin() + 5),
            std::vector<int32_t>(c1->begin(), c1->begin() + 5));

  // Three independent cost arrays, written and read back together, exercise the multi-cost syntax
  // "(a,b,c)".
  std::vector<std::unique_ptr<TARCCOST>> w;
  for (int c = 0; c < 3; ++c) w.push_back(moltest::JunkCosts());
  g->ReadGraph(DataFile("files_petersen.gra"), nullptr, nullptr, nullptr);
  // Equal costs on both arcs of an edge, as a simple graph needs.
  for (NODE x = 1; x <= g->GraphOrder(); ++x)
    for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(static_cast<NODE>(x + 1)); ++k) {
      // Each cost depends only on the unordered pair {a, b}; for edge {1, 2} the costs are 102, -2
      // and 32764, and 32767 - a - b stays below the reader's limit for every Petersen pair.
      const int32_t a = std::min<int32_t>(x, g->Lire_SUCC(k));
      const int32_t b = std::max<int32_t>(x, g->Lire_SUCC(k));
      (*w[0])[k] = a * 100 + b;
      (*w[1])[k] = -a * b;
      (*w[2])[k] = 32767 - a - b;
    }
  struct Graph {
    std::string name;
    std::function<void(T_GRAPHE_LISTE&, TARCCOST*)> make;
  };
  // Petersen keeps the store and costs set above; each other entry rebuilds g and w[0] with
  // RandGraph.
  const Graph graphs[] = {
      {"petersen", [&](T_GRAPHE_LISTE&, TARCCOST*) {}},
      {"directed",
       [](T_GRAPHE_LISTE& h, TARCCOST* c) {
         h.RandGraph(200, 0, false, false, false, c, -32767, 32767, 0.03, 12, false);
       }},
      {"simple",
       [](T_GRAPHE_LISTE& h, TARCCOST* c) {
         h.RandGraph(60, 0, true, true, false, c, -5, 5, 0.5, 13, false);
       }},
      {"bipartite",
       [](T_GRAPHE_LISTE& h, TARCCOST* c) {
         h.RandGraph(30, 20, true, true, false, c, 0, 999, 0.3, 14, false);
       }},
  };
  for (const Graph& one : graphs) {
    if (one.name != "petersen") {
      one.make(*g, w[0].get());
      // After a random graph, the costs of w[0] are copied into w[1] and w[2] over arcs 1..M, so
      // all three arrays match the new arcs.
      for (ARCNUM k = 1; k <= g->Lire_M(); ++k) (*w[1])[k] = (*w[2])[k] = (*w[0])[k];
    }
    // At widths 40 and 12 long lists wrap onto continuation lines, and at 12 each successor with
    // its three costs takes a line of its own, all of which the reader must join back.
    const int widths[] = {80, 40, 12};
    for (int width : widths) {
      // One file per graph and width, e.g. "petersen80.gra".
      const std::string path = Path(one.name + IntToStr(width) + ".gra");
      {
        std::ofstream out(path);
        g->WriteGraph(out, w[0].get(), w[1].get(), w[2].get(), nullptr, one.name,
                      static_cast<uint8_t>(width), 0);
      }
      auto back = std::make_unique<T_GRAPHE_LISTE>();
      std::vector<std::unique_ptr<TARCCOST>> r;
      for (int c = 0; c < 3; ++c) r.push_back(moltest::JunkCosts());
      back->ReadGraph(path, r[0].get(), r[1].get(), r[2].get());
      EXPECT_EQ(back->Lire_NX(), g->Lire_NX()) << one.name;
      EXPECT_EQ(back->Lire_NY(), g->Lire_NY()) << one.name;
      EXPECT_EQ(back->Lire_SIMPLE(), g->Lire_SIMPLE()) << one.name;
      // ASSERT stops at the first graph whose lists differ, since the cost checks below index arcs
      // by the same numbers.
      ASSERT_EQ(ArcGroups(*back), ArcGroups(*g)) << one.name << " " << width;
      for (int c = 0; c < 3; ++c)
        for (ARCNUM k = 1; k <= g->Lire_M(); ++k)
          ASSERT_EQ((*r[c])[k], (*w[c])[k]) << one.name << " cost " << c << " arc " << k;
    }
  }
}

// ------------------------------------------------------------ matrix files

TEST_F(GraphFiles, ReadsTheMatrixExample) {
  auto m = std::make_unique<MatrixStore>();
  // In this file arcs 1-2 (cost 5) and 2-3 (cost 12) each stand in both triangles of the symmetric
  // matrix, which gives the 4 arcs MatrixArcs counts; NOARC 0 marks absent cells.
  m->ReadMatrix(DataFile("matrix_path3.mat"));
  EXPECT_EQ(m->Lire_NX(), 3);
  EXPECT_TRUE(m->Lire_SIMPLE());
  EXPECT_EQ(m->Lire_NoArc(), 0);
  EXPECT_EQ(m->MatrixArcs(), 4u);
  EXPECT_EQ(m->Lire_A(1, 2), 5);
  EXPECT_EQ(m->Lire_A(3, 2), 12);
  EXPECT_FALSE(m->FileOpen());
  // Without row labels, and with values beyond the last column.
  m->ReadMatrix(Write("plain.mat", "NX=3,NOARC=-1\n-1,5,-1,77\n5,-1,12\n-1,12,-1\n"));
  // No SIMPLE keyword in this header, so the store is not marked simple even though the matrix is
  // symmetric.
  EXPECT_FALSE(m->Lire_SIMPLE());
  EXPECT_EQ(m->Lire_NoArc(), -1);
  EXPECT_EQ(m->MatrixArcs(), 4u);
  EXPECT_EQ(m->Lire_A(1, 2), 5);
  // A bipartite matrix: NX rows of NY values.
  m->ReadMatrix(Write("bip.mat", "NX=2, NY=3\n1: 1,0,2\n2: 0,3,0\n"));
  EXPECT_TRUE(m->Lire_SIMPLE());
  EXPECT_EQ(m->MatrixArcs(), 3u);
  EXPECT_EQ(m->Lire_A(2, 2), 3);
}

TEST_F(GraphFiles, MalformedMatrixFiles) {
  const std::vector<std::string> valid = suite::ReadLines(DataFile("matrix_path3.mat"));
  ASSERT_EQ(valid.size(), 5u);
  // The label "3:" on row 2 and the cell A(2,1) = 4 against A(1,2) = 5 show that labels must match
  // the row number and a simple matrix must be symmetric; the cell A(2,2) = 1 differs from NOARC
  // 0, so it is refused as a loop.
  const Malformed cases[] = {
      {2, "NOARC=0", "Lecture de graphe: NX manquant"},
      {2, "NX=3, NOARC=40000", "Lecture de graphe: nombre invalide ligne 2"},
      {4, "3: 5, 0,12", "ReadMatrix: indice ligne invalide,ligne fichier:4"},
      {4, "2: 4, 0,12", "ReadMatrix: asymetrie en i=2,j=1"},
      {4, "2: 5, 1,12", "ReadMatrix: boucle dans graphe simple, i=2"},
      {5, "", "ReadMatrix: matrice incomplete"},
      {3, "1: 0, 5", "Lecture de graphe: entier attendu ligne 3"},
      {3, "1: 0, 5, 40000", "Lecture de graphe: nombre invalide ligne 3"},
      {3, "1: 0; 5, 0", "Lecture de graphe: caract\x8Are ill\x82gal ligne 3"},
      {3, "x: 0, 5, 0", "Lecture de graphe: caract\x8Are ill\x82gal ligne 3"},
      {5, "* gone", "Lecture de graphe: caract\x8Are ill\x82gal ligne 5"},
  };
  for (const Malformed& c : cases) {
    auto m = std::make_unique<MatrixStore>();
    const std::string path = Write("bad.mat", Changed(valid, c));
    // Each case reads into a fresh store so no earlier case's state affects the message.
    EXPECT_EQ(FailureText([&] { m->ReadMatrix(path); }), kPrefix + c.message)
        << "line " << c.line << ": " << c.text;
    EXPECT_FALSE(m->FileOpen()) << c.text;
  }
  // A label that is not the row number fails even when the values are right.
  auto m = std::make_unique<MatrixStore>();
  EXPECT_EQ(FailureText([&] { m->ReadMatrix(Write("lab.mat", "NX=2\n1: 1,2\n1: 3,4\n")); }),
            kPrefix + "ReadMatrix: indice ligne invalide,ligne fichier:3");
}

TEST_F(GraphFiles, WriteMatrixListing) {
  auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
  m->ReadMatrix(DataFile("matrix_path3.mat"));
  RecordingConsole console;
  std::ostringstream out;
  // Column numbers and cells are padded to the widest value ("12", two characters); a paging count
  // of 0 keeps the console silent.
  m->WriteMatrix(out, "", 80, 0);
  const std::string listing =
      "\nNX=3, NY=0, NOARC=0, M=4, SIMPLE\n* : 1, 2, 3\n*-:--------\n1 : 0, 5, 0\n"
      "2 : 5, 0,12\n3 : 0,12, 0\n";
  EXPECT_EQ(out.str(), listing);
  EXPECT_EQ(console.written, "");

  // Too narrow: one column, a warning on the console; narrower still keeps one.
  for (uint8_t width : {uint8_t{8}, uint8_t{3}}) {
    console.written.clear();
    out.str("");
    // At widths 8 and 3 only column 1 fits, and the rest of each row is dropped with one warning
    // on the console.
    m->WriteMatrix(out, "court", width, 0);
    EXPECT_EQ(out.str(),
              "\n* court\nNX=3, NY=0, NOARC=0, M=4, SIMPLE\n* : 1\n*-:--\n1 : 0\n2 : 5\n3 : 0\n");
    EXPECT_EQ(console.written, "* WIDTH trop petit: lignes coupees\n");
  }

  // Paging: the counter starts at 3, +1 for the message, +1 for the cut.
  console.written.clear();
  out.str("");
  // Paging changes only the console, never the listing itself.
  m->WriteMatrix(out, "", 80, 2);
  EXPECT_EQ(out.str(), listing);
  EXPECT_EQ(console.written,
            "Appuyer sur une touche pour continuer\nAppuyer sur une touche pour continuer\n"
            "Fin de listing. Click pour continuer...\n");
  EXPECT_EQ(console.reads, 3);
  console.written.clear();
  // The stream is not cleared, so this listing is appended to out; only the console text is
  // checked.
  m->WriteMatrix(out, "msg", 8, 5);
  EXPECT_EQ(console.written,
            "* WIDTH trop petit: lignes coupees\nAppuyer sur une touche pour continuer\n"
            "Fin de listing. Click pour continuer...\n");

  TStringList items = {"old"};
  // AffMatrixs splits the column header into "* :" and "1, 2, 3" and separates cells by single
  // blanks without padding.
  m->AffMatrixs(items, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=3, NY=0, NOARC=0, M=4, SIMPLE", "* :", "1, 2, 3",
                                "*-:--------", "1 : 0 5 0", "2 : 5 0 12", "3 : 0 12 0"}));

  // Bipartite columns are numbered after the left nodes.
  m->ReadMatrix(Write("bip.mat", "NX=2, NY=3\n1: 1,0,2\n2: 0,3,0\n"));
  out.str("");
  m->WriteMatrix(out, "", 80, 0);
  // Right nodes are numbered 3 to 5 after NX = 2, and one-digit cells need no padding, so there is
  // no blank after ":".
  EXPECT_EQ(out.str(),
            "\nNX=2, NY=3, NOARC=0, M=3, BIPARTI\n* :3,4,5\n*-:-----\n1 :1,0,2\n2 :0,3,0\n");
  m->AffMatrixs(items, "*b", 80);
  EXPECT_EQ(items, (TStringList{"", "*b", "NX=2, NY=3, NOARC=0, M=3, BIPARTI", "* :", "3, 4, 5",
                                "*-:-----", "1 : 1 0 2", "2 : 0 3 0"}));

  auto empty = std::make_unique<T_GRAPHE_MATRICIEL>();
  out.str("");
  empty->WriteMatrix(out, "", 80, 0);
  EXPECT_EQ(out.str(), "\nNX=0, NY=0, NOARC=0, M=0\n* Graphe vide!\n");
  // Every cell equals NOARC -1, so M is 0 and the isolated-nodes message replaces the matrix.
  empty->Ecrire_NX(4);
  empty->Ecrire_NoArc(-1);
  for (NODE i = 1; i <= 4; ++i)
    for (NODE j = 1; j <= 4; ++j) empty->Ecrire_A(i, j, -1);
  empty->AffMatrixs(items, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=4, NY=0, NOARC=-1, M=0",
                                "* Graphe n'ayant que des sommets isoles!"}));

  // Rows wider than 254 characters are refused before any matrix line.
  auto wide = std::make_unique<T_GRAPHE_MATRICIEL>();
  // 130 columns of at least one digit each, with commas, need at least 259 characters per row,
  // more than 254.
  wide->RandMatrix(130, 0, false, true, false, 1, 1, 0, 0.01, 3, false);
  out.str("");
  EXPECT_EQ(FailureText([&] { wide->WriteMatrix(out, "", 255, 0); }),
            kPrefix + "WriteMatrix: lignes de matrice de + de 254 caracteres");
  // The refusal comes before the column header "* :" is written, so no partial matrix reaches the
  // stream.
  EXPECT_EQ(out.str().find("* :"), std::string::npos);
  EXPECT_EQ(FailureText([&] { wide->AffMatrixs(items, "", 255); }),
            kPrefix + "WriteMatrix: lignes de matrice de + de 254 caractdres");
}

TEST_F(GraphFiles, WriteMatrixThenReadMatrixGivesTheMatrixBack) {
  // For each case the generated matrix is written at width 80 and read back; NOARC is chosen
  // outside [cmin, cmax] so no cost can be mistaken for an absent arc.
  struct Case {
    NODE nx, ny;
    bool simple, loopless;
    int32_t cmin, cmax, noarc;
  };
  const Case cases[] = {
      {20, 0, false, false, -9, 9, 99},
      {15, 0, true, true, -999, 999, 1000},
      {12, 20, true, true, 1, 50, 0},
      {5, 0, false, false, -5, 5, 6},
  };
  // The example first.
  auto example = std::make_unique<T_GRAPHE_MATRICIEL>();
  example->ReadMatrix(DataFile("matrix_path3.mat"));
  {
    std::ofstream out(Path("example.mat"));
    example->WriteMatrix(out, "exemple", 80, 0);
  }
  // The example's rewritten file keeps the SIMPLE mark and every cell.
  auto again = std::make_unique<T_GRAPHE_MATRICIEL>();
  again->ReadMatrix(Path("example.mat"));
  EXPECT_TRUE(again->Lire_SIMPLE());
  for (NODE i = 1; i <= 3; ++i)
    for (NODE j = 1; j <= 3; ++j) EXPECT_EQ(again->Lire_A(i, j), example->Lire_A(i, j));

  // seed is used, then incremented, so the cases are generated with seeds 1 to 4 and written to
  // round2.mat to round5.mat.
  int seed = 1;
  for (const Case& c : cases) {
    auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
    m->RandMatrix(c.nx, c.ny, c.simple, c.loopless, false, c.cmin, c.cmax, c.noarc, 0.6, seed++,
                  false);
    const std::string path = Path("round" + IntToStr(seed) + ".mat");
    {
      std::ofstream out(path);
      m->WriteMatrix(out, "aller-retour", 80, 0);
    }
    auto back = std::make_unique<T_GRAPHE_MATRICIEL>();
    back->ReadMatrix(path);
    EXPECT_EQ(back->Lire_NX(), c.nx);
    EXPECT_EQ(back->Lire_NY(), c.ny);
    EXPECT_EQ(back->Lire_NoArc(), c.noarc);
    EXPECT_EQ(back->Lire_SIMPLE(), c.simple);
    // Columns run to LastCol, which covers NY columns for the bipartite case and NX otherwise, so
    // every stored cell is compared.
    for (int i = 1; i <= c.nx; ++i)
      for (int j = 1; j <= m->LastCol(); ++j)
        ASSERT_EQ(back->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)),
                  m->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)));
  }
}

TEST_F(GraphFiles, ReaderAndListingGuards) {
  // Calls the store's own file helpers directly, not through ReadGraph.
  auto g = std::make_unique<ListStore>();
  // No file open: nothing to read from.
  EXPECT_EQ(FailureText([&] { g->SeekDataLine(); }),
            kPrefix + "Lecture de graphe: aucun fichier ouvert");
  // A cost slot outside the cost arrays.
  g->ReadGraph(DataFile("files_example.gra"), nullptr, nullptr, nullptr);
  auto w = moltest::JunkCosts();
  auto inv = std::make_unique<TINVERSE>();
  (*inv)[2] = MAXARCNUM + 2;
  std::ostringstream out;
  EXPECT_EQ(
      FailureText([&] { g->WriteGraph(out, w.get(), nullptr, nullptr, inv.get(), "", 80, 0); }),
      kPrefix + "WriteGraph: INV[2] hors des tableaux de couts");
  TStringList items;
  // AffGraphs shares the check and its message, which starts with "WriteGraph" as well.
  EXPECT_EQ(FailureText([&] { g->AffGraphs(items, w.get(), nullptr, nullptr, inv.get(), "", 80); }),
            kPrefix + "WriteGraph: INV[2] hors des tableaux de couts");
  // Normalize removes blanks only and upper-cases a..z only.
  std::string s = " a b\tc-\xE9z ";
  // Only the spaces go; the tab, "-" and byte 0xE9 stay, and only a, b, c and z are upper-cased.
  T_GRAPHE::Normalize(s);
  EXPECT_EQ(s, "AB\tC-\xE9Z");
}

TEST_F(GraphFiles, RefusedHeaderLeavesTheStoreAsItWas) {
  // Each header refused after some of its values were read.
  const char* const refused[][2] = {
      {"NX=999, NY=2", "Lecture de graphe: NX+NY trop grand"},
      {"NX=5, NY=x", "Lecture de graphe: caract\x8Are ill\x82gal ligne 1"},
      {"NX=5, NY=1, COSTS=4", "Lecture de graphe: nombre invalide ligne 1"},
      {"NX=5, NY=1, NOARC=40000", "Lecture de graphe: nombre invalide ligne 1"},
  };
  // Both stores start from valid files so any change a refused header makes would show against
  // those values.
  auto g = std::make_unique<ListStore>();
  g->ReadGraph(DataFile("files_example.gra"), nullptr, nullptr, nullptr);
  const auto groups = ArcGroups(*g);
  auto m = std::make_unique<MatrixStore>();
  m->ReadMatrix(DataFile("matrix_path3.mat"));
  // In the example, in-degrees {0, 1, 2} follow from arcs 1->2, 1->3 and 2->3, and DFS from node 1
  // visits 2 then 3, numbering node 3 third.
  auto check_unchanged = [&](const std::string& what) {
    EXPECT_EQ(g->Lire_NX(), 3) << what;
    EXPECT_EQ(g->Lire_NY(), 0) << what;
    EXPECT_FALSE(g->Lire_SIMPLE()) << what;
    EXPECT_EQ(g->Lire_M(), 3u) << what;
    EXPECT_EQ(ArcGroups(*g), groups) << what;
    EXPECT_EQ(m->Lire_NX(), 3) << what;
    EXPECT_EQ(m->Lire_NY(), 0) << what;
    EXPECT_TRUE(m->Lire_SIMPLE()) << what;
    EXPECT_EQ(m->Lire_NoArc(), 0) << what;
    EXPECT_EQ(m->Lire_A(2, 3), 12) << what;
    // The store stays usable: every node array is indexed by its nodes.
    TNODEINFO indeg{}, num{}, father{};
    g->GetInDegrees(indeg);
    EXPECT_EQ((std::vector<int>{indeg[1], indeg[2], indeg[3]}), (std::vector<int>{0, 1, 2}))
        << what;
    g->BFS(1, num, father);
    g->DFS(1, num, father);
    EXPECT_EQ(num[3], 3) << what;
  };
  for (const auto& [header, message] : refused) {
    const std::string text = std::string(header) + "\n1: 2\n";
    // The same text is given to both readers, which share the header parser and so give the same
    // message.
    EXPECT_EQ(FailureText([&] { g->ReadGraph(Write("bad.gra", text), nullptr, nullptr, nullptr); }),
              kPrefix + message);
    EXPECT_EQ(FailureText([&] { m->ReadMatrix(Write("bad.mat", text)); }), kPrefix + message);
    check_unchanged(header);
  }
  // More cost arrays asked for than the header announces.
  auto w = moltest::JunkCosts();
  // The header announces no costs while one cost array is passed, which is refused before anything
  // is stored.
  EXPECT_EQ(FailureText([&] {
              g->ReadGraph(Write("costs.gra", "NX=5, NY=1\n1: 6\n"), w.get(), nullptr, nullptr);
            }),
            kPrefix + "ReadGraph: trop de couts demandes par rapport a NCOSTS");
  check_unchanged("costs");
}

TEST_F(GraphFiles, CommentLinesOfAnyLengthAreSkipped) {
  // "@" stands for a comment line; each file must read the same with a short
  // and with a 300-character comment, wherever it stands.
  struct Case {
    bool matrix;
    const char* text;
    const char* message;  // empty: the file reads
  };
  const Case cases[] = {
      {false, "@\nNX=3\n@\n1: 2\n@\n2: 3\n@\n", ""},
      {false, "NX=3\n1: 2\n2: 3\n@", ""},
      {true, "@\nNX=2\n@\n1: 0,1\n@\n2: 1,0\n@\n", ""},
      {true, "NX=3\n1: 0,1,0\n2: 1,0,0\n@\n", "Lecture de graphe: caract\x8Are ill\x82gal ligne 4"},
      {true, "NX=3\n1: 0,1,0\n@\n", "ReadMatrix: matrice incomplete"},
      {true, "@\n", "Lecture de graphe: NX manquant"},
  };
  for (const std::string& comment : {std::string("* c"), "*" + std::string(299, 'c')}) {
    for (const Case& c : cases) {
      std::string text = c.text;
      // Each "@" becomes the comment text; the comment has no "@", so the loop ends once all are
      // replaced.
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, comment);
      auto g = std::make_unique<ListStore>();
      auto m = std::make_unique<MatrixStore>();
      // FailureText returns "(no error)" when the call completes, which the success cases expect.
      const std::string got = FailureText([&] {
        if (c.matrix)
          m->ReadMatrix(Write("c.mat", text));
        else
          g->ReadGraph(Write("c.gra", text), nullptr, nullptr, nullptr);
      });
      // Only the first five characters of the comment go into the trace, enough to tell the short
      // comment from the long one.
      const std::string what = std::string(c.text) + " with " + comment.substr(0, 5);
      EXPECT_EQ(got, *c.message ? kPrefix + c.message : "(no error)") << what;
      if (*c.message) continue;
      if (c.matrix)
        EXPECT_EQ(m->MatrixArcs(), 2u) << what;
      else
        EXPECT_EQ(ArcGroups(*g), (std::vector<std::vector<NODE>>{{2}, {3}, {}})) << what;
    }
  }
}

TEST_F(GraphFiles, UnreadablePathsAreNotFound) {
  // A folder opens but cannot be read.
  std::filesystem::create_directories(Path("folder.gra"));
  std::filesystem::create_directories(Path("folder.GRA"));
  std::filesystem::create_directories(Path("folder.mat"));
  auto g = std::make_unique<ListStore>();
  auto m = std::make_unique<MatrixStore>();
  auto not_found = [&](const std::string& path) {
    return kPrefix + "Lecture de graphe: fichier " + path + " non trouve ou vide";
  };
  EXPECT_EQ(FailureText([&] { g->ReadGraph(Path("folder.gra"), nullptr, nullptr, nullptr); }),
            not_found(Path("folder.gra")));
  EXPECT_EQ(FailureText([&] { g->ReadGraph(Path("folder"), nullptr, nullptr, nullptr); }),
            not_found(Path("folder.GRA")));
  EXPECT_EQ(FailureText([&] { m->ReadMatrix(Path("folder.mat")); }), not_found(Path("folder.mat")));
  // The failure is thrown as E_EXCEPTION_U_GRAPHES; a second failed read on the same store gives
  // the same exception.
  EXPECT_THROW(m->ReadMatrix(Path("folder.mat")), E_EXCEPTION_U_GRAPHES);
  EXPECT_FALSE(g->FileOpen());
  EXPECT_FALSE(m->FileOpen());

  const std::string locked = Write("locked.gra", "NX=2\n1: 2\n");
  // Once read permission is removed, a file that exists counts as not found too.
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // A process with user id 0 can still read the file, so the check below would not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  EXPECT_EQ(FailureText([&] { g->ReadGraph(locked, nullptr, nullptr, nullptr); }),
            not_found(locked));
  EXPECT_FALSE(g->FileOpen());
}

// ------------------------------------------------- what a failed read leaves

namespace {

using Groups = std::vector<std::vector<NODE>>;

// A large graph: 999 nodes, node x with arcs to x + 1 .. x + 50
// (modulo 999), as a file and as its lists.
Groups LargeGroups() {
  // Node x gets x+1 .. x+50 wrapped into 1..999 by (x + d - 1) % 999 + 1; node 999 gets 1..50 and
  // node 990 gets 991..999 then 1..41, never itself, for 49 950 arcs in all.
  Groups groups(999);
  for (int x = 1; x <= 999; ++x)
    for (int d = 1; d <= 50; ++d) groups[x - 1].push_back(static_cast<NODE>((x + d - 1) % 999 + 1));
  return groups;
}

std::string LargeGraphText() {
  // The longest line, "999:" with fifty three-digit numbers and 49 commas, is 203 characters,
  // within the 254 the reader accepts.
  std::string text = "NX=999\n";
  const Groups groups = LargeGroups();
  for (int x = 1; x <= 999; ++x) {
    text += IntToStr(x) + ":";
    for (size_t d = 0; d < groups[x - 1].size(); ++d)
      text += (d > 0 ? "," : "") + IntToStr(groups[x - 1][d]);
    text += "\n";
  }
  return text;
}

// Puts the 999-node graph into the store.
void HoldLargeGraph(T_GRAPHE_LISTE& g) {
  // Built once for all trials and shared, since the lists never change.
  static const Groups groups = LargeGroups();
  g.Ecrire_NY(0);
  g.Ecrire_NX(999);
  g.Ecrire_SIMPLE(false);
  // Arcs are numbered from 1, so node x's first arc is k + 1 at the time its head is written.
  ARCNUM k = 0;
  for (int x = 1; x <= 999; ++x) {
    g.Ecrire_HEAD(static_cast<NODE>(x), k + 1);
    for (NODE y : groups[x - 1]) g.Ecrire_SUCC(++k, y);
  }
  // HEAD of node 1000 (order + 1) ends the last list at M + 1 = 49 951.
  g.Ecrire_HEAD(1000, k + 1);
  g.Ecrire_M(k);
}

// Nodes reached from node 1 along the lists.
std::vector<bool> ReachedFromOne(const Groups& groups) {
  // Indexed by node, slot 0 unused; queue holds the nodes found, and q walks it breadth first.
  std::vector<bool> reached(groups.size() + 1, false);
  std::vector<NODE> queue{1};
  reached[1] = true;
  for (size_t q = 0; q < queue.size(); ++q)
    for (NODE y : groups[queue[q] - 1])
      if (!reached[y]) {
        reached[y] = true;
        queue.push_back(y);
      }
  return reached;
}

// What every read, failed or not, leaves: a well-formed store holding the
// lists `groups`, on which the searches, DSatur and Floyd stay within its
// nodes and agree with those lists.
void ExpectSoundStore(const T_GRAPHE_LISTE& g, const Groups& groups) {
  SCOPED_TRACE("NX=" + std::to_string(g.Lire_NX()) + " NY=" + std::to_string(g.Lire_NY()));
  // The checks follow the list invariants: HEAD(1) = 1, heads never decrease, HEAD(order + 1) = M
  // + 1, and every successor is a node of the graph.
  const int order = g.GraphOrder();
  ASSERT_EQ(static_cast<size_t>(order), groups.size());
  ASSERT_EQ(g.Lire_HEAD(1), 1u);
  for (int x = 1; x <= order; ++x)
    ASSERT_LE(g.Lire_HEAD(static_cast<NODE>(x)), g.Lire_HEAD(static_cast<NODE>(x + 1))) << x;
  ASSERT_EQ(g.Lire_HEAD(static_cast<NODE>(order + 1)), g.Lire_M() + 1);
  for (ARCNUM k = 1; k <= g.Lire_M(); ++k) {
    ASSERT_GE(g.Lire_SUCC(k), 1) << k;
    ASSERT_LE(g.Lire_SUCC(k), order) << k;
  }
  ASSERT_EQ(ArcGroups(g), groups);
  // A store with no nodes has nothing to search, colour or measure.
  if (order == 0) return;

  const std::vector<bool> reached = ReachedFromOne(groups);
  TNODEINFO num{}, father{};
  for (int search = 0; search < 2; ++search) {
    // 0xBEEF marks untouched slots, so any slot past the graph that a search wrote would no longer
    // hold it.
    num.fill(0xBEEF);
    if (search == 0)
      g.BFS(1, num, father);
    else
      g.DFS(1, num, father);
    int numbered = 0;
    for (int x = 1; x <= order; ++x) {
      EXPECT_LE(num[x], order) << "search " << search << " node " << x;
      // A node is numbered exactly when the plain breadth-first walk over the lists reaches it
      // from node 1.
      EXPECT_EQ(num[x] != 0, reached[x]) << "search " << search << " node " << x;
      numbered += num[x] != 0;
    }
    EXPECT_EQ(num[order + 1], 0xBEEF) << "no node past the graph";
    EXPECT_EQ(numbered, std::count(reached.begin(), reached.end(), true));
  }
  TNODEINFO colour{};
  colour.fill(0xBEEF);
  NODE nc = 0;
  // DSatur must give every node a colour between 1 and the number of colours it reports.
  g.DSatur(colour, nc);
  EXPECT_LE(nc, order);
  for (int x = 1; x <= order; ++x) {
    EXPECT_GE(colour[x], 1) << x;
    EXPECT_LE(colour[x], nc) << x;
  }
  // Floyd is cubic: it runs on every store a read has changed, not on the
  // 999-node graph that a refused header leaves as it was.
  if (order > 500) return;
  // 6 MB of tables, made once.
  static const auto ones = moltest::JunkCosts(1);
  // The tables are static so their megabytes are allocated once for all calls, not on each.
  static const auto V = std::make_unique<COSTMATRIX>();
  static const auto P = std::make_unique<NODEMATRIX>();
  bool negative = true;
  // With the ones costs no cycle can be negative, and a path from node 1 has a finite length
  // exactly for the nodes it reaches.
  g.Floyd(*ones, *V, *P, negative);
  EXPECT_FALSE(negative);
  for (int y = 2; y <= order; ++y) EXPECT_EQ((*V)[1][y] < MAXCOST, reached[y]) << y;
}

// 99 900 arcs 1 -> 2 in lines of 100, then one more.
std::string FullGraphText() {
  std::string row;
  for (int i = 0; i < 100; ++i) row += i ? ",2" : "2";
  std::string text = "NX=2\n1:\n";
  for (int line = 0; line < 999; ++line) text += row + "\n";
  return text + "2\n";
}

}  // namespace

// A failed read of a directed graph keeps the nodes and arcs read so far;
// they must also be all the store holds: the lists after the last one read
// are empty, and no list head of the graph held before is left. One of an
// undirected graph (simple or bipartite) keeps its nodes and no arc. Each
// failure after the header, of the list form, on a store that held the
// 999-node graph.
TEST_F(GraphFiles, AFailedReadLeavesTheArcsReadSoFarAsAWellFormedGraph) {
  struct Case {
    const char* what;
    std::string text;
    // 0, 1 or 2 cost arrays go to ReadGraph, always as its first and second array.
    int ncosts;  // cost arrays given
    const char* message;
    Groups groups;                        // the lists read so far
    // Costs expected in slots 1 onward; every slot after them must still hold the -999 JunkCosts
    // left.
    std::vector<int32_t> costs1, costs2;  // costs of arcs 1..M
  };
  const std::string too_long(255, '1');
  const std::vector<Case> cases = {
      {"a bad successor after a shorter graph",
       "NX=3\n1: 2\n2: 3, x\n",
       0,
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       {{2}, {3}, {}},
       {},
       {}},
      {"no head on the first list line",
       "NX=4\n: 2\n",
       0,
       "ReadGraph: tete de liste manquante ligne 2",
       {{}, {}, {}, {}},
       {},
       {}},
      {"no head on a continuation",
       "NX=4\n* c\n2, 3\n",
       0,
       "ReadGraph: tete de liste manquante ligne 3",
       {{}, {}, {}, {}},
       {},
       {}},
      {"heads out of order",
       "NX=4\n1: 2\n3: 4\n2: 1\n",
       0,
       "ReadGraph: tete de liste non triee ligne 4",
       {{2}, {}, {4}, {}},
       {},
       {}},
      {"a head beyond the nodes",
       "NX=4\n1: 2\n5: 1\n",
       0,
       "Lecture de graphe: nombre invalide ligne 3",
       {{2}, {}, {}, {}},
       {},
       {}},
      {"a head that is no number",
       "NX=4\n1: 2\nx: 1\n",
       0,
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       {{2}, {}, {}, {}},
       {},
       {}},
      {"a successor beyond the nodes",
       "NX=4\n1: 2\n2: 3,\n 5\n",
       0,
       "Lecture de graphe: nombre invalide ligne 4",
       {{2}, {3}, {}, {}},
       {},
       {}},
      {"a cost missing",
       "NX=4, COSTS=1\n1: 2(3), 3(\n",
       1,
       "Lecture de graphe: entier attendu ligne 2",
       {{2}, {}, {}, {}},
       {3},
       {}},
      {"costs not given",
       "NX=4, COSTS=1\n1: 2(3)\n2: 3\n",
       1,
       "ReadGraph: couts annonces non trouves ligne 3",
       {{2}, {}, {}, {}},
       {3},
       {}},
      {"costs not announced",
       "NX=4\n1: 2, 3(1)\n",
       0,
       "ReadGraph: couts non annonces ligne 2",
       {{2}, {}, {}, {}},
       {},
       {}},
      {"a cost list not closed",
       "NX=4, COSTS=2\n1: 2(3,4)\n2: 1(5,6), 3(7,8\n",
       2,
       "ReadGraph: \")\" attendu ligne 3",
       {{2}, {1}, {}, {}},
       {3, 5},
       {4, 6}},
      {"a cost out of range",
       "NX=4, COSTS=1\n1: 2(3)\n3: 4(-5), 1(40000)\n",
       1,
       "Lecture de graphe: nombre invalide ligne 3",
       {{2}, {}, {4}, {}},
       {3, -5},
       {}},
      {"a cost that is no number",
       "NX=4, COSTS=1\n1: 2(3)\n3: 4(x)\n",
       1,
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       {{2}, {}, {}, {}},
       {3},
       {}},
      {"an arc inside one side",
       "NX=2, NY=2\n1: 3\n2: 4, 1\n",
       0,
       "ReadGraph: graphe non biparti ligne 3",
       {{}, {}, {}, {}},
       {},
       {}},
      {"a line too long",
       "NX=4\n1: 2\n" + too_long + "\n",
       0,
       "Lecture de graphe:ligne trop longue",
       {{2}, {}, {}, {}},
       {},
       {}},
      {"too many arcs",
       FullGraphText(),
       0,
       "ReadGraph: plus de 99900 arcs ligne 1002",
       {std::vector<NODE>(MAXARCNUM, 2), {}},
       {},
       {}},
      {"marked simple but not",
       "NX=3, SIMPLE\n1: 2\n2: 3\n",
       0,
       "ReadGraph: graphe non simple",
       {{}, {}, {}},
       {},
       {}},
      {"marked simple with multiple arcs",
       "NX=2, SIMPLE\n1: 2, 2\n2: 1, 1\n",
       0,
       "GraphIsSimple: arcs multiples detectes",
       {{}, {}},
       {},
       {}},
      {"bipartite with multiple arcs",
       "NX=2, NY=2\n1: 3, 3\n",
       0,
       "MakeGraphSimple: arcs multiples detectes",
       {{}, {}, {}, {}},
       {},
       {}},
      {"bipartite beyond the capacity once simple",
       moltest::WideBipartiteText(),
       0,
       "MakeGraphSimple: plus de 99900 arcs",
       Groups(450),
       {},
       {}},
      // The costs of the arcs dropped stay in the cost array, past M.
      {"a simple graph cut short",
       "NX=3, SIMPLE, COSTS=1\n1: 2(4), 3(5)\n2: 1(4), x\n",
       1,
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       {{}, {}, {}},
       {4, 5, 4},
       {}},
      // Refused before anything is stored: the graph held before stays.
      {"more cost arrays than costs",
       "NX=4\n1: 2\n",
       1,
       "ReadGraph: trop de couts demandes par rapport a NCOSTS",
       LargeGroups(),
       {},
       {}},
  };
  // Each case starts from a read of the 999-node file, so anything left from that graph would show
  // in the lists checked after the failed read.
  const std::string large = Write("large.gra", LargeGraphText());
  auto g = std::make_unique<ListStore>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->ReadGraph(large, nullptr, nullptr, nullptr);
    ASSERT_EQ(g->Lire_M(), 49950u);
    auto w1 = moltest::JunkCosts();
    auto w2 = moltest::JunkCosts();
    const std::string path = Write("bad.gra", c.text);
    EXPECT_EQ(FailureText([&] {
                // Only the arrays a case asks for are passed; the others stay null and keep -999
                // everywhere.
                g->ReadGraph(path, c.ncosts >= 1 ? w1.get() : nullptr,
                             c.ncosts >= 2 ? w2.get() : nullptr, nullptr);
              }),
              kPrefix + c.message);
    EXPECT_FALSE(g->FileOpen());
    ExpectSoundStore(*g, c.groups);
    // Each arc kept has its costs, and no other cost is written but those of
    // the arcs an undirected read dropped.
    const ARCNUM m = g->Lire_M();
    // Pairs each cost array with the costs its case expects, so one loop checks both.
    const std::pair<const TARCCOST*, const std::vector<int32_t>*> costs[] = {{w1.get(), &c.costs1},
                                                                             {w2.get(), &c.costs2}};
    for (const auto& [w, expected] : costs) {
      ARCNUM k = 1;
      // Slot k must hold the k-th expected cost, or -999 past them; the scan stops at the first
      // slot that differs.
      const auto want = [&] { return k <= expected->size() ? (*expected)[k - 1] : -999; };
      while (k <= MAXARCNUM + 1 && (*w)[k] == want()) ++k;
      // Any stop before MAXARCNUM + 2 is reported with the cost found, its slot and the M left.
      if (k <= MAXARCNUM + 1) ADD_FAILURE() << "cost " << (*w)[k] << " of arc " << k << " of " << m;
    }
  }
}

// Files damaged at random, seeded: cut short, or a byte changed. Whatever
// they give, the store is well formed and its lists hold what the file had
// up to the damage.
TEST_F(GraphFiles, RandomlyDamagedFilesLeaveWellFormedStores) {
  auto source = std::make_unique<T_GRAPHE_LISTE>();
  auto costs = moltest::JunkCosts();
  // A random directed graph with one cost per arc, listed at width 80, is the undamaged text for
  // every trial.
  source->RandGraph(60, 0, false, false, false, costs.get(), -50, 99, 0.1, 21, false);
  std::ostringstream listing;
  source->WriteGraph(listing, costs.get(), nullptr, nullptr, nullptr, "source", 80, 0);
  const std::string valid = listing.str();
  std::mt19937 random(33);
  // Replacement bytes are the characters the format uses, plus "x", so damage mostly stays near
  // valid syntax.
  const std::string bytes = "0123456789,:()-+* xX\n";
  auto g = std::make_unique<ListStore>();
  auto whole = std::make_unique<ListStore>();
  auto w = moltest::JunkCosts();
  int failed = 0;
  for (int trial = 0; trial < 320; ++trial) {
    std::string text = valid;
    // Even trials cut the text at that byte; odd ones overwrite it with a random byte from the set
    // above.
    const size_t at = random() % text.size();
    if (trial % 2 == 0)
      text.resize(at);
    else
      text[at] = bytes[random() % bytes.size()];
    SCOPED_TRACE("trial " + std::to_string(trial) + ", byte " + std::to_string(at));
    // The 999-node graph is reloaded before each trial so any part of it the read leaves would
    // break the sound-store check.
    HoldLargeGraph(*g);
    const std::string got =
        FailureText([&] { g->ReadGraph(Write("damaged.gra", text), w.get(), nullptr, nullptr); });
    failed += got != "(no error)";
    const Groups groups = ArcGroups(*g);
    ExpectSoundStore(*g, groups);
    // The whole lines before the damage read as they are: their lists stay,
    // those before the last head they give unchanged.
    if (got == "(no error)") continue;
    // cut is the last end of line before the damaged byte, or npos when the damage is at byte 0 or
    // on the first line; text up to and including cut is the whole lines that precede the damage.
    const size_t cut = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    // If those whole lines do not read on their own (no header yet, or a list broken across the
    // damage), there is nothing to compare.
    if (cut == std::string::npos || FailureText([&] {
                                      whole->ReadGraph(Write("whole.gra", text.substr(0, cut + 1)),
                                                       nullptr, nullptr, nullptr);
                                    }) != "(no error)")
      continue;
    ASSERT_EQ(whole->GraphOrder(), g->GraphOrder());
    const Groups before = ArcGroups(*whole);
    int last = 0;
    // last is the highest node with a non-empty list in the undamaged lines; the damaged line may
    // go on adding to that one list.
    for (int x = 1; x <= whole->GraphOrder(); ++x)
      if (!before[x - 1].empty()) last = x;
    for (int x = 1; x <= last; ++x) {
      const std::vector<NODE>& got_x = groups[x - 1];
      if (x < last)
        EXPECT_EQ(got_x, before[x - 1]) << "node " << x;
      else
        EXPECT_TRUE(got_x.size() >= before[x - 1].size() &&
                    std::equal(before[x - 1].begin(), before[x - 1].end(), got_x.begin()))
            << "node " << x;
    }
  }
  // Most of the 320 trials must fail, or the damage would not be reaching the reader's error
  // paths.
  EXPECT_GT(failed, 200);
}

// The same for matrix files: the cells from the one that failed on hold no
// arc, so the graph is the arcs read so far and none of the matrix held
// before (999 nodes, node x with arcs to x + 1 .. x + 50, costs 1, NOARC 0).
TEST_F(GraphFiles, AFailedMatrixReadLeavesTheCellsReadSoFar) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
    NODE nx, ny;
    bool simple;
    // Cells expected for rows 1..NX over the columns the store uses; -1 marks a cell without an
    // arc.
    std::vector<std::vector<int32_t>> rows;  // the cells of rows 1..NX, NOARC = -1
  };
  // Every non-symmetric case shares this header and first row, so row 1 always holds -1, 5, -1
  // before row 2 is read.
  const std::string head = "NX=3, NOARC=-1\n1: -1,5,-1\n";
  const std::vector<int32_t> none = {-1, -1, -1};
  const std::vector<int32_t> first = {-1, 5, -1};
  // The bipartite entry's row "2: 3,x,1" keeps its cell 3 and leaves the rest at NOARC.
  const std::vector<Case> cases = {
      {"a cell that is no number",
       head + "2: 5,x,1\n3: 1,1,1\n",
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       3,
       0,
       false,
       {first, {5, -1, -1}, none}},
      {"a cell missing",
       "NX=3, NOARC=-1\n1: -1,5\n2: 1,1,1\n3: 1,1,1\n",
       "Lecture de graphe: entier attendu ligne 2",
       3,
       0,
       false,
       {{-1, 5, -1}, none, none}},
      {"a cell out of range",
       head + "2: 5,-1,7\n3: 2,40000,2\n",
       "Lecture de graphe: nombre invalide ligne 4",
       3,
       0,
       false,
       {first, {5, -1, 7}, {2, -1, -1}}},
      {"rows missing",
       head + "2: 5,-1,7\n",
       "ReadMatrix: matrice incomplete",
       3,
       0,
       false,
       {first, none, none}},
      {"a wrong row label",
       head + "3: 5,-1,7\n1: 1,1,1\n",
       "ReadMatrix: indice ligne invalide,ligne fichier:3",
       3,
       0,
       false,
       {first, none, none}},
      {"a label out of range",
       head + "1000: 5,-1,7\n1: 1,1,1\n",
       "Lecture de graphe: nombre invalide ligne 3",
       3,
       0,
       false,
       {first, none, none}},
      {"a label that is no number",
       head + "x: 5,-1,7\n1: 1,1,1\n",
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       3,
       0,
       false,
       {first, none, none}},
      {"a line too long",
       head + std::string(255, '1') + "\n1: 1,1,1\n",
       "Lecture de graphe:ligne trop longue",
       3,
       0,
       false,
       {first, none, none}},
      {"a comment where the last row is due",
       head + "2: 5,-1,7\n* gone\n",
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 4",
       3,
       0,
       false,
       {first, {5, -1, 7}, none}},
      // A symmetric matrix keeps no arc: the cells read so far need not pair up.
      {"asymmetric",
       "NX=3, NOARC=-1, SIMPLE\n1: -1,5,-1\n2: 4,-1,7\n3: -1,7,-1\n",
       "ReadMatrix: asymetrie en i=2,j=1",
       3,
       0,
       true,
       {none, none, none}},
      {"a loop",
       "NX=3, NOARC=-1, SIMPLE\n1: -1,5,-1\n2: 5,3,7\n3: -1,7,-1\n",
       "ReadMatrix: boucle dans graphe simple, i=2",
       3,
       0,
       true,
       {none, none, none}},
      {"bipartite",
       "NX=2, NY=3, NOARC=-1\n1: 1,-1,2\n2: 3,x,1\n",
       "Lecture de graphe: caract\x8Are ill\x82gal ligne 3",
       2,
       3,
       true,
       {{1, -1, 2}, {3, -1, -1}}},
  };
  auto m = std::make_unique<MatrixStore>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 999-node matrix with cost 1 on each arc of LargeGroups is rebuilt before each case, so
    // any of its cells left behind would be caught.
    m->Ecrire_NY(0);
    m->Ecrire_NX(999);
    m->Ecrire_NoArc(0);
    m->Ecrire_SIMPLE(false);
    for (int x = 1; x <= 999; ++x)
      for (int y = 1; y <= 999; ++y) m->Ecrire_A(static_cast<NODE>(x), static_cast<NODE>(y), 0);
    const Groups large = LargeGroups();
    for (int x = 1; x <= 999; ++x)
      for (NODE y : large[x - 1]) m->Ecrire_A(static_cast<NODE>(x), y, 1);
    const std::string path = Write("bad.mat", c.text);
    EXPECT_EQ(FailureText([&] { m->ReadMatrix(path); }), kPrefix + c.message);
    EXPECT_FALSE(m->FileOpen());
    ASSERT_EQ(m->Lire_NX(), c.nx);
    ASSERT_EQ(m->Lire_NY(), c.ny);
    // Every header here sets NOARC=-1, and the store takes it even though the read fails later.
    EXPECT_EQ(m->Lire_NoArc(), -1);
    EXPECT_EQ(m->Lire_SIMPLE(), c.simple);
    const int cols = m->LastCol();
    ARCNUM arcs = 0;
    // Lists of the graph the matrix describes: for bipartite files column j is node NX + j, and
    // each right node also gets the reverse arcs from the left nodes.
    Groups groups(c.nx + c.ny);
    for (int i = 1; i <= c.nx; ++i)
      for (int j = 1; j <= cols; ++j) {
        const int32_t want = c.rows[i - 1][j - 1];
        EXPECT_EQ(m->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)), want) << i << "," << j;
        if (want == -1) continue;
        ++arcs;
        groups[i - 1].push_back(static_cast<NODE>(c.ny == 0 ? j : c.nx + j));
      }
    for (int j = 1; j <= c.ny; ++j)
      for (int i = 1; i <= c.nx; ++i)
        if (c.rows[i - 1][j - 1] != -1) groups[c.nx + j - 1].push_back(static_cast<NODE>(i));
    EXPECT_EQ(m->MatrixArcs(), arcs);
    auto w = moltest::JunkCosts();
    // Pack builds a list store from the matrix, which must pass the same sound-store checks as a
    // failed list read.
    const auto packed = m->Pack(w.get());
    ExpectSoundStore(*packed, groups);
  }
}

// No line of 255 characters or more is a data line, wherever it stands: such
// a comment is skipped, even as the only line of a file (which then has no
// header), and any other is refused. Each line holds "NX=9" at the column
// given and digits at the columns where an 8-bit position after "NX=" would
// wrap to (2, 3 and 48).
TEST_F(GraphFiles, NoLongLineIsADataLine) {
  const std::string too_long = "Lecture de graphe:ligne trop longue";
  const std::string no_nx = "Lecture de graphe: NX manquant";
  for (size_t column : {254u, 255u, 256u, 301u}) {
    // For column 254 the line is 1 + 252 + 4 + 4 = 261 characters, with "NX=" starting at index
    // column - 1; all four lines are longer than 254.
    std::string comment = "*" + std::string(column - 2, 'C') + "NX=9" + std::string(4, 'C');
    comment[1] = '5';
    comment[2] = '7';
    comment[47] = '5';
    ASSERT_EQ(comment.find("NX="), column - 1);
    // The same line starting with "C" instead of "*" is not a comment, so it is refused as too
    // long.
    const std::string data = "C" + comment.substr(1);
    SCOPED_TRACE("NX= at column " + std::to_string(column));
    struct Case {
      bool matrix;
      std::string text;
      std::string message;  // empty: the file reads
      NODE nx;              // NX afterwards
    };
    const std::vector<Case> cases = {
        {false, comment + "\n", no_nx, 0},
        {false, comment, no_nx, 0},
        {false, "\n" + comment + "\n\n", no_nx, 0},
        {false, data + "\n", too_long, 0},
        {false, comment + "\nNX=3\n1: 2\n2: 3\n", "", 3},
        {false, "NX=3\n" + comment + "\n1: 2\n" + comment + "\n2: 3\n" + comment, "", 3},
        {false, "NX=3\n1: 2\n" + data + "\n2: 3\n", too_long, 3},
        {true, comment + "\n", no_nx, 0},
        {true, data + "\n", too_long, 0},
        {true, comment + "\nNX=3\n" + comment + "\n1: 0,1,0\n2: 1,0,1\n3: 0,1,0\n" + comment, "",
         3},
        {true, "NX=3\n1: 0,1,0\n" + data + "\n3: 0,1,0\n", too_long, 3},
    };
    for (const Case& c : cases) {
      auto g = std::make_unique<ListStore>();
      auto m = std::make_unique<MatrixStore>();
      const std::string got = FailureText([&] {
        if (c.matrix)
          m->ReadMatrix(Write("long.mat", c.text));
        else
          g->ReadGraph(Write("long.gra", c.text), nullptr, nullptr, nullptr);
      });
      const std::string what = (c.matrix ? "matrix: " : "graph: ") + c.text.substr(0, 12);
      EXPECT_EQ(got, c.message.empty() ? "(no error)" : kPrefix + c.message) << what;
      // A file refused before its header leaves NX at 0; one refused later keeps the NX its header
      // gave.
      EXPECT_EQ(c.matrix ? m->Lire_NX() : g->Lire_NX(), c.nx) << what;
      if (!c.message.empty()) continue;
      if (c.matrix) {
        EXPECT_EQ(m->MatrixArcs(), 4u) << what;
      } else {
        EXPECT_EQ(ArcGroups(*g), (Groups{{2}, {3}, {}})) << what;
      }
    }
  }
  // A short comment alone has no header either; a header of 254 characters
  // reads, its "NX=" near the end.
  auto g = std::make_unique<ListStore>();
  EXPECT_EQ(
      FailureText([&] { g->ReadGraph(Write("c.gra", "*NX=3\n"), nullptr, nullptr, nullptr); }),
      kPrefix + no_nx);
  auto m = std::make_unique<MatrixStore>();
  EXPECT_EQ(FailureText([&] { m->ReadMatrix(Write("c.mat", "* NX=0\n")); }), kPrefix + no_nx);
  // 250 characters before "NX=7" make a 254-character header, which reads; one more "Z" makes it
  // 255 and it is refused.
  const std::string header = std::string(250, 'Z') + "NX=7";
  g->ReadGraph(Write("h.gra", header + "\n7: 1\n"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_NX(), 7);
  EXPECT_EQ(ArcGroups(*g)[6], (std::vector<NODE>{1}));
  EXPECT_EQ(FailureText([&] {
              g->ReadGraph(Write("h.gra", "Z" + header + "\n7: 1\n"), nullptr, nullptr, nullptr);
            }),
            kPrefix + too_long);
}
