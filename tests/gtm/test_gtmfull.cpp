// The dense-data model: the six readers with their line limits, caps and
// scaling, and the principal-axis initialisation with its set-up errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine_files.h"
#include "errors.h"
#include "gtmfull.h"
#include "readhelpers.h"
#include "rng.h"
#include "textfiles.h"

using namespace suite;
using engine_test::WriteSvm;

namespace {

// Line n holds the label n and the pair 1:n, so a row tells which line it is.
std::string NumberedFile(int lines) {
  // Column 2 cycles through 1, 2, 0, so the largest index is 2 and D is 2 for any length.
  std::vector<std::string> text;
  for (int n = 1; n <= lines; ++n)
    text.push_back(std::to_string(n) + " 1:" + std::to_string(n) + " 2:" + std::to_string(n % 3));
  return WriteSvm("numbered.svm", text);
}

// The line numbers a training read kept (unscaled: ISTD 0).
std::vector<int> TrainedLines(TGTMFull& g) {
  std::vector<int> v;
  // With ISTD 0, column 1 of X holds the unscaled pair 1:n, which gives back the line number.
  for (int n = 1; n <= g.N(); ++n) v.push_back(static_cast<int>(g.X()[n][1]));
  return v;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// A model with D descriptors whose scaling is the identity.
void IdentityScaling(TGTMFull& g, int D) {
  // Only SD is set, to 1, after dimensioning, so the projection readers find a transform of the
  // given width.
  g.D() = D;
  g.DimMean();
  g.DimSD();
  for (int d = 1; d <= D; ++d) g.SD()[d] = 1.0;
}

// Returns the message of a FatalSetupError after checking its status is 1, or "(no error)" if f
// returns; any other exception propagates.
std::string FatalMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalSetupError& e) {
    EXPECT_EQ(e.status(), 1);
    return e.what();
  }
  return "(no error)";
}

// A set-up refused without ending the program: the user mends it and runs again.
std::string RefusalMessage(const std::function<void()>& f) {
  // Returns the SetupRefused message, or "(no error)" if f returns; a FatalSetupError is not
  // caught here.
  try {
    f();
  } catch (const SetupRefused& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Readers, OneLimitFormsStopAfterLLines) {
  const std::string path = NumberedFile(3);
  struct Case {
    int L, lines;
  };
  // Training read: -1 or any L of at least 3 reads all three lines, and L = 2 reads two.
  for (const Case c : {Case{2, 2}, Case{-1, 3}, Case{3, 3}, Case{7, 3}}) {
    TGTMFull g;
    g.ISTD() = 0;
    LineReader rf(path);
    g.ReadMols(rf, c.L);
    EXPECT_EQ(g.N(), c.lines) << "L = " << c.L;
  }
  // Projection read: L = 0 and L = 1 both read one line, -1 reads all; nmax starts at -5 so a
  // reader that left it alone fails the case.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{-1, 3}}) {
    TGTMFull g;
    IdentityScaling(g, 2);
    TMatrix zt;
    int nmax = -5;
    LineReader rf(path);
    g.ReadMols(rf, zt, nmax, c.L);
    EXPECT_EQ(nmax, c.lines) << "L = " << c.L;
    // zt has a row 0, hence lines + 1 rows.
    EXPECT_EQ(zt.Rows(), c.lines + 1);
  }
}

// L = 0 still reads one line, and one instance is below the training minimum of 2, so the read is
// refused and the program goes on.
TEST(Readers, ZeroLimitReadsOneLineWhichIsTooFewToTrain) {
  const std::string path = NumberedFile(3);
  TGTMFull g;
  LineReader rf(path);
  EXPECT_EQ(
      RefusalMessage([&] { g.ReadMols(rf, 0); }),
      "ERROR: File " + path + ": dataset size (1) under the minimum required for training (2)");
}

