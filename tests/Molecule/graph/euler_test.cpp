#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphstore.h"
#include "graphtest_support.h"
#include "netbuild_support.h"

using namespace suite;
using moltest::ArcSpec;
using moltest::FailureText;
using moltest::Net;

namespace {

const std::string kPrefix = "Unite: U_GRAPHES, Message : ";

std::vector<NODE> Walk(const TSUCC& WALK, ARCNUM LAST) {
  return std::vector<NODE>(WALK.begin() + 1, WALK.begin() + 1 + LAST);
}

struct WalkResult {
  bool FOUND = false;
  ARCNUM LAST = 0;
  std::unique_ptr<TSUCC> WALK = std::make_unique<TSUCC>();
  std::vector<NODE> nodes() const { return Walk(*WALK, LAST); }
};

using WalkMethod = void (T_GRAPHE_LISTE::*)(bool&, TSUCC&, ARCNUM&) const;

// Runs a walk method on out arguments filled with junk.
WalkResult RunWalk(const Net& net, WalkMethod method) {
  WalkResult r;
  moltest::Junk(*r.WALK);
  r.LAST = 12345;
  r.FOUND = true;
  ((*net.g).*method)(r.FOUND, *r.WALK, r.LAST);
  return r;
}

WalkResult Chain(const Net& net) { return RunWalk(net, &T_GRAPHE_LISTE::EulerChain); }
WalkResult Path(const Net& net) { return RunWalk(net, &T_GRAPHE_LISTE::EulerPath); }

// A walk checked step by step against the arcs it was made from.
struct Steps {
  int copies = 0;  // steps along an arc beyond its given number
  int unused = 0;  // given arcs never walked
};

// Every step of `walk` must follow one of `arcs`, either way when `undirected`
// (loops, which no undirected walk takes, left out). Each arc given counts
// once; a further step along it is a copy.
Steps CheckSteps(const std::vector<ArcSpec>& arcs, bool undirected, const std::vector<NODE>& walk) {
  const auto key = [&](NODE x, NODE y) {
    return undirected && y < x ? std::make_pair(y, x) : std::make_pair(x, y);
  };
  std::map<std::pair<NODE, NODE>, int> left;
  for (const ArcSpec& a : arcs)
    if (!undirected || a.x != a.y) ++left[key(a.x, a.y)];
  Steps steps;
  for (size_t i = 0; i + 1 < walk.size(); ++i) {
    const auto arc = key(walk[i], walk[i + 1]);
    const auto it = left.find(arc);
    if (it == left.end()) {
      ADD_FAILURE() << "step " << i + 1 << ": no arc " << walk[i] << "->" << walk[i + 1];
    } else if (it->second > 0) {
      --it->second;
    } else {
      ++steps.copies;
    }
  }
  for (const auto& [arc, n] : left) steps.unused += n;
  return steps;
}

// An Euler walk: no step twice along one edge or arc, and with FOUND every
// one walked.
void ExpectEulerWalk(const std::vector<ArcSpec>& arcs, bool undirected, const WalkResult& r) {
  const Steps steps = CheckSteps(arcs, undirected, r.nodes());
  EXPECT_EQ(steps.copies, 0);
  if (r.FOUND) {
    EXPECT_EQ(steps.unused, 0);
  }
}

}  // namespace

