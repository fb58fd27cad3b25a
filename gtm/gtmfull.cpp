#include "gtmfull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "errors.h"
#include "gtmloops.h"
#include "numtext.h"
#include "readhelpers.h"
#include "runlog.h"
#include "runstop.h"
#include "upca.h"
#include "usvd.h"

namespace suite {

namespace {

// The pairs of the lines read, kept compactly (index and value only) while
// the file is read, since the matrix can only be dimensioned once the number
// of lines and the largest index are known.
struct LinePairs {
  std::vector<int32_t> index;
  std::vector<double> value;
  std::vector<size_t> start{0};  // line n's pairs are [start[n-1], start[n])
  int lines = 0;
  int maxIndex = 0;  // largest index over every pair of every line
};

// The line loop: parse each line with the SVM codec until the end of the file
// or, for L >= 0, until max(L, 1) lines are read. Lines beyond the array cap
// are only counted (the caller refuses the set and names the count).
void ReadPairs(LineReader& RF, int L, LinePairs& out) {
  std::string line;
  while (RF.Next(line)) {
    ++out.lines;
    const std::unique_ptr<LRDsc> v = ParseLineOf(RF, line);
    if (out.lines <= MaxSize) {
      // The codec only gives indices in 0..32767, so every pair fits a row.
      for (const RDsc& e : *v) {
        out.index.push_back(e.Idx);
        out.value.push_back(e.Cnt);
        if (e.Idx > out.maxIndex) out.maxIndex = e.Idx;
      }
      out.start.push_back(out.index.size());
    }
    if (L >= 0 && out.lines >= L) break;
  }
  ReportLinesRead(RF);
}

void CheckCaps(int lines, int attributes) {
  CheckInstanceCap(lines);
  CheckDescriptorCap(attributes);
}

// Row n of A := the pairs of line n with index <= maxIndex (a later pair of
// the same index wins).
void FillRows(const LinePairs& p, int maxIndex, const TMatrix& A) {
  for (int n = 1; n <= p.lines; ++n) {
    double* row = A[n];
    for (size_t e = p.start[n - 1]; e < p.start[n]; ++e)
      if (p.index[e] <= maxIndex) row[p.index[e]] = p.value[e];
  }
}

// Data to project can only use the model's descriptors; the others are left
// out, and one warning says how much was.
void WarnLeftOutValues(const LinePairs& p, int maxIndex) {
  long long values = 0, lines = 0;
  for (int n = 1; n <= p.lines; ++n) {
    const long long before = values;
    for (size_t e = p.start[n - 1]; e < p.start[n]; ++e) values += p.index[e] > maxIndex;
    lines += values > before;
  }
  if (values > 0)
    Warn("WARNING: Found " + IntToStr(values) + " values for new descriptors (above " +
         IntToStr(maxIndex) + ") in " + IntToStr(lines) + " of " + IntToStr(p.lines) +
         " lines. Ignoring these values.");
}

}  // namespace

TGTMFull::TGTMFull() = default;
TGTMFull::~TGTMFull() = default;

void TGTMFull::Init() {
  TGTMBase::Init();
  DimMatrix(FR, FK, FN);
}

void TGTMFull::Init(int KSamples, int MTraits, double aSigma) {
  // The base form ends with the virtual Init(), which sizes R.
  TGTMBase::Init(KSamples, MTraits, aSigma);
  if (!FRestart) InitFromPrincipalAxes();
}

void TGTMFull::InitFromPrincipalAxes() {
  FPC123.Clear();
  TVector Eig;
  NIPALS(FZ, FPC123, Eig, 3, 1, FN, FD, 1e-16, 1000);
  for (int d = 1; d <= FD; ++d)
    for (int c = 1; c <= 3; ++c) FPC123[d][c] = FPC123[d][c] * std::sqrt(Eig[c]);

  // Target: the latent samples carried into the plane of the first two axes.
  TMatrix Y0;
  DimMatrix(Y0, FD, FK);
  for (int d = 1; d <= FD; ++d) {
    const double p1 = FPC123[d][1], p2 = FPC123[d][2];
    double* y = Y0[d];
    for (int k = 1; k <= FK; ++k) y[k] = FMatX[k][1] * p1 + FMatX[k][2] * p2;
  }

  TMatrix A, V, P;
  TVector S;
  DimMatrix(A, FK, FM);
  for (int k = 1; k <= FK; ++k)
    for (int m = 1; m <= FM; ++m) A[k][m] = FPhi[k][m];
  DimVector(S, FM);
  DimMatrix(V, FM, FM);
  SV_Decomp(A, 1, FK, FM, S, V);
  if (MathErr() == MatNonConv)
    throw FatalSetupError("ERROR Init: Non-convergence (inverse matrix)!");
  if (MathErr() == MatErrDim)
    throw FatalSetupError("ERROR Init: BUG!! nrows=" + IntToStr(FK) + "< ncols=" + IntToStr(FM) +
                          ". SVD not defined. Number of nodes should be larger than number of "
                          "RBF.");
  FDeff = SV_SetZero(S, 1, FM, 1e-18);
  DimMatrix(P, FM, FK);
  InvSVD(A, S, V, 1, FK, FM, P);

  // Least-squares weights carrying the basis onto Y0 (column 0 untouched).
  gtmloops::ProductSum(gtmloops::Rows(Y0), gtmloops::Rows(P), FD, FM, FK, FW);

  // A quarter of the squared distance between the images of the first two
  // latent samples, at least the third variance; a single node has no second
  // sample, so the third variance alone sets the precision.
  double s = Eig[3];
  if (FK >= 2) {
    double sum = 0.0;
    for (int d = 1; d <= FD; ++d) {
      const double t = Y0[d][1] - Y0[d][2];
      sum += t * t;
    }
    s = 0.25 * sum;
    if (s < Eig[3]) s = Eig[3];
  }
  FBeta = 1.0 / s;
  // Constant or non-numeric data would give an infinite or undefined
  // precision, and every later step would be NaN.
  if (!(std::isfinite(FBeta) && FBeta > 0))
    throw SetupRefused("ERROR Init: " + (FDataFile.empty() ? "" : "File " + FDataFile + ": ") +
                       "the initial noise precision (" + FloatToStr(FBeta) +
                       ") is not a positive finite number: the scaled data show no usable "
                       "variance.");
}

void TGTMFull::ReadMols(LineReader& RF, int L) {
  FN = 0;
  FD = 0;
  FDataFile = RF.Path();
  LinePairs pairs;
  ReadPairs(RF, L, pairs);
  RefuseEmptyFile(RF, pairs.lines, "train on");
  FN = pairs.lines;
  FD = pairs.maxIndex;
  CheckCaps(FN, FD);
  if (FN < 2)
    throw SetupRefused("ERROR: File " + RF.Path() + ": dataset size (" + IntToStr(FN) +
                       ") under the minimum required for training (2)");
  if (FRestart) {
    // Further training of a loaded model stays in the model's descriptor
    // space: descriptors the data lack are 0, unknown ones cannot be scaled.
    const int known = std::max(0, std::min(FMean.High(), FSD.High()));
    if (FD > known)
      throw SetupRefused("ERROR: number of attributes (" + IntToStr(FD) +
                            ") over that of the loaded model (" + IntToStr(known) + ")");
    FD = known;
  }
  CheckTableMemory(RF.Path(), FN, FD, 2);  // X and Z
  // Fresh matrices: a row holds only what its own line gives.
  FX.Clear();
  FZ.Clear();
  DimMatrix(FX, FN, FD);
  DimMatrix(FZ, FN, FD);
  StopPoint();  // the tables are large: a stop asked for meanwhile is taken here
  FillRows(pairs, FD, FX);
  if (!FRestart) {
    DimVector(FMean, FD);
    DimVector(FSD, FD);
    VecMean(FX, 1, FN, FD, FMean);
    VecSD(FX, 1, FN, FD, FMean, FSD);
    // Values near the largest double overflow the sums: such a column would
    // write an infinite scale into the model.
    for (int d = 1; d <= FD; ++d)
      if (!std::isfinite(FMean[d]) || !std::isfinite(FSD[d]))
        throw Failure("ERROR: " + RF.Path() + ": descriptor " + IntToStr(d) +
                      " has no finite mean and standard deviation (mean " + FloatToStr(FMean[d]) +
                      ", standard deviation " + FloatToStr(FSD[d]) + ")");
  }
  ScaleVar(FX, 1, FN, FD, FMean, FSD, FZ, FISTD);
}

void TGTMFull::ReadMols(LineReader& RF, int L1, int L2) {
  SkipLines(RF, L1);
  ReadMols(RF, WrapperLimit(L1, L2));
}

void TGTMFull::ReadMols(const std::string& FleNme, int L1, int L2) {
  LineReader RF(FleNme);
  ReadMols(RF, L1, L2);
}

void TGTMFull::ReadMols(LineReader& RF, TMatrix& ZT, int& NMax, int L) {
  LinePairs pairs;
  ReadPairs(RF, L, pairs);
  // Nothing to project would replace the previous results with empty ones.
  RefuseEmptyFile(RF, pairs.lines, "project");
  NMax = pairs.lines;
  ZT.Clear();
  CheckCaps(NMax, FD);
  if (FMean.High() < FD || FSD.High() < FD)
    throw Failure("ERROR TGTMFull.ReadMols: no shift and scale for the model's " + IntToStr(FD) +
                  " descriptors (train or load the model first).");
  CheckTableMemory(RF.Path(), NMax, FD, 2);  // the raw and the scaled rows
  WarnLeftOutValues(pairs, FD);
  TMatrix raw;
  DimMatrix(raw, NMax, FD);
  DimMatrix(ZT, NMax, FD);
  FillRows(pairs, FD, raw);
  ScaleVar(raw, 1, NMax, FD, FMean, FSD, ZT);
}

void TGTMFull::ReadMols(LineReader& RF, TMatrix& ZT, int& NMax, int L1, int L2) {
  SkipLines(RF, L1);
  ReadMols(RF, ZT, NMax, WrapperLimit(L1, L2));
}

void TGTMFull::ReadMols(const std::string& FleNme, TMatrix& ZT, int& NMax, int L1, int L2) {
  LineReader RF(FleNme);
  ReadMols(RF, ZT, NMax, L1, L2);
}

void TGTMFull::Project(const TMatrix&, int) {
  throw Failure("Abstract method called: TGTMFull.Project");
}

void TGTMFull::DimMean(int Ub) { DimVector(FMean, Ub); }
void TGTMFull::DimSD(int Ub) { DimVector(FSD, Ub); }
void TGTMFull::DimPC123(int Ub1, int Ub2) { DimMatrix(FPC123, Ub1, Ub2); }

void TGTMFull::DimMean() {
  if (FD == 0) throw FatalSetupError("ERROR TGTMFull.DimMean: input space dimension D not set.");
  DimVector(FMean, FD);
}

void TGTMFull::DimSD() {
  if (FD == 0) throw FatalSetupError("ERROR TGTMFull.DimSD: input space dimension D not set.");
  DimVector(FSD, FD);
}

void TGTMFull::DimPC123() {
  if (FD == 0) throw FatalSetupError("ERROR TGTMFull.DimPC123: input space dimension D not set.");
  DimMatrix(FPC123, FD, 3);
}

}  // namespace suite
