// The cost-matrix store: element access, counts, the undirected form, random
// matrices, the forward-star form and the 0/1-matrix helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphlib_test_support.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "rng.h"

using namespace suite;
using moltest::ArcGroups;
using moltest::Expected;
using moltest::FailureText;

namespace {

// Every failure text from the store starts with this, so each expected message is written as
// kPrefix plus the routine's own text.
const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

using Matrix = std::unique_ptr<T_GRAPHE_MATRICIEL>;

// Petersen graph: cycle 1-2-3-4-5, spokes i-(i+5), inner 6-8-10-7-9-6.
std::vector<std::pair<int, int>> PetersenEdges() {
  return {{1, 2}, {2, 3},  {3, 4}, {4, 5},  {5, 1},  {1, 6}, {2, 7}, {3, 8},
          {4, 9}, {5, 10}, {6, 8}, {8, 10}, {10, 7}, {7, 9}, {9, 6}};
}

// Builds the 10-node Petersen graph as a cost matrix with each edge written in both directions at
// cost 1, which gives 30 arc cells, and then sets the simple flag.
Matrix PetersenMatrix() {
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  g->Ecrire_NX(10);
  // Cost 0 is the no-arc value, which is why the edges use cost 1.
  g->Ecrire_NoArc(0);
  for (auto [x, y] : PetersenEdges()) {
    g->Ecrire_A(static_cast<NODE>(x), static_cast<NODE>(y), 1);
    g->Ecrire_A(static_cast<NODE>(y), static_cast<NODE>(x), 1);
  }
  // The flag is set only after both directions of every edge are written, so the matrix already
  // matches what MatrixIsSimple checks.
  g->Ecrire_SIMPLE(true);
  return g;
}

// A square matrix from rows of cells (row i of `rows` is matrix row i + 1).
Matrix MatrixOf(const std::vector<std::vector<int32_t>>& rows, int32_t noarc, NODE ny = 0) {
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  g->Ecrire_NX(static_cast<NODE>(rows.size()));
  g->Ecrire_NY(ny);
  g->Ecrire_NoArc(noarc);
  // Columns past LastCol are still written when ny is set; the counts ignore them, as the NY=2
  // step of the first test shows.
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j)
      g->Ecrire_A(static_cast<NODE>(i + 1), static_cast<NODE>(j + 1), rows[i][j]);
  return g;
}

// Copies the NX x NX top-left block into a 0-based array so that a whole matrix can be compared in
// one EXPECT_EQ; for a bipartite matrix it also reads the columns past LastCol.
AIARRAY Block(const T_GRAPHE_MATRICIEL& g) {
  AIARRAY out(g.Lire_NX(), IARRAY(g.Lire_NX()));
  for (int i = 1; i <= g.Lire_NX(); ++i)
    for (int j = 1; j <= g.Lire_NX(); ++j)
      out[i - 1][j - 1] = g.Lire_A(static_cast<NODE>(i), static_cast<NODE>(j));
  return out;
}

}  // namespace

TEST(CostMatrix, AccessAndCountsOnEmptyAndSmallGraphs) {
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  EXPECT_EQ(g->MatrixArcs(), 0u);
  EXPECT_EQ(g->GraphLoops(), 0);
  EXPECT_TRUE(g->MatrixIsSimple());
  // Packing an empty matrix gives a list store with HEAD(1) = 1 and no arcs; nullptr means no cost
  // array is filled.
  auto packed = g->Pack(nullptr);
  EXPECT_EQ(packed->Lire_HEAD(1), 1u);
  EXPECT_EQ(packed->Lire_M(), 0u);

  // Cell (1000,1000) is accepted, so indices run 1..1000 and 1001 is the first index refused.
  g->Ecrire_A(1000, 1000, 5);
  EXPECT_EQ(g->Lire_A(1000, 1000), 5);
  // Cells beyond the matrix are refused, not written next to it.
  EXPECT_EQ(FailureText([&] { g->Ecrire_A(1001, 1, 5); }),
            kPrefix + "Ecrire_A: indice (1001,1) hors de la matrice");
  EXPECT_EQ(FailureText([&] { g->Lire_A(1, 1001); }),
            kPrefix + "Lire_A: indice (1,1001) hors de la matrice");

  g = MatrixOf({{7, -1, 3}, {-1, 7, -1}, {-1, 2, -1}}, -1);
  EXPECT_EQ(g->LastCol(), 3);
  // With NoArc -1 the arcs are (1,1)=7, (1,3)=3, (2,2)=7 and (3,2)=2, which makes 4 arcs; of
  // these, (1,1) and (2,2) are the 2 loops.
  EXPECT_EQ(g->MatrixArcs(), 4u);
  EXPECT_EQ(g->GraphLoops(), 2);
  g->Ecrire_NY(2);  // bipartite: 3 rows of 2 columns, no loops
  EXPECT_EQ(g->LastCol(), 2);
  // Once NY=2 only columns 1..2 count, leaving (1,1), (2,2) and (3,2); a bipartite matrix reports
  // no loops even when a diagonal cell holds an arc.
  EXPECT_EQ(g->MatrixArcs(), 3u);
  EXPECT_EQ(g->GraphLoops(), 0);
}

