#include "localclique.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace suite::mcs_detail {

// Making the subgraph of m members reads the matrix bit by bit a few times
// over: this many word reads for each of its m * m cells, as measured.
constexpr uint64_t kLoadReadsPerCell = 32;
// Colouring a vertex takes about this many word reads besides the words of
// its row: finding it, taking it out, listing it with its colour.
constexpr uint64_t kColourStepReads = 16;
// Weighing one atom group takes about this many word reads besides the words
// before the first that meets the set.
constexpr uint64_t kGroupStepReads = 3;

size_t GroupsMet(const uint64_t* masks, size_t groups, size_t words, const uint64_t* set,
                 uint64_t& reads) {
  size_t met = 0;
  for (size_t g = 0; g < groups; ++g) {
    const uint64_t* mask = masks + g * words;
    size_t w = 0;
    while (w < words && (mask[w] & set[w]) == 0) ++w;
    reads += w + kGroupStepReads;
    if (w < words) ++met;
  }
  return met;
}

std::unique_ptr<AtomGroups> AtomGroups::Make(const AAoB& graph, NODE size_graph,
                                             const TVertexList& index1, const TVertexList& index2) {
  if (index1.size() <= size_graph || index2.size() <= size_graph || size_graph == 0) return nullptr;
  auto groups = std::make_unique<AtomGroups>();
  groups->words = graph[0].WordCount();
  groups->first.assign(index1.begin(), index1.begin() + size_graph + 1);
  groups->second.assign(index2.begin(), index2.begin() + size_graph + 1);
  groups->first[0] = groups->second[0] = 0;
  for (NODE v = 1; v <= size_graph; ++v)
    groups->count = std::max({groups->count, groups->first[v], groups->second[v]});
  const size_t rows = static_cast<size_t>(groups->count) + 1;
  groups->masks1.assign(rows * groups->words, 0);
  groups->masks2.assign(rows * groups->words, 0);
  std::vector<char> seen1(rows, 0), seen2(rows, 0);
  NODE atoms1 = 0, atoms2 = 0;
  for (NODE v = 1; v <= size_graph; ++v) {
    groups->masks1[groups->first[v] * groups->words + WordOf(v)] |= BitOf(v);
    groups->masks2[groups->second[v] * groups->words + WordOf(v)] |= BitOf(v);
    if (!std::exchange(seen1[groups->first[v]], 1)) ++atoms1;
    if (!std::exchange(seen2[groups->second[v]], 1)) ++atoms2;
  }
  groups->most = std::min(atoms1, atoms2);
  for (NODE v = 1; v <= size_graph; ++v) {
    const uint64_t* row = graph[v].Words();
    const uint64_t* m1 = &groups->masks1[groups->first[v] * groups->words];
    const uint64_t* m2 = &groups->masks2[groups->second[v] * groups->words];
    for (size_t w = 0; w < groups->words; ++w)
      if ((row[w] & (m1[w] | m2[w])) != 0) return nullptr;
  }
  return groups;
}

size_t AtomGroups::Bound(const std::vector<uint64_t>& set, uint64_t& reads) const {
  return std::min(GroupsMet(&masks1[words], count, words, set.data(), reads),
                  GroupsMet(&masks2[words], count, words, set.data(), reads));
}

MCS_COUNTS_BITS bool LocalCliqueSearch::Search(const std::vector<uint64_t>& set, NODE floor,
                                               NODE goal, std::vector<NODE>& found) {
  found.clear();
  size_t members = 0;
  for (uint64_t w : set) members += std::popcount(w);
  uint64_t reads = set.size();
  const bool cut = members <= floor || (groups_ != nullptr && groups_->Bound(set, reads) <= floor);
  // Making the subgraph reads the matrix once for each two members, a few
  // times over.
  if (!cut) reads += kLoadReadsPerCell * members * members;
  exhausted_ = !meter_.Charge(reads);
  if (exhausted_ || cut) return !exhausted_;
  Load(set);
  best_ = floor;
  goal_ = goal;
  std::fill(Set(0), Set(0) + words_, 0);
  for (size_t i = 0; i < size_; ++i) Set(0)[WordOf(i)] |= BitOf(i);
  Expand(0, true);
  for (NODE k = 0; k < best_size_found_; ++k) found.push_back(vertex_[best_members_[k]]);
  std::sort(found.begin(), found.end());
  return !exhausted_;
}

