#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "gtmsparse.h"
#include "sparse_fixture.h"

using namespace suite;

namespace {

struct Entry {
  int r, c;
  double v;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const TSMatrix& Z) {
  std::vector<Entry> out;
  for (const TRecMatrix& e : Z) out.push_back({e.IR, e.IC, e.DVal});
  return out;
}

// Ten lines, line i holding the single pair i:i.
std::string TenLines() {
  std::string s;
  for (int i = 1; i <= 10; ++i) s += "0 " + IntToStr(i) + ":" + IntToStr(i) + "\n";
  return s;
}

std::string Repeat(const std::string& line, int times) {
  std::string s;
  s.reserve(line.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) s += line;
  return s;
}

// A model whose descriptors are fixed at D by a set-up.
void SetUpWithD(TGTMSparse& g, int D) {
  g.D() = D;
  g.N() = 1;
  g.Init(4, 2, 1.0);
}

}  // namespace

using SparseRead = SparseFilesTest;

TEST_F(SparseRead, TrainingEntriesInFileOrder) {
  TGTMSparse g;
  // A repeated index stays two entries, a line with only a label is an
  // instance without entries, and index 0 is stored like any other.
  g.ReadMols(Write("t.svm", "1 2:1 5:3\n0 1:4\n? \n2 3:1 3:2 0:7\n"), 0, -1);
  EXPECT_EQ(g.N(), 4);
  EXPECT_EQ(g.D(), 5);
  EXPECT_EQ(Entries(g.Z()),
            (std::vector<Entry>{{1, 2, 1}, {1, 5, 3}, {2, 1, 4}, {4, 3, 1}, {4, 3, 2}, {4, 0, 7}}));
  EXPECT_EQ(g.Z().IRMax(), 4);
}

TEST_F(SparseRead, LineLimitsAndWrappers) {
  const std::string file = Write("ten.svm", TenLines());
  struct Case {
    int L1, L2;
    int n;          // instances read
    int firstLine;  // the file line that became instance 1
  } cases[] = {
      {0, -1, 10, 1},  // to the end
      {2, 5, 3, 3},    // lines 3..5
      {2, 0, 8, 3},    // lines 3..10
      {2, 2, 1, 3},    // L = 0 reads one line
      {5, 3, 5, 6},    // L2 < L1: to the end
      {12, 0, 0, 0},   // skipped past the end: nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("L1=" + IntToStr(c.L1) + " L2=" + IntToStr(c.L2));
    TGTMSparse g;
    g.ReadMols(file, c.L1, c.L2);
    EXPECT_EQ(g.N(), c.n);
    ASSERT_EQ(g.Z().Count(), c.n);
    if (c.n > 0) {
      EXPECT_EQ(g.Z()[0].IC, c.firstLine);
      EXPECT_EQ(g.Z()[c.n - 1].IR, c.n);
      EXPECT_EQ(g.D(), c.firstLine + c.n - 1);
    }
  }
  LineReader rf(file);
  TGTMSparse g;
  g.ReadMols(rf, 0);
  EXPECT_EQ(g.N(), 1);
  g.ReadMols(rf, 2);  // the reader goes on; Z keeps the first read's entry
  EXPECT_EQ(g.N(), 2);
  EXPECT_EQ(Entries(g.Z()), (std::vector<Entry>{{1, 1, 1}, {1, 2, 2}, {2, 3, 3}}));
  EXPECT_EQ(g.D(), 3);
}

TEST_F(SparseRead, MalformedLineNamesFileAndLine) {
  const std::string file = Write("bad.svm", "0 1:1\n0 2:x\n");
  TGTMSparse g;
  try {
    g.ReadMols(file, 0, -1);
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find(file + ", line 2: "), std::string::npos) << e.what();
  }
  TSMatrix zt;
  int nmax = 0;
  EXPECT_THROW(g.ReadMols(file, zt, nmax, 0, -1), ConvertError);
}

TEST_F(SparseRead, ProjectionKeepsEveryLineAndWarnsOnUnknownDescriptors) {
  TGTMSparse g;
  SetUpWithD(g, 5);
  TSMatrix zt;
  zt.AddElement(7, 1, 1.0);  // left from an earlier read: emptied
  int nmax = -1;
  testing::internal::CaptureStdout();
  g.ReadMols(Write("p.svm", "0 1:2 9:1\n0 5:1\n0 6:3\n0 7:1\n"), zt, nmax, 0, -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "WARNING: Found a value for a new descriptor (9:Dsc9). Ignoring this value.\n"
            "WARNING: Found a value for a new descriptor (6:Dsc6). Ignoring this value.\n"
            "WARNING: Found a value for a new descriptor (7:Dsc7). Ignoring this value.\n");
  EXPECT_EQ(Entries(zt), (std::vector<Entry>{{1, 1, 2}, {2, 5, 1}}));
  // The two trailing lines have no known descriptor and still count.
  EXPECT_EQ(nmax, 4);
  EXPECT_EQ(g.D(), 5);
  EXPECT_EQ(g.Z().Count(), 0);  // the model's own data are not touched
}

