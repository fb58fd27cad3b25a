// Single-source shortest paths in six disciplines, all pairs, and longest
// paths of an acyclic graph. Labels start at MAXCOST, which also bounds every
// recorded path; sums are formed in 64 bits and stored in 32 only when they
// fit (LabelRange).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "graphcontainers.h"
#include "graphsearch.h"
#include "graphstore.h"
#include "graphtotals.h"

namespace suite {

using graphlib::CheckedTotal;
using graphsearch::CheckNode;
using graphsearch::LabelRange;
using graphsearch::NegativeCircuitGuard;

namespace {

void StartLabels(NODE order, NODE S, TNODECOST& V, TNODEINFO& P) {
  for (NODE x = 1; x <= order; ++x) {
    P[x] = 0;
    V[x] = MAXCOST;
  }
  V[S] = 0;
  P[S] = S;
}

// A target of 0 is no target; any other must be a node.
void CheckTarget(const T_GRAPHE& g, NODE T, const char* method) {
  if (T != 0) CheckNode(g, T, method, "t");
}

}  // namespace

void T_GRAPHE_LISTE::Bellman(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P,
                             bool& NEGCIRC) const {
  CheckNode(*this, S, "Bellman", "s");
  auto preds = std::make_unique<T_GRAPHE_LISTE>();
  auto inv = std::make_unique<TINVERSE>();
  BuildPreds(*preds, inv.get());
  const NODE order = GraphOrder();
  StartLabels(order, S, V, P);
  const THEAD& head = preds->HEAD;
  const TSUCC& succ = preds->SUCC;
  // Only a label that would leave 32 bits is looked at: the passes, and so
  // the labels left with NEGCIRC, stay those of every other input.
  LabelRange range(order, S, W, M);
  int step = 0;
  bool stable = true;
  do {
    ++step;
    stable = true;
    for (NODE x = 1; x <= order; ++x) {
      for (ARCNUM k = head[x]; k < head[x + 1]; ++k) {
        const NODE y = succ[k];
        if (V[y] >= MAXCOST) continue;
        const int64_t label = int64_t{V[y]} + W[(*inv)[k]];
        if (label < V[x]) {
          if (label < std::numeric_limits<int32_t>::min()) [[unlikely]] {
            if (range.Classify(label, y, x, P) == LabelRange::Low::kTooLow)
              graphlib::TotalOutOfRange("Bellman");
            NEGCIRC = true;
            return;
          }
          V[x] = static_cast<int32_t>(label);
          P[x] = y;
          stable = false;
        }
      }
    }
  } while (!stable && step < order);
  NEGCIRC = !stable && step == order;
}

void T_GRAPHE_LISTE::Bucket(const TARCCOST& W, NODE S, NODE T, TNODECOST& V, TNODEINFO& P) const {
  CheckNode(*this, S, "Bucket", "s");
  CheckTarget(*this, T, "Bucket");
  StartLabels(GraphOrder(), S, V, P);
  constexpr int kBuckets = UMAX + 1;
  T_BuckSpace buckets;
  buckets.PushInto(0, S);
  int current = 0;
  int last_filled = 0;
  bool done = false;
  NODE x = 0;
  do {
    if (buckets.Lire_First(static_cast<BUCKNO>(current)) == 0) {
      do {
        current = (current + 1) % kBuckets;
      } while (buckets.Lire_First(static_cast<BUCKNO>(current)) == 0 && current != last_filled);
      if (buckets.Lire_First(static_cast<BUCKNO>(current)) == 0) done = true;
    }
    if (done) break;
    last_filled = current;
    buckets.PopFrom(static_cast<BUCKNO>(current), x);
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      // The ring of buckets tells labels apart only modulo its size.
      if (W[k] < 0 || W[k] > UMAX)
        Error("Bucket: cout " + EdInt(W[k]) + " de l'arc " + EdInt(static_cast<int32_t>(k)) +
              " hors de 0.." + EdInt(UMAX));
      const NODE y = SUCC[k];
      const int64_t label = int64_t{V[x]} + W[k];
      if (label >= V[y]) continue;
      if (P[y] != 0)
        buckets.RemoveFrom(static_cast<BUCKNO>((V[y] - V[x] + current) % kBuckets), y);
      buckets.PushInto(static_cast<BUCKNO>((W[k] + current) % kBuckets), y);
      V[y] = static_cast<int32_t>(label);
      P[y] = x;
    }
  } while (x != T);
}

