#include "threadteam.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <thread>

namespace suite {

namespace {

void Pause() {
#if defined(__x86_64__) && defined(__GNUC__)
  _mm_pause();
#endif
}

}  // namespace

void TeamMeeting::Wait() {
  const unsigned round = round_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == n_) {
    arrived_.store(0, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) round_.notify_all();
    return;
  }
  // Spinning first, then giving the processor to whatever else waits for
  // it (a team mate, when the machine has more threads than processors),
  // then sleeping.
  const auto start = std::chrono::steady_clock::now();
  const auto yieldFrom = start + std::chrono::microseconds(kSpinMicros);
  const auto sleepFrom = start + std::chrono::microseconds(kYieldMicros);
  for (unsigned i = 1;; ++i) {
    if (round_.load(std::memory_order_acquire) != round) return;
    if (i % 64 != 0) {
      Pause();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now > sleepFrom) break;
    if (now > yieldFrom) std::this_thread::yield();
  }
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (round_.load(std::memory_order_seq_cst) == round)
    round_.wait(round, std::memory_order_seq_cst);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

BlockTiming TimeBlock(int passes, std::vector<double> between) {
  BlockTiming block;
  block.passes = passes;
  if (between.empty()) return block;
  std::nth_element(between.begin(), between.begin() + between.size() / 2, between.end());
  block.perPass = std::max(between[between.size() / 2], 1e-12);
  return block;
}

BlockTimer::BlockTimer(int passes) { ends_.reserve(static_cast<size_t>(std::max(passes, 0))); }

BlockTiming BlockTimer::Timing(int passes) const {
  std::vector<double> between;
  for (size_t k = 1; k < ends_.size(); ++k)
    between.push_back(std::chrono::duration<double>(ends_[k] - ends_[k - 1]).count());
  return TimeBlock(passes, std::move(between));
}

void TeamChoice::Pick() {
  trial_ = false;
  // Larger counts first: a team that shares the processors with other
  // programs leaves them placed unevenly for a while, and a smaller count
  // does not crowd them.
  for (int m = 0; m < 3; ++m)
    if (perPass_[m] == 0.0) {
      mode_ = m;
      trial_ = true;
      return;
    }
  const int last = mode_;
  settling_ = lastTrial_;
  mode_ = Best();
  // Blocks grow while the count stays: each one wakes its team anew.
  length_ = mode_ == last && !lastTrial_ ? std::min(2 * length_, kMaxBlock) : kBlock;
  if (retrying_) {
    retrying_ = false;
    interval_ = mode_ == winner_ ? std::min(2 * interval_, kMaxInterval) : kFirstInterval;
    winner_ = mode_;
  }
}

void TeamChoice::Took(const BlockTiming& block) {
  if (block.perPass == 0.0) return;
  const double now = block.perPass;
  lastTrial_ = trial_;
  // The first block after trials may still pay for them: it gets a second
  // one before it counts against its trial.
  if (settling_ && now > 1.5 * perPass_[mode_]) {
    settling_ = false;
    return;
  }
  settling_ = false;
  perPass_[mode_] = now;
  if (trial_ || (passes_ += block.passes) < interval_) return;
  // Only the next larger count is tried again: a smaller one's figure is
  // from a quieter time than now and so too good, and the winner's own
  // blocks show when it gets slower. On a busy machine the whole team loses
  // by far to half of it, and each trial of it costs.
  passes_ = 0;
  if (mode_ > 0) {
    retrying_ = true;
    perPass_[mode_ - 1] = 0.0;
  }
}

int TeamChoice::Best() const {
  int best = 0;
  for (int m = 1; m < 3; ++m)
    if (perPass_[m] < perPass_[best]) best = m;
  return best;
}

}  // namespace suite
