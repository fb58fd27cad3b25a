// Greedy vertex colouring along given orders, the largest-first and
// smallest-last orders, DSATUR, and the check of a colouring.
#include <array>
#include <memory>

#include "graphcontainers.h"
#include "graphinternal.h"
#include "graphstore.h"

namespace suite {

namespace {

// A table of flags indexed by colour 0..MAXNODE + 1: no colouring of a store
// needs more colours than it has nodes.
using ColourFlags = std::array<bool, kNodeSlots>;

}  // namespace

void T_GRAPHE_LISTE::SeqColor(const TNODEINFO& V, TNODEINFO& COLOR, NODE& NC) const {
  const int n = GraphOrder();
  for (int x = 1; x <= n; ++x) COLOR[x] = 0;
  NC = 0;
  ColourFlags used;
  for (int p = 1; p <= n; ++p) {
    const NODE x = V[p];
    for (int c = 1; c <= NC + 1; ++c) used[c] = false;
    for (ARCNUM k = ArcBegin(x); k < ArcEnd(x); ++k) {
      const NODE y = SUCC[k];
      if (COLOR[y] != 0) used[COLOR[y]] = true;
    }
    int c = 1;
    while (used[c]) ++c;
    COLOR[x] = static_cast<NODE>(c);
    if (c > NC) NC = static_cast<NODE>(c);
  }
}

void T_GRAPHE_LISTE::FFS(TNODEINFO& COLOR, NODE& NC) const {
  TNODEINFO V;
  for (int p = 1; p <= GraphOrder(); ++p) V[p] = static_cast<NODE>(p);
  SeqColor(V, COLOR, NC);
}

void T_GRAPHE_LISTE::LFS(TNODEINFO& COLOR, NODE& NC) const {
  TNODEINFO V;
  LFOrder(V);
  SeqColor(V, COLOR, NC);
}

void T_GRAPHE_LISTE::SLS(TNODEINFO& COLOR, NODE& NC) const {
  TNODEINFO V, DI;
  SLOrder(V, DI);
  SeqColor(V, COLOR, NC);
}

void T_GRAPHE_LISTE::LFOrder(TNODEINFO& V) const {
  const int n = GraphOrder();
  TNODECOST DEG{};
  for (int x = 1; x <= n; ++x) DEG[x] = static_cast<int32_t>(OutArcs(static_cast<NODE>(x)));
  // The heap sort runs step by step on the min-heap itself: its tie rules
  // decide the order among nodes of equal degree.
  auto heap = std::make_unique<T_Heap>();
  for (int x = 1; x <= n; ++x) {
    heap->Ecrire_Body(static_cast<NODE>(x), static_cast<NODE>(x));
    heap->Ecrire_Where(static_cast<NODE>(x), static_cast<NODE>(x));
  }
  heap->P_NUM(static_cast<NODE>(n));
  for (int x = n / 2; x >= 1; --x) heap->MoveDown(DEG, static_cast<NODE>(x));
  for (int p = n; p >= 2; --p) {
    const NODE smallest = heap->Lire_Body(1);
    const NODE last = heap->Lire_Body(static_cast<NODE>(p));
    heap->Ecrire_Body(static_cast<NODE>(p), smallest);
    heap->Ecrire_Where(smallest, static_cast<NODE>(p));
    heap->Ecrire_Body(1, last);
    heap->Ecrire_Where(last, 1);
    heap->P_NUM(static_cast<NODE>(p - 1));
    heap->MoveDown(DEG, last);
  }
  for (int p = 1; p <= n; ++p) V[p] = heap->Lire_Body(static_cast<NODE>(p));
}

void T_GRAPHE_LISTE::SLOrder(TNODEINFO& V, TNODEINFO& DI) const {
  const int n = GraphOrder();
  TNODEBOOL free_node{};
  for (int x = 1; x <= n; ++x) free_node[x] = true;
  for (int p = n; p >= 1; --p) {
    // The search starts from the first free node rather than from a count
    // bound: a node may have any number of arcs to free nodes.
    int best = 0;
    long best_count = 0;
    for (int x = 1; x <= n; ++x) {
      if (!free_node[x]) continue;
      const NODE node = static_cast<NODE>(x);
      long count = 0;
      for (ARCNUM k = ArcBegin(node); k < ArcEnd(node); ++k)
        if (free_node[SUCC[k]]) ++count;
      if (best == 0 || count < best_count) {
        best = x;
        best_count = count;
      }
    }
    V[p] = static_cast<NODE>(best);
    free_node[best] = false;
    DI[best] = graphlib::SaturatedNode(best_count);
  }
}

void T_GRAPHE_LISTE::DSatur(TNODEINFO& COLOR, NODE& NC) const {
  const int n = GraphOrder();
  for (int x = 1; x <= n; ++x) COLOR[x] = 0;
  NC = 0;
  if (n == 0) return;
  int first = 1;
  for (int x = 2; x <= n; ++x)
    if (OutArcs(static_cast<NODE>(x)) > OutArcs(static_cast<NODE>(first))) first = x;
  COLOR[first] = 1;
  NC = 1;
  ColourFlags used;
  for (int step = 1; step < n; ++step) {
    int candidate = 0, candidate_ds = 0, candidate_colour = 0;
    ARCNUM candidate_degree = 0;
    for (int i = 1; i <= n; ++i) {
      if (COLOR[i] != 0) continue;
      const NODE node = static_cast<NODE>(i);
      for (int c = 1; c <= NC + 1; ++c) used[c] = false;
      for (ARCNUM k = ArcBegin(node); k < ArcEnd(node); ++k) used[COLOR[SUCC[k]]] = true;
      int ds = 0;
      for (int c = 1; c <= NC; ++c)
        if (used[c]) ++ds;
      const ARCNUM degree = OutArcs(node);
      if (candidate == 0 || ds > candidate_ds ||
          (ds == candidate_ds && degree > candidate_degree)) {
        candidate = i;
        candidate_ds = ds;
        candidate_degree = degree;
        candidate_colour = 1;
        while (used[candidate_colour]) ++candidate_colour;
      }
    }
    COLOR[candidate] = static_cast<NODE>(candidate_colour);
    if (candidate_colour > NC) NC = static_cast<NODE>(candidate_colour);
  }
}

void T_GRAPHE_LISTE::Check(TNODEINFO COLOR, NODE NC) const {
  const int n = GraphOrder();
  ColourFlags used{};
  for (int x = 1; x <= n; ++x) {
    const NODE c = COLOR[x];
    if (c == 0 || c > NC) Error("CheckColors: n\xB0 couleur invalide");
    // A colour beyond the table cannot be one of N <= MAXNODE used colours:
    // the count check below reports it.
    if (c < kNodeSlots) used[c] = true;
    const NODE node = static_cast<NODE>(x);
    for (ARCNUM k = ArcBegin(node); k < ArcEnd(node); ++k)
      if (COLOR[SUCC[k]] == c) Error("CheckColors: conflit de couleurs");
  }
  if (NC >= kNodeSlots) Error("CheckColors: NC invalide");
  for (int c = 1; c <= NC; ++c)
    if (!used[c]) Error("CheckColors: NC invalide");
}

}  // namespace suite
