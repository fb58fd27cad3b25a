#pragma once
// Pieces the clique searches share: bit positions, the budget meter and the
// checks every entry makes. Not part of the interface.
#include <cstdint>
#include <string>
#include <vector>

#include "mcs.h"

namespace suite::mcs_detail {

constexpr size_t WordOf(size_t v) { return v >> 6; }
constexpr uint64_t BitOf(size_t v) { return uint64_t{1} << (v & 63); }
// Bits of v's word above v.
constexpr uint64_t BitsAbove(size_t v) { return ~((BitOf(v) << 1) - 1); }

// Counts `units` more work against `budget`; false, counting nothing, when
// they would take `used` past it.
inline bool Charge(uint64_t budget, uint64_t& used, uint64_t units) {
  if (used > budget || units > budget - used) return false;
  used += units;
  return true;
}

// Inside SearchClique a unit of the budget stands for about the same time in
// either search, so that the budget bounds time alike on every input: for the
// search in vertex order, this many word operations of its colourings and
// candidate sets (at least one unit a node; on its own it counts its nodes);
// for the two-step search, this much of the work it counts, which is measured
// to take about the same time.
constexpr uint64_t kWordsPerUnit = 512;
constexpr uint64_t kTwoStepWorkPerUnit = 32 * kWordsPerUnit;

// The budget of one search charged for its work: one unit per work_per_unit
// operations, the rest carried to the next charge.
struct Meter {
  uint64_t budget;
  uint64_t& used;
  uint64_t work_per_unit = 1;
  uint64_t carry = 0;
  // False, charging nothing, when the units would take `used` past the budget.
  bool Charge(uint64_t work) {
    const uint64_t total = carry + work;
    if (!mcs_detail::Charge(budget, used, total / work_per_unit)) return false;
    carry = total % work_per_unit;
    return true;
  }
};

[[noreturn]] void BudgetExhausted(uint64_t budget);

// Whether the graph has an edge among vertices 1..size_graph.
bool HasEdge(const AAoB& graph, NODE size_graph);

void CheckGraphs(const AAoB& Graph, const AAoB& DynGraph, size_t vertices, const char* caller);

// The checks and the start that both searches share; false when no clique can
// be accepted, so that the answer is 1 without a search.
bool StartSearch(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                 NODE& MaxSizeClique, uint64_t& Nodes, const char* caller);

}  // namespace suite::mcs_detail
