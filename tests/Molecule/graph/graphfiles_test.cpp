// Graph text files and matrix files: reading, the malformed-file messages,
// the listings and their round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

std::string DataFile(const std::string& name) {
  return std::string(SUITE_TEST_DATA) + "/graph/" + name;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Stores that show whether their graph file is still open.
class ListStore : public T_GRAPHE_LISTE {
 public:
  bool FileOpen() const { return WFILE != nullptr; }
};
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

std::string Changed(const std::vector<std::string>& lines, const Malformed& c) {
  std::vector<std::string> out = lines;
  if (std::string(c.text).empty())
    out.erase(out.begin() + (c.line - 1));
  else
    out[c.line - 1] = c.text;
  return Joined(out);
}

}  // namespace

class GraphFiles : public TempFolderTest {};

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
  EXPECT_EQ((std::vector<int32_t>{(*w1)[1], (*w1)[2], (*w1)[3], (*w1)[4]}),
            (std::vector<int32_t>{5, 7, 1, -999}));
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
  EXPECT_EQ(g->Lire_NX(), 4);
  EXPECT_EQ(g->Lire_NY(), 2);
  EXPECT_TRUE(g->Lire_SIMPLE());
  EXPECT_EQ(g->Lire_M(), 6u);
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  const auto groups = ArcGroups(*g);
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[1], (std::vector<NODE>{5}));
  EXPECT_EQ(groups[4].size(), 2u);
  EXPECT_EQ(groups[5], (std::vector<NODE>{1}));

  // A continuation line: blanks vanish, so "3 4" is node 34.
  g->ReadGraph(Write("cont.gra", "NX=40\n1: 2,\n 3 4\n* the end\n"), nullptr, nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*g)[0], (std::vector<NODE>{2, 34}));
  // A list head without successors, a trailing comma and a final comment line.
  g->ReadGraph(Write("empty.gra", "NX=3\n1:\n2: 3,\n*\n"), nullptr, nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*g), (std::vector<std::vector<NODE>>{{}, {3}, {}}));

  const Expected expected;
  g->ReadGraph(DataFile("files_petersen.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), static_cast<ARCNUM>(expected.Value("petersen_arcs")));
  EXPECT_EQ(g->MaxOutDeg(), expected.Value("petersen_max_degree"));
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
  g->ReadGraph(DataFile("files_k33.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), static_cast<ARCNUM>(expected.Value("k33_arcs")));
  EXPECT_TRUE(g->GraphIsSimple(nullptr, nullptr, nullptr));
}

TEST_F(GraphFiles, FileNamesArePathsAsGiven) {
  auto g = std::make_unique<ListStore>();
  // Case and blanks of the name stay; the default extension comes only when
  // the last component has no ".".
  Write("My Graph.GRA", "NX=2\n1: 2\n");
  g->ReadGraph(Path("My Graph"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 1u);
  std::filesystem::create_directories(Path("dir.v2"));
  Write("dir.v2/plain.GRA", "NX=2\n2: 1\n");
  g->ReadGraph(Path("dir.v2/plain"), nullptr, nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*g)[1], (std::vector<NODE>{1}));
  Write("graph.txt", "NX=2\n1: 2, 2\n");
  g->ReadGraph(Path("graph.txt"), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 2u);

  EXPECT_EQ(FailureText([&] { g->ReadGraph(Path("my graph"), nullptr, nullptr, nullptr); }),
            kPrefix + "Lecture de graphe: fichier " + Path("my graph") + ".GRA non trouve ou vide");
  Write("empty.GRA", "");
  EXPECT_EQ(FailureText([&] { g->ReadGraph(Path("empty"), nullptr, nullptr, nullptr); }),
            kPrefix + "Lecture de graphe: fichier " + Path("empty") + ".GRA non trouve ou vide");
  auto m = std::make_unique<MatrixStore>();
  EXPECT_EQ(FailureText([&] { m->ReadMatrix(Path("none")); }),
            kPrefix + "Lecture de graphe: fichier " + Path("none") + ".MAT non trouve ou vide");
  EXPECT_FALSE(g->FileOpen());
  EXPECT_FALSE(m->FileOpen());
}

TEST_F(GraphFiles, MalformedGraphFiles) {
  const std::vector<std::string> valid = suite::ReadLines(DataFile("files_valid.gra"));
  ASSERT_EQ(valid.size(), 5u);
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
  for (const Malformed& c : cases) {
    auto g = std::make_unique<ListStore>();
    auto w = moltest::JunkCosts();
    const std::string path = Write("bad.gra", Changed(valid, c));
    EXPECT_EQ(FailureText([&] { g->ReadGraph(path, w.get(), nullptr, nullptr); }),
              kPrefix + c.message)
        << "line " << c.line << ": " << c.text;
    EXPECT_FALSE(g->FileOpen()) << c.text;
  }
  // The valid file itself, and a line of 254 characters.
  auto g = std::make_unique<ListStore>();
  g->ReadGraph(Write("good.gra", Joined(valid)), nullptr, nullptr, nullptr);
  EXPECT_EQ(g->Lire_M(), 4u);
  std::string wide = "1:2(3)";
  while (wide.size() + 5 <= 254) wide += ",2(3)";
  wide.insert(wide.size() - 1, std::string(254 - wide.size(), '3'));
  ASSERT_EQ(wide.size(), 254u);
  std::vector<std::string> lines = valid;
  lines[2] = wide;
  g->ReadGraph(Write("wide.gra", Joined(lines)), nullptr, nullptr, nullptr);
  EXPECT_GT(g->Lire_M(), 40u);

  EXPECT_EQ(FailureText([&] {
              auto w = moltest::JunkCosts();
              g->ReadGraph(DataFile("files_valid.gra"), w.get(), w.get(), nullptr);
            }),
            kPrefix + "ReadGraph: trop de couts demandes par rapport a NCOSTS");
  EXPECT_EQ(FailureText([&] {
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
  g->WriteGraph(out, w1.get(), nullptr, nullptr, nullptr, "Exemple", 80, 0);
  EXPECT_EQ(out.str(),
            "\n* Exemple\nNX=3, NY=0, COSTS=1, M=3\n* Noeud: Successeurs (Co\x96ts)\n"
            "*------:--------------------\n     1 : 2(5), 3(7)\n     2 : 3(1)\n");
  EXPECT_EQ(console.reads, 0);
  EXPECT_EQ(console.written, "");

  // Too narrow for one successor: still one per line.
  out.str("");
  g->WriteGraph(out, w1.get(), nullptr, nullptr, nullptr, "*deja", 10, 0);
  EXPECT_EQ(out.str(),
            "\n*deja\nNX=3, NY=0, COSTS=1, M=3\n* Noeud: Successeurs (Co\x96ts)\n"
            "*------:--------------------\n     1 : 2(5),\n       : 3(7)\n     2 : 3(1)\n");

  // Costs through INV, the cost gaps skipped, wider costs right-aligned.
  auto w3 = moltest::JunkCosts();
  auto inv = std::make_unique<TINVERSE>();
  (*inv)[1] = 3;
  (*inv)[2] = 2;
  (*inv)[3] = 1;
  (*w3)[1] = -40;
  (*w3)[2] = 6;
  (*w3)[3] = 123;
  out.str("");
  g->WriteGraph(out, w1.get(), nullptr, w3.get(), inv.get(), "", 80, 0);
  EXPECT_EQ(out.str(),
            "\nNX=3, NY=0, COSTS=3, M=3\n* Noeud: Successeurs (Co\x96ts)\n"
            "*------:--------------------\n     1 : 2(1,123), 3(7,  6)\n     2 : 3(5,-40)\n");

  TStringList items = {"old"};
  g->AffGraphs(items, w1.get(), nullptr, nullptr, nullptr, "Exemple", 80);
  EXPECT_EQ(items, (TStringList{"", "* Exemple", "NX=3, NY=0, COSTS=1, M=3",
                                "* Noeud: Successeurs (Couts)", "*------:--------------------",
                                "1 :2(5),3(7)", "2 :3(1)"}));
  g->AffGraphs(items, nullptr, nullptr, nullptr, nullptr, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=3, NY=0, COSTS=0, M=3", "* Noeud: Successeurs",
                                "*------:------------", "1 :2,3", "2 :3"}));

  auto empty = std::make_unique<T_GRAPHE_LISTE>();
  out.str("");
  empty->WriteGraph(out, nullptr, nullptr, nullptr, nullptr, "", 80, 0);
  EXPECT_EQ(out.str(), "\nNX=0, NY=0, COSTS=0, M=0\n* Graphe vide!\n");
  empty->AffGraphs(items, nullptr, nullptr, nullptr, nullptr, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=0, NY=0, COSTS=0, M=0", "* Graphe vide!"}));
  empty->Ecrire_NX(2);
  empty->Ecrire_SIMPLE(true);
  out.str("");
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
  for (int i = 0; i < 10; ++i) want += (i % 2 == 0 ? prompt : "") + rows[i] + "\n";
  want += "Fin de listing. Une touche...\n";
  EXPECT_EQ(console.written, want);
  EXPECT_EQ(console.reads, 6);
}

TEST_F(GraphFiles, WriteGraphThenReadGraphGivesTheGraphBack) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  // The example file with its one cost.
  auto c1 = moltest::JunkCosts();
  g->ReadGraph(DataFile("files_example.gra"), c1.get(), nullptr, nullptr);
  {
    std::ofstream out(Path("example.gra"));
    g->WriteGraph(out, c1.get(), nullptr, nullptr, nullptr, "exemple", 80, 0);
  }
  auto e = std::make_unique<T_GRAPHE_LISTE>();
  auto c2 = moltest::JunkCosts();
  e->ReadGraph(Path("example.gra"), c2.get(), nullptr, nullptr);
  EXPECT_EQ(ArcGroups(*e), ArcGroups(*g));
  EXPECT_EQ(std::vector<int32_t>(c2->begin(), c2->begin() + 5),
            std::vector<int32_t>(c1->begin(), c1->begin() + 5));

  std::vector<std::unique_ptr<TARCCOST>> w;
  for (int c = 0; c < 3; ++c) w.push_back(moltest::JunkCosts());
  g->ReadGraph(DataFile("files_petersen.gra"), nullptr, nullptr, nullptr);
  // Equal costs on both arcs of an edge, as a simple graph needs.
  for (NODE x = 1; x <= g->GraphOrder(); ++x)
    for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(static_cast<NODE>(x + 1)); ++k) {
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
      for (ARCNUM k = 1; k <= g->Lire_M(); ++k) (*w[1])[k] = (*w[2])[k] = (*w[0])[k];
    }
    const int widths[] = {80, 40, 12};
    for (int width : widths) {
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
    m->WriteMatrix(out, "court", width, 0);
    EXPECT_EQ(out.str(),
              "\n* court\nNX=3, NY=0, NOARC=0, M=4, SIMPLE\n* : 1\n*-:--\n1 : 0\n2 : 5\n3 : 0\n");
    EXPECT_EQ(console.written, "* WIDTH trop petit: lignes coupees\n");
  }

  // Paging: the counter starts at 3, +1 for the message, +1 for the cut.
  console.written.clear();
  out.str("");
  m->WriteMatrix(out, "", 80, 2);
  EXPECT_EQ(out.str(), listing);
  EXPECT_EQ(console.written,
            "Appuyer sur une touche pour continuer\nAppuyer sur une touche pour continuer\n"
            "Fin de listing. Click pour continuer...\n");
  EXPECT_EQ(console.reads, 3);
  console.written.clear();
  m->WriteMatrix(out, "msg", 8, 5);
  EXPECT_EQ(console.written,
            "* WIDTH trop petit: lignes coupees\nAppuyer sur une touche pour continuer\n"
            "Fin de listing. Click pour continuer...\n");

  TStringList items = {"old"};
  m->AffMatrixs(items, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=3, NY=0, NOARC=0, M=4, SIMPLE", "* :", "1, 2, 3",
                                "*-:--------", "1 : 0 5 0", "2 : 5 0 12", "3 : 0 12 0"}));

  // Bipartite columns are numbered after the left nodes.
  m->ReadMatrix(Write("bip.mat", "NX=2, NY=3\n1: 1,0,2\n2: 0,3,0\n"));
  out.str("");
  m->WriteMatrix(out, "", 80, 0);
  EXPECT_EQ(out.str(),
            "\nNX=2, NY=3, NOARC=0, M=3, BIPARTI\n* :3,4,5\n*-:-----\n1 :1,0,2\n2 :0,3,0\n");
  m->AffMatrixs(items, "*b", 80);
  EXPECT_EQ(items, (TStringList{"", "*b", "NX=2, NY=3, NOARC=0, M=3, BIPARTI", "* :", "3, 4, 5",
                                "*-:-----", "1 : 1 0 2", "2 : 0 3 0"}));

  auto empty = std::make_unique<T_GRAPHE_MATRICIEL>();
  out.str("");
  empty->WriteMatrix(out, "", 80, 0);
  EXPECT_EQ(out.str(), "\nNX=0, NY=0, NOARC=0, M=0\n* Graphe vide!\n");
  empty->Ecrire_NX(4);
  empty->Ecrire_NoArc(-1);
  for (NODE i = 1; i <= 4; ++i)
    for (NODE j = 1; j <= 4; ++j) empty->Ecrire_A(i, j, -1);
  empty->AffMatrixs(items, "", 80);
  EXPECT_EQ(items, (TStringList{"", "NX=4, NY=0, NOARC=-1, M=0",
                                "* Graphe n'ayant que des sommets isoles!"}));

  // Rows wider than 254 characters are refused before any matrix line.
  auto wide = std::make_unique<T_GRAPHE_MATRICIEL>();
  wide->RandMatrix(130, 0, false, true, false, 1, 1, 0, 0.01, 3, false);
  out.str("");
  EXPECT_EQ(FailureText([&] { wide->WriteMatrix(out, "", 255, 0); }),
            kPrefix + "WriteMatrix: lignes de matrice de + de 254 caracteres");
  EXPECT_EQ(out.str().find("* :"), std::string::npos);
  EXPECT_EQ(FailureText([&] { wide->AffMatrixs(items, "", 255); }),
            kPrefix + "WriteMatrix: lignes de matrice de + de 254 caractdres");
}

TEST_F(GraphFiles, WriteMatrixThenReadMatrixGivesTheMatrixBack) {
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
  auto again = std::make_unique<T_GRAPHE_MATRICIEL>();
  again->ReadMatrix(Path("example.mat"));
  EXPECT_TRUE(again->Lire_SIMPLE());
  for (NODE i = 1; i <= 3; ++i)
    for (NODE j = 1; j <= 3; ++j) EXPECT_EQ(again->Lire_A(i, j), example->Lire_A(i, j));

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
    for (int i = 1; i <= c.nx; ++i)
      for (int j = 1; j <= m->LastCol(); ++j)
        ASSERT_EQ(back->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)),
                  m->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)));
  }
}

