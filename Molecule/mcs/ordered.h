#pragma once
#include <cstdint>
#include <vector>

#include "branchbound.h"

namespace suite::mcs_detail {

// The search in vertex order over vertices 1..SizeGraph from best size 1,
// into its own best clique and size, which a caller may run in turns: each
// Resume goes on where the last one ran out of its budget.
class OrderedSearch {
 public:
  // work_per_unit as for CliqueSearch; with it, the colouring of the growing
  // candidate lists is counted too.
  OrderedSearch(const AAoB& graph, const AAoB& dyn, NODE size_graph, TVertexList& max_clique,
                NODE& max_size, uint64_t& nodes, uint64_t work_per_unit = 0);

  // True once the search is done; false when its units reached `budget` (a
  // total over all turns).
  bool Resume(uint64_t budget);

  // A size no clique exceeds: once the best clique has it, nothing met later
  // could replace it and the search is done.
  void StopAt(NODE size) {
    stop_at_ = size;
    search_.StopAt(size);
  }
  bool Done() const { return stop_at_ != 0 && max_size_ >= stop_at_; }

 private:
  const AAoB& graph_;
  const NODE size_graph_;
  NODE& max_size_;
  const uint64_t work_per_unit_;
  Meter colouring_;  // charges the colouring, when work_per_unit_ is set
  CliqueSearch search_;
  const size_t words_;
  // The first-fit colour classes of the list so far, words over the graph,
  // class c at c * words_.
  std::vector<uint64_t> classes_;
  // Where the search stands: vertex I_, the candidates after it still to be
  // listed (bits_ of word w_ and the words after), and whether a branch on the
  // list so far was left unfinished.
  NODE I_ = 1;
  bool fresh_ = true, in_branch_ = false;
  size_t w_ = 0;
  uint64_t bits_ = 0;
  NODE listed_ = 0, colours_ = 0;
  NODE stop_at_ = 0;
};

}  // namespace suite::mcs_detail
