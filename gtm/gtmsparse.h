#pragma once
// The GTM model whose data set stays sparse: the descriptor values of the
// instances are (instance, descriptor, value) entries of a coordinate-list
// sparse matrix Z, taken as they stand (no shift, no scale). It reads SVM
// files into that matrix and starts the weights from a fixed banded pattern.
// The multinomial trainer derives from it.
//
// Readers. Lines are parsed with the SVM line codec; L < 0 reads to the end
// of the file, L >= 0 stops once L lines are read (L = 0 reads one line, as
// L = 1 does). The forms with L1 and L2 first skip up to L1 lines, then read
// with L = -1 when L2 < 1, else with L = L2 - L1; the file-name forms open
// and close the file around the call. Malformed lines fail with the file
// name and line number.
// - Training data go into Z, which is not emptied first (a second read adds
//   its entries, numbering its lines from 1 again). N := the number of lines
//   read; a line without pairs is an instance without entries. Until the
//   model is set up (Init) or loaded (Restart), D := the largest descriptor
//   index of Z. Once it is, D stays: the weights have D rows, so pairs of a
//   later block with a larger index are left out with the warning below.
// - Data to project go into the caller's ZT, which is emptied first; pairs
//   with an index above D are left out, each with the standard-output line
//   "WARNING: Found a value for a new descriptor (<index>:<name>). Ignoring
//   this value.". NMax := the number of lines read, so instances whose pairs
//   are all unknown keep their place. A file without any line is an error
//   naming the file.
//
// Set-up errors (FatalSetupError): more than 32767 instances, descriptors,
// latent samples or traits, with the dense reader's messages.
#include <string>

#include "gtmbase.h"
#include "textfiles.h"
#include "ulinalgsparse.h"

namespace suite {

class TGTMSparse : public TGTMBase {
 public:
  TGTMSparse();
  ~TGTMSparse() override;

  TSMatrix& Z() { return FZ; }
  const TSMatrix& Z() const { return FZ; }

  // Base form (K, M, Sigma and the virtual Init), then the banded weights:
  // unless Restart, W[d][m] := 1 - |m - d| / (max(D, M) - 1) (1 when D and
  // M are both 1); then, loaded weights too, each weight column normalised
  // to unit sum over the descriptors.
  void Init(int KSamples, int MTraits, double aSigma) override;
  // Base Init, then R to K x N; from here on D is fixed.
  void Init() override;
  using TGTMBase::Project;

  virtual void ReadMols(LineReader& RF, int L);
  virtual void ReadMols(LineReader& RF, int L1, int L2);
  virtual void ReadMols(const std::string& FleNme, int L1, int L2);
  virtual void ReadMols(LineReader& RF, TSMatrix& ZT, int& NMax, int L);
  virtual void ReadMols(LineReader& RF, TSMatrix& ZT, int& NMax, int L1, int L2);
  virtual void ReadMols(const std::string& FleNme, TSMatrix& ZT, int& NMax, int L1, int L2);

  // Responsibilities and projections of a sparse data set of NMax instances
  // (NMax from a projection reader; rows beyond NMax that ZT holds count
  // too). The multinomial trainer supplies it; here it throws Failure
  // ("abstract method called").
  virtual void Project(const TSMatrix& ZT, int NMax);
  // The same for as many instances as ZT's largest row.
  void Project(const TSMatrix& ZT) { Project(ZT, ZT.IRMax()); }

 protected:
  // True once the weights have their rows: after Init, or for a loaded model.
  bool DescriptorsFixed() const { return FSetUp || FRestart; }

  TSMatrix FZ;  // (instance, descriptor, value) entries

 private:
  bool FSetUp = false;
};

}  // namespace suite
