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
  bool Run(Meter& meter, TVertexList& MaxClique, NODE& MaxSizeClique);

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
};

}  // namespace suite::mcs_detail
