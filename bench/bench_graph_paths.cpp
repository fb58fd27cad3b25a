// Traversals, shortest paths and k shortest paths of the list store at full
// size: 999 nodes and 99 900 arcs, costs 1..100. Prints figures; times nothing
// against a limit.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "graph_builders.h"
#include "graphstore.h"

using namespace suite;

namespace {

constexpr NODE kNodes = 999;

using Arc = moltest::ArcSpec;  // a is the cost

// Arc costs go into w in the order of the forward star that ForwardStar builds.
std::unique_ptr<T_GRAPHE_LISTE> Build(const std::vector<Arc>& arcs, TARCCOST& w, bool simple) {
  return moltest::ForwardStar(kNodes, 0, simple, arcs, &w);
}

// Every node gets 100 distinct heads; the first is its successor on the ring
// 1 -> 2 -> ... -> 999 -> 1.
std::vector<Arc> Directed(std::mt19937& rng) {
  std::vector<Arc> arcs;
  std::uniform_int_distribution<int> node(1, kNodes), cost(1, 100);
  // Every node gets 100 arcs, ring included, so the graph has 999 × 100 = 99 900 arcs. The ring
  // makes every node reachable from node 1.
  for (NODE x = 1; x <= kNodes; ++x) {
    std::set<NODE> heads;
    const NODE ring = static_cast<NODE>(x % kNodes + 1);
    heads.insert(ring);
    arcs.push_back({x, ring, cost(rng)});
    while (heads.size() < 100) {
      const NODE y = static_cast<NODE>(node(rng));
      // insert's second is false for a head already drawn. A cost is drawn only for accepted
      // heads, so rejections shift the later costs.
      if (y == x || !heads.insert(y).second) continue;
      arcs.push_back({x, y, cost(rng)});
    }
  }
  return arcs;
}

// 49 950 distinct edges, as two arcs each.
std::vector<Arc> Undirected(std::mt19937& rng) {
  std::vector<Arc> arcs;
  std::set<std::pair<NODE, NODE>> edges;
  std::uniform_int_distribution<int> node(1, kNodes), cost(1, 100);
  // MAXARCNUM / 2 edges at two arcs each fills the store exactly.
  while (edges.size() < static_cast<size_t>(MAXARCNUM / 2)) {
    NODE x = static_cast<NODE>(node(rng)), y = static_cast<NODE>(node(rng));
    if (x == y) continue;
    if (x > y) std::swap(x, y);
    if (!edges.insert({x, y}).second) continue;
    // Both directions get one cost, so each edge costs the same both ways.
    const int32_t c = cost(rng);
    arcs.push_back({x, y, c});
    arcs.push_back({y, x, c});
  }
  return arcs;
}

// 99 900 distinct arcs from lower to higher nodes: an acyclic graph whose
// only source is node 1 and only sink node 999, as a schedule has them.
std::vector<Arc> Acyclic(std::mt19937& rng) {
  std::vector<Arc> arcs;
  std::set<std::pair<NODE, NODE>> seen;
  std::uniform_int_distribution<int> node(1, kNodes), cost(1, 100);
  // Arcs 1 -> x and x -> 999 for every inner node give each one a predecessor and a successor,
  // 1994 arcs. This leaves node 1 as the only source and node 999 as the only sink.
  for (NODE x = 2; x < kNodes; ++x) {
    for (auto [from, to] : {std::pair<NODE, NODE>{1, x}, std::pair<NODE, NODE>{x, kNodes}}) {
      seen.insert({from, to});
      arcs.push_back({from, to, cost(rng)});
    }
  }
  // Every arc rises from a lower to a higher node, so no circuit can form. The shared seen set
  // also rejects the arcs of the first loop.
  while (arcs.size() < static_cast<size_t>(MAXARCNUM)) {
    NODE x = static_cast<NODE>(node(rng)), y = static_cast<NODE>(node(rng));
    if (x == y) continue;
    if (x > y) std::swap(x, y);
    if (!seen.insert({x, y}).second) continue;
    arcs.push_back({x, y, cost(rng)});
  }
  return arcs;
}

// Best of `repeats` runs, in milliseconds.
double BestMs(int repeats, const std::function<void()>& f) {
  return 1000 * bench::BestSeconds(repeats, f);
}

// goal_ms 0: no goal.
void Print(const char* what, double ms, double goal_ms) {
  if (goal_ms > 0)
    std::printf("%-44s %10.3f ms   (goal < %g ms)\n", what, ms, goal_ms);
  else
    std::printf("%-44s %10.3f ms\n", what, ms);
}

}  // namespace

