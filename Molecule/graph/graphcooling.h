#pragma once
// The cooling check of the two annealing methods (tours and colourings), and
// a watch on their trials for tests; not part of the library's interface.
#include <cstdint>

namespace suite::graphlib {

// Whether every one of NPASS passes of an annealing ends: pass p sets
// T := T0 / 2^p and repeats a trial, then T := COEF * T, until T < EPS.
// False as well when T0, COEF or EPS is not finite. Decided exactly, in the
// products the passes form, without walking the sequence.
bool EveryPassCools(double T0, double COEF, double EPS, int32_t NPASS);

// Told of every trial of the annealing methods (SimAn, SimAnS) before it is
// made; it may raise to end the run. Tests install one to bound the trials,
// so that a run the cooling check should have refused fails at once instead
// of running for ever.
class TrialWatch {
 public:
  virtual ~TrialWatch() = default;
  virtual void Trial() = 0;
};

// Installs `watch` (nullptr: none, the default); returns the one it replaces.
// The caller keeps ownership.
TrialWatch* SetTrialWatch(TrialWatch* watch);

namespace detail {
inline TrialWatch* trial_watch = nullptr;
}  // namespace detail

// Called by the annealing methods before each trial.
inline void WatchTrial() {
  if (detail::trial_watch != nullptr) detail::trial_watch->Trial();
}

}  // namespace suite::graphlib
