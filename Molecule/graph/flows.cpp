// Network flows on the list store: maximum flow by labelling (plain and with
// capacity scaling) and by shortest augmenting paths with distance labels,
// minimum-cost flow by successive shortest paths, and a flow checker.
//
// The residual network is never built: arc k = x -> y can be used forward
// from x while PHI[k] < C[k] and backward from y while PHI[k] > 0; backward
// moves are found through the reverse graph H and its arc map INV.
#include <cstdint>
#include <memory>
#include <string>

#include "graphcontainers.h"
#include "graphflows.h"
#include "graphstore.h"
#include "graphtotals.h"
#include "numtext.h"

namespace suite {

using graphlib::CheckedTotal;

namespace {

// The most one augmentation pushes: the label of the source.
constexpr int32_t kSourceAugval = MAXCOST;

// The reverse graph and its arc map, released on every way out.
struct ReverseGraph {
  std::unique_ptr<T_GRAPHE_LISTE> H = std::make_unique<T_GRAPHE_LISTE>();
  std::unique_ptr<TINVERSE> INV = std::make_unique<TINVERSE>();
};

// Checks the end nodes (a source equal to the sink is refused too: the sink
// would be labelled at once with no arc to augment along), builds the reverse
// graph and clears the flow.
void StartFlow(const T_GRAPHE_LISTE& g, const char* method, NODE S, NODE T, ReverseGraph& rev,
               TARCCOST& PHI) {
  const NODE order = g.GraphOrder();
  if (S == 0 || S > order || S == T) T_GRAPHE::Error(std::string(method) + ": source inconnue");
  if (T == 0 || T > order) T_GRAPHE::Error(std::string(method) + ": puits inconnu");
  g.BuildPreds(*rev.H, rev.INV.get());
  for (ARCNUM k = 1; k <= g.Lire_M(); ++k) PHI[k] = 0;
}


int32_t Min32(int64_t a, int64_t b) { return static_cast<int32_t>(a < b ? a : b); }

// Breadth-first labelling of Fulkerson's and Scaling's methods: a move is
// admitted when its room is at least THRESH (1 for the plain method; always
// at least 1).
struct Labelling {
  const T_GRAPHE_LISTE& g;
  const ReverseGraph& rev;
  const TARCCOST& C;
  TARCCOST& PHI;
  TNODEINFO FATHER{};
  THEAD ARCTO{};
  TNODECOST AUGVAL{};
  T_PILE_FILE QUEUE{};

  int64_t ForwardRoom(ARCNUM k) const { return int64_t{C[k]} - PHI[k]; }
  bool AdmitsForward(ARCNUM k, int64_t THRESH) const { return ForwardRoom(k) >= THRESH; }
  bool AdmitsBackward(ARCNUM k, int64_t THRESH) const { return PHI[k] > 0 && PHI[k] >= THRESH; }

  void ScanSuccs(NODE x, int64_t THRESH) {
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k) {
      const NODE y = g.Lire_SUCC(k);
      if (FATHER[y] == 0 && AdmitsForward(k, THRESH)) {
        FATHER[y] = x;
        ARCTO[y] = k;
        AUGVAL[y] = Min32(AUGVAL[x], ForwardRoom(k));
        QUEUE.EnQueue(y);
      }
    }
  }

  void ScanPreds(NODE x, int64_t THRESH) {
    const T_GRAPHE_LISTE& H = *rev.H;
    for (ARCNUM q = H.Lire_HEAD(x); q < H.Lire_HEAD(x + 1); ++q) {
      const NODE y = H.Lire_SUCC(q);
      const ARCNUM k = (*rev.INV)[q];
      if (FATHER[y] == 0 && AdmitsBackward(k, THRESH)) {
        FATHER[y] = x;
        ARCTO[y] = k;
        AUGVAL[y] = Min32(AUGVAL[x], PHI[k]);
        QUEUE.EnQueue(y);
      }
    }
  }

