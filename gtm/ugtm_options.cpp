/*
 * Sets run options to their defaults, copies a few of them between option sets, and writes the
 * options report to a run log. WriteOptions checks validity while it writes, so every line before
 * a failing check is already in the log when the "ERROR: " line and the SetupRefused exception
 * follow.
 */
#include "ugtm_options.h"

#include <cmath>
#include <cstdint>

#include "numtext.h"

namespace suite {

// Example: M = 17 gives m1 = 16 and 2 / (sqrt(4 / 16) * 2) = 2 / 1 = 2, which is sqrt(16) / 2.
double MultinomialDefaultWidth(int MTraits) {
  const int64_t m1 = static_cast<int64_t>(MTraits) - 1;
  return 2.0 / (std::sqrt(4.0 / static_cast<double>(m1)) * 2.0);
}

void TRGtmOptions::Reset() {
  GTMType = BISHOP;
  InputFile.clear();
  OutputFile = "defaultOut";
  ModelFile.clear();
  // With NSamples 0 and NCenters 25, a reset set of options is refused by WriteOptions until
  // NSamples is raised to at least NCenters.
  NSamples = 0;
  NCenters = 25;
  Sigma = -1;
  Alpha = -1;
  NIter = 100;
  ConvCriteria = 0.001;
  SplitFile = -1;
  NBlocks = 0;
  ProjFile.clear();
  DoProjection = false;
  Preprocess = 1;
  P3D = false;
  RMat = false;
}

void TRGtmOptions::Assign(const TRGtmOptions& Source) {
  InputFile = Source.InputFile;
  OutputFile = Source.OutputFile;
  NSamples = Source.NSamples;
  NCenters = Source.NCenters;
}

namespace {
std::string Real(double x) { return FormatGeneral(x, 15); }

// The line goes to the log before the throw, so the log and the exception carry the same text;
// [[noreturn]] keeps the switch default from falling through.
[[noreturn]] void Refuse(RunLog& log, const std::string& line) {
  log.Add(line);
  throw SetupRefused(line);
}
}  // namespace

void TRGtmOptions::WriteOptions(RunLog& SLog) const {
  const std::string rule63(63, '*'), rule44(44, '*');
  SLog.Add("");
  SLog.Add("");
  SLog.Add(rule63);
  SLog.Add("**************************YOUR OPTIONS*************************");
  SLog.Add(rule63);
  SLog.Add("");
  SLog.Add(rule63);
  if (!ModelFile.empty()) SLog.Add("Load model file: " + ModelFile);
  switch (GTMType) {
    case BISHOP: SLog.Add("Classical GTM"); break;
    case INCREMENTAL: SLog.Add("Incremental GTM"); break;
    case MULTINOMIAL: SLog.Add("Multinomial GTM"); break;
    default: SLog.Add("GTM type not recognized"); break;
  }
  SLog.Add("***********INPUT AND OUTPUT PATHS***********");
  SLog.Add("Input file: " + InputFile);
  SLog.Add("Output file: " + OutputFile);
  // An explicit projection file wins over SplitFile; a SplitFile below 1 means the training data
  // itself is projected.
  if (DoProjection) {
    if (!ProjFile.empty())
      SLog.Add("Projection of data from file: " + ProjFile);
    else if (SplitFile < 1)
      SLog.Add("Project input data on generated map");
    else
      SLog.Add("Map first " + IntToStr(SplitFile) + " lines, project remaining on map");
  }
  SLog.Add(rule44);
  SLog.Add("");
  SLog.Add("********BASIC ALGORITHM PARAMETERS**********");
  // Only exactly -1 reads as default here, while the multinomial section treats any Sigma <= 0 as
  // automatic, so Sigma 0 prints both "Width of rbf: 0" and the automatic width.
  SLog.Add(Sigma == -1 ? std::string("Width of rbf: default") : "Width of rbf: " + Real(Sigma));
  SLog.Add("Number of traits of the latent probability distribution (e.g. rbf centers): " +
           IntToStr(NCenters));
  SLog.Add("Number of samples of the probability distribution: " + IntToStr(NSamples));
  SLog.Add("Maximum number of iterations: " + IntToStr(NIter));
  SLog.Add("Convergence precision: +/- " + Real(ConvCriteria));
  // The basic parameters above are logged before this check, so a refused run still shows them.
  if (NSamples < NCenters)
    Refuse(SLog, "ERROR: invalid setup. The number of nodes (" + IntToStr(NSamples) +
                     ") is smaller than the number of traits (" + IntToStr(NCenters) + ").");
  SLog.Add(rule44);
  if (GTMType == BISHOP || GTMType == INCREMENTAL) {
    SLog.Add("********NORMAL ALGORITHM PARAMETERS*********");
    SLog.Add(Alpha == -1 ? std::string("Regularization coefficient: default")
                         : "Regularization coefficient: " + Real(Alpha));
    if (P3D) SLog.Add("Output initial space coordinates requested");
    // Preprocess is checked only for the classic and incremental types; a multinomial run never
    // looks at it.
    switch (Preprocess) {
      case 0: SLog.Add("Input attributes are NOT transformed."); break;
      case 1: SLog.Add("Input attributes are standardized."); break;
      case 2: SLog.Add("Input attributes are centered."); break;
      case 3: SLog.Add("Input attributes are normalized into [-1,1]"); break;
      case 4: SLog.Add("Input attributes are normalized into [-1,1] then centered"); break;
      default:
        Refuse(SLog, "ERROR: unsupported value for the preprocess option: " + IntToStr(Preprocess));
    }
    SLog.Add(rule44);
  }
  // For a multinomial run with NBlocks > 0, the block size is reported both here and in the
  // multinomial section.
  if (NBlocks > 0) {
    SLog.Add("*********BLOCK ALGORITHM PARAMETERS*********");
    SLog.Add("Number of data/molecules per increment: " + IntToStr(NBlocks));
    SLog.Add(rule44);
  }
  if (GTMType == MULTINOMIAL) {
    SLog.Add("*****MULTINOMIAL ALGORITHM PARAMETERS*****");
    if (Sigma <= 0)
      SLog.Add("RBF width automatic setting. width=" + Real(MultinomialDefaultWidth(NCenters)));
    SLog.Add("Number of data/molecules per block: " + IntToStr(NBlocks));
    SLog.Add(rule44);
  }
  SLog.Add("");
  SLog.Add(rule63);
  SLog.Add("***********************BEGIN COMPUTATIONS**********************");
  SLog.Add(rule63);
  SLog.Add("");
  SLog.Add("");
}

}  // namespace suite
