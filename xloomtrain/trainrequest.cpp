#include "trainrequest.h"

#include <cmath>

#include "errors.h"
#include "numtext.h"
#include "rng.h"
#include "textfiles.h"
#include "unitproc.h"

namespace suite {

const char* const kSuccessLine = "***All calculations finished successfully!***";
const char* const kInvalidInput = "ERROR: invalid input.";
const char* const kTooFewTraits = "ERROR: the number of traits must be at least 1.";

bool OptionsFromForm(const TrainForm& form, TRGtmOptions& o) {
  o.GTMType = BISHOP;
  o.OutputFile = OutputBase(form.Out, form.SVMFile);
  o.ModelFile = form.Model;
  o.DoProjection = false;
  if (form.TrainUse > 0) {
    o.DoProjection = true;
    o.ProjFile = form.SVMFile;
  } else {
    o.InputFile = form.SVMFile;
  }
  if (form.SaveInfo) o.P3D = true;
  int32_t k, m, n;
  double alpha, sigma, conv;
  if (!TryParseInt(form.K, k) || !TryParseInt(form.M, m) || !TryParseInt(form.NIter, n) ||
      !TryParseReal(form.Regularization, alpha) || !TryParseReal(form.Width, sigma) ||
      !TryParseReal(form.Conv, conv))
    return false;
  // A width or regularisation that is not finite trains a map of NaN.
  if (!std::isfinite(alpha) || !std::isfinite(sigma)) return false;
  o.NSamples = k;
  o.NCenters = m;
  o.NIter = n;
  o.Alpha = alpha;
  o.Sigma = sigma;
  o.ConvCriteria = conv;
  o.Preprocess = form.Preprocess;
  return true;
}

void CompleteTrainingDefaults(TRGtmOptions& o) {
  if (o.NSamples <= 0) {
    if (o.Sigma == -1) o.Sigma = 2 * std::sqrt(4.0 / o.NCenters);
    o.NSamples = o.NCenters * 25;
  } else if (o.Sigma == -1) {
    o.Sigma = 5.64 / std::sqrt(static_cast<double>(o.NSamples));
  }
  if (o.Alpha == -1) o.Alpha = 1.0;
}

std::string OutputBase(const std::string& out, const std::string& svmFile) {
  if (!out.empty() && DirectoryExists(out)) {
    std::string dir = out;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return (dir == "/" ? dir : dir + "/") + FileStem(svmFile);
  }
  return out;
}

RunProcedures DefaultRunProcedures() {
  RunProcedures p;
  p.ReadModelOptions = [](TRGtmOptions& o, RunLog& log) { ReadGTMModel(o, o.ModelFile, log); };
  p.Classic = DoClassicGTM;
  p.ClassicBlocks = DoClassicGTMB;
  p.Incremental = DoIncrementalGTM;
  p.Multinomial = DoMultinomialGTM;
  p.MultinomialBlocks = DoMultinomialGTMB;
  return p;
}

namespace {

// The log of a failed run ends with its error, never with the success line
// nor with an earlier run's error.
void LogFailure(const std::exception& e, RunLog& log) {
  const std::string what = e.what();
  log.Add(what.rfind("ERROR", 0) == 0 ? what : "ERROR: " + what);
  log.Pump();
}

}  // namespace

RequestResult RunTrainRequest(const TrainForm& form, RunLog& log, const RunProcedures& procs) {
  TRGtmOptions options;
  if (!OptionsFromForm(form, options)) return {RequestOutcome::InvalidInput, kInvalidInput};
  // Without data a run would only replace the previous results with empty
  // ones. The input comes first, as in the window.
  if (form.SVMFile.empty()) return {RequestOutcome::Refused, "ERROR: no input file name given."};
  if (options.OutputFile.empty())
    return {RequestOutcome::Refused, "ERROR: no output base name given."};
  // Left to the engine, no traits would also mean no samples, and its message
  // would name a field the user never touched.
  if (form.TrainUse <= 0 && options.NCenters < 1) return {RequestOutcome::Refused, kTooFewTraits};
  // The start scores of the principal axes are drawn from the process-wide
  // generator: each run starts it where the program does, so that the same
  // form gives the same files however many runs came before.
  ResetRng();
  // The engine's warnings are raised deep in its readers; the user of the
  // window sees only the log.
  const WarningsToLog warnings(log);
  try {
    if (form.TrainUse <= 0) {
      CompleteTrainingDefaults(options);
      log.Pump();
      options.WriteOptions(log);
      log.Pump();
    } else {
      procs.ReadModelOptions(options, log);
      log.Pump();
    }
  } catch (const SetupRefused& e) {
    return {RequestOutcome::Refused, e.what()};  // the report has logged it
  } catch (const std::exception& e) {
    LogFailure(e, log);  // a model file that cannot be read
    throw;
  }
  try {
    switch (options.GTMType) {
      case BISHOP:
        (options.NBlocks >= 1 ? procs.ClassicBlocks : procs.Classic)(options, log);
        break;
      case INCREMENTAL:
        procs.Incremental(options, log);
        break;
      case MULTINOMIAL:
        (options.NBlocks >= 1 ? procs.MultinomialBlocks : procs.Multinomial)(options, log);
        break;
      default:
        throw FatalSetupError("ERROR: GTM type not recognized");
    }
  } catch (const RunFailed&) {
    throw;  // its error line is logged already
  } catch (const std::exception& e) {
    LogFailure(e, log);
    throw;
  }
  log.Add(kSuccessLine);
  return {};
}

}  // namespace suite