  // One labelling pass from S; true when T was labelled.
  bool Label(NODE S, NODE T, int64_t THRESH) {
    QUEUE.Clear();
    QUEUE.EnQueue(S);
    FATHER.fill(0);
    FATHER[S] = S;
    AUGVAL[S] = kSourceAugval;
    while (!QUEUE.SetIsEmpty() && FATHER[T] == 0) {
      NODE x = 0;
      QUEUE.DeQueue(x);
      ScanSuccs(x, THRESH);
      ScanPreds(x, THRESH);
    }
    return FATHER[T] != 0;
  }

  // Called after an augmentation along the labelled path: true, with the
  // amount the path takes now in AUGVAL[T] (all Augment reads), when the next
  // pass would label that same path. Only the path's arcs have changed. A
  // move along the path is still taken while its room is admitted; the move
  // back along the same arc, which may have become admitted, leads from a
  // path node to its father, labelled before that node is scanned in every
  // pass; T itself is never scanned, the pass ends once it is labelled. So
  // the pass would dequeue the same nodes and take the same moves up to T.
  bool PathAgain(NODE S, NODE T, int64_t THRESH) {
    int64_t amount = kSourceAugval;
    for (NODE y = T; y != S; y = FATHER[y]) {
      const ARCNUM k = ARCTO[y];
      const bool forward = g.Lire_SUCC(k) == y;  // as Augment tells the two apart
      if (forward ? !AdmitsForward(k, THRESH) : !AdmitsBackward(k, THRESH)) return false;
      const int64_t room = forward ? ForwardRoom(k) : int64_t{PHI[k]};
      if (room < amount) amount = room;
    }
    AUGVAL[T] = static_cast<int32_t>(amount);
    return true;
  }
};

}  // namespace

void T_GRAPHE_LISTE::Augment(NODE S, NODE T, TARCCOST& PHI, const TNODECOST& AUGVAL,
                             const THEAD& ARCTO, const TNODEINFO& FATHER) const {
  const int32_t DELTA = AUGVAL[T];
  for (NODE x = T; x != S; x = FATHER[x]) {
    const ARCNUM k = ARCTO[x];
    if (SUCC[k] == x)
      PHI[k] += DELTA;
    else
      PHI[k] -= DELTA;
  }
}

void graphlib::LabellingMaxFlow(const T_GRAPHE_LISTE& g, const TARCCOST& C, NODE S, NODE T,
                                LabellingRule rule, PathReuse reuse, int32_t& F, TARCCOST& PHI) {
  const char* method = rule == LabellingRule::kScaling ? "Scaling" : "Fulkerson";
  ReverseGraph rev;
  StartFlow(g, method, S, T, rev, PHI);
  F = 0;
  int64_t THRESH = 1;  // 64 bits: doubling past 2^30 must not overflow
  if (rule == LabellingRule::kScaling) {
    int64_t U = -MAXCOST;
    for (ARCNUM k = 1; k <= g.Lire_M(); ++k)
      if (C[k] > U) U = C[k];
    // Without a capacity of 1 or more nothing can flow, and a threshold of 0
    // would admit empty moves for ever.
    if (U < 1) return;
    while (THRESH <= U) THRESH *= 2;
    THRESH /= 2;
  }
  auto lab = std::make_unique<Labelling>(Labelling{g, rev, C, PHI});
  int64_t total = 0;
  // A pass that does not reach T halves the threshold; the plain method's
  // threshold of 1 then ends it.
  while (THRESH > 0) {
    if (!lab->Label(S, T, THRESH)) {
      THRESH /= 2;
      continue;
    }
    // A path of large rooms takes at most 32 767 per augmentation: it is
    // taken again without a pass over the whole network each time.
    do {
      g.Augment(S, T, PHI, lab->AUGVAL, lab->ARCTO, lab->FATHER);
      total += lab->AUGVAL[T];
      // Refused at the augmentation that leaves the range: PHI keeps the
      // flow pushed so far.
      CheckedTotal(total, method);
    } while (reuse == PathReuse::kRepeat && lab->PathAgain(S, T, THRESH));
  }
  F = CheckedTotal(total, method);
}

