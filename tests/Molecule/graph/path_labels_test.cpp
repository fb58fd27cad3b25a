// Path labels are 32-bit: a label that would pass that range is never stored
// wrapped. Within the files' cost range only a negative circuit takes labels
// there, and it is reported; beyond that range the total is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphtest_support.h"
#include "paths_support.h"

using namespace suite;
using namespace pathtest;
using V = std::vector<int64_t>;

namespace {

std::string Msg(const std::string& text) { return "Unite: U_GRAPHES, Message : " + text; }

std::string CircuitText(const char* method, NODE s) {
  return Msg(std::string(method) +
             ": circuit de cout negatif atteint depuis s=" + T_GRAPHE::EdInt(s));
}

constexpr int32_t kHuge = 2'000'000'000;

// A single-source routine run to the end from node 1; what it raises, as text.
struct Routine {
  const char* name;
  std::function<void(const T_GRAPHE_LISTE&, TARCCOST&, NODE, TNODECOST&, TNODEINFO&)> run;
};

// Every routine that stores a label or a total of path costs. Floyd gives its
// row of the source; the k-shortest-path routines their first row's cost.
std::vector<Routine> LabelRoutines() {
  auto floyd = [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO& p) {
    auto fv = std::make_unique<COSTMATRIX>();
    auto fp = std::make_unique<NODEMATRIX>();
    bool neg = true;
    g.Floyd(w, *fv, *fp, neg);
    if (neg) T_GRAPHE::Error("NEGCIRC");
    for (NODE x = 1; x <= g.GraphOrder(); ++x) {
      v[x] = (*fv)[s][x];
      p[x] = (*fp)[s][x];
    }
  };
  auto bellman = [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO& p) {
    bool neg = true;
    g.Bellman(w, s, v, p, neg);
    if (neg) T_GRAPHE::Error("NEGCIRC");
  };
  // The cost of the cheapest path to the last node, in v[1] (p untouched).
  auto k_paths = [](int which) {
    return [which](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO&) {
      auto pm = std::make_unique<NODEMATRIX>();
      TNODEINFO last{};
      TNODECOST pmv{};
      NODE rows = 0;
      const NODE t = g.GraphOrder();
      constexpr int32_t kAny = std::numeric_limits<int32_t>::max();
      switch (which) {
        case 0:
          rows = g.Yen(w, s, t, 1, kAny, *pm, last, pmv);
          break;
        case 1:
          g.YenEq(w, s, t, kAny, *pm, last, pmv, rows);
          break;
        case 2:
          rows = g.YenP(&w, s, t, 1, kAny, *pm, last, pmv);
          break;
        default:
          g.YenEqP(&w, s, t, kAny, *pm, last, pmv, rows);
          break;
      }
      v.fill(MAXCOST);
      if (rows > 0) v[1] = pmv[1];
    };
  };
  return {
      {"Bellman", bellman},
      {"Esopo", [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v,
                   TNODEINFO& p) { g.Esopo(w, s, v, p); }},
      {"Fifo", [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v,
                  TNODEINFO& p) { g.Fifo(w, s, v, p); }},
      {"DijHeap",
       [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO& p) {
         g.DijHeap(w, s, 0, v, p, std::numeric_limits<int32_t>::max());
       }},
      {"DijHeapFrom", [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v,
                         TNODEINFO& p) { g.DijHeapFrom(w, s, v, p); }},
      {"Dijkstra", [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v,
                      TNODEINFO& p) { g.Dijkstra(w, s, 0, v, p); }},
      {"Bucket", [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v,
                    TNODEINFO& p) { g.Bucket(w, s, 0, v, p); }},
      {"Floyd", floyd},
      {"Schedule", [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v,
                      TNODEINFO& p) { g.Schedule(w, s, g.GraphOrder(), v, p); }},
      {"DijHeapK",
       [](const T_GRAPHE_LISTE& g, TARCCOST& w, NODE s, TNODECOST& v, TNODEINFO& p) {
         TNODEINFO len{};
         auto path = std::make_unique<NODEMATRIX>();
         NODE npath = 0;
         g.DijHeapK(&w, s, v, p, len, *path, npath);
       }},
      {"Yen", k_paths(0)},
      {"YenEq", k_paths(1)},
      {"YenP", k_paths(2)},
      {"YenEqP", k_paths(3)},
  };
}

}  // namespace