TEST(EulerChain, KnownWalks) {
  struct Case {
    const char* what;
    NODE n;
    std::vector<ArcSpec> edges;
    bool found;
    std::vector<NODE> walk;
  };
  const std::vector<Case> cases = {
      {"triangle", 3, {{1, 2}, {2, 3}, {1, 3}}, true, {1, 2, 3, 1}},
      {"path from the first odd node", 3, {{1, 2}, {2, 3}}, true, {1, 2, 3}},
      {"two triangles", 6, {{1, 2}, {2, 3}, {1, 3}, {4, 5}, {5, 6}, {4, 6}}, false, {1, 2, 3, 1}},
      {"house",
       5,
       {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 5}},
       true,
       {1, 2, 3, 4, 5, 3, 1, 4, 2}},
      {"a loop is dropped", 2, {{1, 2}, {2, 2}}, true, {1, 2}},
      // The loop at 1, one arc, adds 2 to the degree of 1: the odd nodes are
      // 2 and 3, and the walk runs from one to the other.
      {"a loop keeps the parity", 3, {{1, 2}, {1, 3}, {1, 1}}, true, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkResult r = Chain(moltest::Undirected(c.n, c.edges));
    EXPECT_EQ(r.FOUND, c.found);
    EXPECT_EQ(r.nodes(), c.walk);
    EXPECT_EQ((*r.WALK)[r.LAST + 1], 777);
    ExpectEulerWalk(c.edges, true, r);
  }
}

TEST(EulerChain, FourOddNodesLeaveTheWalkUntouched) {
  for (const std::vector<ArcSpec>& edges :
       {std::vector<ArcSpec>{{1, 2}, {1, 3}, {1, 4}, {1, 5}},
        std::vector<ArcSpec>{{1, 2}, {1, 2}, {1, 3}, {1, 3}, {1, 4}, {2, 4}, {3, 4}}}) {
    WalkResult r = Chain(moltest::Undirected(edges.size() == 4 ? 5 : 4, edges));
    EXPECT_FALSE(r.FOUND);
    EXPECT_EQ(r.LAST, 12345u);
    EXPECT_EQ((*r.WALK)[1], 777);
  }
}

TEST(EulerChain, Refusals) {
  Net directed = moltest::Directed(2, {{1, 2}, {2, 1}});
  bool FOUND = false;
  ARCNUM LAST = 0;
  auto WALK = std::make_unique<TSUCC>();
  EXPECT_EQ(FailureText([&] { directed.g->EulerChain(FOUND, *WALK, LAST); }),
            kPrefix + "EulerChain: graphe orient\x82");
  // Marked undirected, but 1 -> 2 and 1 -> 3 have no partner arcs: the
  // slots would spill past node 2's block.
  Net odd = moltest::Directed(3, {{1, 2}, {1, 3}, {2, 3}, {3, 2}});
  odd.g->Ecrire_SIMPLE(true);
  EXPECT_EQ(FailureText([&] { odd.g->EulerChain(FOUND, *WALK, LAST); }),
            kPrefix + "EulerChain: graphe non symetrique");
  // Every block has room, but 1 -> 3 has no partner while the loop's slot at
  // 3 takes it: the walk would step from 3 to 2.
  Net unpaired = moltest::Directed(3, {{1, 2}, {1, 3}, {2, 1}, {2, 1}, {3, 3}});
  unpaired.g->Ecrire_SIMPLE(true);
  EXPECT_EQ(FailureText([&] { unpaired.g->EulerChain(FOUND, *WALK, LAST); }),
            kPrefix + "EulerChain: graphe non symetrique");
  // Every slot count and every degree fits, but 1 -> 3 and 3 -> 2 are no
  // edges: the walk 1, 3 would use one that does not exist.
  Net crossed = moltest::Directed(3, {{1, 3}, {3, 2}});
  crossed.g->Ecrire_SIMPLE(true);
  EXPECT_EQ(FailureText([&] { crossed.g->EulerChain(FOUND, *WALK, LAST); }),
            kPrefix + "EulerChain: graphe non symetrique");
  // Four odd nodes end the search at once, but not before the pairing is
  // checked: 1 -> 2 .. 1 -> 5 without their partners.
  Net star = moltest::Directed(5, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}});
  star.g->Ecrire_SIMPLE(true);
  EXPECT_EQ(FailureText([&] { star.g->EulerChain(FOUND, *WALK, LAST); }),
            kPrefix + "EulerChain: graphe non symetrique");
}