int main() {
  // One generator serves all three builders in turn, so changing their order changes all three
  // graphs.
  std::mt19937 rng(20);
  auto w = std::make_unique<TARCCOST>();
  auto g = Build(Directed(rng), *w, false);
  auto wu = std::make_unique<TARCCOST>();
  auto u = Build(Undirected(rng), *wu, true);
  auto wd = std::make_unique<TARCCOST>();
  auto dag = Build(Acyclic(rng), *wd, false);
  std::printf("graphs: %d nodes; directed %u arcs, undirected %u arcs, acyclic %u arcs\n", kNodes,
              g->Lire_M(), u->Lire_M(), dag->Lire_M());

  TNODECOST v;
  TNODEINFO p, a, b;
  NODE n = 0;
  bool flag = false;
  Print("DijHeap, full search", BestMs(20, [&] { g->DijHeap(*w, 1, 0, v, p, MAXCOST); }), 2);
  Print("Bucket, full search", BestMs(20, [&] { g->Bucket(*w, 1, 0, v, p); }), 2);
  Print("Dijkstra, full search", BestMs(10, [&] { g->Dijkstra(*w, 1, 0, v, p); }), 10);
  Print("Esopo", BestMs(10, [&] { g->Esopo(*w, 1, v, p); }), 0);
  Print("Fifo", BestMs(10, [&] { g->Fifo(*w, 1, v, p); }), 0);
  Print("Bellman, converging", BestMs(5, [&] { g->Bellman(*w, 1, v, p, flag); }), 0);
  // The ring closed by a cost that makes it a negative circuit: every pass changes labels.
  auto wneg = std::make_unique<TARCCOST>(*w);
  // The arcs of node 999 run from HEAD(999) to HEAD(1000) - 1, and the one back to node 1 closes
  // the ring. At -99 900, the other 998 ring arcs cost at most 99 800, so the ring totals at most
  // -100.
  for (ARCNUM k = g->Lire_HEAD(kNodes); k < g->Lire_HEAD(kNodes + 1); ++k)
    if (g->Lire_SUCC(k) == 1) (*wneg)[k] = -100 * kNodes;
  Print("Bellman, all 999 passes (negative circuit)", BestMs(3, [&] { g->Bellman(*wneg, 1, v, p, flag); }),
        500);
  // The flag written by the last Bellman run on the negative costs must be set.
  if (!flag) std::printf("  (unexpected: no negative circuit reported)\n");

  Print("BFS", BestMs(20, [&] { g->BFS(1, a, b); }), 2);
  Print("DFS", BestMs(20, [&] { g->DFS(1, a, b); }), 2);
  Print("AllSCC", BestMs(20, [&] { g->AllSCC(n, a); }), 2);
  Print("GetLayers (acyclic)", BestMs(20, [&] { dag->GetLayers(n, a, b); }), 2);
  auto fa = std::make_unique<TSUCC>();
  auto ch = std::make_unique<TSUCC>();
  ARCNUM last = 0;
  Print("BFSPath", BestMs(10, [&] { g->BFSPath(1, last, *fa, *ch, v); }), 10);
  // v is left from the last Schedule run, so v[kNodes] is the longest cost from node 1 to node
  // 999.
  Print("Schedule (acyclic)", BestMs(10, [&] { dag->Schedule(*wd, 1, kNodes, v, p); }), 0);
  std::printf("  critical path %d\n", v[kNodes]);

  auto pm = std::make_unique<NODEMATRIX>();
  TNODEINFO pmlast;
  TNODECOST pmv;
  NODE rows = 0;
  // Yen runs on the symmetric graph, up to 20 paths from node 1 to node 999. It returns the row
  // count, whose costs pmv[1]..pmv[rows] are printed below.
  Print("Yen, KMAX 20, undirected 49 950 edges", BestMs(3, [&] {
          rows = u->Yen(*wu, 1, kNodes, 20, MAXCOST - 1, *pm, pmlast, pmv);
        }),
        100);
  std::printf("  rows %d, costs %d .. %d\n", rows, pmv[1], pmv[rows]);
  NODE npath = 0;
  Print("DijHeapK", BestMs(5, [&] { g->DijHeapK(w.get(), 1, v, p, a, *pm, npath); }), 50);
  std::printf("  paths %d\n", npath);

  auto fv = std::make_unique<COSTMATRIX>();
  auto fp = std::make_unique<NODEMATRIX>();
  // The processor reading is taken before the single Floyd run, so the figure printed covers that
  // run alone.
  const double cpu0 = bench::CpuSeconds();
  Print("Floyd, one thread", BestMs(1, [&] { g->Floyd(*w, *fv, *fp, flag); }), 1500);
  std::printf("  processor %.3f s, peak memory %.1f MiB\n", bench::CpuSeconds() - cpu0, bench::PeakMiB());
  return 0;
}
