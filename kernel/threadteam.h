#pragma once
// Teams of threads over a table: whether a table is worth more than one
// thread, how a range is shared out, where the threads of a team meet inside
// a run of short steps, and how many threads such a run takes on a machine
// that other programs share.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

namespace suite {

// Below this many cells a table is done by one thread.
constexpr long kParallelCells = 32768;

inline bool WorthThreads(int Lb, int Ub, int Nvar) {
  return static_cast<long>(Ub - Lb + 1) * Nvar >= kParallelCells;
}

// The part first..last (inclusive) that falls to thread t of nt; empty when
// last < first of the result.
inline std::pair<int, int> Share(int first, int last, int t, int nt) {
  const int count = last - first + 1;
  if (count <= 0) return {first, first - 1};
  const int base = count / nt, extra = count % nt;
  const int lo = first + t * base + std::min(t, extra);
  return {lo, lo + base + (t < extra ? 1 : 0) - 1};
}

// Where the threads of a team meet: Wait() returns once all `threads` have
// called it, and the meeting serves again at once for the next round. The
// steps between meetings take a fraction of a millisecond, and a thread gone
// to sleep takes as long again to be woken and run, the longer the busier
// the machine: so a thread waits awake up to a millisecond first (measured:
// shorter waits cost more with other programs running); one that waits
// longer (a team mate is held up) sleeps and leaves its processor to other
// work.
class TeamMeeting {
 public:
  explicit TeamMeeting(int threads) : n_(threads) {}
  void Wait();

 private:
  static constexpr int kSpinMicros = 50, kYieldMicros = 1000;
  const int n_;
  std::atomic<int> arrived_{0};
  std::atomic<unsigned> round_{0};
  std::atomic<int> sleepers_{0};
};

// What a block of steps did: how many it ran, and the seconds of a typical
// one: the median, so that a few steps held up by other programs do not
// decide, nor does the first, which wakes the team.
struct BlockTiming {
  int passes = 0;
  double perPass = 0.0;  // 0: too few passes to tell
};

// The timing of a block of `passes` from the seconds between the ends of its
// passes (one fewer than the passes timed); none gives perPass 0.
BlockTiming TimeBlock(int passes, std::vector<double> between);

// The clock side: Stamp() at the end of every pass of a block, Timing() when
// the block is over.
class BlockTimer {
 public:
  // Room for `passes` stamps, so that stamping allocates nothing.
  explicit BlockTimer(int passes);
  void Stamp() { ends_.push_back(std::chrono::steady_clock::now()); }
  BlockTiming Timing(int passes) const;

 private:
  std::vector<std::chrono::steady_clock::time_point> ends_;
};

// How many threads a run of passes takes. When the results are the same for
// any number of threads, the count can follow what the machine gives: the
// passes go in blocks, timed; short trial blocks with all threads, half of
// them and one, then blocks with the fastest, trying the next larger count
// again now and then, since other programs come and go, and less often each
// time the same count wins again. On a busy machine the threads of a team
// wait for each other at every meeting, and one of them held off the
// processor holds up all. One choice may serve several runs in turn: each
// starts where the last one left off.
class TeamChoice {
 public:
  // Passes of a trial, of a first block and of the longest; passes between
  // trials of the other counts, at first and at most.
  static constexpr int kTrial = 6, kBlock = 32, kMaxBlock = 256, kFirstInterval = 256,
                       kMaxInterval = 1024;

  explicit TeamChoice(int team) : counts_{team, std::max(1, team / 2), 1} {}

  // Chooses the next block; then Threads() and Passes() tell it.
  void Pick();
  int Threads() const { return counts_[mode_]; }
  int Passes() const { return trial_ ? kTrial : length_; }

  // The block ran as `block` says. A count chosen on a lucky trial shows
  // itself in its first block, after which another is chosen; one passed
  // over on an unlucky trial waits for its next one, so trials are not too
  // short.
  void Took(const BlockTiming& block);

 private:
  int Best() const;
  int counts_[3];
  double perPass_[3] = {0.0, 0.0, 0.0};  // seconds per pass with each count; 0: to be tried
  int mode_ = 0, winner_ = 0, passes_ = 0, interval_ = kFirstInterval, length_ = kBlock;
  bool trial_ = false, lastTrial_ = true, retrying_ = false, settling_ = false;
};

}  // namespace suite
