// The graph library's bulk operations at full capacity (999 nodes, up to
// 99 900 arcs): pair hashing, the undirected closure and its test, induced
// subgraphs, reading a graph file and the random generators.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "bench_support.h"
#include "graphcontainers.h"
#include "graphstore.h"

using bench::Seconds;
using namespace suite;

namespace {

// Best of `reps` wall times of f, in milliseconds; `prepare` runs untimed
// before each. The processor time of that best run goes to `cpu_ms`, to judge
// the wall time on a machine that other work shares.
double cpu_ms = 0;
template <typename Prepare, typename F>
double BestMs(int reps, Prepare prepare, F f) {
  // Starting far above any real time makes the first run always count as the best.
  double best = 1e300;
  for (int r = 0; r < reps; ++r) {
    // Runs before the processor reading and outside Seconds, so its work enters neither the wall
    // nor the processor figure.
    prepare();
    const double cpu0 = bench::CpuSeconds();
    const double wall = Seconds([&] { f(); });
    // Only a strictly faster run replaces the best, so on a tie the earlier run and its processor
    // time stay.
    if (wall < best) {
      best = wall;
      // Set only together with a new best, so cpu_ms always belongs to the wall time returned;
      // with reps 0 it keeps the previous call's value.
      cpu_ms = (bench::CpuSeconds() - cpu0) * 1e3;
    }
  }
  return best * 1e3;
}

// 49 950 distinct one-way arcs x -> y, x < y, over 999 nodes.
void OneWayGraph(T_GRAPHE_LISTE& g) {
  // The fixed seed gives the same pairs on every call, so each repetition closes an identical
  // graph.
  std::mt19937 gen(3);
  std::set<std::pair<int, int>> pairs;
  // Half of the 99 900 arcs, so one reverse arc per pair brings the closure to 99 900.
  while (pairs.size() < 49950) {
    int x = 1 + static_cast<int>(gen() % 999), y = 1 + static_cast<int>(gen() % 999);
    if (x == y) continue;
    // Ordering each pair makes (7, 3) and (3, 7) one set entry, so no arc and its reverse are both
    // drawn.
    if (x > y) std::swap(x, y);
    pairs.emplace(x, y);
  }
  // The set is ordered by tail, then head, so one pass over nodes 1..999 writes a forward star
  // with arcs numbered from 1. For example, a node 1 with three heads gets HEAD 1 and arcs 1..3,
  // and node 2 starts at 4. A node without arcs gets the HEAD of the next one, an empty range.
  g.Ecrire_NX(999);
  g.Ecrire_SIMPLE(false);
  ARCNUM k = 0;
  auto it = pairs.begin();
  for (int x = 1; x <= 999; ++x) {
    g.Ecrire_HEAD(static_cast<NODE>(x), k + 1);
    for (; it != pairs.end() && it->first == x; ++it)
      g.Ecrire_SUCC(++k, static_cast<NODE>(it->second));
  }
  // The entry after the last node closes node 999's range at M + 1.
  g.Ecrire_HEAD(1000, k + 1);
  g.Ecrire_M(k);
}

}  // namespace

