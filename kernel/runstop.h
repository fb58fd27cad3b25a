#pragma once
// Stopping a run at the user's request. Another thread (the window's) asks
// through the run's RunStop; the run's own thread honours the request at its
// next stop point, a place where nothing is half done: StopPoint() throws
// RunStopped there, and the run ends as a failed run that has written nothing.
//
// Stop points are polled between iterations and, at a coarse grain, inside
// the long steps (reading a file, the principal axes, the distance sums); an
// unanswered poll costs one relaxed atomic load. They never throw inside a
// parallel region, and never once the run has begun to replace its results
// (EndStopPoints): stopping there would leave the base without any.
#include <atomic>
#include <stdexcept>

namespace suite {

class RunStop {
 public:
  void Request() { requested_.store(true, std::memory_order_relaxed); }
  bool Requested() const { return requested_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> requested_{false};
};

// Not a Failure: the readers that put a place before the message of a
// failure must let it pass as it is.
class RunStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kRunStoppedMessage;

// The stop points of the calling thread answer to `stop` while this lives
// (the previous answer comes back afterwards).
class StopPointsOf {
 public:
  explicit StopPointsOf(const RunStop& stop);
  ~StopPointsOf();
  StopPointsOf(const StopPointsOf&) = delete;
  StopPointsOf& operator=(const StopPointsOf&) = delete;

 private:
  const RunStop* previous_;
};

// Throws RunStopped when a stop was requested for the run on this thread.
void StopPoint();
// From here on the run on this thread goes to its end: its results are
// being replaced.
void EndStopPoints();

}  // namespace suite
