#pragma once
// Checks shared by the traversal and path methods of the list store; not part
// of the library's interface.
#include <array>
#include <cstdint>
#include <string>

#include "graphstore.h"

namespace suite::graphsearch {

// Refuses a node argument outside 1..NX+NY: every array of a search is
// indexed by it, and its arcs would be read past the graph.
inline void CheckNode(const T_GRAPHE& g, NODE X, const char* method, const char* name) {
  if (X < 1 || X > g.GraphOrder())
    T_GRAPHE::Error(std::string(method) + ": noeud " + name + "=" + T_GRAPHE::EdInt(X) +
                    " hors de 1.." + T_GRAPHE::EdInt(g.GraphOrder()));
}

// A label-correcting search loops for ever when a circuit of negative cost is
// reachable from its source. Once a label has changed more than NX+NY times,
// its predecessor chain is walked: a chain that does not get back to S within
// NX+NY steps runs round a circuit of the predecessor graph, and such a circuit
// always has a negative cost. Lowering the source's own label proves one at
// once. Without such a circuit nothing is ever raised.
class NegativeCircuitGuard {
 public:
  NegativeCircuitGuard(NODE order, NODE source, const char* method)
      : order_(order), source_(source), method_(method) {}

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
  [[noreturn]] void Raise() const {
    T_GRAPHE::Error(std::string(method_) + ": circuit de cout negatif atteint depuis s=" +
                    T_GRAPHE::EdInt(source_));
  }

  NODE order_;
  NODE source_;
  const char* method_;
  std::array<int32_t, kNodeSlots> changes_{};
};

}  // namespace suite::graphsearch