// Every store of up to 4 nodes and 5 arcs, each node's arcs in every order,
// marked undirected: refused exactly when its arcs do not pair up as a
// multiset (loops aside), and otherwise walked step by step along its edges,
// from the first odd node (else node 1) through the whole component of that
// node, FOUND exactly when that takes in every edge.
TEST(EulerChain, EveryStoreOfUpToFourNodesAndFiveArcs) {
  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->Ecrire_SIMPLE(true);
  WalkResult r;
  long stores = 0, refused = 0, walked = 0, complete = 0;
  std::vector<ArcSpec> arcs;
  NODE n = 0;
  const auto check = [&] {
    ++stores;
    ARCNUM k = 0;
    for (NODE x = 1; x <= n; ++x) {
      g->Ecrire_HEAD(x, k + 1);
      for (const ArcSpec& a : arcs)
        if (a.x == x) g->Ecrire_SUCC(++k, a.y);
    }
    g->Ecrire_HEAD(static_cast<NODE>(n + 1), k + 1);
    g->Ecrire_M(k);
    std::string what = "n=" + std::to_string(n) + ":";
    for (const ArcSpec& a : arcs) what += " " + std::to_string(a.x) + "->" + std::to_string(a.y);
    SCOPED_TRACE(what);

    int count[5][5] = {};
    for (const ArcSpec& a : arcs) ++count[a.x][a.y];
    bool paired = true;
    for (int x = 1; x <= n; ++x)
      for (int y = 1; y <= n; ++y) paired = paired && (x == y || count[x][y] == count[y][x]);
    // A walk has at most 6 nodes: junk in the first entries shows what it
    // wrote (the whole array, at 200 KB a store, would take most of the time).
    std::fill(r.WALK->begin(), r.WALK->begin() + 16, NODE{777});
    r.LAST = 12345;
    r.FOUND = true;
    const std::string text = FailureText([&] { g->EulerChain(r.FOUND, *r.WALK, r.LAST); });
    if (!paired) {
      ++refused;
      EXPECT_EQ(text, kPrefix + "EulerChain: graphe non symetrique");
      return;
    }
    ASSERT_EQ(text, "(no error)");
    // The edges, once each, and the parity of each node without its loops.
    std::vector<ArcSpec> edges;
    int degree[5] = {};
    for (int x = 1; x <= n; ++x)
      for (int y = x + 1; y <= n; ++y)
        for (int e = 0; e < count[x][y]; ++e) {
          edges.push_back({static_cast<NODE>(x), static_cast<NODE>(y)});
          ++degree[x];
          ++degree[y];
        }
    NODE start = 0, end = 0;
    int odd = 0;
    for (NODE x = 1; x <= n; ++x) {
      if (degree[x] % 2 == 0) continue;
      if (++odd == 1)
        start = x;
      else
        end = x;
    }
    if (odd > 2) {
      EXPECT_FALSE(r.FOUND);
      EXPECT_EQ(r.LAST, 12345u);
      EXPECT_EQ((*r.WALK)[1], 777);
      return;
    }
    ++walked;
    if (start == 0) start = end = 1;
    const std::vector<NODE> walk = r.nodes();
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(walk.front(), start);
    EXPECT_EQ((*r.WALK)[r.LAST + 1], 777);
    const Steps steps = CheckSteps(edges, true, walk);
    EXPECT_EQ(steps.copies, 0);
    // The component of the start, by its edges.
    std::vector<bool> in(n + 1, false);
    in[start] = true;
    for (bool grew = true; grew;) {
      grew = false;
      for (const ArcSpec& e : edges)
        if (in[e.x] != in[e.y]) in[e.x] = in[e.y] = grew = true;
    }
    int outside = 0;
    for (const ArcSpec& e : edges) outside += !in[e.x];
    EXPECT_EQ(steps.unused, outside);
    EXPECT_EQ(r.FOUND, outside == 0);
    complete += r.FOUND;
    if (r.FOUND) {
      EXPECT_EQ(walk.back(), end);
    }
  };
  // Arcs are added in order of their tails, each tail's arcs in every order.
  std::function<void()> extend = [&] {
    check();
    if (arcs.size() == 5) return;
    for (NODE x = arcs.empty() ? 1 : arcs.back().x; x <= n; ++x)
      for (NODE y = 1; y <= n; ++y) {
        arcs.push_back({x, y});
        extend();
        arcs.pop_back();
      }
  };
  for (n = 1; n <= 4; ++n) {
    g->Ecrire_NX(n);
    extend();
  }
  // Every store once: n^m C(m + n - 1, n - 1) of n nodes and m arcs.
  long expected = 0;
  for (long nodes = 1; nodes <= 4; ++nodes)
    for (long m = 0, per = 1; m <= 5; ++m, per *= nodes) {
      long choose = 1;  // C(m + nodes - 1, nodes - 1)
      for (long i = 1; i < nodes; ++i) choose = choose * (m + i) / i;
      expected += per * choose;
    }
  EXPECT_EQ(stores, expected);
  EXPECT_GT(refused, 0);
  EXPECT_GT(walked, 0);
  EXPECT_GT(complete, 0);
}