TEST_F(GraphFiles, ReaderAndListingGuards) {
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
  EXPECT_EQ(FailureText([&] { g->AffGraphs(items, w.get(), nullptr, nullptr, inv.get(), "", 80); }),
            kPrefix + "WriteGraph: INV[2] hors des tableaux de couts");
  // Normalize removes blanks only and upper-cases a..z only.
  std::string s = " a b\tc-\xE9z ";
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
  auto g = std::make_unique<ListStore>();
  g->ReadGraph(DataFile("files_example.gra"), nullptr, nullptr, nullptr);
  const auto groups = ArcGroups(*g);
  auto m = std::make_unique<MatrixStore>();
  m->ReadMatrix(DataFile("matrix_path3.mat"));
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
    EXPECT_EQ(FailureText([&] { g->ReadGraph(Write("bad.gra", text), nullptr, nullptr, nullptr); }),
              kPrefix + message);
    EXPECT_EQ(FailureText([&] { m->ReadMatrix(Write("bad.mat", text)); }), kPrefix + message);
    check_unchanged(header);
  }
  // More cost arrays asked for than the header announces.
  auto w = moltest::JunkCosts();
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
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, comment);
      auto g = std::make_unique<ListStore>();
      auto m = std::make_unique<MatrixStore>();
      const std::string got = FailureText([&] {
        if (c.matrix)
          m->ReadMatrix(Write("c.mat", text));
        else
          g->ReadGraph(Write("c.gra", text), nullptr, nullptr, nullptr);
      });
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
  EXPECT_THROW(m->ReadMatrix(Path("folder.mat")), E_EXCEPTION_U_GRAPHES);
  EXPECT_FALSE(g->FileOpen());
  EXPECT_FALSE(m->FileOpen());

  const std::string locked = Write("locked.gra", "NX=2\n1: 2\n");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  EXPECT_EQ(FailureText([&] { g->ReadGraph(locked, nullptr, nullptr, nullptr); }),
            not_found(locked));
  EXPECT_FALSE(g->FileOpen());
}
