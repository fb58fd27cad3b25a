#include "localclique.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace suite::mcs_detail {

// Copying the subgraph of m members: each member's row is read over the
// graph's words, and the bits of its lesser side (its neighbours or its
// non-neighbours among the members) are visited three times: to copy the row,
// to take the member out in smallest-last order, to renumber the row. In word
// reads, as measured: a word of a row read and its bits gone through, a bit
// visited, a member's own steps in each pass, a degree read in finding the
// least.
constexpr uint64_t kRowWordReads = 12;
constexpr uint64_t kBitVisitReads = 4;
constexpr uint64_t kMemberStepReads = 16;
constexpr uint64_t kDegreeReads = 3;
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
  // The copy's first pass reads each member's row; the rest is charged as
  // it goes.
  if (!cut) reads += kRowWordReads * members * set.size();
  exhausted_ = !meter_.Charge(reads);
  if (exhausted_ || cut) return !exhausted_;
  if (!Load(set)) return false;
  best_ = floor;
  goal_ = goal;
  std::fill(Set(0), Set(0) + words_, 0);
  for (size_t i = 0; i < size_; ++i) Set(0)[WordOf(i)] |= BitOf(i);
  Expand(0, true);
  for (NODE k = 0; k < best_size_found_; ++k) found.push_back(vertex_[best_members_[k]]);
  std::sort(found.begin(), found.end());
  return !exhausted_;
}

namespace {

// The members' degrees among those left, for taking them out in smallest-last
// order: a member of least degree, the first such one, each time. Each block
// of 64 members keeps a bound its degrees do not go below, so that finding the
// least reads the bounds and a block, not every member.
class DegreeQueue {
 public:
  explicit DegreeQueue(std::vector<int32_t>& degree)
      : degree_(degree), bound_((degree.size() + 63) / 64, kTaken) {
    for (size_t i = 0; i < degree_.size(); ++i)
      bound_[i / 64] = std::min(bound_[i / 64], degree_[i]);
  }

  // The first member of least degree, taken out; `read` counts the degrees
  // and bounds read.
  size_t Take(uint64_t& read) {
    size_t block = 0;
    while (true) {
      block = static_cast<size_t>(std::min_element(bound_.begin(), bound_.end()) - bound_.begin());
      const size_t end = std::min(degree_.size(), 64 * block + 64);
      const int32_t least = *std::min_element(degree_.begin() + 64 * block, degree_.begin() + end);
      read += bound_.size() + (end - 64 * block);
      if (least == bound_[block]) break;
      bound_[block] = least;
    }
    size_t pick = 64 * block;
    while (degree_[pick] != bound_[block]) ++pick;
    degree_[pick] = kTaken;
    return pick;
  }
  void Lower(size_t i) {
    --degree_[i];
    bound_[i / 64] = std::min(bound_[i / 64], degree_[i]);
  }
  void Raise(size_t i) { ++degree_[i]; }

 private:
  // Above any degree, however often one is raised.
  static constexpr int32_t kTaken = std::numeric_limits<int32_t>::max();
  std::vector<int32_t>& degree_;
  std::vector<int32_t> bound_;
};

// Sets bits 0..bits-1 of a row of `words` words.
void Fill(uint64_t* row, size_t words, size_t bits) {
  std::fill(row, row + words, ~uint64_t{0});
  if (bits % 64 != 0) row[words - 1] = BitOf(bits) - 1;
}

}  // namespace

