// Euler walks by splicing closed sub-walks into the walk found so far, and
// the directed postman tour, which copies arcs chosen by a minimum-cost flow
// until every node is balanced and then walks the result.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "graphstore.h"
#include "graphtotals.h"

namespace suite {

using graphlib::CheckedTotal;

namespace {

// The walk while it is built: a singly linked list of cells held in one
// vector, so every cell is released on every way out. A closed sub-walk is
// built cell by cell, then spliced in right after the cell where it starts.
class WalkCells {
 public:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();

  explicit WalkCells(NODE start) { cells_.push_back({start, kNone}); }

  // Adds a cell for VERTEX at the end of the pending sub-walk.
  void Extend(NODE vertex) {
    cells_.push_back({vertex, kNone});
    const size_t cell = cells_.size() - 1;
    if (sub_first_ == kNone)
      sub_first_ = cell;
    else
      cells_[sub_last_].LINK = cell;
    sub_last_ = cell;
  }
  // Splices the pending sub-walk right after the cell `at`.
  void SpliceAfter(size_t at) {
    if (sub_first_ == kNone) return;
    cells_[sub_last_].LINK = cells_[at].LINK;
    cells_[at].LINK = sub_first_;
    sub_first_ = sub_last_ = kNone;
  }
  NODE Vertex(size_t cell) const { return cells_[cell].VERTEX; }
  size_t Next(size_t cell) const { return cells_[cell].LINK; }
  ARCNUM Count() const { return static_cast<ARCNUM>(cells_.size()); }

  // Copies the list from its first cell into WALK[1..Count()].
  void CopyInto(TSUCC& WALK) const {
    ARCNUM i = 0;
    for (size_t c = 0; c != kNone; c = cells_[c].LINK) WALK[++i] = cells_[c].VERTEX;
  }

 private:
  struct Cell {
    NODE VERTEX;
    size_t LINK;
  };
  std::vector<Cell> cells_;
  size_t sub_first_ = kNone, sub_last_ = kNone;
};

// Whether the arcs of an undirected store pair up: every arc x -> y (x != y)
// has an arc y -> x of its own, that is the arcs and their reverses are the
// same multiset. Loops take no part. EDGES receives the number of pairs.
bool ArcsPairUp(const T_GRAPHE_LISTE& g, ARCNUM& EDGES) {
  std::vector<uint32_t> arcs, reversed;
  const NODE order = g.GraphOrder();
  for (NODE x = 1; x <= order; ++x)
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
      const NODE y = g.Lire_SUCC(k);
      if (y == x) continue;
      arcs.push_back(uint32_t{x} << 16 | y);
      reversed.push_back(uint32_t{y} << 16 | x);
    }
  std::sort(arcs.begin(), arcs.end());
  std::sort(reversed.begin(), reversed.end());
  EDGES = static_cast<ARCNUM>(arcs.size() / 2);
  return arcs == reversed;
}

}  // namespace

void T_GRAPHE_LISTE::EulerChain(bool& FOUND, TSUCC& WALK, ARCNUM& LAST) const {
  if (!SIMPLE) Error("EulerChain: graphe orient\x82");
  // An edge walked must exist, and each arc must find its partner's slot.
  ARCNUM edges = 0;
  if (!ArcsPairUp(*this, edges)) Error("EulerChain: graphe non symetrique");
  FOUND = false;
  const NODE order = GraphOrder();
  // A loop adds 2 to the degree of its node, stored as one arc or as two, and
  // is not walked: the other arcs alone decide the parity.
  std::vector<int32_t> degree(order + 1, 0);
  NODE S = 1;
  int odd = 0;
  for (NODE x = 1; x <= order; ++x) {
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) degree[x] += SUCC[k] != x;
    if (degree[x] % 2 != 0) {
      if (++odd == 1) S = x;
      if (odd > 3) return;
    }
  }
  // Each edge gets one slot in the block of each end; the two slots point
  // to each other. Unused slots (those of dropped loops) read as used. As
  // the arcs pair up, every block holds exactly its node's arcs but loops.
  std::vector<NODE> ADJ(M + 1, 0);
  std::vector<ARCNUM> INV(M + 1, 0);
  auto NEXT = std::make_unique<THEAD>(HEAD);
  for (NODE x = 1; x <= order; ++x) {
    for (ARCNUM k = ArcBegin(x); k < ArcEnd(x); ++k) {
      const NODE y = SUCC[k];
      if (y <= x) continue;
      const ARCNUM a = (*NEXT)[x]++, b = (*NEXT)[y]++;
      ADJ[a] = y;
      ADJ[b] = x;
      INV[a] = b;
      INV[b] = a;
    }
  }
  *NEXT = HEAD;
  const auto NextArc = [&](NODE x) {
    ARCNUM& k = (*NEXT)[x];
    while (k < HEAD[x + 1] && ADJ[k] == 0) ++k;
    return k;
  };
  WalkCells walk(S);
  for (size_t P = 0; P != WalkCells::kNone;) {
    const NODE x = walk.Vertex(P);
    ARCNUM k = NextArc(x);
    if (k >= HEAD[x + 1]) {
      P = walk.Next(P);
      continue;
    }
    for (NODE y = x; k < HEAD[y + 1]; k = NextArc(y)) {
      y = ADJ[k];
      walk.Extend(y);
      ADJ[INV[k]] = 0;
      ADJ[k] = 0;
    }
    walk.SpliceAfter(P);
  }
  LAST = walk.Count();
  // Loops are not walked, whether stored as one arc or two.
  FOUND = LAST == edges + 1;
  walk.CopyInto(WALK);
}

