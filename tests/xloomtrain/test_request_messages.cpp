// What a window user learns from a request through the log and the message
// box alone: the engine's warnings, the refusal of empty names, and errors
// that name a place the file has.
#include <gtest/gtest.h>

#include "errors.h"
#include "runlog.h"
#include "trainrequest.h"
#include "unitproc.h"
#include "unitproc_fixture.h"

using namespace suite;
using namespace unitproc_test;

namespace {

// Fixture whose forms all write into the run folder; `Train` writes under the base "run", so a
// later `Use` can name Path("run.xml") as the map that training produced.
class RequestMessages : public RunFolder {
 protected:
  TrainForm Train(const std::string& svm) const { return TrainingForm(svm, Path("run")); }
  // Turns a training form into an apply form: TrainUse 1 selects applying, and output goes under
  // "apply" so it does not land on the "run" results.
  TrainForm Use(const std::string& svm, const std::string& model) const {
    TrainForm f = Train(svm);
    f.TrainUse = 1;
    f.Model = model;
    f.Out = Path("apply");
    return f;
  }
  // A multinomial map over the six descriptors of CountSet; the window can
  // only apply one.
  std::string MultinomialModel() const {
    // Trains straight through the engine rather than through a form; the log is thrown away, and
    // the map is looked for at the "mn" base plus ".xml".
    TRGtmOptions o = Training(WriteLines("counts.svm", CountSet(30)), Path("mn"));
    o.GTMType = MULTINOMIAL;
    o.Sigma = 1.0;
    RecordingLog log;
    DoMultinomialGTM(o, log);
    return Path("mn.xml");
  }
};

// Each line with `extra` appended.
std::vector<std::string> WithExtra(std::vector<std::string> lines, const std::string& extra,
                                   size_t every = 1) {
  for (size_t i = 0; i < lines.size(); i += every) lines[i] += extra;
  return lines;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (StartsWith(lines[i], prefix)) return i;
  // A missing prefix gives lines.size(), so two missing prefixes compare equal and the EXPECT_LT
  // that uses this fails.
  return lines.size();
}

}  // namespace

TEST_F(RequestMessages, EngineWarningsReachTheLogAndStandardOutput) {
  RecordingLog trainLog;
  // Trains run.xml, the classic map the first case applies.
  ASSERT_EQ(RunTrainRequest(Train(WriteLines("train.svm", DenseSet(30))), trainLog).Outcome,
            RequestOutcome::Finished);
  const std::string mn = MultinomialModel();
  // The classic map sums every unknown value into one line (3 per line × 30 lines = 90), while the
  // multinomial map warns once for each value.
  struct Case {
    const char* what;
    std::vector<std::string> data;
    std::string model;
    std::vector<std::string> warnings;
  } cases[] = {
      {"classic map, three unknown descriptors on every line",
       WithExtra(DenseSet(30, 500), " 5:1 6:2 7:3"),
       Path("run.xml"),
       {"WARNING: Found 90 values for new descriptors (above 4) in 30 of 30 lines. Ignoring "
        "these values."}},
      {"multinomial map, one unknown descriptor on two lines",
       WithExtra(CountSet(30, 7), " 8:2", 20),
       mn,
       {"WARNING: Found a value for a new descriptor (8:Dsc8). Ignoring this value.",
        "WARNING: Found a value for a new descriptor (8:Dsc8). Ignoring this value."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = WriteLines("new.svm", c.data);
    RecordingLog log;
    // The warnings are also printed; capturing standard output lets the case check that and keeps
    // them off the test's own output.
    testing::internal::CaptureStdout();
    const RequestResult r = RunTrainRequest(Use(data, c.model), log);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.Outcome, RequestOutcome::Finished) << r.Message;
    std::vector<std::string> logged;
    for (const auto& l : log.lines)
      if (StartsWith(l, "WARNING: Found")) logged.push_back(l);
    EXPECT_EQ(logged, c.warnings);
    // Logged while the data is read, before the result it explains.
    EXPECT_LT(IndexOf(log.lines, "WARNING: Found"), IndexOf(log.lines, "Likelyhood of projected"));
    EXPECT_EQ(log.lines.back(), kSuccessLine);
    std::string expected;
    // Joined with newlines, so all the warnings must appear together and in order on standard
    // output.
    for (const auto& w : c.warnings) expected += w + "\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    // The route ends with the request.
    const size_t lines = log.lines.size();
    // After the request returns, a warning must reach this log no more; output is captured only so
    // the stray line is not printed.
    testing::internal::CaptureStdout();
    Warn("WARNING: after the run");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.lines.size(), lines);
  }
}

