#include "unitproc.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "cgtm.h"
#include "gtmfull.h"
#include "gtmsparse.h"
#include "numtext.h"
#include "readhelpers.h"
#include "runstop.h"
#include "textfiles.h"
#include "ugtmi.h"
#include "ugtmmn.h"
#include "ugtmxml.h"
#include "ulinalg.h"

namespace suite {

namespace {

const std::string kRule44(44, '*');

// Logs the line, lets the window show it, and stops the run with it.
[[noreturn]] void StopRun(RunLog& SLog, const std::string& line) {
  SLog.Add(line);
  SLog.Pump();
  throw RunFailed(line);
}

// The folder that receives the result files of an output base.
std::string OutputFolder(const std::string& FleName) {
  const std::filesystem::path parent = std::filesystem::path(FleName).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// True when the file system refuses to unlink or rename the file whatever
// the permissions (immutable or append-only flag).
bool PinnedByFlags(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  const bool pinned =
      ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
  ::close(fd);
  return pinned;
}

bool PathTaken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A name next to `path` that no file holds, for moving a stale file aside.
std::string FreeNameBeside(const std::string& path) {
  for (int i = 1;; ++i) {
    const std::string name = path + ".deleted" + (i > 1 ? IntToStr(i) : std::string());
    if (!PathTaken(name)) return name;
  }
}

// Parses every line of an SVM file, so that a malformed one is found before
// anything is written; the error names the file and the line. Returns the
// number of lines.
long CheckSVMLines(const std::string& path) {
  LineReader RF(path);
  std::string line;
  while (RF.Next(line)) ParseLineOf(RF, line);
  ReportLinesRead(RF);
  return RF.LineNumber();
}

// The model file that a training run writes; empty when the run trains nothing.
std::string TrainedModelFile(const TRGtmOptions& o) {
  return o.InputFile.empty() ? std::string() : ChangeFileExt(o.OutputFile, ".xml");
}

// The text of the model file that a training run writes, taken from the
// trained model before a projection changes it; empty when the run trains
// nothing. A model holding NaN or an infinity is refused here, while the
// previous results are still there.
std::string TrainedModelText(const TGTMBase& model, const TRGtmOptions& o) {
  return TrainedModelFile(o).empty() ? std::string() : TGTMXML().GTMModelText(model);
}

// Everything is read, trained and checked: only now may the previous results
// go. A run that trained writes its model first.
void ReplaceResults(const std::string& modelText, const TRGtmOptions& o, RunLog& SLog) {
  // The last point where a stop keeps the previous results; once they start
  // to go, the run must write its own.
  StopPoint();
  EndStopPoints();
  FileCleanup(o.OutputFile, SLog);
  const std::string xml = TrainedModelFile(o);
  if (!xml.empty()) TGTMXML::WriteGTMModelText(modelText, xml);
}

void ReplaceResults(const TGTMBase& model, const TRGtmOptions& o, RunLog& SLog) {
  ReplaceResults(TrainedModelText(model, o), o, SLog);
}

// The checks of WriteCoordinateFiles, for a run to make before the clean-up;
// returns the scaled data on the three principal axes.
TMatrix CheckCoordinatesToWrite(const TGTMFull& g, const std::string& S3DFile) {
  const TMatrix& Z = g.Z();
  const TMatrix& P = g.PC123();
  const int N = g.N(), D = g.D();
  if (Z.Rows() <= N || Z.Cols() <= D)
    throw Failure("ERROR: the model holds no scaled data of " + IntToStr(N) + " x " + IntToStr(D) +
                  " values for " + AppendSuffix(S3DFile, "Z.mat"));
  if (P.Rows() <= D || P.Cols() <= 3)
    throw Failure("ERROR: the model holds no principal axes for its " + IntToStr(D) +
                  " descriptors: " + AppendSuffix(S3DFile, "Z3D.mat") + " cannot be written");
  const char* const noFile = "no coordinate file is written";
  RequireFiniteCells(Z, 1, N, 1, D, "the scaled data", noFile);
  RequireFiniteCells(P, 1, D, 1, 3, "the principal axes", noFile);
  TMatrix Z3D = CoordinatesOnAxes(Z, N, D, P, 3);
  RequireFiniteCells(Z3D, 1, N, 1, 3, "the scaled data on the principal axes", noFile);
  return Z3D;
}

// base + "Z.mat": the scaled data the model holds; base + "Z3D.mat": the same
// instances on the three scaled principal axes. Both are appended to.
void WriteCoordinateFiles(const TGTMFull& g, const std::string& S3DFile) {
  const TMatrix& Z = g.Z();
  const int N = g.N(), D = g.D();
  const TMatrix Z3D = CheckCoordinatesToWrite(g, S3DFile);
  using Mode = LineWriter::Mode;
  {
    LineWriter w(AppendSuffix(S3DFile, "Z.mat"), Mode::Append);
    WriteMatBlock(w, Z, "Z", 1, N, 1, D);
    w.Close();
  }
  LineWriter w(AppendSuffix(S3DFile, "Z3D.mat"), Mode::Append);
  WriteMatBlock(w, Z3D, "Z3D", 1, N, 1, 3);
  w.Close();
}

// Projects the instances read to be projected (NMax of them), or those the
// model holds when none were read; writes nothing. Returns the log-likelihood.
double ProjectOnly(TGTMFull& MyGTM, const TMatrix& TZ, int NMax) {
  ReportProgress(RunStep::Projecting);
  if (NMax > 0)
    MyGTM.Project(TZ, NMax);
  else
    MyGTM.Project();
  return MyGTM.LogLikelyhood();
}

// Every check the writers of a classic run will make, in their order, made
// while the previous results are still there. The coordinate files are
// written when instances were read to be projected.
void CheckResultsToWrite(const TGTMFull& g, bool coordinates, const TRGtmOptions& o) {
  if (coordinates) CheckCoordinatesToWrite(g, o.OutputFile);
  CheckGTMMatToWrite(g, o.P3D);
}

// A classic block of one line drives the noise precision without bound,
// until the weight system is no longer positive definite: the run would
// fail at its end, after every earlier block was trained.
void RefuseOneLineLastBlock(const std::string& file, long lines, int NBlocks, RunLog& SLog) {
  if (NBlocks < 1) return;
  const long last = lines % NBlocks == 0 ? NBlocks : lines % NBlocks;
  if (lines >= 1 && last == 1)
    StopRun(SLog, "ERROR: File " + file + " has " + IntToStr(lines) +
                      (lines == 1 ? " line" : " lines") + ": with a block size of " +
                      IntToStr(NBlocks) +
                      " its last block would hold one line, too few to train on; choose a "
                      "block size that leaves two lines or more in the last block");
}

// A training block with an instance that has no finite log-likelihood under
// a finite map (values whose squared distances overflow) turns the map into
// NaN or zeros, which the run would then write as its model. A map that is
// no longer finite is refused as it is written. `firstLine` is the line of
// the file that holds the block's first instance.
void RequireFiniteBlock(const TcGTM& model, const std::string& file, long firstLine, RunLog& SLog) {
  if (!(std::isfinite(model.Beta()) && model.Beta() > 0)) return;
  const TMatrix& W = model.W();
  for (int d = 1; d <= model.D(); ++d)
    for (int m = 0; m <= model.M(); ++m)
      if (!std::isfinite(W[d][m])) return;
  const TVector& LLM = model.LLM();
  for (int n = 1; n <= model.N(); ++n)
    if (!std::isfinite(LLM[n]))
      StopRun(SLog, "ERROR: " + FilePlace(file, firstLine + n - 1) +
                        ": the log-likelihood of this instance is " + FloatToStr(LLM[n]) +
                        ", not a finite number: its block cannot be trained on, and the model "
                        "file is not written");
}

// Multinomial weights fitted to instances without a descriptor value all
// become 0 (none at all without a descriptor): a map that puts every
// instance everywhere, or that the model reader refuses. `lines` tells which
// lines of the file were read ("" for the whole file).
void RefuseNoDescriptorValues(const TuGTMMN& model, const std::string& file,
                              const std::string& lines, RunLog& SLog) {
  for (const TRecMatrix& e : model.Z())
    if (e.IC >= 1 && e.IC <= model.D() && e.DVal != 0) return;
  const std::string what = model.Restart()
                               ? "no value of the model's " + IntToStr(model.D()) + " descriptors"
                               : std::string("no descriptor value");
  StopRun(SLog,
          "ERROR: File " + file + " holds " + what + lines + ": there is nothing to train on");
}

std::string LineRange(long first, long last) {
  return " in lines " + IntToStr(first) + " to " + IntToStr(last);
}

// Results written block by block go to files under a staging base beside
// the outputs and take their places only once every block is written, after
// the clean-up: a block that fails, or a stop, leaves the previous results
// as they were, while only one block is ever held. Whatever is still staged
// when the object goes is removed.
class StagedResults {
 public:
  explicit StagedResults(const std::string& FleName) : results_(CleanupNames(FleName)) {
    const std::filesystem::path dir(OutputFolder(FleName));
    // No "." in the name: both naming rules then append the suffix, so the
    // staged names line up with the result names.
    for (int i = 1;; ++i) {
      base_ = (dir / ("xloomtrain-staged-" + IntToStr(i))).string();
      staged_ = CleanupNames(base_);
      if (std::none_of(staged_.begin(), staged_.end(), PathTaken)) break;
    }
  }
  ~StagedResults() {
    for (const std::string& f : staged_) DeleteFileIfExists(f);
  }
  StagedResults(const StagedResults&) = delete;
  StagedResults& operator=(const StagedResults&) = delete;

  // The output base to write to.
  const std::string& Base() const { return base_; }
  // Gives every staged file its result name; the clean-up has made room.
  void PutInPlace(RunLog& SLog) {
    for (size_t i = 0; i < staged_.size(); ++i) {
      if (!FileExists(staged_[i])) continue;
      if (::rename(staged_[i].c_str(), results_[i].c_str()) != 0) {
        // The previous results are gone: what is staged is all there is.
        const std::string kept = staged_[i];
        staged_.clear();
        StopRun(SLog,
                "ERROR: File " + results_[i] + " cannot be written: its results stay in " + kept);
      }
    }
  }

 private:
  std::vector<std::string> results_;  // the result names, in the order of staged_
  std::string base_;
  std::vector<std::string> staged_;
};

// The model-specific steps of the classic loop.
double ClassicStep(TcGTM& model) {
  model.Maximization();
  model.Expectation();
  return model.LogLikelyhood();
}

double MultinomialStep(TuGTMMN& model) {
  model.Maximization();  // its mean weight change is not what the loop tests
  model.Expectation();
  return model.LogLikelyhood();
}

}  // namespace

// ---- shared steps -----------------------------------------------------------

std::vector<std::string> CleanupNames(const std::string& FleName) {
  static const char* const kSuffixes[] = {"R.mat",     "R.svm",      "Prj.mat",    "WPhi.mat",
                                          "PC123.mat", "WPhi3D.mat", "Ztrain.mat", "Z3Dtrain.mat",
                                          "Ztest.mat", "Z3Dtest.mat"};
  std::vector<std::string> names;
  for (const char* s : kSuffixes) names.push_back(ChangeFileExt(FleName, s));
  // The coordinate files are appended to block by block; left from an earlier
  // run they would mix its instances with this run's.
  names.push_back(AppendSuffix(FleName, "Z.mat"));
  names.push_back(AppendSuffix(FleName, "Z3D.mat"));
  return names;
}

void CheckRunFiles(const std::string& FleName, const std::vector<std::string>& reads,
                   const std::vector<std::string>& writes, RunLog& SLog) {
  for (const std::string& f : reads) {
    if (f.empty()) continue;
    if (!FileExists(f)) StopRun(SLog, "ERROR: File " + f + " does not exist");
    if (::access(f.c_str(), R_OK) != 0) StopRun(SLog, "ERROR: File " + f + " cannot be read");
  }
  const std::string dir = OutputFolder(FleName);
  if (!DirectoryExists(dir)) StopRun(SLog, "ERROR: Output folder " + dir + " does not exist");
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    StopRun(SLog, "ERROR: Output folder " + dir + " is not writable");
  for (const std::string& name : CleanupNames(FleName))
    for (const std::string& f : reads)
      if (!f.empty() && SameFile(name, f))
        StopRun(SLog, "ERROR: File " + f + " is read by this run but is a result file of " +
                          FleName + " that the run deletes first");
  // Found only after minutes of training, these would leave a run without
  // its results once the clean-up has deleted the previous ones.
  for (const std::string& name : CleanupNames(FleName)) {
    if (FileExists(name) ? PinnedByFlags(name) : PathTaken(name))
      StopRun(SLog, "ERROR: File " + name + " cannot be deleted");
  }
  for (const std::string& f : writes) {
    if (f.empty() || !PathTaken(f)) continue;
    if (!FileExists(f) || ::access(f.c_str(), W_OK) != 0)
      StopRun(SLog, "ERROR: File " + f + " cannot be written");
  }
}

void FileCleanup(const std::string& FleName, RunLog& SLog) {
  // All or nothing: every stale file is first moved aside; when one cannot
  // be, the others go back, so that a refused run keeps every previous result.
  std::vector<std::pair<std::string, std::string>> aside;
  const auto putBack = [&aside](size_t from) {
    for (size_t i = aside.size(); i-- > from;)
      ::rename(aside[i].second.c_str(), aside[i].first.c_str());
  };
  for (const std::string& name : CleanupNames(FleName)) {
    if (!FileExists(name)) continue;
    const std::string moved = FreeNameBeside(name);
    if (::rename(name.c_str(), moved.c_str()) != 0) {
      putBack(0);
      StopRun(SLog, "ERROR: File " + name + " cannot be deleted");
    }
    aside.emplace_back(name, moved);
  }
  // The writers append: a stale file left in place would mix with the new results.
  for (size_t i = 0; i < aside.size(); ++i) {
    if (!DeleteFileIfExists(aside[i].second)) {
      putBack(i);
      StopRun(SLog, "ERROR: File " + aside[i].first + " cannot be deleted");
    }
    SLog.Add("WARNING: File " + aside[i].first + " is deleted");
    SLog.Pump();
  }
}

double IterationLoop(const TGTMBase& Model, TMatrix& WOld, int NIter, double ConvCriteria,
                     StopRule Rule, const IterationStep& Step, RunLog& SLog) {
  const int D = Model.D(), M = Model.M();
  const double DM = static_cast<double>(D) * M;
  double LLT0 = 0.0, LLT = 0.0;
  int i = 1;
  bool converged = false;
  do {
    ReportProgress(RunStep::Iterating, i);
    LLT = Step(i);
    std::string line = "Iter.: " + IntToStr(i) + " LLmap=" + FormatFixed5(LLT) + " ";
    if (i >= 2) {
      const double dLL = LLT - LLT0;
      line +=
          "DLLmap=" + FormatFixed5(dLL) + " %DLLmap=" + FormatFixed5(std::fabs(dLL * 100 / LLT0));
      const TMatrix& W = Model.W();
      if (W.Rows() <= D || W.Cols() <= M || WOld.Rows() <= D || WOld.Cols() <= M)
        throw Failure("ERROR: the weights of the model are not " + IntToStr(D) + " x " +
                      IntToStr(M));
      double DW = 0.0;
      for (int d = 1; d <= D; ++d)
        for (int m = 1; m <= M; ++m) {
          const double change = std::fabs(WOld[d][m] - W[d][m]);
          if (change > DW) DW = change;  // a NaN change never counts
          WOld[d][m] = W[d][m];
        }
      line += " DW=" + FormatFixed5(DW) + " %DW=" + FormatFixed5(DW / DM * 100);
      converged = Rule == StopRule::LikelihoodGain ? dLL < ConvCriteria : DW / DM < ConvCriteria;
    }
    SLog.Add(line);
    SLog.Pump();
    LLT0 = LLT;
    StopPoint();  // a stop asked for during the iteration
    ++i;
  } while (!converged && i <= NIter);
  return LLT;
}

// ---- model-level routines -----------------------------------------------------

void ReadGTMModel(TRGtmOptions& GTMOpt, const std::string& XMLFile, RunLog& SLog) {
  {
    TGTMXML xml;
    xml.ReadGTMModel(GTMOpt, XMLFile);
  }
  GTMOpt.WriteOptions(SLog);
}

void ReadGTMModel(TGTMBase& MyGTM, const std::string& XMLFile, bool bRestart) {
  {
    TGTMXML xml;
    if (auto* full = dynamic_cast<TGTMFull*>(&MyGTM))
      xml.ReadGTMModel(*full, XMLFile);
    else if (auto* sparse = dynamic_cast<TGTMSparse*>(&MyGTM))
      xml.ReadGTMModel(*sparse, XMLFile);
    else
      throw Failure(
          "ERROR: requested GTM is neither sparse of full. Reading the XML is not possible.");
  }
  // The reader takes these leniently (0 for a missing or malformed value);
  // a run with them would report -Inf and NaN results as a success.
  const auto requirePositive = [&XMLFile](double v, const char* attribute) {
    if (!(std::isfinite(v) && v > 0))
      throw Failure("ERROR: " + XMLFile + ": attribute " + attribute +
                    " of Manifold is missing or not a positive finite number (read as " +
                    FloatToStr(v) + ")");
  };
  if (auto* full = dynamic_cast<TGTMFull*>(&MyGTM)) requirePositive(full->Beta(), "beta");
  requirePositive(MyGTM.Sigma(), "sigma");
  MyGTM.Restart() = bRestart;
}

namespace {

// The reading steps that the dense and the sparse model share.
template <class Model, class Data>
void ReadRunData(Model& MyGTM, Data& ZT, int& NMax, const std::string& TrainFile,
                 const std::string& ProjFile, int iSplit, bool bProj) {
  NMax = 0;
  if (!TrainFile.empty()) {
    LineReader RF(TrainFile);
    if (iSplit > 0) {
      MyGTM.ReadMols(RF, iSplit);
      if (bProj) MyGTM.ReadMols(RF, ZT, NMax, -1);
    } else {
      MyGTM.ReadMols(RF, -1);
    }
  }
  if (bProj && !ProjFile.empty()) MyGTM.ReadMols(ProjFile, ZT, NMax, 0, -1);
}

}  // namespace

void SetGTMMols(TGTMFull& MyGTM, TMatrix& ZT, int& NMax, const std::string& TrainFile,
                const std::string& ProjFile, int iSplit, bool bProj, int iStd) {
  // A loaded model that set another mode keeps it.
  if (MyGTM.ISTD() == 1) MyGTM.ISTD() = iStd;
  ReadRunData(MyGTM, ZT, NMax, TrainFile, ProjFile, iSplit, bProj);
}

void SetGTMMols(TGTMSparse& MyGTM, TSMatrix& ZT, int& NMax, const std::string& TrainFile,
                const std::string& ProjFile, int iSplit, bool bProj) {
  ReadRunData(MyGTM, ZT, NMax, TrainFile, ProjFile, iSplit, bProj);
}

double ProjectData(TGTMFull& MyGTM, const TMatrix& TZ, int NMax, double& LLT, bool B3D, bool bProj,
                   const std::string& S3DFile) {
  if (bProj) {
    LLT = ProjectOnly(MyGTM, TZ, NMax);
    if (B3D && NMax > 0) WriteCoordinateFiles(MyGTM, S3DFile);
    return LLT;
  }
  if (B3D && !MyGTM.Z().Empty()) WriteCoordinateFiles(MyGTM, S3DFile);
  return LLT;
}

double ProjectData(TGTMSparse& MyGTM, const TSMatrix& TZ, int NMax, bool bProj) {
  if (bProj) {
    ReportProgress(RunStep::Projecting);
    // With the reader's count, instances whose pairs are all unknown to the
    // model keep their lines in the result files.
    if (NMax > 0)
      MyGTM.Project(TZ, NMax);
    else
      MyGTM.Project();
  }
  return 0.0;
}

void ReadMols(LineReader& RF, TSMatrix& X, TVector& Y, int L) {
  Y.Clear();
  // The lines are parsed before X is touched, so a bad line leaves X as it was.
  std::vector<TRecMatrix> entries;
  std::vector<double> labels;
  std::string line;
  const auto noLineLeft = [&RF]() {
    return ListIndexError(FilePlace(RF.Path(), RF.LineNumber() + 1, RF.LineNumber()) +
                          ": no line left to read");
  };
  // The first line is read without asking whether the file has one.
  if (!RF.Next(line)) throw noLineLeft();
  for (;;) {
    const auto v = ParseLineOf(RF, line);
    labels.push_back(v->Prp());
    const int r = static_cast<int>(labels.size());
    CheckInstanceCap(r);
    for (const RDsc& e : *v) entries.push_back({r, e.Idx, e.Cnt});
    if (L >= 0 && r >= L) break;
    if (!RF.Next(line)) {
      if (L < 0) break;
      throw noLineLeft();
    }
  }
  ReportLinesRead(RF);
  const int count = static_cast<int>(labels.size());
  DimVector(Y, count);
  for (int r = 1; r <= count; ++r) Y[r] = labels[static_cast<size_t>(r - 1)];
  for (const TRecMatrix& e : entries) X.AddElement(e.IR, e.IC, e.DVal);
}

void ReadMols(const std::string& FleNme, TSMatrix& X, TVector& Y, int L1, int L2) {
  LineReader RF(FleNme);
  X.Clear();
  SkipLines(RF, L1);
  ReadMols(RF, X, Y, WrapperLimit(L1, L2));
}

void ReadMols(const std::string& FleNme, TSMatrix& X, int L1, int L2) {
  TVector labels;
  ReadMols(FleNme, X, labels, L1, L2);
}

// ---- the runs -------------------------------------------------------------------

void DoClassicGTM(TRGtmOptions& GTMOpt, RunLog& SLog) {
  const TRGtmOptions& o = GTMOpt;
  CheckRunFiles(o.OutputFile, {o.InputFile, o.ModelFile, o.DoProjection ? o.ProjFile : ""},
                {TrainedModelFile(o)}, SLog);
  TcGTM model;
  TMatrix TZ;
  int NMax = 0;
  double LLT = 0.0;
  if (!o.ModelFile.empty()) ReadGTMModel(model, o.ModelFile, true);
  SetGTMMols(model, TZ, NMax, o.InputFile, o.ProjFile, o.SplitFile, o.DoProjection, o.Preprocess);
  if (!o.InputFile.empty()) {
    ReportProgress(RunStep::SettingUp);
    model.Init1(o.NSamples, o.NCenters, o.Sigma, o.Alpha);
    SLog.Add("******************Reminder******************");
    SLog.Add("Width of rbf: " + FloatToStr(model.Sigma()));
    SLog.Add("Regularization coefficient: " + FloatToStr(model.Alpha()));
    SLog.Add(kRule44);
    SLog.Pump();
    SLog.Add("Number of training instances: " + IntToStr(model.N()));
    SLog.Pump();
    ReportProgress(RunStep::Responsibilities);
    model.Expectation();
    LLT = model.LogLikelyhood();
    SLog.Add("First LLt=" + FloatToStr(LLT));
    SLog.Pump();
    TMatrix WOld;
    DimMatrix(WOld, model.D(), model.M());
    LLT = IterationLoop(
        model, WOld, o.NIter, o.ConvCriteria, StopRule::LikelihoodGain,
        [&model](int) { return ClassicStep(model); }, SLog);
  } else {
    ReportProgress(RunStep::SettingUp);  // the map's tables for the data to project
    model.Init(NMax);
  }
  // Projected and checked before the clean-up, so that numbers that are not
  // finite leave the previous results as they were.
  const std::string modelText = TrainedModelText(model, o);
  if (o.DoProjection) LLT = ProjectOnly(model, TZ, NMax);
  const bool coordinates = o.DoProjection && o.P3D && NMax > 0;
  CheckResultsToWrite(model, coordinates, o);
  ReplaceResults(modelText, o, SLog);
  if (o.DoProjection) {
    if (coordinates) WriteCoordinateFiles(model, o.OutputFile);
    SLog.Add("Likelyhood of projected data: " + FormatGeneral(LLT, 8));
    SLog.Pump();
  }
  WriteGTMMat(model, o.OutputFile, o.P3D, o.RMat);
}

void DoClassicGTMB(TRGtmOptions& GTMOpt, RunLog& SLog) {
  const TRGtmOptions& o = GTMOpt;
  SLog.Add("block classical");
  SLog.Pump();
  // Nothing is projected without the projection switch, so the projection
  // file is then neither read nor turned into result files.
  const bool project = o.DoProjection && !o.ProjFile.empty();
  // With nothing to train on and nothing to project the run would only
  // delete the previous results.
  if (o.InputFile.empty() && !project)
    StopRun(SLog,
            o.ModelFile.empty()
                ? std::string("ERROR: no file to train on and no file to project is given")
                : "ERROR: File " + o.ModelFile + " is not applied: no file to project is given");
  CheckRunFiles(o.OutputFile, {o.InputFile, o.ModelFile, project ? o.ProjFile : ""},
                {TrainedModelFile(o)}, SLog);
  // The blocks are read one by one: a malformed line would only be met once
  // every block before it was trained. Every line is parsed first, with the
  // error that a run without blocks gives.
  if (!o.InputFile.empty())
    RefuseOneLineLastBlock(o.InputFile, CheckSVMLines(o.InputFile), o.NBlocks, SLog);
  // Every reader is opened now, so that a file removed during training
  // cannot fail the run.
  std::optional<LineReader> projRF;
  if (project) {
    CheckSVMLines(o.ProjFile);
    projRF.emplace(o.ProjFile);
  }
  TcGTM model;
  model.ISTD() = o.Preprocess;
  if (!o.ModelFile.empty()) ReadGTMModel(model, o.ModelFile, true);
  TMatrix ZT;
  int NMax = 0;
  double LLT = 0.0;
  if (!o.InputFile.empty()) {
    LineReader setupRF(o.InputFile), RF(o.InputFile);
    // The first block sets the scaling and the initial map up.
    model.ReadMols(setupRF, o.NBlocks);
    model.Init1(o.NSamples, o.NCenters, o.Sigma, o.Alpha);
    TMatrix WOld;
    DimMatrix(WOld, model.D(), model.M());
    do {
      const long firstLine = RF.LineNumber() + 1;
      model.ReadMols(RF, ZT, NMax, o.NBlocks);
      model.InitB(ZT, NMax);
      model.Expectation();
      LLT = model.LogLikelyhood();
      RequireFiniteBlock(model, o.InputFile, firstLine, SLog);
      SLog.Add("New block. Likelyhood of new block: " + FormatGeneral(LLT, 8));
      SLog.Pump();
      LLT = IterationLoop(
          model, WOld, o.NIter, o.ConvCriteria, StopRule::LikelihoodGain,
          [&model](int) { return ClassicStep(model); }, SLog);
      SLog.Add("End block");
      SLog.Pump();
    } while (!RF.AtEnd());
    ZT.Clear();
  }
  if (project) model.ReadMols(*projRF, ZT, NMax, o.NBlocks);
  const std::string modelText = TrainedModelText(model, o);
  // Every projection block is projected, checked and written to the staged
  // files before the clean-up; its log lines follow the clean-up, as the
  // results do.
  std::optional<StagedResults> staged;
  std::vector<double> blockLLT;
  if (project) {
    staged.emplace(o.OutputFile);
    model.Init(NMax);
    for (;;) {
      blockLLT.push_back(ProjectOnly(model, ZT, NMax));
      const bool coordinates = o.P3D && NMax > 0;
      CheckResultsToWrite(model, coordinates, o);
      if (coordinates) WriteCoordinateFiles(model, staged->Base());
      WriteGTMMat(model, staged->Base(), o.P3D, o.RMat);
      if (projRF->AtEnd()) break;
      model.ReadMols(*projRF, ZT, NMax, o.NBlocks);
    }
  }
  ReplaceResults(modelText, o, SLog);
  if (project) {
    staged->PutInPlace(SLog);
    for (size_t b = 0; b < blockLLT.size(); ++b) {
      if (b > 0) {
        SLog.Add("End block");
        SLog.Pump();
      }
      SLog.Add("Likelyhood of projected data: " + FormatGeneral(blockLLT[b], 8));
      SLog.Pump();
    }
  } else if (o.DoProjection) {
    SLog.Add(
        "WARNING: Projection ignored. You need to specify a datafile to project if using block "
        "mode.");
  }
  SLog.Pump();
}

void DoIncrementalGTM(TRGtmOptions& GTMOpt, RunLog& SLog) {
  const TRGtmOptions& o = GTMOpt;
  // The caller learns of the failure, so that no success line follows.
  if (o.NBlocks <= 0)
    StopRun(SLog, "ERROR: invalid number of blocks value: " + IntToStr(o.NBlocks));
  // The run writes nothing but the model it trains: without a file to train
  // on it would only delete the previous results.
  if (o.InputFile.empty())
    StopRun(SLog, "ERROR: an incremental run only trains, and no file to train on is given");
  CheckRunFiles(o.OutputFile, {o.InputFile}, {TrainedModelFile(o)}, SLog);
  TiGTM model;
  TMatrix ZT;
  int NMax = 0;
  SetGTMMols(model, ZT, NMax, o.InputFile, "", 0, false, o.Preprocess);
  model.Init1(o.NSamples, o.NCenters, o.NBlocks, o.Sigma, o.Alpha);
  // One full step over all instances fills the statistics that the
  // increments then update.
  model.Expectation();
  double LLT = model.LogLikelyhood();
  model.LL() = model.N() * LLT;
  model.Maximization();
  SLog.Add("LLt=" + FloatToStr(LLT));
  SLog.Pump();
  TMatrix WOld;
  DimMatrix(WOld, model.D(), model.M());
  const int N = model.N(), NBlk = model.NBlk();
  IterationLoop(
      model, WOld, o.NIter, o.ConvCriteria, StopRule::LikelihoodGain,
      [&](int i) {
        double ll = 0.0;
        int j = 0;
        for (int lo = 1; lo <= N; lo += NBlk) {
          const int hi = NBlk > N - lo ? N : lo + NBlk - 1;
          ++j;
          model.Expectation(lo, hi);
          model.Maximization(lo, hi);
          ll = model.LogLikelyhood(lo, hi);
          SLog.Add("*Iter.: " + IntToStr(i) + " Increment:" + IntToStr(j) +
                   " LLmap=" + FormatFixed5(ll) + " ");
          SLog.Pump();
          StopPoint();
          if (hi >= N) break;
        }
        return ll;
      },
      SLog);
  ReplaceResults(model, o, SLog);
}

void DoMultinomialGTM(TRGtmOptions& GTMOpt, RunLog& SLog) {
  const TRGtmOptions& o = GTMOpt;
  SLog.Add("batch multinomial");
  CheckRunFiles(o.OutputFile, {o.InputFile, o.ModelFile, o.DoProjection ? o.ProjFile : ""},
                {TrainedModelFile(o)}, SLog);
  TuGTMMN model;
  TSMatrix TZ;
  int NMax = 0;
  if (!o.ModelFile.empty()) ReadGTMModel(model, o.ModelFile, true);
  SetGTMMols(model, TZ, NMax, o.InputFile, o.ProjFile, o.SplitFile, o.DoProjection);
  if (!o.InputFile.empty()) {
    RefuseNoDescriptorValues(model, o.InputFile, o.SplitFile > 0 ? LineRange(1, model.N()) : "",
                             SLog);
    model.Init(o.NSamples, o.NCenters, o.Sigma);
    model.Expectation();
    TMatrix WOld;
    DimMatrix(WOld, model.D(), model.M());
    IterationLoop(
        model, WOld, o.NIter, o.ConvCriteria, StopRule::WeightChange,
        [&model](int) { return MultinomialStep(model); }, SLog);
  } else {
    ReportProgress(RunStep::SettingUp);  // the map's tables for the data to project
    model.Init(NMax);
    StopPoint();  // the tables are large: a stop asked for meanwhile is taken here
  }
  // Projected and checked before the clean-up, as in the classic run.
  const std::string modelText = TrainedModelText(model, o);
  ProjectData(model, TZ, NMax, o.DoProjection);
  const double LLT = model.LogLikelyhood();
  CheckGTMMatToWrite(model, o.P3D);
  ReplaceResults(modelText, o, SLog);
  SLog.Add("Likelyhood of projected data: " + FormatGeneral(LLT, 8));
  SLog.Pump();
  WriteGTMMat(model, o.OutputFile, o.P3D, o.RMat);
}

void DoMultinomialGTMB(TRGtmOptions& GTMOpt, RunLog& SLog) {
  const TRGtmOptions& o = GTMOpt;
  SLog.Add("block multinomial");
  // The run writes nothing but the model it trains: without a file to train
  // on it would only delete the previous results.
  if (o.InputFile.empty()) {
    const std::string why = "a multinomial block run only trains, and no file to train on is given";
    StopRun(SLog, o.ModelFile.empty()
                      ? "ERROR: " + why
                      : "ERROR: File " + o.ModelFile + " cannot be applied in blocks: " + why);
  }
  CheckRunFiles(o.OutputFile, {o.InputFile, o.ModelFile}, {TrainedModelFile(o)}, SLog);
  CheckSVMLines(o.InputFile);  // as in the classic block run
  TuGTMMN model;
  if (!o.ModelFile.empty()) ReadGTMModel(model, o.ModelFile, true);
  // Both readers open now: a file removed during training cannot fail the
  // run once the previous results are gone.
  LineReader setupRF(o.InputFile), RF(o.InputFile);
  model.ReadMols(setupRF, o.NBlocks);
  model.Init(o.NSamples, o.NCenters, o.Sigma, o.NBlocks);
  TMatrix WOld;
  DimMatrix(WOld, model.D(), model.M());
  do {
    const long firstLine = RF.LineNumber() + 1;
    model.ResetZ();
    model.ReadMols(RF, o.NBlocks);
    // Every block, the first included: the set-up has only read it.
    RefuseNoDescriptorValues(model, o.InputFile, LineRange(firstLine, RF.LineNumber()), SLog);
    model.RedimR(model.N(), model.K());
    model.Expectation();
    IterationLoop(
        model, WOld, o.NIter, o.ConvCriteria, StopRule::LikelihoodGain,
        [&model](int) { return MultinomialStep(model); }, SLog);
  } while (!RF.AtEnd());
  ReplaceResults(model, o, SLog);
}

void Welcome(RunLog& SLog) {
  static const char* const kBanner[20] = {
      "",
      "***************************************************************",
      "*                                                             *",
      "*                          xLoomtrain                         *",
      "*                                                             *",
      "*             Generative Topographic Map training             *",
      "*                                                             *",
      "***************************************************************",
      "",
      "Train a map:",
      "  choose an SVM file of descriptors, an output name, the map",
      "  sizes and a preprocessing, then press OK.",
      "",
      "Apply a map:",
      "  choose an SVM file to project and a saved model file, then",
      "  press OK.",
      "",
      "The log of each run appears below.",
      "***************************************************************",
      "",
  };
  for (const char* line : kBanner) SLog.Add(line);
  SLog.Pump();
}

}  // namespace suite
