#pragma once
// The run procedures of the training program: each takes the run options and
// the run log and performs one whole run (clean-up of stale results, model,
// data, training or set-up of a saved model, projection, files).
//
// A failed run keeps the previous results. A run first checks what it is
// about to read and where it writes: every input, projection and model file
// it reads must exist, the output folder must exist and be writable, no file
// it reads may be one of the stale results that the clean-up deletes, every
// stale result must be deletable and an existing model file it writes must be
// writable. It then reads all its data and trains or sets the model up; the
// clean-up runs only just before the first result is written, and deletes
// either every stale result or none. A failed check or clean-up logs its
// "ERROR: " line and throws RunFailed; errors met while reading or training
// (a malformed line, an engine set-up error) leave the procedure as thrown.
// A stop asked for by the user (RunStopped, thrown at a stop point) ends a
// run the same way up to the clean-up; from the clean-up on the run goes to
// its end.
//
// Result files are appended to by the writers, so results are written to a
// clean base: "R.mat", "R.svm", "Prj.mat", "WPhi.mat", "PC123.mat",
// "WPhi3D.mat", "Ztrain.mat", "Z3Dtrain.mat", "Ztest.mat", "Z3Dtest.mat"
// (the base's extension replaced), then base + "Z.mat" and base + "Z3D.mat"
// (appended to the whole base). The model file (".xml") is replaced when
// written and never deleted. A block run that projects writes each block's
// results, once checked, to staged files beside the outputs (the base
// "xloomtrain-staged-<n>" of the output folder) and renames them to their
// names after the clean-up; a run that fails or stops removes them. A classic
// block run checks every training block as it comes: an instance whose
// log-likelihood under the map (while the map is finite) is not a finite
// number fails the run, naming its line.
#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "runlog.h"
#include "ugtm_options.h"
#include "ulinalgsparse.h"
#include "utypes.h"

namespace suite {

class LineReader;
class TGTMBase;
class TGTMFull;
class TGTMSparse;

void FileCleanup(const std::string& FleName, RunLog& SLog);
// Options form: fills the options from the model file and writes the report.
void ReadGTMModel(TRGtmOptions& GTMOpt, const std::string& XMLFile, RunLog& SLog);

void DoClassicGTM(TRGtmOptions& GTMOpt, RunLog& SLog);
void DoClassicGTMB(TRGtmOptions& GTMOpt, RunLog& SLog);
// Throws RunFailed after its "ERROR: invalid number of blocks value: " line.
void DoIncrementalGTM(TRGtmOptions& GTMOpt, RunLog& SLog);
// Both refuse training data without a descriptor value, naming the file
// (and in blocks the lines); the block run, which writes only the model it
// trains, refuses a run without a file to train on.
void DoMultinomialGTM(TRGtmOptions& GTMOpt, RunLog& SLog);
void DoMultinomialGTMB(TRGtmOptions& GTMOpt, RunLog& SLog);
void Welcome(RunLog& SLog);

// A run that stopped after logging its own "ERROR: " line.
class RunFailed : public Failure {
 public:
  using Failure::Failure;
};

// ---- model-level routines --------------------------------------------------

// Model form: the dense reader for a TGTMFull (classic, incremental), the
// sparse one for a TGTMSparse (multinomial); then Restart := bRestart. A
// "sigma", or for a dense model a "beta", that is not a positive finite
// number (missing or malformed ones read as 0) is refused naming the file.
void ReadGTMModel(TGTMBase& MyGTM, const std::string& XMLFile, bool bRestart);

// Training data and data to project. NMax := 0; a model whose ISTD is 1 takes
// iStd (a loaded model keeps another mode); TrainFile: the first iSplit lines
// train and, with bProj, the rest of the file is to be projected (iSplit < 1:
// the whole file trains); with bProj a ProjFile replaces what ZT holds.
void SetGTMMols(TGTMFull& MyGTM, TMatrix& ZT, int& NMax, const std::string& TrainFile,
                const std::string& ProjFile, int iSplit, bool bProj, int iStd);
// The same for a sparse model (no preprocessing).
void SetGTMMols(TGTMSparse& MyGTM, TSMatrix& ZT, int& NMax, const std::string& TrainFile,
                const std::string& ProjFile, int iSplit, bool bProj);

// With bProj: projects TZ (NMax > 0) or the model's own data, LLT := the mean
// log-likelihood of the projected instances, and with B3D and TZ appends the
// coordinate files S3DFile + "Z.mat" and S3DFile + "Z3D.mat"; returns LLT.
// Without bProj nothing is projected: with B3D the coordinate files are
// written from the data the model holds, and LLT is returned unchanged.
double ProjectData(TGTMFull& MyGTM, const TMatrix& TZ, int NMax, double& LLT, bool B3D, bool bProj,
                   const std::string& S3DFile);
// With bProj: projects TZ (NMax > 0) or the model's own data. Returns 0.
double ProjectData(TGTMSparse& MyGTM, const TSMatrix& TZ, int NMax, bool bProj);

// SVM lines into a sparse matrix (row r = r-th line read, columns the
// descriptor indices) and their labels (Y[1..count], minus infinity for an
// unlabelled line). L < 0 reads to the end of the file, L >= 0 reads
// max(L, 1) lines; a line asked for beyond the end of the file is an error
// naming the file and line. X is not emptied: the rows are added to it.
// Nothing is added to X when a line fails.
void ReadMols(LineReader& RF, TSMatrix& X, TVector& Y, int L);
// Opens the file, empties X, skips L1 lines, then reads up to line L2 of the
// file (L2 < 1: to the end).
void ReadMols(const std::string& FleNme, TSMatrix& X, TVector& Y, int L1, int L2);
void ReadMols(const std::string& FleNme, TSMatrix& X, int L1, int L2);

// ---- shared steps of the procedures ----------------------------------------

// The stale result names of an output base, in deletion order.
std::vector<std::string> CleanupNames(const std::string& FleName);

// The checks made before the clean-up (see the top of this file); `reads`
// are the files the run will read, `writes` the result files it writes that
// the clean-up leaves in place (the model file); empty names are ignored.
void CheckRunFiles(const std::string& FleName, const std::vector<std::string>& reads,
                   const std::vector<std::string>& writes, RunLog& SLog);

// How a training loop decides that it has converged (from its second
// iteration on): the signed log-likelihood gain below the threshold (a fall
// counts), or the largest weight change divided by D x M below it.
enum class StopRule { LikelihoodGain, WeightChange };

// One pass of a training loop: the model-specific steps of iteration i;
// returns the mean log-likelihood after them.
using IterationStep = std::function<double(int i)>;

// The iteration loop with its log line "Iter.: i LLmap=..." (from the second
// iteration with DLLmap, %DLLmap, DW and %DW), pumped after each line. Runs at
// least once and at most max(NIter, 1) times. WOld (D x M, dimensioned by the
// caller) holds the weights of the previous iteration and is updated from the
// second iteration on, so block runs carry it from block to block. Returns
// the last iteration's log-likelihood.
double IterationLoop(const TGTMBase& Model, TMatrix& WOld, int NIter, double ConvCriteria,
                     StopRule Rule, const IterationStep& Step, RunLog& SLog);

}  // namespace suite
