#pragma once
#include <cstdint>
#include <vector>

#include "dynamicpairs.h"

namespace suite::mcs_detail {

// The two steps (the largest size, then the first clique of that size) on a
// budget of their own, started again on each run with a larger one; the
// largest size, once found, is kept.
class TwoStepSearch {
 public:
  TwoStepSearch(const AAoB& graph, const AAoB& dyn, NODE size_graph, const AtomGroups* groups,
                size_t clique_size)
      : graph_(graph), dyn_(dyn), size_graph_(size_graph), groups_(groups), clique_(clique_size) {}

  // True when the search completed within `budget` units, its answer then in
  // MaxClique and MaxSizeClique (which it may write either way); `used` the
  // units it took.
  bool Run(uint64_t budget, TVertexList& MaxClique, NODE& MaxSizeClique, uint64_t& used);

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
  NODE largest_ = 0;  // 0 until found
  TVertexList clique_;
  NODE size_ = 1;
  std::vector<NODE> best_;
};

}  // namespace suite::mcs_detail
