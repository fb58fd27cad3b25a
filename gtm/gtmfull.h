#pragma once
// The GTM model whose data set is held as dense matrices: it reads instances
// from SVM descriptor files (a training set, or a set to project onto a
// trained map), scales the descriptor columns in one of five preprocessing
// modes keeping the shift and scale for later data, and initialises the
// weights from the data's first two principal axes through the pseudo-inverse
// of the basis matrix, together with a first noise precision.
//
// Readers. A line reader is read line by line, each line parsed with the SVM
// line codec; L < 0 reads to the end of the file, L >= 0 stops once L lines
// are read (L = 0 reads one line, as L = 1 does). The forms with L1 and L2
// first skip up to L1 lines and then read with L = -1 when L2 < 1, else with
// L = L2 - L1 (L2 counts lines from the start of the file). Malformed lines
// throw the codec's error prefixed with the file name and line number; so
// does a value that is not a finite number. A training column whose mean or
// standard deviation is not finite is refused naming the descriptor; tables
// too large for the available memory are refused before they are allocated.
//
// Set-up errors that end the program (FatalSetupError, exit status 1):
// - more than 32767 instances or descriptors (the array cap);
// - a failed decomposition of the basis matrix, or fewer nodes than traits.
// Set-ups refused without ending it (SetupRefused): the user can mend them
// in the window and run again.
// - a training set of fewer than two instances (no deviation can be taken);
// - training data with a descriptor beyond those of a loaded model;
// - data without usable variance (the initial precision is not a positive
//   finite number).
// The first and the last name the file the training data were read from.
#include <string>

#include "gtmbase.h"
#include "textfiles.h"

namespace suite {

class TGTMFull : public TGTMBase {
 public:
  TGTMFull();
  ~TGTMFull() override;

  TMatrix& X() { return FX; }
  const TMatrix& X() const { return FX; }
  TMatrix& Z() { return FZ; }
  const TMatrix& Z() const { return FZ; }
  TVector& Mean() { return FMean; }
  const TVector& Mean() const { return FMean; }
  TVector& SD() { return FSD; }
  const TVector& SD() const { return FSD; }
  TMatrix& PC123() { return FPC123; }
  const TMatrix& PC123() const { return FPC123; }
  double& Beta() { return FBeta; }
  double Beta() const { return FBeta; }
  double& Deff() { return FDeff; }
  double Deff() const { return FDeff; }
  int& ISTD() { return FISTD; }
  int ISTD() const { return FISTD; }

  // Base form (K, M, Sigma and the virtual Init), then R to K x N and, unless
  // Restart, the principal-axis initialisation of W, PC123, Deff and Beta.
  // Needs Z, N and D from a training read.
  void Init(int KSamples, int MTraits, double aSigma) override;
  // Base Init, then R to K x N.
  void Init() override;
  using TGTMBase::Project;

  // Training data: sets N, D, X, Z and (unless Restart) Mean and SD.
  virtual void ReadMols(LineReader& RF, int L);
  virtual void ReadMols(LineReader& RF, int L1, int L2);
  virtual void ReadMols(const std::string& FleNme, int L1, int L2);
  // Data to project: ZT (NMax x D) scaled with the model's Mean and SD; pairs
  // beyond the model's D are dropped, with one standard-output line
  // "WARNING: Found <v> values for new descriptors (above <D>) in <n> of <N>
  // lines. Ignoring these values.". The model itself is not changed.
  virtual void ReadMols(LineReader& RF, TMatrix& ZT, int& NMax, int L);
  virtual void ReadMols(LineReader& RF, TMatrix& ZT, int& NMax, int L1, int L2);
  virtual void ReadMols(const std::string& FleNme, TMatrix& ZT, int& NMax, int L1, int L2);
  // Responsibilities and projections of a scaled data set; the classic
  // trainer supplies it, here it throws Failure ("abstract method called").
  virtual void Project(const TMatrix& ZT, int NMax);

  void DimMean(int Ub);
  void DimSD(int Ub);
  void DimPC123(int Ub1, int Ub2);
  // To D (D x 3) after testing D for nonzero; FatalSetupError otherwise.
  void DimMean();
  void DimSD();
  void DimPC123();

 protected:
  TMatrix FX;      // N x D raw data
  TVector FMean;   // D shifts
  TVector FSD;     // D scales
  TMatrix FPC123;  // D x 3 principal axes, each times the root of its variance
  double FBeta = 0.0;
  double FDeff = 0.0;
  int FISTD = 1;
  TMatrix FZ;  // N x D scaled data

 private:
  std::string FDataFile;  // where the training data were read, for the refusals
  void InitFromPrincipalAxes();
};

}  // namespace suite
