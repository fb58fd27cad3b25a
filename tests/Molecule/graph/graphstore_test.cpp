/*
 * Exercises the list and matrix graph stores and the static helpers of T_GRAPHE on graphs small
 * enough to check by hand. Most tests build a graph with ListGraph and fill output arrays with a
 * marker value first. They then check both the slots a query writes and the slots it must leave
 * alone. Refusals are read through ErrorText, which turns an E_EXCEPTION_U_GRAPHES into its
 * message text. Console helpers run under a RecordingConsole, so prompts are answered at once, and
 * MatrixForTest writes matrix cells directly through a subclass.
 */
#include "graphstore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "graphlib_test_support.h"
#include "graphtest_support.h"

using namespace suite;
using moltest::ListGraph;

namespace {

// Any other exception type passes through; a call that returns normally yields "(no error)", so a
// missing throw shows up as a text mismatch.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const E_EXCEPTION_U_GRAPHES& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(GraphStore, NewStoreIsEmpty) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  EXPECT_EQ(g->Lire_NX(), 0);
  EXPECT_EQ(g->Lire_NY(), 0);
  EXPECT_EQ(g->Lire_M(), 0u);
  EXPECT_FALSE(g->Lire_SIMPLE());
  EXPECT_EQ(g->GraphOrder(), 0);
  EXPECT_EQ(g->MaxOutDeg(), 0);
  EXPECT_EQ(g->GraphLoops(), 0);
  // On an empty store HEAD reads as 0 up to index 1000, and GetInDegrees with no nodes writes
  // nothing, so the 7s survive.
  EXPECT_EQ(g->Lire_HEAD(0), 0u);
  EXPECT_EQ(g->Lire_HEAD(1000), 0u);
  EXPECT_EQ(g->Lire_SUCC(MAXARCNUM + 1), 0);
  TNODEINFO indeg;
  indeg.fill(7);
  g->GetInDegrees(indeg);
  EXPECT_EQ(indeg[0], 7);
  EXPECT_EQ(indeg[1], 7);

  auto matrix = std::make_unique<T_GRAPHE_MATRICIEL>();
  EXPECT_EQ(matrix->GraphOrder(), 0);
  EXPECT_EQ(matrix->GraphLoops(), 0);
}

TEST(GraphStore, DegreeQueriesOnASmallGraph) {
  // 1 -> 2, 3; 2 -> 2, 2 (two loops); 3 -> 1; 4 has no arcs.
  auto g = ListGraph({{2, 3}, {2, 2}, {1}, {}});
  EXPECT_EQ(g->OutDeg(1), 2);
  EXPECT_EQ(g->OutDeg(4), 0);
  EXPECT_EQ(g->MaxOutDeg(), 2);
  EXPECT_EQ(g->GraphLoops(), 1);  // two loops on one node count once

  // Node 2 gets one arc from 1 plus its own two loops, hence an in-degree of 3.
  TNODEINFO indeg{};
  g->GetInDegrees(indeg);
  EXPECT_EQ(indeg[1], 1);
  EXPECT_EQ(indeg[2], 3);
  EXPECT_EQ(indeg[3], 1);
  EXPECT_EQ(indeg[4], 0);

  TNODEINFO succ;
  succ.fill(9);
  NODE last = 99;
  // GetSucc writes the successors from slot 1 and sets last to their count; the clearing covers
  // 0..NX+NY, here 0..4.
  g->GetSucc(1, succ, last);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(succ[0], 0);
  EXPECT_EQ(succ[1], 2);
  EXPECT_EQ(succ[2], 3);
  EXPECT_EQ(succ[3], 0);  // cleared over 0..NX+NY
  EXPECT_EQ(succ[4], 0);
  EXPECT_EQ(succ[5], 9);  // beyond NX+NY: untouched

  succ.fill(9);
  g->GetSucc(4, succ, last);
  EXPECT_EQ(last, 0);
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(succ[x], 0) << x;

  THEAD arcs;
  arcs.fill(9);
  g->GetOutArc(3, arcs, last);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(arcs[1], 5u);  // arcs 1, 2 leave node 1 and 3, 4 node 2
  EXPECT_EQ(arcs[2], 0u);
}

