// The shared steps and the classic batch run, in temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include "cgtm.h"
#include "errors.h"
#include "numtext.h"
#include "rng.h"
#include "ugtmmn.h"
#include "unitfs.h"
#include "unitproc.h"
#include "unitproc_fixture.h"

using namespace suite;
using namespace unitproc_test;

namespace {

// True when the line reads as the pattern, each '#' in it standing for a
// number in fixed notation with five decimals.
bool Matches(const std::string& line, const std::string& pattern) {
  size_t i = 0;
  const auto digits = [&](size_t atLeast, size_t atMost) {
    size_t n = 0;
    while (i < line.size() && n < atMost && std::isdigit(static_cast<unsigned char>(line[i]))) {
      ++i;
      ++n;
    }
    return n >= atLeast;
  };
  for (const char p : pattern) {
    if (p != '#') {
      if (i >= line.size() || line[i] != p) return false;
      ++i;
      continue;
    }
    if (i < line.size() && line[i] == '-') ++i;
    if (!digits(1, std::string::npos)) return false;
    if (i >= line.size() || line[i] != '.') return false;
    ++i;
    if (!digits(5, 5)) return false;
  }
  return i == line.size();
}

class UnitProc : public RunFolder {};

double FieldAfter(const std::string& line, const std::string& key) {
  const size_t p = line.find(key);
  EXPECT_NE(p, std::string::npos) << key << " in " << line;
  const size_t s = p + key.size();
  return ParseReal(line.substr(s, line.find(' ', s) - s));
}

}  // namespace

TEST_F(UnitProc, CleanupDeletesTheStaleResultsInOrder) {
  const std::string base = Path("run.svm");
  EXPECT_EQ(CleanupNames(base),
            (std::vector<std::string>{
                Path("runR.mat"), Path("runR.svm"), Path("runPrj.mat"), Path("runWPhi.mat"),
                Path("runPC123.mat"), Path("runWPhi3D.mat"), Path("runZtrain.mat"),
                Path("runZ3Dtrain.mat"), Path("runZtest.mat"), Path("runZ3Dtest.mat"),
                Path("run.svmZ.mat"), Path("run.svmZ3D.mat")}));
  for (const char* name : {"run.svmZ3D.mat", "runZtest.mat", "runR.svm", "run.xml", "run.svm",
                           "runZ.mat", "other.mat"})
    WriteLines(name, {"x"});
  RecordingLog log;
  FileCleanup(base, log);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"WARNING: File " + Path("runR.svm") + " is deleted",
                                      "WARNING: File " + Path("runZtest.mat") + " is deleted",
                                      "WARNING: File " + Path("run.svmZ3D.mat") + " is deleted"}));
  EXPECT_EQ(log.pumps, 3);
  EXPECT_FALSE(Exists("runR.svm"));
  EXPECT_FALSE(Exists("runZtest.mat"));
  EXPECT_FALSE(Exists("run.svmZ3D.mat"));
  // The model file, the input and names outside the list stay.
  for (const char* name : {"run.xml", "run.svm", "runZ.mat", "other.mat"})
    EXPECT_TRUE(Exists(name)) << name;
}