void LocalCliqueSearch::Load(const std::vector<uint64_t>& set) {
  std::vector<NODE> members;
  for (size_t w = 0; w < set.size(); ++w)
    for (uint64_t bits = set[w]; bits != 0; bits &= bits - 1)
      members.push_back(static_cast<NODE>(w * 64 + std::countr_zero(bits)));
  size_ = members.size();
  best_size_found_ = 0;
  if (size_ == 0) return;
  // Smallest-last: repeatedly take out a vertex of least degree among those left.
  std::vector<int> degree(size_, 0);
  std::vector<char> left(size_, 1);
  for (size_t i = 0; i < size_; ++i)
    for (size_t j = 0; j < size_; ++j)
      if (i != j && graph_[members[i]][members[j]]) ++degree[i];
  vertex_.assign(size_, 0);
  for (size_t slot = size_; slot-- > 0;) {
    size_t pick = size_;
    for (size_t i = 0; i < size_; ++i)
      if (left[i] && (pick == size_ || degree[i] < degree[pick])) pick = i;
    left[pick] = 0;
    vertex_[slot] = members[pick];
    for (size_t i = 0; i < size_; ++i)
      if (left[i] && graph_[members[pick]][members[i]]) --degree[i];
  }
  words_ = (size_ + 63) / 64;
  adjacency_.assign(size_ * words_, 0);
  for (size_t i = 0; i < size_; ++i) {
    const TBits& row = graph_[vertex_[i]];
    for (size_t j = 0; j < size_; ++j)
      if (i != j && row[vertex_[j]]) adjacency_[i * words_ + WordOf(j)] |= BitOf(j);
  }
  LoadGroups();
  // The depths of earlier searches keep their memory.
  for (const auto& level : levels_) ClearLevel(*level);
  scratch_.assign(2 * words_, 0);
  members_.assign(size_ + 1, 0);
  best_members_.assign(size_ + 1, 0);
}

void LocalCliqueSearch::LoadGroups() {
  group_masks_.clear();
  side_groups_ = 0;
  if (groups_ == nullptr) return;
  for (const std::vector<NODE>* of : {&groups_->first, &groups_->second}) {
    std::vector<size_t> slot(groups_->count + 1, std::numeric_limits<size_t>::max());
    size_t made = 0;
    const size_t base = group_masks_.size();
    for (size_t i = 0; i < size_; ++i) {
      const NODE g = (*of)[vertex_[i]];
      if (slot[g] == std::numeric_limits<size_t>::max()) {
        slot[g] = made++;
        group_masks_.resize(group_masks_.size() + words_, 0);
      }
      group_masks_[base + slot[g] * words_ + WordOf(i)] |= BitOf(i);
    }
    if (of == &groups_->first) side_groups_ = made;
  }
}

size_t LocalCliqueSearch::GroupBound(const uint64_t* set, uint64_t& reads) const {
  if (groups_ == nullptr) return size_;
  const size_t total = group_masks_.size() / std::max<size_t>(words_, 1);
  return std::min(GroupsMet(group_masks_.data(), side_groups_, words_, set, reads),
                  GroupsMet(group_masks_.data() + side_groups_ * words_, total - side_groups_,
                            words_, set, reads));
}

bool LocalCliqueSearch::Expand(size_t depth, bool grouped) {
  Level& level = LevelAt(depth);
  uint64_t* candidates = level.set.data();
  // Charged for the words it reads: the candidates, their groups, the
  // colouring, and each branch's candidates and groups.
  uint64_t reads = words_ + 1;
  if (!grouped && depth + GroupBound(candidates, reads) <= best_) return Charged(reads);
  NODE* order = level.order.data();
  NODE* colour = level.colour.data();
  // Greedy colouring class by class; the list comes out sorted by colour.
  uint64_t* uncoloured = scratch_.data();
  uint64_t* open = scratch_.data() + words_;
  std::copy(candidates, candidates + words_, uncoloured);
  size_t count = 0;
  NODE classes = 0;
  for (bool any = true; any;) {
    any = false;
    ++classes;
    reads += words_;
    std::copy(uncoloured, uncoloured + words_, open);
    for (size_t w = 0; w < words_; ++w)
      while (open[w] != 0) {
        const size_t v = w * 64 + std::countr_zero(open[w]);
        any = true;
        open[w] &= open[w] - 1;
        uncoloured[w] &= ~BitOf(v);
        const uint64_t* row = Row(v);
        for (size_t x = w; x < words_; ++x) open[x] &= ~row[x];
        reads += words_ - w + kColourStepReads;
        order[count] = static_cast<NODE>(v);
        colour[count] = classes;
        ++count;
      }
  }
  if (!Charged(reads)) return false;
  uint64_t* next = Set(depth + 1);
  for (size_t k = count; k-- > 0;) {
    // The candidates left are order[0..k], coloured with colour[k] colours,
    // and they meet fewer groups as they go.
    if (depth + colour[k] <= best_) return true;
    reads = words_;
    if (k + 1 < count && depth + GroupBound(candidates, reads) <= best_) return Charged(reads);
    if (!Charged(reads)) return false;
    const NODE v = order[k];
    members_[depth] = v;
    const uint64_t* row = Row(v);
    bool empty = true;
    for (size_t w = 0; w < words_; ++w) {
      next[w] = candidates[w] & row[w];
      empty = empty && next[w] == 0;
    }
    if (empty) {
      if (depth + 1 > best_) {
        best_ = static_cast<NODE>(depth + 1);
        best_size_found_ = best_;
        std::copy(members_.begin(), members_.begin() + depth + 1, best_members_.begin());
        if (best_ >= goal_) return false;
      }
    } else if (!Expand(depth + 1)) {
      return false;
    }
    candidates[WordOf(v)] &= ~BitOf(v);
  }
  return true;
}

bool LocalCliqueSearch::Charged(uint64_t reads) {
  exhausted_ = exhausted_ || !meter_.Charge(reads);
  return !exhausted_;
}

}  // namespace suite::mcs_detail
