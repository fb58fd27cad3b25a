#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "localclique.h"
#include "mcsinternal.h"
#include "numtext.h"
#include "ordered.h"
#include "twostep.h"

namespace suite {
namespace mcs_detail {

[[noreturn]] void BudgetExhausted(uint64_t budget) {
  T_GRAPHE::Error("MCS: recherche interrompue apres " + IntToStr(static_cast<long long>(budget)) +
                  " noeuds");
}

bool HasEdge(const AAoB& graph, NODE size_graph) {
  const uint64_t first_word_mask = ~uint64_t{1};  // column 0 is unused
  const size_t last_word = WordOf(size_graph);
  const uint64_t last_word_mask = ~BitsAbove(size_graph);
  for (NODE p = 1; p <= size_graph; ++p) {
    const uint64_t* row = graph[p].Words();
    for (size_t w = 0; w <= last_word; ++w) {
      uint64_t bits = row[w];
      if (w == 0) bits &= first_word_mask;
      if (w == last_word) bits &= last_word_mask;
      if (bits != 0) return true;
    }
  }
  return false;
}

void CheckGraphs(const AAoB& Graph, const AAoB& DynGraph, size_t vertices, const char* caller) {
  if (Graph.Size() < vertices + 1 || DynGraph.Size() != Graph.Size())
    T_GRAPHE::Error(std::string(caller) + ": graphes de tailles incompatibles");
}

bool Meter::More() { return baton != nullptr && baton->Yield(); }

namespace {

std::atomic<ThreadMaker> thread_maker{nullptr};

}  // namespace

void SetThreadMaker(ThreadMaker maker) { thread_maker = maker; }

bool Baton::Start(std::function<void()> work) {
  auto body = [this, work = std::move(work)] {
    bool run = false;
    {
      std::unique_lock lock(mutex_);
      turn_.wait(lock, [&] { return worker_turn_; });
      run = !stop_;
    }
    if (run) {
      try {
        work();
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    worker_turn_ = false;
    turn_.notify_all();
  };
  try {
    const ThreadMaker maker = thread_maker;
    worker_ = maker != nullptr ? maker(std::move(body)) : std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Baton::Grant(Meter& meter, uint64_t budget) {
  std::unique_lock lock(mutex_);
  if (ended_) return true;
  meter.budget = budget;
  worker_turn_ = true;
  turn_.notify_all();
  turn_.wait(lock, [&] { return !worker_turn_; });
  return ended_;
}

bool Baton::Yield() {
  std::unique_lock lock(mutex_);
  if (stop_) return false;
  worker_turn_ = false;
  turn_.notify_all();
  turn_.wait(lock, [&] { return worker_turn_; });
  return !stop_;
}

void Baton::Stop() {
  if (worker_.joinable()) {
    {
      std::unique_lock lock(mutex_);
      stop_ = true;
      if (!ended_) {
        worker_turn_ = true;
        turn_.notify_all();
        turn_.wait(lock, [&] { return ended_; });
      }
    }
    worker_.join();
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

Baton::~Baton() {
  try {
    Stop();
  } catch (...) {
    // Reached only while the caller is already leaving with a failure of its
    // own.
  }
}

bool StartSearch(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                 NODE& MaxSizeClique, uint64_t& Nodes, const char* caller) {
  CheckGraphs(Graph, DynGraph, SizeGraph, caller);
  if (MaxClique.size() < static_cast<size_t>(SizeGraph) + 1) MaxClique.resize(SizeGraph + 1, 0);
  MaxSizeClique = 1;
  Nodes = 0;
  // An accepted clique needs a dynamic edge, and every dynamic edge is itself a
  // compatible pair that the search would meet: without one the answer is 1.
  return HasEdge(DynGraph, SizeGraph);
}

// The search in vertex order reads rows of the whole graph at every step;
// once the matrix no longer fits the processor's caches those come from
// memory, and a word takes up to twice as long, as measured (the two-step
// search mostly reads copies of small subgraphs).
uint64_t OrderedWordsPerUnit(const AAoB& graph) {
  const uint64_t bytes = graph.Size() == 0 ? 0 : graph.Size() * graph[0].WordCount() * 8;
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (bytes > 24 * kMiB) return kWordsPerUnit / 2;
  if (bytes > 8 * kMiB) return kWordsPerUnit * 2 / 3;
  return kWordsPerUnit;
}

}  // namespace mcs_detail

using namespace mcs_detail;

bool SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget, NODE& MaxSizeClique, uint64_t& Nodes) {
  return SearchClique(Graph, DynGraph, SizeGraph, MaxClique, Budget, MaxSizeClique, Nodes,
                      TCliqueSearchOptions{});
}

bool SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget, NODE& MaxSizeClique, uint64_t& Nodes,
                  const TCliqueSearchOptions& Options) {
  if (!StartSearch(Graph, DynGraph, SizeGraph, MaxClique, MaxSizeClique, Nodes, "SearchClique"))
    return true;
  std::unique_ptr<AtomGroups> groups;
  if (Options.Index1 != nullptr && Options.Index2 != nullptr)
    groups = AtomGroups::Make(Graph, SizeGraph, *Options.Index1, *Options.Index2);
  // No clique holds two vertices of one atom, so none is larger than the
  // fewer of the atoms either side has in the graph: a search that meets a
  // clique of that size has its answer.
  const NODE most = groups != nullptr ? groups->most : 0;
  // The search in vertex order decides the answer. Either way may be the one
  // that reaches it within the budget, so the two take turns on shares that
  // double, each going on where its last turn stopped: the search in vertex
  // order by keeping its place, the two-step search on a thread of its own
  // that waits while the other runs.
  TVertexList ordered_clique(MaxClique.size(), 0);
  NODE ordered_size = 1;
  uint64_t ordered_used = 0;
  OrderedSearch ordered(Graph, DynGraph, SizeGraph, ordered_clique, ordered_size, ordered_used,
                        OrderedWordsPerUnit(Graph));
  if (most != 0) ordered.StopAt(most);
  TwoStepSearch two_step(Graph, DynGraph, SizeGraph, groups.get(), MaxClique.size());
  TVertexList two_step_clique(MaxClique.size(), 0);
  NODE two_step_size = 1;
  uint64_t two_step_used = 0;
  bool two_step_complete = false;
  Meter two_step_meter{0, two_step_used, kTwoStepWorkPerUnit};
  // Without a thread of its own the two-step search runs in this one, again
  // from the start on each share: the shares double, so it still gets about
  // half of what it would.
  bool in_caller = !Options.Guard;
  // Last, so that a worker still running is ended before what it uses goes.
  Baton baton;
  // A first share that is a fixed count, not a fraction, so that a budget
  // equal to the units a search used takes the same way again.
  uint64_t share = !Options.Guard    ? 0
                   : Options.TwoStep ? std::min(kCliqueGuardNodes, Budget)
                                     : Budget;
  auto left = [&] { return Budget - ordered_used - two_step_used; };
  auto answer = [&](const TVertexList& clique, NODE size) {
    MaxSizeClique = size;
    if (size >= 2) std::copy(clique.begin() + 1, clique.begin() + size + 1, MaxClique.begin() + 1);
    Nodes = ordered_used + two_step_used;
  };
  while (true) {
    const bool last = share >= left();
    if (share > 0 && ordered.Resume(ordered_used + std::min(share, left()))) {
      answer(ordered_clique, ordered_size);
      return true;
    }
    if (Options.TwoStep && left() > 0) {
      bool ended = false;
      if (!in_caller && !baton.Started()) {
        two_step_meter.baton = &baton;
        in_caller = !baton.Start([&] {
          two_step_complete = two_step.Run(two_step_meter, two_step_clique, two_step_size, most);
        });
        if (in_caller) two_step_meter.baton = nullptr;
      }
      if (in_caller) {
        // Without the first way, the second has the whole budget at once.
        two_step_meter.budget = two_step_used + (Options.Guard ? std::min(share, left()) : Budget);
        two_step_meter.carry = 0;
        two_step_complete = two_step.Run(two_step_meter, two_step_clique, two_step_size, most);
        ended = two_step_complete || !Options.Guard;
      } else {
        ended = baton.Grant(two_step_meter, two_step_used + std::min(share, left()));
      }
      if (ended) {
        baton.Stop();
        if (two_step_complete) {
          answer(two_step_clique, two_step_size);
          return true;
        }
        break;
      }
      // A size the two-step search has proven bounds the other way's too: its
      // best clique of that size is the answer.
      if (two_step.Proven() != 0 && share > 0) {
        ordered.StopAt(two_step.Proven());
        if (ordered.Done()) {
          answer(ordered_clique, ordered_size);
          return true;
        }
      }
    }
    if (last || !Options.Guard || left() == 0) break;
    share = std::min(2 * share, Budget);
  }
  baton.Stop();
  Nodes = ordered_used + two_step_used;
  // Not completed: the larger of the cliques the two ways met.
  std::vector<NODE> best = two_step.Best();
  if (ordered_size >= 2 && static_cast<size_t>(ordered_size) >= best.size())
    best.assign(ordered_clique.begin() + 1, ordered_clique.begin() + ordered_size + 1);
  MaxSizeClique = static_cast<NODE>(std::max<size_t>(best.size(), 1));
  std::copy(best.begin(), best.end(), MaxClique.begin() + 1);
  return false;
}

NODE SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget) {
  NODE size = 1;
  uint64_t nodes = 0;
  if (!SearchClique(Graph, DynGraph, SizeGraph, MaxClique, Budget, size, nodes))
    BudgetExhausted(Budget);
  return size;
}

}  // namespace suite
