// The model base: latent point sets, the basis matrix, the width default,
// re-initialisation of a loaded model, projection and the checked Dim
// operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "errors.h"
#include "gtmbase.h"
#include "gtmfull.h"

using namespace suite;

namespace {

// One expected lattice point: x is compared with column 1 and y with column 2 of a CreateMMatrix
// row.
struct Point {
  double x, y;
};

// Expected point sets, computed independently (exact rational arithmetic for
// the extended-precision product, then the same double formulas).
const std::vector<std::vector<Point>> kLattices = {
    {{0, 0}},
    {{-1, 1}, {1, -1}},
    {{-1, 0.23606797749978936}, {-1.1102230246251565e-16, -1}, {1, 1}},
    {{-1, 0.23606797749978936},
     {-0.33333333333333337, -1},
     {0.33333333333333326, 1},
     {1, -0.23606797749978936}},
    {{-1, 0.38196601125010488},
     {-0.5, -0.61803398874989524},
     {-1.1102230246251565e-16, 1},
     {0.50000000000000022, 0},
     {1, -1}},
};

TEST(CreateMMatrix, SmallLatticesMatchTheReference) {
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const TMatrix A = CreateMMatrix(n);
    // The matrix carries a row 0 and a column 0, so n points take n + 1 rows and two coordinates
    // take 3 columns; row 0 is never compared.
    ASSERT_EQ(A.Rows(), n + 1);
    ASSERT_EQ(A.Cols(), 3);
    for (int i = 1; i <= n; ++i) {
      // EXPECT_DOUBLE_EQ allows a few units in the last place, enough for the reference's other
      // summation order.
      EXPECT_DOUBLE_EQ(A[i][1], kLattices[n - 1][i - 1].x) << "row " << i;
      EXPECT_DOUBLE_EQ(A[i][2], kLattices[n - 1][i - 1].y) << "row " << i;
    }
  }
}

// With 625 points the first x is exactly -1, the last exactly 1, and the y values reach both -1
// and 1 exactly, so EXPECT_EQ is used rather than a tolerance.
TEST(CreateMMatrix, SpansTheSquareEdgeToEdge) {
  const TMatrix A = CreateMMatrix(625);
  // Both bounds start outside [-1, 1], so the first point always replaces them.
  double ymin = 2, ymax = -2;
  for (int i = 1; i <= 625; ++i) {
    ymin = std::min(ymin, A[i][2]);
    ymax = std::max(ymax, A[i][2]);
  }
  EXPECT_EQ(A[1][1], -1.0);
  EXPECT_EQ(A[625][1], 1.0);
  EXPECT_EQ(ymin, -1.0);
  EXPECT_EQ(ymax, 1.0);
}

TEST(CreateMMatrix, RefusesFewerThanOnePoint) {
  for (int n : {0, -3}) {
    try {
      CreateMMatrix(n);
      FAIL() << "no error for " << n;
    } catch (const SetupRefused& e) {
      // The message quotes the refused count in parentheses, e.g. "(-3)" for n = -3.
      EXPECT_NE(std::string(e.what()).find("(" + std::to_string(n) + ")"), std::string::npos)
          << e.what();
    }
  }
}

// With width 1.88 and d1, d2 the centre-minus-node differences, each cell is exp(-0.5 * (d2² /
// 1.88² + d1²)): only the second coordinate is divided by the width.
TEST(BasisMatrix, WidthDividesOnlyTheSecondCoordinate) {
  TGTMBase g;
  g.Init(9, 4, 1.88);
  // The isotropic function would give 1, 0.75653, 0.71601, 0.55024.
  const double expected[] = {1, 0.64509083153953980, 0.37853461463521980, 0.13113411747524664};
  // Row 1 is compared with an absolute tolerance of 1e-15 against independently computed values.
  for (int m = 1; m <= 4; ++m) EXPECT_NEAR(g.Phi()[1][m], expected[m - 1], 1e-15) << m;
  // Every cell is the same formula over the rebuilt point sets.
  for (int k = 1; k <= 9; ++k)
    for (int m = 1; m <= 4; ++m) {
      // Phi is K x M: row k uses node k of MatX, column m uses centre m of MatM.
      const double d1 = g.MatM()[m][1] - g.MatX()[k][1], d2 = g.MatM()[m][2] - g.MatX()[k][2];
      EXPECT_DOUBLE_EQ(g.Phi()[k][m], std::exp(-0.5 * (d2 * d2 / (1.88 * 1.88) + d1 * d1)));
    }
}