TEST(CostMatrix, SimpleTestAndRepair) {
  struct Case {
    std::vector<std::vector<int32_t>> rows;
    NODE ny;
    bool simple;
  };
  // In the second case the two directions cost 4 and 5, so they do not form one edge.
  const Case cases[] = {
      {{{0, 4}, {4, 0}}, 0, true},  {{{0, 4}, {5, 0}}, 0, false},  // asymmetric costs
      {{{0, 4}, {0, 0}}, 0, false},                                // one direction only
      {{{1, 4}, {4, 0}}, 0, false},                                // a loop
      {{{0, 4}, {5, 0}}, 1, true},                                 // bipartite: true at once
  };
  for (const Case& c : cases) EXPECT_EQ(MatrixOf(c.rows, 0, c.ny)->MatrixIsSimple(), c.simple);

  // An arc given in one direction becomes an edge with its cost.
  auto g = MatrixOf({{9, 0, 0}, {5, 0, 0}, {0, 6, 0}}, 0);
  g->MakeMatrixSimple();
  EXPECT_TRUE(g->Lire_SIMPLE());
  // Loop (1,1)=9 is cleared, (2,1)=5 is copied to (1,2) and (3,2)=6 is copied to (2,3).
  EXPECT_EQ(Block(*g), (AIARRAY{{0, 5, 0}, {5, 0, 6}, {0, 6, 0}}));
  EXPECT_TRUE(g->MatrixIsSimple());

  g = MatrixOf({{0, 7}, {5, 0}}, 0);
  EXPECT_EQ(FailureText([&] { g->MakeMatrixSimple(); }),
            kPrefix + "MakeMatrixSimple: conflit de cout ligne2, colonne 1");
  EXPECT_FALSE(g->Lire_SIMPLE());
  // A conflict met after a cell to copy leaves the matrix as it was.
  g = MatrixOf({{0, 0, 0}, {5, 0, 6}, {0, 7, 0}}, 0);
  EXPECT_EQ(FailureText([&] { g->MakeMatrixSimple(); }),
            kPrefix + "MakeMatrixSimple: conflit de cout ligne3, colonne 2");
  // The cell (1,2) does not keep the 5 that (2,1) would have given it.
  EXPECT_EQ(Block(*g), (AIARRAY{{0, 0, 0}, {5, 0, 6}, {0, 7, 0}}));

  g = MatrixOf({{0, 7}, {5, 0}}, 0, 1);
  g->MakeMatrixSimple();  // bipartite: untouched
  EXPECT_FALSE(g->Lire_SIMPLE());
  // For a bipartite matrix neither the cells nor the flag change.
  EXPECT_EQ(g->Lire_A(1, 2), 7);
}