TEST(IterationLoop, LogLinesAndStopRules) {
  // Scripted steps: iteration i sets the weights W_i and returns LL_i.
  struct Case {
    const char* what;
    std::vector<double> ll;
    int niter;
    double conv;
    StopRule rule;
    int lines;
  } cases[] = {
      {"iteration limit 1", {-5, -4, -3, -2}, 1, 0.001, StopRule::LikelihoodGain, 1},
      {"iteration limit 0 still runs once", {-5, -4}, 0, 0.001, StopRule::LikelihoodGain, 1},
      {"a fall stops the loop", {-5, -4, -4.5, -3}, 10, 0.001, StopRule::LikelihoodGain, 3},
      {"a fall at iteration 2", {-5, -6, -3}, 10, 0.001, StopRule::LikelihoodGain, 2},
      {"a small gain stops the loop",
       {-5, -4, -3.9995, -3},
       10,
       0.001,
       StopRule::LikelihoodGain,
       3},
      {"never on the first iteration", {-5, -6}, 10, 1e9, StopRule::LikelihoodGain, 2},
      {"a NaN gain never stops", {-5, NAN, -4, -4}, 4, 0.001, StopRule::LikelihoodGain, 4},
      // %DW / 100 is 1 then 0.125: below 0.2 at iteration 3, whatever the log-likelihood did.
      {"weight change", {-5, -1, 5, 50}, 10, 0.2, StopRule::WeightChange, 3},
  };
  const double W[4][4] = {{1, 1, 1, 1}, {1, 2, 3, -4}, {1, 2, 3, -3.5}, {1, 2, 3, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGTMBase model;
    model.D() = 2;
    model.M() = 2;
    DimMatrix(model.W(), 2, 2);
    TMatrix WOld;
    DimMatrix(WOld, 2, 2);
    RecordingLog log;
    const double last = IterationLoop(
        model, WOld, c.niter, c.conv, c.rule,
        [&](int i) {
          for (int d = 1; d <= 2; ++d)
            for (int m = 1; m <= 2; ++m) model.W()[d][m] = W[i - 1][(d - 1) * 2 + m - 1];
          return c.ll[static_cast<size_t>(i - 1)];
        },
        log);
    ASSERT_EQ(static_cast<int>(log.lines.size()), c.lines);
    EXPECT_EQ(log.pumps, c.lines);
    EXPECT_EQ(log.lines[0], "Iter.: 1 LLmap=" + FormatFixed5(c.ll[0]) + " ");
    const double expectLast = c.ll[static_cast<size_t>(c.lines - 1)];
    if (std::isnan(expectLast))
      EXPECT_TRUE(std::isnan(last));
    else
      EXPECT_EQ(last, expectLast);
  }
  // The full line, from the second iteration on: gain, relative gain, the
  // largest weight change (against zeros on iteration 2) and its share of D x M.
  TGTMBase model;
  model.D() = 2;
  model.M() = 2;
  DimMatrix(model.W(), 2, 2);
  TMatrix WOld;
  DimMatrix(WOld, 2, 2);
  RecordingLog log;
  const std::vector<double> ll = {-5, -4, -4.5};
  auto step = [&](int i) {
    for (int d = 1; d <= 2; ++d)
      for (int m = 1; m <= 2; ++m) model.W()[d][m] = W[i - 1][(d - 1) * 2 + m - 1];
    return ll[static_cast<size_t>(i - 1)];
  };
  IterationLoop(model, WOld, 10, 0.001, StopRule::LikelihoodGain, step, log);
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[1],
            "Iter.: 2 LLmap=-4.00000 DLLmap=1.00000 %DLLmap=20.00000 DW=4.00000 %DW=100.00000");
  EXPECT_EQ(log.lines[2],
            "Iter.: 3 LLmap=-4.50000 DLLmap=-0.50000 %DLLmap=12.50000 DW=0.50000 %DW=12.50000");
  // A second loop on the same WOld (the next block) compares its second
  // iteration with the weights the first loop left, not with zeros.
  const double W2[2][4] = {{0, 0, 0, 0}, {1, 2, 3, -3}};
  log.lines.clear();
  IterationLoop(
      model, WOld, 2, 0.001, StopRule::LikelihoodGain,
      [&](int i) {
        for (int d = 1; d <= 2; ++d)
          for (int m = 1; m <= 2; ++m) model.W()[d][m] = W2[i - 1][(d - 1) * 2 + m - 1];
        return -4.0 + i;
      },
      log);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find(" DW=0.50000 "), std::string::npos) << log.lines[1];
}