// Any width not above 0 (0, -1, -0.5) takes the default 0.2256 for K = 625, and a positive width
// is kept as given.
TEST(Init, WidthDefaultsFromTheNumberOfSamples) {
  struct Case {
    double given, expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case c : {Case{0, 0.2256}, Case{-1, 0.2256}, Case{-0.5, 0.2256}, Case{0.7, 0.7}}) {
    TGTMBase g;
    g.Init(625, 4, c.given);
    EXPECT_DOUBLE_EQ(g.Sigma(), c.expected) << c.given;
  }
  TGTMBase g;
  // NaN passes both tests unchanged, so Sigma stays NaN rather than taking the default.
  g.Init(625, 4, nan);
  EXPECT_TRUE(std::isnan(g.Sigma()));
}

// Restart keeps the W matrix itself, as the SharesWith check shows, with all its cells including
// column 0, while MatX and Phi are rebuilt and lose the planted 42s.
TEST(Init, RestartKeepsTheWeightsAndRebuildsTheGeometry) {
  TGTMBase g;
  g.D() = 3;
  g.Init(9, 4, 1.0);
  g.W()[2][3] = 7.5;
  g.W()[1][0] = -2.0;  // column 0 is stored too
  const TMatrix loaded = g.W();
  const TMatrix freshX = CreateMMatrix(9);
  g.MatX()[5][1] = 42;  // as a model file could have left it
  g.Phi()[2][2] = 42;
  g.Restart() = true;
  g.Init();
  EXPECT_TRUE(g.W().SharesWith(loaded));
  EXPECT_EQ(g.W()[2][3], 7.5);
  EXPECT_EQ(g.W()[1][0], -2.0);
  EXPECT_EQ(g.MatX()[5][1], freshX[5][1]);
  EXPECT_NE(g.Phi()[2][2], 42);

  // Weights of another shape than D x M would be read past: they get the
  // missing cells as 0 and keep the others.
  g.D() = 5;
  // Raising D to 5 grows W to 6 rows: W[2][3] keeps 7.5 and the new cell W[5][4] is 0.
  g.Init();
  ASSERT_EQ(g.W().Rows(), 6);
  EXPECT_EQ(g.W()[2][3], 7.5);
  EXPECT_EQ(g.W()[5][4], 0.0);
}

