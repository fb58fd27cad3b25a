// Bipartite matching, minimum spanning trees (Kruskal, Prim) and the minimum
// spanning arborescence (Edmonds) on the list store.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphcontainers.h"
#include "graphstore.h"
#include "graphtotals.h"

namespace suite {

using graphlib::CheckedTotal;

namespace {

// Augmenting paths found breadth-first from every free left node at once.
struct Matching {
  const T_GRAPHE_LISTE& g;
  TNODEINFO& MATE;
  NODE CARD = 0;
  TNODEINFO FATHER{};
  bool FOUND = false;

  void InitialMatching() {
    for (NODE x = 1; x <= g.Lire_NX(); ++x) {
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
        const NODE y = g.Lire_SUCC(k);
        if (MATE[y] == 0) {
          MATE[x] = y;
          MATE[y] = x;
          ++CARD;
          break;
        }
      }
    }
  }

  // Flips the alternating path that ends at the free right node y, reached
  // from the left node x.
  void Augment(NODE x, NODE y) {
    FOUND = true;
    ++CARD;
    FATHER[y] = x;
    do {
      const NODE left = FATHER[y];
      MATE[y] = left;
      const NODE next = MATE[left];
      MATE[left] = y;
      y = next;
    } while (y != 0);
  }

  // One phase: true when it augmented.
  bool Phase() {
    FOUND = false;
    T_PILE_FILE queue;
    for (NODE x = 1; x <= g.Lire_NX(); ++x)
      if (MATE[x] == 0) queue.EnQueue(x);
    if (queue.SetIsEmpty()) return false;
    for (int y = g.Lire_NX() + 1; y <= g.GraphOrder(); ++y) FATHER[y] = 0;
    while (!queue.SetIsEmpty() && !FOUND) {
      NODE x = 0;
      queue.DeQueue(x);
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1) && !FOUND; ++k) {
        const NODE y = g.Lire_SUCC(k);
        if (MATE[y] == 0)
          Augment(x, y);
        else if (FATHER[y] == 0) {
          FATHER[y] = x;
          queue.EnQueue(MATE[y]);
        }
      }
    }
    return FOUND;
  }
};

}  // namespace

void T_GRAPHE_LISTE::BipMatch(NODE& CARD, TNODEINFO& MATE) const {
  if (NY == 0) Error("BipMatch: graphe non biparti");
  MATE.fill(0);
  auto m = std::make_unique<Matching>(Matching{*this, MATE});
  m->InitialMatching();
  const NODE most = NX < NY ? NX : NY;
  if (m->CARD < most)
    while (m->Phase()) {
    }
  CARD = m->CARD;
}

namespace {

// Kruskal's edges in a binary min-heap ordered by cost: tails in TAIL, arc
// positions in ARC; positions are 32-bit so that every edge of a full store fits.
struct KruskalState {
  const T_GRAPHE_LISTE& g;
  const TARCCOST& W;
  std::vector<NODE> TAIL{};
  std::vector<ARCNUM> ARC{};
  int32_t NUM = 0;
  std::array<int32_t, kNodeSlots> NEXT{};

  void InitClasses() { NEXT.fill(-1); }

  void MakeHeap() {
    TAIL.assign(g.Lire_M() + 1, 0);
    ARC.assign(g.Lire_M() + 1, 0);
    for (NODE x = 1; x <= g.GraphOrder(); ++x) {
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
        if (g.Lire_SUCC(k) > x) {
          ++NUM;
          TAIL[NUM] = x;
          ARC[NUM] = k;
        }
      }
    }
    for (int32_t i = NUM / 2; i >= 1; --i) MoveDown(i);
  }

  int32_t Cost(int32_t i) const { return W[ARC[i]]; }

  void MoveDown(int32_t i) {
    const NODE tail = TAIL[i];
    const ARCNUM arc = ARC[i];
    const int32_t cost = W[arc];
    int64_t j = 2 * int64_t{i};
    if (j < NUM && Cost(static_cast<int32_t>(j + 1)) < Cost(static_cast<int32_t>(j))) ++j;
    while (j <= NUM && Cost(static_cast<int32_t>(j)) < cost) {
      TAIL[i] = TAIL[j];
      ARC[i] = ARC[j];
      i = static_cast<int32_t>(j);
      j = 2 * int64_t{i};
      if (j < NUM && Cost(static_cast<int32_t>(j + 1)) < Cost(static_cast<int32_t>(j))) ++j;
    }
    TAIL[i] = tail;
    ARC[i] = arc;
  }

