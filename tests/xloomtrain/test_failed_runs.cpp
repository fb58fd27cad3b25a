// Runs that fail leave the previous run's results as they were, byte for
// byte, and their log ends with the error, never with the success line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "errors.h"
#include "readhelpers.h"
#include "runstop.h"
#include "trainrequest.h"
#include "unitfs.h"
#include "unitproc.h"
#include "unitproc_fixture.h"

using namespace suite;
using namespace unitproc_test;

namespace {

// A recording log that lets a test act when a given line is added.
class HookLog : public RecordingLog {
 public:
  std::function<void(const std::string&)> onAdd;
  void Add(const std::string& line) override {
    RecordingLog::Add(line);
    if (onAdd) onAdd(line);
  }
};

class FailedRun : public RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    train_ = WriteLines("train.svm", DenseSet(30));
    proj_ = WriteLines("proj.svm", DenseSet(30, 1000));
    // A previous training and a previous projection with the same base.
    RecordingLog log;
    ASSERT_EQ(RunTrainRequest(Train(train_), log).Outcome, RequestOutcome::Finished);
    ASSERT_EQ(RunTrainRequest(UseForm(proj_), log).Outcome, RequestOutcome::Finished);
    before_ = Results();
    ASSERT_GE(before_.size(), 8u);  // model, R.svm, Prj.mat, three manifold and two Z files
  }

  suite::TrainForm Train(const std::string& svm) const {
    suite::TrainForm f = TrainingForm(svm, Path("run"));
    f.SaveInfo = true;
    return f;
  }
  suite::TrainForm UseForm(const std::string& svm) const {
    suite::TrainForm f = Train(svm);
    f.TrainUse = 1;
    f.Model = Path("run.xml");
    return f;
  }

  // Every result file of the base "run", name to bytes.
  std::map<std::string, std::string> Results() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir())) {
      const std::string name = e.path().filename().string();
      if (StartsWith(name, "run")) files[name] = ReadFile(e.path().string());
    }
    return files;
  }

  // The request fails, its log ends with a line that starts with `error` and
  // holds no success line, and the previous results are untouched.
  void ExpectFailedRequest(const suite::TrainForm& f, const std::string& error, HookLog& log) {
    EXPECT_ANY_THROW(RunTrainRequest(f, log));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(StartsWith(log.lines.back(), error)) << log.lines.back();
    EXPECT_EQ(CountPrefix(log.lines, kSuccessLine), 0);
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
    EXPECT_EQ(Results(), before_);
  }

  std::string train_, proj_;
  std::map<std::string, std::string> before_;
};

std::vector<std::string> WithLine15(std::vector<std::string> lines, const std::string& line) {
  lines[14] = line;
  return lines;
}

}  // namespace

TEST_F(FailedRun, MalformedMiddleLineOfTheTrainingData) {
  const std::string bad = WriteLines("bad.svm", WithLine15(DenseSet(30), "1 1:0.5 junk"));
  HookLog log;
  ExpectFailedRequest(Train(bad), "ERROR: " + bad + ", line 15", log);
}

TEST_F(FailedRun, BadProjectionFile) {
  const std::string bad = WriteLines("badproj.svm", WithLine15(DenseSet(30, 1000), "1 x:1"));
  HookLog log;
  ExpectFailedRequest(UseForm(bad), "ERROR: " + bad + ", line 15", log);
}

TEST_F(FailedRun, ModelFileThatVanishesAfterItsOptionsWereRead) {
  std::filesystem::copy_file(Path("run.xml"), Path("other.xml"));
  suite::TrainForm f = UseForm(proj_);
  f.Model = Path("other.xml");
  HookLog log;
  log.onAdd = [&](const std::string& line) {
    if (StartsWith(line, "Load model file: ")) std::filesystem::remove(Path("other.xml"));
  };
  ExpectFailedRequest(f, "ERROR: File " + Path("other.xml") + " does not exist", log);
}

TEST_F(FailedRun, ProjectionFileRemovedDuringABlockRunIsStillProjected) {
  TRGtmOptions o = Training(train_, Path("run"));
  o.NBlocks = 10;
  o.ProjFile = WriteLines("gone.svm", DenseSet(25, 1000));
  o.DoProjection = true;
  HookLog log;
  log.onAdd = [&](const std::string& line) {
    if (line == "End block") std::filesystem::remove(o.ProjFile);
  };
  DoClassicGTMB(o, log);
  EXPECT_EQ(Lines("runR.svm").size(), 25u);
}

TEST_F(FailedRun, StaleFileThatCannotBeDeleted) {
  // The last name of the clean-up list: every other stale file would already
  // be gone if the clean-up deleted one by one.
  unitfs::Undeletable guard(Path("runZ3D.mat"));
  if (!guard.ok()) GTEST_SKIP() << "cannot make a file undeletable here";
  HookLog log;
  ExpectFailedRequest(Train(train_), "ERROR: File " + Path("runZ3D.mat") + " cannot be deleted",
                      log);
  // The clean-up alone is all or nothing as well.
  RecordingLog cleanup;
  EXPECT_THROW(FileCleanup(Path("run"), cleanup), RunFailed);
  EXPECT_EQ(cleanup.lines,
            std::vector<std::string>{"ERROR: File " + Path("runZ3D.mat") + " cannot be deleted"});
  EXPECT_EQ(Results(), before_);
}

