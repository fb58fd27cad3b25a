// What a run reports of the step under way, seen at known lines of its log:
// the window shows these reports during the steps that log nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cgtm.h"
#include "runstop.h"
#include "trainrequest.h"
#include "ugtmmn.h"
#include "unitproc.h"
#include "unitproc_fixture.h"

using namespace suite;
using namespace unitproc_test;

namespace {

// The run's report at the moment each line is logged.
class ProgressLog : public RecordingLog {
 public:
  explicit ProgressLog(const RunStop& stop) : stop_(stop) {}
  void Add(const std::string& line) override {
    RecordingLog::Add(line);
    at.push_back(stop_.Progress());
    beats.push_back(stop_.Beats());
  }
  // The report at the first line that starts with `prefix`.
  const RunProgress* At(const std::string& prefix) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (StartsWith(lines[i], prefix)) return &at[i];
    return nullptr;
  }
  // The heartbeat at the first line that starts with `prefix`.
  std::uint32_t BeatsAt(const std::string& prefix) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (StartsWith(lines[i], prefix)) return beats[i];
    ADD_FAILURE() << "no line " << prefix;
    return 0;
  }
  std::vector<RunProgress> at;
  std::vector<std::uint32_t> beats;

 private:
  const RunStop& stop_;
};

struct Expected {
  std::string line;
  RunStep step;
  long count;  // -1: any count above 0
};

void ExpectReports(const ProgressLog& log, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.line);
    const RunProgress* p = log.At(e.line);
    ASSERT_NE(p, nullptr) << "no such line";
    EXPECT_EQ(static_cast<int>(p->step), static_cast<int>(e.step));
    if (e.count < 0)
      EXPECT_GT(p->count, 0);
    else
      EXPECT_EQ(p->count, e.count);
  }
}

class RunProgressReports : public RunFolder {
 protected:
  // Applies the saved map `model` to `lines` through the form, the run's
  // reports recorded at each line of `log` (whose stop the caller holds);
  // the engine's warnings on standard output are taken in.
  void Apply(const std::vector<std::string>& lines, const std::string& model, ProgressLog& log) {
    TrainForm use;
    use.TrainUse = 1;
    use.SVMFile = WriteLines("apply.svm", lines);
    use.Model = model;
    use.Out = Path("apply");
    testing::internal::CaptureStdout();
    const RequestResult r = RunTrainRequest(use, log);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.Outcome, RequestOutcome::Finished) << r.Message;
  }
};

}  // namespace

TEST_F(RunProgressReports, ATrainingReportsEachOfItsSteps) {
  const std::string data = WriteLines("train.svm", DenseSet(5000));
  TrainForm form = TrainingForm(data, Path("run"));
  {
    RecordingLog earlier;  // results for the run below to replace
    ASSERT_EQ(RunTrainRequest(form, earlier).Outcome, RequestOutcome::Finished);
  }
  RunStop stop;
  const StopPointsOf points(stop);
  ProgressLog log(stop);
  ASSERT_EQ(RunTrainRequest(form, log).Outcome, RequestOutcome::Finished);
  ExpectReports(log, {
                         {"***********************BEGIN COMPUTATIONS", RunStep::Starting, 0},
                         {"******************Reminder", RunStep::PrincipalAxes, -1},
                         {"Number of training instances: ", RunStep::PrincipalAxes, -1},
                         {"First LLt=", RunStep::Responsibilities, 0},
                         {"Iter.: 1 ", RunStep::Iterating, 1},
                         {"Iter.: 3 ", RunStep::Iterating, 3},
                         {"WARNING: File ", RunStep::Writing, 0},
                         {kSuccessLine, RunStep::Writing, 0},
                     });
}

// The reading reports the line it has reached at every 4096th line; the
// engine's warnings about unknown descriptors come while it reads.
TEST_F(RunProgressReports, TheReadingReportsTheLineItHasReached) {
  TRGtmOptions o = Training(WriteLines("counts.svm", CountSet(30)), Path("mn"));
  o.GTMType = MULTINOMIAL;
  o.Sigma = 1.0;
  {
    RecordingLog log;
    DoMultinomialGTM(o, log);
  }
  std::vector<std::string> lines = CountSet(9000);
  lines[99] += " 9:1";    // line 100: the step is shown from the first line
  lines[4999] += " 7:1";  // line 5000
  lines[8999] += " 8:1";  // line 9000
  RunStop stop;
  const StopPointsOf points(stop);
  ProgressLog log(stop);
  Apply(lines, Path("mn.xml"), log);
  ExpectReports(log, {
                         {"WARNING: Found a value for a new descriptor (9:", RunStep::Reading, 1},
                         {"WARNING: Found a value for a new descriptor (7:", RunStep::Reading, 4096},
                         {"WARNING: Found a value for a new descriptor (8:", RunStep::Reading, 8192},
                         {kSuccessLine, RunStep::Writing, 0},
                     });
}

// A training that starts from a saved map computes no principal axes: its
// set-up is reported as such.
TEST_F(RunProgressReports, ATrainingFromASavedMapReportsItsSetUp) {
  const std::string data = WriteLines("train.svm", DenseSet(300));
  {
    RecordingLog log;
    TRGtmOptions first = Training(data, Path("first"));
    DoClassicGTM(first, log);
  }
  TRGtmOptions o = Training(data, Path("again"));
  o.ModelFile = Path("first.xml");
  RunStop stop;
  const StopPointsOf points(stop);
  ProgressLog log(stop);
  DoClassicGTM(o, log);
  ExpectReports(log, {
                         {"******************Reminder", RunStep::SettingUp, 0},
                         {"First LLt=", RunStep::Responsibilities, 0},
                         {"Iter.: 2 ", RunStep::Iterating, 2},
                     });
}