  void HeapMin(NODE& x, ARCNUM& k) {
    x = TAIL[1];
    k = ARC[1];
    TAIL[1] = TAIL[NUM];
    ARC[1] = ARC[NUM];
    --NUM;
    if (NUM > 0) MoveDown(1);
  }

  int32_t Find(int32_t x) const {
    while (NEXT[x] > 0) x = NEXT[x];
    return x;
  }

  void Union(int32_t X, int32_t Y) {
    const int32_t size = NEXT[X] + NEXT[Y];
    if (NEXT[Y] < NEXT[X]) {
      NEXT[X] = Y;
      NEXT[Y] = size;
    } else {
      NEXT[Y] = X;
      NEXT[X] = size;
    }
  }
};

}  // namespace

void T_GRAPHE_LISTE::Kruskal(const TARCCOST& W, int32_t& WEIGHT, NODE& NEDGE, TNODEINFO& NODE1,
                             TNODEINFO& NODE2) const {
  if (!SIMPLE) Error("Kruskal: graphe non simple");
  WEIGHT = 0;
  NEDGE = 0;
  auto s = std::make_unique<KruskalState>(KruskalState{*this, W});
  s->InitClasses();
  s->MakeHeap();
  int64_t weight = 0;
  // Stops when every edge was examined, not after M div 2 draws: loops never
  // enter the heap.
  while (s->NUM > 0 && NEDGE + 1 != GraphOrder()) {
    NODE x = 0;
    ARCNUM k = 0;
    s->HeapMin(x, k);
    const NODE y = SUCC[k];
    const int32_t XCLASS = s->Find(x), YCLASS = s->Find(y);
    if (XCLASS != YCLASS) {
      s->Union(XCLASS, YCLASS);
      weight += W[k];
      ++NEDGE;
      NODE1[NEDGE] = x;
      NODE2[NEDGE] = y;
    }
  }
  WEIGHT = CheckedTotal(weight, "Kruskal");
}

void T_GRAPHE_LISTE::Prim(const TARCCOST& W, int32_t& WEIGHT, NODE& NEDGE, TNODEINFO& NODE1,
                          TNODEINFO& NODE2) const {
  if (!SIMPLE) Error("Prim: graphe non simple");
  WEIGHT = 0;
  NEDGE = 0;
  const NODE order = GraphOrder();
  if (order == 0) return;
  TNODEINFO NEAREST{};
  TNODECOST LINKCOST;
  LINKCOST.fill(MAXCOST);
  int64_t weight = 0;
  NODE y = 1;
  int32_t WMIN = MAXCOST;
  do {
    NEAREST[y] = y;
    for (ARCNUM k = ArcBegin(y); k < ArcEnd(y); ++k) {
      const NODE x = SUCC[k];
      if (NEAREST[x] != x && W[k] < LINKCOST[x]) {
        LINKCOST[x] = W[k];
        NEAREST[x] = y;
      }
    }
    WMIN = MAXCOST;
    for (NODE x = 2; x <= order; ++x) {
      if (NEAREST[x] != x && LINKCOST[x] < WMIN) {
        WMIN = LINKCOST[x];
        y = x;
      }
    }
    if (WMIN < MAXCOST) {
      weight += WMIN;
      ++NEDGE;
      NODE1[NEDGE] = y;
      NODE2[NEDGE] = NEAREST[y];
    }
  } while (WMIN != MAXCOST && NEDGE + 1 != order);
  WEIGHT = CheckedTotal(weight, "Prim");
}

namespace {

// Edmonds' contraction of circuits into pseudo-nodes numbered after the real
// nodes. Reduced costs are 64-bit, and a representative counts as having an
// entering arc by a flag, so no reduced cost is mistaken for "none".
struct EdmondsState {
  const T_GRAPHE_LISTE& g;
  const TARCCOST& W;
  NODE S;
  TNODEINFO& PRED;
  int32_t LIMIT = 0, FIRST = 1, LAST = 0;
  std::array<int32_t, kNodeSlots> PACK{}, NEXT{}, ORIG{}, EXTR{}, NUM{};
  std::array<int64_t, kNodeSlots> WMIN{};
  std::array<bool, kNodeSlots> HASMIN{};
  std::vector<int64_t> WNOW{};

  void Initialize() {
    const int32_t order = g.GraphOrder();
    LIMIT = 2 * order - 2 < MAXNODE ? 2 * order - 2 : MAXNODE;
    for (int v = 1; v <= MAXNODE; ++v) {
      NEXT[v] = v;
      PACK[v] = v;
      WMIN[v] = MAXCOST;
      HASMIN[v] = false;
    }
    FIRST = 1;
    LAST = order;
    WNOW.assign(g.Lire_M() + 1, 0);
    for (ARCNUM k = 1; k <= g.Lire_M(); ++k) WNOW[k] = W[k];
  }

