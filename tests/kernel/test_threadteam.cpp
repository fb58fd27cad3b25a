#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "threadteam.h"

namespace suite {
namespace {

// ---- the meeting ---------------------------------------------------------------

// Every thread of a team meets the others in each of many rounds. In some
// rounds one thread arrives late (a team mate held off the processor), so
// that the others go through spinning, yielding and sleeping; with more
// threads than processors they also wait for each other's turn.
TEST(TeamMeeting, NoThreadLeavesBeforeAllArriveAndAllLeaveEveryRound) {
  constexpr int kRounds = 2000;
  // A round takes milliseconds even on a machine many times over-committed;
  // none completed in this long means a thread that is never released.
  constexpr auto kStalled = std::chrono::seconds(120);
  const int many = static_cast<int>(std::thread::hardware_concurrency()) + 4;
  for (int threads : {2, 3, many}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    TeamMeeting meet(threads);
    std::vector<std::atomic<int>> arrived(kRounds), left(kRounds);
    std::atomic<int> early{0}, completed{0};
    std::vector<std::thread> team;
    for (int t = 0; t < threads; ++t)
      team.emplace_back([&, t] {
        for (int r = 0; r < kRounds; ++r) {
          if (r % 400 == t) std::this_thread::sleep_for(std::chrono::milliseconds(3));
          arrived[r].fetch_add(1);
          meet.Wait();
          if (arrived[r].load() != threads) early.fetch_add(1);
          // The last thread to leave a round completes it.
          if (left[r].fetch_add(1) + 1 == threads) completed.fetch_add(1);
        }
      });
    // A thread never released would hold up the join for good. The watch is
    // on progress, not on the total time, which a busy machine stretches.
    int seen = 0;
    auto last_progress = std::chrono::steady_clock::now();
    while (completed.load() < kRounds) {
      const int now_completed = completed.load();
      const auto now = std::chrono::steady_clock::now();
      if (now_completed != seen) {
        seen = now_completed;
        last_progress = now;
      } else if (now - last_progress > kStalled) {
        std::fprintf(stderr, "TeamMeeting: no round completed for %lld s, %d of %d done\n",
                     static_cast<long long>(kStalled.count()), now_completed, kRounds);
        std::abort();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& t : team) t.join();
    EXPECT_EQ(early.load(), 0) << "passes of a meeting before all threads arrived";
  }
}

// ---- the timing of a block -------------------------------------------------------

TEST(BlockTiming, TypicalPassIsTheMedianAndAMeasuredZeroStillCounts) {
  struct Case {
    const char* what;
    std::vector<double> between;
    double perPass;
  };
  const Case cases[] = {
      {"a pass held up does not decide", {1e-3, 1e-3, 5e-2, 1e-3, 2e-3}, 1e-3},
      {"an even count takes the upper middle", {4e-3, 1e-3, 3e-3, 2e-3}, 3e-3},
      {"one pass timed: too few to tell", {}, 0.0},
      {"below the clock's resolution", {0.0, 0.0}, 1e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BlockTiming b = TimeBlock(7, c.between);
    EXPECT_EQ(b.passes, 7);
    EXPECT_EQ(b.perPass, c.perPass);
  }
}

// ---- the choice of the team size ---------------------------------------------------

struct Step {
  int threads, passes;
  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& s, std::ostream* os) {
  *os << "{" << s.threads << " threads, " << s.passes << " passes}";
}

// Runs `blocks` blocks, each pass taking the seconds that `perPass` gives for
// the block's count; returns the blocks as picked.
std::vector<Step> Drive(TeamChoice& choice, int blocks, const std::function<double(int)>& perPass) {
  std::vector<Step> steps;
  for (int b = 0; b < blocks; ++b) {
    choice.Pick();
    steps.push_back({choice.Threads(), choice.Passes()});
    choice.Took({choice.Passes(), perPass(choice.Threads())});
  }
  return steps;
}

// Seconds per pass for the counts all, half and one.
std::function<double(int)> Times(int team, double all, double half, double one) {
  return [=](int threads) { return threads == team ? all : threads == 1 ? one : half; };
}

TEST(TeamChoice, TrialsFromTheLargestCountThenBlocksWithTheFastest) {
  constexpr int kTrial = TeamChoice::kTrial, kBlock = TeamChoice::kBlock;
  struct Case {
    int team;
    double all, half, one;
    int fastest;
  };
  const Case cases[] = {
      {8, 3e-3, 1e-3, 2e-3, 4}, {8, 1e-3, 2e-3, 3e-3, 8},
      {8, 3e-3, 2e-3, 1e-3, 1}, {8, 1e-3, 1e-3, 1e-3, 8},  // a tie goes to the larger count
      {3, 2e-3, 1e-3, 1e-3, 1},                            // half of 3 is one thread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("team " + std::to_string(c.team) + ", fastest " + std::to_string(c.fastest));
    TeamChoice choice(c.team);
    const std::vector<Step> steps = Drive(choice, 4, Times(c.team, c.all, c.half, c.one));
    const std::vector<Step> expected = {
        {c.team, kTrial}, {std::max(1, c.team / 2), kTrial}, {1, kTrial}, {c.fastest, kBlock}};
    EXPECT_EQ(steps, expected);
  }
}

// Passes run with the winner between two trials of the next larger count.
std::vector<int> GapsBetweenRetries(const std::vector<Step>& steps, int retried) {
  std::vector<int> gaps;
  int run = -1;  // before the first retry
  for (const Step& s : steps) {
    if (s.threads == retried && s.passes == TeamChoice::kTrial) {
      if (run >= 0) gaps.push_back(run);
      run = 0;
    } else if (run >= 0) {
      run += s.passes;
    }
  }
  return gaps;
}

TEST(TeamChoice, BlocksGrowWhileTheCountStaysAndTheNextLargerIsRetriedLessOften) {
  constexpr int kTrial = TeamChoice::kTrial, kBlock = TeamChoice::kBlock,
                kMax = TeamChoice::kMaxBlock;
  TeamChoice choice(8);
  const std::vector<Step> steps = Drive(choice, 60, Times(8, 3e-3, 1e-3, 2e-3));
  const std::vector<Step> first(steps.begin(), steps.begin() + 9);
  const std::vector<Step> expected = {{8, kTrial}, {4, kTrial},     {1, kTrial},
                                      {4, kBlock}, {4, 2 * kBlock}, {4, 4 * kBlock},
                                      {4, kMax},   {8, kTrial},     {4, kBlock}};
  EXPECT_EQ(first, expected);
  const std::vector<Step> later(steps.begin() + 3, steps.end());
  for (const Step& s : later) EXPECT_NE(s, (Step{1, kTrial})) << "only the larger count is retried";

  // The same count keeps winning: the trials come further apart, up to the
  // longest interval (plus a block that starts just before it ends).
  const std::vector<int> gaps = GapsBetweenRetries(later, 8);
  ASSERT_GE(gaps.size(), 5u);
  EXPECT_GE(gaps.front(), TeamChoice::kFirstInterval);
  for (size_t k = 1; k < gaps.size(); ++k) EXPECT_GE(gaps[k], gaps[k - 1]);
  EXPECT_GE(gaps.back(), TeamChoice::kMaxInterval);
  for (int g : gaps) EXPECT_LT(g, TeamChoice::kMaxInterval + kMax);
}

TEST(TeamChoice, ARetriedCountThatWinsTakesOverAndAnotherWinnerStartsTheIntervalAfresh) {
  constexpr int kTrial = TeamChoice::kTrial;
  TeamChoice choice(8);
  // Half the threads win at first; then the machine gets quieter and all of
  // them win their retrial; then it gets busy again and half of them win.
  double all = 3e-3;
  const auto times = [&](int threads) { return threads == 8 ? all : threads == 4 ? 1e-3 : 2e-3; };
  Drive(choice, 40, times);
  all = 0.5e-3;
  // Up to the retrial of all threads and one block after it.
  std::vector<Step> after;
  for (int b = 0; b < 20; ++b) {
    choice.Pick();
    after.push_back({choice.Threads(), choice.Passes()});
    choice.Took({choice.Passes(), times(choice.Threads())});
    if (after.size() >= 2 && after[after.size() - 2] == Step{8, kTrial}) break;
  }
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.back().threads, 8) << "all threads won their trial";
  // With the whole team the fastest, it keeps the blocks: there is no larger
  // count to try.
  for (const Step& s : Drive(choice, 10, times)) EXPECT_EQ(s.threads, 8);
  // Slower than half of them now: their old figure takes over again.
  all = 3e-3;
  const std::vector<Step> busy = Drive(choice, 2, times);
  EXPECT_EQ(busy.back().threads, 4);
  const std::vector<int> gaps = GapsBetweenRetries(Drive(choice, 30, times), 8);
  ASSERT_FALSE(gaps.empty());
  EXPECT_LT(gaps.front(), TeamChoice::kFirstInterval + TeamChoice::kMaxBlock);
}

TEST(TeamChoice, ASlowFirstBlockAfterTheTrialsGetsASecondOne) {
  constexpr int kBlock = TeamChoice::kBlock;
  TeamChoice choice(8);
  Drive(choice, 3, Times(8, 3e-3, 1e-3, 2e-3));  // the trials: half the threads win
  // Its first block pays for the trials (2 ms against 1 ms): not counted.
  choice.Pick();
  EXPECT_EQ((Step{choice.Threads(), choice.Passes()}), (Step{4, kBlock}));
  choice.Took({kBlock, 2e-3});
  choice.Pick();
  EXPECT_EQ((Step{choice.Threads(), choice.Passes()}), (Step{4, 2 * kBlock}));
  // Slow again: now it counts, and one thread (2 ms) beats its 2.5 ms.
  choice.Took({2 * kBlock, 2.5e-3});
  choice.Pick();
  EXPECT_EQ((Step{choice.Threads(), choice.Passes()}), (Step{1, kBlock}));
}

// One choice serves the axes of a run in turn: an axis that ends within a
// block leaves the figures for the next, which starts without trials.
TEST(TeamChoice, CarriesOverFromOneAxisToTheNext) {
  constexpr int kBlock = TeamChoice::kBlock;
  TeamChoice choice(8);
  const auto times = Times(8, 3e-3, 1e-3, 2e-3);
  Drive(choice, 5, times);  // trials, then blocks of 32 and 64 passes
  choice.Pick();
  EXPECT_EQ((Step{choice.Threads(), choice.Passes()}), (Step{4, 4 * kBlock}));
  choice.Took({3, 1e-3});  // the axis converged after 3 passes
  // The next axis: the same count, blocks still growing.
  choice.Pick();
  EXPECT_EQ((Step{choice.Threads(), choice.Passes()}), (Step{4, TeamChoice::kMaxBlock}));
  // An axis of a single pass cannot be timed and changes nothing.
  choice.Took({1, 0.0});
  choice.Pick();
  EXPECT_EQ((Step{choice.Threads(), choice.Passes()}), (Step{4, TeamChoice::kMaxBlock}));
}

}  // namespace
}  // namespace suite