namespace {

// Out- and in-degrees counted in 32 bits: a node of a full store can carry
// more arcs than a node array entry holds.
void Degrees(const T_GRAPHE_LISTE& g, std::vector<int32_t>& out, std::vector<int32_t>& in) {
  const NODE order = g.GraphOrder();
  THEAD entering{};
  g.GetInArcs(entering);
  out.assign(order + 2, 0);
  in.assign(order + 2, 0);
  for (NODE x = 1; x <= order; ++x) {
    out[x] = static_cast<int32_t>(g.OutArcs(x));
    in[x] = static_cast<int32_t>(entering[x]);
  }
}

// Hierholzer's walk of a directed store from S, arcs in stored order; the
// count of walk nodes is returned.
ARCNUM DirectedWalk(const T_GRAPHE_LISTE& g, NODE S, TSUCC& WALK) {
  const NODE order = g.GraphOrder();
  auto NEXT = std::make_unique<THEAD>();
  for (int x = 1; x <= order + 1 && x < kNodeSlots; ++x)
    (*NEXT)[x] = g.Lire_HEAD(static_cast<NODE>(x));
  WalkCells walk(S);
  for (size_t P = 0; P != WalkCells::kNone;) {
    const NODE x = walk.Vertex(P);
    if (x > order || (*NEXT)[x] >= g.Lire_HEAD(x + 1)) {
      P = walk.Next(P);
      continue;
    }
    for (NODE y = x; (*NEXT)[y] < g.Lire_HEAD(y + 1);) {
      y = g.Lire_SUCC((*NEXT)[y]++);
      walk.Extend(y);
    }
    walk.SpliceAfter(P);
  }
  walk.CopyInto(WALK);
  return walk.Count();
}

}  // namespace

void T_GRAPHE_LISTE::EulerPath(bool& FOUND, TSUCC& WALK, ARCNUM& LAST) const {
  if (SIMPLE) Error("EulerPath: graphe simple");
  FOUND = false;
  std::vector<int32_t> OUTDEG, INDEG;
  Degrees(*this, OUTDEG, INDEG);
  NODE S = 0, T = 0;
  for (NODE x = 1; x <= GraphOrder(); ++x) {
    const int32_t BALANCE = OUTDEG[x] - INDEG[x];
    if (BALANCE == -1) {
      if (T != 0) return;
      T = x;
    } else if (BALANCE == 1) {
      if (S != 0) return;
      S = x;
    } else if (BALANCE != 0) {
      return;
    }
  }
  if (S == 0) S = 1;
  LAST = DirectedWalk(*this, S, WALK);
  FOUND = LAST == M + 1;
}

namespace {

// Working state of the postman tour: node excesses, the flow network R with
// its arc arrays, and the Eulerian graph H.
struct PostmanState {
  const T_GRAPHE_LISTE& g;
  const TARCCOST& W;
  NODE NX = 0;
  TNODECOST E{};
  NODE NEPOS = 0, NENEG = 0;
  int64_t SEPOS = 0;
  int64_t K = 0;
  std::unique_ptr<T_GRAPHE_LISTE> R{};
  std::unique_ptr<T_GRAPHE_LISTE> H{};
  std::unique_ptr<TARCCOST> C{}, Z{}, PHI{};

