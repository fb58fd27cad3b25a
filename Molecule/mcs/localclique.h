#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "mcsinternal.h"

namespace suite::mcs_detail {

// How many of `groups` masks of `words` words each, one after the other,
// share a vertex with `set`; `reads` counts the words read.
size_t GroupsMet(const uint64_t* masks, size_t groups, size_t words, const uint64_t* set,
                 uint64_t& reads);

// The vertices of a compatibility graph grouped by their atom on each side.
// Two vertices of one atom are never joined (MakeCompatibilityGraph pairs
// distinct atoms only), so a clique holds at most one vertex of each group and
// the groups a set meets bound its cliques, on each side.
struct AtomGroups {
  NODE count = 0;                   // the highest atom number
  std::vector<NODE> first, second;  // per vertex: its atom on each side
  size_t words = 0;
  std::vector<uint64_t> masks1, masks2;  // per atom: its vertices, words over the graph
  // The fewer of the two sides' atoms that have a vertex: no clique is larger.
  NODE most = 0;

  // The groups of Index1/Index2[1..size_graph], or none when they do not bound
  // cliques of `graph` (a group holding joined vertices, or lists too short).
  static std::unique_ptr<AtomGroups> Make(const AAoB& graph, NODE size_graph,
                                          const TVertexList& index1, const TVertexList& index2);

  // The fewer of the two sides' groups that `set` meets.
  size_t Bound(const std::vector<uint64_t>& set, uint64_t& reads) const;
};

// Largest cliques inside a set of vertices of a graph, by branch and bound
// with colour bounds over a copy of the set's induced subgraph: its vertices
// renumbered in smallest-last order (the last one removed first), so that the
// greedy colouring, which takes them in that order, gives tight bounds.
class LocalCliqueSearch {
 public:
  // `groups`, when not null, parts the graph's vertices into sets of mutually
  // unjoined vertices on each side (AtomGroups), so that a clique holds at
  // most one vertex of each set.
  LocalCliqueSearch(const AAoB& graph, const AtomGroups* groups, Meter& meter)
      : graph_(graph), groups_(groups), meter_(meter) {}

  // Looks for a clique larger than `floor` among the vertices of `set` (words
  // over the graph's positions), and no further once one of `goal` members is
  // found; the largest one found goes to `found` (graph vertices, increasing),
  // which stays empty when there is none. False when the budget ran out;
  // `found` then holds the best clique met so far. The budget is charged for
  // the work, not the calls: the words and bits read to copy the subgraph,
  // and the words each branch reads.
  bool Search(const std::vector<uint64_t>& set, NODE floor, NODE goal, std::vector<NODE>& found);

  // The subgraph last copied: its members (graph vertices) in the order
  // searched, and whether the members at two positions of it are joined.
  const std::vector<NODE>& Order() const { return vertex_; }
  bool Joined(size_t a, size_t b) const { return (Row(a)[WordOf(b)] & BitOf(b)) != 0; }

 private:
  // The induced subgraph of `set`, renumbered; charges its passes after the
  // first, and is false when the budget ran out.
  bool Load(const std::vector<uint64_t>& set);

  // The candidates of one depth, and their order and colours once coloured;
  // made as the search goes deeper, which is seldom far.
  struct Level {
    std::vector<uint64_t> set;
    std::vector<NODE> order, colour;
  };
  void ClearLevel(Level& level) const {
    level.set.assign(words_, 0);
    level.order.assign(size_, 0);
    level.colour.assign(size_, 0);
  }
  Level& LevelAt(size_t depth) {
    while (levels_.size() <= depth) {
      levels_.push_back(std::make_unique<Level>());
      ClearLevel(*levels_.back());
    }
    return *levels_[depth];
  }
  uint64_t* Set(size_t depth) { return LevelAt(depth).set.data(); }
  const uint64_t* Row(size_t v) const { return &adjacency_[v * words_]; }

  // The local vertices of each atom group met in the subgraph, one side's
  // groups after the other's.
  void LoadGroups();

  // The fewer of the two sides' groups that `set` meets: no clique among its
  // vertices is larger. Without groups, the subgraph's size.
  size_t GroupBound(const uint64_t* set, uint64_t& reads) const;

  // Charges the words read; false, the search then exhausted, when the budget
  // ran out.
  bool Charged(uint64_t reads);

  // The clique members_[0..depth-1] with the candidates Set(depth); false once
  // the budget ran out or the goal is reached. `grouped`: the group bound of
  // the candidates has been found not to cut the branch.
  bool Expand(size_t depth, bool grouped = false);

  const AAoB& graph_;
  const AtomGroups* const groups_;
  Meter& meter_;
  size_t size_ = 0, words_ = 0;
  std::vector<uint64_t> group_masks_;  // per group met, words over the local vertices
  size_t side_groups_ = 0;             // how many of them are the first side's
  NODE best_ = 0, best_size_found_ = 0, goal_ = 0;
  bool exhausted_ = false;
  std::vector<NODE> vertex_;         // local vertex -> graph vertex
  // Copying: graph vertex -> member, the members, the copy with them in
  // increasing order, their degrees and places in the order searched.
  std::vector<NODE> local_of_, copy_members_;
  std::vector<uint64_t> copy_;
  std::vector<int32_t> copy_degree_;
  std::vector<size_t> copy_slot_;
  std::vector<uint64_t> adjacency_;  // local rows
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<uint64_t> scratch_;  // colouring
  std::vector<NODE> members_, best_members_;
};

}  // namespace suite::mcs_detail
