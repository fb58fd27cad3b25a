/*
 * Keeps the single generator in a function-local static and derives a real in [0, 1) and a bounded
 * integer from one 32-bit output each.
 */
#include "rng.h"

namespace suite {

std::mt19937& Rng() {
  static std::mt19937 gen(0);
  return gen;
}

double RandomReal() { return static_cast<double>(Rng()()) * (1.0 / 4294967296.0); }

uint32_t RandomInt(uint32_t range) {
  return static_cast<uint32_t>((static_cast<uint64_t>(Rng()()) * range) >> 32);
}

void ResetRng(uint32_t seed) { Rng().seed(seed); }

}  // namespace suite