void T_GRAPHE_LISTE::Dijkstra(const TARCCOST& W, NODE S, NODE T, TNODECOST& V,
                              TNODEINFO& P) const {
  CheckNode(*this, S, "Dijkstra", "s");
  CheckTarget(*this, T, "Dijkstra");
  const NODE order = GraphOrder();
  StartLabels(order, S, V, P);
  TNODEBOOL settled{};
  NODE x = 0;
  int32_t vmin = 0;
  do {
    vmin = MAXCOST;
    for (NODE y = 1; y <= order; ++y) {
      if (!settled[y] && V[y] < vmin) {
        vmin = V[y];
        x = y;
      }
    }
    if (vmin >= MAXCOST) break;
    settled[x] = true;
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      const NODE y = SUCC[k];
      const int64_t label = int64_t{vmin} + W[k];
      if (label < V[y]) {
        // Its settled labels are costs of paths: only a cost beyond the
        // files' range takes one below 32 bits.
        V[y] = CheckedTotal(label, "Dijkstra");
        P[y] = x;
      }
    }
  } while (x != T);
}

void T_GRAPHE_LISTE::DijHeap(const TARCCOST& W, NODE S, NODE T, TNODECOST& V, TNODEINFO& P,
                             int32_t VMAX) const {
  CheckNode(*this, S, "DijHeap", "s");
  CheckTarget(*this, T, "DijHeap");
  StartLabels(GraphOrder(), S, V, P);
  // Nodes taken earlier go back into the heap when improved, so a negative
  // circuit would keep it from ever emptying.
  NegativeCircuitGuard guard(GraphOrder(), S, "DijHeap", W, M);
  T_Heap heap;
  heap.HeapInsert(V, S);
  NODE x = 0;
  auto scan = [&](int32_t vx, auto checked) {
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      const NODE y = SUCC[k];
      const int64_t label = int64_t{vx} + W[k];
      if (label >= V[y] || label > VMAX) continue;
      if constexpr (checked) guard.CheckLabel(label, x, y, P);
      V[y] = static_cast<int32_t>(label);
      P[y] = x;
      guard.LabelChanged(y, P);
      if (heap.InHeap(y))
        heap.MoveUp(V, y);
      else
        heap.HeapInsert(V, y);
    }
  };
  do {
    heap.HeapMin(V, x);
    graphsearch::ScanFrom(V[x], scan);
  } while (!heap.HeapIsEmpty() && x != T);
}

void T_GRAPHE_LISTE::DijHeapFrom(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P) const {
  // W is only read, so no copy of it is needed.
  constexpr int32_t kCeiling = 20;
  DijHeap(W, S, 0, V, P, kCeiling);
}

namespace {

// A label-correcting search from S: a node whose label improves goes into the
// set as `file(set, y, first_label)` decides, with first_label true when y
// never had a label before.
template <typename File>
void LabelCorrecting(const THEAD& head, const TSUCC& succ, NODE order, ARCNUM m, const TARCCOST& W,
                     NODE S, TNODECOST& V, TNODEINFO& P, const char* method, File file) {
  StartLabels(order, S, V, P);
  NegativeCircuitGuard guard(order, S, method, W, m);
  T_PILE_FILE set;
  set.EnQueue(S);
  NODE x = 0;
  auto scan = [&](int32_t vx, auto checked) {
    for (ARCNUM k = head[x]; k < head[x + 1]; ++k) {
      const NODE y = succ[k];
      const int64_t label = int64_t{vx} + W[k];
      if (label >= V[y]) continue;
      if constexpr (checked) guard.CheckLabel(label, x, y, P);
      V[y] = static_cast<int32_t>(label);
      file(set, y, P[y] == 0);
      P[y] = x;
      guard.LabelChanged(y, P);
    }
  };
  do {
    set.DeQueue(x);
    graphsearch::ScanFrom(V[x], scan);
  } while (!set.SetIsEmpty());
}

}  // namespace

void T_GRAPHE_LISTE::Esopo(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P) const {
  CheckNode(*this, S, "Esopo", "s");
  // A node seen before goes to the front, a new one to the rear.
  LabelCorrecting(HEAD, SUCC, GraphOrder(), M, W, S, V, P, "Esopo",
                  [](T_PILE_FILE& set, NODE y, bool first_label) {
                    if (first_label)
                      set.EnQueue(y);
                    else if (!set.InSet(y))
                      set.Push(y);
                  });
}

void T_GRAPHE_LISTE::Fifo(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P) const {
  CheckNode(*this, S, "Fifo", "s");
  LabelCorrecting(HEAD, SUCC, GraphOrder(), M, W, S, V, P, "Fifo",
                  [](T_PILE_FILE& set, NODE y, bool) { set.EnQueue(y); });
}