void T_GRAPHE_LISTE::Fulkerson(const TARCCOST& C, NODE S, NODE T, int32_t& F, TARCCOST& PHI) const {
  graphlib::LabellingMaxFlow(*this, C, S, T, graphlib::LabellingRule::kPlain,
                             graphlib::PathReuse::kRepeat, F, PHI);
}

void T_GRAPHE_LISTE::Scaling(const TARCCOST& C, NODE S, NODE T, int32_t& F, TARCCOST& PHI) const {
  graphlib::LabellingMaxFlow(*this, C, S, T, graphlib::LabellingRule::kScaling,
                             graphlib::PathReuse::kRepeat, F, PHI);
}

namespace {

// Working state of Ahuja's method: current-arc pointers forward (ARCFROM,
// into this graph) and backward (ARCTO, into H), exact distance labels to T
// and the number of nodes carrying each label.
struct AhujaState {
  const T_GRAPHE_LISTE& g;
  const T_GRAPHE_LISTE& H;
  const TINVERSE& INV;
  const TARCCOST& C;
  TARCCOST& PHI;
  NODE S, T;
  THEAD ARCFROM{};
  THEAD ARCTO{};
  TNODEINFO FATHER{};
  TNODECOST DIST{};
  // A label reaches at most MAXNODE + 1 (a retreat from a node next to one
  // labelled MAXNODE), so the counts need one slot more than a node array.
  std::array<int32_t, kNodeSlots + 1> NUMBER{};
  bool OPTIMUM = false;
  int64_t total = 0;

  void ExactDistances() {
    NUMBER.fill(0);
    for (int x = 0; x < kNodeSlots; ++x) DIST[x] = MAXNODE;
    DIST[T] = 0;
    NUMBER[0] = 1;
    OPTIMUM = false;
    T_PILE_FILE queue;
    queue.EnQueue(T);
    TNODEBOOL seen{};
    seen[T] = true;
    while (!queue.SetIsEmpty()) {
      NODE x = 0;
      queue.DeQueue(x);
      for (ARCNUM q = H.Lire_HEAD(x); q < H.Lire_HEAD(x + 1); ++q) {
        const NODE y = H.Lire_SUCC(q);
        if (!seen[y]) {
          seen[y] = true;
          DIST[y] = DIST[x] + 1;
          ++NUMBER[DIST[y]];
          queue.EnQueue(y);
        }
      }
    }
  }

  // An arc is full once PHI reaches C, a capacity below 0 included.
  bool GetForwardArc(NODE x) {
    ARCNUM k = ARCFROM[x];
    const ARCNUM end = g.Lire_HEAD(x + 1);
    while (k < end && (PHI[k] >= C[k] || DIST[g.Lire_SUCC(k)] + 1 != DIST[x])) ++k;
    ARCFROM[x] = k;
    return k < end;
  }

  bool GetBackwardArc(NODE x) {
    ARCNUM q = ARCTO[x];
    const ARCNUM end = H.Lire_HEAD(x + 1);
    while (q < end && (PHI[INV[q]] == 0 || DIST[H.Lire_SUCC(q)] + 1 != DIST[x])) ++q;
    ARCTO[x] = q;
    return q < end;
  }

  NODE AddForwardArc(NODE x) {
    const NODE y = g.Lire_SUCC(ARCFROM[x]);
    FATHER[y] = x;
    return y;
  }

  NODE AddBackwardArc(NODE x) {
    const NODE y = H.Lire_SUCC(ARCTO[x]);
    FATHER[y] = x;
    return y;
  }

  NODE Retreat(NODE x) {
    int32_t DMIN = MAXNODE;
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k)
      if (PHI[k] < C[k] && DIST[g.Lire_SUCC(k)] < DMIN) DMIN = DIST[g.Lire_SUCC(k)];
    for (ARCNUM q = H.Lire_HEAD(x); q < H.Lire_HEAD(x + 1); ++q)
      if (PHI[INV[q]] > 0 && DIST[H.Lire_SUCC(q)] < DMIN) DMIN = DIST[H.Lire_SUCC(q)];
    ARCFROM[x] = g.Lire_HEAD(x);
    ARCTO[x] = H.Lire_HEAD(x);
    --NUMBER[DIST[x]];
    OPTIMUM = NUMBER[DIST[x]] == 0;  // a gap: no augmenting path is left
    DIST[x] = DMIN + 1;
    ++NUMBER[DIST[x]];
    return FATHER[x];
  }

