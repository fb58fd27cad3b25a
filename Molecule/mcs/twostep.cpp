#include "twostep.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "branchbound.h"

namespace suite::mcs_detail {

namespace {

// The first clique of `largest` members holding a dynamic pair in the order of
// the search in vertex order. That search meets the cliques of a size in
// increasing order of their first vertex I, then of their last vertex J (the
// end of the candidate prefix that first holds them), then of their vertex
// lists; so I and J are found by asking, in that order, whether a clique of
// that size starts at I, and then ends at J, and the search in vertex order
// then runs on the candidates between them alone, its best size started one
// below `largest`: it cuts only branches without such a clique, and the first
// one it meets is the answer. False when the budget ran out.
MCS_COUNTS_BITS bool FirstLargest(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph,
                                  DynamicCliques& sizer, NODE largest, TVertexList& MaxClique,
                                  NODE& MaxSizeClique, Meter& meter) {
  const std::vector<uint64_t>& all = sizer.All();
  const size_t words = all.size();
  std::vector<uint64_t> after(words), within(words);
  std::vector<NODE> witness;
  NODE size = 1;
  MaxSizeClique = static_cast<NODE>(largest - 1);
  CliqueSearch search(Graph, DynGraph, MaxClique, MaxSizeClique, meter.budget, meter.used, largest,
                      kWordsPerUnit);
  for (NODE I = 1; I <= SizeGraph; ++I) {
    if (!meter.Charge(words)) return false;
    // The vertices after I joined to it.
    const uint64_t* row = Graph[I].Words();
    int count = 0;
    for (size_t w = 0; w < words; ++w) {
      after[w] = row[w] & all[w];
      if (w < WordOf(I)) after[w] = 0;
      if (w == WordOf(I)) after[w] &= BitsAbove(I);
      count += std::popcount(after[w]);
    }
    if (1 + count < largest) continue;
    within = after;
    within[WordOf(I)] |= BitOf(I);
    if (!sizer.Largest(within, largest, size, witness)) return false;
    if (size < largest) continue;
    for (size_t w = WordOf(I); w < words; ++w)
      for (uint64_t bits = after[w]; bits != 0; bits &= bits - 1) {
        const NODE J = static_cast<NODE>(w * 64 + std::countr_zero(bits));
        if (!meter.Charge(w - WordOf(I) + 1)) return false;
        // The vertices between I and J joined to both.
        const uint64_t* row_j = Graph[J].Words();
        CliqueSearch::Level& root = search.LevelOf(1);
        std::fill(root.words.begin(), root.words.end(), 0);
        int between = 0;
        for (size_t x = WordOf(I); x <= w; ++x) {
          root.words[x] = after[x] & row_j[x];
          if (x == w) root.words[x] &= BitOf(J) - 1;
          between += std::popcount(root.words[x]);
        }
        if (2 + between < largest) continue;
        within = root.words;
        within[WordOf(I)] |= BitOf(I);
        within[w] |= BitOf(J);
        if (!sizer.Largest(within, largest, size, witness)) return false;
        if (size < largest) continue;
        // Every clique of that size from I within the prefix ending at J holds
        // J, so J joins the candidates and the search need not look elsewhere.
        root.words[w] |= BitOf(J);
        root.count = static_cast<NODE>(between + 1);
        root.lo = WordOf(I);
        root.hi = w + 1;
        search.clique[1] = I;
        search.Start(1, false);
        search.SetBudget(meter.budget);
        while (!search.Resume()) {
          if (!meter.More()) return false;
          search.SetBudget(meter.budget);
        }
        return true;
      }
  }
  return true;
}

}  // namespace

bool TwoStepSearch::Run(Meter& meter, TVertexList& MaxClique, NODE& MaxSizeClique, NODE most) {
  DynamicCliques sizer(graph_, dyn_, size_graph_, groups_, meter);
  std::vector<NODE> witness;
  NODE largest = 1;
  const bool sized = sizer.Largest(sizer.All(), most != 0 ? most : std::numeric_limits<NODE>::max(),
                                   largest, witness);
  Keep(witness);
  if (!sized) return false;
  proven_ = largest;
  if (largest < 2) {
    MaxSizeClique = 1;
    return true;
  }
  NODE size = 1;
  const bool done = FirstLargest(graph_, dyn_, size_graph_, sizer, largest, clique_, size, meter);
  if (done) {
    MaxSizeClique = size;
    std::copy(clique_.begin() + 1, clique_.begin() + size + 1, MaxClique.begin() + 1);
  } else if (size >= 2 && size >= largest) {
    Keep(std::vector<NODE>(clique_.begin() + 1, clique_.begin() + size + 1));
  }
  return done;
}

}  // namespace suite::mcs_detail
