#pragma once
// Cooling parameters for the tests of the two annealing methods, the
// temperatures of their passes followed step by step, and a bound on the
// trials of the runs a test makes.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "graphcooling.h"

namespace moltest {

struct Cooling {
  double t0, coef, eps;
  bool ends;  // whether every pass gets below EPS (for the hand-picked cases)
};

// Hand-picked parameters for passes of four starts (T0, T0 / 2, ...): not
// finite, stuck at a value, growing or rising for ever, and magnitudes that
// T := COEF * T holds for ever. From 1, T sticks at 5 * 2^-1074 (0.9) and
// near 5000 * 2^-1074 (0.9999); next to 1, where the walk down would take
// 2^52 steps per binade, at 2^-1022 (1 - 2^-53) and 2^-1023 (1 - 2^-52). A
// growing magnitude is held too: -3 * 2^-1074 with 1.1 stays where it is.
inline std::vector<Cooling> CoolingCases() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double smallest_normal = std::numeric_limits<double>::min();
  const double below_one = std::nextafter(1.0, 0.0);
  return {
      {nan, 0.5, 0.1, false},
      {1, inf, 0.1, false},
      {1, 0.5, nan, false},
      {1, 0.5, 0, false},
      {1, 0.5, -1, false},
      {1, 1, 0.1, false},
      {1, 2, 0.1, false},
      {0.1, 10, 0.5, false},
      {0, 0.5, 0, false},
      {1, -1, -2, false},
      {-1, 0.5, -0.5, false},
      {1, 2, 3, true},
      {-1, 0.5, 0, true},
      {1, -0.5, 0, true},
      {1, -2, -10, true},
      {0.5, 1.5, 1, true},
      {1, 0.9, 0.05, true},
      {1, 0.9, 2 * tiny, false},
      {1, 0.9, 5 * tiny, false},
      {1, 0.9, 6 * tiny, true},
      {1, 0.9999, 1e-320, false},
      {1, below_one, smallest_normal, false},
      {1, std::nextafter(below_one, 0.0), smallest_normal / 2, false},
      {-3 * tiny, 1.1, -4 * tiny, false},
  };
}

// Small starts, so that every pass that ends does so within a few thousand
// trials; the held magnitudes lie between 0 and 5000 * 2^-1074. `ends` is
// left for TrialsUntilCool to tell.
inline std::vector<Cooling> CoolingGrid() {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double coefs[] = {0.3,  0.5,     0.6, 0.75, 0.9, 0.99, 0.9999, -0.6,
                          -0.9, -0.9999, 1.1, 1.5,  2,   -1.1, -1.5};
  const double starts[] = {7 * tiny, 1000 * tiny, 40000 * tiny, -7 * tiny, -40000 * tiny, 0};
  const double epsilons[] = {-50000 * tiny, -4 * tiny,   0,           tiny,
                             2 * tiny,      4 * tiny,    5 * tiny,    49 * tiny,
                             51 * tiny,     4999 * tiny, 5001 * tiny, 1e-300};
  std::vector<Cooling> grid;
  for (double coef : coefs)
    for (double t0 : starts)
      for (double eps : epsilons) grid.push_back({t0, coef, eps, false});
  grid.push_back({-5 * tiny, std::nextafter(1.0, 2.0), -6 * tiny, false});
  return grid;
}

// Follows the temperatures of every pass as the annealing forms them. A pass
// whose T comes back to its value of two steps before repeats those two values
// for ever: nullopt. Otherwise the number of trials of all passes.
inline std::optional<long> TrialsUntilCool(const Cooling& c, int npass) {
  long trials = 0;
  double start = c.t0;
  for (int p = 0; p < npass; ++p) {
    double t = start, before = std::numeric_limits<double>::quiet_NaN();
    start *= 0.5;
    for (;;) {
      ++trials;
      const double next = c.coef * t;
      if (next < c.eps) break;
      if (next == before) return std::nullopt;
      before = t;
      t = next;
    }
  }
  return trials;
}

// Bounds the trials of the annealing runs made while it lives: the trial
// past `limit` raises a Failure, so that a run the cooling check should have
// refused (limit 0: not one trial) fails at once instead of running for ever.
// A count, not a time: the bound holds however busy the machine.
class TrialBound : public suite::graphlib::TrialWatch {
 public:
  explicit TrialBound(long limit)
      : limit_(limit), previous_(suite::graphlib::SetTrialWatch(this)) {}
  ~TrialBound() override { suite::graphlib::SetTrialWatch(previous_); }
  TrialBound(const TrialBound&) = delete;
  TrialBound& operator=(const TrialBound&) = delete;
  void Trial() override {
    if (++trials_ > limit_)
      throw suite::Failure("annealing run beyond " + std::to_string(limit_) + " trials");
  }

 private:
  long limit_;
  long trials_ = 0;
  suite::graphlib::TrialWatch* previous_;
};

}  // namespace moltest
