#include <gtest/gtest.h>

#include <filesystem>

#include "errors.h"
#include "trainrequest.h"

using namespace suite;

namespace {

// Records which procedure ran with which options.
struct Recorder {
  std::string ran;
  TRGtmOptions seen;
  RunProcedures Procs(EGTMType model_type = BISHOP) {
    RunProcedures p;
    auto rec = [this](const char* name) {
      return [this, name](TRGtmOptions& o, RunLog& log) {
        ran = name;
        seen = o;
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

TEST(TrainRequest, OutputFolderHoldsTheResults) {
  const auto dir = std::filesystem::temp_directory_path() / "suite_outdir";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(OutputBase(dir.string(), "/x/bzr.svm"), dir.string() + "/bzr");
  EXPECT_EQ(OutputBase(dir.string() + "/", "/x/bzr.svm"), dir.string() + "/bzr");
  EXPECT_EQ(OutputBase("/x/run1", "/x/bzr.svm"), "/x/run1");
}
