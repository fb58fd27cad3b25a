// Traversals, components and shortest paths of the list store against an
// independent graph library, on random graphs of fixed seeds.
#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/bellman_ford_shortest_paths.hpp>
#include <boost/graph/bipartite.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/floyd_warshall_shortest.hpp>
#include <boost/graph/strong_components.hpp>
#include <boost/graph/topological_sort.hpp>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "graphstore.h"

using namespace suite;

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, long>>;
using UGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
// A quarter of the largest long, so a label plus an arc cost cannot overflow. Labels treats
// anything from kInf / 2 up as unreached, so kInf becomes MAXCOST and 17 stays 17.
constexpr long kInf = std::numeric_limits<long>::max() / 4;

// Node x of the store is vertex x - 1.
Graph ToBoost(const T_GRAPHE_LISTE& g, const TARCCOST& w) {
  Graph b(g.GraphOrder());
  for (NODE x = 1; x <= g.GraphOrder(); ++x)
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k)
      boost::add_edge(x - 1, g.Lire_SUCC(k) - 1, long{w[k]}, b);
  return b;
}

// One edge per pair of opposite arcs.
UGraph ToBoostUndirected(const T_GRAPHE_LISTE& g) {
  UGraph b(g.GraphOrder());
  for (NODE x = 1; x <= g.GraphOrder(); ++x)
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1); ++k)
      if (x < g.Lire_SUCC(k)) boost::add_edge(x - 1, g.Lire_SUCC(k) - 1, b);
  return b;
}

struct Random {
  NODE n;
  double p;
  int32_t seed;
};

std::unique_ptr<T_GRAPHE_LISTE> Make(const Random& r, bool simple, bool layered, TARCCOST& w,
                                     int32_t cmin, int32_t cmax) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->RandGraph(r.n, 0, simple, true, layered, &w, cmin, cmax, r.p, r.seed, false);
  return g;
}

// Source s is in store numbering, so it becomes vertex s - 1. Unreached vertices keep kInf, and
// entry i belongs to node i + 1.
std::vector<long> BoostDijkstra(const Graph& b, NODE s) {
  std::vector<long> d(boost::num_vertices(b));
  boost::dijkstra_shortest_paths(b, s - 1, boost::distance_map(d.data()).distance_inf(kInf));
  return d;
}

// Labels as the store's methods give them: MAXCOST for nodes not reached.
std::vector<long> Labels(const std::vector<long>& d) {
  std::vector<long> out;
  for (long x : d) out.push_back(x >= kInf / 2 ? MAXCOST : x);
  return out;
}

// Takes entries 1..n of the store's 1-based array, so index i lines up with Boost's vertex i.
std::vector<long> Ours(const TNODECOST& v, NODE n) { return std::vector<long>(v.begin() + 1, v.begin() + n + 1); }

// P follows an arc of the right cost into every reached node.
void ExpectTree(const T_GRAPHE_LISTE& g, const TARCCOST& w, NODE s, const TNODECOST& v,
                const TNODEINFO& p, const char* method) {
  for (NODE y = 1; y <= g.GraphOrder(); ++y) {
    if (y == s) {
      EXPECT_EQ(p[y], s) << method;
      continue;
    }
    if (v[y] >= MAXCOST) {
      EXPECT_EQ(p[y], 0) << method << " node " << y;
      continue;
    }
    const NODE x = p[y];
    bool found = false;
    for (ARCNUM k = g.Lire_HEAD(x); k < g.Lire_HEAD(x + 1) && !found; ++k)
      found = g.Lire_SUCC(k) == y && v[x] + w[k] == v[y];
    EXPECT_TRUE(found) << method << " node " << y;
  }
}

// Two labellings define the same partition.
template <typename A, typename B>
void ExpectSamePartition(const A& ours, const B& theirs, NODE n) {
  // emplace keeps the first pairing seen, so each later node must agree in both directions, which
  // makes the labels a one-to-one match. Example: ours {1,1,2} against theirs {0,0,1} passes.
  // Against {0,1,1}, node 2 fails forward, because label 1 was already paired with 0.
  std::map<long, long> forward, backward;
  for (NODE x = 1; x <= n; ++x) {
    const long a = ours[x];
    const long b = theirs[x - 1];
    EXPECT_EQ(forward.emplace(a, b).first->second, b) << "node " << x;
    EXPECT_EQ(backward.emplace(b, a).first->second, a) << "node " << x;
  }
}

// Four sizes from 10 to 999 nodes, each with its own density and seed.
const Random kSizes[] = {{10, 0.3, 11}, {60, 0.08, 12}, {250, 0.02, 13}, {999, 0.095, 14}};

}  // namespace

