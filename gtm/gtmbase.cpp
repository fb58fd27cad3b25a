#include "gtmbase.h"

#include <algorithm>
#include <cmath>

#include "errors.h"
#include "numtext.h"
#include "readhelpers.h"

namespace suite {

namespace {
// i times the golden ratio (2 x 1.618...), halved.
constexpr long double kTwoGold = 3.2360679774997896964L;
}  // namespace

TMatrix CreateMMatrix(int NumM) {
  if (NumM < 1)
    throw SetupRefused("ERROR CreateMMatrix: number of points (" + IntToStr(NumM) +
                          ") must be at least 1.");
  TMatrix A;
  DimMatrix(A, NumM, 2);
  if (NumM < 2) {
    A[1][1] = 0.0;
    A[1][2] = 0.0;
    return A;
  }
  const double n = NumM;
  double ymin = 1.0, ymax = 0.0;
  for (int i = 1; i <= NumM; ++i) {
    A[i][1] = i / n;
    // The product is rounded to a double before the fraction is taken, so
    // that the lattice is the same on every machine.
    const double p = static_cast<double>(static_cast<long double>(i) * kTwoGold * 0.5L);
    const double y = p - std::trunc(p);
    A[i][2] = y;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
  }
  const double inv = 1.0 / n;
  for (int i = 1; i <= NumM; ++i) {
    A[i][1] = (A[i][1] - inv) * 2.0 / (1.0 - inv) - 1.0;
    A[i][2] = (A[i][2] - ymin) * 2.0 / (ymax - ymin) - 1.0;
  }
  return A;
}

TGTMBase::TGTMBase() = default;
TGTMBase::~TGTMBase() = default;

void TGTMBase::Init(int KSamples, int MTraits, double aSigma) {
  FK = KSamples;
  FM = MTraits;
  if (aSigma > 0 || std::isnan(aSigma))
    FSigma = aSigma;
  else
    FSigma = static_cast<double>(5.64L / std::sqrt(static_cast<long double>(FK)));
  Init();
}

void TGTMBase::Init() {
  if (FK < 1)
    throw SetupRefused("ERROR TGTMBase.Init: number of samples K (" + IntToStr(FK) +
                          ") must be at least 1.");
  if (FM < 1)
    throw SetupRefused("ERROR TGTMBase.Init: number of traits M (" + IntToStr(FM) +
                          ") must be at least 1.");
  // Larger counts would leave the matrices empty.
  CheckSampleCap(FK);
  CheckTraitCap(FM);
  DimMatrix(FPhi, FK, FM);
  // A loaded model keeps its weights; weights of another shape than D x M
  // (sizes changed after the file was read, or no weights in it) get the
  // missing cells as 0 instead of being read past.
  if (!FRestart || FW.Rows() != FD + 1 || FW.Cols() != FM + 1) DimMatrix(FW, FD, FM);
  FMatM = CreateMMatrix(FM);
  FMatX = CreateMMatrix(FK);
  // The width divides only the second latent coordinate's difference: saved
  // models were fitted with this basis, so it must stay as it is.
  const double s2 = FSigma * FSigma;
  for (int k = 1; k <= FK; ++k) {
    const double x1 = FMatX[k][1], x2 = FMatX[k][2];
    double* phi = FPhi[k];
    for (int m = 1; m <= FM; ++m) {
      const double d2 = FMatM[m][2] - x2, d1 = FMatM[m][1] - x1;
      phi[m] = std::exp(-0.5 * (d2 * d2 / s2 + d1 * d1));
    }
  }
}

double TGTMBase::LogLikelyhood() {
  throw Failure("Abstract method called: TGTMBase.LogLikelyhood");
}

void TGTMBase::Project() {
  DimMatrix(FMatPrj, FN, 2);
  const int N = FN, K = FK;
  const TMatrix& R = FR;
  const TMatrix& X = FMatX;
  const TMatrix& P = FMatPrj;
  // Eight instances at a time, so that each node's responsibilities are read
  // as one cache line; every coordinate is still summed in node order.
  constexpr int kBlock = 8;
  const int blocks = (N + kBlock - 1) / kBlock;
#pragma omp parallel for schedule(static) if (static_cast <double>(N) * K > 1e5)
  for (int b = 0; b < blocks; ++b) {
    const int n0 = 1 + b * kBlock, nb = std::min(kBlock, N - n0 + 1);
    double s1[kBlock] = {}, s2[kBlock] = {};
    for (int k = 1; k <= K; ++k) {
      const double* r = R[k] + n0;
      const double x1 = X[k][1], x2 = X[k][2];
      for (int j = 0; j < nb; ++j) {
        s1[j] += r[j] * x1;
        s2[j] += r[j] * x2;
      }
    }
    for (int j = 0; j < nb; ++j) {
      P[n0 + j][1] = s1[j];
      P[n0 + j][2] = s2[j];
    }
  }
}

void TGTMBase::DimR(int Ub1, int Ub2) { DimMatrix(FR, Ub1, Ub2); }
void TGTMBase::DimW(int Ub1, int Ub2) { DimMatrix(FW, Ub1, Ub2); }
void TGTMBase::DimMatM(int Ub1) { DimMatrix(FMatM, Ub1, 2); }
void TGTMBase::DimMatX(int Ub1) { DimMatrix(FMatX, Ub1, 2); }

void TGTMBase::DimR() {
  if (FK == 0 || FN == 0)
    throw FatalSetupError(
        "ERROR TGTMBase.DimR: number of samples K and/or number of instances N not set.");
  DimMatrix(FR, FK, FN);
}

void TGTMBase::DimW() {
  if (FD == 0 || FM == 0)
    throw FatalSetupError(
        "ERROR TGTMBase.DimW: input space dimension D and/or number of traits M not set.");
  DimMatrix(FW, FD, FM);
}

void TGTMBase::DimMatM() {
  if (FM == 0) throw FatalSetupError("ERROR TGTMBase.DimMatM: number of traits M not set.");
  DimMatrix(FMatM, FM, 2);
}

void TGTMBase::DimMatX() {
  if (FK == 0) throw FatalSetupError("ERROR TGTMBase.DimMatX: number of samples K not set.");
  DimMatrix(FMatX, FK, 2);
}

}  // namespace suite