void T_GRAPHE_LISTE::Floyd(const TARCCOST& W, COSTMATRIX& V, NODEMATRIX& P, bool& NEGCIRC) const {
  const NODE n = GraphOrder();
  NEGCIRC = true;
  for (NODE i = 1; i <= n; ++i) {
    for (NODE j = 1; j <= n; ++j) {
      V[i][j] = MAXCOST;
      P[i][j] = 0;
    }
    V[i][i] = 0;
    P[i][i] = i;
  }
  for (NODE i = 1; i <= n; ++i) {
    for (ARCNUM a = HEAD[i]; a < HEAD[i + 1]; ++a) {
      const NODE j = SUCC[a];
      if (i == j) {
        if (W[a] < 0) return;
        continue;
      }
      // Of parallel arcs the cheapest counts, as in every other method.
      if (P[i][j] == 0 || W[a] < V[i][j]) {
        V[i][j] = W[a];
        P[i][j] = i;
      }
    }
  }
  int costs_in_range = -1;  // looked at only when a sum could leave 32 bits
  for (NODE k = 1; k <= n; ++k) {
    const int32_t* vk = V[k].data();
    const NODE* pk = P[k].data();
    const int64_t lowest_k = *std::min_element(vk + 1, vk + n + 1);
    for (NODE i = 1; i <= n; ++i) {
      const int32_t vik = V[i][k];
      if (vik >= MAXCOST) continue;
      if (vk[i] < MAXCOST && int64_t{vik} + vk[i] < 0) return;
      int32_t* vi = V[i].data();
      NODE* pi = P[i].data();
      if (vik + lowest_k < std::numeric_limits<int32_t>::min()) [[unlikely]] {
        // Every value is the cost of a walk; with every cost within the
        // files' range one this low goes round a negative circuit. With
        // costs beyond it a walk is no proof, and the sum is refused.
        for (NODE j = 1; j <= n; ++j) {
          const int64_t sum = int64_t{vik} + vk[j];
          if (vk[j] >= MAXCOST || sum >= vi[j] || sum >= std::numeric_limits<int32_t>::min())
            continue;
          if (costs_in_range < 0) costs_in_range = graphsearch::CostsInFileRange(W, M) ? 1 : 0;
          if (costs_in_range == 1) return;
          graphlib::TotalOutOfRange("Floyd");
        }
      }
      // Branch-free over the contiguous rows so that the compiler can
      // vectorise it; row k itself is unchanged by its own pass (V[k][k] is
      // not negative here), so reading it while writing row i is safe.
      for (NODE j = 1; j <= n; ++j) {
        const int64_t sum = int64_t{vik} + vk[j];
        const bool better = (vk[j] < MAXCOST) & (sum < vi[j]);
        vi[j] = better ? static_cast<int32_t>(sum) : vi[j];
        pi[j] = better ? pk[j] : pi[j];
      }
    }
  }
  NEGCIRC = false;
}

void T_GRAPHE_LISTE::Schedule(const TARCCOST& W, NODE ALPHA, NODE OMEGA, TNODECOST& V,
                              TNODEINFO& P) const {
  if (SIMPLE) Error("Schedule: graphe simple interdit");
  CheckNode(*this, ALPHA, "Schedule", "alpha");
  CheckNode(*this, OMEGA, "Schedule", "omega");
  const NODE order = GraphOrder();
  NODE nlayer = 0;
  TNODEINFO layer{};
  TNODEINFO sorted{};
  GetLayers(nlayer, layer, sorted);
  // Without layers there is no order to read the longest paths in.
  if (nlayer == 0) Error("Schedule: le graphe contient un circuit");
  if (sorted[1] != ALPHA || (order > 1 && layer[sorted[2]] == 1))
    Error("Schedule: Alpha doit etre seul dans le niveau 1");
  if (sorted[order] != OMEGA || (order > 1 && layer[sorted[order - 1]] == nlayer))
    Error("Schedule: Omega doit etre seul dans le dernier niveau");
  for (NODE x = 1; x <= order; ++x) V[x] = -MAXCOST;
  P[ALPHA] = ALPHA;
  V[ALPHA] = 0;
  for (NODE i = 1; i <= order; ++i) {
    const NODE x = sorted[i];
    // No arc of an acyclic graph leads back to x: its label is final.
    const int64_t vx = V[x];
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      const NODE y = SUCC[k];
      const int64_t label = vx + W[k];
      if (V[y] < label) {
        // Labels start at -MAXCOST: only the upper side can be passed.
        if (label > std::numeric_limits<int32_t>::max()) [[unlikely]]
          graphlib::TotalOutOfRange("Schedule");
        V[y] = static_cast<int32_t>(label);
        P[y] = x;
      }
    }
  }
}

}  // namespace suite