TEST_F(UnitProc, TrainingWritesTheModelAndTheResponsibilities) {
  const std::string input = WriteLines("train.svm", DenseSet(60));
  TRGtmOptions o = Training(input, Path("run"));
  o.ConvCriteria = -1e300;  // no convergence: the iteration limit ends the loop
  RecordingLog log;
  DoClassicGTM(o, log);

  ASSERT_EQ(log.lines.size(), 9u);
  EXPECT_EQ(log.lines[0], "******************Reminder******************");
  EXPECT_EQ(log.lines[1], "Width of rbf: " + FloatToStr(5.64 / 4));  // default for K = 16
  EXPECT_EQ(log.lines[2], "Regularization coefficient: 1");
  EXPECT_EQ(log.lines[3], std::string(44, '*'));
  EXPECT_EQ(log.lines[4], "Number of training instances: 60");
  EXPECT_TRUE(StartsWith(log.lines[5], "First LLt=")) << log.lines[5];
  EXPECT_TRUE(Matches(log.lines[6], "Iter.: 1 LLmap=# ")) << log.lines[6];
  for (int i = 2; i <= 3; ++i) {
    const std::string& l = log.lines[static_cast<size_t>(5 + i)];
    EXPECT_TRUE(
        Matches(l, "Iter.: " + std::to_string(i) + " LLmap=# DLLmap=# %DLLmap=# DW=# %DW=#"))
        << l;
    // The gain is this line's LLmap less the previous one's; %DW is DW over D x M = 16.
    const std::string& prev = log.lines[static_cast<size_t>(4 + i)];
    EXPECT_NEAR(FieldAfter(l, "DLLmap="), FieldAfter(l, "LLmap=") - FieldAfter(prev, "LLmap="),
                2e-5);
    EXPECT_NEAR(FieldAfter(l, "%DW="), FieldAfter(l, "DW=") / 16 * 100, 1e-3);
  }
  EXPECT_EQ(log.pumps, 6);

  EXPECT_TRUE(Exists("run.xml"));
  const auto r = Lines("runR.svm");
  ASSERT_EQ(r.size(), 60u);
  for (const auto& l : r) EXPECT_NE(l.find(" 16:"), std::string::npos) << l;
  for (const char* name : {"runPrj.mat", "runR.mat", "runWPhi.mat", "runZ.mat"})
    EXPECT_FALSE(Exists(name)) << name;

  TRGtmOptions read;
  RecordingLog report;
  ReadGTMModel(read, Path("run.xml"), report);
  EXPECT_EQ(read.NSamples, 16);
  EXPECT_EQ(read.NCenters, 4);
  EXPECT_EQ(CountPrefix(report.lines, "Load model file: "), 0);  // the caller's ModelFile is empty
  EXPECT_EQ(CountPrefix(report.lines, "Classical GTM"), 1);
}

TEST_F(UnitProc, IterationLimitOneGivesOneLine) {
  TRGtmOptions o = Training(WriteLines("train.svm", DenseSet(30)), Path("run"));
  o.NIter = 1;
  RecordingLog log;
  DoClassicGTM(o, log);
  ASSERT_EQ(CountPrefix(log.lines, "Iter.: "), 1);
  EXPECT_TRUE(Matches(log.lines.back(), "Iter.: 1 LLmap=# ")) << log.lines.back();
}

TEST_F(UnitProc, ProjectionAfterTraining) {
  // A split line trains on the first lines and projects the rest; without it
  // the training data itself is projected.
  struct Case {
    int split, trained, projected;
  } cases[] = {{40, 40, 20}, {-1, 60, 60}};
  const std::string input = WriteLines("train.svm", DenseSet(60));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    const std::string base = Path("split" + std::to_string(c.projected));
    TRGtmOptions o = Training(input, base);
    o.DoProjection = true;
    o.SplitFile = c.split;
    RecordingLog log;
    DoClassicGTM(o, log);
    EXPECT_EQ(CountPrefix(log.lines, "Number of training instances: " + IntToStr(c.trained)), 1);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(StartsWith(log.lines.back(), "Likelyhood of projected data: "));
    const double ll = ParseReal(log.lines.back().substr(30));
    EXPECT_TRUE(std::isfinite(ll));
    EXPECT_EQ(ReadLines(base + "R.svm").size(), static_cast<size_t>(c.projected));
    EXPECT_EQ(BlockRows(ReadLines(base + "Prj.mat")), std::vector<int>{c.projected});
  }
}

