#pragma once
// Stopping a run at the user's request. Another thread (the window's) asks
// through the run's RunStop; the run's own thread honours the request at its
// next stop point, a place where nothing is half done: StopPoint() throws
// RunStopped there, and the run ends as a failed run that has written nothing.
//
// Stop points are polled between iterations and, at a coarse grain, inside
// the long steps (reading a file, the principal axes, the distance sums); an
// unanswered poll costs two relaxed atomic loads and one relaxed store. They
// never throw inside a parallel region, and never once the run has begun to
// replace its results (EndStopPoints): stopping there would leave the base
// without any.
//
// While the window asks whether to stop, the run holds at its last stop
// point (Hold): the answer, Yes or No, is then always the answer to the
// question the user saw, never to one about a writing begun meanwhile. The
// run waits there asleep until the answer comes (Request or Release).
//
// Beside its stop points a run also tells what it is doing (ReportProgress),
// so that a window can show a long silent step at work: one relaxed store of
// one word, read by the window whenever it likes. Each stop point passed
// also moves a heartbeat (Beats), and so do a few places inside the long
// sums where a stop cannot be taken (Heartbeat): a window can show one
// iteration of many seconds at work, and a run that stands as standing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace suite {

// The steps a run reports, in the order a training goes through them.
enum class RunStep : int {
  Starting,          // nothing reported yet
  Reading,           // count: the line of the file being read
  SettingUp,         // the map's tables and its start from the data
  PrincipalAxes,     // count: the pass on the axis under way
  Responsibilities,  // the first responsibilities of a training
  Iterating,         // count: the iteration under way
  Projecting,        // the responsibilities and positions of the data applied
  Writing,           // past the last stop point: the results are being replaced
};

struct RunProgress {
  RunStep step = RunStep::Starting;
  long count = 0;
};

class RunStop {
 public:
  // Asks for the stop (a held run too). False when it comes too late: the
  // run has passed its last stop point and goes to its end, writing its
  // results.
  bool Request();
  // Keeps the run from passing its last stop point until Request or
  // Release; it goes on working up to there. False when it comes too late,
  // as for Request.
  bool Hold();
  // Lets a held run pass its last stop point.
  void Release();
  bool Held() const { return state_.load(std::memory_order_relaxed) == kHeld; }
  bool Requested() const { return state_.load(std::memory_order_relaxed) == kRequested; }
  // True once the run has passed its last stop point.
  bool Ended() const { return state_.load(std::memory_order_relaxed) == kEnded; }
  RunProgress Progress() const;
  // The stop points and heartbeats passed so far (wrapping around).
  std::uint32_t Beats() const { return beats_.load(std::memory_order_relaxed); }

 private:
  friend void Heartbeat();
  friend void EndStopPoints();
  friend void ReportProgress(RunStep, long);
  enum { kRunning, kRequested, kEnded, kHeld };
  // Changed under `answer_` only, so that a run waiting at its last stop
  // point misses no change; read without it by the stop points.
  std::atomic<int> state_{kRunning};
  std::mutex answer_;
  std::condition_variable answered_;
  // The step in the top byte, the count below, so that a reader never sees
  // one step with another's count.
  std::atomic<std::uint64_t> progress_{0};
  // Written by the run's own thread only.
  std::atomic<std::uint32_t> beats_{0};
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
  explicit StopPointsOf(RunStop& stop);
  ~StopPointsOf();
  StopPointsOf(const StopPointsOf&) = delete;
  StopPointsOf& operator=(const StopPointsOf&) = delete;

 private:
  RunStop* previous_;
};

// Throws RunStopped when a stop was requested for the run on this thread;
// otherwise counts a beat of its heartbeat.
void StopPoint();
// Counts a beat without stopping: for the middle of a long step where a
// stop could not be taken, a parallel region included (only the run's own
// thread counts).
void Heartbeat();
// The last stop point: a stop requested until here is taken here; a held
// run waits here for its answer; from here on the run on this thread goes
// to its end (its results are being replaced) and a later request is
// refused.
void EndStopPoints();
// What the run on this thread is doing now (nothing without a run).
void ReportProgress(RunStep step, long count = 0);

}  // namespace suite
