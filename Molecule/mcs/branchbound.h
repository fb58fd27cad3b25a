#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "mcsinternal.h"

namespace suite::mcs_detail {

// The branch-and-bound search over bit sets of candidates. Branches follow
// the candidates in increasing vertex order, as lists would; the bounds are
// colour counts, which bound the size of any clique among the candidates, and
// a branch is cut only when none of its cliques could replace the best (too
// small, or without a way to a dynamic edge), so the accepted cliques are
// those of the plain size bound.
class CliqueSearch {
 public:
  // The candidates of the branch whose clique has `size` members.
  struct Level {
    std::vector<uint64_t> words;  // over the whole vertex range
    size_t lo = 0, hi = 0;        // words [lo, hi) may hold candidates
    NODE count = 0;
    std::vector<NODE> order;  // the candidates in increasing order
    std::vector<NODE> bound;  // for order[k]: colours used by order[k..]
    size_t next = 0;          // the next of `order` to branch on
    bool dyn = false;         // the clique holds a dynamic edge
  };

  // A search that stops once its best size reaches stop_at (0: never); the
  // best size may start above 1 when no smaller clique is wanted. With
  // work_per_unit 0 a branch counts one unit; otherwise one unit per
  // work_per_unit word reads of its colouring and candidate sets.
  CliqueSearch(const AAoB& graph, const AAoB& dyn, TVertexList& max_clique, NODE& max_size,
               uint64_t budget, uint64_t& nodes, NODE stop_at = 0, uint64_t work_per_unit = 0);

  Level& LevelOf(NODE size) {
    while (levels_.size() <= size) {
      levels_.push_back(std::make_unique<Level>());
      levels_.back()->words.assign(words_, 0);
    }
    return *levels_[size];
  }

  // Visits the branch whose clique is clique[1..size] and whose candidates are
  // in LevelOf(size); false once the budget has run out (Exhausted) or the
  // stop size is reached.
  bool Branch(NODE size, bool dyn_def) {
    Start(size, dyn_def);
    return Resume() && !stopped_;
  }

  // Starts the branch as Branch does, without running it.
  void Start(NODE size, bool dyn_def) {
    base_ = top_ = size;
    LevelOf(size).dyn = dyn_def;
    entering_ = true;
    stopped_ = false;
  }

  // Runs the started branch on: true when it is done (or the stop size is
  // reached), false when the budget ran out, where a larger budget resumes it
  // as if it had never stopped. Depth-first as the recursion it stands for,
  // each level keeping its place in its candidate list.
  bool Resume();

  void SetBudget(uint64_t budget) { budget_ = budget; }
  // The best size at which the search stops (0: never); no clique larger than
  // it can be there, so the best clique then is the answer.
  void StopAt(NODE size) { stop_at_ = size; }
  bool Exhausted() const { return exhausted_; }

 private:
  // `reads` counts the words read.
  static bool Meets(const Level& level, const std::vector<uint64_t>& set, uint64_t& reads) {
    for (size_t w = level.lo; w < level.hi; ++w)
      if ((level.words[w] & set[w]) != 0) {
        reads += w - level.lo + 1;
        return true;
      }
    reads += level.hi - level.lo;
    return false;
  }

  // Greedy colouring of the candidates from the highest vertex down, one
  // colour class at a time (the same classes as first-fit in that order). A
  // vertex's colour then depends only on the vertices above it, so the
  // colours used by order[k..] bound the cliques among them.
  void Colour(Level& level);

  const AAoB& graph_;
  const AAoB& dyn_;
  TVertexList& max_clique_;
  NODE& max_size_;
  uint64_t budget_;
  uint64_t& nodes_;
  NODE stop_at_;
  const uint64_t work_per_unit_;
  uint64_t carry_ = 0;  // work not charged yet: part of a unit, or a branch's tests
  bool exhausted_ = false, stopped_ = false, entering_ = false;
  NODE base_ = 0, top_ = 0;  // the started branch's depth, the depth now visited
  const size_t words_;

 public:
  TVertexList clique;  // the current clique, positions 1..

 private:
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<uint64_t> u_, q_;  // colouring: uncoloured candidates, current class's choice
  std::vector<NODE> colour_;
  std::vector<uint64_t> dyn_ends_;  // vertices with a dynamic edge
};

}  // namespace suite::mcs_detail