// Trains a map and applies it to a second file the way the window does: the
// options come from the model file.
class ApplyModel : public RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    TRGtmOptions o = Training(WriteLines("train.svm", DenseSet(60)), Path("train"));
    RecordingLog log;
    DoClassicGTM(o, log);
    proj_ = WriteLines("proj.svm", DenseSet(30, 1000));
  }
  TRGtmOptions ApplyOptions(const std::string& base, RecordingLog& log) {
    TRGtmOptions o;
    o.OutputFile = base;
    o.ModelFile = Path("train.xml");
    o.ProjFile = proj_;
    o.DoProjection = true;
    o.P3D = true;
    o.RMat = true;
    ReadGTMModel(o, o.ModelFile, log);
    return o;
  }
  std::string proj_;
};

TEST_F(ApplyModel, WritesEveryResultFile) {
  RecordingLog log;
  TRGtmOptions o = ApplyOptions(Path("apply.svm"), log);
  EXPECT_EQ(CountPrefix(log.lines, "Load model file: " + Path("train.xml")), 1);
  const size_t report = log.lines.size();
  DoClassicGTM(o, log);
  ASSERT_EQ(log.lines.size(), report + 1);  // no training lines
  EXPECT_TRUE(StartsWith(log.lines.back(), "Likelyhood of projected data: "));
  EXPECT_FALSE(Exists("apply.xml"));

  EXPECT_EQ(Lines("applyR.svm").size(), 30u);
  EXPECT_EQ(BlockRows(Lines("applyPrj.mat")), std::vector<int>{30});
  EXPECT_EQ(BlockRows(Lines("applyR.mat")), std::vector<int>{30});
  EXPECT_EQ(BlockRows(Lines("applyWPhi.mat")), std::vector<int>{16});
  EXPECT_EQ(BlockRows(Lines("applyWPhi3D.mat")), std::vector<int>{16});
  const auto pc = Lines("applyPC123.mat");
  EXPECT_EQ(BlockRows(pc), std::vector<int>{4});
  // The coordinate files are named by appending to the whole base.
  const auto z = Lines("apply.svmZ.mat");
  const auto z3 = Lines("apply.svmZ3D.mat");
  ASSERT_EQ(BlockRows(z), std::vector<int>{30});
  ASSERT_EQ(BlockRows(z3), std::vector<int>{30});
  EXPECT_EQ(z.front(), "*.*.*.*.*/ Z \\*.*.*.*.*");
  EXPECT_EQ(z3.front(), "*.*.*.*.*/ Z3D \\*.*.*.*.*");

  // Z holds the projected instances scaled with the model's shift and scale.
  TcGTM model;
  ReadGTMModel(model, Path("train.xml"), true);
  TMatrix ZT;
  int NMax = 0;
  model.ReadMols(proj_, ZT, NMax, 0, -1);
  ASSERT_EQ(NMax, 30);
  for (int n : {1, 30}) {
    const auto zrow = RowValues(z[static_cast<size_t>(n)]);
    ASSERT_EQ(zrow.size(), 4u);
    for (int d = 1; d <= 4; ++d) EXPECT_NEAR(zrow[static_cast<size_t>(d - 1)], ZT[n][d], 6e-6);
  }
  // Z3D = Z x PC123; both factors are rounded to five decimals in the files.
  for (int n : {1, 17, 30}) {
    const auto zrow = RowValues(z[static_cast<size_t>(n)]);
    const auto row3 = RowValues(z3[static_cast<size_t>(n)]);
    ASSERT_EQ(row3.size(), 3u);
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (int d = 0; d < 4; ++d) s += zrow[static_cast<size_t>(d)] * RowValues(pc[d + 1])[c];
      EXPECT_NEAR(row3[static_cast<size_t>(c)], s, 2e-4);
    }
  }
}

TEST_F(ApplyModel, CoordinateFilesHoldOnlyTheLastRun) {
  for (int run = 1; run <= 2; ++run) {
    RecordingLog log;
    TRGtmOptions o = ApplyOptions(Path("apply"), log);
    log.lines.clear();
    DoClassicGTM(o, log);
    if (run == 2) {
      EXPECT_EQ(CountPrefix(log.lines, "WARNING: File " + Path("applyZ.mat") + " is deleted"), 1);
      EXPECT_EQ(CountPrefix(log.lines, "WARNING: File " + Path("applyZ3D.mat") + " is deleted"), 1);
    }
  }
  EXPECT_EQ(BlockRows(Lines("applyZ.mat")), std::vector<int>{30});
  EXPECT_EQ(BlockRows(Lines("applyZ3D.mat")), std::vector<int>{30});
  EXPECT_EQ(Lines("applyR.svm").size(), 30u);
}