// Every reader ends on the last line it read, which is no multiple of the
// lines between its reports; so does the reading of a run applying a map,
// seen at the warning it gives once the file is read.
TEST_F(RunProgressReports, TheReadingEndsOnTheLastLineRead) {
  const long lines = 9001;
  const std::string dense = WriteLines("dense.svm", DenseSet(lines));
  const std::string counts = WriteLines("counts.svm", CountSet(lines));
  TcGTM classic;
  TuGTMMN multinomial;
  TMatrix ZT;
  TSMatrix SZ;
  TSMatrix X;
  TVector Y;
  int NMax = 0;
  struct Case {
    const char* reader;
    std::function<void()> read;
  } cases[] = {
      {"dense, to train", [&] { classic.ReadMols(dense, 0, -1); }},
      {"dense, to project", [&] { classic.ReadMols(dense, ZT, NMax, 0, -1); }},
      {"sparse, to train", [&] { multinomial.ReadMols(counts, 0, -1); }},
      {"sparse, to project", [&] { multinomial.ReadMols(counts, SZ, NMax, 0, -1); }},
      {"labels and pairs", [&] { ReadMols(counts, X, Y, 0, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    RunStop stop;
    const StopPointsOf points(stop);
    c.read();
    const RunProgress p = stop.Progress();
    EXPECT_EQ(static_cast<int>(p.step), static_cast<int>(RunStep::Reading));
    EXPECT_EQ(p.count, lines);
  }

  {
    RecordingLog log;
    TRGtmOptions o = Training(dense, Path("map"));
    DoClassicGTM(o, log);
  }
  std::vector<std::string> apply = DenseSet(lines);
  apply[4999] += " 9:1";  // a descriptor the map does not know
  RunStop stop;
  const StopPointsOf points(stop);
  ProgressLog log(stop);
  Apply(apply, Path("map.xml"), log);
  ExpectReports(log, {{"WARNING: Found 1 values for new descriptors", RunStep::Reading, lines}});
}

// Applying a map sizes its tables for the data before it projects: the line
// beside the buttons says so, not the reading that is over. A stop asked for
// before the run is taken at the first stop point of that set-up (the file is
// too short for one in its reading), for a classic and a multinomial map.
TEST_F(RunProgressReports, ApplyingAMapReportsItsSetUp) {
  {
    RecordingLog log;
    TRGtmOptions o = Training(WriteLines("train.svm", DenseSet(60)), Path("map"));
    DoClassicGTM(o, log);
  }
  {
    TRGtmOptions o = Training(WriteLines("counts.svm", CountSet(60)), Path("mn"));
    o.GTMType = MULTINOMIAL;
    o.Sigma = 1.0;
    RecordingLog log;
    DoMultinomialGTM(o, log);
  }
  struct Case {
    const char* map;
    std::string model, data;
  } cases[] = {{"classic", Path("map.xml"), WriteLines("apply.svm", DenseSet(60))},
               {"multinomial", Path("mn.xml"), WriteLines("applymn.svm", CountSet(60))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    TrainForm use;
    use.TrainUse = 1;
    use.SVMFile = c.data;
    use.Model = c.model;
    use.Out = Path("apply");
    RunStop stop;
    ASSERT_TRUE(stop.Request());
    const StopPointsOf points(stop);
    RecordingLog log;
    EXPECT_THROW(RunTrainRequest(use, log), RunStopped);
    EXPECT_EQ(static_cast<int>(stop.Progress().step), static_cast<int>(RunStep::SettingUp));
  }
}

// Applying a map reports its projection as a step of its own.
TEST_F(RunProgressReports, TheProjectionReportsItsOwnStep) {
  const std::string dense = WriteLines("dense.svm", DenseSet(60));
  const std::string counts = WriteLines("counts.svm", CountSet(60));
  {
    RunStop stop;
    const StopPointsOf points(stop);
    TcGTM model;
    TMatrix ZT;
    int NMax = 0;
    model.ReadMols(dense, 0, -1);
    model.Init1(16, 4, 1.0, 1.0);
    model.ReadMols(dense, ZT, NMax, 0, -1);
    model.Init(NMax);
    double LLT = 0.0;
    ProjectData(model, ZT, NMax, LLT, false, true, Path("dense"));
    EXPECT_EQ(static_cast<int>(stop.Progress().step), static_cast<int>(RunStep::Projecting));
  }
  RunStop stop;
  const StopPointsOf points(stop);
  TuGTMMN model;
  TSMatrix ZT;
  int NMax = 0;
  model.ReadMols(counts, 0, -1);
  model.Init(16, 4, 1.0);
  model.ReadMols(counts, ZT, NMax, 0, -1);
  model.Init(NMax);
  ProjectData(model, ZT, NMax, true);
  EXPECT_EQ(static_cast<int>(stop.Progress().step), static_cast<int>(RunStep::Projecting));
}

// The long sums of an iteration move the heartbeat as they go, and not only
// the stop point at its end: a window can show a long iteration at work.
TEST_F(RunProgressReports, AnIterationBeatsInsideItsSteps) {
  TRGtmOptions o = Training(WriteLines("train.svm", DenseSet(3000)), Path("run"));
  o.NIter = 2;
  o.ConvCriteria = -1e300;
  RunStop stop;
  const StopPointsOf points(stop);
  ProgressLog log(stop);
  DoClassicGTM(o, log);
  // From the report of iteration 2 to its line: its own steps only.
  const std::uint32_t inside = log.BeatsAt("Iter.: 2 ") - log.BeatsAt("Iter.: 1 ") - 1;
  EXPECT_GE(inside, 3u);
}
