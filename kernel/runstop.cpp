#include "runstop.h"

#include <omp.h>

namespace suite {

const char* const kRunStoppedMessage = "ERROR: run stopped by the user; nothing was written";

namespace {
// Per thread: the OpenMP threads of a run never see its stop, and two runs
// on two threads do not share one.
thread_local RunStop* currentStop = nullptr;

constexpr int kStepShift = 56;
constexpr std::uint64_t kCountMask = (std::uint64_t{1} << kStepShift) - 1;
}  // namespace

RunProgress RunStop::Progress() const {
  const std::uint64_t word = progress_.load(std::memory_order_relaxed);
  return {static_cast<RunStep>(word >> kStepShift), static_cast<long>(word & kCountMask)};
}

StopPointsOf::StopPointsOf(RunStop& stop) : previous_(currentStop) { currentStop = &stop; }

StopPointsOf::~StopPointsOf() { currentStop = previous_; }

void Heartbeat() {
  if (!currentStop) return;
  // Only the run's own thread writes the count: no read-modify-write needed.
  std::atomic<std::uint32_t>& beats = currentStop->beats_;
  beats.store(beats.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void StopPoint() {
  if (!currentStop) return;
  Heartbeat();
  // The first thread of a team is the run's own: an exception must not
  // leave the region through it.
  if (currentStop->Requested() && !omp_in_parallel()) throw RunStopped(kRunStoppedMessage);
}

void EndStopPoints() {
  if (!currentStop) return;
  // One exchange decides between a stop asked for meanwhile and the end of
  // the stops, so that a stop the window was told would be taken is taken.
  int expected = RunStop::kRunning;
  if (!currentStop->state_.compare_exchange_strong(expected, RunStop::kEnded,
                                                   std::memory_order_relaxed) &&
      expected == RunStop::kRequested)
    throw RunStopped(kRunStoppedMessage);
  ReportProgress(RunStep::Writing);
  currentStop = nullptr;
}

void ReportProgress(RunStep step, long count) {
  if (!currentStop) return;
  const std::uint64_t word = (static_cast<std::uint64_t>(step) << kStepShift) |
                             (static_cast<std::uint64_t>(count) & kCountMask);
  currentStop->progress_.store(word, std::memory_order_relaxed);
}

}  // namespace suite
