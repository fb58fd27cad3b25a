// Runs that fail leave the previous run's results as they were, byte for
// byte, and their log ends with the error, never with the success line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

  // A run called directly fails with a Failure whose message holds `part`,
  // before the clean-up, and the previous results are untouched.
  void ExpectFailedRun(void (*run)(TRGtmOptions&, RunLog&), TRGtmOptions& o,
                       const std::string& part) {
    RecordingLog log;
    try {
      run(o, log);
      ADD_FAILURE() << "ran without error";
    } catch (const Failure& e) {
      EXPECT_TRUE(StartsWith(e.what(), "ERROR: the ")) << e.what();
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
    EXPECT_EQ(Results(), before_);
  }

  // The multinomial map "mn.xml" and its results, trained on `counts`.
  void TrainMultinomialMap(const std::string& counts) const {
    TRGtmOptions m = Training(counts, Path("mn"));
    m.GTMType = MULTINOMIAL;
    m.Sigma = 1.0;
    RecordingLog log;
    DoMultinomialGTM(m, log);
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
               {attribute("sigma"), " sigma=\"0\"", "sigma"}};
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

// Applied, a model holding a real that is not a finite number would project
// every instance to NaN and report success: the run is refused naming the
// file, the line and the text, and nothing is written. The width and the
// regularisation are refused as the options are read, every other real when
// the model is.
TEST_F(FailedRun, ModelWithARealThatIsNotFinite) {
  const std::string model = Read("run.xml");
  // The first value of an element's text, or the value of an attribute.
  const auto firstValue = [&](const std::string& element) {
    const size_t at = model.find('>', model.find("<" + element)) + 1;
    return std::make_pair(at, model.find_first_of(",\n", at) - at);
  };
  const auto attributeValue = [&](const std::string& name) {
    const size_t at = model.find(" " + name + "=\"") + name.size() + 3;
    return std::make_pair(at, model.find('"', at) - at);
  };
  const struct {
    std::pair<size_t, size_t> place;
    const char* value;
    std::string what;
    bool logged;  // refused by the model reader, after the options' report
  } cases[] = {{firstValue("Mean"), "1e400", "Mean value 1", true},
               {firstValue("SD"), "-inf", "SD value 1", true},
               {firstValue("PC123"), "nan", "PC123 row 1", true},
               {firstValue("Manifold"), "nan", "Manifold row 1", true},
               {firstValue("Manifold"), "1e400", "Manifold row 1", true},
               {firstValue("LatentSamples"), "inf", "LatentSamples row 1", true},
               {attributeValue("beta"), "nan", "attribute beta of Manifold", true},
               {attributeValue("sigma"), "inf", "attribute sigma of Manifold", false},
               {attributeValue("alpha"), "-inf", "attribute alpha of Manifold", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what + " " + c.value);
    std::string edited = model;
    edited.replace(c.place.first, c.place.second, c.value);
    const long line =
        1 + static_cast<long>(std::count(model.begin(), model.begin() + c.place.first, '\n'));
    const std::string file = Write("edited.xml", edited);
    const std::string message = file + ", line " + IntToStr(line) + ": " + c.what + ": \"" +
                                c.value + "\" is not a finite number";
    suite::TrainForm f = UseForm(proj_);
    f.Model = file;
    HookLog log;
    try {
      RunTrainRequest(f, log);
      ADD_FAILURE() << "applied without error";
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    if (c.logged) {
      ASSERT_FALSE(log.lines.empty());
      EXPECT_EQ(log.lines.back(), "ERROR: " + message);
    }
    EXPECT_EQ(CountPrefix(log.lines, kSuccessLine), 0);
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
    EXPECT_EQ(Results(), before_);
  }
}

// A run whose numbers turn into NaN (a regularisation or a width given as
// "nan" reads as such) is refused before the clean-up, in every mode: the
// earlier results stay and no success line follows.
TEST_F(FailedRun, TrainingThatTurnsToNaNWritesNothing) {
  // The form refuses such a value before anything runs; the run procedures
  // refuse what reaches them by other ways.
  suite::TrainForm f = Train(train_);
  f.Regularization = "nan";
  HookLog log;
  EXPECT_EQ(RunTrainRequest(f, log).Outcome, RequestOutcome::InvalidInput);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(Results(), before_);

  const std::string counts = WriteLines("counts.svm", CountSet(30));
  const double nan = std::nan("");
  const struct {
    const char* name;
    void (*run)(TRGtmOptions&, RunLog&);
    bool multinomial;
  } modes[] = {{"classic", DoClassicGTM, false},
               {"incremental", DoIncrementalGTM, false},
               {"classic blocks", DoClassicGTMB, false},
               {"multinomial", DoMultinomialGTM, true},
               {"multinomial blocks", DoMultinomialGTMB, true}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    TRGtmOptions o = Training(m.multinomial ? counts : train_, Path("run"));
    o.NBlocks = 10;
    o.P3D = true;
    if (m.multinomial)
      o.Sigma = nan;
    else
      o.Alpha = nan;
    ExpectFailedRun(m.run, o, ", not a finite number: the model file is not written");
  }
}

// An instance to project so far from the map that its squared distances
// overflow has a log-likelihood of -Inf, and one further still overflows its
// coordinates on the principal axes: the run ends with its error and no file
// holds the infinity. (The projection is computed once the clean-up has made
// room for its results, so these are gone.)
TEST_F(FailedRun, ProjectionWhoseNumbersOverflow) {
  const struct {
    const char* line;
    std::string error;
  } cases[] = {{"1 1:1e200 2:1 3:1 4:1",
                "ERROR: the log-likelihoods of the instances hold -Inf at [15], not a finite "
                "number: no result file is written"},
               {"1 1:1.7e308 2:1.7e308 3:1.7e308 4:1.7e308", "ERROR: the scaled data"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string far = WriteLines("far.svm", WithLine15(DenseSet(30, 1000), c.line));
    HookLog log;
    ExpectFailedRequest(UseForm(far), c.error, log);
    EXPECT_NE(log.lines.back().find(", not a finite number: no "), std::string::npos);
  }
}

// The same for every run that projects: the projection is checked before
// the clean-up, whether the run trains first, projects block by block (the
// bad line in its first block) or is multinomial.
TEST_F(FailedRun, ProjectionWhoseNumbersOverflowInEveryRunThatProjects) {
  const std::string far =
      WriteLines("far.svm", WithLine15(DenseSet(30, 1000), "1 1:1e200 2:1 3:1 4:1"));
  const std::string counts = WriteLines("counts.svm", CountSet(30));
  const std::string farCounts = WriteLines(
      "farcounts.svm",
      WithLine15(CountSet(30, 1000), "? 1:1e308 2:1e308 3:1e308 4:1e308 5:1e308 6:1e308"));
  const struct {
    const char* name;
    void (*run)(TRGtmOptions&, RunLog&);
    const std::string& input;
    const std::string& proj;
    int blocks;
  } cases[] = {{"classic, trained then projected", DoClassicGTM, train_, far, 0},
               {"classic blocks", DoClassicGTMB, train_, far, 100},
               {"multinomial, trained then projected", DoMultinomialGTM, counts, farCounts, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRGtmOptions o = Training(c.input, Path("run"));
    o.NBlocks = c.blocks;
    o.ProjFile = c.proj;
    o.DoProjection = true;
    o.P3D = true;
    ExpectFailedRun(c.run, o, ", not a finite number: no result file is written");
  }
}

// A file without an instance to project, or to train on, would replace the
// previous results with empty ones (a mean log-likelihood of NaN, a manifold
// all at 0) and report success. Every run that projects or trains such a
// file refuses it before the clean-up, naming the file, and the folder stays
// byte for byte: an empty file, and a file holding one empty line.
TEST_F(FailedRun, NoInstanceToProjectOrTrainOn) {
  const std::string counts = WriteLines("counts.svm", CountSet(30));
  TrainMultinomialMap(counts);
  const std::string empty = Write("empty.svm", ""), blank = Write("blank.svm", "\n");
  const auto before = Folder();
  const struct {
    std::string file, error;  // error: what the run throws, up to the purpose of the file
  } files[] = {{empty, "ERROR: File " + empty + " is empty: there is no data to "},
               {blank, blank + ", line 1: SVM line without label (empty line)"}};
  const struct {
    const char* name;
    void (*run)(TRGtmOptions&, RunLog&);
    std::string model;  // applied: the options come from it
    std::string input;  // trained on, then the file is projected; empty: trained on the file
    bool multinomial;
    int blocks;
  } modes[] = {
      {"classic model applied", DoClassicGTM, Path("run.xml"), "", false, 0},
      {"multinomial model applied", DoMultinomialGTM, Path("mn.xml"), "", true, 0},
      {"classic model applied in blocks", DoClassicGTMB, Path("run.xml"), "", false, 10},
      {"classic training that projects a file", DoClassicGTM, "", train_, false, 0},
      {"classic block training that projects a file", DoClassicGTMB, "", train_, false, 10},
      {"multinomial training that projects a file", DoMultinomialGTM, "", counts, true, 0},
      {"multinomial training", DoMultinomialGTM, "", "", true, 0},
      {"multinomial block training", DoMultinomialGTMB, "", "", true, 10},
  };
  for (const auto& f : files) {
    for (const auto& m : modes) {
      SCOPED_TRACE(std::string(m.name) + " on " + f.file);
      const bool trains = m.model.empty() && m.input.empty();
      TRGtmOptions o = Training(m.model.empty() ? (trains ? f.file : m.input) : "", Path("run"));
      RecordingLog log;
      if (!m.model.empty()) {
        o.ModelFile = m.model;
        ReadGTMModel(o, m.model, log);
        ASSERT_EQ(o.GTMType == MULTINOMIAL, m.multinomial);
      } else if (m.multinomial) {
        o.GTMType = MULTINOMIAL;
        o.Sigma = 1.0;
      }
      if (!trains) {
        o.ProjFile = f.file;
        o.DoProjection = true;
      }
      o.NBlocks = m.blocks;
      o.P3D = true;
      try {
        m.run(o, log);
        ADD_FAILURE() << "ran without error";
      } catch (const Failure& e) {
        const std::string what = e.what();
        EXPECT_TRUE(StartsWith(what, f.error)) << what;
        if (f.file == empty) {
          EXPECT_EQ(what.substr(f.error.size()), trains ? "train on" : "project");
        }
      }
      EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
      EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
    }
    // The window's own request, applying the map as the user does.
    for (const char* model : {"run.xml", "mn.xml"}) {
      SCOPED_TRACE(std::string(model) + " applied from the window to " + f.file);
      suite::TrainForm use = UseForm(f.file);
      use.Model = Path(model);
      HookLog log;
      EXPECT_ANY_THROW(RunTrainRequest(use, log));
      ASSERT_FALSE(log.lines.empty());
      const std::string logged = StartsWith(f.error, "ERROR: ") ? f.error : "ERROR: " + f.error;
      EXPECT_TRUE(StartsWith(log.lines.back(), logged)) << log.lines.back();
      EXPECT_EQ(CountPrefix(log.lines, kSuccessLine), 0);
      EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
      EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
    }
  }
}

// Projecting before the clean-up must not change the model file of a run
// that trains and projects: it holds the trained model's count of
// instances, not the projection's.
TEST_F(FailedRun, ModelFileOfARunThatTrainsAndProjectsHoldsTheTrainingCount) {
  RecordingLog log;
  TRGtmOptions o = Training(train_, Path("both"));
  o.ProjFile = WriteLines("few.svm", DenseSet(25, 1000));
  o.DoProjection = true;
  DoClassicGTM(o, log);
  EXPECT_EQ(Lines("bothR.svm").size(), 25u);
  EXPECT_NE(ReadFile(Path("both.xml")).find("<GTM D=\"4\" N=\"30\" "), std::string::npos);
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

// The runs that the window cannot start (blocks, increments) stop the same
// way: a stop asked for once the last block has ended is taken before the
// clean-up, and one asked for during an increment right after it.
TEST_F(FailedRun, StoppedDuringABlockOrAnIncrementalRun) {
  const struct {
    const char* name;
    void (*run)(TRGtmOptions&, RunLog&);
    const char* stopAt;   // the stop is asked for once this line is logged
    const char* counted;  // lines of this kind logged before the run stops
    int count;
  } cases[] = {
      // One block of 30 lines: its "End block" is the last line before the clean-up.
      {"classic blocks", DoClassicGTMB, "End block", "New block. ", 1},
      // Three increments of 10 instances per iteration.
      {"incremental", DoIncrementalGTM, "*Iter.: 1 Increment:1 ", "*Iter.: ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRGtmOptions o = Training(train_, Path("run"));
    o.NBlocks = c.run == DoClassicGTMB ? 100 : 10;
    o.ProjFile = proj_;
    o.DoProjection = true;
    o.P3D = true;
    RunStop stop;
    const StopPointsOf points(stop);
    HookLog log;
    log.onAdd = [&](const std::string& line) {
      if (StartsWith(line, c.stopAt)) stop.Request();
    };
    EXPECT_THROW(c.run(o, log), RunStopped);
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(CountPrefix(log.lines, c.counted), c.count);
    EXPECT_TRUE(StartsWith(log.lines.back(), c.stopAt)) << log.lines.back();
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
    EXPECT_EQ(Results(), before_);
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

// A block run that fails after its first block, in any mode, leaves the
// folder byte for byte as it was: no new result, no partial projection and
// no staged file. The projection blocks are written to staged files and put
// in place only once every block is written; a training block whose values
// overflow the map's distances fails as it comes.
TEST_F(FailedRun, BlockRunThatFailsAfterItsFirstBlockLeavesTheFolderAsItWas) {
  // Line 15 lies in the eighth projection block of two lines, in the second
  // of ten.
  const std::string far =
      WriteLines("far.svm", WithLine15(DenseSet(30, 1000), "1 1:1e308 2:1 3:1 4:1"));
  const std::string huge = WriteLines("huge.svm", WithLine15(DenseSet(30), "1 1:1.3e154"));
  // The instance is counted within its block.
  const auto farError = [](int at) {
    return "ERROR: the log-likelihoods of the instances hold -Inf at [" + IntToStr(at) +
           "], not a finite number: no result file is written";
  };
  const struct {
    const char* name;
    bool use;  // the saved map applied
    std::string input, proj;
    int blocks, preprocess;
    std::string error;
  } cases[] = {
      {"applied in blocks", true, "", far, 2, 1, farError(1)},
      {"trained, then projected in blocks", false, train_, far, 10, 1, farError(5)},
      {"trained in blocks", false, huge, "", 10, 0,
       "ERROR: " + huge +
           ", line 15: the log-likelihood of this instance is -Inf, not a finite number: its "
           "block cannot be trained on, and the model file is not written"},
  };
  // A file of someone else's with the name the first staged file would take.
  Write("xloomtrain-staged-1Prj.mat", "not a result of this run\n");
  const auto before = Folder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRGtmOptions o = Training(c.input, Path("run"));
    RecordingLog log;
    if (c.use) {
      o.ModelFile = Path("run.xml");
      ReadGTMModel(o, o.ModelFile, log);
    }
    o.Preprocess = c.preprocess;
    o.NBlocks = c.blocks;
    o.ProjFile = c.proj;
    o.DoProjection = !c.proj.empty();
    o.P3D = true;
    o.RMat = true;
    try {
      DoClassicGTMB(o, log);
      ADD_FAILURE() << "ran without error";
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
    EXPECT_EQ(CountPrefix(log.lines, "Likelyhood of projected data: "), 0);
    EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  }
  // Without the bad line the same projection replaces the results and
  // nothing else; its responsibilities and manifold files are the batch
  // projection's, byte for byte.
  TRGtmOptions o;
  RecordingLog log;
  o.ModelFile = Path("run.xml");
  ReadGTMModel(o, o.ModelFile, log);
  o.OutputFile = Path("run");
  o.NBlocks = 2;
  o.ProjFile = proj_;
  o.DoProjection = true;
  o.P3D = true;
  DoClassicGTMB(o, log);
  EXPECT_EQ(ChangedSince(before),
            (std::vector<std::string>{"runPrj.mat", "runZ.mat", "runZ3D.mat"}));
  EXPECT_EQ(BlockRows(Lines("runPrj.mat")), std::vector<int>(15, 2));
}

// A stop asked for while a later projection block is read is taken before
// the clean-up: the previous results stay and nothing staged is left.
TEST_F(FailedRun, StopDuringALaterProjectionBlockKeepsTheResults) {
  // A descriptor the map does not know makes the reader of the third block
  // warn.
  std::vector<std::string> lines = DenseSet(30, 1000);
  lines[24] += " 9:1";
  TRGtmOptions o;
  RecordingLog optionsLog;
  o.ModelFile = Path("run.xml");
  ReadGTMModel(o, o.ModelFile, optionsLog);
  o.OutputFile = Path("run");
  o.ProjFile = WriteLines("unknown.svm", lines);
  o.DoProjection = true;
  o.P3D = true;
  o.NBlocks = 10;
  const auto before = Folder();
  RunStop stop;
  const StopPointsOf points(stop);
  HookLog log;
  const WarningsToLog warnings(log);
  bool accepted = false;
  log.onAdd = [&](const std::string& line) {
    if (StartsWith(line, "WARNING: Found ")) accepted = stop.Request();
  };
  EXPECT_THROW(DoClassicGTMB(o, log), RunStopped);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

// A multinomial block run writes only the model it trains: given a model to
// apply and no file to train on, it would delete the previous results and
// write nothing. It is refused before the clean-up, naming the model file.
TEST_F(FailedRun, MultinomialBlockRunWithoutAFileToTrainOn) {
  TrainMultinomialMap(WriteLines("counts.svm", CountSet(30)));
  const auto before = Folder();
  const std::string why = "a multinomial block run only trains, and no file to train on is given";
  for (const bool withModel : {true, false}) {
    SCOPED_TRACE(withModel);
    TRGtmOptions o;
    RecordingLog log;
    if (withModel) {
      o.ModelFile = Path("mn.xml");
      ReadGTMModel(o, o.ModelFile, log);
    } else {
      o.GTMType = MULTINOMIAL;
    }
    log.lines.clear();
    o.OutputFile = Path("run");
    o.ProjFile = proj_;
    o.DoProjection = true;
    o.NBlocks = 10;
    EXPECT_THROW(DoMultinomialGTMB(o, log), RunFailed);
    const std::string error =
        withModel ? "ERROR: File " + Path("mn.xml") + " cannot be applied in blocks: " + why
                  : "ERROR: " + why;
    EXPECT_EQ(log.lines, (std::vector<std::string>{"block multinomial", error}));
    EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  }
}

// A classic block run with nothing to train on or project, and an
// incremental run with nothing to train on, would only delete the previous
// results: both are refused before the clean-up.
TEST_F(FailedRun, RunsThatWouldWriteNothingAreRefused) {
  const auto before = Folder();
  const struct {
    const char* what;
    void (*run)(TRGtmOptions&, RunLog&);
    bool withModel, project;
    std::string error;
  } cases[] = {
      {"classic blocks, a model and no projection", DoClassicGTMB, true, false,
       "ERROR: File " + Path("run.xml") + " is not applied: no file to project is given"},
      {"classic blocks, nothing at all", DoClassicGTMB, false, false,
       "ERROR: no file to train on and no file to project is given"},
      {"incremental, nothing to train on", DoIncrementalGTM, false, true,
       "ERROR: an incremental run only trains, and no file to train on is given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRGtmOptions o;
    RecordingLog log;
    if (c.withModel) {
      o.ModelFile = Path("run.xml");
      ReadGTMModel(o, o.ModelFile, log);
    }
    log.lines.clear();
    o.OutputFile = Path("run");
    if (c.project) o.ProjFile = proj_;
    o.DoProjection = c.project;
    o.NBlocks = 10;
    EXPECT_THROW(c.run(o, log), RunFailed);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), c.error);
    EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  }
}

// Multinomial weights fitted to lines without a descriptor value all become
// 0, and without any descriptor the model file says D="0", which its reader
// refuses. Such training is refused before the clean-up, naming the file
// (and the lines of a block): a fresh map or a loaded one, in the batch run
// and in blocks, the whole file or one block of it.
TEST_F(FailedRun, MultinomialTrainingWithoutADescriptorValue) {
  TrainMultinomialMap(WriteLines("counts.svm", CountSet(30)));
  const std::string labels = WriteLines("labels.svm", {"1", "2", "?", "1"});
  std::vector<std::string> middle = CountSet(30);
  for (int i = 10; i < 20; ++i) middle[static_cast<size_t>(i)] = "?";
  const std::string labelBlock = WriteLines("labelblock.svm", middle);
  const std::string zeros = WriteLines("zeros.svm", {"? 1:0 3:0", "? 0:4"});
  const std::string nothing = ": there is nothing to train on";
  const struct {
    const char* name;
    std::string file;
    int blocks;
    bool loaded;  // further training of mn.xml
    std::string error;
  } cases[] = {
      {"labels", labels, 0, false,
       "ERROR: File " + labels + " holds no descriptor value" + nothing},
      {"labels in blocks", labels, 2, false,
       "ERROR: File " + labels + " holds no descriptor value in lines 1 to 2" + nothing},
      {"a block of labels", labelBlock, 10, false,
       "ERROR: File " + labelBlock + " holds no descriptor value in lines 11 to 20" + nothing},
      {"values of zero", zeros, 0, false,
       "ERROR: File " + zeros + " holds no descriptor value" + nothing},
      {"labels, loaded map", labels, 0, true,
       "ERROR: File " + labels + " holds no value of the model's 6 descriptors" + nothing},
      {"labels in blocks, loaded map", labels, 3, true,
       "ERROR: File " + labels + " holds no value of the model's 6 descriptors in lines 1 to 3" +
           nothing},
  };
  const auto before = Folder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRGtmOptions o = Training(c.file, Path("run"));
    o.GTMType = MULTINOMIAL;
    o.Sigma = 1.0;
    if (c.loaded) o.ModelFile = Path("mn.xml");
    o.NBlocks = c.blocks;
    RecordingLog log;
    EXPECT_THROW((c.blocks > 0 ? DoMultinomialGTMB : DoMultinomialGTM)(o, log), RunFailed);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), c.error);
    EXPECT_EQ(CountPrefix(log.lines, "WARNING: File "), 0);
    EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  }
}

// The refusals of a training set too small or without variance name the
// file, in every classic run.
TEST_F(FailedRun, TrainingSetRefusalsNameTheFile) {
  const std::string one = Write("one.svm", "0 1:1 2:3\n");
  const std::string flat = Write("flat.svm", "0 1:1 2:1\n0 1:1 2:1\n0 1:1 2:1\n");
  const std::string tooFew = ": dataset size (1) under the minimum required for training (2)";
  const std::string noVariance =
      ": the initial noise precision (+Inf) is not a positive finite number: the scaled data "
      "show no usable variance.";
  const struct {
    void (*run)(TRGtmOptions&, RunLog&);
    int blocks;
  } modes[] = {{DoClassicGTM, 0}, {DoClassicGTMB, 10}, {DoIncrementalGTM, 10}};
  const auto before = Folder();
  for (const auto& m : modes) {
    for (const auto& c : {std::make_pair(one, "ERROR: File " + one + tooFew),
                          std::make_pair(flat, "ERROR Init: File " + flat + noVariance)}) {
      // A block run refuses a last block of one line first, with its own words.
      if (m.run == DoClassicGTMB && c.first == one) continue;
      SCOPED_TRACE(c.second + " in blocks of " + IntToStr(m.blocks));
      TRGtmOptions o = Training(c.first, Path("run"));
      o.NBlocks = m.blocks;
      RecordingLog log;
      try {
        m.run(o, log);
        ADD_FAILURE() << "ran without error";
      } catch (const SetupRefused& e) {
        EXPECT_EQ(std::string(e.what()), c.second);
      }
      EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
    }
  }
}
