/*
 * Checks the option record of the GTM runs: its defaults, which fields Assign copies, and the text
 * WriteOptions logs for each kind of run. Report catches a report line by line in a RecordingLog,
 * so a test can compare a whole report, its tail or single lines by index. A set-up that
 * WriteOptions refuses still logs every line up to the failed check, then an error line, and
 * throws SetupRefused with that same text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ugtm_options.h"

using namespace suite;

namespace {
// With expect_refusal the lines are still returned after the throw, so a test can read what was
// written before the refusal.
std::vector<std::string> Report(const TRGtmOptions& o, bool expect_refusal = false) {
  RecordingLog log;
  if (expect_refusal)
    EXPECT_THROW(o.WriteOptions(log), SetupRefused);
  else
    o.WriteOptions(log);
  return log.lines;
}
// Rows of 63 and 44 asterisks frame the banners and the sections of the report.
const std::string R63(63, '*'), R44(44, '*');
}  // namespace

TEST(Options, Defaults) {
  TRGtmOptions o;
  EXPECT_EQ(o.GTMType, BISHOP);
  EXPECT_EQ(o.OutputFile, "defaultOut");
  EXPECT_EQ(o.NSamples, 0);
  EXPECT_EQ(o.NCenters, 25);
  EXPECT_EQ(o.Sigma, -1);
  EXPECT_EQ(o.Alpha, -1);
  EXPECT_EQ(o.NIter, 100);
  EXPECT_EQ(o.ConvCriteria, 0.001);
  EXPECT_EQ(o.SplitFile, -1);
  EXPECT_EQ(o.NBlocks, 0);
  EXPECT_EQ(o.Preprocess, 1);
  EXPECT_FALSE(o.DoProjection || o.P3D || o.RMat);
  TRGtmOptions a;
  a.InputFile = "in.svm";
  a.NSamples = 9;
  a.Sigma = 3;
  // InputFile and NSamples come across, while Sigma keeps o's default of -1 although a holds 3.
  o.Assign(a);
  EXPECT_EQ(o.InputFile, "in.svm");
  EXPECT_EQ(o.NSamples, 9);
  EXPECT_EQ(o.Sigma, -1);  // not copied
}

TEST(Options, ClassicTrainingReport) {
  TRGtmOptions o;
  o.InputFile = "/d/bzr.svm";
  o.OutputFile = "/d/bzr";
  o.NSamples = 25;
  o.NCenters = 1;
  o.Sigma = 4;
  o.Alpha = 1;
  o.P3D = true;
  // With the default classical type the report runs through the banner, the type, the paths, the
  // basic section and the normal section; P3D adds the line on initial-space coordinates.
  const std::vector<std::string> expected = {
      "", "", R63, "**************************YOUR OPTIONS*************************", R63, "", R63,
      "Classical GTM",
      "***********INPUT AND OUTPUT PATHS***********",
      "Input file: /d/bzr.svm",
      "Output file: /d/bzr",
      R44, "",
      "********BASIC ALGORITHM PARAMETERS**********",
      "Width of rbf: 4",
      "Number of traits of the latent probability distribution (e.g. rbf centers): 1",
      "Number of samples of the probability distribution: 25",
      "Maximum number of iterations: 100",
      "Convergence precision: +/- 0.001",
      R44,
      "********NORMAL ALGORITHM PARAMETERS*********",
      "Regularization coefficient: 1",
      "Output initial space coordinates requested",
      "Input attributes are standardized.",
      R44,
      "", R63, "***********************BEGIN COMPUTATIONS**********************", R63, "", ""};
  EXPECT_EQ(Report(o), expected);
}

TEST(Options, MultinomialApplyReport) {
  TRGtmOptions o;
  o.GTMType = MULTINOMIAL;
  o.ModelFile = "m.xml";
  o.DoProjection = true;
  o.ProjFile = "p.svm";
  o.NSamples = 100;
  o.NCenters = 17;
  o.Preprocess = -1;  // not tested for this type
  o.NBlocks = 50;
  // Lines count from 0, and the two blanks plus five banner lines put the model file at 7, ahead
  // of the type name.
  const auto lines = Report(o);
  const std::vector<std::string> tail = {
      "Convergence precision: +/- 0.001",
      R44,
      "*********BLOCK ALGORITHM PARAMETERS*********",
      "Number of data/molecules per increment: 50",
      R44,
      "*****MULTINOMIAL ALGORITHM PARAMETERS*****",
      "RBF width automatic setting. width=2",  // the width the model takes: sqrt(16) / 2
      "Number of data/molecules per block: 50",
      R44,
      "", R63, "***********************BEGIN COMPUTATIONS**********************", R63, "", ""};
  // Only the tail is compared whole, because the head gains lines for the model file and the
  // projection.
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - tail.size(), lines.end()), tail);
  EXPECT_EQ(lines[7], "Load model file: m.xml");
  EXPECT_EQ(lines[8], "Multinomial GTM");
  EXPECT_EQ(lines[12], "Projection of data from file: p.svm");
  EXPECT_EQ(lines[16], "Width of rbf: default");
}

TEST(Options, ProjectionLines) {
  TRGtmOptions o;
  o.NSamples = 25;
  o.DoProjection = true;
  o.SplitFile = 100;
  // A positive SplitFile maps that many lines and projects the rest, while 0 projects all the
  // input onto the generated map.
  auto lines = Report(o);
  EXPECT_EQ(lines[11], "Map first 100 lines, project remaining on map");
  o.SplitFile = 0;
  lines = Report(o);
  EXPECT_EQ(lines[11], "Project input data on generated map");
}

TEST(Options, InvalidSetUpIsRefusedAfterItsLine) {
  TRGtmOptions o;  // 0 nodes, 25 traits
  // NSamples 0 against NCenters 25 is refused right after the convergence line, and the error
  // names both numbers.
  auto lines = Report(o, true);
  EXPECT_EQ(lines[lines.size() - 4], "Number of samples of the probability distribution: 0");
  EXPECT_EQ(lines[lines.size() - 2], "Convergence precision: +/- 0.001");
  EXPECT_EQ(lines.back().rfind("ERROR: invalid setup.", 0), 0u);
  EXPECT_NE(lines.back().find("0"), std::string::npos);
  EXPECT_NE(lines.back().find("25"), std::string::npos);

  o.NSamples = 25;  // K = M passes
  // -1, which the multinomial report above accepts, is refused for the default type.
  o.Preprocess = -1;
  lines = Report(o, true);
  EXPECT_EQ(lines.back(), "ERROR: unsupported value for the preprocess option: -1");
  // The thrown text equals the last logged line.
  try {
    RecordingLog log;
    o.WriteOptions(log);
  } catch (const SetupRefused& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: unsupported value for the preprocess option: -1");
  }
  o.GTMType = INCREMENTAL;
  o.Preprocess = 5;
  lines = Report(o, true);
  EXPECT_EQ(lines.back(), "ERROR: unsupported value for the preprocess option: 5");
}

TEST(Options, RealsInFifteenDigitGeneralForm) {
  TRGtmOptions o;
  o.NSamples = 25;
  o.Sigma = 1.0 / 3.0;
  o.Alpha = 0.5;
  o.ConvCriteria = 1e-7;
  const auto lines = Report(o);
  // Reals print in general form with 15 significant digits: 1/3 gives fifteen 3s, 1e-7 takes
  // exponent form with a capital E, and NaN prints as Nan.
  EXPECT_EQ(lines[14], "Width of rbf: 0.333333333333333");
  EXPECT_EQ(lines[18], "Convergence precision: +/- 1E-7");
  EXPECT_EQ(lines[21], "Regularization coefficient: 0.5");
  o.Sigma = std::nan("");
  EXPECT_EQ(Report(o)[14], "Width of rbf: Nan");
}