// A node array has slots up to 1000: degree 1000 fills arcs[1000], while degree 1001 throws
// instead of writing past the end.
TEST(GraphStore, OutDegreeBeyondTheCallersArrayIsRefused) {
  // Multiple arcs let one node have more successors than a node array holds.
  for (int degree : {1000, 1001}) {
    auto g = ListGraph({std::vector<NODE>(degree, 2), {}});
    TNODEINFO succ{};
    THEAD arcs{};
    NODE last = 0;
    if (degree == 1000) {
      g->GetSucc(1, succ, last);
      EXPECT_EQ(last, 1000);
      g->GetOutArc(1, arcs, last);
      EXPECT_EQ(arcs[1000], 1000u);
    } else {
      EXPECT_THROW(g->GetSucc(1, succ, last), E_EXCEPTION_U_GRAPHES);
      EXPECT_THROW(g->GetOutArc(1, arcs, last), E_EXCEPTION_U_GRAPHES);
    }
  }
}

// NX=998 with NY=1 is accepted but NY=2 is not, and a refused NY keeps the previous value; HEAD
// index 1000 reads, yet OutDeg(1000) is refused.
TEST(GraphStore, CountsAndIndicesBeyondTheCapacityAreRefused) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  EXPECT_THROW(g->Ecrire_NX(1000), E_EXCEPTION_U_GRAPHES);
  g->Ecrire_NX(998);
  g->Ecrire_NY(1);
  EXPECT_THROW(g->Ecrire_NY(2), E_EXCEPTION_U_GRAPHES);
  EXPECT_EQ(g->Lire_NY(), 1);
  EXPECT_THROW(g->Ecrire_M(MAXARCNUM + 1), E_EXCEPTION_U_GRAPHES);
  EXPECT_THROW(g->Lire_HEAD(1001), E_EXCEPTION_U_GRAPHES);
  EXPECT_THROW(g->Ecrire_SUCC(MAXARCNUM + 2, 1), E_EXCEPTION_U_GRAPHES);
  EXPECT_THROW(g->OutDeg(1000), E_EXCEPTION_U_GRAPHES);
}

TEST(GraphStore, ErrorCarriesTheUnitPrefix) {
  EXPECT_EQ(ErrorText([] { T_GRAPHE::Error("boom"); }), "Unite: U_GRAPHES, Message : boom");
}