TEST(BoostCrossCheck, SingleSourceDistancesWithPositiveCosts) {
  for (const Random& r : kSizes) {
    for (bool simple : {false, true}) {
      auto w = std::make_unique<TARCCOST>();
      auto g = Make(r, simple, false, *w, 1, 100);
      const Graph b = ToBoost(*g, *w);
      // Three sources: the first, middle and last node. For n = 10 these are 1, 6 and 10.
      for (NODE s : {NODE{1}, static_cast<NODE>(r.n / 2 + 1), r.n}) {
        const std::vector<long> want = Labels(BoostDijkstra(b, s));
        TNODECOST v;
        TNODEINFO p;
        // neg starts true, so Bellman must clear it to pass.
        bool neg = true;
        g->Dijkstra(*w, s, 0, v, p);
        EXPECT_EQ(Ours(v, r.n), want) << "Dijkstra n=" << r.n;
        ExpectTree(*g, *w, s, v, p, "Dijkstra");
        g->DijHeap(*w, s, 0, v, p, MAXCOST);
        EXPECT_EQ(Ours(v, r.n), want) << "DijHeap n=" << r.n;
        ExpectTree(*g, *w, s, v, p, "DijHeap");
        g->Bucket(*w, s, 0, v, p);
        EXPECT_EQ(Ours(v, r.n), want) << "Bucket n=" << r.n;
        ExpectTree(*g, *w, s, v, p, "Bucket");
        // Esopo and Fifo are compared on their labels only; their predecessors are not checked.
        g->Esopo(*w, s, v, p);
        EXPECT_EQ(Ours(v, r.n), want) << "Esopo n=" << r.n;
        g->Fifo(*w, s, v, p);
        EXPECT_EQ(Ours(v, r.n), want) << "Fifo n=" << r.n;
        if (!simple) {
          g->Bellman(*w, s, v, p, neg);
          EXPECT_FALSE(neg);
          EXPECT_EQ(Ours(v, r.n), want) << "Bellman n=" << r.n;
          ExpectTree(*g, *w, s, v, p, "Bellman");
        }
        // The ceiling: exactly the nodes within 150 keep their label.
        g->DijHeap(*w, s, 0, v, p, 150);
        for (NODE x = 1; x <= r.n; ++x)
          EXPECT_EQ(v[x], want[x - 1] <= 150 ? want[x - 1] : MAXCOST) << "DijHeap ceiling";
      }
    }
  }
}

TEST(BoostCrossCheck, NegativeCostsAndCircuits) {
  int with_circuit = 0, without = 0;
  for (int32_t seed = 21; seed < 45; ++seed) {
    // n = 20 + 7 (seed - 21), so from 20 to 181 nodes. Costs start at -4, so some graphs hold
    // negative circuits and some do not; both kinds are required at the end.
    const Random r{static_cast<NODE>(20 + 7 * (seed - 21)), 0.04, seed};
    auto w = std::make_unique<TARCCOST>();
    auto g = Make(r, false, false, *w, -4, 30);
    Graph b = ToBoost(*g, *w);
    const NODE s = 1;
    std::vector<long> d(r.n, kInf);
    std::vector<std::size_t> pred(r.n);
    // Boost expects each predecessor to start as the vertex itself, the source's distance at 0 and
    // the rest at kInf. It returns false when it finds a negative circuit.
    for (std::size_t i = 0; i < pred.size(); ++i) pred[i] = i;
    d[s - 1] = 0;
    const bool ok = boost::bellman_ford_shortest_paths(
        b, r.n, boost::distance_map(d.data()).predecessor_map(pred.data()).distance_inf(kInf));
    (ok ? without : with_circuit)++;
    TNODECOST v;
    TNODEINFO p;
    bool neg = !ok;
    g->Bellman(*w, s, v, p, neg);
    EXPECT_EQ(neg, !ok) << "seed " << seed;
    // True exactly when the run throws E_EXCEPTION_U_GRAPHES; any other exception passes through
    // and fails the test.
    auto raises = [&](auto run) {
      try {
        run();
      } catch (const E_EXCEPTION_U_GRAPHES&) {
        return true;
      }
      return false;
    };
    // Esopo, Fifo and DijHeap must throw exactly on the graphs where Boost found a negative
    // circuit. Otherwise they must give Boost's labels, and DijHeap's tree is checked with
    // negative costs present.
    EXPECT_EQ(raises([&] { g->Esopo(*w, s, v, p); }), !ok) << "Esopo seed " << seed;
    if (ok) {
      EXPECT_EQ(Ours(v, r.n), Labels(d)) << "Esopo seed " << seed;
    }
    EXPECT_EQ(raises([&] { g->Fifo(*w, s, v, p); }), !ok) << "Fifo seed " << seed;
    if (ok) {
      EXPECT_EQ(Ours(v, r.n), Labels(d)) << "Fifo seed " << seed;
    }
    EXPECT_EQ(raises([&] { g->DijHeap(*w, s, 0, v, p, MAXCOST); }), !ok) << "DijHeap seed " << seed;
    if (ok) {
      EXPECT_EQ(Ours(v, r.n), Labels(d)) << "DijHeap seed " << seed;
      ExpectTree(*g, *w, s, v, p, "DijHeap");
      g->Bellman(*w, s, v, p, neg);
      EXPECT_EQ(Ours(v, r.n), Labels(d)) << "Bellman seed " << seed;
    }
  }
  EXPECT_GT(with_circuit, 0);
  EXPECT_GT(without, 0);
}

