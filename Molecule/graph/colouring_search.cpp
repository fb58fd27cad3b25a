// Improving a colouring: descent and simulated annealing over vertex orders
// fed to the greedy colouring, and tabu search for a conflict-free K-colouring.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "graphcooling.h"
#include "graphinternal.h"
#include "graphstore.h"
#include "numtext.h"
#include "rng.h"

namespace suite {

namespace {

// Tabu search's conflict table: TCLASH[i][c] arcs from node i to nodes of colour c.
using TABCLASH = std::array<std::array<int32_t, kNodeSlots>, kNodeSlots>;

// Copies the colours of nodes 1..n only: entries beyond the graph belong to the caller.
void CopyColours(TNODEINFO& to, const TNODEINFO& from, int n) {
  for (int x = 1; x <= n; ++x) to[x] = from[x];
}

constexpr int NTMAX = 101;
constexpr int32_t kNoMove = MAXARCNUM;  // MINCLASH when no move is allowed

}  // namespace

void T_GRAPHE_LISTE::Local(TNODEINFO& COLOR, NODE& NC) const {
  const int n = GraphOrder();
  TNODEINFO V{}, NEWV{}, NEWCOLOR{};
  NODE NEWNC = 0;
  LFOrder(V);
  SeqColor(V, COLOR, NC);
  GraphConsole& console = CurrentGraphConsole();
  if (TRACE) console.Write("\nNC initial : " + EdInt(NC) + "\n");
  bool improved = true;
  while (improved) {
    improved = false;
    for (int I = 1; I <= n - 1 && !improved; ++I) {
      for (int J = I + 1; J <= n; ++J) {
        NEWV = V;
        std::swap(NEWV[I], NEWV[J]);
        SeqColor(NEWV, NEWCOLOR, NEWNC);
        if (NEWNC < NC) {
          V = NEWV;
          CopyColours(COLOR, NEWCOLOR, n);
          NC = NEWNC;
          if (TRACE) console.Write("Meilleur NC: " + EdInt(NC) + "\n");
          improved = true;
          break;
        }
      }
    }
  }
}

void T_GRAPHE_LISTE::SimAnS(TStringList& SLOUT, double T0, double COEF, double EPS, int32_t NPASS,
                            int32_t RSEED, bool RESET, TNODEINFO& COLOR, NODE& NC,
                            int32_t& NITER) const {
  // A pass that never cools below EPS would never end: refuse such
  // parameters before anything is changed.
  if (!graphlib::EveryPassCools(T0, COEF, EPS, NPASS))
    Error("SimAnS: parametres de recuit invalides");

  SLOUT.clear();
  graphlib::SeedGenerator(RSEED, RESET);
  const int n = GraphOrder();
  TNODEINFO V{}, NEWV{}, NEWCOLOR{}, BESTCOLOR{};
  for (int p = 1; p <= n; ++p) V[p] = static_cast<NODE>(p);
  SeqColor(V, COLOR, NC);
  CopyColours(BESTCOLOR, COLOR, n);
  NODE BESTNC = NC, NEWNC = 0;
  NITER = 0;
  if (TRACE) SLOUT.push_back("NC initial: " + EdInt(NC));
  // One node leaves no second position to exchange with.
  const int32_t passes = n >= 2 ? NPASS : 0;
  double start = T0;
  for (int32_t p = 0; p < passes; ++p) {
    double T = start;
    start *= 0.5;
    if (TRACE) SLOUT.push_back("Passe: " + EdInt(p) + ",T: " + FloatToStr(T));
    do {
      graphlib::WatchTrial();
      ++NITER;
      const int I = 1 + static_cast<int>(RandomInt(static_cast<uint32_t>(n)));
      int J;
      do {
        J = 1 + static_cast<int>(RandomInt(static_cast<uint32_t>(n)));
      } while (J == I);
      NEWV = V;
      std::swap(NEWV[I], NEWV[J]);
      SeqColor(NEWV, NEWCOLOR, NEWNC);
      const int D = NEWNC - NC;
      bool accept = D <= 0;
      if (!accept && !(D / T > 32)) accept = RandomReal() < std::exp(-D / T);
      if (accept) {
        V = NEWV;
        NC = NEWNC;
        CopyColours(COLOR, NEWCOLOR, n);
        if (NC < BESTNC) {
          BESTNC = NC;
          CopyColours(BESTCOLOR, COLOR, n);
          if (TRACE) {
            SLOUT.push_back("Meilleur NC:");
            SLOUT.push_back(EdInt(BESTNC));
          }
        }
      }
      T = COEF * T;
    } while (!(T < EPS));
  }
  CopyColours(COLOR, BESTCOLOR, n);
  NC = BESTNC;
}

void T_GRAPHE_LISTE::TabuCol(int32_t NT, int32_t NITMAX, TNODEINFO& COLOR, NODE& NC,
                             int32_t& NITER) const {
  if (NT > NTMAX) Error("TabuCol: liste taboue trop longue");
  if (NT < 0) Error("TabuCol: liste taboue de longueur negative");
  // The attempt with the last K always fails, so an unlimited search would
  // end only when every move is tabu, which may never happen.
  if (NITMAX <= 0) Error("TabuCol: NITMAX doit etre positif");

  const int n = GraphOrder();
  GraphConsole& console = CurrentGraphConsole();
  const bool trace = TRACE;
  auto table = std::make_unique<TABCLASH>();
  TABCLASH& TCLASH = *table;
  int32_t NCLASH = 0;
  int K = 0;
  struct {
    int LAST = 0;
    std::array<NODE, NTMAX + 1> OLDNODE{};
    std::array<NODE, NTMAX + 1> OLDCOLOR{};
  } tabu;

  auto PutKColors = [&] {
    for (int x = 1; x <= n; ++x) COLOR[x] = static_cast<NODE>(x % K + 1);
  };
  auto BuildTClash = [&] {
    for (int i = 1; i <= n; ++i)
      for (int c = 1; c <= n; ++c) TCLASH[i][c] = 0;
    NCLASH = 0;
    for (int i = 1; i <= n; ++i) {
      const NODE node = static_cast<NODE>(i);
      for (ARCNUM k = ArcBegin(node); k < ArcEnd(node); ++k) {
        const NODE j = SUCC[k];
        ++TCLASH[i][COLOR[j]];
        if (i < j && COLOR[i] == COLOR[j]) ++NCLASH;
      }
    }
  };
  auto ClearTabuList = [&] {
    for (int e = 0; e <= NT; ++e) tabu.OLDNODE[e] = 0;
    tabu.LAST = 0;
  };
  auto NotTabu = [&](int i, int c) {
    for (int e = 1; e <= NT; ++e)
      if (tabu.OLDNODE[e] == i && tabu.OLDCOLOR[e] == c) return false;
    return true;
  };
  auto UpdateTabuList = [&](NODE i, NODE c) {
    if (NT == 0) return;  // an empty list holds nothing
    tabu.LAST = tabu.LAST == NT ? 1 : tabu.LAST + 1;
    tabu.OLDNODE[tabu.LAST] = i;
    tabu.OLDCOLOR[tabu.LAST] = c;
  };
  // The best move that is not tabu, even one that adds conflicts; ties keep
  // the first found.
  auto Explore = [&](int32_t& MINCLASH, NODE& BESTNODE, NODE& NEWCOLOR) {
    MINCLASH = kNoMove;
    for (int i = 1; i <= n; ++i) {
      const int own = COLOR[i];
      if (TCLASH[i][own] == 0) continue;
      for (int c = 1; c <= K; ++c) {
        if (c == own) continue;
        const int32_t NEWCLASH = NCLASH - TCLASH[i][own] + TCLASH[i][c];
        if (NEWCLASH < MINCLASH && NotTabu(i, c)) {
          MINCLASH = NEWCLASH;
          BESTNODE = static_cast<NODE>(i);
          NEWCOLOR = static_cast<NODE>(c);
        }
      }
    }
  };
  auto TabuSearch = [&] {
    ClearTabuList();
    NITER = 0;
    for (;;) {
      ++NITER;
      int32_t MINCLASH = kNoMove;
      NODE BESTNODE = 0, NEWCOLOR = 0;
      Explore(MINCLASH, BESTNODE, NEWCOLOR);
      const bool moved = MINCLASH < kNoMove;
      if (moved) {
        UpdateTabuList(BESTNODE, COLOR[BESTNODE]);
        COLOR[BESTNODE] = NEWCOLOR;
        BuildTClash();
        if (trace && NCLASH != MINCLASH) Error("Clash crash");
      }
      if (NITER == NITMAX || NCLASH == 0 || !moved) break;
    }
  };

  TNODEINFO BESTCOLOR{};
  NODE dsatur_nc = 0;
  DSatur(BESTCOLOR, dsatur_nc);
  if (trace) console.Write("Nombre initial de couleurs: " + EdInt(dsatur_nc) + "\n");
  K = dsatur_nc - 1;
  while (K >= 1) {
    if (trace) console.Write("Essaie K=" + EdInt(K));
    PutKColors();
    BuildTClash();
    if (trace) console.Write(", NClash: " + EdInt(NCLASH) + "\n");
    if (NCLASH > 0) {
      TabuSearch();
      if (trace && NCLASH == 0) console.Write("Reduced to 0 in " + EdInt(NITER) + " iterations\n");
    }
    if (NCLASH != 0) break;
    CopyColours(BESTCOLOR, COLOR, n);
    --K;
  }
  CopyColours(COLOR, BESTCOLOR, n);
  NC = static_cast<NODE>(K + 1);
}

}  // namespace suite