TEST(Readers, SkipAndLimitCountLinesFromTheStartOfTheFile) {
  const std::string path = NumberedFile(10);
  struct Case {
    int L1, L2;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {2, 5, Range(3, 5)}, {2, 0, Range(3, 10)}, {2, -1, Range(3, 10)}, {0, -1, Range(1, 10)},
      {0, 4, Range(1, 4)}, {7, 3, Range(8, 10)},  // L2 < L1 reads to the end
      {5, 7, Range(6, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("L1 = " + std::to_string(c.L1) + ", L2 = " + std::to_string(c.L2));
    TGTMFull g;
    g.ISTD() = 0;
    // The training read and the projection read of the same range must keep the same lines.
    g.ReadMols(path, c.L1, c.L2);
    EXPECT_EQ(TrainedLines(g), c.lines);

    TGTMFull p;
    IdentityScaling(p, 2);
    TMatrix zt;
    int nmax = 0;
    p.ReadMols(path, zt, nmax, c.L1, c.L2);
    std::vector<int> got;
    for (int n = 1; n <= nmax; ++n) got.push_back(static_cast<int>(zt[n][1]));
    EXPECT_EQ(got, c.lines);
  }
  // L2 - L1 = 0 reads one line; skipping past the end reads none.
  TGTMFull p;
  IdentityScaling(p, 2);
  TMatrix zt;
  int nmax = 0;
  p.ReadMols(path, zt, nmax, 5, 5);
  EXPECT_EQ(nmax, 1);
  EXPECT_EQ(zt[1][1], 6);
  // Skipping 12 lines of a 10-line file leaves nmax at 0 rather than throwing.
  p.ReadMols(path, zt, nmax, 12, 0);
  EXPECT_EQ(nmax, 0);
}

// The lines cover a label-only line, a repeated index and unsorted pairs.
TEST(Readers, RowsHoldTheLinesPairs) {
  const std::string path = WriteSvm("rows.svm", {
                                                    "1 3:0.5", "0 1:1 7:2",
                                                    "2.5",           // label only
                                                    "1 4:1 4:9",     // repeated index
                                                    "0 9:1.5 2:-3",  // unsorted pairs
                                                });
  TGTMFull g;
  g.ISTD() = 0;
  g.ReadMols(path, 0, -1);
  ASSERT_EQ(g.N(), 5);
  // The largest index over every pair, not only the last one of a line.
  ASSERT_EQ(g.D(), 9);
  // Labels never reach the rows: a missing pair is 0, the label-only line is all 0, the repeated
  // index keeps the later 9, and pairs land by their index whatever their order.
  const std::vector<std::vector<double>> rows = {
      {0, 0, 0.5, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 2, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 9, 0, 0, 0, 0, 0},   {0, -3, 0, 0, 0, 0, 0, 0, 1.5},
  };
  for (int n = 1; n <= 5; ++n)
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(g.X()[n][d], rows[n - 1][d - 1]) << n << "," << d;
  // Mode 0: no shift, unit scale, Z = X.
  for (int d = 1; d <= 9; ++d) {
    EXPECT_EQ(g.Mean()[d], 0.0);
    EXPECT_EQ(g.SD()[d], 1.0);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(g.Z()[n][d], g.X()[n][d]);
  }
}

// Mode 1 standardises with the sample SD (divisor N - 1): values 1..4 give mean 2.5 and SD
// sqrt(5/3).
TEST(Readers, StandardisingKeepsTheTransformForDataToProject) {
  const std::string train =
      WriteSvm("train.svm", {"0 1:1 2:4", "0 1:2 2:4", "0 1:3 2:4", "0 1:4 2:4"});
  TGTMFull g;  // mode 1 by default
  g.ReadMols(train, 0, -1);
  EXPECT_DOUBLE_EQ(g.Mean()[1], 2.5);
  EXPECT_NEAR(g.SD()[1], std::sqrt(5.0 / 3.0), 1e-15);
  // The constant column gets SD 0 and Z 0 instead of a division by zero.
  EXPECT_EQ(g.SD()[2], 0.0);  // a constant column scales to 0
  for (int n = 1; n <= 4; ++n) {
    EXPECT_DOUBLE_EQ(g.Z()[n][1], (n - 2.5) / std::sqrt(5.0 / 3.0));
    EXPECT_EQ(g.Z()[n][2], 0.0);
  }

  // Projected data take the stored transform; a descriptor beyond D is
  // dropped and the others are kept; the model is left as it was.
  const std::string proj = WriteSvm("proj.svm", {"0 1:5 3:100 2:7", "0"});
  const TMatrix keepZ = g.Z();
  TMatrix zt;
  int nmax = 0;
  g.ReadMols(proj, zt, nmax, 0, -1);
  ASSERT_EQ(nmax, 2);
  ASSERT_EQ(zt.Cols(), 3);
  EXPECT_DOUBLE_EQ(zt[1][1], 2.5 / std::sqrt(5.0 / 3.0));
  EXPECT_EQ(zt[1][2], 0.0);
  EXPECT_DOUBLE_EQ(zt[2][1], -2.5 / std::sqrt(5.0 / 3.0));
  EXPECT_EQ(g.N(), 4);
  EXPECT_TRUE(g.Z().SharesWith(keepZ));
}

TEST(Readers, ASecondTrainingReadStartsFromEmptyRows) {
  TGTMFull g;
  g.ISTD() = 0;
  // Cells the second file leaves out must read 0, not the first file's 6 and 1.
  g.ReadMols(WriteSvm("a.svm", {"0 1:5 2:6", "0 1:1 2:2"}), 0, -1);
  g.ReadMols(WriteSvm("b.svm", {"0 1:7", "0 2:3"}), 0, -1);
  EXPECT_EQ(g.X()[1][2], 0.0);
  EXPECT_EQ(g.X()[2][1], 0.0);
  EXPECT_EQ(g.X()[1][1], 7.0);
}

TEST(Readers, MalformedLinesNameTheFileAndLine) {
  const std::string path = WriteSvm("bad.svm", {"0 1:1", "0 2:x", "0 1:2"});
  TGTMFull g;
  try {
    g.ReadMols(path, 0, -1);
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ", line 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(g.ReadMols(engine_test::TempFile("missing.svm"), 0, -1), FileError);
}

// One valid file, one value changed: each row names the file, the line and
// the pair, and reads nothing.
TEST(Readers, ValuesThatAreNotFiniteNumbers) {
  struct Case {
    const char* pair;
  } cases[] = {{"2:nan"}, {"2:inf"}, {"2:-Inf"}, {"2:1e400"}, {"2:NAN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const std::string path =
        WriteSvm("nonfinite.svm", {"0 1:1 2:3", std::string("0 1:2 ") + c.pair, "0 1:3 2:1"});
    const std::string expected =
        path + ", line 2: the value \"" + c.pair + "\" is not a finite number";
    TGTMFull g;
    try {
      g.ReadMols(path, 0, -1);
      ADD_FAILURE() << "training read accepted it";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.what(), expected);
    }
    // Gives the projection read a transform of width 2, since the training read threw.
    IdentityScaling(g, 2);
    TMatrix zt;
    int nmax = 0;
    try {
      g.ReadMols(path, zt, nmax, 0, -1);
      ADD_FAILURE() << "projection read accepted it";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
}

// Every value is finite, but 1.5e308 + 1.7e308 already overflows, so descriptor 2 has no finite
// mean or SD; rfind at position 0 checks only the start of the message.
TEST(Readers, ColumnsWithoutFiniteStatisticsAreRefused) {
  // Each value is finite; their sum and squares are not.
  const std::string path = WriteSvm("huge.svm", {"0 1:1 2:1e308", "0 1:2 2:1.5e308", "0 1:3 2:1.7e308"});
  TGTMFull g;
  try {
    g.ReadMols(path, 0, -1);
    FAIL();
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ERROR: " + path + ": descriptor 2 has no finite mean "
                                          "and standard deviation (mean ",
                                          0),
              0u)
        << e.what();
  }
}

TEST(Readers, ValuesOfDescriptorsTheModelLacksAreCounted) {
  TGTMFull g;
  IdentityScaling(g, 2);
  TMatrix zt;
  int nmax = 0;
  testing::internal::CaptureStdout();
  g.ReadMols(WriteSvm("wider.svm", {"0 1:1 3:1 4:2", "0 2:1", "0 1:1 5:5"}), zt, nmax, 0, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: Found 3 values for new descriptors (above 2) in 2 of 3 lines. Ignoring "
            "these values.\n");
  EXPECT_EQ(nmax, 3);
  testing::internal::CaptureStdout();
  // A file within the model's descriptors prints nothing.
  g.ReadMols(WriteSvm("narrow.svm", {"0 1:1", "0 2:1"}), zt, nmax, 0, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Readers, TablesTooLargeForMemoryAreRefusedBeforeAllocation) {
  const std::string path = WriteSvm("wide.svm", {"0 1:1 32767:1", "0 1:2", "0 1:3"});
  // Three instances of 32767 descriptors need two tables of 4 x 32768 doubles, 1 MiB each, 2 MiB
  // in all: over the 1 MiB limit, so both readers refuse before allocating.
  SetTableMemoryLimit(1048576);  // two tables of 4 x 32768 values need 2 MiB
  TGTMFull g;
  try {
    g.ReadMols(path, 0, -1);
    ADD_FAILURE();
  } catch (const Failure& e) {
    EXPECT_EQ(e.what(), "ERROR: " + path + ": 3 instances of 32767 descriptors need 2 MiB of "
                        "memory for their tables, more than the 1 MiB available");
  }
  IdentityScaling(g, 32767);
  TMatrix zt;
  int nmax = 0;
  EXPECT_THROW(g.ReadMols(path, zt, nmax, 0, -1), Failure);
  // A limit of 0 lets the same projection read through, and leaves no limit for the tests that
  // follow.
  SetTableMemoryLimit(0);
  g.ReadMols(path, zt, nmax, 0, -1);
  EXPECT_EQ(nmax, 3);
}

// 32768 lines is one over the cap of 32767: both readers end the program with status 1, the
// projection reader after setting nmax to the full count.
TEST(Readers, CapsEndTheProgramWithTheirMessage) {
  std::vector<std::string> lines(32768, "0 1:1");
  lines[5] = "0 1:2";
  const std::string path = WriteSvm("big.svm", lines);
  TGTMFull g;
  EXPECT_EQ(FatalMessage([&] { g.ReadMols(path, 0, -1); }),
            "ERROR: dataset size (32768) over the maximum allowed (32767)");
  TMatrix zt;
  int nmax = 0;
  IdentityScaling(g, 1);
  EXPECT_EQ(FatalMessage([&] { g.ReadMols(path, zt, nmax, 0, -1); }),
            "ERROR: dataset size (32768) over the maximum allowed (32767)");
  EXPECT_EQ(nmax, 32768);
  // One line fewer is the largest set accepted.
  g.ReadMols(path, 0, 32767);
  EXPECT_EQ(g.N(), 32767);
}

// One instance is under the minimum of 2; an empty file fails with its own message naming the
// file.
TEST(Readers, TooFewInstancesToTrainAreRefused) {
  TGTMFull g;
  const std::string few = WriteSvm("few.svm", {"1 1:2"});
  const std::string msg = RefusalMessage([&] { g.ReadMols(few, 0, -1); });
  EXPECT_EQ(
      msg, "ERROR: File " + few + ": dataset size (1) under the minimum required for training (2)");
  // An empty file is named, as every run names a file without an instance.
  const std::string empty = WriteSvm("none.svm", {});
  try {
    g.ReadMols(empty, 0, -1);
    ADD_FAILURE() << "an empty file was read";
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: File " + empty + " is empty: there is no data to train on");
  }
}

TEST(Readers, ProjectionNeedsAKnownTransform) {
  TGTMFull g;
  g.D() = 3;
  TMatrix zt;
  int nmax = 0;
  // D is set but Mean and SD were never dimensioned, so the projection reader has no transform and
  // throws Failure.
  EXPECT_THROW(g.ReadMols(WriteSvm("p.svm", {"0 1:1"}), zt, nmax, 0, -1), Failure);
}

// After Restart with a loaded D of 4, a file using fewer descriptors keeps D = 4 and Z has 5
// columns, but a file reaching index 6 is refused.
TEST(Readers, FurtherTrainingStaysInTheLoadedModelsDescriptors) {
  TGTMFull g;
  IdentityScaling(g, 4);  // as a model file leaves it
  g.Restart() = true;
  g.ISTD() = 0;
  g.ReadMols(WriteSvm("fewer.svm", {"0 1:1", "0 2:1"}), 0, -1);
  EXPECT_EQ(g.D(), 4);
  EXPECT_EQ(g.Z().Cols(), 5);
  EXPECT_EQ(RefusalMessage([&] {
              g.ReadMols(WriteSvm("more.svm", {"0 1:1", "0 6:1"}), 0, -1);
            }),
            "ERROR: number of attributes (6) over that of the loaded model (4)");
}

// ---- principal-axis initialisation -----------------------------------------

std::string SmallSet() { return WriteSvm("small.svm", engine_test::kSmallSet); }

// K = 20 nodes against M = 30 basis functions has no SVD to start from, so the program ends with
// status 1.
TEST(PrincipalAxisInit, MoreTraitsThanNodesEndsTheProgram) {
  TGTMFull g;
  g.ReadMols(SmallSet(), 0, -1);
  EXPECT_EQ(FatalMessage([&] { g.Init(20, 30, 1.0); }),
            "ERROR Init: BUG!! nrows=20< ncols=30. SVD not defined. Number of nodes should be "
            "larger than number of RBF.");
}

// With one node and one basis function, Beta is the reciprocal of the third principal variance,
// read as the squared length of the third scaled axis in PC123, about 0.1932.
TEST(PrincipalAxisInit, ASingleNodeTakesTheThirdVariance) {
  ResetRng();
  TGTMFull g;
  g.ReadMols(SmallSet(), 0, -1);
  g.Init(1, 1, 1.0);
  // Each scaled axis has the length of the root of its variance.
  double eig3 = 0;
  for (int d = 1; d <= g.D(); ++d) eig3 += g.PC123()[d][3] * g.PC123()[d][3];
  EXPECT_NEAR(g.Beta(), 1.0 / eig3, 1e-12 / eig3);
  EXPECT_NEAR(eig3, 0.19320220435025159, 1e-12);
  EXPECT_EQ(g.Deff(), 1.0);
}

// Every column is constant, so the standardised data are all 0, the variance is 0 and the initial
// precision is +Inf; Init refuses it and names the file.
TEST(PrincipalAxisInit, DataWithoutVarianceAreRefused) {
  TGTMFull g;  // standardised: every column scales to 0
  const std::string flat = WriteSvm("flat.svm", {"0 1:1 2:1", "0 1:1 2:1", "0 1:1 2:1"});
  g.ReadMols(flat, 0, -1);
  EXPECT_EQ(RefusalMessage([&] { g.Init(9, 4, 1.0); }),
            "ERROR Init: File " + flat +
                ": the initial noise precision (+Inf) is not a positive finite number: the scaled "
                "data show no usable variance.");
}

// With Restart, Init keeps the given Beta and W, leaves PC123 empty as no principal axes are
// computed, and still dimensions R as 17 x 13 for K = 16 and the 12 instances.
TEST(PrincipalAxisInit, RestartKeepsWeightsScalingAndPrecision) {
  TGTMFull g;
  g.ReadMols(SmallSet(), 0, -1);
  g.Restart() = true;
  g.Beta() = 3.25;
  g.DimW(g.D(), 4);
  g.W()[2][2] = 0.5;
  g.Init(16, 4, 1.0);
  EXPECT_EQ(g.Beta(), 3.25);
  EXPECT_EQ(g.W()[2][2], 0.5);
  EXPECT_TRUE(g.PC123().Empty());
  EXPECT_EQ(g.R().Rows(), 17);
  EXPECT_EQ(g.R().Cols(), 13);
}

}  // namespace
