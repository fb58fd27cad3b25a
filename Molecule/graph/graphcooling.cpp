// The cooling check of the annealing methods: whether T := COEF * T, from
// the start of each pass, ever gets below EPS; and the watch on their trials.
#include "graphcooling.h"

#include <cmath>
#include <cstdint>

namespace suite::graphlib {

namespace {

// The largest magnitude that T := FACTOR * T leaves as it is (FACTOR >= 0).
// Only a multiple k * 2^-1074 up to 2^-1022 can be held: there every product
// is rounded to that fixed step, while above it a product always moves by at
// least one place. k is held when |FACTOR * k - k| is below one half (or
// equal, k even), so the held k are all those up to a bound, found here by
// bisection with the products the loop forms (53 of them).
double HeldMagnitude(double FACTOR) {
  const auto held = [&](int64_t k) {
    const double t = std::ldexp(static_cast<double>(k), -1074);
    return FACTOR * t == t;
  };
  int64_t lo = 0, hi = int64_t{1} << 52;
  if (held(hi)) return std::ldexp(static_cast<double>(hi), -1074);
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    (held(mid) ? lo : hi) = mid;
  }
  return std::ldexp(static_cast<double>(lo), -1074);
}

// Whether a pass of the annealing, cooling T := COEF * T from `start` and
// testing after each trial, ever gets T below EPS; HELD is
// HeldMagnitude(|COEF|). Decided exactly without walking the sequence, which
// can take up to 2^52 steps per binade when COEF is next to 1.
bool CoolingEnds(double start, double COEF, double EPS, double HELD) {
  const double t1 = COEF * start;
  const double t2 = COEF * t1;
  if (t1 < EPS || t2 < EPS) return true;
  // From here on the two first values are at least EPS.
  const double factor = std::fabs(COEF);
  if (factor < 1) {
    // |T| falls until it is held, at HELD or below: a negative T only rises
    // towards 0, and the positive ones get below EPS exactly when HELD is.
    return HELD < EPS;
  }
  // A magnitude held from the start: the first two values repeat for ever.
  if (factor == 1 || std::fabs(t1) <= HELD) return false;
  // Growing without end: it gets below EPS only when it turns negative.
  return COEF < 0 || start < 0;
}

}  // namespace

bool EveryPassCools(double T0, double COEF, double EPS, int32_t NPASS) {
  if (!std::isfinite(T0) || !std::isfinite(COEF) || !std::isfinite(EPS)) return false;
  double start = T0;
  const double held = HeldMagnitude(std::fabs(COEF));
  for (int32_t p = 0; p < NPASS; ++p) {
    if (!CoolingEnds(start, COEF, EPS, held)) return false;
    if (start == 0) break;  // every later pass starts from 0 as well
    start *= 0.5;
  }
  return true;
}

TrialWatch* SetTrialWatch(TrialWatch* watch) {
  TrialWatch* previous = detail::trial_watch;
  detail::trial_watch = watch;
  return previous;
}

}  // namespace suite::graphlib