  void GetExcess() {
    std::vector<int32_t> OUTDEG, INDEG;
    Degrees(g, OUTDEG, INDEG);
    for (NODE x = 1; x <= NX; ++x) {
      E[x] = INDEG[x] - OUTDEG[x];
      if (E[x] > 0) {
        ++NEPOS;
        SEPOS += E[x];
      } else if (E[x] < 0) {
        ++NENEG;
      }
    }
    for (ARCNUM k = 1; k <= g.Lire_M(); ++k) K += W[k];
  }

  void AddArcToR(NODE y, int32_t capacity, int32_t cost) {
    const ARCNUM m = R->Lire_M();
    if (m >= static_cast<ARCNUM>(MAXARCNUM)) T_GRAPHE::Error("DirectedCPP: trop d'arcs");
    R->Ecrire_SUCC(m + 1, y);
    (*C)[m + 1] = capacity;
    (*Z)[m + 1] = cost;
    R->Ecrire_M(m + 1);
  }

  void MakeNetwork(NODE& S, NODE& T) {
    R = std::make_unique<T_GRAPHE_LISTE>();
    C = std::make_unique<TARCCOST>();
    Z = std::make_unique<TARCCOST>();
    PHI = std::make_unique<TARCCOST>();
    // Through the store's own check: the network needs two nodes more.
    R->Ecrire_NX(static_cast<NODE>(NX + 2));
    S = static_cast<NODE>(NX + 1);
    T = static_cast<NODE>(NX + 2);
    for (NODE x = 1; x <= NX; ++x) {
      R->Ecrire_HEAD(x, R->Lire_M() + 1);
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k)
        AddArcToR(g.Lire_SUCC(k), MAXCOST, W[k]);
      if (E[x] < 0) AddArcToR(T, -E[x], 0);
    }
    R->Ecrire_HEAD(S, R->Lire_M() + 1);
    for (NODE x = 1; x <= NX; ++x)
      if (E[x] > 0) AddArcToR(x, E[x], 0);
    R->Ecrire_HEAD(T, R->Lire_M() + 1);
    R->Ecrire_HEAD(T + 1, R->Lire_M() + 1);
  }

  void AddArcToH(NODE y) {
    const ARCNUM m = H->Lire_M();
    if (m >= static_cast<ARCNUM>(MAXARCNUM)) T_GRAPHE::Error("Postman: trop d'arcs");
    H->Ecrire_SUCC(m + 1, y);
    H->Ecrire_M(m + 1);
  }

  void MakeItEulerian(NODE T) {
    H = std::make_unique<T_GRAPHE_LISTE>();
    H->Ecrire_NX(NX);
    for (NODE x = 1; x <= NX; ++x) {
      H->Ecrire_HEAD(x, H->Lire_M() + 1);
      for (ARCNUM k = R->Lire_HEAD(x); k < R->Lire_HEAD(x + 1); ++k) {
        const NODE y = R->Lire_SUCC(k);
        if (y == T) continue;
        for (int32_t copy = 0; copy <= (*PHI)[k]; ++copy) AddArcToH(y);
      }
    }
    H->Ecrire_HEAD(static_cast<NODE>(NX + 1), H->Lire_M() + 1);
  }
};

}  // namespace

void T_GRAPHE_LISTE::Postman(const TARCCOST& W, TSUCC& WALK, ARCNUM& LAST, int32_t& K) const {
  K = 0;
  if (SIMPLE) Error("Postman: graphe simple");
  NODE NSCC = 0;
  TNODEINFO SCC{};
  AllSCC(NSCC, SCC);
  if (NSCC > 1) Error("Postman: graphe non fortement connexe");
  auto s = std::make_unique<PostmanState>(PostmanState{*this, W, NX});
  s->GetExcess();
  bool FOUND = false;
  if (s->NEPOS == 0) {
    K = CheckedTotal(s->K, "Postman");
    EulerPath(FOUND, WALK, LAST);
    return;
  }
  NODE S = 0, T = 0;
  s->MakeNetwork(S, T);
  int32_t F = 0, KR = 0;
  const int32_t required = CheckedTotal(s->SEPOS, "Postman");
  s->R->Busacker(*s->C, *s->Z, S, T, required, F, KR, *s->PHI);
  // A flow below the excesses would leave nodes unbalanced: the walk could
  // not close.
  if (F < required) Error("Postman: flot insuffisant");
  const int32_t total = CheckedTotal(s->K + KR, "Postman");
  s->MakeItEulerian(T);
  s->H->EulerPath(FOUND, WALK, LAST);
  K = total;
}

}  // namespace suite
