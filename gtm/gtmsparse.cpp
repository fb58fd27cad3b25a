#include "gtmsparse.h"

#include <algorithm>
#include <cstdlib>

#include "errors.h"
#include "numtext.h"
#include "readhelpers.h"
#include "runlog.h"
#include "ulinalg.h"

namespace suite {

namespace {

void WarnUnknownDescriptor(const RDsc& e) {
  Warn("WARNING: Found a value for a new descriptor (" + IntToStr(e.Idx) + ":" + e.Nme +
       "). Ignoring this value.");
}

}  // namespace

TGTMSparse::TGTMSparse() = default;
TGTMSparse::~TGTMSparse() { FZ.Clear(); }

void TGTMSparse::Init() {
  // The base checks K and M and gives loaded weights of another shape their
  // missing cells as 0; the data sizes are this model's to check.
  CheckInstanceCap(FN);
  CheckDescriptorCap(FD);
  TGTMBase::Init();
  DimMatrix(FR, FK, FN);
  FSetUp = true;
}

void TGTMSparse::Init(int KSamples, int MTraits, double aSigma) {
  TGTMBase::Init(KSamples, MTraits, aSigma);
  if (!FRestart) {
    const double x = std::max(FD, FM) - 1;
    for (int d = 1; d <= FD; ++d) {
      double* w = FW[d];
      // A single descriptor and a single trait leave no band to fall along.
      for (int m = 1; m <= FM; ++m) w[m] = x > 0 ? 1.0 - std::abs(m - d) / x : 1.0;
    }
  }
  NormalizeByColumn(FW, 1, FD, 1, FM);
}

void TGTMSparse::ReadMols(LineReader& RF, int L) {
  const bool fixed = DescriptorsFixed();
  FN = 0;
  if (!fixed) FD = 0;
  std::string line;
  while (RF.Next(line)) {
    ++FN;
    const auto v = ParseLineOf(RF, line);
    // Lines beyond the cap are only counted, so that the refusal names the
    // size of the whole set.
    if (FN <= MaxSize)
      for (const RDsc& e : *v) {
        if (fixed && e.Idx > FD)
          WarnUnknownDescriptor(e);
        else
          FZ.AddElement(FN, e.Idx, e.Cnt);
      }
    if (L >= 0 && FN >= L) break;
  }
  ReportLinesRead(RF);
  // A map trained on no instance is all NaN and -Inf.
  RefuseEmptyFile(RF, FN, "train on");
  CheckInstanceCap(FN);
  if (!fixed) FD = FZ.ICMax();
  CheckDescriptorCap(FD);
}

void TGTMSparse::ReadMols(LineReader& RF, int L1, int L2) {
  SkipLines(RF, L1);
  ReadMols(RF, WrapperLimit(L1, L2));
}

void TGTMSparse::ReadMols(const std::string& FleNme, int L1, int L2) {
  LineReader RF(FleNme);
  ReadMols(RF, L1, L2);
}

void TGTMSparse::ReadMols(LineReader& RF, TSMatrix& ZT, int& NMax, int L) {
  ZT.Clear();
  int count = 0;
  std::string line;
  while (RF.Next(line)) {
    ++count;
    const auto v = ParseLineOf(RF, line);
    if (count <= MaxSize)
      for (const RDsc& e : *v) {
        if (e.Idx <= FD)
          ZT.AddElement(count, e.Idx, e.Cnt);
        else
          WarnUnknownDescriptor(e);
      }
    if (L >= 0 && count >= L) break;
  }
  ReportLinesRead(RF);
  RefuseEmptyFile(RF, count, "project");
  NMax = count;
  CheckInstanceCap(NMax);
}

void TGTMSparse::ReadMols(LineReader& RF, TSMatrix& ZT, int& NMax, int L1, int L2) {
  SkipLines(RF, L1);
  ReadMols(RF, ZT, NMax, WrapperLimit(L1, L2));
}

void TGTMSparse::ReadMols(const std::string& FleNme, TSMatrix& ZT, int& NMax, int L1, int L2) {
  LineReader RF(FleNme);
  ReadMols(RF, ZT, NMax, L1, L2);
}

void TGTMSparse::Project(const TSMatrix&, int) {
  throw Failure("Abstract method called: TGTMSparse.Project");
}

}  // namespace suite