// A map whose numbers are finite but extreme (a noise precision of 1e301 and
// one weight of 15707.58) gives each instance a log-likelihood near -1.8e307:
// finite, but the total of 30 of them lies beyond the largest number. The
// mean that the log reports is still theirs, whether the map is applied at
// once or in blocks, and no line of the log holds an infinity.
TEST_F(ApplyModel, AMeanWhoseTotalOverflowsIsStillTheMean) {
  std::string model = Read("train.xml");
  const size_t beta = model.find(" beta=\"") + 7;
  model.replace(beta, model.find('"', beta) - beta, "1e301");
  // W[1][1]: the value after the unused column 0 of the first row.
  const size_t w11 = model.find(',', model.find('>', model.find("<Manifold"))) + 1;
  model.replace(w11, model.find(',', w11) - w11, "15707.58");
  const std::string extreme = Write("extreme.xml", model);
  for (const int blocks : {0, 30}) {
    SCOPED_TRACE(blocks);
    RecordingLog log;
    TRGtmOptions o = ApplyOptions(Path("extreme"), log);
    o.ModelFile = extreme;
    ReadGTMModel(o, extreme, log);
    o.NBlocks = blocks;
    (blocks > 0 ? DoClassicGTMB : DoClassicGTM)(o, log);
    for (const auto& l : log.lines) {
      EXPECT_EQ(l.find("Inf"), std::string::npos) << l;
      EXPECT_EQ(l.find("Nan"), std::string::npos) << l;
    }
    const std::string head = "Likelyhood of projected data: ";
    ASSERT_TRUE(StartsWith(log.lines.back(), head)) << log.lines.back();
    const double mean = ParseReal(log.lines.back().substr(head.size()));
    // The mean of the instances' own values, which the responsibility file holds.
    long double total = 0;
    const auto lines = Lines("extremeR.svm");
    ASSERT_EQ(lines.size(), 30u);
    for (const auto& l : lines) {
      const double ll = ParseReal(l.substr(0, l.find(' ')));
      EXPECT_LT(ll, -1e306);
      total += ll;
    }
    ASSERT_LT(total, -static_cast<long double>(std::numeric_limits<double>::max()));
    EXPECT_NEAR(mean / static_cast<double>(total / 30), 1.0, 1e-7);
  }
  // Trained on further in blocks, the map reports such a mean for its first
  // block; whether its training then stands is another matter.
  RecordingLog log;
  TRGtmOptions o = Training(proj_, Path("further"));
  o.ModelFile = extreme;
  o.NBlocks = 30;
  try {
    DoClassicGTMB(o, log);
  } catch (const Failure&) {
  }
  const std::string head = "New block. Likelyhood of new block: ";
  ASSERT_GE(log.lines.size(), 2u);
  ASSERT_TRUE(StartsWith(log.lines[1], head)) << log.lines[1];
  const double first = ParseReal(log.lines[1].substr(head.size()));
  EXPECT_TRUE(std::isfinite(first) && first < -1e306) << log.lines[1];
}

// Descriptors that span two directions only: the third principal axis is
// what rounding leaves. Trained from 50 states of the generator (a run of
// the window always starts from the same one) and applied, no map may write
// NaN or an infinity anywhere, and every run ends with its success line.
TEST_F(UnitProc, MapsOfRankTwoDataNeverHoldNaN) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) {
    const double a = (i * 37 % 17) - 8, b = (i * 11 % 13) - 6;
    lines.push_back("0 1:" + FormatFixed5(a) + " 2:" + FormatFixed5(b) +
                    " 3:" + FormatFixed5(0.5 * a - 0.25 * b));
  }
  const std::string svm = WriteLines("rank2.svm", lines);
  TrainForm train = TrainingForm(svm, Path("run"));
  train.SaveInfo = true;
  TrainForm use = train;
  use.TrainUse = 1;
  use.Model = Path("run.xml");
  for (int run = 1; run <= 50; ++run) {
    SCOPED_TRACE(run);
    RunProcedures procs = DefaultRunProcedures();
    procs.Classic = [run](TRGtmOptions& o, RunLog& log) {
      ResetRng(static_cast<uint32_t>(run));
      DoClassicGTM(o, log);
    };
    for (const TrainForm& form : {train, use}) {
      RecordingLog log;
      ASSERT_EQ(RunTrainRequest(form, log, procs).Outcome, RequestOutcome::Finished);
      ASSERT_EQ(log.lines.back(), kSuccessLine);
    }
    for (const auto& e : std::filesystem::directory_iterator(Dir())) {
      std::string text = ReadFile(e.path().string());
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(text.find("nan"), std::string::npos) << e.path();
      EXPECT_EQ(text.find("inf"), std::string::npos) << e.path();
    }
  }
}