TEST_F(SparseRead, EmptyProjectionFileIsAnErrorNamingIt) {
  TGTMSparse g;
  SetUpWithD(g, 3);
  TSMatrix zt;
  int nmax = -1;
  const std::string empty = Write("empty.svm", "");
  try {
    g.ReadMols(empty, zt, nmax, 0, -1);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(empty), std::string::npos) << e.what();
  }
  // A file read to its end before (the rest after a split) has nothing left
  // to project, which is no error.
  LineReader rf(Write("two.svm", "0 1:1\n0 2:1\n"));
  g.ReadMols(rf, -1);
  g.ReadMols(rf, zt, nmax, -1);
  EXPECT_EQ(nmax, 0);
  EXPECT_EQ(zt.Count(), 0);
}

TEST_F(SparseRead, DescriptorsStayFixedAfterSetUp) {
  TGTMSparse g;
  const std::string block1 = Write("b1.svm", "0 1:1 3:2\n0 2:1\n");
  g.ReadMols(block1, 0, -1);
  EXPECT_EQ(g.D(), 3);
  g.Init(4, 2, 1.0);
  const TMatrix w = g.W();
  // A later block with a new descriptor keeps the model's D (its weights
  // have three rows) and leaves the new value out with the warning.
  g.Z().Clear();
  testing::internal::CaptureStdout();
  g.ReadMols(Write("b2.svm", "0 2:1 4:5\n"), 0, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: Found a value for a new descriptor (4:Dsc4). Ignoring this value.\n");
  EXPECT_EQ(g.D(), 3);
  EXPECT_EQ(g.N(), 1);
  EXPECT_EQ(Entries(g.Z()), (std::vector<Entry>{{1, 2, 1}}));
  // A block with fewer descriptors does not shrink D either.
  g.Z().Clear();
  g.ReadMols(Write("b3.svm", "0 1:1\n"), 0, -1);
  EXPECT_EQ(g.D(), 3);
  EXPECT_EQ(g.W().Rows(), 4);

  // A loaded model is fixed at the D its file gave.
  TGTMSparse loaded;
  loaded.D() = 2;
  loaded.Restart() = true;
  testing::internal::CaptureStdout();
  loaded.ReadMols(block1, 0, -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("(3:Dsc3)"), std::string::npos);
  EXPECT_EQ(loaded.D(), 2);
}

TEST_F(SparseRead, SizesAboveTheArrayCapAreRefused) {
  TGTMSparse g;
  const std::string big = Write("big.svm", Repeat("0 1:1\n", 32768));
  try {
    g.ReadMols(big, 0, -1);
    FAIL() << "no error";
  } catch (const FatalSetupError& e) {
    EXPECT_STREQ(e.what(), "ERROR: dataset size (32768) over the maximum allowed (32767)");
  }
  TSMatrix zt;
  int nmax = 0;
  g.D() = 1;
  EXPECT_THROW(g.ReadMols(big, zt, nmax, 0, -1), FatalSetupError);
  // 32767 lines are fine.
  g.ReadMols(big, 1, 0);
  EXPECT_EQ(g.N(), 32767);

  TGTMSparse k;
  k.N() = 2;
  k.D() = 2;
  try {
    k.Init(32768, 2, 1.0);
    FAIL() << "no error";
  } catch (const FatalSetupError& e) {
    EXPECT_STREQ(e.what(), "ERROR: number of samples (32768) over the maximum allowed (32767)");
  }
  TGTMSparse n;
  n.N() = 40000;
  n.D() = 2;
  EXPECT_THROW(n.Init(4, 2, 1.0), FatalSetupError);
}

TEST(SparseModel, BandedInitialWeights) {
  TGTMSparse g;
  g.N() = 2;
  g.D() = 3;
  g.Init(9, 5, 1.0);
  // Before normalisation W[d][m] = 1 - |m - d| / 4: row 1 is 1, .75, .5, .25, 0.
  const double band[3][5] = {{1, .75, .5, .25, 0}, {.75, 1, .75, .5, .25}, {.5, .75, 1, .75, .5}};
  for (int m = 1; m <= 5; ++m) {
    const double sum = band[0][m - 1] + band[1][m - 1] + band[2][m - 1];
    for (int d = 1; d <= 3; ++d) EXPECT_DOUBLE_EQ(g.W()[d][m], band[d - 1][m - 1] / sum);
    EXPECT_EQ(g.W()[1][0], 0.0);
  }
  EXPECT_EQ(g.R().Rows(), 10);  // K x N
  EXPECT_EQ(g.R().Cols(), 3);

  // One descriptor and one trait: no band, the single weight is 1.
  TGTMSparse one;
  one.N() = 1;
  one.D() = 1;
  one.Init(2, 1, 1.0);
  EXPECT_EQ(one.W()[1][1], 1.0);
}

TEST(SparseModel, LoadedWeightsAreKeptAndNormalisedAgain) {
  TGTMSparse g;
  g.N() = 1;
  g.D() = 2;
  g.M() = 2;
  g.DimW();
  g.W()[1][0] = 7;  // column 0 is the file's and takes no part
  g.W()[1][1] = 1;
  g.W()[2][1] = 3;
  g.W()[1][2] = 2;
  g.W()[2][2] = 2;
  g.Restart() = true;
  g.Init(4, 2, 1.0);
  EXPECT_EQ(g.W()[1][0], 7);
  EXPECT_EQ(g.W()[1][1], 0.25);
  EXPECT_EQ(g.W()[2][1], 0.75);
  EXPECT_EQ(g.W()[1][2], 0.5);
  EXPECT_EQ(g.W()[2][2], 0.5);
}

TEST(SparseModel, ProjectionIsTheTrainersTask) {
  TGTMSparse g;
  TSMatrix zt;
  EXPECT_THROW(g.Project(zt), Failure);
}
