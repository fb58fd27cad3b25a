// The assignment problem of a bipartite cost matrix, solved as a minimum-cost
// flow, and travelling-salesman tours of a complete cost matrix: four
// construction heuristics and three improvement methods over 2-opt moves.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "graphcooling.h"
#include "graphinternal.h"
#include "graphstore.h"
#include "graphtotals.h"
#include "rng.h"

namespace suite {

using graphlib::CheckedTotal;

namespace {

// The node count of a store, checked as the store checks it, without
// touching any store.
void CheckNodeCount(int32_t count) {
  struct Probe : T_GRAPHE {
    NODE GraphLoops() const override { return 0; }
  } probe;
  probe.Ecrire_NX(static_cast<NODE>(count));
}

}  // namespace

void T_GRAPHE_LISTE::MakeNetwork(const T_GRAPHE_MATRICIEL& MAT, TARCCOST& C, TARCCOST& W, NODE& S,
                                 NODE& T) {
  const NODE nx = MAT.Lire_NX(), ny = MAT.Lire_NY();
  const int32_t noarc = MAT.Lire_NoArc();
  // Everything is checked before anything is written: a network beyond the
  // store's capacity would overrun SUCC and the caller's arrays.
  CheckNodeCount(int32_t{nx} + ny + 2);
  int64_t arcs = int64_t{nx} + ny;
  for (NODE x = 1; x <= nx; ++x)
    for (NODE y = 1; y <= ny; ++y)
      if (MAT.Lire_A(x, y) != noarc) ++arcs;
  if (arcs > MAXARCNUM) Error("MakeNetwork: trop d'arcs");

  S = static_cast<NODE>(nx + ny + 1);
  T = static_cast<NODE>(nx + ny + 2);
  NY = 0;
  Ecrire_NX(T);
  SIMPLE = false;
  M = 0;
  const auto AddSuc = [&](NODE Y, int32_t CAPA, int32_t PRICE) {
    ++M;
    SUCC[M] = Y;
    C[M] = CAPA;
    W[M] = PRICE;
  };
  for (NODE x = 1; x <= nx; ++x) {
    HEAD[x] = M + 1;
    for (NODE y = 1; y <= ny; ++y)
      if (MAT.Lire_A(x, y) != noarc) AddSuc(static_cast<NODE>(nx + y), MAXCOST, MAT.Lire_A(x, y));
  }
  for (NODE y = 1; y <= ny; ++y) {
    HEAD[nx + y] = M + 1;
    AddSuc(T, 1, 0);
  }
  HEAD[S] = M + 1;
  for (NODE x = 1; x <= nx; ++x) AddSuc(x, 1, 0);
  HEAD[T] = M + 1;
  HEAD[T + 1] = M + 1;
}

void T_GRAPHE_MATRICIEL::Assignment(NODE& CARD, int32_t& K, TNODEINFO& MATE) const {
  if (NY == 0) Error("Assignment: graphe non biparti");
  auto R = std::make_unique<T_GRAPHE_LISTE>();
  auto C = std::make_unique<TARCCOST>();
  auto W = std::make_unique<TARCCOST>();
  auto PHI = std::make_unique<TARCCOST>();
  NODE S = 0, T = 0;
  R->MakeNetwork(*this, *C, *W, S, T);
  int32_t F = 0;
  R->Busacker(*C, *W, S, T, NX < NY ? NX : NY, F, K, *PHI);
  CARD = static_cast<NODE>(F);
  for (int x = 1; x <= NX + NY; ++x) MATE[x] = 0;
  for (NODE x = 1; x <= NX; ++x) {
    for (ARCNUM k = R->Lire_HEAD(x); k < R->Lire_HEAD(x + 1); ++k) {
      if ((*PHI)[k] != 0) {
        const NODE y = R->Lire_SUCC(k);
        MATE[x] = y;
        MATE[y] = x;
        break;
      }
    }
  }
}

// ------------------------------------------------------------------ tours

namespace {

// A tour of NX nodes from and back to node 1 under a cost matrix: the
// 2-opt move and the cost along the tour shared by the improvement methods.
struct Tour {
  const COSTMATRIX& A;
  int32_t NX;
  TNODEINFO CYCLE{};
  int64_t C = 0;

  int64_t Cost(NODE i, NODE j) const { return A[i][j]; }