TEST_F(FailedRun, ModelFileThatCannotBeWritten) {
  unitfs::Unwritable guard(Path("run.xml"));
  if (!guard.ok()) GTEST_SKIP() << "cannot make a file unwritable here";
  HookLog log;
  ExpectFailedRequest(Train(train_), "ERROR: File " + Path("run.xml") + " cannot be written", log);
  EXPECT_EQ(CountPrefix(log.lines, "Iter.: "), 0);  // refused before training
}

// The same guarantee for any user: a folder that turns read-only once the
// run's checks have passed (a disk remounted read-only during a long
// training) refuses the clean-up, and nothing is lost.
TEST_F(FailedRun, CleanupRefusedByAFolderThatTurnedReadOnly) {
  {
    std::filesystem::create_directories(Path("probe"));
    unitfs::ReadOnly probe(Path("probe"));
    if (!probe.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
  }
  std::optional<unitfs::ReadOnly> guard;
  HookLog log;
  log.onAdd = [&](const std::string& line) {
    if (StartsWith(line, "First LLt=")) guard.emplace(Dir());
  };
  const std::string error = "ERROR: File " + Path("runR.svm") + " cannot be deleted";
  ExpectFailedRequest(Train(train_), error, log);
  ASSERT_TRUE(guard && guard->ok());
  EXPECT_GE(CountPrefix(log.lines, "Iter.: "), 1);  // refused only after training
  RecordingLog cleanup;
  EXPECT_THROW(FileCleanup(Path("run"), cleanup), RunFailed);
  EXPECT_EQ(cleanup.lines, std::vector<std::string>{error});
  EXPECT_EQ(Results(), before_);
}

TEST_F(FailedRun, EmptyInputNameIsRefused) {
  HookLog log;
  const RequestResult r = RunTrainRequest(Train(""), log);
  EXPECT_EQ(r.Outcome, RequestOutcome::Refused);
  EXPECT_EQ(r.Message, "ERROR: no input file name given.");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(Results(), before_);
}

TEST_F(FailedRun, DataTooLargeForMemory) {
  // 32767 short lines ask for two tables of 32768 x 32768 values (16 GiB).
  std::vector<std::string> lines(32767, "1 1:0.5 32767:1");
  const std::string big = WriteLines("big.svm", lines);
  SetTableMemoryLimit(256.0 * 1048576);
  HookLog log;
  ExpectFailedRequest(Train(big),
                      "ERROR: " + big +
                          ": 32767 instances of 32767 descriptors need 16384 MiB of memory for "
                          "their tables, more than the 256 MiB available",
                      log);
  SetTableMemoryLimit(0);
}

// A model whose precision or width is unusable would project every instance
// to -Inf and NaN; the other attributes keep their lenient reading.
TEST_F(FailedRun, ModelWithoutUsablePrecisionOrWidth) {
  const std::string model = Read("run.xml");
  const auto attribute = [&](const std::string& name) {
    const size_t at = model.find(" " + name + "=\"");
    return model.substr(at, model.find('"', at + name.size() + 3) + 1 - at);
  };
  struct Case {
    std::string from, to, attribute;
  } cases[] = {{attribute("beta"), "", "beta"},
               {attribute("beta"), " beta=\"x\"", "beta"},
               {attribute("beta"), " beta=\"-2\"", "beta"},
               {attribute("beta"), " beta=\"nan\"", "beta"},
               {attribute("sigma"), " sigma=\"0\"", "sigma"},
               {attribute("sigma"), " sigma=\"inf\"", "sigma"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string edited = model;
    edited.replace(edited.find(c.from), c.from.size(), c.to);
    const std::string file = Write("edited.xml", edited);
    suite::TrainForm f = UseForm(proj_);
    f.Model = file;
    HookLog log;
    ExpectFailedRequest(f,
                        "ERROR: " + file + ": attribute " + c.attribute +
                            " of Manifold is missing or not a positive finite number",
                        log);
  }
}

// A stop asked for by the user during the run, at the line the log has just
// been given: up to the clean-up the run ends as a failed run and nothing of
// it is written; from the clean-up on it goes to its end.
TEST_F(FailedRun, StoppedByTheUser) {
  struct Case {
    bool use;          // apply the model rather than train one
    std::string line;  // the stop is asked for once this line is logged
    int iterations;    // logged before the run stops
  } cases[] = {{false, "Width of rbf: ", 0},
               {false, "First LLt=", 1},
               {false, "Iter.: 2 ", 2},
               {true, "Load model file: ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunStop stop;
    const StopPointsOf points(stop);
    HookLog log;
    log.onAdd = [&](const std::string& line) {
      if (StartsWith(line, c.line)) stop.Request();
    };
    ExpectFailedRequest(c.use ? UseForm(proj_) : Train(train_), kRunStoppedMessage, log);
    EXPECT_EQ(log.lines.back(), kRunStoppedMessage);
    EXPECT_EQ(CountPrefix(log.lines, "Iter.: "), c.iterations);
  }
}

TEST_F(FailedRun, AStopAskedForDuringTheCleanUpLetsTheRunWriteItsResults) {
  RunStop stop;
  const StopPointsOf points(stop);
  HookLog log;
  int refused = 0;
  log.onAdd = [&](const std::string& line) {
    if (StartsWith(line, "WARNING: File ")) refused += !stop.Request();
  };
  EXPECT_EQ(RunTrainRequest(UseForm(proj_), log).Outcome, RequestOutcome::Finished);
  EXPECT_GT(refused, 0);  // the window learns that the run goes to its end
  EXPECT_EQ(log.lines.back(), kSuccessLine);
  // The same results as the earlier, identical projection.
  EXPECT_EQ(Results(), before_);
}