  // The room of the move that leaves x on the current path.
  bool LeavesForward(NODE x) const { return ARCFROM[x] < g.Lire_HEAD(x + 1); }

  void Augment() {
    int64_t DELTA = kSourceAugval;
    for (NODE y = T; y != S;) {
      const NODE x = FATHER[y];
      const int64_t room = LeavesForward(x) ? int64_t{C[ARCFROM[x]]} - PHI[ARCFROM[x]]
                                            : int64_t{PHI[INV[ARCTO[x]]]};
      if (room < DELTA) DELTA = room;
      y = x;
    }
    for (NODE y = T; y != S;) {
      const NODE x = FATHER[y];
      if (LeavesForward(x))
        PHI[ARCFROM[x]] += static_cast<int32_t>(DELTA);
      else
        PHI[INV[ARCTO[x]]] -= static_cast<int32_t>(DELTA);
      y = x;
    }
    total += DELTA;
  }

  void Run() {
    for (int x = 1; x <= g.GraphOrder() + 1; ++x) {
      ARCFROM[x] = g.Lire_HEAD(static_cast<NODE>(x));
      ARCTO[x] = H.Lire_HEAD(static_cast<NODE>(x));
    }
    ExactDistances();
    FATHER[S] = S;
    NODE x = S;
    const int32_t order = g.GraphOrder();
    while (!OPTIMUM && DIST[S] < order) {
      if (GetForwardArc(x)) {
        x = AddForwardArc(x);
      } else if (GetBackwardArc(x)) {
        x = AddBackwardArc(x);
      } else {
        x = Retreat(x);
        continue;
      }
      if (x == T) {
        Augment();
        x = S;
      }
    }
  }
};

}  // namespace

void T_GRAPHE_LISTE::Ahuja(const TARCCOST& C, NODE S, NODE T, int32_t& F, TARCCOST& PHI) const {
  ReverseGraph rev;
  StartFlow(*this, "Ahuja", S, T, rev, PHI);
  F = 0;
  auto state =
      std::make_unique<AhujaState>(AhujaState{*this, *rev.H, *rev.INV, C, PHI, S, T});
  state->Run();
  F = CheckedTotal(state->total, "Ahuja");
}

void T_GRAPHE_LISTE::ShowDist(const TNODECOST& DIST) const {
  std::string line = "DIST:";
  for (int x = 1; x <= GraphOrder(); ++x)
    line += IntToStr(x) + ":" + IntToStr(DIST[x]) + ",";
  CurrentGraphConsole().Write(line + "\n");
  Pause("Any key");
}

void T_GRAPHE_LISTE::Esopo() {
  throw E_EXCEPTION_U_GRAPHES("Unite: U_GRAPHES, M\xE9thode : Busacker avec ESOPO not implemented");
}

namespace {

// Label-correcting shortest paths of Busacker's method in the residual
// network. Labels are 64-bit and a node counts as reached by its predecessor,
// so paths of any cost are found.
struct FifoSearch {
  const T_GRAPHE_LISTE& g;
  const ReverseGraph& rev;
  const TARCCOST& C;
  const TARCCOST& W;
  const TARCCOST& PHI;
  TNODEINFO P{};
  THEAD ARCTO{};
  TNODECOST AUGVAL{};
  std::array<int64_t, kNodeSlots> V{};
  std::array<int32_t, kNodeSlots> entries{};
  T_PILE_FILE QUEUE{};

