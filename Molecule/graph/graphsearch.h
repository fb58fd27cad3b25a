#pragma once
// Checks shared by the traversal and path methods of the list store; not part
// of the library's interface.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "graphstore.h"
#include "graphtotals.h"

namespace suite::graphsearch {

// Refuses a node argument outside 1..NX+NY: every array of a search is
// indexed by it, and its arcs would be read past the graph.
inline void CheckNode(const T_GRAPHE& g, NODE X, const char* method, const char* name) {
  if (X < 1 || X > g.GraphOrder())
    T_GRAPHE::Error(std::string(method) + ": noeud " + name + "=" + T_GRAPHE::EdInt(X) +
                    " hors de 1.." + T_GRAPHE::EdInt(g.GraphOrder()));
}

// Whether every cost W[1..M] is within the graph files' range.
inline bool CostsInFileRange(const TARCCOST& W, ARCNUM m) {
  return std::all_of(W.begin() + 1, W.begin() + m + 1,
                     [](int32_t c) { return c >= -MAXCOST && c <= MAXCOST; });
}

// The range of the 32-bit labels of a shortest-path search. With every arc
// cost within the graph files' range (-MAXCOST..MAXCOST) no path costs less
// than -(NX+NY-1)*MAXCOST, so a label below Floor() proves a circuit of
// negative cost reachable from the source (labels would otherwise run round it
// until they pass -2^31). With a cost outside that range such a label proves
// nothing; it is kept while it fits 32 bits.
class LabelRange {
 public:
  enum class Low { kFits, kCircuit, kTooLow };

  LabelRange(NODE order, NODE source, const TARCCOST& W, ARCNUM m)
      : order_(order), source_(source), w_(W), m_(m), floor_(-int64_t{order} * MAXCOST) {}

  int64_t Floor() const { return floor_; }

  // LABEL < Floor() is about to go to HEAD from TAIL, whose predecessor chain
  // is P's. kCircuit: a negative circuit is proved; kFits: LABEL may be
  // stored; kTooLow: it does not fit 32 bits and no circuit was seen.
  Low Classify(int64_t label, NODE tail, NODE head, const TNODEINFO& P) {
    if (CostsInRange()) return Low::kCircuit;
    if (label >= std::numeric_limits<int32_t>::min()) return Low::kFits;
    // A chain that meets HEAD, or does not get back to an unlowered source,
    // runs round a circuit, and lowering a label along it makes that circuit
    // negative; a chain back to the source is a path, whose cost the label
    // is not below.
    NODE x = tail;
    for (int steps = 0; steps <= order_; ++steps) {
      if (x == head) return Low::kCircuit;
      if (x == source_) return P[x] == x ? Low::kTooLow : Low::kCircuit;
      x = P[x];
    }
    return Low::kCircuit;
  }

 private:
  bool CostsInRange() {
    if (costs_in_range_ < 0) costs_in_range_ = CostsInFileRange(w_, m_) ? 1 : 0;
    return costs_in_range_ == 1;
  }

  NODE order_;
  NODE source_;
  const TARCCOST& w_;
  ARCNUM m_;
  int64_t floor_;
  int costs_in_range_ = -1;  // not yet known
};

// A label-correcting search loops for ever when a circuit of negative cost is
// reachable from its source. Once a label has changed more than NX+NY times,
// its predecessor chain is walked: a chain that does not get back to S within
// NX+NY steps runs round a circuit of the predecessor graph, and such a circuit
// always has a negative cost. Lowering the source's own label proves one at
// once, and so does a label below the range of LabelRange. Without such a
// circuit nothing is ever raised.
class NegativeCircuitGuard {
 public:
  NegativeCircuitGuard(NODE order, NODE source, const char* method, const TARCCOST& W, ARCNUM m)
      : order_(order), source_(source), method_(method), range_(order, source, W, m) {}

  // LABEL, better than HEAD's label, from TAIL: raises on a circuit or on a
  // label beyond 32 bits; otherwise it may be stored.
  void CheckLabel(int64_t label, NODE tail, NODE head, const TNODEINFO& P) {
    if (label < range_.Floor()) [[unlikely]]
      CheckLow(label, tail, head, P);
  }

  // Call after V[y] was lowered and P[y] set.
  void LabelChanged(NODE y, const TNODEINFO& P) {
    if (y == source_) Raise();
    if (++changes_[y] <= order_) return;
    NODE x = y;
    for (int steps = 0; steps <= order_; ++steps) {
      if (x == source_) return;
      x = P[x];
    }
    Raise();
  }

 private:
  // Out of the search's loop: it runs at most once on costs within the range.
  [[gnu::noinline, gnu::cold]] void CheckLow(int64_t label, NODE tail, NODE head,
                                             const TNODEINFO& P) {
    switch (range_.Classify(label, tail, head, P)) {
      case LabelRange::Low::kFits:
        return;
      case LabelRange::Low::kCircuit:
        Raise();
      case LabelRange::Low::kTooLow:
        graphlib::TotalOutOfRange(method_);
    }
  }

  [[noreturn]] void Raise() const {
    T_GRAPHE::Error(std::string(method_) + ": circuit de cout negatif atteint depuis s=" +
                    T_GRAPHE::EdInt(source_));
  }

  NODE order_;
  NODE source_;
  const char* method_;
  LabelRange range_;
  std::array<int32_t, kNodeSlots> changes_{};
};

// Runs SCAN(VX, checked) over the arcs of a node whose label is VX, with
// `checked` true when their labels must go through CheckLabel. From a label
// of 0 or more no arc leads below -2^31, nor below LabelRange's floor with a
// cost within the files' range (and one below it from a cost beyond the range
// proves nothing): only a negative label needs the check, so the scans of the
// others are those of a search without it. VX is the label when the scan
// starts: only a loop of negative cost, which is a negative circuit, could
// lower it during the scan.
template <typename Scan>
void ScanFrom(int32_t vx, Scan& scan) {
  if (vx < 0)
    scan(vx, std::true_type{});
  else
    scan(vx, std::false_type{});
}

}  // namespace suite::graphsearch
