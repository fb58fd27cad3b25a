// Exact colouring by depth-first backtracking over the largest-first order,
// and three upper bounds on the number of colours.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "graphinternal.h"
#include "graphstore.h"

namespace suite {

namespace {

// One level of the search: the colours used by the positions above it when
// the search went below, and the candidate colours still to try here. The set
// holds every colour a store can need (1..MAXNODE + 1).
struct STACKNODE {
  NODE P = 0;
  std::bitset<kNodeSlots> U;
};

using SearchStack = std::array<STACKNODE, kNodeSlots>;

}  // namespace

void T_GRAPHE_LISTE::Backtrack(int32_t MAXDOWN, TNODEINFO& COLOR, NODE& NC, int32_t& NDOWN) const {
  const int n = GraphOrder();
  if (n <= 1) {
    // Nothing to search: a single node takes colour 1, an empty graph needs no colour.
    if (n == 1) COLOR[1] = 1;
    NC = static_cast<NODE>(n);
    NDOWN = n + 1;
    return;
  }
  GraphConsole& console = CurrentGraphConsole();
  const bool trace = TRACE;
  auto say = [&](const std::string& text) { console.Write(text); };

  TNODEINFO V{};
  LFOrder(V);
  auto stack = std::make_unique<SearchStack>();
  SearchStack& S = *stack;
  TNODEINFO BESTCOLOR{};
  for (int x = 1; x <= n; ++x) COLOR[x] = 0;
  COLOR[V[1]] = 1;
  // HIGHEST[p]: the largest of 1 and the colours of positions 2..p, kept as
  // each position takes its colour, so that a descent need not rescan them.
  std::array<int, kNodeSlots> HIGHEST{};
  HIGHEST[1] = 1;
  int USED = 1;
  int TOP = 1;
  int best = n + 1;  // NC of the best complete colouring so far
  bool DOWN = true;
  bool found = false;
  // Counted wide so that a MAXDOWN near the 32-bit limit cannot overflow it.
  int64_t ndown = 1;
  if (trace) say("\n");

  for (;;) {
    if (DOWN) {
      ++ndown;
      S[TOP].P = static_cast<NODE>(USED);
      ++TOP;
      const NODE node = V[TOP];
      int jmax = HIGHEST[TOP - 1] + 1;
      if (TOP < jmax) jmax = TOP;
      const int64_t degree_bound = int64_t{OutArcs(node)} + 1;
      if (degree_bound < jmax) jmax = static_cast<int>(degree_bound);
      if (best - 1 < jmax) jmax = best - 1;
      STACKNODE& level = S[TOP];
      level.U.reset();
      for (int c = 1; c <= jmax; ++c) level.U.set(c);
      for (ARCNUM k = ArcBegin(node); k < ArcEnd(node); ++k) level.U[COLOR[SUCC[k]]] = false;
      if (trace)
        say("Tree node #" + EdInt(static_cast<int32_t>(ndown)) + ", V" + EdInt(TOP) + " = " +
            EdInt(node) + ", U:" + (level.U.none() ? "empty. " : ". "));
    }
    STACKNODE& level = S[TOP];
    if (level.U.none()) {
      COLOR[V[TOP]] = 0;
      --TOP;
      USED = S[TOP].P;
      DOWN = false;
      if (trace) {
        say("BACKTRACK to V" + EdInt(TOP) + "\n");
        Pause("");
      }
    } else {
      const size_t j = level.U._Find_first();
      if (j < 1 || j > static_cast<size_t>(n)) Error("BACKTRACK: cannot find j!");
      level.U.reset(j);
      const int J = static_cast<int>(j);
      COLOR[V[TOP]] = static_cast<NODE>(J);
      HIGHEST[TOP] = std::max(HIGHEST[TOP - 1], J);
      if (J > USED) USED = J;
      if (TOP < n) {
        DOWN = true;
        if (trace) {
          say("Give color " + EdInt(J) + ".\n");
          Pause("");
        }
      } else {
        BESTCOLOR = COLOR;
        found = true;
        if (trace) {
          say(EdInt(USED) + " couleurs trouvees au noeud #" + EdInt(static_cast<int32_t>(ndown)) +
              "\n");
          say(" " + EdInt(USED) + "-coloring found!\n");
        }
        int I = 1;
        while (I <= n && COLOR[V[I]] != USED) ++I;
        if (I > n) Error("BACKTRACK: cannot find i!");
        // No branch above the first node of the top colour may use a colour
        // that would not beat the colouring just found.
        for (int p = 2; p <= I - 1; ++p) {
          std::string removed;
          for (int c = USED; c <= best - 1; ++c) {
            if (!S[p].U.test(c)) continue;
            S[p].U.reset(c);
            if (trace) removed += EdInt(c);
          }
          if (trace && !removed.empty())
            say("Colors removed in S[" + EdInt(p) + "].U:" + removed + "\n");
        }
        for (int p = I + 1; p <= TOP; ++p) COLOR[V[p]] = 0;
        best = USED;
        USED = best - 1;
        TOP = I - 1;
        DOWN = false;
        if (trace) Pause("");
      }
    }
    // Back at the first node (or above it, when one colour served every
    // node) no branch is left. The tree-node budget counts only once a
    // complete colouring exists, so there always is one to return.
    if (TOP <= 1) break;
    if (found && ndown >= MAXDOWN) break;
  }
  COLOR = BESTCOLOR;
  NC = static_cast<NODE>(best);
  ++ndown;
  NDOWN = ndown > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ndown);
}

NODE T_GRAPHE_LISTE::BS1() const { return graphlib::SaturatedNode(int64_t{MaxOutArcs()} + 1); }

NODE T_GRAPHE_LISTE::BS2() const {
  TNODEINFO V;
  LFOrder(V);
  int bound = 0;
  for (int p = 1; p <= GraphOrder(); ++p) {
    const int b = static_cast<int>(std::min<int64_t>(p, int64_t{OutArcs(V[p])} + 1));
    if (b > bound) bound = b;
  }
  return static_cast<NODE>(bound);
}

NODE T_GRAPHE_LISTE::BS3() const {
  TNODEINFO V, DI;
  SLOrder(V, DI);
  int largest = 0;
  for (int p = 1; p <= GraphOrder(); ++p)
    if (DI[V[p]] > largest) largest = DI[V[p]];
  return graphlib::SaturatedNode(int64_t{largest} + 1);
}

}  // namespace suite
