/*
 * Finds a largest clique, among the vertices of a given set, that holds a pair joined in both the
 * dynamic and the plain graph. The constructor lists each such pair once and indexes it under both
 * its ends. Largest ranks the pairs inside the set by their common neighbours. For each pair it
 * drops vertices paired with u or v by pairs already searched this round, then hands the rest to
 * the local search. Common fills the shared scratch set `common_`, which Largest reads right after
 * each call.
 */
#include "dynamicpairs.h"

#include <algorithm>
#include <bit>

namespace suite::mcs_detail {

DynamicCliques::DynamicCliques(const AAoB& graph, const AAoB& dyn, NODE size_graph,
                               const AtomGroups* groups, Meter& meter)
    : graph_(graph),
      meter_(meter),
      words_(graph[0].WordCount()),
      range_(words_, 0),
      pairs_at_(static_cast<size_t>(size_graph) + 1),
      local_(graph, groups, meter),
      common_(words_) {
  for (NODE v = 1; v <= size_graph; ++v) range_[WordOf(v)] |= BitOf(v);
  // A pair p < q counts where the search in vertex order reads it: row q.
  for (NODE v = 2; v <= size_graph; ++v) {
    const uint64_t* row = dyn[v].Words();
    for (size_t w = 0; w <= WordOf(v); ++w)
      for (uint64_t bits = row[w] & range_[w]; bits != 0; bits &= bits - 1) {
        const NODE u = static_cast<NODE>(w * 64 + std::countr_zero(bits));
        // Skipping u >= v keeps each pair once, found from the row of its higher end.
        if (u >= v || !graph[u][v]) continue;
        pairs_at_[u].push_back(pairs_.size());
        pairs_at_[v].push_back(pairs_.size());
        pairs_.push_back({u, v});
      }
  }
  // A pair counts as searched only while its mark equals round_, so raising round_ clears every
  // mark at once.
  done_.assign(pairs_.size(), 0);
}

bool DynamicCliques::Largest(const std::vector<uint64_t>& within, NODE goal, NODE& size,
                             std::vector<NODE>& clique) {
  // Size 1 with an empty clique is the answer when no pair lies in `within`.
  size = 1;
  clique.clear();
  struct Candidate {
    size_t pair;
    int common;
  };
  std::vector<Candidate> candidates;
  for (size_t k = 0; k < pairs_.size(); ++k) {
    const auto [u, v] = pairs_[k];
    if ((within[WordOf(u)] & BitOf(u)) != 0 && (within[WordOf(v)] & BitOf(v)) != 0)
      candidates.push_back({k, Common(u, v, within)});
  }
  // Charged for the pairs weighed, the common neighbours counted (a pass
  // over the graph's words each) and the sort.
  const uint64_t listed = candidates.size();
  // For example, 40 pairs, 3 words and 10 listed cost 1 + 40 + 30 + 10·4 = 111.
  if (!meter_.Charge(1 + pairs_.size() + listed * words_ + listed * std::bit_width(listed)))
    return false;
  if (candidates.empty()) return true;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.common > b.common; });
  ++round_;
  size = 2;
  clique = {pairs_[candidates[0].pair].u, pairs_[candidates[0].pair].v};
  std::vector<NODE> found;
  for (const Candidate& c : candidates) {
    if (size >= goal) return true;
    // The later pairs have no more common neighbours.
    if (2 + c.common <= size) return true;
    const auto [u, v] = pairs_[c.pair];
    // Its common neighbours again, without those of the pairs searched.
    if (!meter_.Charge(words_ + pairs_at_[u].size() + pairs_at_[v].size())) return false;
    Common(u, v, within);
    for (NODE end : {u, v})
      for (size_t j : pairs_at_[end])
        if (done_[j] == round_) {
          const NODE other = pairs_[j].u == end ? pairs_[j].v : pairs_[j].u;
          // A clique holding this earlier pair was already covered by that pair's search.
          common_[WordOf(other)] &= ~BitOf(other);
        }
    done_[c.pair] = round_;
    // Both bounds leave out u and v, which every clique found here gains.
    const bool complete =
        local_.Search(common_, static_cast<NODE>(size - 2), static_cast<NODE>(goal - 2), found);
    if (!found.empty()) {
      size = static_cast<NODE>(found.size() + 2);
      found.push_back(u);
      found.push_back(v);
      std::sort(found.begin(), found.end());
      clique = found;
    }
    if (!complete) return false;
  }
  return true;
}

MCS_COUNTS_BITS int DynamicCliques::Common(NODE u, NODE v, const std::vector<uint64_t>& within) {
  const uint64_t* a = graph_[u].Words();
  const uint64_t* b = graph_[v].Words();
  int count = 0;
  for (size_t w = 0; w < words_; ++w) {
    common_[w] = a[w] & b[w] & within[w];
    count += std::popcount(common_[w]);
  }
  for (NODE end : {u, v}) {
    // The count is lowered only when the bit of u or v is actually set, so it keeps matching the
    // set.
    count -= (common_[WordOf(end)] & BitOf(end)) != 0 ? 1 : 0;
    common_[WordOf(end)] &= ~BitOf(end);
  }
  return count;
}

}  // namespace suite::mcs_detail
