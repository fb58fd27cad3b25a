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

bool RunStop::Request() {
  const std::lock_guard<std::mutex> lock(answer_);
  if (state_.load(std::memory_order_relaxed) == kEnded) return false;
  state_.store(kRequested, std::memory_order_relaxed);
  answered_.notify_all();
  return true;
}

bool RunStop::Hold() {
  const std::lock_guard<std::mutex> lock(answer_);
  const int state = state_.load(std::memory_order_relaxed);
  if (state == kEnded) return false;
  if (state == kRunning) state_.store(kHeld, std::memory_order_relaxed);
  return true;
}

void RunStop::Release() {
  const std::lock_guard<std::mutex> lock(answer_);
  if (state_.load(std::memory_order_relaxed) != kHeld) return;
  state_.store(kRunning, std::memory_order_relaxed);
  answered_.notify_all();
}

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
  RunStop& stop = *currentStop;
  {
    // The decision between a stop asked for meanwhile and the end of the
    // stops is taken under the lock of the answers, so that a stop the
    // window was told would be taken is taken.
    std::unique_lock<std::mutex> lock(stop.answer_);
    stop.answered_.wait(
        lock, [&stop] { return stop.state_.load(std::memory_order_relaxed) != RunStop::kHeld; });
    if (stop.state_.load(std::memory_order_relaxed) == RunStop::kRequested)
      throw RunStopped(kRunStoppedMessage);
    stop.state_.store(RunStop::kEnded, std::memory_order_relaxed);
  }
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