  // Gain of replacing (CYCLE[I1], CYCLE[I1+1]) and (CYCLE[I2], CYCLE[I2+1])
  // by (CYCLE[I1], CYCLE[I2]) and (CYCLE[I1+1], CYCLE[I2+1]).
  int64_t Gain(int32_t I1, int32_t I2) const {
    const NODE I = CYCLE[I1], J = CYCLE[I1 + 1], K = CYCLE[I2], L = CYCLE[I2 + 1];
    return Cost(I, K) + Cost(J, L) - Cost(I, J) - Cost(K, L);
  }

  void Apply(int32_t I1, int32_t I2) {
    for (int32_t l = I1 + 1, r = I2; l < r; ++l, --r) std::swap(CYCLE[l], CYCLE[r]);
  }

  // Last I2 of a move starting at I1: the two edges must not touch.
  int32_t LastI2(int32_t I1) const { return I1 == 1 ? NX - 1 : NX; }

  void Identity() {
    for (int32_t p = 1; p <= NX; ++p) CYCLE[p] = static_cast<NODE>(p);
    CYCLE[NX + 1] = 1;
    C = 0;
    for (int32_t p = 1; p <= NX; ++p) C += Cost(CYCLE[p], CYCLE[p + 1]);
  }

  void NearestNeighbour() {
    TNODEBOOL used{};
    CYCLE[1] = 1;
    C = 0;
    for (int32_t p = 1; p <= NX - 1; ++p) {
      NODE best = 0;
      for (NODE i = 2; i <= NX; ++i)
        if (!used[i] && (best == 0 || Cost(CYCLE[p], i) < Cost(CYCLE[p], best))) best = i;
      used[best] = true;
      CYCLE[p + 1] = best;
      C += Cost(CYCLE[p], best);
    }
    C += Cost(CYCLE[NX], 1);
    CYCLE[NX + 1] = 1;
  }

