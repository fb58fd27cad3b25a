#pragma once
// The training window's run request without the window: the window hands over
// what its controls hold, this turns it into run options, completes the
// defaults or reads them from the model file, writes the report and runs the
// procedure that the model type selects.
#include <functional>
#include <string>

#include "runlog.h"
#include "ugtm_options.h"

namespace suite {

// What the window's controls hold when OK is pressed.
struct TrainForm {
  int TrainUse = 0;  // 0 train, 1 use a saved model
  bool SaveInfo = false;
  std::string SVMFile, Out, Model;
  std::string K = "-1", M = "1", Width = "-1", Regularization = "-1", NIter = "100",
              Conv = "0.001";
  int Preprocess = -1;  // index of the preprocessing box, -1 when none is chosen
};

enum class RequestOutcome {
  Finished,      // the run ended with the success line
  InvalidInput,  // a number did not parse; nothing logged, nothing run
  Refused,       // the set-up was refused (message given); nothing run
};

struct RequestResult {
  RequestOutcome Outcome = RequestOutcome::Finished;
  std::string Message;  // for InvalidInput and Refused: what the message box says
};

// Fills run options from the form; false when a number does not parse.
bool OptionsFromForm(const TrainForm& form, TRGtmOptions& options);
// Train mode: the defaults of K, width and regularisation.
void CompleteTrainingDefaults(TRGtmOptions& options);
// The output base: an existing folder holds the results, named after the
// input file's stem.
std::string OutputBase(const std::string& out, const std::string& svmFile);

// The run procedures, injectable for tests of the request alone.
struct RunProcedures {
  std::function<void(TRGtmOptions&, RunLog&)> ReadModelOptions;  // use mode: options from the model file, then the report
  std::function<void(TRGtmOptions&, RunLog&)> Classic, ClassicBlocks, Incremental, Multinomial,
      MultinomialBlocks;
};
RunProcedures DefaultRunProcedures();

// The whole OK press. An empty input name, then an empty output base, then
// in train mode fewer than one trait, is refused before anything runs. Errors of the run (missing files, malformed
// data) are logged as an "ERROR: " line and thrown to the caller; fatal set-up
// errors as FatalSetupError. The engine's warnings go to the log as well as to
// standard output.
RequestResult RunTrainRequest(const TrainForm& form, RunLog& log,
                              const RunProcedures& procs = DefaultRunProcedures());

extern const char* const kSuccessLine;
extern const char* const kInvalidInput;
extern const char* const kTooFewTraits;

}  // namespace suite