TEST_F(UnitProc, ChecksBeforeDeletingAnything) {
  const std::string data = WriteLines("train.svm", DenseSet(30));
  WriteLines("runR.svm", DenseSet(30));  // a previous run's result, doubling as an input below
  struct Case {
    const char* what;
    std::string input, model, proj, base, error;
  } cases[] = {
      {"missing input", Path("nothere.svm"), "", "", Path("run"),
       "ERROR: File " + Path("nothere.svm") + " does not exist"},
      {"missing model", "", Path("nothere.xml"), data, Path("run"),
       "ERROR: File " + Path("nothere.xml") + " does not exist"},
      {"missing projection file", data, "", Path("nothere.svm"), Path("run"),
       "ERROR: File " + Path("nothere.svm") + " does not exist"},
      {"missing output folder", data, "", "", Path("nofolder/run"),
       "ERROR: Output folder " + Path("nofolder") + " does not exist"},
      {"input named like a result", Path("runR.svm"), "", "", Path("run"),
       "ERROR: File " + Path("runR.svm") + " is read by this run but is a result file of " +
           Path("run") + " that the run deletes first"},
      {"the same file by another name", Dir() + "/./runR.svm", "", "", Path("run"),
       "ERROR: File " + Dir() + "/./runR.svm is read by this run but is a result file of " +
           Path("run") + " that the run deletes first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRGtmOptions o = Training(c.input, c.base);
    o.ModelFile = c.model;
    o.ProjFile = c.proj;
    o.DoProjection = !c.proj.empty();
    RecordingLog log;
    EXPECT_THROW(
        try { DoClassicGTM(o, log); } catch (const RunFailed& e) {
          EXPECT_EQ(e.what(), c.error);
          throw;
        },
        RunFailed);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.error});
    EXPECT_TRUE(Exists("runR.svm"));
    EXPECT_EQ(Lines("runR.svm").size(), 30u);
  }
}

TEST_F(UnitProc, EveryRunChecksBeforeDeleting) {
  WriteLines("runR.svm", {"kept"});
  const std::string missing = Path("nothere.svm");
  struct Case {
    const char* what;
    void (*run)(TRGtmOptions&, RunLog&);
  } cases[] = {{"classic", DoClassicGTM},
               {"classic blocks", DoClassicGTMB},
               {"incremental", DoIncrementalGTM},
               {"multinomial", DoMultinomialGTM},
               {"multinomial blocks", DoMultinomialGTMB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRGtmOptions o = Training(missing, Path("run"));
    o.NBlocks = 10;
    RecordingLog log;
    EXPECT_THROW(c.run(o, log), RunFailed);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "ERROR: File " + missing + " does not exist");
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: "), 0);
    EXPECT_EQ(Lines("runR.svm"), std::vector<std::string>{"kept"});
  }
}

TEST_F(UnitProc, OutputFolderThatCannotBeWritten) {
  const std::string data = WriteLines("train.svm", DenseSet(30));
  std::filesystem::create_directories(Path("out"));
  WriteLines("out/runR.svm", {"kept"});
  unitfs::ReadOnly guard(Path("out"));
  if (!guard.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
  TRGtmOptions o = Training(data, Path("out/run"));
  RecordingLog log;
  EXPECT_THROW(DoClassicGTM(o, log), RunFailed);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"ERROR: Output folder " + Path("out") + " is not writable"});
  EXPECT_TRUE(Exists("out/runR.svm"));
}