TEST(EulerPath, KnownWalks) {
  struct Case {
    const char* what;
    NODE n;
    std::vector<ArcSpec> arcs;
    bool found;
    std::vector<NODE> walk;  // empty: untouched
  };
  const std::vector<Case> cases = {
      {"circuit", 3, {{1, 2}, {2, 3}, {3, 1}}, true, {1, 2, 3, 1}},
      {"path from the +1 node", 3, {{1, 2}, {2, 3}}, true, {1, 2, 3}},
      {"start in the middle", 3, {{2, 1}, {1, 3}, {3, 1}}, true, {2, 1, 3, 1}},
      {"balance +2", 3, {{1, 2}, {1, 3}}, false, {}},
      {"two starts", 4, {{1, 2}, {3, 4}}, false, {}},
      {"disconnected", 4, {{1, 2}, {2, 1}, {3, 4}, {4, 3}}, false, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkResult r = Path(moltest::Directed(c.n, c.arcs));
    EXPECT_EQ(r.FOUND, c.found);
    if (c.walk.empty()) {
      EXPECT_EQ(r.LAST, 12345u);
      EXPECT_EQ((*r.WALK)[1], 777);
    } else {
      EXPECT_EQ(r.nodes(), c.walk);
      ExpectEulerWalk(c.arcs, false, r);
    }
  }
  Net simple = moltest::Undirected(2, {{1, 2}});
  bool FOUND = false;
  ARCNUM LAST = 0;
  auto WALK = std::make_unique<TSUCC>();
  EXPECT_EQ(FailureText([&] { simple.g->EulerPath(FOUND, *WALK, LAST); }),
            kPrefix + "EulerPath: graphe simple");
}

TEST(Postman, ToursAndTheirCosts) {
  struct Case {
    const char* what;
    NODE n;
    std::vector<ArcSpec> arcs;
    int32_t K;
    ARCNUM LAST;
    int copies;
  };
  const std::vector<Case> cases = {
      {"balanced circuit", 3, {{1, 2, 1}, {2, 3, 2}, {3, 1, 3}}, 6, 4, 0},
      {"one copy", 3, {{1, 2, 1}, {2, 1, 1}, {2, 3, 1}, {3, 1, 1}}, 5, 6, 1},
      // The copied path costs 40 001, above the old label ceiling.
      {"dear copies",
       5,
       {{1, 2, 1}, {2, 3, 1}, {3, 4, 20000}, {4, 5, 20000}, {5, 1, 1}, {1, 3, 1}},
       80005,
       10,
       3},
      {"three copies",
       6,
       {{1, 2, 3},
        {2, 3, 4},
        {3, 4, 2},
        {4, 1, 7},
        {1, 3, 5},
        {2, 4, 1},
        {4, 2, 6},
        {3, 1, 2},
        {2, 5, 2},
        {5, 6, 3},
        {6, 2, 4},
        {5, 3, 8}},
       54,
       16,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Net net = moltest::Directed(c.n, c.arcs);
    auto WALK = std::make_unique<TSUCC>();
    moltest::Junk(*WALK);
    ARCNUM LAST = 0;
    int32_t K = -1;
    net.g->Postman(*net.A, *WALK, LAST, K);
    EXPECT_EQ(K, c.K);
    EXPECT_EQ(LAST, c.LAST);
    const std::vector<NODE> walk = Walk(*WALK, LAST);
    EXPECT_EQ(walk.front(), walk.back()) << "the tour closes";
    const Steps steps = CheckSteps(c.arcs, false, walk);
    EXPECT_EQ(steps.unused, 0);
    EXPECT_EQ(steps.copies, c.copies);
  }
}

TEST(Postman, Refusals) {
  auto WALK = std::make_unique<TSUCC>();
  ARCNUM LAST = 0;
  int32_t K = 0;
  const auto run = [&](const Net& net) {
    return FailureText([&] { net.g->Postman(*net.A, *WALK, LAST, K); });
  };
  EXPECT_EQ(run(moltest::Undirected(2, {{1, 2, 1}})), kPrefix + "Postman: graphe simple");
  EXPECT_EQ(run(moltest::Directed(3, {{1, 2, 1}, {2, 1, 1}})),
            kPrefix + "Postman: graphe non fortement connexe");
  EXPECT_EQ(run(moltest::Directed(3, {{1, 2, 1}, {2, 3, 1}})),
            kPrefix + "Postman: graphe non fortement connexe");

  // 998 nodes: the network of 1000 nodes exceeds the store.
  std::vector<ArcSpec> ring;
  for (NODE x = 1; x <= 998; ++x) ring.push_back({x, static_cast<NODE>(x % 998 + 1), 1});
  ring.push_back({1, 3, 1});
  EXPECT_EQ(run(moltest::Directed(998, ring)),
            kPrefix + "Ecrire_NX: NX=1000 et NY=0 depassent 999 noeuds");

  // 39 999 units must cross the one arc 2 -> 1, which takes 32 767.
  std::vector<ArcSpec> narrow(40000, ArcSpec{1, 2, 1});
  narrow.push_back({2, 1, 1});
  EXPECT_EQ(run(moltest::Directed(2, narrow)), kPrefix + "Postman: flot insuffisant");

  // 99 899 arcs plus an arc to the sink and one from the source.
  std::vector<ArcSpec> full(50000, ArcSpec{1, 2, 1});
  full.insert(full.end(), 49899, ArcSpec{2, 1, 1});
  EXPECT_EQ(run(moltest::Directed(2, full)), kPrefix + "DirectedCPP: trop d'arcs");

  // 89 992 copies on top of 90 010 arcs (two pairs joined by 1 -> 3 -> 1).
  std::vector<ArcSpec> many = {{1, 3, 1}, {3, 1, 1}};
  many.insert(many.end(), 4, ArcSpec{1, 2, 1});
  many.insert(many.end(), 45000, ArcSpec{2, 1, 1});
  many.insert(many.end(), 4, ArcSpec{3, 4, 1});
  many.insert(many.end(), 45000, ArcSpec{4, 3, 1});
  EXPECT_EQ(run(moltest::Directed(4, many)), kPrefix + "Postman: trop d'arcs");

  // Costs alone beyond 32 bits.
  std::vector<ArcSpec> dear(49950, ArcSpec{1, 2, 32767});
  dear.insert(dear.end(), 49950, ArcSpec{2, 1, 32767});
  EXPECT_EQ(run(moltest::Directed(2, dear)), kPrefix + "Postman: total hors limites");
}
