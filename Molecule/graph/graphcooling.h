#pragma once
// The cooling check of the two annealing methods (tours and colourings); not
// part of the library's interface.
#include <cstdint>

namespace suite::graphlib {

// Whether every one of NPASS passes of an annealing ends: pass p sets
// T := T0 / 2^p and repeats a trial, then T := COEF * T, until T < EPS.
// False as well when T0, COEF or EPS is not finite. Decided exactly, in the
// products the passes form, without walking the sequence.
bool EveryPassCools(double T0, double COEF, double EPS, int32_t NPASS);

}  // namespace suite::graphlib