int main() {
  std::printf("graph library at capacity (999 nodes)\n");

  // Hash: the cached factors against seeding a generator per call.
  unsigned long long sink = 0;
  // For i below 99 900, i % 999 and i / 999 give tails 1..999 and heads 1..100. For example, i =
  // 1000 hashes the pair (2, 2).
  const double cached = BestMs(
      5, [] {},
      [&] {
        for (int i = 0; i < MAXARCNUM; ++i)
          sink += T_HashTable::Hash(static_cast<NODE>(1 + i % 999), static_cast<NODE>(1 + i / 999));
      });
  const double seeded = BestMs(
      3, [] {},
      [&] {
        for (int i = 0; i < MAXARCNUM; ++i) {
          std::mt19937 gen(static_cast<uint32_t>(1 + i % 999));
          // Multiplying the 32-bit draw by MAXARCNUM and shifting right by 32 maps it onto
          // 0..MAXARCNUM-1 without a division. A draw of 2^31 gives MAXARCNUM / 2.
          const uint64_t r = (static_cast<uint64_t>(gen()) * MAXARCNUM) >> 32;
          sink += (static_cast<uint64_t>(1 + i / 999) * r) % MAXARCNUM;
        }
      });
  std::printf("  Hash x 99 900:                 %8.2f ms cached  (%.1f ms seeding per call)\n",
              cached, seeded);

  auto g = std::make_unique<T_GRAPHE_LISTE>();
  auto w = std::make_unique<TARCCOST>();
  // MakeGraphSimple changes g and w in place, so prepare rebuilds the one-way graph and resets
  // every cost to 1 before each run. Without this, later runs would start from an already closed
  // graph.
  const double simple = BestMs(
      5,
      [&] {
        OneWayGraph(*g);
        w->fill(1);
      },
      [&] { g->MakeGraphSimple(w.get(), nullptr, nullptr); });
  std::printf("  MakeGraphSimple 49 950 -> %u arcs: %6.2f ms (goal 30; cpu %.2f)\n", g->Lire_M(),
              simple, cpu_ms);
  bool is_simple = false;
  // No prepare: it tests the graph that the last closure left in g.
  const double test = BestMs(
      5, [] {}, [&] { is_simple = g->GraphIsSimple(w.get(), nullptr, nullptr); });
  std::printf("  GraphIsSimple %u arcs (%s):   %6.2f ms (goal 20; cpu %.2f)\n", g->Lire_M(),
              is_simple ? "true" : "false", test, cpu_ms);

  TNODEINFO list{};
  // The list is 1-based, with entry 0 unused, and holds the 500 odd nodes 1, 3, …, 999.
  for (int i = 1; i <= 500; ++i) list[i] = static_cast<NODE>(2 * i - 1);
  auto ws = std::make_unique<TARCCOST>();
  ARCNUM kept = 0;
  const double sub = BestMs(
      5, [] {},
      [&] {
        kept =
            g->SubGraph(list, 500, w.get(), nullptr, nullptr, ws.get(), nullptr, nullptr)->Lire_M();
      });
  std::printf("  SubGraph 500 nodes (%u arcs):  %6.2f ms (goal 5; cpu %.2f)\n", kept, sub, cpu_ms);

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_graph_" + std::to_string(::getpid()) + ".gra"))
                               .string();
  {
    std::ofstream out(path);
    g->WriteGraph(out, w.get(), nullptr, nullptr, nullptr, "bench", 255, 0);
  }
  auto back = std::make_unique<T_GRAPHE_LISTE>();
  const double read = BestMs(
      5, [] {}, [&] { back->ReadGraph(path, ws.get(), nullptr, nullptr); });
  std::printf("  ReadGraph %u arcs, %.1f MB:    %6.2f ms (goal 100; cpu %.2f)\n", back->Lire_M(),
              std::filesystem::file_size(path) / 1e6, read, cpu_ms);
  std::filesystem::remove(path);

  // This replaces the closed graph in g with a random one. The arc count is printed after the last
  // run.
  const double rand_graph = BestMs(
      5, [] {},
      [&] { g->RandGraph(999, 0, false, true, false, w.get(), -100, 100, 0.09, 7, false); });
  std::printf("  RandGraph dense (%u arcs):   %6.2f ms (goal 30; cpu %.2f)\n", g->Lire_M(),
              rand_graph, cpu_ms);
  auto m = std::make_unique<T_GRAPHE_MATRICIEL>();
  const double rand_matrix = BestMs(
      5, [] {}, [&] { m->RandMatrix(999, 0, false, true, false, -100, 100, 1000, 0.5, 7, false); });
  std::printf("  RandMatrix 999 x 999 (%u arcs): %6.2f ms (goal 30; cpu %.2f)\n", m->MatrixArcs(),
              rand_matrix, cpu_ms);
  std::printf("  (checksum %llu)\n", sink % 1000);
}
