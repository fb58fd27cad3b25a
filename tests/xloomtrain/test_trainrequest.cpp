#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "errors.h"
#include "rng.h"
#include "trainrequest.h"
#include "unitproc.h"
#include "unitproc_fixture.h"

using namespace suite;

namespace {

// Records which procedure ran with which options.
struct Recorder {
  std::string ran;
  TRGtmOptions seen;
  bool freshGenerator = false;  // as the program starts it
  RunProcedures Procs(EGTMType model_type = BISHOP) {
    RunProcedures p;
    auto rec = [this](const char* name) {
      return [this, name](TRGtmOptions& o, RunLog& log) {
        ran = name;
        seen = o;
        freshGenerator = Rng() == std::mt19937(0);
        log.Add(std::string("ran ") + name);
      };
    };
    p.Classic = rec("classic");
    p.ClassicBlocks = rec("classic blocks");
    p.Incremental = rec("incremental");
    p.Multinomial = rec("multinomial");
    p.MultinomialBlocks = rec("multinomial blocks");
    p.ReadModelOptions = [this, model_type](TRGtmOptions& o, RunLog& log) {
      o.GTMType = model_type;
      o.NSamples = 100;
      o.NCenters = 16;
      o.WriteOptions(log);
    };
    return p;
  }
};

TrainForm TrainingForm() {
  TrainForm f;
  f.SVMFile = "/d/set1.svm";
  f.Out = "/d/set1";
  f.Preprocess = 1;
  return f;
}

}  // namespace

TEST(TrainRequest, DefaultsOfTrainMode) {
  struct Case {
    const char *k, *m, *w, *l;
    int K;
    double width, alpha;
  } cases[] = {
      {"-1", "1", "-1", "-1", 25, 4.0, 1.0},
      {"100", "1", "-1", "-1", 100, 0.564, 1.0},
      {"-1", "16", "-1", "-1", 400, 1.0, 1.0},
      {"-1", "16", "-1.0", "0.5", 400, 1.0, 0.5},
      {"0", "4", "2.5", "-1", 100, 2.5, 1.0},
  };
  for (const auto& c : cases) {
    Recorder rec;
    RecordingLog log;
    TrainForm f = TrainingForm();
    f.K = c.k;
    f.M = c.m;
    f.Width = c.w;
    f.Regularization = c.l;
    const auto r = RunTrainRequest(f, log, rec.Procs());
    ASSERT_EQ(r.Outcome, RequestOutcome::Finished) << r.Message;
    EXPECT_EQ(rec.ran, "classic");
    EXPECT_EQ(rec.seen.NSamples, c.K);
    EXPECT_DOUBLE_EQ(rec.seen.Sigma, c.width);
    EXPECT_EQ(rec.seen.Alpha, c.alpha);
    EXPECT_EQ(rec.seen.InputFile, "/d/set1.svm");
    EXPECT_FALSE(rec.seen.DoProjection);
    EXPECT_EQ(log.lines.back(), kSuccessLine);
  }
}

TEST(TrainRequest, BadNumbersRunNothing) {
  for (int which = 0; which < 6; ++which) {
    Recorder rec;
    RecordingLog log;
    TrainForm f = TrainingForm();
    f.TrainUse = which % 2;  // hidden edits of use mode are parsed too
    std::string* field[] = {&f.K, &f.M, &f.NIter, &f.Regularization, &f.Width, &f.Conv};
    *field[which] = which < 3 ? "1.5" : "1,5";
    const auto r = RunTrainRequest(f, log, rec.Procs());
    EXPECT_EQ(r.Outcome, RequestOutcome::InvalidInput);
    EXPECT_EQ(r.Message, "ERROR: invalid input.");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(rec.ran, "");
  }
}

// The text reads as a number, but a width or regularisation that is not
// finite would train a map of NaN.
TEST(TrainRequest, WidthOrRegularizationThatIsNotFiniteRunsNothing) {
  for (const char* text : {"nan", "inf", "-inf", "1e400"}) {
    for (const bool width : {false, true}) {
      SCOPED_TRACE(std::string(text) + (width ? " width" : " regularization"));
      Recorder rec;
      RecordingLog log;
      TrainForm f = TrainingForm();
      (width ? f.Width : f.Regularization) = text;
      const auto r = RunTrainRequest(f, log, rec.Procs());
      EXPECT_EQ(r.Outcome, RequestOutcome::InvalidInput);
      EXPECT_EQ(r.Message, "ERROR: invalid input.");
      EXPECT_TRUE(log.lines.empty());
      EXPECT_EQ(rec.ran, "");
    }
  }
}

