#include "ugtmi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "errors.h"
#include "gtmloops.h"
#include "numtext.h"

namespace suite {

namespace {

// An increment's responsibility whose weight relative to the nearest node's
// is below exp(-36.84136) (about 1e-16) becomes 0.
constexpr double kIncrementCut = -36.84136;
// The log-likelihood leaves out terms at or below exp(-103.2109), as the
// classic one does.
constexpr double kLikelihoodCut = -103.2109;
// The program's value of 2 pi.
constexpr double kTwoPi = 6.28318530718;

// Loops below this many cells are not worth waking the thread team.
bool Worth(double cells) { return cells > 1e5; }

// A copy of the rows first .. first + count - 1 of A as rows 1..count, so
// that the blocked loops can work on an increment alone.
TMatrix RowsOf(const TMatrix& A, int first, int count, int cols) {
  TMatrix B;
  DimMatrix(B, count, cols);
  for (int j = 0; j < count; ++j) std::copy_n(A[first + j] + 1, cols, B[1 + j] + 1);
  return B;
}

}  // namespace

TiGTM::TiGTM() = default;
TiGTM::~TiGTM() = default;

void TiGTM::DimIncrementBuffers() {
  DimMatrix(FRO, FK, FNBlk);
  DimMatrix(FDist2O, FNBlk, FK);
}

void TiGTM::Init1(int KSamples, int MTraits, int NB, double aSigma, double aAlpha) {
  FNBlk = NB;
  TcGTM::Init1(KSamples, MTraits, aSigma, aAlpha);
  DimIncrementBuffers();
}

void TiGTM::Init(int NB) {
  FNBlk = NB;
  TcGTM::Init();
  DimIncrementBuffers();
}

void TiGTM::Init(int KSamples, int MTraits, int NB, double aSigma) {
  FNBlk = NB;
  TcGTM::Init(KSamples, MTraits, aSigma);
  DimIncrementBuffers();
}

void TiGTM::CheckIncrement(int IIMin, int IIMax, const char* operation) const {
  // Bounds outside the data or longer than the buffers would be read and
  // written past the arrays.
  if (IIMin < 1 || IIMax > FN || IIMin > IIMax || IIMax - IIMin + 1 > FNBlk)
    throw Failure(std::string("ERROR TiGTM.") + operation + ": the increment " + IntToStr(IIMin) +
                  ".." + IntToStr(IIMax) + " is not within the instances 1.." + IntToStr(FN) +
                  " or is longer than the increment size " + IntToStr(FNBlk) + ".");
  if (FRO.Rows() < FK + 1 || FRO.Cols() < FNBlk || FDist2O.Rows() < FNBlk ||
      FDist2O.Cols() < FK + 1)
    throw Failure(std::string("ERROR TiGTM.") + operation +
                  ": the increment buffers are not set up (Init1 first).");
}

void TiGTM::CompDist2(int IIMin, int IIMax) {
  CheckIncrement(IIMin, IIMax, "CompDist2");
  const int K = FK, D = FD, nb = IIMax - IIMin + 1;
  for (int i = IIMin; i <= IIMax; ++i) std::copy_n(FDist2[i] + 1, K, FDist2O[i - IIMin] + 1);
  // The same blocked sum as the whole-set distances, so an instance gets the
  // same bits whichever way its distances were computed.
  const TMatrix z = RowsOf(FZ, IIMin, nb, D);
  TMatrix d2;
  DimMatrix(d2, nb, K);
  gtmloops::SquaredDistanceSum(gtmloops::Rows(z), gtmloops::Rows(FMatY), nb, K, D, d2);
  for (int j = 0; j < nb; ++j) std::copy_n(d2[1 + j] + 1, K, FDist2[IIMin + j] + 1);
}

void TiGTM::Expectation(int IIMin, int IIMax) {
  CheckIncrement(IIMin, IIMax, "Expectation");
  const int K = FK, nb = IIMax - IIMin + 1;
  for (int k = 1; k <= K; ++k) std::copy_n(FR[k] + IIMin, nb, FRO[k]);
  const double beta = FBeta;
  const TMatrix& R = FR;
  const TMatrix& Dist2 = FDist2;
#pragma omp parallel if (Worth(static_cast<double>(nb) * K))
  {
    // Each column is built and normalised in node order, as the column
    // normalisation does, then written out.
    std::vector<double> v(static_cast<size_t>(K) + 1);
#pragma omp for schedule(static)
    for (int i = IIMin; i <= IIMax; ++i) {
      ResponsibilityColumn(Dist2[i], K, beta, kIncrementCut, v.data());
      for (int k = 1; k <= K; ++k) R[k][i] = v[k];
    }
  }
}

void TiGTM::Maximization(int IIMin, int IIMax) {
  CheckIncrement(IIMin, IIMax, "Maximization");
  const int K = FK, D = FD, N = FN, nb = IIMax - IIMin + 1;
  // The increment's change of responsibilities, column j for instance
  // IIMin + j - 1.
  TMatrix delta;
  DimMatrix(delta, K, nb);
  for (int k = 1; k <= K; ++k) {
    const double* r = FR[k] + IIMin;
    const double* ro = FRO[k];
    double* dk = delta[k] + 1;
    double s = 0.0;
    for (int j = 0; j < nb; ++j) {
      dk[j] = r[j] - ro[j];
      s += dk[j];
    }
    FG[k] = FG[k] + s;
  }
  FactorPGP();

  const TMatrix z = RowsOf(FZ, IIMin, nb, D);
  TMatrix dRZ;
  DimMatrix(dRZ, K, D);
  gtmloops::ProductSum(gtmloops::Rows(delta), gtmloops::Columns(z), K, D, nb, dRZ);
  for (int k = 1; k <= K; ++k) {
    double* rz = FRZ[k];
    const double* add = dRZ[k];
    for (int l = 1; l <= D; ++l) rz[l] = rz[l] + add[l];
  }
  SolveWeights();

  UpdateMatY();
  CompDist2(IIMin, IIMax);

  // The total of R x Dist2 is not kept: it is recovered from the precision.
  double s = static_cast<double>(N) * D / FBeta;
  double change = 0.0;
  for (int j = IIMin; j <= IIMax; ++j) {
    const double* d2 = FDist2[j];
    const double* d2o = FDist2O[j - IIMin];
    for (int k = 1; k <= K; ++k) change += FR[k][j] * d2[k] - FRO[k][j - IIMin] * d2o[k];
  }
  s = s + change;
  FBeta = static_cast<double>(N) * D / s;
  ++FNIter;
}

double TiGTM::LogLikelyhood(int IIMin, int IIMax) {
  CheckIncrement(IIMin, IIMax, "LogLikelyhood");
  const int K = FK, nb = IIMax - IIMin + 1;
  if (FLLM.High() < FN) DimVector(FLLM, FN);
  const double beta = FBeta;
  const double c0 = std::log(beta / kTwoPi) * FD * 0.5 - std::log(static_cast<double>(K));
  const TMatrix& Dist2 = FDist2;
  const TVector& LLM = FLLM;
#pragma omp parallel for schedule(static) if (Worth(static_cast<double>(nb) * K))
  for (int i = IIMin; i <= IIMax; ++i)
    LLM[i] = InstanceLogLikelihood(Dist2[i], K, beta, c0, kLikelihoodCut);
  return MeanLogLikelihood(LLM, IIMin, IIMax);
}

}  // namespace suite