TEST(CostMatrix, RandMatrixRefusesBadArgumentsBeforeTouchingTheGraph) {
  struct Case {
    NODE nx, ny;
    bool simple, loopless, layered;
    int32_t cmin, cmax, noarc;
    double p;
    const char* message;
  };
  const double nan = std::nan("");
  // Both 5 and 1 lie in [1,9], so a no-arc value at a bound of the cost range is refused like one
  // inside it; 990 + 10 = 1000 is one past the 999-node limit.
  const Case cases[] = {
      {3, 2, false, true, false, 1, 9, 0, 0.5, "RandMatrix: graphe biparti mais oriente"},
      {3, 0, true, true, true, 1, 9, 0, 0.5, "RandMatrix: graphe en couches mais non oriente"},
      {3, 0, false, false, true, 1, 9, 0, 0.5,
       "RandMatrix: graphe en couches avec boucles permises"},
      {3, 0, true, false, false, 1, 9, 0, 0.5, "RandMatrix: graphe simple avec boucles permises"},
      {3, 0, false, true, false, 1, 9, 5, 0.5, "RandMatrix: RNoArc dans [CMin,CMax]"},
      {3, 0, false, true, false, 1, 9, 1, 0.5, "RandMatrix: RNoArc dans [CMin,CMax]"},
      {3, 0, false, true, false, 1, 9, 0, -0.1, "RandMatrix: probabilite invalide"},
      {3, 0, false, true, false, 1, 9, 0, 1.5, "RandMatrix: probabilite invalide"},
      {3, 0, false, true, false, 9, 1, 0, 0.5, "RandMatrix: intervalle [CMin,CMax] invalide"},
      {990, 10, true, true, false, 1, 9, 0, 0.5, "RandMatrix: NX+NY=1000 depasse 999"},
  };
  for (const Case& c : cases) {
    // The 2x2 matrix of 4s with NoArc 8 is the state each refused call must leave intact, as
    // checked below.
    auto g = MatrixOf({{4, 4}, {4, 4}}, 8);
    EXPECT_EQ(FailureText([&] {
                g->RandMatrix(c.nx, c.ny, c.simple, c.loopless, c.layered, c.cmin, c.cmax, c.noarc,
                              c.p, 1, false);
              }),
              kPrefix + c.message);
    EXPECT_EQ(g->Lire_NX(), 2);
    EXPECT_EQ(g->Lire_NoArc(), 8);
    EXPECT_EQ(g->Lire_A(1, 1), 4);
  }
  // A NaN probability passes the test, and no cell then gets an arc.
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  // Loops are allowed here, so all 16 cells are candidates and none of them gets an arc.
  g->RandMatrix(4, 0, false, false, false, 1, 9, 0, nan, 1, false);
  EXPECT_EQ(g->MatrixArcs(), 0u);
}

