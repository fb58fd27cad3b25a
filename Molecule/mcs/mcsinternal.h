#pragma once
// Pieces the clique searches share: bit positions, the budget meter and the
// checks every entry makes. Not part of the interface.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mcs.h"

namespace suite::mcs_detail {

// Marks a function that counts bits in its inner loops: on x86-64 it is made
// twice, with the processor's population count and without, and the first is
// taken at run time where the processor has the instruction, so that the
// programs still run on every x86-64 processor.
// Not in a thread-sanitized build: the clones' resolvers run while the
// dynamic loader relocates the program, before the race checker's runtime is
// set up, and the program dies before main. There the plain count serves.
#if defined(__SANITIZE_THREAD__)
#define MCS_THREAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MCS_THREAD_SANITIZED 1
#endif
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__APPLE__) && \
    !defined(MCS_THREAD_SANITIZED)
#define MCS_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define MCS_COUNTS_BITS
#endif

constexpr size_t WordOf(size_t v) { return v >> 6; }
constexpr uint64_t BitOf(size_t v) { return uint64_t{1} << (v & 63); }
// Bits of v's word above v.
constexpr uint64_t BitsAbove(size_t v) { return ~((BitOf(v) << 1) - 1); }

// Counts `units` more work against `budget`; false, counting nothing, when
// they would take `used` past it.
inline bool Charge(uint64_t budget, uint64_t& used, uint64_t units) {
  if (used > budget || units > budget - used) return false;
  used += units;
  return true;
}

// Inside SearchClique a unit of the budget stands for about the same time in
// either search, so that the budget bounds time alike on every input: for the
// search in vertex order, this many word reads of its colourings and
// candidate sets and of its nodes' own steps (on its own it counts its
// nodes); for the two-step search, this many of the steps it counts (a word
// read, a pair weighed, a matrix cell read), which take about the same time.
constexpr uint64_t kWordsPerUnit = 512;
constexpr uint64_t kTwoStepWorkPerUnit = kWordsPerUnit;
// The word reads per unit of the search in vertex order on `graph`: fewer on
// a matrix too large for the caches.
uint64_t OrderedWordsPerUnit(const AAoB& graph);

class Baton;

// The budget of one search charged for its work: one unit per work_per_unit
// operations, the rest carried to the next charge. With a baton, a search
// whose budget runs out hands the turn back and waits for more instead.
struct Meter {
  uint64_t budget;
  uint64_t& used;
  uint64_t work_per_unit = 1;
  uint64_t carry = 0;
  Baton* baton = nullptr;
  // False, charging nothing, when the units would take `used` past the budget
  // and no more is granted.
  bool Charge(uint64_t work) {
    const uint64_t total = carry + work;
    while (!mcs_detail::Charge(budget, used, total / work_per_unit))
      if (!More()) return false;
    carry = total % work_per_unit;
    return true;
  }
  // Waits for more budget through the baton; false without one, or when the
  // search is to stop.
  bool More();
};

// Two searches that take turns on one processor: the one that runs on a
// thread of its own (the worker) goes on exactly where its last turn stopped,
// and only one of the two runs at any time; the other waits, without spinning.
class Baton {
 public:
  Baton() = default;
  Baton(const Baton&) = delete;
  Baton& operator=(const Baton&) = delete;
  ~Baton();

  bool Started() const { return worker_.joinable(); }
  // Starts the worker, which waits for its first turn; false, with nothing
  // started, when no thread can be made for it (a process at its thread limit,
  // no memory for a stack).
  bool Start(std::function<void()> work);
  // Sets the worker's budget (a total over its turns) and lets it run until
  // it hands the turn back or ends; true when it has ended.
  bool Grant(Meter& meter, uint64_t budget);
  // Ends the worker: its next wait for more budget fails. A failure it met is
  // raised here.
  void Stop();

  // Worker side: hands the turn back; true once granted more, false when the
  // worker is to stop.
  bool Yield();

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  bool worker_turn_ = false, stop_ = false, ended_ = false;
  std::thread worker_;
  std::exception_ptr failure_;
};

// Makes the thread of a worker. Tests put in one that fails as std::thread
// does when none can be made; nullptr restores std::thread.
using ThreadMaker = std::thread (*)(std::function<void()> body);
void SetThreadMaker(ThreadMaker maker);

[[noreturn]] void BudgetExhausted(uint64_t budget);

// Whether the graph has an edge among vertices 1..size_graph.
bool HasEdge(const AAoB& graph, NODE size_graph);

void CheckGraphs(const AAoB& Graph, const AAoB& DynGraph, size_t vertices, const char* caller);

// The checks and the start that both searches share; false when no clique can
// be accepted, so that the answer is 1 without a search.
bool StartSearch(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                 NODE& MaxSizeClique, uint64_t& Nodes, const char* caller);

}  // namespace suite::mcs_detail
