// Yen's k shortest loopless paths, its all-cheapest-paths variant and the
// enumeration of every shortest path through the shortest-path DAG.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphcontainers.h"
#include "graphsearch.h"
#include "graphstore.h"
#include "graphtotals.h"

namespace suite {

using graphsearch::CheckNode;

namespace {

// Candidate indices and accepted rows share the capacity of the node arrays
// that hold them (VB, LLAST and the heap; PM, PMLAST and PMV).
constexpr int kMaxCandidate = MAXNODE + 1;
constexpr int kMaxRow = MAXNODE + 1;
constexpr int32_t WDFLT = 1;
constexpr int32_t kYenCeiling = 20;  // the least cost ceiling of Yen's searches
constexpr int kYenEqRows = 20;       // the most rows YenEq fills

// The costs used when a caller passes none: WDFLT on arcs 1..M.
std::unique_ptr<TARCCOST> UnitCosts(ARCNUM M) {
  auto unit = std::make_unique<TARCCOST>();
  std::fill(unit->begin() + 1, unit->begin() + M + 1, WDFLT);
  return unit;
}

// The work state of one Yen call. Arcs are switched off by giving them the
// cost MAXCOST; every exit, an error included, gives W its input back.
class YenRun {
 public:
  YenRun(const T_GRAPHE_LISTE& g, TARCCOST& W, const char* method)
      : g_(g), w_(W), saved_(std::make_unique<TARCCOST>(W)), method_(method) {}
  ~YenRun() { Restore(); }
  YenRun(const YenRun&) = delete;
  YenRun& operator=(const YenRun&) = delete;

  // Fills rows 1..max_rows at most; a path is accepted while `accept` says so
  // for its cost. Returns the rows filled.
  template <typename Accept>
  NODE Run(NODE S, NODE T, int32_t ceiling, int32_t VMAX, int max_rows, Accept accept,
           NODEMATRIX& PM, TNODEINFO& PMLAST, TNODECOST& PMV);

 private:
  // Switches off the first arc N1 -> N2 in stored order.
  void RemoveArc(NODE N1, NODE N2);
  // The edge in both directions.
  void RemoveArcA(NODE N1, NODE N2) {
    RemoveArc(N1, N2);
    RemoveArc(N2, N1);
  }
  void RestoreSwitchedOff() {
    for (auto it = z_.rbegin(); it != z_.rend(); ++it) w_[*it] = (*saved_)[*it];
    z_.clear();
  }
  void Restore() {
    const ARCNUM m = g_.Lire_M();
    std::copy(saved_->begin(), saved_->begin() + m + 1, w_.begin());
  }
  ARCNUM FirstArc(NODE N1, NODE N2) const {
    for (ARCNUM k = g_.Lire_HEAD(N1); k < g_.Lire_HEAD(N1 + 1); ++k)
      if (g_.Lire_SUCC(k) == N2) return k;
    return 0;
  }
  bool SameAsRow(const std::vector<NODE>& nodes, const NODEMATRIX& PM, const TNODEINFO& PMLAST,
                 int row) const {
    if (PMLAST[row] != nodes.size()) return false;
    return std::equal(nodes.begin(), nodes.end(), PM[row].begin() + 1);
  }

