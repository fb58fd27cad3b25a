/*
 * Tests the colouring methods of T_GRAPHE_LISTE: the greedy orders, DSatur, the exact Backtrack,
 * the improvement methods Local, TabuCol and SimAnS, the bounds BS1 to BS3, and the Check that
 * validates a colouring. Graphs come from the moltest builders or from a table that LoadCases
 * parses, and Named looks graphs up by name in that table. Every colour array starts filled with
 * kJunk, so a write outside nodes 1..n shows up. Degeneracy and Bipartite recompute reference
 * values from the edge lists. The ColouringTrace fixture turns on the global TRACE flag and
 * records the console so the printed accounts can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "annealing_cases.h"
#include "colouring_graphs.h"
#include "graphstore.h"
#include "graphtest_support.h"
#include "numtext.h"
#include "textfiles.h"

using namespace suite;

namespace {

using moltest::Complete;
using moltest::Cycle;
using moltest::Edges;
using moltest::RandomEdges;
using moltest::Undirected;
using Graph = std::unique_ptr<T_GRAPHE_LISTE>;

// Marker that no method is expected to write; a slot still equal to it after a call, such as
// colour[0] or colour[n + 1], shows the call left that slot alone.
constexpr NODE kJunk = 0xBEEF;

// Returns a node array with every slot set to kJunk, so a test can see both what a method wrote in
// 1..n and what it left outside that range.
TNODEINFO Junk() {
  TNODEINFO a;
  a.fill(kJunk);
  return a;
}

// Copies only slots 1..n and drops slot 0 and everything past n, so comparisons ignore the junk
// border; for n = 3 it returns {c[1], c[2], c[3]}.
std::vector<int> Colours(const TNODEINFO& c, int n) { return {c.begin() + 1, c.begin() + n + 1}; }

// Runs Check and returns the text that FailureText captures, which the tests compare with "(no
// error)" when Check passes.
std::string CheckText(const T_GRAPHE_LISTE& g, const TNODEINFO& colour, NODE nc) {
  return moltest::FailureText([&] { g.Check(colour, nc); });
}

// Text in front of every message that Check, TabuCol and SimAnS report in these tests; the
// method-specific part follows it.
constexpr const char* kCheckPrefix = "Unite: U_GRAPHES, Message : ";

// A graph of the committed table with its independently found numbers.
struct Case {
  std::string name;
  // Nodes are numbered 1..n.
  int n = 0;
  // Chromatic number, compared with Backtrack's count and used as a lower bound for the
  // heuristics.
  int chi = 0;
  // Compared with BS3, which must equal degeneracy + 1.
  int degeneracy = 0;
  // Only "graph" blocks fill this line by line; "complete" and "random" entries get their edges
  // built at load time.
  Edges edges;
  int expected_edges = -1;  // random graphs: the edge count of the draw
};

// Parses the table: "graph NAME n chi degeneracy" opens a block of "u v" edge lines closed by
// "end"; "complete NAME n chi degeneracy" builds K_n; "random NAME n chi degeneracy seed edges"
// draws G(n, 0.5) with that seed and keeps the stated edge count to compare. Blank lines and '#'
// lines are skipped.
std::vector<Case> LoadCases() {
  const std::string path = std::string(SUITE_TEST_DATA) + "/graph/colouring_graphs.txt";
  std::vector<Case> cases;
  // Points at the graph block being filled; it is set only for "graph" entries and cleared by
  // "end".
  Case* open = nullptr;
  for (const std::string& line : ReadLines(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w[0] == "end") {
      open = nullptr;
    } else if (w[0] == "graph" || w[0] == "complete" || w[0] == "random") {
      Case c;
      c.name = w[1];
      c.n = ParseInt(w[2]);
      c.chi = ParseInt(w[3]);
      c.degeneracy = ParseInt(w[4]);
      if (w[0] == "complete") c.edges = Complete(c.n);
      if (w[0] == "random") {
        c.edges = RandomEdges(c.n, 0.5, static_cast<uint32_t>(ParseInt(w[5])));
        c.expected_edges = ParseInt(w[6]);
      }
      cases.push_back(std::move(c));
      // Taken after push_back so that it points at the stored Case and not at the moved-from
      // local.
      if (w[0] == "graph") open = &cases.back();
    } else {
      // An edge line outside an open block fails the test, printing the line, and the edge is
      // dropped.
      EXPECT_NE(open, nullptr) << line;
      if (open) open->edges.push_back({ParseInt(w[0]), ParseInt(w[1])});
    }
  }
  return cases;
}

// The graph of the table named `name`.
Graph Named(const std::string& name) {
  // The whole table is parsed again on each call.
  for (Case& c : LoadCases())
    if (c.name == name) return Undirected(c.n, c.edges);
  // An unknown name records a failure and returns an empty graph so the test can go on.
  ADD_FAILURE() << "no graph " << name;
  return Undirected(0, {});
}

// Degeneracy by peeling: the largest k whose k-core is not empty.
int Degeneracy(int n, const Edges& edges) {
  std::vector<std::vector<int>> adj(n + 1);
  for (auto [u, v] : edges) {
    adj[u].push_back(v);
    adj[v].push_back(u);
  }
  int best = 0;
  // For each k, peeling starts again from the full graph and removes nodes with fewer than k live
  // neighbours. If nothing survives, the last k whose core survived is returned. For a triangle, k
  // = 1 and k = 2 keep all three nodes of degree 2, and k = 3 removes them all, so 2 is returned.
  // An edgeless graph returns 0 at k = 1. The loop ends once k exceeds the largest degree.
  for (int k = 1;; ++k) {
    std::vector<bool> alive(n + 1, true);
    std::vector<int> deg(n + 1);
    for (int x = 1; x <= n; ++x) deg[x] = static_cast<int>(adj[x].size());
    bool changed = true;
    // Removing one node can push a neighbour below k, so the sweep repeats until a full pass
    // removes nothing.
    while (changed) {
      changed = false;
      for (int x = 1; x <= n; ++x) {
        if (!alive[x] || deg[x] >= k) continue;
        alive[x] = false;
        changed = true;
        // Only live neighbours lose a degree, because a removed node's count is no longer read.
        for (int y : adj[x])
          if (alive[y]) --deg[y];
      }
    }
    if (std::none_of(alive.begin() + 1, alive.end(), [](bool a) { return a; })) return best;
    best = k;
  }
}

// Two-colours each component from its lowest unvisited node using a stack. Any edge that joins two
// nodes on the same side, a loop included, returns false. An edgeless graph counts as bipartite,
// which is why callers also require an edge.
bool Bipartite(int n, const Edges& edges) {
  std::vector<std::vector<int>> adj(n + 1);
  for (auto [u, v] : edges) {
    adj[u].push_back(v);
    adj[v].push_back(u);
  }
  std::vector<int> side(n + 1, -1);
  for (int s = 1; s <= n; ++s) {
    if (side[s] >= 0) continue;
    side[s] = 0;
    std::vector<int> todo{s};
    while (!todo.empty()) {
      const int x = todo.back();
      todo.pop_back();
      for (int y : adj[x]) {
        if (side[y] < 0) {
          side[y] = 1 - side[x];
          todo.push_back(y);
        } else if (side[y] == side[x]) {
          return false;
        }
      }
    }
  }
  return true;
}

// Every heuristic's colouring passes Check, the bounds hold, and none beats
// the chromatic number `chi` (when known).
void CheckHeuristicsAndBounds(const std::string& name, const Graph& g, int chi, int degeneracy,
                              bool bipartite_with_edge) {
  SCOPED_TRACE(name);
  const int n = g->GraphOrder();
  using Run = std::function<void(TNODEINFO&, NODE&)>;
  // Wraps each heuristic in one signature; TabuCol and SimAnS get a fixed list length, budget and
  // seed so that runs repeat.
  const std::pair<std::string, Run> methods[] = {
      {"FFS", [&](TNODEINFO& c, NODE& nc) { g->FFS(c, nc); }},
      {"LFS", [&](TNODEINFO& c, NODE& nc) { g->LFS(c, nc); }},
      {"SLS", [&](TNODEINFO& c, NODE& nc) { g->SLS(c, nc); }},
      {"DSatur", [&](TNODEINFO& c, NODE& nc) { g->DSatur(c, nc); }},
      {"Local", [&](TNODEINFO& c, NODE& nc) { g->Local(c, nc); }},
      {"TabuCol",
       [&](TNODEINFO& c, NODE& nc) {
         int32_t niter = 0;
         g->TabuCol(7, 200, c, nc, niter);
       }},
      {"SimAnS",
       [&](TNODEINFO& c, NODE& nc) {
         std::vector<std::string> out;
         int32_t niter = 0;
         g->SimAnS(out, 1, 0.9, 0.05, 2, 17, false, c, nc, niter);
       }},
  };
  int lfs = 0, sls = 0;
  for (const auto& [label, run] : methods) {
    SCOPED_TRACE(label);
    // Each method starts from junk, so it cannot pass by inheriting the previous method's colours.
    TNODEINFO colour = Junk();
    NODE nc = 0;
    run(colour, nc);
    EXPECT_EQ(CheckText(*g, colour, nc), "(no error)");
    EXPECT_EQ(colour[n + 1], kJunk);
    // A chi of 0 means unknown and skips the lower-bound check.
    if (chi > 0) {
      EXPECT_GE(nc, chi);
    }
    if (label == "LFS") lfs = nc;
    if (label == "SLS") sls = nc;
    // On a bipartite graph with at least one edge, DSatur must find exactly two colours.
    if (label == "DSatur" && bipartite_with_edge) {
      EXPECT_EQ(nc, 2);
    }
  }
  // The chain is LFS ≤ BS2 ≤ BS1 and SLS ≤ BS3, with BS3 = degeneracy + 1; on the six-node star
  // BS1 gives 6 while BS2 and BS3 give 2.
  EXPECT_LE(lfs, g->BS2());
  EXPECT_LE(g->BS2(), g->BS1());
  EXPECT_LE(sls, g->BS3());
  EXPECT_EQ(g->BS3(), degeneracy + 1);
}

}  // namespace

// ---------------------------------------------------------------- Greedy

TEST(Colouring, PathColoursAndLargestFirstOrder) {
  auto g = Undirected(3, {{1, 2}, {2, 3}});
  TNODEINFO colour = Junk();
  NODE nc = 0;
  // FFS colours the nodes in the order 1..n and gives 1, 2, 1 on the path 1-2-3, touching neither
  // slot 0 nor slot 4.
  g->FFS(colour, nc);
  EXPECT_EQ(Colours(colour, 3), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(colour[0], kJunk);
  EXPECT_EQ(colour[4], kJunk);
  TNODEINFO v = Junk();
  // LFOrder writes the order by position: node 2, of degree 2, first, then node 3 before node 1
  // among the degree-1 ties.
  g->LFOrder(v);
  EXPECT_EQ(Colours(v, 3), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(v[4], kJunk);
}

TEST(Colouring, EdgelessGraphNeedsOneColourEverywhere) {
  const int n = 6;
  auto g = Undirected(n, {});
  TNODEINFO v = Junk(), di = Junk();
  // With no edges, SLOrder lists the nodes from n down to 1 and every di entry is 0.
  g->SLOrder(v, di);
  for (int p = 1; p <= n; ++p) {
    EXPECT_EQ(v[p], n + 1 - p);
    EXPECT_EQ(di[p], 0);
  }
  EXPECT_EQ(v[n + 1], kJunk);
  const std::vector<int> ones(n, 1);
  // Every method must give colour 1 to every node, report one colour, and leave slot n + 1 alone.
  auto run = [&](const char* label, auto&& method) {
    SCOPED_TRACE(label);
    TNODEINFO colour = Junk();
    NODE nc = 0;
    method(colour, nc);
    EXPECT_EQ(nc, 1);
    EXPECT_EQ(Colours(colour, n), ones);
    EXPECT_EQ(colour[n + 1], kJunk);
  };
  run("FFS", [&](TNODEINFO& c, NODE& nc) { g->FFS(c, nc); });
  run("LFS", [&](TNODEINFO& c, NODE& nc) { g->LFS(c, nc); });
  run("SLS", [&](TNODEINFO& c, NODE& nc) { g->SLS(c, nc); });
  run("DSatur", [&](TNODEINFO& c, NODE& nc) { g->DSatur(c, nc); });
  run("Local", [&](TNODEINFO& c, NODE& nc) { g->Local(c, nc); });
  run("Backtrack", [&](TNODEINFO& c, NODE& nc) {
    int32_t ndown = -1;
    g->Backtrack(1000000, c, nc, ndown);
    // With no edges, Backtrack reports n + 1 descents.
    EXPECT_EQ(ndown, n + 1);
  });
  run("SimAnS", [&](TNODEINFO& c, NODE& nc) {
    std::vector<std::string> out{"old"};
    int32_t niter = -1;
    g->SimAnS(out, 10, 0.5, 1, 2, 7, false, c, nc, niter);
    // SimAnS clears its output lines first, so "old" is gone.
    EXPECT_TRUE(out.empty());
    EXPECT_GT(niter, 0);
  });
  run("TabuCol", [&](TNODEINFO& c, NODE& nc) {
    int32_t niter = -5;
    g->TabuCol(7, 100, c, nc, niter);
    EXPECT_EQ(niter, -5);  // no smaller K to try
  });
}

TEST(Colouring, FiveCycleNeedsThreeColoursForEveryMethod) {
  // Cycle(5) is odd, so two colours never suffice and every method must report three.
  auto g = Undirected(5, Cycle(5));
  TNODEINFO colour;
  NODE nc = 0;
  int32_t count = 0;
  std::vector<std::string> out;
  // Resets colour and nc after each check, so the next method starts from junk; count is shared by
  // the last three calls.
  auto expect3 = [&](const char* label) {
    EXPECT_EQ(nc, 3) << label;
    EXPECT_EQ(CheckText(*g, colour, nc), "(no error)") << label;
    colour = Junk();
    nc = 0;
  };
  colour = Junk();
  g->FFS(colour, nc);
  expect3("FFS");
  g->LFS(colour, nc);
  expect3("LFS");
  g->SLS(colour, nc);
  expect3("SLS");
  g->DSatur(colour, nc);
  expect3("DSatur");
  g->Local(colour, nc);
  expect3("Local");
  g->SimAnS(out, 5, 0.9, 0.01, 3, 11, false, colour, nc, count);
  expect3("SimAnS");
  g->TabuCol(7, 200, colour, nc, count);
  expect3("TabuCol");
  g->Backtrack(1000000, colour, nc, count);
  expect3("Backtrack");
}

// Check's messages, in the order expected: colours {1, 3, 1} with count 3 report the count; a 0 or
// a 4 in slot 2 is an invalid colour number; all ones with count 1 is a conflict on edge 1-2; {1,
// 2, 1} with count 2 passes.
TEST(Colouring, CheckReportsTheFirstProblem) {
  auto g = Undirected(3, {{1, 2}, {2, 3}});
  TNODEINFO colour = Junk();
  colour[1] = 1, colour[2] = 3, colour[3] = 1;
  EXPECT_EQ(CheckText(*g, colour, 3), std::string(kCheckPrefix) + "CheckColors: NC invalide");
  colour[2] = 0;
  EXPECT_EQ(CheckText(*g, colour, 3),
            std::string(kCheckPrefix) + "CheckColors: n\xB0 couleur invalide");
  colour[2] = 4;
  EXPECT_EQ(CheckText(*g, colour, 3),
            std::string(kCheckPrefix) + "CheckColors: n\xB0 couleur invalide");
  colour[2] = 1;
  EXPECT_EQ(CheckText(*g, colour, 1),
            std::string(kCheckPrefix) + "CheckColors: conflit de couleurs");
  colour[2] = 2;
  EXPECT_EQ(CheckText(*g, colour, 2), "(no error)");
  // A count beyond what any store can use is reported, not read past the table.
  EXPECT_EQ(CheckText(*g, colour, 60000), std::string(kCheckPrefix) + "CheckColors: NC invalide");
}

TEST(Colouring, OrdersMatter) {
  // On the crown graph FFS in the order 1..n needs 4 colours, while LFS, SLS and DSatur find 2;
  // each call overwrites colour and nc.
  auto g = Named("crown");
  TNODEINFO colour = Junk();
  NODE nc = 0;
  g->FFS(colour, nc);
  EXPECT_EQ(nc, 4);
  g->LFS(colour, nc);
  EXPECT_EQ(nc, 2);
  g->SLS(colour, nc);
  EXPECT_EQ(nc, 2);
  g->DSatur(colour, nc);
  EXPECT_EQ(nc, 2);

  auto h = Named("eight");
  const int n = h->GraphOrder();
  TNODEINFO greedy = Junk();
  h->LFS(greedy, nc);
  EXPECT_EQ(nc, 3);
  TNODEINFO exact = Junk();
  int32_t ndown = 0;
  // With a budget equal to the node count, Backtrack returns the LFS colouring unchanged at 3
  // colours; with a large budget it finds 2.
  h->Backtrack(n, exact, nc, ndown);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(Colours(exact, n), Colours(greedy, n));
  exact = Junk();
  h->Backtrack(1000000, exact, nc, ndown);
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(CheckText(*h, exact, nc), "(no error)");
}

TEST(Colouring, SmallestLastCountsEveryArcToAFreeNode) {
  // 1000 parallel arcs each way between two nodes: more than any count bound
  // of 999 a minimum search could start from.
  std::vector<NODE> heads;
  // A forward star built by hand: HEAD(x) is the first arc of node x and HEAD(3) = 2001 closes
  // node 2's range. Arcs 1..1000 lead to node 2 and arcs 1001..2000 lead to node 1.
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->Ecrire_NX(2);
  g->Ecrire_HEAD(1, 1);
  for (ARCNUM k = 1; k <= 1000; ++k) g->Ecrire_SUCC(k, 2);
  g->Ecrire_HEAD(2, 1001);
  for (ARCNUM k = 1001; k <= 2000; ++k) g->Ecrire_SUCC(k, 1);
  g->Ecrire_HEAD(3, 2001);
  g->Ecrire_M(2000);
  TNODEINFO v = Junk(), di = Junk();
  g->SLOrder(v, di);
  // By position, v[1] is node 2 with di 1000 and v[2] is node 1 with di 0, so BS3 is 1000 + 1.
  EXPECT_EQ(v[2], 1);
  EXPECT_EQ(di[1], 1000);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(di[2], 0);
  EXPECT_EQ(g->BS3(), 1001);
}

TEST(Colouring, DSaturStartsFromTheFirstNodeOfLargestDegree) {
  // A default store has no nodes: DSatur sets the count to 0 and writes no slot, not even slot 1.
  auto empty = std::make_unique<T_GRAPHE_LISTE>();
  TNODEINFO colour = Junk();
  NODE nc = 9;
  empty->DSatur(colour, nc);
  EXPECT_EQ(nc, 0);
  EXPECT_EQ(colour[0], kJunk);
  EXPECT_EQ(colour[1], kJunk);

  // All degrees equal: node 1 comes first and keeps colour 1.
  auto g = Undirected(4, {{3, 4}, {1, 2}});
  g->DSatur(colour, nc);
  EXPECT_EQ(Colours(colour, 4), (std::vector<int>{1, 2, 1, 2}));
  // A later node of strictly larger degree comes first.
  auto h = Undirected(4, {{1, 2}, {2, 3}, {2, 4}});
  // Node 2 has degree 3, so it takes colour 1; its three neighbours are not adjacent to each other
  // and share colour 2.
  h->DSatur(colour, nc);
  EXPECT_EQ(Colours(colour, 4), (std::vector<int>{2, 1, 2, 2}));
}

// ------------------------------------------------------ Exact and bounds

TEST(Colouring, BacktrackFindsKnownChromaticNumbers) {
  // The named graphs, K300 and three G(50, 0.5), whose numbers an exhaustive
  // search and a DSATUR branch and bound found.
  for (const Case& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    // Checking the draw's edge count first shows that RandomEdges rebuilt the same graph the
    // chromatic number was found for.
    if (c.expected_edges >= 0) {
      ASSERT_EQ(static_cast<int>(c.edges.size()), c.expected_edges);
    }
    auto g = Undirected(c.n, c.edges);
    TNODEINFO colour = Junk();
    NODE nc = 0;
    int32_t ndown = 0;
    // The largest budget lets the search finish, and the descent count is at least n + 1.
    g->Backtrack(std::numeric_limits<int32_t>::max(), colour, nc, ndown);
    EXPECT_EQ(nc, c.chi);
    EXPECT_EQ(CheckText(*g, colour, nc), "(no error)");
    EXPECT_EQ(colour[c.n + 1], kJunk);
    EXPECT_GE(ndown, c.n + 1);
  }
}

TEST(Colouring, TriangleSearchEndsBackAtTheFirstNode) {
  // For K3 the descent count is exactly 4, which is n + 1; C4 is bipartite and gets 2 colours.
  auto g = Undirected(3, Complete(3));
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t ndown = 0;
  g->Backtrack(1000, colour, nc, ndown);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(ndown, 4);
  auto c4 = Undirected(4, Cycle(4));
  c4->Backtrack(1000, colour, nc, ndown);
  EXPECT_EQ(nc, 2);
}

TEST(Colouring, BacktrackOnTinyGraphsReturnsAtOnce) {
  // An empty store gives 0 colours and ndown 1, and a single node gets colour 1 and ndown 2, so
  // ndown is n + 1 in both cases.
  auto none = std::make_unique<T_GRAPHE_LISTE>();
  TNODEINFO colour = Junk();
  NODE nc = 7;
  int32_t ndown = 0;
  none->Backtrack(10, colour, nc, ndown);
  EXPECT_EQ(nc, 0);
  EXPECT_EQ(ndown, 1);
  EXPECT_EQ(colour[1], kJunk);
  auto one = Undirected(1, {});
  one->Backtrack(10, colour, nc, ndown);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(colour[1], 1);
  EXPECT_EQ(ndown, 2);
  EXPECT_EQ(colour[2], kJunk);
}

TEST(Colouring, BacktrackBudgetBelowTheNodeCountActsAsTheNodeCount) {
  auto g = Named("nine");
  const int n = g->GraphOrder();
  TNODEINFO greedy = Junk(), colour = Junk();
  NODE greedy_nc = 0, nc = 0;
  g->LFS(greedy, greedy_nc);
  // Budgets of -5, 0, 1 and n all give the LFS colouring with n + 1 descents.
  for (int32_t budget : {-5, 0, 1, n}) {
    SCOPED_TRACE(budget);
    int32_t ndown = 0;
    colour = Junk();
    g->Backtrack(budget, colour, nc, ndown);
    EXPECT_EQ(nc, greedy_nc);
    EXPECT_EQ(Colours(colour, n), Colours(greedy, n));
    EXPECT_EQ(ndown, n + 1);
  }
}

TEST(Colouring, StarBounds) {
  // Star with centre 1 and five leaves.
  auto g = Undirected(6, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}});
  EXPECT_EQ(g->BS1(), 6);
  EXPECT_EQ(g->BS2(), 2);
  EXPECT_EQ(g->BS3(), 2);
}

TEST(Colouring, BoundsAndHeuristicsOnTheTableGraphs) {
  for (const Case& c : LoadCases()) {
    if (c.n > 100) continue;  // K300 is covered by the exact search
    auto g = Undirected(c.n, c.edges);
    // Bipartite is asked only when there is an edge, since edgeless graphs would count as
    // two-colourable.
    CheckHeuristicsAndBounds(c.name, g, c.chi, c.degeneracy,
                             !c.edges.empty() && Bipartite(c.n, c.edges));
  }
}

TEST(Colouring, BoundsAndHeuristicsOnRandomGraphs) {
  // Seeded simple random graphs of every density; chromatic numbers from the
  // exact search where it is quick.
  for (int32_t seed = 1; seed <= 300; ++seed) {
    // As the seed runs, n cycles through 1..40 and p through 0.05..0.95 in steps of 0.1; seed 17
    // gives n = 18 and p = 0.75.
    const NODE n = static_cast<NODE>(1 + seed % 40);
    const double p = (seed % 10) / 10.0 + 0.05;
    auto g = std::make_unique<T_GRAPHE_LISTE>();
    g->RandGraph(n, 0, SIMPLE, LOOPLESS, !LAYERED, nullptr, 1, 1, p, seed, false);
    ASSERT_EQ(g->GraphOrder(), n);
    Edges edges;
    // Reads the store back, keeping an arc only when x < head, so each undirected edge is counted
    // once; the assert then requires the arc total to be twice that count.
    for (NODE x = 1; x <= n; ++x)
      for (ARCNUM k = g->Lire_HEAD(x); k < g->Lire_HEAD(static_cast<NODE>(x + 1)); ++k)
        if (x < g->Lire_SUCC(k)) edges.push_back({x, g->Lire_SUCC(k)});
    ASSERT_EQ(2 * edges.size(), g->Lire_M());
    int chi = 0;
    // The exact chromatic number is computed only up to 25 nodes; larger draws pass chi 0, which
    // drops the lower-bound check.
    if (n <= 25) {
      TNODEINFO colour = Junk();
      NODE nc = 0;
      int32_t ndown = 0;
      g->Backtrack(std::numeric_limits<int32_t>::max(), colour, nc, ndown);
      EXPECT_EQ(CheckText(*g, colour, nc), "(no error)");
      chi = nc;
    }
    CheckHeuristicsAndBounds("seed " + std::to_string(seed), g, chi, Degeneracy(n, edges),
                             !edges.empty() && Bipartite(n, edges));
  }
}

// ----------------------------------------------------------- Improvement

TEST(Colouring, ImprovementMethodsReachTheChromaticNumber) {
  // On "nine", DSatur needs 4 colours, TabuCol and Local get down to 3, and Backtrack confirms
  // that 3 is the minimum.
  auto g = Named("nine");
  const int n = g->GraphOrder();
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t count = 0;
  g->DSatur(colour, nc);
  EXPECT_EQ(nc, 4);
  colour = Junk();
  g->TabuCol(7, 1000, colour, nc, count);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(CheckText(*g, colour, nc), "(no error)");
  EXPECT_EQ(colour[n + 1], kJunk);
  colour = Junk();
  g->Local(colour, nc);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(CheckText(*g, colour, nc), "(no error)");
  EXPECT_EQ(colour[n + 1], kJunk);
  g->Backtrack(1000000, colour, nc, count);
  EXPECT_EQ(nc, 3);
}

TEST(Colouring, TabuColKeepsDSaturWhereNoFewerColoursExist) {
  auto path = Undirected(4, {{1, 2}, {2, 3}, {3, 4}});
  TNODEINFO colour = Junk(), dsatur = Junk();
  NODE nc = 0, dsatur_nc = 0;
  int32_t niter = -1;
  // On a path, TabuCol ends with DSatur's exact colouring because no colouring with fewer colours
  // exists.
  path->DSatur(dsatur, dsatur_nc);
  path->TabuCol(7, 1000, colour, nc, niter);
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(Colours(colour, 4), Colours(dsatur, 4));
  EXPECT_EQ(niter, 1);  // K = 1 offers no move

  auto c5 = Undirected(5, Cycle(5));
  c5->TabuCol(7, 300, colour, nc, niter);
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(CheckText(*c5, colour, nc), "(no error)");
}

TEST(Colouring, LocalKeepsAnOptimalLargestFirstColouring) {
  // LFS already finds 3 colours on the Petersen graph, and Local returns that colouring unchanged.
  auto g = Named("petersen");
  const int n = g->GraphOrder();
  TNODEINFO lfs = Junk(), local = Junk();
  NODE lfs_nc = 0, local_nc = 0;
  g->LFS(lfs, lfs_nc);
  ASSERT_EQ(lfs_nc, 3);
  g->Local(local, local_nc);
  EXPECT_EQ(local_nc, 3);
  EXPECT_EQ(Colours(local, n), Colours(lfs, n));
}

TEST(Colouring, AnnealingWithAFixedSeedRepeats) {
  auto g = Named("mycielski23");
  const int n = g->GraphOrder();
  TNODEINFO first = Junk(), second = Junk();
  NODE nc1 = 0, nc2 = 0;
  int32_t niter1 = 0, niter2 = 0;
  std::vector<std::string> out{"stale"};
  // Two runs with the same seed must match in trials, count and colouring, and the stale output
  // line is cleared.
  g->SimAnS(out, 2, 0.95, 0.01, 3, 1234, false, first, nc1, niter1);
  EXPECT_TRUE(out.empty());
  g->SimAnS(out, 2, 0.95, 0.01, 3, 1234, false, second, nc2, niter2);
  EXPECT_EQ(niter1, niter2);
  EXPECT_EQ(nc1, nc2);
  EXPECT_EQ(Colours(first, n), Colours(second, n));
  EXPECT_EQ(CheckText(*g, first, nc1), "(no error)");
  EXPECT_EQ(first[n + 1], kJunk);
  // A pass cools from T0 / 2^p by 0.95 down below 0.01: the trial counts
  // follow from the parameters alone.
  int expected = 0;
  // Pass 0 starts at 2.0 and takes 104 trials to drop below 0.01, pass 1 starts at 1.0 and takes
  // 90, pass 2 starts at 0.5 and takes 77, for 271 in all.
  for (int p = 0; p < 3; ++p) {
    double t = 2.0 / (1 << p);
    do {
      ++expected;
      t *= 0.95;
    } while (!(t < 0.01));
  }
  EXPECT_EQ(niter1, expected);
  // Seeded from the clock: other draws, the same number of trials.
  TNODEINFO clocked = Junk();
  NODE nc3 = 0;
  int32_t niter3 = 0;
  // The true flag seeds from the clock, yet the trial count depends only on the temperatures.
  g->SimAnS(out, 2, 0.95, 0.01, 3, 1234, true, clocked, nc3, niter3);
  EXPECT_EQ(niter3, expected);
  EXPECT_EQ(CheckText(*g, clocked, nc3), "(no error)");
  // No pass: the greedy colouring along 1..N.
  TNODEINFO ffs = Junk();
  NODE ffs_nc = 0;
  g->FFS(ffs, ffs_nc);
  // Zero passes make no trials and return the FFS colouring.
  g->SimAnS(out, 2, 0.95, 0.01, 0, 1234, false, first, nc1, niter1);
  EXPECT_EQ(niter1, 0);
  EXPECT_EQ(nc1, ffs_nc);
  EXPECT_EQ(Colours(first, n), Colours(ffs, n));
}

TEST(Colouring, AnnealingOnTinyGraphsReturnsTheGreedyColouring) {
  auto one = Undirected(1, {});
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t niter = -1;
  std::vector<std::string> out;
  // A single node gets colour 1 with no trials, and slot 2 is untouched.
  one->SimAnS(out, 10, 0.5, 1, 5, 3, false, colour, nc, niter);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(colour[1], 1);
  EXPECT_EQ(niter, 0);
  EXPECT_EQ(colour[2], kJunk);
  auto none = std::make_unique<T_GRAPHE_LISTE>();
  // An empty store reports 0 colours and 0 trials.
  none->SimAnS(out, 10, 0.5, 1, 5, 3, false, colour, nc, niter);
  EXPECT_EQ(nc, 0);
  EXPECT_EQ(niter, 0);
}

TEST(Colouring, AnnealingRefusesParametersThatNeverCool) {
  auto g = Undirected(5, Cycle(5));
  for (const moltest::Cooling& t : moltest::CoolingCases()) {
    SCOPED_TRACE(std::to_string(t.t0) + " " + std::to_string(t.coef) + " " + std::to_string(t.eps));
    std::vector<std::string> out{"kept"};
    TNODEINFO colour = Junk();
    NODE nc = 0;
    int32_t niter = -1;
    // A run that ends makes exactly the trials its temperatures take; one to
    // be refused makes none, and fails at its first if it is let through.
    const std::optional<long> trials =
        t.ends ? moltest::TrialsUntilCool(t, 4) : std::optional<long>(0);
    ASSERT_TRUE(trials.has_value());
    // The bound is held across the call with the expected trial count, which is zero for
    // parameters that must be refused.
    const moltest::TrialBound bound(*trials);
    const std::string text = moltest::FailureText(
        [&] { g->SimAnS(out, t.t0, t.coef, t.eps, 4, 5, false, colour, nc, niter); });
    if (t.ends) {
      EXPECT_EQ(text, "(no error)");
      EXPECT_GT(niter, 0);
      EXPECT_EQ(niter, *trials);
    } else {
      EXPECT_EQ(text, std::string(kCheckPrefix) + "SimAnS: parametres de recuit invalides");
      // A refused run leaves out, niter and colour as they were, so the refusal comes before any
      // of them is written.
      EXPECT_EQ(out, std::vector<std::string>{"kept"});
      EXPECT_EQ(niter, -1);
      EXPECT_EQ(colour[1], kJunk);
    }
  }
}

TEST(Colouring, AnnealingRefusesExactlyThePassesThatNeverCool) {
  auto g = Undirected(2, Edges{{1, 2}});
  for (const moltest::Cooling& t : moltest::CoolingGrid()) {
    // Over three passes, TrialsUntilCool returns a count exactly when every pass cools; the run
    // must succeed in that case and be refused otherwise.
    const std::optional<long> trials = moltest::TrialsUntilCool(t, 3);
    SCOPED_TRACE(FloatToStr(t.t0) + " " + FloatToStr(t.coef) + " " + FloatToStr(t.eps));
    std::vector<std::string> out;
    TNODEINFO colour = Junk();
    NODE nc = 0;
    int32_t niter = -1;
    const moltest::TrialBound bound(trials.value_or(0));
    if (trials) {
      // Grid entries are limited to 100000 trials so the table stays quick.
      ASSERT_LE(*trials, 100000) << "too long a run for this table";
      g->SimAnS(out, t.t0, t.coef, t.eps, 3, 5, false, colour, nc, niter);
      EXPECT_EQ(niter, *trials);
    } else {
      EXPECT_EQ(moltest::FailureText(
                    [&] { g->SimAnS(out, t.t0, t.coef, t.eps, 3, 5, false, colour, nc, niter); }),
                std::string(kCheckPrefix) + "SimAnS: parametres de recuit invalides");
    }
  }
}

TEST(Colouring, TabuColRefusesBadListsAndBudgets) {
  auto g = Undirected(5, Cycle(5));
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t niter = 0;
  // Each entry pairs a tabu list length and an iteration budget with the message TabuCol must
  // report; a length of 102 is refused here, while 101 is accepted below.
  const std::pair<std::pair<int32_t, int32_t>, const char*> table[] = {
      {{102, 100}, "TabuCol: liste taboue trop longue"},
      {{-1, 100}, "TabuCol: liste taboue de longueur negative"},
      {{7, 0}, "TabuCol: NITMAX doit etre positif"},
      {{7, -3}, "TabuCol: NITMAX doit etre positif"},
  };
  for (const auto& [args, message] : table) {
    EXPECT_EQ(moltest::FailureText([&] { g->TabuCol(args.first, args.second, colour, nc, niter); }),
              std::string(kCheckPrefix) + message);
    // A refused call writes no colour.
    EXPECT_EQ(colour[1], kJunk);
  }
  // An empty tabu list stores nothing, however many moves are made: the
  // search on two colours runs its whole budget. A list of 101 entries is
  // allowed; it soon makes every move of the ten (node, colour) pairs tabu.
  for (auto [nt, moves] : {std::pair{0, 500}, std::pair{101, 6}}) {
    colour = Junk();
    g->TabuCol(nt, 500, colour, nc, niter);
    EXPECT_EQ(nc, 3);
    EXPECT_EQ(niter, moves);
    EXPECT_EQ(CheckText(*g, colour, nc), "(no error)");
  }
}

// ---------------------------------------------------------------- Traces

class ColouringTrace : public testing::Test {
 protected:
  // TRACE is global, so it is set for each test here and cleared afterwards to keep the other
  // tests untraced.
  void SetUp() override { TRACE = true; }
  void TearDown() override { TRACE = false; }
  // Records what the traced methods write and counts the pauses that read input.
  moltest::RecordingConsole console;
};

TEST_F(ColouringTrace, BacktrackAccountOfTheTriangle) {
  auto g = Undirected(3, Complete(3));
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t ndown = 0;
  // Nothing reaches stdout: the account goes through the console only, with three pauses, and no
  // file named "CON" is created.
  const std::string printed = moltest::Output([&] { g->Backtrack(1000, colour, nc, ndown); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(console.written,
            "\n"
            "Tree node #2, V2 = 3, U:. Give color 2.\n"
            "\n"
            "Tree node #3, V3 = 1, U:. 3 couleurs trouvees au noeud #3\n"
            " 3-coloring found!\n"
            "\n"
            "BACKTRACK to V1\n"
            "\n");
  EXPECT_EQ(console.reads, 3);
  EXPECT_FALSE(std::filesystem::exists("CON"));
}

TEST_F(ColouringTrace, BacktrackAccountRemovesColoursAfterABetterColouring) {
  // The greedy colouring along the largest-first order uses 3 colours here,
  // so the search goes on and cuts the branches above.
  auto g = Named("eight");
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t ndown = 0;
  g->Backtrack(1000, colour, nc, ndown);
  EXPECT_EQ(nc, 2);
  const std::vector<std::string> lines = SplitLines(console.written);
  int found = 0, backtracks = 0, pauses = 0;
  for (const std::string& line : lines) {
    if (line.find("-coloring found!") != std::string::npos) ++found;
    if (line.rfind("BACKTRACK to V", 0) == 0 ||
        line.find("empty. BACKTRACK to V") != std::string::npos)
      ++backtracks;
    if (line.empty()) ++pauses;
  }
  // Two colourings are found: 3 colours at tree node #8, then 2 colours.
  EXPECT_EQ(found, 2);
  EXPECT_NE(console.written.find("3 couleurs trouvees au noeud #8\n"), std::string::npos);
  EXPECT_NE(console.written.find(" 2-coloring found!\n"), std::string::npos);
  EXPECT_GT(backtracks, 0);
  EXPECT_EQ(pauses, console.reads + 1);  // each pause writes an empty line; one opens the account
}

TEST_F(ColouringTrace, TabuColAccountOfTheFiveCycle) {
  auto g = Undirected(5, Cycle(5));
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t niter = 0;
  // The account on the 5-cycle is the starting count of 3 and one attempt at K = 2 that ends with
  // one clash, with no pause.
  const std::string printed = moltest::Output([&] { g->TabuCol(7, 50, colour, nc, niter); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(console.written,
            "Nombre initial de couleurs: 3\n"
            "Essaie K=2, NClash: 1\n");
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(console.reads, 0);
}

TEST_F(ColouringTrace, TabuColReportsEachReduction) {
  auto g = Named("nine");
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t niter = 0;
  // On "nine", exactly four lines are printed: the initial count of 4, the attempt at K = 3, its
  // reduction to 0 clashes, and an attempt at K = 2 that does not reduce further.
  g->TabuCol(7, 1000, colour, nc, niter);
  ASSERT_EQ(nc, 3);
  const std::vector<std::string> lines = SplitLines(console.written);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Nombre initial de couleurs: 4");
  EXPECT_EQ(lines[1].rfind("Essaie K=3, NClash: ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("Reduced to 0 in ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Essaie K=2, NClash: ", 0), 0u);
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(ColouringTrace, LocalAndAnnealingAccounts) {
  auto g = Named("nine");
  TNODEINFO colour = Junk(), lfs = Junk();
  NODE nc = 0, lfs_nc = 0;
  g->LFS(lfs, lfs_nc);
  g->Local(colour, nc);
  // Each improvement found lowers the count by at least one.
  EXPECT_EQ(console.written.rfind("\nNC initial : " + std::to_string(lfs_nc) + "\n", 0), 0u);
  EXPECT_NE(console.written.find("Meilleur NC: " + std::to_string(nc) + "\n"), std::string::npos);

  std::vector<std::string> out;
  int32_t niter = 0;
  // SimAnS writes the FFS count first, then a header for each pass with T halved each time (1.5,
  // then 0.75); any other entry is a "Meilleur NC:" line followed by one more line.
  g->SimAnS(out, 1.5, 0.5, 0.1, 2, 99, false, colour, nc, niter);
  ASSERT_GE(out.size(), 3u);
  TNODEINFO ffs = Junk();
  NODE ffs_nc = 0;
  g->FFS(ffs, ffs_nc);
  EXPECT_EQ(out[0], "NC initial: " + std::to_string(ffs_nc));
  EXPECT_EQ(out[1], "Passe: 0,T: 1.5");
  const auto second = std::find(out.begin(), out.end(), "Passe: 1,T: 0.75");
  EXPECT_NE(second, out.end());
  // From the third entry onward, every entry other than the second pass header must be "Meilleur
  // NC:", and the entry after it is skipped.
  for (auto it = out.begin() + 2; it != out.end(); ++it) {
    if (it == second) continue;
    EXPECT_EQ(*it, "Meilleur NC:");
    ++it;
    ASSERT_NE(it, out.end());
  }
}

TEST_F(ColouringTrace, TabuColCatchesAnInconsistentConflictCount) {
  // A triangle with a second arc 1 -> 2: a move's predicted conflict count
  // no longer matches the rebuilt one.
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->Ecrire_NX(3);
  // heads[0] is a placeholder, so index k holds the head of arc k: node 1 owns arcs 1..3 (to 2, 2,
  // 3), node 2 owns arcs 4..5 (to 1, 3), and node 3 owns arcs 6..7 (to 1, 2).
  const NODE heads[] = {0, 2, 2, 3, 1, 3, 1, 2};
  for (ARCNUM k = 1; k <= 7; ++k) g->Ecrire_SUCC(k, heads[k]);
  g->Ecrire_HEAD(1, 1);
  g->Ecrire_HEAD(2, 4);
  g->Ecrire_HEAD(3, 6);
  g->Ecrire_HEAD(4, 8);
  g->Ecrire_M(7);
  TNODEINFO colour = Junk();
  NODE nc = 0;
  int32_t niter = 0;
  EXPECT_EQ(moltest::FailureText([&] { g->TabuCol(7, 100, colour, nc, niter); }),
            std::string(kCheckPrefix) + "Clash crash");
  // With TRACE off, the same call makes no such report and ends with 3 colours.
  TRACE = false;
  g->TabuCol(7, 100, colour, nc, niter);
  EXPECT_EQ(nc, 3);
}
