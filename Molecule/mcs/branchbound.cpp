#include "branchbound.h"

#include <algorithm>
#include <bit>

namespace suite {
namespace mcs_detail {

// Colouring a candidate costs a pass over the words of its set and about this
// many more for finding it and listing it, as measured: on short sets that is
// most of the work.
constexpr uint64_t kColourReadsPerVertex = 16;
// A node's own steps (entering it, testing its clique, leaving it) come to
// about this many word reads.
constexpr uint64_t kNodeReads = 64;
// Reading one cell of the dynamic matrix (is a candidate joined to a clique
// member by a dynamic edge: the row looked up, the bit picked out) costs
// about this many word reads of a set, as measured.
constexpr uint64_t kBitReads = 4;

CliqueSearch::CliqueSearch(const AAoB& graph, const AAoB& dyn, TVertexList& max_clique,
                           NODE& max_size, uint64_t budget, uint64_t& nodes, NODE stop_at,
                           uint64_t work_per_unit)
    : graph_(graph),
      dyn_(dyn),
      max_clique_(max_clique),
      max_size_(max_size),
      budget_(budget),
      nodes_(nodes),
      stop_at_(stop_at),
      work_per_unit_(work_per_unit),
      words_(graph.Size() == 0 ? 0 : graph[0].WordCount()),
      clique(graph.Size() + 1, 0),
      u_(words_),
      q_(words_),
      colour_(graph.Size(), 0),
      dyn_ends_(words_, 0) {
  for (size_t p = 1; p < dyn.Size() && p < graph.Size(); ++p)
    if (CountOn(dyn[p]) > 0) dyn_ends_[WordOf(p)] |= BitOf(p);
}

MCS_COUNTS_BITS bool CliqueSearch::Resume() {
  while (true) {
    Level& level = LevelOf(top_);
    if (entering_) {
      // A node's own work, then its colouring; the part of a unit left over
      // is carried to the next node.
      uint64_t units = 1, work = 0;
      if (work_per_unit_ != 0) {
        work = carry_ + kNodeReads +
               uint64_t{level.count} * (level.hi - level.lo + kColourReadsPerVertex);
        units = work / work_per_unit_;
      }
      if (!Charge(budget_, nodes_, units)) {
        exhausted_ = true;
        return false;
      }
      if (work_per_unit_ != 0) carry_ = work % work_per_unit_;
      exhausted_ = false;
      entering_ = false;
      if (level.count == 0) {
        if (top_ > max_size_ && level.dyn) {
          max_size_ = top_;
          std::copy(clique.begin() + 1, clique.begin() + top_ + 1, max_clique_.begin() + 1);
          if (stop_at_ != 0 && max_size_ >= stop_at_) {
            stopped_ = true;
            return true;
          }
        }
        if (top_ == base_) return true;
        --top_;
        continue;
      }
      Colour(level);
      level.next = 0;
    }
    const NODE size = top_;
    const NODE child = static_cast<NODE>(size + 1);
    bool descend = false;
    while (level.next < level.order.size()) {
      const size_t k = level.next++;
      // Every later candidate's branch is bounded by this count too.
      if (size + level.bound[k] <= max_size_) {
        level.next = level.order.size();
        break;
      }
      const NODE i = level.order[k];
      Level& next = LevelOf(child);
      clique[child] = i;
      const uint64_t* row = graph_[i].Words();
      const size_t w0 = WordOf(i);
      next.lo = w0;
      next.hi = level.hi;
      next.words[w0] = level.words[w0] & row[w0] & BitsAbove(i);
      int count = std::popcount(next.words[w0]);
      for (size_t w = w0 + 1; w < level.hi; ++w) {
        next.words[w] = level.words[w] & row[w];
        count += std::popcount(next.words[w]);
      }
      next.count = static_cast<NODE>(count);
      // What a candidate reads is charged with the next node entered: its new
      // candidates, and the tests for a dynamic edge below.
      carry_ += level.hi - w0;
      if (child + count <= max_size_) continue;
      bool dyn = level.dyn;
      NODE m = 1;
      for (; m <= size && !dyn; ++m) dyn = dyn_[i][clique[m]];
      carry_ += kBitReads * (m - 1);
      // Without a dynamic edge yet, some new candidate must bring one, or no
      // clique of the branch can be accepted.
      if (!dyn && !Meets(next, dyn_ends_, carry_)) continue;
      next.dyn = dyn;
      descend = true;
      break;
    }
    if (descend) {
      top_ = child;
      entering_ = true;
      continue;
    }
    if (top_ == base_) return true;
    --top_;
  }
}

void CliqueSearch::Colour(Level& level) {
  const size_t lo = level.lo, hi = level.hi;
  std::copy(level.words.begin() + lo, level.words.begin() + hi, u_.begin() + lo);
  NODE colours = 0;
  int left = level.count;
  while (left > 0) {
    ++colours;
    std::copy(u_.begin() + lo, u_.begin() + hi, q_.begin() + lo);
    size_t top = hi;
    while (true) {
      while (top > lo && q_[top - 1] == 0) --top;
      if (top == lo) break;
      const size_t w = top - 1;
      const int b = 63 - std::countl_zero(q_[w]);
      const NODE v = static_cast<NODE>(w * 64 + b);
      colour_[v] = colours;
      u_[w] &= ~BitOf(v);
      q_[w] &= ~BitOf(v);
      --left;
      const uint64_t* row = graph_[v].Words();
      for (size_t x = lo; x <= w; ++x) q_[x] &= ~row[x];
    }
  }
  level.order.resize(level.count);
  level.bound.resize(level.count);
  size_t k = 0;
  for (size_t w = lo; w < hi; ++w)
    for (uint64_t bits = level.words[w]; bits != 0; bits &= bits - 1)
      level.order[k++] = static_cast<NODE>(w * 64 + std::countr_zero(bits));
  NODE most = 0;
  for (k = level.count; k-- > 0;) {
    most = std::max(most, colour_[level.order[k]]);
    level.bound[k] = most;
  }
}

}  // namespace mcs_detail

using namespace mcs_detail;

bool RecursiveSearchClique(const AAoB& Graph, const AAoB& DynGraph, bool /*DynDef*/,
                           const TVertexList& Clique, NODE SizeClique,
                           const TVertexList& Candidates, NODE NumCandidates,
                           TVertexList& MaxClique, NODE& MaxSizeClique, uint64_t Budget,
                           uint64_t& Nodes) {
  const size_t vertices = Graph.Size() == 0 ? 0 : Graph.Size() - 1;
  CheckGraphs(Graph, DynGraph, vertices, "RecursiveSearchClique");
  bool valid = Clique.size() > SizeClique && Candidates.size() > NumCandidates;
  for (NODE k = 1; valid && k <= SizeClique; ++k) valid = Clique[k] >= 1 && Clique[k] <= vertices;
  for (NODE k = 1; valid && k <= NumCandidates; ++k)
    valid = Candidates[k] >= 1 && Candidates[k] <= vertices &&
            (k == 1 || Candidates[k] > Candidates[k - 1]);
  if (!valid) T_GRAPHE::Error("RecursiveSearchClique: liste de sommets invalide");
  if (MaxClique.size() < vertices + 1) MaxClique.resize(vertices + 1, 0);

  CliqueSearch search(Graph, DynGraph, MaxClique, MaxSizeClique, Budget, Nodes);
  std::copy(Clique.begin() + 1, Clique.begin() + SizeClique + 1, search.clique.begin() + 1);
  CliqueSearch::Level& level = search.LevelOf(SizeClique);
  for (NODE k = 1; k <= NumCandidates; ++k)
    level.words[WordOf(Candidates[k])] |= BitOf(Candidates[k]);
  level.count = NumCandidates;
  level.lo = NumCandidates == 0 ? 0 : WordOf(Candidates[1]);
  level.hi = NumCandidates == 0 ? 0 : WordOf(Candidates[NumCandidates]) + 1;
  // The flag only saves the leaves a test of every pair; the clique given
  // decides, so that a wrong flag changes no result.
  bool dyn_def = false;
  for (NODE a = 1; a <= SizeClique && !dyn_def; ++a)
    for (NODE b = 1; b < a && !dyn_def; ++b) dyn_def = DynGraph[Clique[a]][Clique[b]];
  return search.Branch(SizeClique, dyn_def);
}

}  // namespace suite
