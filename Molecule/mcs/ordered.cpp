#include "ordered.h"

#include <algorithm>
#include <bit>

namespace suite {
namespace mcs_detail {

OrderedSearch::OrderedSearch(const AAoB& graph, const AAoB& dyn, NODE size_graph,
                             TVertexList& max_clique, NODE& max_size, uint64_t& nodes,
                             uint64_t work_per_unit)
    : graph_(graph),
      size_graph_(size_graph),
      max_size_(max_size),
      work_per_unit_(work_per_unit),
      colouring_{0, nodes, work_per_unit},
      search_(graph, dyn, max_clique, max_size, 0, nodes, 0, work_per_unit),
      words_(graph.Size() == 0 ? 0 : graph[0].WordCount()) {}

bool OrderedSearch::Resume(uint64_t budget) {
  search_.SetBudget(budget);
  colouring_.budget = budget;
  if (Done()) return true;
  if (in_branch_) {
    if (!search_.Resume()) return false;
    in_branch_ = false;
    if (Done()) return true;
  }
  CliqueSearch::Level& root = search_.LevelOf(1);
  const size_t end = WordOf(size_graph_) + 1;
  for (; I_ <= size_graph_; ++I_, fresh_ = true) {
    const uint64_t* row = graph_[I_].Words();
    const size_t lo = WordOf(I_);
    if (fresh_) {
      // The last vertex's colour classes are cleared where this one's list
      // can lie.
      if (work_per_unit_ != 0 && !colouring_.Charge(1 + (colours_ + 1) * (end - lo))) return false;
      for (NODE c = 0; c < colours_; ++c)
        std::fill(classes_.begin() + c * words_ + lo, classes_.begin() + c * words_ + end, 0);
      std::fill(root.words.begin() + lo, root.words.begin() + end, 0);
      root.lo = lo;
      root.count = 0;
      search_.clique[1] = I_;
      listed_ = colours_ = 0;
      w_ = lo;
      bits_ = row[lo] & BitsAbove(I_);
      fresh_ = false;
    }
    for (; w_ < end; ++w_, bits_ = w_ < end ? row[w_] : 0)
      while (bits_ != 0) {
        const NODE J = static_cast<NODE>(w_ * 64 + std::countr_zero(bits_));
        if (J > size_graph_) {
          bits_ = 0;
          break;
        }
        // A first-fit colouring of the growing candidate list bounds each
        // prefix's cliques; a prefix whose bound cannot beat the best is
        // not searched.
        // The smallest colour that no earlier candidate joined to J has: the
        // first class that J's row misses. Charged for the words read, before
        // anything changes, so that a turn that runs out here resumes here.
        const uint64_t* row_j = graph_[J].Words();
        NODE c = 0;
        size_t read = 1;
        for (; c < colours_; ++c) {
          const uint64_t* members = &classes_[c * words_];
          size_t x = lo;
          while (x <= w_ && (members[x] & row_j[x]) == 0) ++x;
          read += x - lo + 1;
          if (x > w_) break;
        }
        if (work_per_unit_ != 0 && !colouring_.Charge(read)) return false;
        bits_ &= bits_ - 1;
        if (c == colours_) {
          ++colours_;
          if (classes_.size() < colours_ * words_) classes_.resize(colours_ * words_, 0);
        }
        classes_[c * words_ + w_] |= BitOf(J);
        root.words[w_] |= BitOf(J);
        root.count = ++listed_;
        root.hi = w_ + 1;
        if (1 + listed_ > max_size_ && 1 + colours_ > max_size_) {
          search_.Start(1, false);
          if (!search_.Resume()) {
            in_branch_ = true;
            return false;
          }
          if (Done()) return true;
        }
      }
  }
  return true;
}

}  // namespace mcs_detail

using namespace mcs_detail;

bool SearchCliqueInOrder(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph,
                         TVertexList& MaxClique, uint64_t Budget, NODE& MaxSizeClique,
                         uint64_t& Nodes) {
  if (!StartSearch(Graph, DynGraph, SizeGraph, MaxClique, MaxSizeClique, Nodes,
                   "SearchCliqueInOrder"))
    return true;
  return OrderedSearch(Graph, DynGraph, SizeGraph, MaxClique, MaxSizeClique, Nodes).Resume(Budget);
}

}  // namespace suite