// Each row is copied by visiting the fewer of its neighbours and its
// non-neighbours among the members: on the dense graphs of symmetric
// molecules a member is joined to nearly every other, and a copy cell by cell
// took seconds on a subgraph of 16 000 members.
MCS_COUNTS_BITS bool LocalCliqueSearch::Load(const std::vector<uint64_t>& set) {
  std::vector<NODE>& members = copy_members_;
  members.clear();
  for (size_t w = 0; w < set.size(); ++w)
    for (uint64_t bits = set[w]; bits != 0; bits &= bits - 1)
      members.push_back(static_cast<NODE>(w * 64 + std::countr_zero(bits)));
  size_ = members.size();
  best_size_found_ = 0;
  if (size_ == 0) return true;
  const size_t m = size_, words = (m + 63) / 64;
  if (local_of_.size() < graph_.Size()) local_of_.resize(graph_.Size(), 0);
  for (size_t i = 0; i < m; ++i) local_of_[members[i]] = static_cast<NODE>(i);
  // The subgraph with the members in increasing order. A member's own cell is
  // never set, whatever the graph holds.
  copy_.assign(m * words, 0);
  std::vector<int32_t>& degree = copy_degree_;
  degree.assign(m, 0);
  uint64_t visits = 0;
  for (size_t i = 0; i < m; ++i) {
    const uint64_t* row = graph_[members[i]].Words();
    size_t joined = 0;
    for (size_t w = 0; w < set.size(); ++w) joined += std::popcount(row[w] & set[w]);
    joined -= (row[WordOf(members[i])] & BitOf(members[i])) != 0 ? 1 : 0;
    uint64_t* out = &copy_[i * words];
    const bool dense = 2 * joined > m;
    if (dense) Fill(out, words, m);
    // The members come in increasing order, so their bits are gathered a
    // word at a time.
    size_t at = 0;
    uint64_t gathered = 0;
    for (size_t w = 0; w < set.size(); ++w)
      for (uint64_t bits = (dense ? ~row[w] : row[w]) & set[w]; bits != 0; bits &= bits - 1) {
        const size_t j = local_of_[w * 64 + std::countr_zero(bits)];
        if (WordOf(j) != at) {
          out[at] ^= gathered;
          at = WordOf(j);
          gathered = 0;
        }
        gathered |= BitOf(j);
      }
    out[at] ^= gathered;
    out[WordOf(i)] &= ~BitOf(i);
    visits += dense ? m - joined : joined;
    degree[i] = static_cast<int32_t>(joined);
  }
  if (!Charged(kBitVisitReads * visits + kMemberStepReads * m)) return false;
  // Smallest-last: the member taken out first is placed last.
  const std::vector<int32_t> full_degree = degree;
  DegreeQueue queue(degree);
  std::vector<uint64_t> left(words);
  Fill(left.data(), words, m);
  std::vector<size_t>& slot_of = copy_slot_;
  slot_of.assign(m, 0);
  vertex_.assign(m, 0);
  for (size_t slot = m; slot-- > 0;) {
    uint64_t read = 0;
    const size_t pick = queue.Take(read);
    left[WordOf(pick)] &= ~BitOf(pick);
    vertex_[slot] = members[pick];
    slot_of[pick] = slot;
    const uint64_t* row = &copy_[pick * words];
    size_t joined = 0;
    for (size_t w = 0; w < words; ++w) joined += std::popcount(row[w] & left[w]);
    // Raising every other member left orders them as lowering the
    // neighbours does.
    const bool dense = 2 * joined > slot;
    for (size_t w = 0; w < words; ++w)
      for (uint64_t bits = (dense ? ~row[w] : row[w]) & left[w]; bits != 0; bits &= bits - 1) {
        const size_t j = w * 64 + std::countr_zero(bits);
        if (dense) {
          queue.Raise(j);
        } else {
          queue.Lower(j);
        }
      }
    visits = dense ? slot - joined : joined;
    if (!Charged(kRowWordReads * words + kDegreeReads * read + kBitVisitReads * visits +
                 kMemberStepReads))
      return false;
  }
  // The rows renumbered in that order.
  words_ = words;
  adjacency_.assign(m * words_, 0);
  visits = 0;
  for (size_t i = 0; i < m; ++i) {
    const uint64_t* row = &copy_[i * words];
    uint64_t* out = &adjacency_[slot_of[i] * words];
    // Its own cell is clear in the copy, so a dense row clears it here.
    const bool dense = 2 * static_cast<size_t>(full_degree[i]) > m;
    if (dense) Fill(out, words, m);
    for (size_t w = 0; w < words; ++w) {
      uint64_t bits = dense ? ~row[w] : row[w];
      if (w + 1 == words && m % 64 != 0) bits &= BitOf(m) - 1;
      for (; bits != 0; bits &= bits - 1) {
        const size_t j = slot_of[w * 64 + std::countr_zero(bits)];
        out[WordOf(j)] ^= BitOf(j);
      }
    }
    visits += dense ? m - full_degree[i] : full_degree[i];
  }
  if (!Charged(kRowWordReads * m * words + kBitVisitReads * visits + kMemberStepReads * m))
    return false;
  LoadGroups();
  // The depths of earlier searches keep their memory.
  for (const auto& level : levels_) ClearLevel(*level);
  scratch_.assign(2 * words_, 0);
  members_.assign(size_ + 1, 0);
  best_members_.assign(size_ + 1, 0);
  return true;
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
