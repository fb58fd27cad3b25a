#pragma once
// How idle threads of the parallel loops wait.

namespace suite {

// The parallel loops' threads wait for work by spinning unless told
// otherwise, and spinning threads take the processor from the threads that
// have work whenever the machine runs other programs too: a run that takes
// seconds alone then takes minutes. The run-time library reads its waiting
// policy once, before main, so the first call restarts the program (same
// arguments, same process id) with sleeping waits, unless the user chose a
// policy. It returns only when nothing needs to change or the restart fails.
// Call it first in main, before any other thread exists.
void UseSleepingThreadWaits(char** argv);

}  // namespace suite
