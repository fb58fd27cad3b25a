#include "cgtm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "errors.h"
#include "gtmloops.h"
#include "numtext.h"
#include "runstop.h"
#include "ucholesk.h"

namespace suite {

namespace {

// Weights below exp(-103.2109) relative to the nearest node's are taken as 0
// (responsibilities) or left out (log-likelihood).
constexpr double kExpCut = -103.2109;
// The program's value of 2 pi.
constexpr double kTwoPi = 6.28318530718;
// Seed of the running minima.
constexpr double kHuge = 1.7e308;
// Instances handled together where the K x N responsibilities are read or
// written by instance: eight doubles of a node's row are one cache line.
constexpr int kBlock = 8;
// The responsibilities go in slabs of about this many cells, and never fewer
// blocks than kStopBlocks, between stop points.
constexpr double kStopCells = 4194304.0;
constexpr int kStopBlocks = 128;
// Blocks of the serial noise sum between two heartbeats.
constexpr int kBeatBlocks = 256;

// Loops below this many cells are not worth waking the thread team.
bool Worth(double cells) { return cells > 1e5; }

// s plus R[k][n] x Dist2[n][k] over the instances n0..nEnd-1 and every node,
// added instance by instance in node order. The products of a block of
// instances are formed first so that R is read by cache lines; `prod` holds
// kBlock x (K + 1) cells. Kept out of line: inlined beside the heartbeat's
// call, the sum would again live in memory.
[[gnu::noinline]] double NoiseSum(const TMatrix& R, const TMatrix& Dist2, int K, int n0, int nEnd,
                                  double s, double* prod) {
  const size_t stride = static_cast<size_t>(K) + 1;
  for (; n0 < nEnd; n0 += kBlock) {
    const int nb = std::min(kBlock, nEnd - n0);
    for (int k = 1; k <= K; ++k) {
      const double* r = R[k] + n0;
      for (int j = 0; j < nb; ++j) prod[j * stride + k] = r[j] * Dist2[n0 + j][k];
    }
    for (int j = 0; j < nb; ++j)
      for (int k = 1; k <= K; ++k) s += prod[j * stride + k];
  }
  return s;
}

}  // namespace

TcGTM::TcGTM() = default;
TcGTM::~TcGTM() = default;

void TcGTM::Init() {
  TGTMFull::Init();
  // The two K x N tables take long to clear on large data: a stop asked for
  // meanwhile is taken between them.
  StopPoint();
  DimMatrix(FMatY, FK, FD);
  DimVector(FPrZ, FM);
  DimVector(FW_D, FM);
  DimMatrix(FRZ, FK, FD);
  DimMatrix(FDist2, FN, FK);
  StopPoint();
  DimVector(FG, FK);
  DimMatrix(FPGP, FM, FM);
  DimMatrix(FPGPL, FM, FM);
  DimVector(FLLM, FN);
}

void TcGTM::Init(int KSamples, int MTraits, double aSigma) {
  // The base form calls the virtual Init(), which dimensions the work arrays.
  TGTMFull::Init(KSamples, MTraits, aSigma);
  UpdateMatY();
  CompDist2();
}

void TcGTM::Init1(int KSamples, int MTraits, double aSigma, double aAlpha) {
  Init(KSamples, MTraits, aSigma);
  FAlpha = aAlpha == -1 ? 1.0 : aAlpha;
}

void TcGTM::Init(int NMax) {
  FN = NMax;
  Init();
  DimMatrix(FZ, FN, FD);
}

void TcGTM::InitB(const TMatrix& ZT, int NMax) {
  FN = NMax;
  DimMatrix(FZ, FN, FD);
  DimMatrix(FDist2, FN, FK);
  DimMatrix(FR, FK, FN);
  LoadZ(ZT);
  CompDist2();
}

void TcGTM::LoadZ(const TMatrix& ZT) {
  const int N = FN, D = FD;
#pragma omp parallel for schedule(static) if (Worth(static_cast <double>(N) * D))
  for (int n = 1; n <= N; ++n) std::copy_n(ZT[n] + 1, D, FZ[n] + 1);
}

void TcGTM::UpdateMatY() {
  gtmloops::ProductSum(gtmloops::Rows(FPhi), gtmloops::Rows(FW), FK, FD, FM, FMatY);
}

void TcGTM::CompDist2() {
  gtmloops::SquaredDistanceSum(gtmloops::Rows(FZ), gtmloops::Rows(FMatY), FN, FK, FD, FDist2);
}

void TcGTM::ResponsibilityColumn(const double* d2, int K, double beta, double cut, double* v) {
  double a = kHuge;  // a NaN never replaces it
  for (int k = 1; k <= K; ++k) {
    v[k] = beta * d2[k] * 0.5;
    if (v[k] < a) a = v[k];
  }
  // The nearest node gets exp(0) = 1 before normalisation; the column sum is
  // taken in node order, as the column normalisation does.
  double sum = 0.0;
  for (int k = 1; k <= K; ++k) {
    const double t = a - v[k];
    v[k] = t < cut ? 0.0 : std::exp(t);
    sum += v[k];
  }
  if (sum != 0.0)
    for (int k = 1; k <= K; ++k) v[k] = v[k] / sum;
  else
    for (int k = 1; k <= K; ++k) v[k] = 0.0;
}

double TcGTM::InstanceLogLikelihood(const double* d2, int K, double beta, double c0, double cut) {
  double dmin = kHuge;
  for (int k = 1; k <= K; ++k)
    if (d2[k] < dmin) dmin = d2[k];
  const double ll = c0 - beta * dmin * 0.5;
  double s = 0.0;
  for (int k = 1; k <= K; ++k) {
    const double t = (d2[k] - dmin) * (-beta) * 0.5;
    if (t > cut) s += std::exp(t);
  }
  return ll + std::log(s);
}

void TcGTM::Expectation() {
  const int N = FN, K = FK;
  const double beta = FBeta;
  const TMatrix& R = FR;
  const TMatrix& Dist2 = FDist2;
  const int blocks = (N + kBlock - 1) / kBlock;
  const size_t stride = static_cast<size_t>(K) + 1;
  // On a large map the step is long enough to be stopped inside: slabs of
  // blocks with a stop point between them. Every instance is independent, so
  // the slabs change no result.
  const int slab =
      std::max(kStopBlocks, static_cast<int>(kStopCells / (static_cast<double>(K) * kBlock)));
  for (int b0 = 0; b0 < blocks; b0 += slab) {
    if (b0 > 0) StopPoint();
    const int b1 = std::min(blocks, b0 + slab);
#pragma omp parallel if (Worth(static_cast <double>(b1 - b0) * kBlock * K))
    {
      // One instance's column of R is built contiguously, normalised, then
      // written out with the other instances of its block.
      std::vector<double> buf(kBlock * stride);
#pragma omp for schedule(static)
      for (int b = b0; b < b1; ++b) {
        const int n0 = 1 + b * kBlock, nb = std::min(kBlock, N - n0 + 1);
        for (int j = 0; j < nb; ++j)
          ResponsibilityColumn(Dist2[n0 + j], K, beta, kExpCut, buf.data() + j * stride);
        for (int k = 1; k <= K; ++k) {
          double* r = R[k] + n0;
          for (int j = 0; j < nb; ++j) r[j] = buf[j * stride + k];
        }
      }
    }
  }
}

double TcGTM::LogLikelyhood() {
  const int N = FN, K = FK;
  // After a block swap the instances may outnumber the vector.
  if (FLLM.High() < N) DimVector(FLLM, N);
  const double beta = FBeta;
  const double c0 = std::log(beta / kTwoPi) * FD * 0.5 - std::log(static_cast<double>(K));
  const TMatrix& Dist2 = FDist2;
  const TVector& LLM = FLLM;
#pragma omp parallel for schedule(static) if (Worth(static_cast <double>(N) * K))
  for (int n = 1; n <= N; ++n) LLM[n] = InstanceLogLikelihood(Dist2[n], K, beta, c0, kExpCut);
  return MeanLogLikelihood(LLM, 1, N);
}

double TcGTM::MeanLogLikelihood(const TVector& LLM, int lo, int hi) {
  const int count = hi - lo + 1;
  double total = 0.0;
  for (int i = lo; i <= hi; ++i) total += LLM[i];
  if (std::isfinite(total)) return total / count;
  // A total beyond the largest double. Scaling by a power of two is exact,
  // and the mean lies between the smallest and the largest value, which
  // rounding must not carry it beyond.
  constexpr int kScale = 64;
  double scaled = 0.0, least = LLM[lo], most = LLM[lo];
  for (int i = lo; i <= hi; ++i) {
    if (!std::isfinite(LLM[i])) return total / count;
    scaled += std::ldexp(LLM[i], -kScale);
    least = std::min(least, LLM[i]);
    most = std::max(most, LLM[i]);
  }
  return std::clamp(std::ldexp(scaled / count, kScale), least, most);
}

void TcGTM::ComputeG() {
  const int N = FN, K = FK;
#pragma omp parallel for schedule(static) if (Worth(static_cast <double>(N) * K))
  for (int k = 1; k <= K; ++k) {
    const double* r = FR[k];
    double s = 0.0;
    for (int n = 1; n <= N; ++n) s += r[n];
    FG[k] = s;
  }
}

void TcGTM::FactorPGP() {
  const int M = FM, K = FK;
  const TMatrix& PGP = FPGP;
  // Each (i, j) summed over the nodes in order; the lower triangle mirrors
  // the upper one (the products commute, so both are the same sum).
#pragma omp parallel if (Worth(static_cast <double>(M) * M * K * 0.5))
  {
    std::vector<double> acc(static_cast<size_t>(M) + 1);
#pragma omp for schedule(dynamic, 4)
    for (int i = 1; i <= M; ++i) {
      std::fill(acc.begin(), acc.end(), 0.0);
      for (int k = 1; k <= K; ++k) {
        const double* phi = FPhi[k];
        const double pi = phi[i], g = FG[k];
        for (int j = i; j <= M; ++j) acc[j] += pi * phi[j] * g;
      }
      for (int j = i; j <= M; ++j) {
        PGP[i][j] = acc[j];
        PGP[j][i] = acc[j];
      }
    }
  }
  const double ridge = FAlpha / FBeta;
  for (int i = 1; i <= M; ++i) PGP[i][i] = PGP[i][i] + ridge;
  Cholesky(FPGP, FPGPL, 1, M);
  // Solving with a partial factor would give weights that mean nothing.
  if (MathErr() != MatOk)
    throw Failure(
        "ERROR TcGTM.Maximization: the weight system is not positive definite "
        "(Cholesky factorisation failed) at iteration " +
        IntToStr(FNIter + 1) + "; training stopped.");
}

void TcGTM::SolveWeights() {
  const int D = FD, M = FM;
  // Right-hand sides of all descriptors at once: PrZ[d][m] = sum over k of
  // Phi[k][m] x RZ[k][d].
  TMatrix rhs;
  DimMatrix(rhs, D, M);
  gtmloops::ProductSum(gtmloops::Columns(FRZ), gtmloops::Columns(FPhi), D, M, FK, rhs);
#pragma omp parallel if (Worth(static_cast <double>(D) * M * M))
  {
    TVector b, x;
    DimVector(b, M);
    DimVector(x, M);
#pragma omp for schedule(static)
    for (int d = 1; d <= D; ++d) {
      std::copy_n(rhs[d] + 1, M, &b[1]);
      SolvCh(FPGPL, 1, M, b, x);
      std::copy_n(&x[1], M, FW[d] + 1);
    }
  }
  if (D >= 1) {
    // The work vectors keep the last solve, as the one-at-a-time loop leaves them.
    std::copy_n(rhs[D] + 1, M, &FPrZ[1]);
    std::copy_n(FW[D] + 1, M, &FW_D[1]);
  }
}

void TcGTM::Maximization() {
  const int N = FN, K = FK;
  ComputeG();
  FactorPGP();
  gtmloops::ProductSum(gtmloops::Rows(FR), gtmloops::Columns(FZ), K, FD, N, FRZ);
  SolveWeights();
  UpdateMatY();
  CompDist2();
  // One running sum over instances and nodes in order. One thread goes over
  // every node of every instance, so a large map's sum beats as it goes: between
  // stretches of blocks, never inside one, where a call would keep the sum in
  // memory instead of a register.
  std::vector<double> prod(kBlock * (static_cast<size_t>(K) + 1));
  double s = 0.0;
  // The beats fall before blocks kBeatBlocks, 2 kBeatBlocks, ...
  for (int n0 = 1, blocks = kBeatBlocks - 1; n0 <= N; n0 += blocks * kBlock, blocks = kBeatBlocks) {
    if (n0 > 1) Heartbeat();
    s = NoiseSum(FR, FDist2, K, n0, std::min(N + 1, n0 + blocks * kBlock), s, prod.data());
  }
  FBeta = static_cast<double>(N) * FD / s;
  ++FNIter;
}

void TcGTM::Project(const TMatrix& ZT, int NMax) {
  if (NMax != FN) {
    FN = NMax;
    FZ.Clear();
    FDist2.Clear();
    FR.Clear();
    FLLM.Clear();
    DimMatrix(FZ, FN, FD);
    DimMatrix(FDist2, FN, FK);
    DimMatrix(FR, FK, FN);
    DimVector(FLLM, FN);
  }
  LoadZ(ZT);
  UpdateMatY();
  CompDist2();
  Expectation();
  Project();
}

}  // namespace suite
