#pragma once
#include <cstdint>
#include <vector>

#include "dynamicpairs.h"

namespace suite::mcs_detail {

// The two steps (the largest size, then the first clique of that size), run
// once on a meter that may hand the turn back when its budget runs out.
class TwoStepSearch {
 public:
  TwoStepSearch(const AAoB& graph, const AAoB& dyn, NODE size_graph, const AtomGroups* groups,
                size_t clique_size)
      : graph_(graph), dyn_(dyn), size_graph_(size_graph), groups_(groups), clique_(clique_size) {}

  // True when the search completed within the meter's budget, its answer
  // then in MaxClique and MaxSizeClique (which it may write either way).
  // `most`, when not 0, is a size no clique exceeds: a sizing that meets it
  // stops there, as nothing larger is to be found. It may run again, from
  // the start, on a meter of its own.
  bool Run(Meter& meter, TVertexList& MaxClique, NODE& MaxSizeClique, NODE most = 0);

  // The largest size of an accepted clique once the first step has proven it
  // (1 when none is accepted), 0 before.
  NODE Proven() const { return proven_; }

  // The largest accepted clique met so far (increasing), empty when none.
  const std::vector<NODE>& Best() const { return best_; }

 private:
  void Keep(const std::vector<NODE>& clique) {
    if (clique.size() > best_.size()) best_ = clique;
  }

  const AAoB& graph_;
  const AAoB& dyn_;
  const NODE size_graph_;
  const AtomGroups* const groups_;
  TVertexList clique_;
  std::vector<NODE> best_;
  NODE proven_ = 0;
};

}  // namespace suite::mcs_detail