  const T_GRAPHE_LISTE& g_;
  TARCCOST& w_;
  std::unique_ptr<TARCCOST> saved_;  // WSAVE
  const char* method_;
  std::vector<ARCNUM> z_;  // arcs switched off since the last restore
};

void YenRun::RemoveArc(NODE N1, NODE N2) {
  const ARCNUM k = FirstArc(N1, N2);
  if (k == 0) {
    CurrentGraphConsole().Write("ERROR in Yen: invalid path through unconnected nodes\n");
    return;
  }
  w_[k] = MAXCOST;
  z_.push_back(k);
}

template <typename Accept>
NODE YenRun::Run(NODE S, NODE T, int32_t ceiling, int32_t VMAX, int max_rows, Accept accept,
                 NODEMATRIX& PM, TNODEINFO& PMLAST, TNODECOST& PMV) {
  // Candidates: their nodes (LPMB, LLAST) and costs (VB) by index, and the
  // heap B of the indices still waiting, keyed by cost.
  std::vector<std::vector<NODE>> candidates;
  auto vb = std::make_unique<TNODECOST>();
  vb->fill(MAXCOST);
  T_Heap waiting;
  TNODECOST labels{};
  TNODEINFO pred{};
  TNODEINFO path{};
  NODE path_len = 0;

  g_.DijHeap(w_, S, T, labels, pred, ceiling);
  // A target the search did not reach gives no row, whatever VMAX.
  if (labels[T] >= MAXCOST || labels[T] > VMAX) return 0;
  g_.GetPath(S, T, pred, path, path_len);
  PMLAST[1] = path_len;
  PMV[1] = labels[T];
  std::copy(path.begin() + 1, path.begin() + path_len + 1, PM[1].begin() + 1);
  int rows = 1;

  std::vector<NODE> candidate;
  while (rows < max_rows) {
    const int k = rows + 1;
    const NODE last = PMLAST[k - 1];
    for (NODE x = 1; x < last; ++x) {
      const NODE spur = PM[k - 1][x];
      const NODE* root = PM[k - 1].data();  // root path: root[1..x]
      int64_t cost = 0;  // of the root path up to the spur node
      for (NODE y = 2; y <= x; ++y) {
        const ARCNUM a = FirstArc(root[y - 1], root[y]);
        if (a != 0) cost += w_[a];
      }
      for (int k1 = 1; k1 < k; ++k1)
        if (PMLAST[k1] > x && std::equal(root + 1, root + x + 1, PM[k1].begin() + 1))
          RemoveArcA(PM[k1][x], PM[k1][x + 1]);
      for (NODE y = 1; y < x; ++y)
        for (ARCNUM a = g_.Lire_HEAD(root[y]); a < g_.Lire_HEAD(root[y] + 1); ++a)
          RemoveArcA(root[y], g_.Lire_SUCC(a));
      g_.DijHeap(w_, spur, T, labels, pred, ceiling);
      if (labels[T] < MAXCOST) {
        g_.GetPath(spur, T, pred, path, path_len);
        candidate.assign(root + 1, root + x + 1);
        candidate.insert(candidate.end(), path.begin() + 2, path.begin() + path_len + 1);
        // Within the files' range a total always fits; beyond it a wrapped
        // one would pass for a cheap path.
        const int32_t total = graphlib::CheckedTotal(cost + labels[T], method_);
        // A path met before, as a row or as a waiting candidate, is dropped:
        // it would otherwise be accepted twice.
        bool known = false;
        for (int r = 1; r < k && !known; ++r) known = SameAsRow(candidate, PM, PMLAST, r);
        for (size_t c = 0; c < candidates.size() && !known; ++c)
          known = waiting.InHeap(static_cast<NODE>(c)) && candidates[c] == candidate;
        if (!known) {
          const size_t index = candidates.size();
          if (index > static_cast<size_t>(kMaxCandidate))
            T_GRAPHE::Error(std::string(method_) + ": plus de " +
                            T_GRAPHE::EdInt(kMaxCandidate + 1) + " chemins candidats");
          candidates.push_back(candidate);
          (*vb)[index] = total;
          waiting.HeapInsert(*vb, static_cast<NODE>(index));
        }
      }
      RestoreSwitchedOff();
    }
    if (waiting.HeapIsEmpty()) break;
    NODE best = 0;
    waiting.HeapMin(*vb, best);
    if (!accept((*vb)[best])) break;
    std::vector<NODE>& nodes = candidates[best];
    PMLAST[k] = static_cast<NODE>(nodes.size());
    PMV[k] = (*vb)[best];
    std::copy(nodes.begin(), nodes.end(), PM[k].begin() + 1);
    (*vb)[best] = MAXCOST;
    nodes.clear();
    nodes.shrink_to_fit();
    rows = k;
  }
  return static_cast<NODE>(rows);
}

}  // namespace

NODE T_GRAPHE_LISTE::Yen(TARCCOST& W, NODE S, NODE T, NODE KMAX, int32_t VMAX, NODEMATRIX& PM,
                         TNODEINFO& PMLAST, TNODECOST& PMV) const {
  CheckNode(*this, S, "Yen", "s");
  CheckNode(*this, T, "Yen", "t");
  // KMAX + 1 rows must fit the path matrix.
  if (KMAX >= kMaxRow)
    Error("Yen: KMAX=" + EdInt(KMAX) + " doit rester sous " + EdInt(kMaxRow));
  YenRun run(*this, W, "Yen");
  // A ceiling below VMAX would hide paths that VMAX allows.
  const int32_t ceiling = std::max(VMAX, kYenCeiling);
  return run.Run(S, T, ceiling, VMAX, KMAX + 1, [VMAX](int32_t cost) { return cost <= VMAX; }, PM,
                 PMLAST, PMV);
}

void T_GRAPHE_LISTE::YenEq(TARCCOST& W, NODE S, NODE T, int32_t VMAX, NODEMATRIX& PM,
                           TNODEINFO& PMLAST, TNODECOST& PMV, NODE& KMAX) const {
  CheckNode(*this, S, "YenEq", "s");
  CheckNode(*this, T, "YenEq", "t");
  KMAX = 0;
  for (NODE x = 0; x <= GraphOrder(); ++x) PMV[x] = MAXCOST;
  YenRun run(*this, W, "YenEq");
  const int32_t* first = &PMV[1];
  KMAX = run.Run(S, T, VMAX, VMAX, kYenEqRows,
                 [first](int32_t cost) { return cost == *first; }, PM, PMLAST, PMV);
}

NODE T_GRAPHE_LISTE::YenP(TARCCOST* PW, NODE S, NODE T, NODE KMAX, int32_t VMAX, NODEMATRIX& PM,
                          TNODEINFO& PMLAST, TNODECOST& PMV) const {
  if (PW != nullptr) return Yen(*PW, S, T, KMAX, VMAX, PM, PMLAST, PMV);
  const auto unit = UnitCosts(M);
  return Yen(*unit, S, T, KMAX, VMAX, PM, PMLAST, PMV);
}

void T_GRAPHE_LISTE::YenEqP(TARCCOST* PW, NODE S, NODE T, int32_t VMAX, NODEMATRIX& PM,
                            TNODEINFO& PMLAST, TNODECOST& PMV, NODE& KMAX) const {
  if (PW != nullptr) return YenEq(*PW, S, T, VMAX, PM, PMLAST, PMV, KMAX);
  const auto unit = UnitCosts(M);
  YenEq(*unit, S, T, VMAX, PM, PMLAST, PMV, KMAX);
}

void T_GRAPHE_LISTE::DijHeapK(const TARCCOST* PW, NODE S, TNODECOST& V, TNODEINFO& P,
                              TNODEINFO& LEN, NODEMATRIX& PATH, NODE& NPATH) const {
  CheckNode(*this, S, "DijHeapK", "s");
  std::unique_ptr<TARCCOST> unit;
  if (PW == nullptr) {
    unit = UnitCosts(M);
    PW = unit.get();
  }
  const TARCCOST& W = *PW;
  const NODE order = GraphOrder();
  // The DAG of shortest paths: dag(x, y) is the cost of x -> y when that arc
  // ends a shortest path to y, else -1.
  auto dag = std::make_unique<T_GRAPHE_MATRICIEL>();
  dag->Ecrire_NX(order);
  dag->Ecrire_NoArc(-1);
  TNODEINFO prv{};
  for (NODE x = 1; x <= order; ++x) {
    P[x] = 0;
    V[x] = MAXCOST;
    for (NODE y = 1; y <= order; ++y) dag->Ecrire_A(x, y, -1);
  }
  P[S] = S;
  V[S] = 0;
  T_Heap heap;
  heap.HeapInsert(V, S);
  while (!heap.HeapIsEmpty()) {
    NODE x = 0;
    heap.HeapMin(V, x);
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      const NODE y = SUCC[k];
      const int32_t c = W[k];
      // A zero-cost circuit would keep the equal offers going for ever, and
      // -1 is the DAG's "no arc".
      if (c <= 0)
        Error("DijHeapK: cout " + EdInt(c) + " de l'arc " + EdInt(static_cast<int32_t>(k)) +
              " non positif");
      const int64_t label = int64_t{V[x]} + c;
      if (label < V[y]) {
        V[y] = static_cast<int32_t>(label);
        if (P[y] != 0)
          for (NODE i = 1; i <= order; ++i) dag->Ecrire_A(i, y, -1);
      }
      if (label == V[y]) {
        P[y] = x;
        dag->Ecrire_A(x, y, c);
        if (heap.InHeap(y))
          heap.MoveUp(V, y);
        else
          heap.HeapInsert(V, y);
      }
    }
  }
  NPATH = 0;
  NODE x = S;
  NODE y = 0;
  bool new_path = true;
  TNODEINFO reversed{};
  while (x != 0) {
    NODE next = static_cast<NODE>(y + 1);
    while (next <= order && dag->Lire_A(x, next) == -1) ++next;
    if (next <= order) {
      prv[next] = x;
      x = next;
      y = 0;
      new_path = true;
      continue;
    }
    y = x;
    x = prv[y];
    if (!new_path) continue;
    // PATH and LEN end at row MAXNODE + 1.
    if (NPATH == kMaxRow)
      Error("DijHeapK: plus de " + EdInt(kMaxRow) + " plus courts chemins depuis s=" + EdInt(S));
    ++NPATH;
    NODE length = 0;
    for (NODE z = y; z != 0; z = prv[z]) reversed[++length] = z;
    LEN[NPATH] = length;
    for (NODE i = 1; i <= length; ++i) PATH[NPATH][i] = reversed[length + 1 - i];
    new_path = false;
  }
}

}  // namespace suite