TEST(GraphStore, PauseAndCountLineUseTheConsole) {
  moltest::RecordingConsole console;
  T_GRAPHE::Pause("Suite ?");
  EXPECT_EQ(console.written, "Suite ?\n");
  EXPECT_EQ(console.reads, 1);

  console.written.clear();
  console.reads = 0;
  int32_t line = 1;
  for (int i = 0; i < 10; ++i) T_GRAPHE::CountLine(line, 0);
  EXPECT_EQ(line, 11);
  EXPECT_EQ(console.reads, 0);

  line = 1;
  std::vector<int32_t> seen;
  for (int i = 0; i < 9; ++i) {
    // With page size 3 the counter runs 2, 3, then wraps to 1; each wrap writes the continue
    // prompt and reads one line, three times in nine calls.
    T_GRAPHE::CountLine(line, 3);
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(console.reads, 3);
  EXPECT_EQ(console.written,
            "Appuyer sur une touche pour continuer\n"
            "Appuyer sur une touche pour continuer\n"
            "Appuyer sur une touche pour continuer\n");
}

TEST(GraphStore, CostArrayHelpers) {
  auto a = std::make_unique<TARCCOST>();
  auto b = std::make_unique<TARCCOST>();
  TPTARCCOST w;
  w.fill(a.get());
  COSTNB last = 9;
  // LoadW puts its three pointers in slots 1..3 and sets last to the highest slot holding a
  // non-null one, so nullptr, b, nullptr gives 2.
  T_GRAPHE::LoadW(w, nullptr, b.get(), nullptr, last);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(w[0], a.get());  // slot 0 untouched
  EXPECT_EQ(w[1], nullptr);
  EXPECT_EQ(w[2], b.get());
  T_GRAPHE::LoadW(w, nullptr, nullptr, nullptr, last);
  EXPECT_EQ(last, 0);
  T_GRAPHE::LoadW(w, a.get(), nullptr, b.get(), last);
  EXPECT_EQ(last, 3);

  (*a)[1] = 7;
  (*a)[2] = -12;
  (*a)[3] = 300;
  // MaxCostLen is the widest decimal text among costs 1..n: 7, -12 and 300 give 3, and n=0 gives
  // 0.
  EXPECT_EQ(T_GRAPHE::MaxCostLen(a.get(), 3), 3);
  EXPECT_EQ(T_GRAPHE::MaxCostLen(a.get(), 2), 3);  // "-12"
  EXPECT_EQ(T_GRAPHE::MaxCostLen(a.get(), 0), 0);
  EXPECT_THROW(T_GRAPHE::MaxCostLen(a.get(), MAXARCNUM + 1), E_EXCEPTION_U_GRAPHES);

  EXPECT_EQ(T_GRAPHE::StringOf(0, '*'), "");
  EXPECT_EQ(T_GRAPHE::StringOf(255, '-').size(), 255u);
  EXPECT_EQ(T_GRAPHE::EdInt(-12), "-12");
}

TEST(GraphStore, GetPathReadsAFatherArray) {
  auto g = ListGraph({{}, {}, {}, {}, {}});
  TNODEINFO father{}, path{};
  NODE last = 99;
  // A search from 2 reached 4 through 5; 3 was never reached.
  father[2] = 2;
  father[5] = 2;
  father[4] = 5;
  // GetPath climbs father links from t up to s and writes them reversed: 4, 5, 2 becomes 2, 5, 4
  // with last=3.
  g->GetPath(2, 4, father, path, last);
  ASSERT_EQ(last, 3);
  EXPECT_EQ(path[1], 2);
  EXPECT_EQ(path[2], 5);
  EXPECT_EQ(path[3], 4);

  g->GetPath(2, 3, father, path, last);
  EXPECT_EQ(last, 0);

  g->GetPath(2, 2, father, path, last);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(path[1], 2);

  // father[1] is 0, not 1, so 1 was not the root of the search and GetPath refuses.
  EXPECT_EQ(ErrorText([&] { g->GetPath(1, 4, father, path, last); }),
            "Unite: U_GRAPHES, Message : GetPath: la derniere BFS/DFS n'est pas partie de s");
}

TEST(GraphStore, GetPathStopsOnAFatherCycle) {
  auto g = ListGraph({{}, {}, {}, {}, {}});
  TNODEINFO father{}, path{};
  NODE last = 0;
  father[1] = 1;
  father[3] = 4;  // 3 and 4 are each other's father: the chain never reaches 1
  father[4] = 3;
  // Unlike the unreached case above, t has a father here, so a chain that never reaches s throws,
  // whether it cycles or breaks off at 0.
  EXPECT_THROW(g->GetPath(1, 3, father, path, last), E_EXCEPTION_U_GRAPHES);
  father[4] = 0;  // a chain that ends in 0 does not lead to 1 either
  EXPECT_THROW(g->GetPath(1, 3, father, path, last), E_EXCEPTION_U_GRAPHES);
}

TEST(GraphStore, CompareNamesTheFirstDifference) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  TNODECOST a{}, b{};
  a[5] = b[5] = 4;
  EXPECT_NO_THROW(g->Compare(a, b, 10));
  a[3] = 1;
  a[7] = 1;
  // Only the first differing index, 3, is named, though 7 also differs; the message ends in a bell
  // character.
  EXPECT_EQ(ErrorText([&] { g->Compare(a, b, 10); }),
            "Unite: U_GRAPHES, Message : Compare: A et B different a l'indice 3\a");
  EXPECT_NO_THROW(g->Compare(a, b, 2));
}

namespace {
class MatrixForTest : public T_GRAPHE_MATRICIEL {
 public:
  // Sets the sizes and NOARC, then fills rows and columns 1..NX+NY with NOARC so every cell starts
  // with no arc.
  void Set(NODE nx, NODE ny, int32_t noarc) {
    Ecrire_NX(nx);
    Ecrire_NY(ny);
    NOARC = noarc;
    for (int i = 1; i <= nx + ny; ++i)
      for (int j = 1; j <= nx + ny; ++j) A[i][j] = noarc;
  }
  void Cell(NODE i, NODE j, int32_t v) { A[i][j] = v; }
};
}  // namespace

TEST(GraphStore, MatrixLoopsCountTheDiagonal) {
  auto m = std::make_unique<MatrixForTest>();
  m->Set(3, 0, -1);
  m->Cell(1, 1, 0);
  m->Cell(3, 3, 5);
  m->Cell(1, 2, 5);
  // Diagonal cells other than NOARC count: 0 at (1,1) and 5 at (3,3) give 2, while the
  // off-diagonal (1,2) does not count.
  EXPECT_EQ(m->GraphLoops(), 2);
  m->Set(2, 2, -1);
  m->Cell(1, 1, 0);
  EXPECT_EQ(m->GraphLoops(), 0);  // a bipartite matrix has no loops
}
