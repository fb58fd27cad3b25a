// Operations of the cost-matrix store: element access, arc counts, the
// undirected form, random test matrices, the forward-star form and the
// 0/1-matrix helpers.
#include <cmath>

#include "graphinternal.h"
#include "graphstore.h"
#include "rng.h"

namespace suite {

// Checks only against the array's slots, not NX or NY, so a cell outside the current graph can
// still be read.
int32_t T_GRAPHE_MATRICIEL::Lire_A(NODE I, NODE J) const {
  if (I >= kNodeSlots || J >= kNodeSlots)
    Error("Lire_A: indice (" + EdInt(I) + "," + EdInt(J) + ") hors de la matrice");
  return A[I][J];
}

void T_GRAPHE_MATRICIEL::Ecrire_A(NODE I, NODE J, int32_t X) {
  if (I >= kNodeSlots || J >= kNodeSlots)
    Error("Ecrire_A: indice (" + EdInt(I) + "," + EdInt(J) + ") hors de la matrice");
  A[I][J] = X;
}

// Counts every cell other than NOARC in rows 1..NX and columns 1..LastCol(). In a symmetric matrix
// an edge between i and j fills two cells and so is counted twice.
ARCNUM T_GRAPHE_MATRICIEL::MatrixArcs() const {
  ARCNUM count = 0;
  const int cols = LastCol();
  for (int i = 1; i <= NX; ++i)
    for (int j = 1; j <= cols; ++j)
      if (A[i][j] != NOARC) ++count;
  return count;
}

// A bipartite matrix (NY > 0) always counts as simple. Otherwise each cell below the diagonal must
// equal its mirror, and the diagonal must hold no arc.
bool T_GRAPHE_MATRICIEL::MatrixIsSimple() const {
  if (NY > 0) return true;
  for (int i = 2; i <= NX; ++i)
    for (int j = 1; j < i; ++j)
      if (A[i][j] != A[j][i]) return false;
  for (int i = 1; i <= NX; ++i)
    if (A[i][i] != NOARC) return false;
  return true;
}

void T_GRAPHE_MATRICIEL::MakeMatrixSimple() {
  if (NY > 0) return;
  // Checked before anything changes: a conflict leaves the matrix as it was.
  for (int i = 2; i <= NX; ++i)
    for (int j = 1; j < i; ++j)
      if (A[i][j] != NOARC && A[j][i] != NOARC && A[j][i] != A[i][j])
        Error("MakeMatrixSimple: conflit de cout ligne" + EdInt(i) + ", colonne " + EdInt(j));
  // Each pair takes whichever side holds an arc. For example, A[2][1]=NOARC and A[1][2]=5 leaves
  // both cells at 5. The check above has already refused two different costs.
  for (int i = 2; i <= NX; ++i) {
    for (int j = 1; j < i; ++j) {
      if (A[i][j] == NOARC)
        A[i][j] = A[j][i];
      else
        A[j][i] = A[i][j];
    }
  }
  // Loops are dropped, since a simple graph has none.
  for (int i = 1; i <= NX; ++i) A[i][i] = NOARC;
  SIMPLE = true;
}

void T_GRAPHE_MATRICIEL::RandMatrix(NODE nx, NODE ny, bool simple, bool loopless, bool layered,
                                    int32_t CMIN, int32_t CMAX, int32_t noarc, double GENPROB,
                                    int32_t RSEED, bool RESET) {
  if (ny > 0 && !simple) Error("RandMatrix: graphe biparti mais oriente");
  if (layered && simple) Error("RandMatrix: graphe en couches mais non oriente");
  if (layered && !loopless) Error("RandMatrix: graphe en couches avec boucles permises");
  if (simple && !loopless) Error("RandMatrix: graphe simple avec boucles permises");
  if (CMIN <= noarc && noarc <= CMAX) Error("RandMatrix: RNoArc dans [CMin,CMax]");
  if (GENPROB < 0 || GENPROB > 1) Error("RandMatrix: probabilite invalide");
  if (CMAX < CMIN) Error("RandMatrix: intervalle [CMin,CMax] invalide");
  // The matrix has room for MAXNODE nodes only.
  if (nx + ny > MAXNODE)
    Error("RandMatrix: NX+NY=" + EdInt(nx + ny) + " depasse " + EdInt(MAXNODE));

  graphlib::SeedGenerator(RSEED, RESET);
  NX = nx;
  NY = ny;
  NOARC = noarc;
  SIMPLE = simple;
  const int cols = LastCol();
  for (int i = 1; i <= NX; ++i)
    for (int j = 1; j <= cols; ++j) A[i][j] = NOARC;

  auto fill = [&](int i, int j) {
    if (RandomReal() < GENPROB) A[i][j] = graphlib::DrawCost(CMIN, CMAX);
  };
  // Bipartite and plain directed matrices draw every cell. Simple and layered ones draw only cells
  // with j > i, so every layered arc runs from a lower node to a higher one.
  if (NY > 0 || (!simple && !layered)) {
    for (int i = 1; i <= NX; ++i)
      for (int j = 1; j <= cols; ++j) fill(i, j);
  } else {
    for (int i = 1; i <= NX; ++i)
      for (int j = i + 1; j <= NX; ++j) fill(i, j);
    if (simple)
      for (int i = 2; i <= NX; ++i)
        for (int j = 1; j < i; ++j) A[i][j] = A[j][i];
  }
  // A directed loopless matrix drew its diagonal as well, so that diagonal is cleared here.
  if (loopless && NY == 0)
    for (int i = 1; i <= NX; ++i) A[i][i] = NOARC;
}

// HEAD[x] is the number of x's first arc, and the final HEAD[NX+NY+1] = m+1 closes the last node's
// range. A bipartite edge is stored twice, once from its row node and once from its column node.
// For NX=2, NY=1 and A[1][1]=7: arc 1 is 1→3, arc 2 is 3→1, and HEAD[1..4] is 1,2,2,3.
T_GRAPHE_MATRICIEL::PTR_T_GRAPHE_LISTE T_GRAPHE_MATRICIEL::Pack(PTARCCOST W) const {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->Ecrire_NX(NX);
  g->Ecrire_NY(NY);
  g->Ecrire_SIMPLE(SIMPLE);
  ARCNUM m = 0;
  auto add = [&](int head, int32_t cost) {
    // The check comes before m grows, so at most MAXARCNUM arcs are written.
    if (m >= static_cast<ARCNUM>(MAXARCNUM))
      Error("Pack: plus de " + EdInt(MAXARCNUM) + " arcs dans la matrice");
    ++m;
    g->Ecrire_SUCC(m, static_cast<NODE>(head));
    if (W != nullptr) (*W)[m] = cost;
  };
  const int cols = LastCol();
  for (int i = 1; i <= NX; ++i) {
    g->Ecrire_HEAD(static_cast<NODE>(i), m + 1);
    for (int j = 1; j <= cols; ++j)
      if (A[i][j] != NOARC) add(NY == 0 ? j : NX + j, A[i][j]);
  }
  for (int j = 1; j <= NY; ++j) {
    g->Ecrire_HEAD(static_cast<NODE>(NX + j), m + 1);
    for (int i = 1; i <= NX; ++i)
      if (A[i][j] != NOARC) add(i, A[i][j]);
  }
  g->Ecrire_HEAD(static_cast<NODE>(NX + NY + 1), m + 1);
  g->Ecrire_M(m);
  return g;
}

// Counts the nonzero cells of column N over rows 1..NX. Zero is tested, not NOARC.
int32_t T_GRAPHE_MATRICIEL::FindDegreeOfOne(int32_t N) const {
  if (N < 0 || N >= kNodeSlots)
    Error("FindDegreeOfOne: colonne " + EdInt(N) + " hors de la matrice");
  int32_t count = 0;
  for (int i = 1; i <= NX; ++i)
    if (A[i][N] != 0) ++count;
  return count;
}

// Multiplies M1, of r rows and width columns, by rows 1..width of A, restricted to columns 1..NX,
// giving r rows of NX values. The width is taken from M1's last row, and every row must match it.
// For example, M1 = {{1,1}} yields the sums of A's first two rows.
AIARRAY T_GRAPHE_MATRICIEL::MultiplyWithMat1(const AIARRAY& M1) const {
  AIARRAY result;
  if (M1.empty()) return result;
  const size_t width = M1.back().size();
  for (size_t r = 0; r < M1.size(); ++r)
    if (M1[r].size() != width)
      Error("MultiplyWithMat1: la ligne " + EdInt(static_cast<int32_t>(r)) + " a " +
            EdInt(static_cast<int32_t>(M1[r].size())) + " cellules au lieu de " +
            EdInt(static_cast<int32_t>(width)));
  if (width > NX)
    Error("MultiplyWithMat1: " + EdInt(static_cast<int32_t>(width)) +
          " colonnes pour NX=" + EdInt(NX));
  result.assign(M1.size(), IARRAY(NX, 0));
  for (size_t r = 0; r < M1.size(); ++r) {
    for (int c = 0; c < NX; ++c) {
      // 32-bit arithmetic that wraps around, as the sums have always been made.
      uint32_t sum = 0;
      for (size_t k = 0; k < width; ++k)
        sum += static_cast<uint32_t>(M1[r][k]) * static_cast<uint32_t>(A[k + 1][c + 1]);
      result[r][c] = static_cast<int32_t>(sum);
    }
  }
  return result;
}

// Returns 1 only when C's first NX rows and columns equal A's. A C that is too short gives 0, and
// extra cells are ignored.
int32_t T_GRAPHE_MATRICIEL::CompareWithMat(const AIARRAY& C) const {
  if (C.size() < NX) return 0;
  for (int i = 1; i <= NX; ++i) {
    if (C[i - 1].size() < NX) return 0;
    for (int j = 1; j <= NX; ++j)
      if (C[i - 1][j - 1] != A[i][j]) return 0;
  }
  return 1;
}

}  // namespace suite
