#pragma once
// Totals of flows, costs and weights are summed in 64 bits and handed back in
// the 32-bit results; not part of the library's interface.
#include <cstdint>
#include <limits>
#include <string>

#include "graphstore.h"

namespace suite::graphlib {

// The error METHOD + ": total hors limites"; out of line, so that a check in
// a search's loop costs that loop nothing but the compare.
[[noreturn, gnu::noinline, gnu::cold]] inline void TotalOutOfRange(const char* method) {
  T_GRAPHE::Error(std::string(method) + ": total hors limites");
}

// TOTAL as a 32-bit result, or the error METHOD + ": total hors limites".
inline int32_t CheckedTotal(int64_t total, const char* method) {
  if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
    [[unlikely]] TotalOutOfRange(method);
  return static_cast<int32_t>(total);
}

}  // namespace suite::graphlib