TEST(CostMatrix, RandMatrixDrawsInTheFixedOrder) {
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  // One real per candidate cell when every test fails: the next draw is
  // output 101 of MT19937(RSEED).
  std::mt19937 reference(4321);
  reference.discard(100);
  g->RandMatrix(10, 0, false, false, false, 1, 9, 0, 0.0, 4321, false);
  EXPECT_EQ(g->MatrixArcs(), 0u);
  // Rng() is the generator RandMatrix draws from; comparing its next output with the reference
  // checks exactly how many draws were consumed.
  EXPECT_EQ(Rng()(), reference());
  // Every test passes: one real and one integer per cell.
  reference.seed(4321);
  reference.discard(200);
  // NoArc 100 lies outside [-3,3] and p is 1, so all 100 cells get an arc, the 10 diagonal cells
  // among them.
  g->RandMatrix(10, 0, false, false, false, -3, 3, 100, 1.0, 4321, false);
  EXPECT_EQ(g->MatrixArcs(), 100u);
  EXPECT_EQ(g->GraphLoops(), 10);
  EXPECT_EQ(Rng()(), reference());
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 10; ++j) {
      EXPECT_GE(g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)), -3);
      EXPECT_LE(g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)), 3);
    }
  // The same seed, the same matrix.
  const AIARRAY first = Block(*g);
  g->RandMatrix(10, 0, false, false, false, -3, 3, 100, 1.0, 4321, false);
  EXPECT_EQ(Block(*g), first);
  // A negative seed is its 32-bit two's complement.
  reference.seed(0xFFFFFFFFu);
  reference.discard(1);
  // One cell with p 0 takes one real, so the next output is the reference's second.
  g->RandMatrix(1, 0, false, false, false, 1, 9, 0, 0.0, -1, false);
  EXPECT_EQ(Rng()(), reference());

  // Seeded from the clock: still a matrix of the asked kind.
  g->RandMatrix(10, 0, true, true, false, 1, 2, 0, 1.0, 0, true);
  // Ten loopless nodes with both directions of every edge give 10 x 9 = 90 arcs.
  EXPECT_EQ(g->MatrixArcs(), 90u);
  EXPECT_TRUE(g->MatrixIsSimple());
  // Bipartite, simple and loopless: all NX x NY cells are candidates.
  reference.seed(77);
  // There are 3 x 4 = 12 cells at two draws each, one real and one integer.
  reference.discard(2 * 12);
  g->RandMatrix(3, 4, true, true, false, 1, 9, 0, 1.0, 77, false);
  EXPECT_EQ(g->MatrixArcs(), 12u);
  EXPECT_EQ(Rng()(), reference());

  // Simple: the upper triangle is drawn and mirrored; layered keeps i < j.
  g->RandMatrix(30, 0, true, true, false, 1, 9, 0, 0.5, 5, false);
  EXPECT_TRUE(g->MatrixIsSimple());
  EXPECT_GT(g->MatrixArcs(), 0u);
  // In a layered matrix the diagonal and the lower triangle stay at NoArc 0.
  g->RandMatrix(30, 0, false, true, true, 1, 9, 0, 0.5, 5, false);
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= i; ++j)
      EXPECT_EQ(g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)), 0);
  EXPECT_GT(g->MatrixArcs(), 0u);
}

TEST(CostMatrix, RandMatrixCoversTheWidestCostRange) {
  // CMAX - CMIN + 1 = 2^32 - 1 does not fit 32 bits.
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  // NoArc INT32_MIN lies just below CMIN, so every cell gets a cost in the full range.
  g->RandMatrix(20, 0, false, false, false, INT32_MIN + 1, INT32_MAX, INT32_MIN, 1.0, 9, false);
  EXPECT_EQ(g->MatrixArcs(), 400u);
  int negative = 0;
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 20; ++j)
      if (g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)) < 0) ++negative;
  // About half of the 400 costs should be negative; the 100..300 window shows the draws cover both
  // signs.
  EXPECT_GT(negative, 100);
  EXPECT_LT(negative, 300);
}

