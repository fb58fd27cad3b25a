#pragma once
#include <cstdint>
#include <vector>

#include "localclique.h"

namespace suite::mcs_detail {

// Largest cliques of Graph (vertices 1..SizeGraph) that hold a dynamic pair,
// within a given set of vertices. A clique holding the dynamic pair (u, v) lies
// in the common neighbours of u and v, so each pair's common neighbourhood is
// searched for a clique that would beat the best so far. The pairs go by their
// number of common neighbours, most first, so that a large clique is met early;
// the search of a pair leaves out every vertex whose pair with u or with v came
// before, since no clique holding that pair could beat the best.
class DynamicCliques {
 public:
  DynamicCliques(const AAoB& graph, const AAoB& dyn, NODE size_graph, const AtomGroups* groups,
                 Meter& meter);

  // Vertices 1..SizeGraph.
  const std::vector<uint64_t>& All() const { return range_; }

  // The largest size of a clique among the vertices of `within` that holds a
  // dynamic pair, looking no further once `goal` is reached (1 when there is
  // none), with such a clique in `clique` (increasing). Charges the pairs it
  // weighs, the common neighbours it counts and sorts, and the work of its
  // searches; false when the budget ran out, `size` and `clique` then holding
  // the best clique met.
  bool Largest(const std::vector<uint64_t>& within, NODE goal, NODE& size,
               std::vector<NODE>& clique);

 private:
  struct Pair {
    NODE u, v;
  };

  // common_ := the common neighbours of u and v in `within`, without u and v;
  // returns their number.
  int Common(NODE u, NODE v, const std::vector<uint64_t>& within);

  const AAoB& graph_;
  Meter& meter_;
  const size_t words_;
  std::vector<uint64_t> range_;
  std::vector<Pair> pairs_;
  std::vector<std::vector<size_t>> pairs_at_;  // per vertex: its pairs
  std::vector<uint32_t> done_;                 // pair searched in this round
  uint32_t round_ = 0;
  LocalCliqueSearch local_;
  std::vector<uint64_t> common_;
};

}  // namespace suite::mcs_detail