  void ComputeH() {
    for (NODE x = 1; x <= g.GraphOrder(); ++x) {
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
        const NODE y = g.Lire_SUCC(k);
        if (y == S) continue;
        const int32_t xnow = PACK[x], ynow = PACK[y];
        if (xnow != ynow && ynow >= FIRST && (!HASMIN[ynow] || WNOW[k] < WMIN[ynow])) {
          HASMIN[ynow] = true;
          WMIN[ynow] = WNOW[k];
          PRED[ynow] = static_cast<NODE>(xnow);
          ORIG[ynow] = x;
          EXTR[ynow] = y;
        }
      }
    }
  }

  // True when circuits were found and packed.
  bool PackCircuits() {
    for (int v = 1; v <= LAST; ++v) NUM[v] = 0;
    int32_t c = 0, n = LAST;
    for (int x = 1; x <= LAST; ++x) {
      if (x == S || PACK[x] != x || NUM[x] != 0) continue;
      ++c;
      int32_t y = x;
      while (y != S && NUM[y] == 0) {
        NUM[y] = c;
        y = PACK[PRED[y]];
      }
      if (y != S && NUM[y] == c) {
        if (n == LIMIT) T_GRAPHE::Error("Edmonds: place insuffisante pour pseudo-noeuds");
        ++n;
        int32_t z = y;
        do {
          NEXT[z] = n;
          z = PACK[PRED[z]];
        } while (z != y);
      }
    }
    if (n == LAST) return false;
    for (NODE x = 1; x <= g.GraphOrder(); ++x) {
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
        const NODE y = g.Lire_SUCC(k);
        const int32_t py = PACK[y];
        if (NEXT[py] > LAST && NEXT[PACK[x]] != NEXT[py]) WNOW[k] -= WMIN[py];
      }
    }
    for (int v = 1; v <= LAST; ++v) PACK[v] = NEXT[PACK[v]];
    FIRST = LAST + 1;
    LAST = n;
    return true;
  }

  void Recover() {
    for (int32_t v = LAST; v >= g.GraphOrder() + 1; --v) {
      int32_t y = EXTR[v];
      bool more = true;
      while (more) {
        PRED[y] = static_cast<NODE>(ORIG[v]);
        EXTR[y] = EXTR[v];
        ORIG[y] = ORIG[v];
        more = NEXT[y] != y;
        y = NEXT[y];
      }
    }
  }

  // The cost of the one chosen arc into every node but the root: the
  // cheapest of the arcs PRED[y] -> y.
  int64_t GetWeight() const {
    std::array<int64_t, kNodeSlots> cheapest{};
    std::array<bool, kNodeSlots> seen{};
    for (NODE x = 1; x <= g.GraphOrder(); ++x) {
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
        const NODE y = g.Lire_SUCC(k);
        if (y == S || PRED[y] != x) continue;
        if (!seen[y] || W[k] < cheapest[y]) cheapest[y] = W[k];
        seen[y] = true;
      }
    }
    int64_t weight = 0;
    for (NODE y = 1; y <= g.GraphOrder(); ++y) weight += cheapest[y];
    return weight;
  }
};

}  // namespace

void T_GRAPHE_LISTE::Edmonds(const TARCCOST& W, NODE S, int32_t& WEIGHT, TNODEINFO& PRED) const {
  const NODE order = GraphOrder();
  if (S == 0 || S > order) Error("Edmonds: racine inconnue");
  PRED.fill(0);
  WEIGHT = 0;
  // Every node needs an entering arc that the root reaches; an unreached one
  // would leave the circuit walk on an unset predecessor. Any arc may be
  // chosen (the first one met always is, whatever its cost), so all count.
  {
    TNODEBOOL reached{};
    std::vector<NODE> stack{S};
    reached[S] = true;
    while (!stack.empty()) {
      const NODE x = stack.back();
      stack.pop_back();
      for (ARCNUM k = ArcBegin(x); k < ArcEnd(x); ++k) {
        if (!reached[SUCC[k]]) {
          reached[SUCC[k]] = true;
          stack.push_back(SUCC[k]);
        }
      }
    }
    for (NODE x = 1; x <= order; ++x)
      if (!reached[x]) Error("Edmonds: noeud " + EdInt(x) + " inaccessible depuis la racine");
  }
  auto s = std::make_unique<EdmondsState>(EdmondsState{*this, W, S, PRED});
  s->Initialize();
  do {
    s->ComputeH();
  } while (s->PackCircuits());
  s->Recover();
  WEIGHT = CheckedTotal(s->GetWeight(), "Edmonds");
}

}  // namespace suite