// A count below 1 throws SetupRefused; K = 32768 or M = 40000 throws FatalSetupError with status
// 1. In every case MatX, MatM and Phi stay empty, so the checks run before anything is built.
TEST(Init, RefusesCountsOutOfRangeBeforeBuildingAnything) {
  // Counts below 1 are refused and the program goes on; the caps end it.
  struct Case {
    int k, m;
    std::string text;
    bool ends;
  };
  for (const Case& c :
       {Case{0, 4, "number of samples K (0)", false}, Case{-2, 4, "samples K (-2)", false},
        Case{9, 0, "number of traits M (0)", false},
        Case{32768, 4, "number of samples (32768) over the maximum allowed", true},
        Case{9, 40000, "number of traits (40000) over the maximum allowed", true}}) {
    TGTMBase g;
    try {
      g.Init(c.k, c.m, 1.0);
      FAIL() << c.text;
    } catch (const FatalSetupError& e) {
      // c.ends tells which of the two catches is the right one; landing in the other one fails the
      // case.
      EXPECT_TRUE(c.ends) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      EXPECT_EQ(e.status(), 1);
    } catch (const SetupRefused& e) {
      EXPECT_FALSE(c.ends) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    EXPECT_TRUE(g.MatX().Empty());
    EXPECT_TRUE(g.MatM().Empty());
    EXPECT_TRUE(g.Phi().Empty());
  }
}

// R has nodes as rows and instances as columns; projection n is the R-weighted sum of the node
// positions in MatX, summed k = 1..5 in order, and compared exactly, so Project must add in that
// same order.
TEST(Project, WeightsTheNodePositionsInNodeOrder) {
  TGTMBase g;
  g.Init(5, 2, 1.0);
  // 13 instances: one full block of eight and a partial one.
  const int N = 13;
  g.N() = N;
  g.DimR();
  for (int n = 1; n <= N; ++n)
    for (int k = 1; k <= 5; ++k) g.R()[k][n] = ((n * 7 + k * 3) % 5 + 1) / 15.0;
  g.Project();
  ASSERT_EQ(g.MatPrj().Rows(), N + 1);
  for (int n = 1; n <= N; ++n) {
    double x = 0, y = 0;
    for (int k = 1; k <= 5; ++k) {
      x += g.R()[k][n] * g.MatX()[k][1];
      y += g.R()[k][n] * g.MatX()[k][2];
    }
    EXPECT_EQ(g.MatPrj()[n][1], x) << n;
    EXPECT_EQ(g.MatPrj()[n][2], y) << n;
  }
}

// With no instances set, Project still gives MatPrj its row 0.
TEST(Project, NoInstancesLeavesOnlyRowZero) {
  TGTMBase g;
  g.Init(4, 2, 1.0);
  g.Project();
  EXPECT_EQ(g.MatPrj().Rows(), 1);
}

// Each case leaves one size that its Dim method needs at 0; the message must match exactly and the
// status must be 1.
TEST(DimChecks, UnsetSizesEndTheProgramWithTheirMessage) {
  struct Case {
    // A lambda without captures converts to this function pointer.
    void (*dim)(TGTMBase&);
    int n, d, k, m;
    const char* message;
  };
  const Case cases[] = {
      {[](TGTMBase& g) { g.DimR(); }, 0, 1, 3, 1,
       "ERROR TGTMBase.DimR: number of samples K and/or number of instances N not set."},
      {[](TGTMBase& g) { g.DimR(); }, 2, 1, 0, 1,
       "ERROR TGTMBase.DimR: number of samples K and/or number of instances N not set."},
      {[](TGTMBase& g) { g.DimW(); }, 1, 0, 1, 2,
       "ERROR TGTMBase.DimW: input space dimension D and/or number of traits M not set."},
      {[](TGTMBase& g) { g.DimW(); }, 1, 2, 1, 0,
       "ERROR TGTMBase.DimW: input space dimension D and/or number of traits M not set."},
      {[](TGTMBase& g) { g.DimMatM(); }, 1, 1, 1, 0,
       "ERROR TGTMBase.DimMatM: number of traits M not set."},
      {[](TGTMBase& g) { g.DimMatX(); }, 1, 1, 0, 1,
       "ERROR TGTMBase.DimMatX: number of samples K not set."},
  };
  for (const Case& c : cases) {
    TGTMBase g;
    g.N() = c.n;
    g.D() = c.d;
    g.K() = c.k;
    g.M() = c.m;
    try {
      c.dim(g);
      FAIL() << c.message;
    } catch (const FatalSetupError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.status(), 1);  // an error never ends the program with 0
    }
  }
}

TEST(DimChecks, SetSizesDimensionAndNegativeOnesPass) {
  TGTMBase g;
  g.N() = 3;
  g.D() = 4;
  g.K() = 5;
  g.M() = 2;
  // Each size gets one extra row or column: R is (K + 1) x (N + 1), W is (D + 1) x (M + 1), MatM
  // has M + 1 rows and MatX K + 1 rows.
  g.DimR();
  g.DimW();
  g.DimMatM();
  g.DimMatX();
  EXPECT_EQ(g.R().Rows(), 6);
  EXPECT_EQ(g.R().Cols(), 4);
  EXPECT_EQ(g.W().Rows(), 5);
  EXPECT_EQ(g.W().Cols(), 3);
  EXPECT_EQ(g.MatM().Rows(), 3);
  EXPECT_EQ(g.MatX().Rows(), 6);
  // "Nonzero" is the whole test: a negative size passes and empties the matrix.
  g.D() = -1;
  // D = -1 does not throw, and W ends up empty.
  EXPECT_NO_THROW(g.DimW());
  EXPECT_TRUE(g.W().Empty());
}

// TGTMFull leaves LogLikelyhood and the projection of new data unimplemented; called directly,
// each throws Failure.
TEST(LogLikelyhood, IsAbstractBelowTheClassicTrainer) {
  TGTMFull g;
  EXPECT_THROW(g.LogLikelyhood(), Failure);
  TMatrix zt;
  EXPECT_THROW(g.Project(zt, 0), Failure);
}

}  // namespace