  void Relax(NODE x, NODE y, ARCNUM k, int64_t cost, int64_t room) {
    if (P[y] != 0 && V[x] + cost >= V[y]) return;
    V[y] = V[x] + cost;
    P[y] = x;
    ARCTO[y] = k;
    AUGVAL[y] = Min32(AUGVAL[x], room);
    if (!QUEUE.InSet(y)) {
      // Without a circuit of negative cost a node enters the queue at most
      // once per pass of the search, and there are at most NX + NY passes.
      if (++entries[y] > g.GraphOrder()) T_GRAPHE::Error("Busacker: circuit de cout negatif");
      QUEUE.EnQueue(y);
    }
  }

  void Fifo(NODE S) {
    P.fill(0);
    entries.fill(0);
    V[S] = 0;
    P[S] = S;
    AUGVAL[S] = kSourceAugval;
    QUEUE.Clear();
    QUEUE.EnQueue(S);
    const T_GRAPHE_LISTE& H = *rev.H;
    while (!QUEUE.SetIsEmpty()) {
      NODE x = 0;
      QUEUE.DeQueue(x);
      for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k)
        if (PHI[k] < C[k]) Relax(x, g.Lire_SUCC(k), k, W[k], int64_t{C[k]} - PHI[k]);
      for (ARCNUM q = H.Lire_HEAD(x); q < H.Lire_HEAD(x + 1); ++q) {
        const ARCNUM k = (*rev.INV)[q];
        if (PHI[k] > 0) Relax(x, H.Lire_SUCC(q), k, -int64_t{W[k]}, PHI[k]);
      }
    }
  }
};

}  // namespace

void T_GRAPHE_LISTE::Busacker(const TARCCOST& C, const TARCCOST& W, NODE S, NODE T, int32_t REQF,
                              int32_t& F, int32_t& K, TARCCOST& PHI) const {
  ReverseGraph rev;
  StartFlow(*this, "Busacker", S, T, rev, PHI);
  F = 0;
  K = 0;
  if (REQF <= 0) return;
  auto search = std::make_unique<FifoSearch>(FifoSearch{*this, rev, C, W, PHI});
  int64_t flow = 0, cost = 0;
  do {
    search->Fifo(S);
    if (search->P[T] == 0) break;
    int32_t& delta = search->AUGVAL[T];
    delta = Min32(delta, int64_t{REQF} - flow);
    Augment(S, T, PHI, search->AUGVAL, search->ARCTO, search->P);
    flow += delta;
    cost += int64_t{delta} * search->V[T];
    // Checked on the way: the cost of one path times its amount can leave
    // the 32-bit range long before the end.
    K = CheckedTotal(cost, "Busacker");
  } while (flow != REQF);
  F = CheckedTotal(flow, "Busacker");
}

void T_GRAPHE_LISTE::CheckFlow(const TARCCOST& C, NODE S, NODE T, int32_t F,
                               const TARCCOST& PHI) const {
  std::array<int64_t, kNodeSlots> in{}, out{};
  for (NODE x = 1; x <= GraphOrder(); ++x) {
    for (ARCNUM k = ArcBegin(x); k < ArcEnd(x); ++k) {
      if (PHI[k] < 0) Error("CheckFlow: flot negatif sur un arc");
      if (PHI[k] > C[k]) Error("CheckFlow: flot excedant capacite en " + EdInt(static_cast<int32_t>(k)));
      out[x] += PHI[k];
      in[SUCC[k]] += PHI[k];
    }
  }
  for (NODE x = 1; x <= GraphOrder(); ++x) {
    CheckedTotal(in[x], "CheckFlow");
    CheckedTotal(out[x], "CheckFlow");
  }
  for (NODE x = 1; x <= GraphOrder(); ++x)
    if (x != S && x != T && in[x] != out[x])
      Error("CheckFlow : Node " + EdInt(x) + ". In=" + EdInt(static_cast<int32_t>(in[x])) +
            ". Out=" + EdInt(static_cast<int32_t>(out[x])));
  const auto sum = [](const std::array<int64_t, kNodeSlots>& a, NODE x) {
    return x < kNodeSlots ? a[x] : 0;
  };
  if (sum(out, S) != F) Error("CheckFlow: flot de s <> F");
  if (sum(in, T) != F) Error("CheckFlow: flot vers t <> F");
}

}  // namespace suite
