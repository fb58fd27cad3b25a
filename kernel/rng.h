#pragma once
// The one process-wide pseudo-random generator: MT19937 seeded with 0. The
// training program starts it afresh for each run (ResetRng), so every run
// draws the same sequence, the first of a program included.
#include <cstdint>
#include <random>

namespace suite {

std::mt19937& Rng();
// A real in [0, 1): one 32-bit output times 2^-32.
double RandomReal();
// A whole number in [0, range) from one output, as the run-time library's
// integer draw does (output * range / 2^32).
uint32_t RandomInt(uint32_t range);
// Back to the state at program start: where each run of the training program
// starts, and where tests start so that their draws do not depend on the
// order tests run in.
void ResetRng(uint32_t seed = 0);

}  // namespace suite