TEST(BoostCrossCheck, FloydAgainstAllPairs) {
  int with_circuit = 0, without = 0;
  for (int32_t seed = 50; seed < 58; ++seed) {
    // n = 10 + 25 (seed - 50), so from 10 to 185 nodes. Even seeds draw costs from -3 and odd ones
    // from 1, so only even seeds can hold a negative circuit.
    const Random r{static_cast<NODE>(10 + 25 * (seed - 50)), 0.06, seed};
    auto w = std::make_unique<TARCCOST>();
    auto g = Make(r, false, false, *w, seed % 2 == 0 ? -3 : 1, 40);
    Graph b = ToBoost(*g, *w);
    std::vector<std::vector<long>> d(r.n, std::vector<long>(r.n));
    const bool ok = boost::floyd_warshall_all_pairs_shortest_paths(
        b, d, boost::distance_inf(kInf).distance_zero(0L));
    (ok ? without : with_circuit)++;
    auto v = std::make_unique<COSTMATRIX>();
    auto p = std::make_unique<NODEMATRIX>();
    // neg starts as the opposite of the answer Floyd must give, so a flag left untouched fails.
    bool neg = ok;
    g->Floyd(*w, *v, *p, neg);
    EXPECT_EQ(neg, !ok) << "seed " << seed;
    if (!ok) continue;
    for (NODE i = 1; i <= r.n; ++i) {
      for (NODE j = 1; j <= r.n; ++j) {
        const long want = d[i - 1][j - 1] >= kInf ? MAXCOST : d[i - 1][j - 1];
        ASSERT_EQ((*v)[i][j], want) << i << " -> " << j << " seed " << seed;
        // P[i][j] ends a best path into j.
        if (i == j || want >= MAXCOST) continue;
        const NODE x = (*p)[i][j];
        bool found = false;
        for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(x + 1) && !found; ++k)
          found = g->Lire_SUCC(k) == j && (*v)[i][x] + (*w)[k] == want;
        EXPECT_TRUE(found) << i << " -> " << j;
      }
    }
  }
  EXPECT_GT(with_circuit, 0);
  EXPECT_GT(without, 0);
}

TEST(BoostCrossCheck, ComponentsBipartitionBreadthFirstDepths) {
  int bipartite = 0, not_bipartite = 0;
  for (const Random& r : kSizes) {
    for (double scale : {1.0, 0.15}) {
      // The second pass thins the density to 15 percent. Seeds are offset by 100 from the other
      // tests.
      const Random sparse{r.n, r.p * scale, r.seed + 100};
      auto w = std::make_unique<TARCCOST>();
      auto u = Make(sparse, true, false, *w, 1, 1);
      const UGraph ub = ToBoostUndirected(*u);
      std::vector<int> comp(r.n);
      const int ncomp = boost::connected_components(ub, comp.data());
      TNODEINFO cc;
      NODE ncc = 0;
      u->AllCC(ncc, cc);
      EXPECT_EQ(ncc, ncomp);
      ExpectSamePartition(cc, comp, r.n);

      bool bip = false;
      TNODEINFO color;
      u->Bipartite(bip, color);
      const bool want = boost::is_bipartite(ub);
      EXPECT_EQ(bip, want) << "n=" << r.n;
      (want ? bipartite : not_bipartite)++;
      // In a valid bipartition, the two ends of every arc get different colours.
      if (bip) {
        for (NODE x = 1; x <= r.n; ++x)
          for (ARCNUM k = u->Lire_HEAD(x); k < u->Lire_HEAD(x + 1); ++k)
            EXPECT_NE(color[x], color[u->Lire_SUCC(k)]);
      }

      // Breadth-first depths, from the BFS tree and from BFSPath.
      auto d = std::make_unique<TARCCOST>();
      auto g = Make(sparse, false, false, *d, 1, 1);
      const Graph b = ToBoost(*g, *d);
      std::vector<long> depth(r.n, -1);
      // -1 marks vertices Boost never reaches. record_distances gives each tree edge's target its
      // source's depth plus one.
      depth[0] = 0;
      boost::breadth_first_search(
          b, 0,
          boost::visitor(boost::make_bfs_visitor(boost::record_distances(depth.data(), boost::on_tree_edge()))));
      TNODEINFO bfn, father;
      g->BFS(1, bfn, father);
      auto fa = std::make_unique<TSUCC>();
      auto ch = std::make_unique<TSUCC>();
      TNODECOST dist;
      ARCNUM last = 0;
      g->BFSPath(1, last, *fa, *ch, dist);
      for (NODE x = 1; x <= r.n; ++x) {
        // Only the root has depth 0, so a positive depth means reached. father must be nonzero
        // exactly on reached nodes, root included. The father chain from x must reach node 1 in as
        // many steps as Boost's depth, and BFSPath's dist must equal that depth too.
        const bool reached = x == 1 || depth[x - 1] > 0;
        EXPECT_EQ(father[x] != 0, reached) << x;
        if (!reached) continue;
        long steps = 0;
        for (NODE y = x; y != 1; y = father[y]) ++steps;
        EXPECT_EQ(steps, depth[x - 1]) << x;
        EXPECT_EQ(dist[x], depth[x - 1]) << x;
      }
      // Every arc listed by BFSPath joins consecutive depths.
      for (ARCNUM i = 2; i <= last; ++i) EXPECT_EQ(dist[(*ch)[i]], dist[(*fa)[i]] + 1);
    }
  }
  EXPECT_GT(bipartite, 0);
  EXPECT_GT(not_bipartite, 0);
}

