// Neighbour slots and the fans of triangles over them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "mesh.h"

using namespace suite::loomshell;

namespace {

std::vector<int> Indices(const NeighbourSlots& s) {
  return std::vector<int>(s.index.begin(), s.index.begin() + s.count);
}

// The latent samples of a trained map: x steps evenly, y follows the golden
// ratio sequence, both stretched onto [-1, 1].
std::vector<Vec2d> GoldenLattice(int n) {
  std::vector<Vec2d> p(n);
  double ymin = 1, ymax = 0;
  for (int i = 1; i <= n; ++i) {
    double ip;
    p[i - 1] = {double(i) / n, std::modf(i * 3.2360679774997896964 * 0.5, &ip)};
    ymin = std::min(ymin, p[i - 1].y);
    ymax = std::max(ymax, p[i - 1].y);
  }
  for (Vec2d& q : p)
    q = {(q.x - 1.0 / n) * 2 / (1 - 1.0 / n) - 1, (q.y - ymin) * 2 / (ymax - ymin) - 1};
  return p;
}

}  // namespace

TEST(Neighbours, TenSamplesOnALineNearestFirstLaterWinsTies) {
  // Spaced 0.25 so that distances to the left and to the right tie exactly.
  std::vector<Vec2d> s;
  for (int i = 0; i < 10; ++i) s.push_back({-1 + 0.25 * i, 0.5});
  const std::vector<NeighbourSlots> slots = NearestNeighboursByScan(s);
  EXPECT_EQ(Indices(slots[0]), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(slots[0].dist2[0], 0.0625);
  // Node 5 has equal distances on both sides: the higher number comes first.
  EXPECT_EQ(Indices(slots[5]), (std::vector<int>{6, 4, 7, 3, 8, 2}));
  EXPECT_EQ(Indices(slots[9]), (std::vector<int>{8, 7, 6, 5, 4, 3}));
  for (const NeighbourSlots& n : slots) EXPECT_EQ(n.count, 6);
}

TEST(Neighbours, OnlySamplesWithinReachCountAndTheReachItselfDoes) {
  // Squared distances from sample 0: 4 (exactly the reach) and 8 (beyond).
  const std::vector<Vec2d> s = {{-1, -1}, {-1, 1}, {1, 1}};
  const std::vector<NeighbourSlots> slots = NearestNeighboursByScan(s);
  EXPECT_EQ(Indices(slots[0]), (std::vector<int>{1}));
  EXPECT_EQ(Indices(slots[1]), (std::vector<int>{2, 0}));  // a tie at 4: later first
  EXPECT_EQ(Indices(slots[2]), (std::vector<int>{1}));
  // A lone neighbour makes no triangle: there is no second real slot.
  EXPECT_TRUE(FanTriangles({slots[0]}).empty());
}

TEST(Mesh, SixTrianglesPerNodeAsAFanInDistanceOrder) {
  const std::vector<Vec2d> s = GoldenLattice(25);
  const std::vector<NeighbourSlots> slots = NearestNeighbours(s);
  const std::vector<Triangle> tris = FanTriangles(slots);
  ASSERT_EQ(tris.size(), 25u * 6);
  for (int i = 0; i < 25; ++i) {
    const NeighbourSlots& n = slots[i];
    ASSERT_EQ(n.count, 6);
    for (int j = 0; j < 6; ++j)
      EXPECT_EQ(tris[i * 6 + j], (Triangle{i, n.index[j], n.index[(j + 1) % 6]}));
  }
}

TEST(Mesh, FewerThanSixNeighboursGiveOnlyTrianglesBetweenRealOnes) {
  // Five samples: each has four neighbours and so three triangles, none of
  // them reaching for a node that does not exist.
  const std::vector<Vec2d> s = {{0, 0}, {0.1, 0}, {0, 0.3}, {0.5, 0.5}, {-0.2, 0.1}};
  const std::vector<NeighbourSlots> slots = NearestNeighbours(s);
  const std::vector<Triangle> tris = FanTriangles(slots);
  ASSERT_EQ(tris.size(), 5u * 3);
  for (size_t t = 0; t < tris.size(); ++t) {
    const int i = static_cast<int>(t / 3), j = static_cast<int>(t % 3);
    EXPECT_EQ(tris[t], (Triangle{i, slots[i].index[j], slots[i].index[j + 1]}));
    for (int v : tris[t]) {
      EXPECT_GE(v, 0);
      EXPECT_LT(v, 5);
    }
  }
}

TEST(Neighbours, GridSearchAgreesWithTheFullScan) {
  struct Case {
    const char* what;
    std::vector<Vec2d> samples;
  };
  std::vector<Case> cases;
  cases.push_back({"golden lattice 625", GoldenLattice(625)});
  cases.push_back({"golden lattice 2000", GoldenLattice(2000)});
  {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Vec2d> r(1500);
    for (Vec2d& p : r) p = {u(gen), u(gen)};
    cases.push_back({"random square", r});
    // A sparse set: most neighbours lie many cells away, some beyond reach.
    std::vector<Vec2d> sparse(80);
    for (Vec2d& p : sparse) p = {u(gen) * 3, u(gen) * 3};
    cases.push_back({"sparse, wider than the reach", sparse});
  }
  {
    // A regular grid with exact binary coordinates: ties everywhere.
    std::vector<Vec2d> g;
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 30; ++j) g.push_back({-1 + i / 16.0, -1 + j / 16.0});
    cases.push_back({"regular grid", g});
    // Duplicates, a point on a line of its own, points that are not finite.
    std::vector<Vec2d> odd = g;
    odd.insert(odd.begin() + 10, g.begin(), g.begin() + 40);
    odd.push_back({std::numeric_limits<double>::quiet_NaN(), 0});
    odd.push_back({0, std::numeric_limits<double>::infinity()});
    odd.push_back({0.37, 5.0});
    cases.push_back({"duplicates and non-finite", odd});
    std::vector<Vec2d> line;
    for (int i = 0; i < 300; ++i) line.push_back({-1 + i / 128.0, 0.25});
    cases.push_back({"all on one line", line});
    cases.push_back({"all at one place", std::vector<Vec2d>(100, Vec2d{0.5, 0.5})});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NeighbourSlots> scan = NearestNeighboursByScan(c.samples);
    const std::vector<NeighbourSlots> grid = NearestNeighbours(c.samples);
    ASSERT_EQ(scan.size(), grid.size());
    int differing = 0;
    for (size_t i = 0; i < scan.size(); ++i)
      if (scan[i].count != grid[i].count || scan[i].index != grid[i].index ||
          scan[i].dist2 != grid[i].dist2)
        ++differing;
    EXPECT_EQ(differing, 0);
  }
}