// Trains first so that the use cases name a map that exists.
TEST_F(RequestMessages, EmptyNamesAreRefusedInputFirst) {
  const std::string data = WriteLines("train.svm", DenseSet(30));
  RecordingLog trainLog;
  ASSERT_EQ(RunTrainRequest(Train(data), trainLog).Outcome, RequestOutcome::Finished);
  const std::string model = Path("run.xml");
  // A file under the "apply" base that an apply run would write; it shows that a refused request
  // touched nothing.
  WriteLines("applyR.svm", {"kept"});
  struct Case {
    const char* what;
    TrainForm form;
    std::string message;
  } cases[] = {
      {"train, both empty", Train(""), "ERROR: no input file name given."},
      {"train, input empty", Train(""), "ERROR: no input file name given."},
      {"train, output empty", Train(data), "ERROR: no output base name given."},
      {"use, both empty", Use("", model), "ERROR: no input file name given."},
      {"use, input empty", Use("", model), "ERROR: no input file name given."},
      {"use, output empty", Use(data, model), "ERROR: no output base name given."},
  };
  // Clearing Out on cases 0, 2, 3 and 5 is what sets "both empty" apart from "input empty"; both
  // give the input message, so the input name is checked before the output name.
  cases[0].form.Out = cases[2].form.Out = cases[3].form.Out = cases[5].form.Out = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingLog log;
    const RequestResult r = RunTrainRequest(c.form, log);
    EXPECT_EQ(r.Outcome, RequestOutcome::Refused);
    EXPECT_EQ(r.Message, c.message);
    // A refusal happens before anything is logged.
    EXPECT_TRUE(log.lines.empty());
    // Applying a map to nothing would have replaced these with empty files.
    EXPECT_EQ(Lines("applyR.svm"), std::vector<std::string>{"kept"});
  }
}

// Too few traits are refused in the words of the form before anything runs;
// applying a map takes its traits from the model, whatever the hidden edit holds.
TEST_F(RequestMessages, TooFewTraitsAreRefusedInTheFormsWords) {
  const std::string data = WriteLines("train.svm", DenseSet(30));
  RecordingLog trainLog;
  ASSERT_EQ(RunTrainRequest(Train(data), trainLog).Outcome, RequestOutcome::Finished);
  // A file under the "run" base that a training would replace, kept to show the refusal wrote
  // nothing.
  WriteLines("runR.svm", {"kept"});
  for (const char* traits : {"0", "-3"}) {
    SCOPED_TRACE(traits);
    TrainForm f = Train(data);
    f.M = traits;
    RecordingLog log;
    const RequestResult r = RunTrainRequest(f, log);
    EXPECT_EQ(r.Outcome, RequestOutcome::Refused);
    EXPECT_EQ(r.Message, "ERROR: the number of traits must be at least 1.");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Lines("runR.svm"), std::vector<std::string>{"kept"});
  }
  // In apply mode a traits value of 0 is not refused, because the traits come from the model.
  TrainForm use = Use(data, Path("run.xml"));
  use.M = "0";
  RecordingLog log;
  EXPECT_EQ(RunTrainRequest(use, log).Outcome, RequestOutcome::Finished);
  // One trait is enough.
  TrainForm one = Train(data);
  one.M = "1";
  // With K at -1 the node count is chosen from M; one trait is the smallest accepted value.
  one.K = "-1";
  RecordingLog oneLog;
  EXPECT_EQ(RunTrainRequest(one, oneLog).Outcome, RequestOutcome::Finished);
}

TEST_F(RequestMessages, AMatrixFileGivenAsTheModelIsNamedAtItsEnd) {
  const std::string data = WriteLines("train.svm", DenseSet(30));
  TrainForm apply = Train(data);
  // SaveInfo makes the training also write runWPhi3D.mat, the file then offered as a model.
  apply.SaveInfo = true;
  RecordingLog log;
  ASSERT_EQ(RunTrainRequest(apply, log).Outcome, RequestOutcome::Finished);
  const std::string matrix = Path("runWPhi3D.mat");
  const size_t lines = Lines("runWPhi3D.mat").size();
  ASSERT_EQ(lines, 18u);  // 16 nodes and the two title lines
  RecordingLog useLog;
  try {
    // Expected to throw a Failure; reaching the next line means the matrix was taken as a model.
    RunTrainRequest(Use(data, matrix), useLog);
    ADD_FAILURE() << "a matrix file was read as a model";
  } catch (const Failure& e) {
    // The place named is the end of the file, because the parser reads to the end without finding
    // any XML element.
    EXPECT_EQ(std::string(e.what()),
              matrix + ", at the end of the file: malformed XML: No document element found");
  }
}
