#include "threadwaits.h"

#include <unistd.h>

#include <cstdlib>

namespace suite {

void UseSleepingThreadWaits(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT")) return;
  if (setenv("OMP_WAIT_POLICY", "PASSIVE", 1) != 0) return;
  execv("/proc/self/exe", argv);
  // The restart failed: carry on with the policy in use.
}

}  // namespace suite
