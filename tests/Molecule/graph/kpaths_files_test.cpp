// Yen, YenEq, DijHeapK and DFSAllPath on random graph files, against the
// answers that make_paths_expected.py took from networkx.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphlib_test_support.h"
#include "graphstore.h"
#include "numtext.h"
#include "paths_support.h"

using namespace suite;
using namespace pathtest;
using V = std::vector<int64_t>;

namespace {

// Folder from which ReadGraph loads each query's graph file.
const std::string kDir = std::string(SUITE_TEST_DATA) + "/graph/";

struct Query {
  std::string kind;
  std::string file;
  std::vector<int32_t> numbers;  // the arguments, then the expected values
};

// Each answer line is a kind, a file name, then whole numbers; in this file, lines starting with
// '*' are comments.
std::vector<Query> Queries() {
  std::vector<Query> out;
  for (const std::vector<std::string>& w : moltest::AnswerLines("paths_expected.txt", '*')) {
    Query q{w.at(0), w.at(1), {}};
    for (size_t i = 2; i < w.size(); ++i) q.numbers.push_back(ParseInt(w[i]));
    out.push_back(q);
  }
  return out;
}

// Checks that `path` runs S .. T along arcs of the graph through distinct
// nodes, and returns its cost.
int64_t WalkCost(const T_GRAPHE_LISTE& g, const TARCCOST& w, const V& path, NODE s, NODE t) {
  EXPECT_EQ(path.front(), s);
  EXPECT_EQ(path.back(), t);
  EXPECT_EQ(std::set<int64_t>(path.begin(), path.end()).size(), path.size());
  int64_t total = 0;
  // For each step, scans x's arc range for the first arc to the next node and adds its cost; a
  // missing arc fails the test and adds nothing.
  for (size_t i = 1; i < path.size(); ++i) {
    const NODE x = static_cast<NODE>(path[i - 1]);
    ARCNUM k = g.Lire_HEAD(x);
    while (k < g.Lire_HEAD(x + 1) && g.Lire_SUCC(k) != path[i]) ++k;
    EXPECT_LT(k, g.Lire_HEAD(x + 1)) << x << " -> " << path[i];
    if (k < g.Lire_HEAD(x + 1)) total += w[k];
  }
  return total;
}

}  // namespace

// Each query reads its graph with arc costs, fills the outputs with junk, runs one routine and
// checks its rows against the numbers; a copy of the costs shows that Yen and YenEq leave them
// unchanged.
TEST(KShortestPathFiles, AgreeWithNetworkx) {
  const std::vector<Query> queries = Queries();
  ASSERT_GE(queries.size(), 10u);
  std::set<std::string> kinds;
  for (const Query& q : queries) {
    SCOPED_TRACE(q.kind + " " + q.file);
    kinds.insert(q.kind);
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    auto w = std::make_unique<TARCCOST>();
    g->ReadGraph(kDir + q.file, w.get(), nullptr, nullptr);
    const TARCCOST before = *w;
    const std::vector<int32_t>& n = q.numbers;
    auto pm = std::make_unique<NODEMATRIX>();
    TNODEINFO last;
    TNODECOST cost;
    JunkRows(*pm);
    Junk(last);
    Junk(cost);
    if (q.kind == "yen") {
      // Numbers: s, t, KMAX, VMAX, the expected row count, then the expected costs; slot rows+1
      // must keep its junk 77.
      const NODE s = n[0], t = n[1], kmax = n[2];
      const int32_t vmax = n[3];
      const int rows = n[4];
      const V want(n.begin() + 5, n.end());
      ASSERT_EQ(g->Yen(*w, s, t, kmax, vmax, *pm, last, cost), rows);
      EXPECT_EQ(Head(cost, rows), want);
      std::set<V> distinct;
      for (int i = 1; i <= rows; ++i) {
        const V path = Row(*pm, i, last[i]);
        EXPECT_EQ(WalkCost(*g, *w, path, s, t), cost[i]);
        distinct.insert(path);
      }
      EXPECT_EQ(distinct.size(), static_cast<size_t>(rows));
      EXPECT_EQ(last[rows + 1], 77);
      EXPECT_TRUE(*w == before);
    } else if (q.kind == "yeneq") {
      // Numbers: s, t, VMAX, the expected count, then the one cost that every listed path shares.
      const NODE s = n[0], t = n[1];
      NODE kmax = 0;
      g->YenEq(*w, s, t, n[2], *pm, last, cost, kmax);
      ASSERT_EQ(kmax, n[3]);
      std::set<V> distinct;
      for (int i = 1; i <= kmax; ++i) {
        const V path = Row(*pm, i, last[i]);
        EXPECT_EQ(cost[i], n[4]);
        EXPECT_EQ(WalkCost(*g, *w, path, s, t), n[4]);
        distinct.insert(path);
      }
      EXPECT_EQ(distinct.size(), kmax);
      EXPECT_TRUE(*w == before);
    } else if (q.kind == "dijheapk") {
      // Numbers: s, the expected path count, then the distances of nodes 1..order; each row's
      // walked cost must equal the distance of its end node.
      const NODE s = n[0];
      TNODECOST v;
      TNODEINFO p;
      NODE npath = 0;
      g->DijHeapK(w.get(), s, v, p, last, *pm, npath);
      EXPECT_EQ(npath, n[1]);
      EXPECT_EQ(Head(v, g->GraphOrder()), V(n.begin() + 2, n.end()));
      std::set<V> distinct;
      for (int i = 1; i <= npath; ++i) {
        const V path = Row(*pm, i, last[i]);
        EXPECT_EQ(WalkCost(*g, *w, path, s, static_cast<NODE>(path.back())), v[path.back()]);
        distinct.insert(path);
      }
      EXPECT_EQ(distinct.size(), npath);
    } else if (q.kind == "dfsallpath") {
      // Numbers: s, t, the length cap in nodes, then the expected count; WalkCost is called here
      // only for its checks.
      const NODE s = n[0], t = n[1], lmax = n[2];
      NODE npath = 0;
      g->DFSAllPath(s, t, lmax, npath, last, *pm);
      EXPECT_EQ(npath, n[3]);
      std::set<V> distinct;
      for (int i = 1; i <= npath; ++i) {
        const V path = Row(*pm, i, last[i]);
        EXPECT_LE(path.size(), lmax);
        WalkCost(*g, *w, path, s, t);
        distinct.insert(path);
      }
      EXPECT_EQ(distinct.size(), npath);
    } else {
      ADD_FAILURE() << "unknown query " << q.kind;
    }
  }
  // All four kinds must appear, so an answer file without one of them fails.
  EXPECT_EQ(kinds, (std::set<std::string>{"yen", "yeneq", "dijheapk", "dfsallpath"}));
}
