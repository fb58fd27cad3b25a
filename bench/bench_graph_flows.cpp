// Maximum flow by the three methods of the list store on a random network of
// 999 nodes and about 99 000 arcs (capacities 1 to 1000), and the directed
// postman tour of a strongly connected graph of 997 nodes and 20 000 arcs
// (the largest the tour takes: its flow network needs two nodes more). The
// same network with a tenth of its capacities at 2^30 times the refusal of a
// maximum flow beyond 32 bits.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "graphstore.h"

#include "bench_support.h"
#include "graph_builders.h"

using bench::Seconds;
using namespace suite;

int main() {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  auto C = std::make_unique<TARCCOST>();
  auto PHI = std::make_unique<TARCCOST>();
  g->RandGraph(999, 0, false, true, false, C.get(), 1, 1000, 99000.0 / (999.0 * 998.0), 1, false);
  std::printf("network: %d nodes, %u arcs\n", g->GraphOrder(), g->Lire_M());
  using Method = void (T_GRAPHE_LISTE::*)(const TARCCOST&, NODE, NODE, int32_t&, TARCCOST&) const;
  const struct {
    const char* name;
    Method method;
  } methods[] = {{"Fulkerson", &T_GRAPHE_LISTE::Fulkerson},
                 {"Scaling", &T_GRAPHE_LISTE::Scaling},
                 {"Ahuja", &T_GRAPHE_LISTE::Ahuja}};
  for (const auto& m : methods) {
    int32_t F = 0;
    const double s = Seconds([&] { ((*g).*m.method)(*C, 1, 999, F, *PHI); });
    g->CheckFlow(*C, 1, 999, F, *PHI);
    std::printf("%-10s F = %d  %.3f s (goal < 2 s)\n", m.name, F, s);
  }
  // A tenth of the capacities at 2^30: the maximum flow leaves the 32-bit
  // range, and each method refuses it as soon as its running total does.
  auto big = std::make_unique<TARCCOST>(*C);
  for (ARCNUM k = 10; k <= g->Lire_M(); k += 10) (*big)[k] = 1 << 30;
  for (const auto& m : methods) {
    int32_t F = 0;
    std::string text = "(no error)";
    const double s = Seconds([&] {
      try {
        ((*g).*m.method)(*big, 1, 999, F, *PHI);
      } catch (const Failure& e) {
        text = e.what();
      }
    });
    std::printf("%-10s 2^30 capacities: %s  %.3f s\n", m.name, text.c_str(), s);
  }

  // A ring through every node makes the graph strongly connected; the other
  // arcs are drawn at random.
  const NODE n = MAXNODE - 2;
  const ARCNUM arcs = 20000;
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> node(1, n), cost(1, 100);
  std::vector<std::vector<NODE>> heads(n + 1);
  for (NODE x = 1; x <= n; ++x) heads[x].push_back(static_cast<NODE>(x % n + 1));
  for (ARCNUM k = n; k < arcs; ++k) {
    const NODE x = static_cast<NODE>(node(gen));
    NODE y = static_cast<NODE>(node(gen));
    if (y == x) y = static_cast<NODE>(x % n + 1);
    heads[x].push_back(y);
  }
  // Costs are drawn in arc order, after all the heads.
  std::vector<moltest::ArcSpec> list;
  for (NODE x = 1; x <= n; ++x)
    for (NODE y : heads[x]) list.push_back({x, y, cost(gen)});
  auto W = std::make_unique<TARCCOST>();
  auto tour = moltest::ForwardStar(n, 0, false, list, W.get());
  const ARCNUM k = tour->Lire_M();
  auto WALK = std::make_unique<TSUCC>();
  ARCNUM LAST = 0;
  int32_t K = 0;
  const double s = Seconds([&] { tour->Postman(*W, *WALK, LAST, K); });
  std::printf("Postman    %d nodes, %u arcs: K = %d, walk of %u nodes  %.3f s\n", n, k, K, LAST, s);
  std::printf("peak memory %.1f MiB, processor %.2f s\n", bench::PeakMiB(), bench::CpuSeconds());
  return 0;
}