TEST(TrainRequest, ConvergenceBoxIsTheThreshold) {
  Recorder rec;
  RecordingLog log;
  TrainForm f = TrainingForm();
  f.Conv = "0.05";
  RunTrainRequest(f, log, rec.Procs());
  EXPECT_EQ(rec.seen.ConvCriteria, 0.05);
}

TEST(TrainRequest, RefusedSetUpRunsNothing) {
  Recorder rec;
  RecordingLog log;
  TrainForm f = TrainingForm();
  f.Preprocess = -1;  // the untouched box
  const auto r = RunTrainRequest(f, log, rec.Procs());
  EXPECT_EQ(r.Outcome, RequestOutcome::Refused);
  EXPECT_EQ(r.Message, "ERROR: unsupported value for the preprocess option: -1");
  EXPECT_EQ(log.lines.back(), r.Message);
  EXPECT_EQ(rec.ran, "");

  f = TrainingForm();
  f.Out = "";
  const auto empty = RunTrainRequest(f, log, rec.Procs());
  EXPECT_EQ(empty.Outcome, RequestOutcome::Refused);
  EXPECT_EQ(rec.ran, "");
}

TEST(TrainRequest, UseModeDispatchesOnTheModelType) {
  struct Case {
    EGTMType type;
    const char* ran;
  } cases[] = {{BISHOP, "classic"}, {MULTINOMIAL, "multinomial"}, {INCREMENTAL, "incremental"}};
  for (const auto& c : cases) {
    Recorder rec;
    RecordingLog log;
    TrainForm f = TrainingForm();
    f.TrainUse = 1;
    f.Model = "/d/set1.xml";
    f.SaveInfo = true;
    const auto r = RunTrainRequest(f, log, rec.Procs(c.type));
    ASSERT_EQ(r.Outcome, RequestOutcome::Finished);
    EXPECT_EQ(rec.ran, c.ran);
    EXPECT_TRUE(rec.seen.DoProjection);
    EXPECT_EQ(rec.seen.ProjFile, "/d/set1.svm");
    EXPECT_EQ(rec.seen.InputFile, "");
    EXPECT_TRUE(rec.seen.P3D);
  }
  Recorder rec;
  RecordingLog log;
  TrainForm f = TrainingForm();
  f.TrainUse = 1;
  EXPECT_THROW(RunTrainRequest(f, log, rec.Procs(UNK)), FatalSetupError);
}

// Whatever was drawn before, every run, training or applying any kind of
// map, starts with the generator as the program starts it.
TEST(TrainRequest, EveryRunStartsTheGeneratorAfresh) {
  struct Case {
    int trainUse;
    EGTMType type;
    const char* ran;
  } cases[] = {{0, BISHOP, "classic"},
               {1, BISHOP, "classic"},
               {1, MULTINOMIAL, "multinomial"},
               {1, INCREMENTAL, "incremental"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ran);
    for (int run = 1; run <= 2; ++run) {
      RandomReal();
      Recorder rec;
      RecordingLog log;
      TrainForm f = TrainingForm();
      f.TrainUse = c.trainUse;
      f.Model = c.trainUse > 0 ? "/d/set1.xml" : "";
      ASSERT_EQ(RunTrainRequest(f, log, rec.Procs(c.type)).Outcome, RequestOutcome::Finished);
      EXPECT_EQ(rec.ran, c.ran);
      EXPECT_TRUE(rec.freshGenerator) << "run " << run;
    }
  }
}

TEST(TrainRequest, OutputFolderHoldsTheResults) {
  const auto dir = std::filesystem::temp_directory_path() / "suite_outdir";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(OutputBase(dir.string(), "/x/bzr.svm"), dir.string() + "/bzr");
  EXPECT_EQ(OutputBase(dir.string() + "/", "/x/bzr.svm"), dir.string() + "/bzr");
  EXPECT_EQ(OutputBase("/x/run1", "/x/bzr.svm"), "/x/run1");
}

namespace {

class SameForm : public unitproc_test::RunFolder {
 protected:
  // What the run of `form` added to the folder and what it replaced: each
  // file's new bytes (for the files a run appends to, the bytes it appended).
  std::map<std::string, std::string> RunOnce(const TrainForm& form) {
    const std::map<std::string, std::string> before = Folder();
    RecordingLog log;
    const RequestResult r = RunTrainRequest(form, log);
    EXPECT_EQ(r.Outcome, RequestOutcome::Finished) << r.Message;
    EXPECT_EQ(log.lines.back(), kSuccessLine);
    std::map<std::string, std::string> made;
    for (const auto& [name, bytes] : Folder()) {
      const auto b = before.find(name);
      const bool appended = b != before.end() && bytes.size() > b->second.size() &&
                            bytes.compare(0, b->second.size(), b->second) == 0;
      made[name] = appended ? bytes.substr(b->second.size()) : bytes;
    }
    return made;
  }
};

}  // namespace

