#include "runstop.h"

#include <omp.h>

namespace suite {

const char* const kRunStoppedMessage = "ERROR: run stopped by the user; nothing was written";

namespace {
// Per thread: the OpenMP threads of a run never see its stop, and two runs
// on two threads do not share one.
thread_local const RunStop* currentStop = nullptr;
}  // namespace

StopPointsOf::StopPointsOf(const RunStop& stop) : previous_(currentStop) { currentStop = &stop; }

StopPointsOf::~StopPointsOf() { currentStop = previous_; }

void StopPoint() {
  // The first thread of a team is the run's own: an exception must not
  // leave the region through it.
  if (currentStop && currentStop->Requested() && !omp_in_parallel())
    throw RunStopped(kRunStoppedMessage);
}

void EndStopPoints() { currentStop = nullptr; }

}  // namespace suite