// A circuit 1 -> 2 -> ... -> n -> 1 of COST per arc, reached from the last
// node of the store by an arc of cost 0. Each lap lowers the labels by up to
// n * 32767, so they pass -2^31 long before a label has changed NX+NY times.
TEST(PathLabels, NegativeCircuitsAreReportedBeforeTheLabelsWrap) {
  struct Case {
    NODE circuit;
    int32_t cost;
    NODE order;
  };
  const Case cases[] = {
      {998, -32767, 999}, {998, -2200, 999},  {260, -32767, 261},
      {300, -32767, 301}, {600, -32767, 601}, {260, -32767, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.circuit) + " nodes at " + std::to_string(c.cost) + " in " +
                 std::to_string(c.order));
    std::vector<Arc> arcs;
    for (NODE x = 1; x <= c.circuit; ++x)
      arcs.push_back({x, static_cast<NODE>(x % c.circuit + 1), c.cost});
    arcs.push_back({c.order, 1, 0});
    auto w = std::make_unique<TARCCOST>();
    auto g = Build(c.order, arcs, w.get());
    TNODECOST v;
    TNODEINFO p;
    const NODE s = c.order;
    EXPECT_EQ(moltest::FailureText([&] { g->Esopo(*w, s, v, p); }), CircuitText("Esopo", s));
    EXPECT_EQ(moltest::FailureText([&] { g->Fifo(*w, s, v, p); }), CircuitText("Fifo", s));
    EXPECT_EQ(moltest::FailureText([&] { g->DijHeap(*w, s, 0, v, p, MAXCOST); }),
              CircuitText("DijHeap", s));
    // Bellman reports the circuit and keeps no label that wrapped.
    bool neg = false;
    Junk(v);
    g->Bellman(*w, s, v, p, neg);
    EXPECT_TRUE(neg);
    int wrapped = 0;
    for (NODE x = 1; x <= c.order; ++x) wrapped += v[x] > MAXCOST;
    EXPECT_EQ(wrapped, 0);
  }
}

