// Figures of the colouring methods: the exact search on G(50, 0.5), the
// greedy methods on a graph at the store's capacity, and the improvement
// methods on G(100, 0.5).
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "bench_support.h"
#include "colouring_graphs.h"
#include "graphstore.h"

using namespace suite;

int main() {
  std::printf("Backtrack on G(50, 0.5) (std::mt19937 seeds 1..3, no tree-node bound):\n");
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    // Lire_M counts two arcs per edge, hence the halving when printed.
    auto g = moltest::Undirected(50, moltest::RandomEdges(50, 0.5, seed));
    TNODEINFO colour{};
    NODE nc = 0;
    int32_t ndown = 0;
    // MAXDOWN is the largest int32_t, so the search runs to the end. Only the Backtrack call is
    // timed.
    const double s = bench::Seconds(
        [&] { g->Backtrack(std::numeric_limits<int32_t>::max(), colour, nc, ndown); });
    std::printf("  seed %u: %u edges, %u colours, NDOWN %d, %.3f s\n", seed, g->Lire_M() / 2, nc,
                ndown, s);
  }
  std::printf(
      "  The search grows steeply with the order: beyond about 50 nodes of this density\n"
      "  it may need billions of tree nodes, and MAXDOWN is the caller's bound.\n");

  // About 99 000 arcs on 999 nodes, within the store's 99 900.
  auto big = moltest::Undirected(999, moltest::RandomEdges(999, 0.0993, 7));
  // 999 nodes give 498 501 pairs; at 0.0993 that is about 49 500 edges, or about 99 000 arcs.
  std::printf("Greedy methods on %u nodes, %u arcs:\n", big->GraphOrder(), big->Lire_M());
  struct Greedy {
    const char* name;
    // A pointer to a const member lets one loop run each method on the same graph, each with a
    // fresh colour array.
    void (T_GRAPHE_LISTE::*run)(TNODEINFO&, NODE&) const;
  };
  for (const Greedy& m :
       {Greedy{"DSatur", &T_GRAPHE_LISTE::DSatur}, Greedy{"SLS", &T_GRAPHE_LISTE::SLS},
        Greedy{"LFS", &T_GRAPHE_LISTE::LFS}}) {
    TNODEINFO colour{};
    NODE nc = 0;
    const double s = bench::Seconds([&] { ((*big).*m.run)(colour, nc); });
    std::printf("  %-7s %u colours, %.3f s\n", m.name, nc, s);
  }

  auto g100 = moltest::Undirected(100, moltest::RandomEdges(100, 0.5, 1));
  std::printf("Improvement on G(100, 0.5), %u edges:\n", g100->Lire_M() / 2);
  {
    TNODEINFO colour{};
    NODE nc = 0, start = 0;
    // DSatur's colouring is the starting point TabuCol improves, and its colour count goes to
    // `start`. Only TabuCol is timed.
    g100->DSatur(colour, start);
    int32_t niter = 0;
    const double s = bench::Seconds([&] { g100->TabuCol(7, 10000, colour, nc, niter); });
    std::printf("  TabuCol (NT 7, NITMAX 10000): DSatur %u -> %u colours, %.3f s\n", start, nc, s);
  }
  {
    TNODEINFO colour{};
    NODE nc = 0, start = 0;
    // LFS likewise gives Local its starting colouring.
    g100->LFS(colour, start);
    const double s = bench::Seconds([&] { g100->Local(colour, nc); });
    std::printf("  Local: LFS %u -> %u colours, %.3f s\n", start, nc, s);
  }
  // CPU and peak memory cover the whole run, not only the last method.
  std::printf("CPU %.2f s, peak memory %.1f MiB\n", bench::CpuSeconds(), bench::PeakMiB());
  return 0;
}