  void Out(TNODEINFO& cycle, int32_t& cost, const char* method) const {
    const int32_t checked = CheckedTotal(C, method);
    for (int32_t p = 1; p <= NX + 1; ++p) cycle[p] = CYCLE[p];
    cost = checked;
  }
};

// The gains of 2-opt moves are the changes of the tour's cost only on a
// symmetric matrix: on any other the cost can fall for ever.
void CheckSymmetric(const COSTMATRIX& A, int32_t NX, const char* method) {
  for (int32_t i = 1; i <= NX; ++i)
    for (int32_t j = i + 1; j <= NX; ++j)
      if (A[i][j] != A[j][i])
        T_GRAPHE::Error(std::string(method) + ": matrice non symetrique en (" + T_GRAPHE::EdInt(i) +
                        "," + T_GRAPHE::EdInt(j) + ")");
}

// A graph without nodes has the empty tour: node 1 alone, cost 0.
bool EmptyTour(int32_t nx, TNODEINFO& CYCLE, int32_t& C) {
  if (nx > 0) return false;
  CYCLE[1] = 1;
  C = 0;
  return true;
}

enum class Insertion { Nearest, Farthest, Best };

// The insertion heuristics on a successor array NEXT (node 1 alone at first).
void InsertionTour(const COSTMATRIX& matrix, int32_t NX, Insertion rule, TNODEINFO& CYCLE,
                   int32_t& C, const char* method) {
  if (EmptyTour(NX, CYCLE, C)) return;
  const auto A = [&](NODE i, NODE j) { return int64_t{matrix[i][j]}; };
  TNODEINFO NEXT{};
  NEXT[1] = 1;
  int64_t cost = 0;
  std::array<int64_t, kNodeSlots> DIST{};
  for (NODE i = 2; i <= NX; ++i) DIST[i] = A(i, 1);
  // The cheapest place for k along the partial tour from node 1.
  const auto Place = [&](NODE k, NODE& after, int64_t& extra) {
    after = 0;
    NODE i = 1;
    do {
      const NODE j = NEXT[i];
      const int64_t d = A(i, k) + A(k, j) - A(i, j);
      if (after == 0 || d < extra) {
        after = i;
        extra = d;
      }
      i = j;
    } while (i != 1);
  };
  for (int32_t step = 1; step <= NX - 1; ++step) {
    NODE k = 0, after = 0;
    int64_t extra = 0;
    if (rule == Insertion::Best) {
      for (NODE c = 1; c <= NX; ++c) {
        if (NEXT[c] != 0) continue;
        NODE a = 0;
        int64_t d = 0;
        Place(c, a, d);
        if (k == 0 || d < extra) {
          k = c;
          after = a;
          extra = d;
        }
      }
    } else {
      for (NODE c = 2; c <= NX; ++c) {
        if (NEXT[c] != 0) continue;
        const bool better = rule == Insertion::Nearest ? DIST[c] < DIST[k] : DIST[c] > DIST[k];
        if (k == 0 || better) k = c;
      }
      Place(k, after, extra);
    }
    NEXT[k] = NEXT[after];
    NEXT[after] = k;
    cost += extra;
    if (rule != Insertion::Best) {
      for (NODE i = 2; i <= NX; ++i) {
        if (NEXT[i] != 0) continue;
        const int64_t a = A(i, k);
        if (rule == Insertion::Nearest ? a < DIST[i] : a > DIST[i]) DIST[i] = a;
      }
    }
  }
  const int32_t checked = CheckedTotal(cost, method);
  NODE x = 1;
  for (int32_t p = 1; p <= NX; ++p) {
    CYCLE[p] = x;
    x = NEXT[x];
  }
  CYCLE[NX + 1] = 1;
  C = checked;
}

}  // namespace

void T_GRAPHE_MATRICIEL::NearestNeib(TNODEINFO& CYCLE, int32_t& C) const {
  if (EmptyTour(NX, CYCLE, C)) return;
  auto t = std::make_unique<Tour>(Tour{A, NX});
  t->NearestNeighbour();
  t->Out(CYCLE, C, "NearestNeib");
}

void T_GRAPHE_MATRICIEL::NearestIns(TNODEINFO& CYCLE, int32_t& C) const {
  InsertionTour(A, NX, Insertion::Nearest, CYCLE, C, "NearestIns");
}

void T_GRAPHE_MATRICIEL::FarthestIns(TNODEINFO& CYCLE, int32_t& C) const {
  InsertionTour(A, NX, Insertion::Farthest, CYCLE, C, "FarthestIns");
}

void T_GRAPHE_MATRICIEL::BestIns(TNODEINFO& CYCLE, int32_t& C) const {
  InsertionTour(A, NX, Insertion::Best, CYCLE, C, "BestIns");
}

void T_GRAPHE_MATRICIEL::TwoOpt(TNODEINFO& CYCLE, int32_t& C) const {
  if (!SIMPLE) Error("TwoOpt: graphe orient\x82");
  CheckSymmetric(A, NX, "TwoOpt");
  if (EmptyTour(NX, CYCLE, C)) return;
  auto t = std::make_unique<Tour>(Tour{A, NX});
  t->NearestNeighbour();
  for (;;) {
    int64_t DMIN = 0;
    int32_t B1 = 0, B2 = 0;
    for (int32_t I1 = 1; I1 <= NX - 2; ++I1) {
      for (int32_t I2 = I1 + 2; I2 <= t->LastI2(I1); ++I2) {
        const int64_t D = t->Gain(I1, I2);
        if (D < DMIN) {
          DMIN = D;
          B1 = I1;
          B2 = I2;
        }
      }
    }
    if (DMIN >= 0) break;
    t->Apply(B1, B2);
    t->C += DMIN;
  }
  t->Out(CYCLE, C, "TwoOpt");
}

void T_GRAPHE_MATRICIEL::SimAn(double T0, double COEF, double EPS, int32_t NPASS, int32_t RSEED,
                               bool RESET, TNODEINFO& CYCLE, int32_t& C, int32_t& NITER) const {
  if (!SIMPLE) Error("SimAn: graphe oriente");
  // A pass that never cools below EPS would never end: refuse such
  // parameters before anything is changed.
  if (!graphlib::EveryPassCools(T0, COEF, EPS, NPASS))
    Error("SimAn: parametres de recuit invalides");
  graphlib::SeedGenerator(RSEED, RESET);
  NITER = 0;
  if (EmptyTour(NX, CYCLE, C)) return;
  auto cur = std::make_unique<Tour>(Tour{A, NX});
  cur->Identity();
  auto best = std::make_unique<Tour>(*cur);
  // With fewer than four nodes there is no 2-opt move to draw.
  if (NX > 3) {
    double START = T0;
    for (int32_t pass = 0; pass < NPASS; ++pass) {
      double T = START;
      START *= 0.5;
      do {
        graphlib::WatchTrial();
        ++NITER;
        const int32_t I1 = 1 + static_cast<int32_t>(RandomInt(static_cast<uint32_t>(NX - 2)));
        const int32_t I2 =
            I1 == 1 ? 3 + static_cast<int32_t>(RandomInt(static_cast<uint32_t>(NX - 3)))
                    : I1 + 2 + static_cast<int32_t>(RandomInt(static_cast<uint32_t>(NX - I1 - 1)));
        const int64_t D = cur->Gain(I1, I2);
        bool accept = D <= 0;
        if (!accept && !(static_cast<double>(D) / T > 32))
          accept = RandomReal() < std::exp(-static_cast<double>(D) / T);
        if (accept) {
          cur->Apply(I1, I2);
          cur->C += D;
          if (cur->C < best->C) {
            best->CYCLE = cur->CYCLE;
            best->C = cur->C;
          }
        }
        T = COEF * T;
      } while (!(T < EPS));
    }
  }
  best->Out(CYCLE, C, "SimAn");
}

namespace {

using TABUMOVE = T_GRAPHE_MATRICIEL::TABUMOVE;
using TABULIST = T_GRAPHE_MATRICIEL::TABULIST;

void ResetTabuList(TABULIST& list, int32_t NT, int32_t& LAST) {
  for (int32_t i = 0; i <= NT; ++i) list[i] = TABUMOVE{};
  LAST = 0;
}

// One code per pair of edges, whatever the order in which it was found.
TABUMOVE CodeMove(NODE A, NODE B, NODE C, NODE D) {
  TABUMOVE Z{};
  Z[1] = A < B ? A : B;
  Z[2] = A < B ? B : A;
  Z[3] = C < D ? C : D;
  Z[4] = C < D ? D : C;
  if (Z[3] < Z[1]) {
    std::swap(Z[1], Z[3]);
    std::swap(Z[2], Z[4]);
  }
  return Z;
}

bool MoveIsTabu(const TABULIST& list, int32_t NT, const TABUMOVE& Z) {
  for (int32_t i = 1; i <= NT; ++i)
    if (list[i][1] == Z[1] && list[i][2] == Z[2] && list[i][3] == Z[3] && list[i][4] == Z[4])
      return true;
  return false;
}

// Overwrites the oldest entry; a list of length 0 keeps nothing.
void StoreMove(TABULIST& list, int32_t NT, int32_t& LAST, const TABUMOVE& Z) {
  if (NT == 0) return;
  LAST = LAST == NT ? 1 : LAST + 1;
  list[LAST] = Z;
}

}  // namespace

void T_GRAPHE_MATRICIEL::Tabu(int32_t NT, int32_t NITMAX, int32_t NITWI, TNODEINFO& CYCLE,
                              int32_t& C, int32_t& NITER) const {
  if (!SIMPLE) Error("Tabu: graphe oriente");
  if (NT > NTMAX) Error("Tabu: liste taboue trop longue");
  if (NT < 0) Error("Tabu: liste taboue de longueur negative");
  // Without either limit the search could run for ever.
  if (NITMAX <= 0 && NITWI <= 0) Error("Tabu: aucun critere d'arret");
  // Only NITMAX bounds the number of moves: NITWI is never reached while the
  // cost keeps falling.
  if (NITMAX <= 0) CheckSymmetric(A, NX, "Tabu");
  NITER = 0;
  if (EmptyTour(NX, CYCLE, C)) return;
  auto cur = std::make_unique<Tour>(Tour{A, NX});
  cur->NearestNeighbour();
  auto best = std::make_unique<Tour>(*cur);
  int32_t NOTBETTER = 0, LAST = 0;
  TABULIST list{};
  ResetTabuList(list, NT, LAST);
  for (;;) {
    bool found = false;
    int64_t DMIN = 0;
    int32_t B1 = 0, B2 = 0;
    TABUMOVE code{};
    for (int32_t I1 = 1; I1 <= NX - 2; ++I1) {
      for (int32_t I2 = I1 + 2; I2 <= cur->LastI2(I1); ++I2) {
        const int64_t D = cur->Gain(I1, I2);
        if (found && D >= DMIN) continue;
        const TABUMOVE Z =
            CodeMove(cur->CYCLE[I1], cur->CYCLE[I2], cur->CYCLE[I1 + 1], cur->CYCLE[I2 + 1]);
        if (MoveIsTabu(list, NT, Z)) continue;
        found = true;
        DMIN = D;
        B1 = I1;
        B2 = I2;
        code = Z;
      }
    }
    if (!found) break;
    ++NITER;
    StoreMove(list, NT, LAST, code);
    cur->Apply(B1, B2);
    cur->C += DMIN;
    if (cur->C < best->C) {
      best->CYCLE = cur->CYCLE;
      best->C = cur->C;
      NOTBETTER = 0;
    } else {
      ++NOTBETTER;
    }
    if (NITER == NITMAX || NOTBETTER == NITWI) break;
  }
  best->Out(CYCLE, C, "Tabu");
}

}  // namespace suite