// Costs set beyond the files' range: a label or total that does not fit 32
// bits is refused with the routine's "total hors limites", never stored
// wrapped; one that fits is kept, however low. Each routine runs from node 1
// (the k-shortest-path routines to the last node, giving their first row's
// cost as label 1).
TEST(PathLabels, TotalsBeyondThirtyTwoBitsAreRefused) {
  moltest::RecordingConsole console;  // Yen's notes on arcs without a reverse
  struct Expect {
    const char* routine;
    std::string outcome;  // the failure text, or "(no error)"
    V v;                  // the labels when no error
  };
  const int64_t inf = MAXCOST;
  const std::string no = "(no error)";
  struct Case {
    const char* what;
    NODE n;
    std::vector<Arc> arcs;
    std::vector<Expect> expect;  // a routine not named: no error, labels `fallback`
    V fallback;
  };
  // The chain 1 -> 2 -> ... -> n at -2e9 per arc: the labels from node 3 on
  // would pass -2^31.
  const auto negativeChain = [&](const char* what, NODE n) {
    std::vector<Arc> arcs;
    for (NODE x = 1; x < n; ++x) arcs.push_back({x, static_cast<NODE>(x + 1), -kHuge});
    V schedule(n, -inf);
    schedule[0] = 0;
    return Case{what,
                n,
                arcs,
                {{"Bellman", Msg("Bellman: total hors limites"), {}},
                 {"Esopo", Msg("Esopo: total hors limites"), {}},
                 {"Fifo", Msg("Fifo: total hors limites"), {}},
                 {"DijHeap", Msg("DijHeap: total hors limites"), {}},
                 {"DijHeapFrom", Msg("DijHeap: total hors limites"), {}},
                 {"Dijkstra", Msg("Dijkstra: total hors limites"), {}},
                 {"Floyd", Msg("Floyd: total hors limites"), {}},
                 // Its labels start at -MAXCOST, which bounds them from below.
                 {"Schedule", no, schedule},
                 {"Bucket", Msg("Bucket: cout -2000000000 de l'arc 1 hors de 0..1023"), {}},
                 {"DijHeapK", Msg("DijHeapK: cout -2000000000 de l'arc 1 non positif"), {}},
                 {"Yen", Msg("DijHeap: total hors limites"), {}},
                 {"YenEq", Msg("DijHeap: total hors limites"), {}},
                 {"YenP", Msg("DijHeap: total hors limites"), {}},
                 {"YenEqP", Msg("DijHeap: total hors limites"), {}}},
                {}};
  };
  // The longest path 1 -> 2 -> 3 of TOTAL, 2e9 on its first arc: the
  // shortest-path labels stop there (MAXCOST bounds them); Schedule gives
  // `schedule` (labels or the failure).
  const auto longestPath = [&](const char* what, int64_t total, const std::string& schedule) {
    const V labels{0, kHuge, total};
    return Case{what,
                3,
                {{1, 2, kHuge}, {2, 3, static_cast<int32_t>(total - kHuge)}},
                {{"Floyd", no, {0, kHuge, inf}},
                 {"Schedule", schedule, schedule == no ? labels : V{}},
                 {"Bucket", Msg("Bucket: cout 2000000000 de l'arc 1 hors de 0..1023"), {}},
                 {"Yen", no, {inf, inf, inf}},
                 {"YenEq", no, {inf, inf, inf}},
                 {"YenP", no, {inf, inf, inf}},
                 {"YenEqP", no, {inf, inf, inf}}},
                {0, inf, inf}};
  };
  const int64_t top = std::numeric_limits<int32_t>::max();
  const std::vector<Case> cases = {
      // Labels start at MAXCOST: an arc costing more reaches nothing.
      {"a chain of +2e9",
       4,
       {{1, 2, kHuge}, {2, 3, kHuge}, {3, 4, kHuge}},
       {{"Floyd", no, {0, kHuge, inf, inf}},
        {"Schedule", Msg("Schedule: total hors limites"), {}},
        {"Bucket", Msg("Bucket: cout 2000000000 de l'arc 1 hors de 0..1023"), {}},
        {"Yen", no, {inf, inf, inf, inf}},
        {"YenEq", no, {inf, inf, inf, inf}},
        {"YenP", no, {inf, inf, inf, inf}},
        {"YenEqP", no, {inf, inf, inf, inf}}},
       {0, inf, inf, inf}},
      negativeChain("a chain of -2e9", 4),
      {"labels far below the range that still fit",
       4,
       {{1, 2, -kHuge}, {2, 3, kHuge}, {3, 4, -kHuge}},
       {// An arc of MAXCOST or more ends Floyd's walks; Schedule's labels stay
        // at or above -MAXCOST.
        {"Floyd", no, {0, -kHuge, inf, inf}},
        {"Schedule", no, {0, -inf, kHuge - inf, -inf}},
        {"Bucket", Msg("Bucket: cout -2000000000 de l'arc 1 hors de 0..1023"), {}},
        {"DijHeapK", Msg("DijHeapK: cout -2000000000 de l'arc 1 non positif"), {}},
        {"Yen", no, {-kHuge, inf, inf, inf}},
        {"YenEq", no, {-kHuge, inf, inf, inf}},
        {"YenP", no, {-kHuge, inf, inf, inf}},
        {"YenEqP", no, {-kHuge, inf, inf, inf}}},
       {0, -kHuge, 0, -kHuge}},
      // Row 2 of Floyd's matrix has its least entry in its last column; a
      // check that stopped short of it would store 1 -> 2 -> 3 wrapped, as
      // 294967296.
      negativeChain("a chain of -2e9 whose walk ends in the last column", 3),
      // A circuit 2 -> 3 -> 2 of -4e9: its labels leave 32 bits on the first
      // lap, and the predecessor chain that comes back to node 2 tells the
      // circuit from a long path.
      {"a negative circuit beyond the range",
       3,
       {{1, 2, 1}, {2, 3, -kHuge}, {3, 2, -kHuge}},
       {{"Bellman", Msg("NEGCIRC"), {}},
        {"Esopo", CircuitText("Esopo", 1), {}},
        {"Fifo", CircuitText("Fifo", 1), {}},
        {"DijHeap", CircuitText("DijHeap", 1), {}},
        {"DijHeapFrom", CircuitText("DijHeap", 1), {}},
        {"Dijkstra", Msg("Dijkstra: total hors limites"), {}},
        {"Floyd", Msg("NEGCIRC"), {}},
        {"Schedule", Msg("Schedule: le graphe contient un circuit"), {}},
        {"Bucket", Msg("Bucket: cout -2000000000 de l'arc 2 hors de 0..1023"), {}},
        {"DijHeapK", Msg("DijHeapK: cout -2000000000 de l'arc 2 non positif"), {}},
        {"Yen", CircuitText("DijHeap", 1), {}},
        {"YenEq", CircuitText("DijHeap", 1), {}},
        {"YenP", CircuitText("DijHeap", 1), {}},
        {"YenEqP", CircuitText("DijHeap", 1), {}}},
       {}},
      // The longest path's total at the top of 32 bits is kept; one more is
      // refused.
      longestPath("a longest path of 2^31 - 1", top, no),
      longestPath("a longest path of 2^31", top + 1, Msg("Schedule: total hors limites")),
      // Yen prices a root path by the first of parallel arcs: the third spur
      // gives 1, 2, 3, 4, 5 the total 4e9 + 2, which wrapped to a cost below
      // the first row's.
      {"a candidate path beyond the range",
       5,
       {{1, 2, kHuge}, {1, 2, 1}, {2, 3, kHuge}, {2, 3, 1}, {3, 5, 1}, {3, 4, 1}, {4, 5, 1}},
       {{"Schedule", Msg("Schedule: total hors limites"), {}},
        {"Bucket", Msg("Bucket: cout 2000000000 de l'arc 1 hors de 0..1023"), {}},
        {"Yen", Msg("Yen: total hors limites"), {}},
        {"YenEq", Msg("YenEq: total hors limites"), {}},
        {"YenP", Msg("Yen: total hors limites"), {}},
        {"YenEqP", Msg("YenEq: total hors limites"), {}}},
       {0, 1, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = std::make_unique<TARCCOST>();
    auto g = Build(c.n, c.arcs, w.get());
    for (const Routine& r : LabelRoutines()) {
      SCOPED_TRACE(r.name);
      std::string outcome = no;
      V v = c.fallback;
      for (const Expect& e : c.expect)
        if (std::string(e.routine) == r.name) {
          outcome = e.outcome;
          v = e.v;
        }
      TNODECOST labels;
      TNODEINFO p;
      Junk(labels);
      Junk(p);
      const std::string got = moltest::FailureText([&] { r.run(*g, *w, 1, labels, p); });
      EXPECT_EQ(got, outcome);
      if (got == no && outcome == no) {
        EXPECT_EQ(Head(labels, c.n), v);
      }
    }
  }
}