// Pressing OK again with the same form gives the same files, byte for byte:
// every run starts the generator that draws the principal axes' start scores
// where a program starts it, whatever was drawn before. The first run of a
// program is the one after ResetRng().
TEST_F(SameForm, RunsAgainGiveTheSameFiles) {
  const std::string svm = WriteLines("train.svm", unitproc_test::DenseSet(80));
  {
    TRGtmOptions o = Training(WriteLines("counts.svm", unitproc_test::CountSet(40)), Path("mn"));
    o.GTMType = MULTINOMIAL;
    o.Sigma = 1.0;
    RecordingLog log;
    DoMultinomialGTM(o, log);
  }
  TrainForm train = TrainingForm(svm, Path("run"));
  train.SaveInfo = true;
  TrainForm useClassic = train;
  useClassic.TrainUse = 1;
  useClassic.Model = Path("first.xml");
  useClassic.Out = Path("apply");
  TrainForm useMultinomial = useClassic;
  useMultinomial.SVMFile = Path("counts.svm");
  useMultinomial.Model = Path("mn.xml");
  useMultinomial.Out = Path("applymn");
  // The walk-through of the README: 400 nodes on the sample set.
  TrainForm walkThrough = train;
  walkThrough.SVMFile =
      WriteLines("bzr.svm", ReadLines(std::string(SUITE_SAMPLE_DATA) + "/bzr.svm"));
  walkThrough.Out = Path("bzr");
  walkThrough.K = "-1";
  walkThrough.M = "16";
  walkThrough.NIter = "100";
  struct Case {
    const char* what;
    TrainForm form;
  } cases[] = {{"training", train},
               {"the walk-through", walkThrough},
               {"applying a classic map", useClassic},
               {"applying a multinomial map", useMultinomial}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.form.TrainUse > 0) {
      // The classic map to apply, trained by a first run of the program.
      ResetRng();
      TrainForm first = train;
      first.Out = Path("first");
      RecordingLog log;
      ASSERT_EQ(RunTrainRequest(first, log).Outcome, RequestOutcome::Finished);
    }
    ResetRng();
    const std::map<std::string, std::string> first = RunOnce(c.form);
    ASSERT_FALSE(first.empty());
    for (int run = 2; run <= 3; ++run) {
      SCOPED_TRACE(run);
      // The second run follows the first at once; before the third
      // something else draws from the generator.
      if (run == 3) RandomReal();
      const std::map<std::string, std::string> again = RunOnce(c.form);
      for (const auto& [name, bytes] : first) {
        const auto a = again.find(name);
        ASSERT_NE(a, again.end()) << name;
        EXPECT_TRUE(a->second == bytes) << name << " differs from the first run's";
      }
    }
  }
}

// A Use run whose model file cannot be read fails before its report: the log
// still ends with the failure, as for every other failure of a run, and not
// with whatever an earlier run left there. A refusal of the report is
// logged by the report, once.
TEST_F(SameForm, AModelThatCannotBeReadIsLogged) {
  const std::string svm = WriteLines("data.svm", unitproc_test::DenseSet(30));
  const std::string notAModel = WriteLines("notamodel.xml", {"<GTM>"});
  struct Case {
    const char* what;
    int trainUse;
    std::string model;
    std::string line;  // how the log's last line starts; the message box shows it too
    bool thrown;
  } cases[] = {
      // The system's reason, in the user's language, follows.
      {"missing model", 1, Path("nothere.xml"),
       "ERROR: Cannot open file " + Path("nothere.xml") + ": ", true},
      {"not a model", 1, notAModel,
       "ERROR: " + notAModel + ", line 1: malformed XML: Start-end tags mismatch", true},
      {"refused by the report", 0, "", "ERROR: unsupported value for the preprocess option: -1",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrainForm f = TrainingForm(svm, Path("apply"));
    f.TrainUse = c.trainUse;
    f.Model = c.model;
    if (!c.thrown) f.Preprocess = -1;
    RecordingLog log;
    log.Add("ERROR: an earlier run's failure");
    std::string message;
    try {
      const RequestResult r = RunTrainRequest(f, log);
      EXPECT_EQ(r.Outcome, RequestOutcome::Refused);
      message = r.Message;
      EXPECT_FALSE(c.thrown) << "not thrown";
    } catch (const std::exception& e) {
      message = e.what();
      EXPECT_TRUE(c.thrown) << "thrown";
    }
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(unitproc_test::StartsWith(log.lines.back(), c.line)) << log.lines.back();
    EXPECT_EQ(message.rfind("ERROR", 0) == 0 ? message : "ERROR: " + message, log.lines.back());
    EXPECT_EQ(unitproc_test::CountPrefix(log.lines, "ERROR"), 2);
  }
}