TEST(CostMatrix, PackListsArcsByIncreasingHead) {
  const Expected expected;
  auto petersen = PetersenMatrix();
  // Expected reads named values and lines kept outside the test.
  EXPECT_EQ(petersen->MatrixArcs(), static_cast<ARCNUM>(expected.Value("petersen_arcs")));
  auto w = moltest::JunkCosts();
  auto list = petersen->Pack(w.get());
  // The 15 edges become 30 arcs, one per direction.
  EXPECT_EQ(list->Lire_M(), 30u);
  EXPECT_TRUE(list->Lire_SIMPLE());
  EXPECT_EQ(list->MaxOutDeg(), expected.Value("petersen_max_degree"));
  // ArcGroups gives each node's successors in arc order.
  const auto groups = ArcGroups(*list);
  for (const auto& line : expected.Lines("petersen_neighbours")) {
    const std::vector<NODE> want(line.begin() + 1, line.end());
    EXPECT_EQ(groups[line[0] - 1], want) << "node " << line[0];
  }
  EXPECT_EQ((*w)[1], 1);
  EXPECT_EQ((*w)[30], 1);
  // Position 31 keeps its junk value -999, so Pack writes costs only at positions 1..M.
  EXPECT_EQ((*w)[31], -999);

  // Bipartite: the left nodes' arcs, then the reverse arcs of the right ones.
  auto k33 = MatrixOf({{4, 5, 6}, {7, 8, 9}, {1, 2, 3}}, 0, 3);
  w = moltest::JunkCosts();
  list = k33->Pack(w.get());
  EXPECT_EQ(list->Lire_M(), static_cast<ARCNUM>(expected.Value("k33_arcs")));
  EXPECT_EQ(ArcGroups(*list),
            (std::vector<std::vector<NODE>>{
                {4, 5, 6}, {4, 5, 6}, {4, 5, 6}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
  // The first 9 costs come row by row: 4,5,6 / 7,8,9 / 1,2,3; the reverse arcs follow column by
  // column, so column 1 gives 4,7,1, column 2 gives 5,8,2 and column 3 gives 6,9,3.
  EXPECT_EQ(std::vector<int32_t>(w->begin() + 1, w->begin() + 19),
            (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 7, 1, 5, 8, 2, 6, 9, 3}));
  auto small = MatrixOf({{1}, {1}}, 0, 1);
  list = small->Pack(nullptr);
  // Two left nodes and one right node, which becomes node 3; node 3 gets reverse arcs back to both
  // left nodes.
  EXPECT_EQ(ArcGroups(*list), (std::vector<std::vector<NODE>>{{3}, {3}, {1, 2}}));
}

TEST(CostMatrix, PackRefusesMoreArcsThanTheListStoreHolds) {
  // A complete loopless matrix of 317 nodes has 100 172 arcs.
  auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
  g->RandMatrix(317, 0, false, true, false, 1, 1, 0, 1.0, 3, false);
  // 317 x 316 = 100172 arcs, more than the 99900 the message states.
  EXPECT_EQ(g->MatrixArcs(), 100172u);
  EXPECT_EQ(FailureText([&] { g->Pack(nullptr); }),
            kPrefix + "Pack: plus de 99900 arcs dans la matrice");
  // 316 nodes: 99 540 arcs fit.
  g->RandMatrix(316, 0, false, true, false, 1, 1, 0, 1.0, 3, false);
  // 316 x 315 = 99540 arcs, which stays under 99900.
  EXPECT_EQ(g->Pack(nullptr)->Lire_M(), 99540u);
}

TEST(CostMatrix, ZeroOneHelpersOnThePetersenGraph) {
  const Expected expected;
  auto petersen = PetersenMatrix();
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(petersen->FindDegreeOfOne(n), 3);
  EXPECT_EQ(petersen->FindDegreeOfOne(0), 0);
  EXPECT_EQ(FailureText([&] { petersen->FindDegreeOfOne(1001); }),
            kPrefix + "FindDegreeOfOne: colonne 1001 hors de la matrice");
  EXPECT_EQ(FailureText([&] { petersen->FindDegreeOfOne(-1); }),
            kPrefix + "FindDegreeOfOne: colonne -1 hors de la matrice");

  const AIARRAY a = Block(*petersen);
  AIARRAY want;
  for (const auto& line : expected.Lines("petersen_square"))
    want.emplace_back(line.begin() + 1, line.end());
  // MultiplyWithMat1 returns a times the matrix; with a equal to Petersen's own 0/1 block this is
  // its square. The first entry of each expected line is dropped from the comparison.
  EXPECT_EQ(petersen->MultiplyWithMat1(a), want);
  EXPECT_EQ(petersen->CompareWithMat(a), 1);
  AIARRAY changed = a;
  // changed[9][9] is cell (10,10), a loop absent from the graph; CompareWithMat gives 1 for equal
  // and 0 otherwise.
  changed[9][9] = 1;
  EXPECT_EQ(petersen->CompareWithMat(changed), 0);
  // A smaller C is different, and is not read past its end.
  EXPECT_EQ(petersen->CompareWithMat(AIARRAY(9, IARRAY(10, 0))), 0);
  AIARRAY short_row = a;
  short_row[4].pop_back();
  EXPECT_EQ(petersen->CompareWithMat(short_row), 0);
  // Ragged or too wide inputs are refused.
  AIARRAY ragged = a;
  ragged[2].push_back(0);
  EXPECT_EQ(FailureText([&] { petersen->MultiplyWithMat1(ragged); }),
            kPrefix + "MultiplyWithMat1: la ligne 2 a 11 cellules au lieu de 10");
  EXPECT_EQ(FailureText([&] { petersen->MultiplyWithMat1(AIARRAY(2, IARRAY(11, 1))); }),
            kPrefix + "MultiplyWithMat1: 11 colonnes pour NX=10");
  // Fewer columns than NX multiply the first rows of A; no rows give none.
  EXPECT_EQ(petersen->MultiplyWithMat1(AIARRAY{{1, 1}}), (AIARRAY{{1, 1, 1, 0, 1, 1, 1, 0, 0, 0}}));
  EXPECT_TRUE(petersen->MultiplyWithMat1(AIARRAY{}).empty());
}

TEST(CostMatrix, MultiplyAgreesWithATripleLoop) {
  std::mt19937 gen(11);
  for (int trial = 0; trial < 5; ++trial) {
    const int nx = 20 + trial * 17;
    auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
    // Cells without an arc hold 1000, and the product uses them as they are; the reference loop
    // reads the same raw cells.
    g->RandMatrix(static_cast<NODE>(nx), 0, false, false, false, -50, 50, 1000, 0.5, trial + 1,
                  false);
    const int rows = 1 + static_cast<int>(gen() % 30);
    const int width = 1 + static_cast<int>(gen() % nx);
    AIARRAY m1(rows, IARRAY(width));
    for (auto& row : m1)
      for (auto& cell : row) cell = static_cast<int32_t>(gen() % 7) - 3;
    // The largest entry is at most 88 x 3 x 1000 = 264000, so the int32 result can equal the int64
    // reference sum.
    const AIARRAY got = g->MultiplyWithMat1(m1);
    ASSERT_EQ(got.size(), static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < nx; ++c) {
        int64_t sum = 0;
        for (int k = 0; k < width; ++k)
          sum += int64_t{m1[r][k]} * g->Lire_A(static_cast<NODE>(k + 1), static_cast<NODE>(c + 1));
        ASSERT_EQ(got[r][c], sum) << r << "," << c;
      }
  }
}

TEST(CostMatrix, PackAgreesWithAScanOfTheCells) {
  for (int trial = 0; trial < 4; ++trial) {
    auto g = std::make_unique<T_GRAPHE_MATRICIEL>();
    const bool bipartite = trial % 2 == 1;
    // In the bipartite trials 400 + 599 = 999 nodes, the largest accepted; the other trials use
    // 300 and 500 nodes.
    const NODE nx = static_cast<NODE>(bipartite ? 400 : 300 + trial * 100);
    const NODE ny = static_cast<NODE>(bipartite ? 599 : 0);
    // At p 0.12 the bipartite case expects about 400 x 599 x 0.12 ≈ 28752 cells, and about twice
    // that as arcs counting the reverse ones, which stays under the 99900-arc limit.
    g->RandMatrix(nx, ny, bipartite, true, false, -9, 9, 100, bipartite ? 0.12 : 0.2, trial, false);
    auto w = moltest::JunkCosts();
    auto list = g->Pack(w.get());
    std::vector<std::pair<int, int>> want;  // (tail, head) in scan order
    std::vector<int32_t> costs;
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= g->LastCol(); ++j)
        if (g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)) != 100) {
          want.emplace_back(i, bipartite ? nx + j : j);
          costs.push_back(g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)));
        }
    // The reverse arcs come after all row arcs, taken column by column, and carry the same cell's
    // cost.
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        if (g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)) != 100) {
          want.emplace_back(nx + j, i);
          costs.push_back(g->Lire_A(static_cast<NODE>(i), static_cast<NODE>(j)));
        }
    ASSERT_EQ(list->Lire_M(), want.size());
    ARCNUM k = 0;
    for (int x = 1; x <= nx + ny; ++x)
      for (ARCNUM a = list->Lire_HEAD(static_cast<NODE>(x));
           a < list->Lire_HEAD(static_cast<NODE>(x + 1)); ++a) {
        // Arcs are numbered from 1 in node order with no gaps, and HEAD(x + 1) ends node x's arcs.
        ASSERT_EQ(a, k + 1);
        ASSERT_EQ(want[k], std::make_pair(x, static_cast<int>(list->Lire_SUCC(a))));
        ASSERT_EQ((*w)[a], costs[k]);
        ++k;
      }
    EXPECT_EQ(k, want.size());
  }
}