TEST(BoostCrossCheck, StrongComponentsAndLayers) {
  int acyclic = 0, cyclic = 0;
  for (const Random& r : kSizes) {
    // Three densities, each with and without layering and with seeds offset by 200, give both
    // acyclic and cyclic graphs; both kinds are required at the end.
    for (double scale : {1.0, 0.1, 0.02}) {
      for (bool layered : {false, true}) {
        const Random sparse{r.n, r.p * scale, r.seed + 200};
        auto w = std::make_unique<TARCCOST>();
        auto g = Make(sparse, false, layered, *w, 1, 1);
        const Graph b = ToBoost(*g, *w);
        std::vector<int> comp(r.n);
        const int ncomp = boost::strong_components(b, comp.data());
        TNODEINFO scc;
        NODE nscc = 0;
        g->AllSCC(nscc, scc);
        EXPECT_EQ(nscc, ncomp);
        ExpectSamePartition(scc, comp, r.n);
        // A component is numbered before every component that reaches it.
        for (NODE x = 1; x <= r.n; ++x)
          for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(x + 1); ++k)
            EXPECT_GE(scc[x], scc[g->Lire_SUCC(k)]);

        bool dag = true;
        std::vector<std::size_t> order;
        try {
          boost::topological_sort(b, std::back_inserter(order));
        } catch (const boost::not_a_dag&) {
          dag = false;
        }
        (dag ? acyclic : cyclic)++;
        NODE nlayer = 0;
        TNODEINFO layer, sorted;
        g->GetLayers(nlayer, layer, sorted);
        // GetLayers reports zero layers exactly when Boost finds a circuit.
        EXPECT_EQ(nlayer != 0, dag) << "n=" << r.n;
        TNODEINFO circuit;
        NODE size = 0;
        // GetCircuit gives size 0 on an acyclic graph. Otherwise consecutive entries, and the last
        // back to the first, must be joined by arcs.
        g->GetCircuit(circuit, size);
        EXPECT_EQ(size == 0, dag);
        for (NODE i = 1; i <= size; ++i) {
          const NODE from = circuit[i];
          const NODE to = circuit[i == size ? 1 : i + 1];
          bool arc = false;
          for (ARCNUM k = g->Lire_HEAD(from); k < g->Lire_HEAD(from + 1) && !arc; ++k)
            arc = g->Lire_SUCC(k) == to;
          EXPECT_TRUE(arc) << from << " -> " << to;
        }
        if (!dag) continue;
        // Indexed by node, so sorted must name each of the n nodes once.
        std::vector<bool> seen(r.n + 1, false);
        for (NODE i = 1; i <= r.n; ++i) {
          EXPECT_FALSE(seen[sorted[i]]);
          seen[sorted[i]] = true;
          if (i > 1) {
            // Layers never fall along the sorted order, and every arc climbs to a strictly higher
            // layer.
            EXPECT_LE(layer[sorted[i - 1]], layer[sorted[i]]);
          }
        }
        for (NODE x = 1; x <= r.n; ++x)
          for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(x + 1); ++k)
            EXPECT_LT(layer[x], layer[g->Lire_SUCC(k)]);
      }
    }
  }
  EXPECT_GT(acyclic, 0);
  EXPECT_GT(cyclic, 0);
}