TEST_F(UnitProc, ModelReaderByClass) {
  TRGtmOptions o = Training(WriteLines("train.svm", DenseSet(30)), Path("run"));
  o.NIter = 1;
  RecordingLog log;
  DoClassicGTM(o, log);
  TcGTM classic;
  ReadGTMModel(classic, Path("run.xml"), true);
  EXPECT_TRUE(classic.Restart());
  EXPECT_EQ(classic.K(), 16);
  EXPECT_EQ(classic.Mean().High(), 4);
  TcGTM again;
  ReadGTMModel(again, Path("run.xml"), false);
  EXPECT_FALSE(again.Restart());
  // A sparse model takes the sparse reader, which needs no dense elements.
  TuGTMMN sparse;
  ReadGTMModel(sparse, Path("run.xml"), true);
  EXPECT_EQ(sparse.M(), 4);
  EXPECT_TRUE(sparse.Restart());
  TGTMBase neither;
  try {
    ReadGTMModel(neither, Path("run.xml"), true);
    ADD_FAILURE() << "no error";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(),
                 "ERROR: requested GTM is neither sparse of full. Reading the XML is not "
                 "possible.");
  }
  EXPECT_FALSE(neither.Restart());
}

TEST_F(UnitProc, ReadingDataForTrainingAndProjection) {
  const std::string train = WriteLines("train.svm", DenseSet(60));
  const std::string proj = WriteLines("proj.svm", DenseSet(25, 500));
  struct Case {
    int split;
    bool proj;
    std::string projFile;
    int N, NMax;
  } cases[] = {
      {40, true, "", 40, 20},    // the rest of the training file is projected
      {40, false, "", 40, 0},    // without projection the rest is not read
      {-1, true, proj, 60, 25},  // a projection file
      {40, true, proj, 40, 25},  // replaces the rest of the training file
      {0, false, proj, 60, 0},   // read only when projecting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.split) + (c.proj ? " proj " : " ") + c.projFile);
    TcGTM model;
    TMatrix ZT;
    int NMax = -7;
    SetGTMMols(model, ZT, NMax, train, c.projFile, c.split, c.proj, 1);
    EXPECT_EQ(model.N(), c.N);
    EXPECT_EQ(NMax, c.NMax);
  }
}

TEST_F(UnitProc, PreprocessingOfALoadedModel) {
  // A loaded model keeps a mode other than 1; a mode of 1 (also the fresh
  // model's) gives way to the option.
  const std::string train = WriteLines("train.svm", DenseSet(30));
  struct Case {
    int fileMode, option, expected;
  } cases[] = {{3, 1, 3}, {1, 2, 2}, {3, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileMode * 10 + c.option);
    const std::string base = Path("mode" + std::to_string(c.fileMode));
    if (!std::filesystem::exists(base + ".xml")) {
      TRGtmOptions o = Training(train, base);
      o.Preprocess = c.fileMode;
      o.NIter = 1;
      RecordingLog log;
      DoClassicGTM(o, log);
    }
    TcGTM model;
    ReadGTMModel(model, base + ".xml", true);
    TMatrix ZT;
    int NMax = 0;
    SetGTMMols(model, ZT, NMax, train, "", 0, false, c.option);
    EXPECT_EQ(model.ISTD(), c.expected);
  }
  TcGTM fresh;
  TMatrix ZT;
  int NMax = 0;
  SetGTMMols(fresh, ZT, NMax, train, "", 0, false, 2);
  EXPECT_EQ(fresh.ISTD(), 2);
}

TEST_F(UnitProc, ByteOrderMarkKeepsTheFirstLabel) {
  const std::string path = Write("bom.svm", "\xEF\xBB\xBF" "2.5 1:1 3:2\n? 2:4\n");
  TSMatrix X;
  TVector Y;
  ReadMols(path, X, Y, 0, 0);
  ASSERT_EQ(Y.High(), 2);
  EXPECT_EQ(Y[1], 2.5);
  EXPECT_EQ(X.Count(), 3);
}
