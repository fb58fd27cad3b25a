#pragma once
// The classic batch GTM on dense data (model type "BISHOP"): a Gaussian
// noise model of precision Beta around the images MatY = Phi x W^T of the
// latent samples, fitted by expectation-maximisation with a regularised
// weighted least-squares step for the weights.
//
// Training:   TcGTM g; g.ISTD() = mode; g.ReadMols(file, 0, -1);
//             g.Init1(K, M, sigma, alpha); g.Expectation(); ll = g.LogLikelyhood();
//             then repeatedly g.Maximization(); g.Expectation(); ll = g.LogLikelyhood();
// Applying a loaded model (N, D, K, M, Sigma, W, Mean, SD, Beta set, Restart):
//             g.ReadMols(file, ZT, NMax, 0, -1); g.Init(NMax); g.Project(ZT, NMax);
//             g.LogLikelyhood();
// Block training swaps the data with InitB(ZT, NMax) between loops.
//
// The hot loops (distances, the weighted data sums, responsibilities,
// log-likelihood) run in parallel over independent outputs with every sum in
// its fixed order, so a map trained with one thread and with many is the same
// to the last bit.
#include "gtmfull.h"

namespace suite {

class TcGTM : public TGTMFull {
 public:
  TcGTM();
  ~TcGTM() override;

  double& Alpha() { return FAlpha; }
  double Alpha() const { return FAlpha; }
  TMatrix& MatY() { return FMatY; }
  const TMatrix& MatY() const { return FMatY; }
  TVector& LLM() { return FLLM; }
  const TVector& LLM() const { return FLLM; }

  // The full set-up: TGTMFull's (geometry, R and, unless Restart, the
  // principal-axis weights), the work arrays, then MatY and the distances.
  void Init(int KSamples, int MTraits, double aSigma) override;
  // TGTMFull's Init, then MatY K x D, PrZ M, W_D M, RZ K x D, Dist2 N x K,
  // G K, PGP M x M, PGPL M x M, LLM N.
  void Init() override;
  // Mean over the instances of LLM, each instance's log-likelihood under the
  // equal-weight mixture of Gaussians of variance 1/Beta centred on MatY.
  double LogLikelyhood() override;
  // Responsibilities and projections of a scaled data set (from a projection
  // reader). Z, Dist2, R and LLM are dimensioned afresh only when NMax
  // differs from N. LLM is left to a later LogLikelyhood.
  void Project(const TMatrix& ZT, int NMax) override;
  using TGTMFull::Project;

  // MatY[k][d] := sum over m of W[d][m] x Phi[k][m].
  void UpdateMatY();
  // Dist2[n][k] := sum over d of (MatY[k][d] - Z[n][d])^2.
  void CompDist2();
  // Z[n][d] := ZT[n][d] for n = 1..N, d = 1..D.
  void LoadZ(const TMatrix& ZT);
  // Use of a loaded model for NMax instances: N := NMax, Init(), Z N x D.
  void Init(int NMax);
  // Training set-up: Init(KSamples, MTraits, aSigma), then Alpha := aAlpha
  // (-1 exactly stands for the default 1.0).
  void Init1(int KSamples, int MTraits, double aSigma, double aAlpha);
  // The next block of block training: N := NMax, Z, Dist2 and R sized to it,
  // the block loaded and its distances computed; W and Beta carry over.
  void InitB(const TMatrix& ZT, int NMax);
  // R[k][n] := the normalised responsibilities from Dist2 and Beta; weights
  // below exp(-103.2109) of the nearest node's are exactly 0.
  void Expectation();
  // G, PGP and its Cholesky factor, RZ, the weight solves, MatY, Dist2, Beta;
  // NIter + 1. A PGP that is not positive definite stops training: Failure
  // naming the iteration, with W, Beta and NIter left as they were.
  void Maximization();

 protected:
  // One instance's responsibilities from its squared distances d2[1..K]:
  // v[k] := exp(min - beta d2[k] / 2), zero where the exponent is below `cut`,
  // then normalised by their sum in node order (all zero for a zero sum).
  static void ResponsibilityColumn(const double* d2, int K, double beta, double cut, double* v);
  // One instance's log-likelihood: c0 - beta dmin / 2 + log of the sum of the
  // terms exp(-beta (d2[k] - dmin) / 2) above `cut`, in node order.
  static double InstanceLogLikelihood(const double* d2, int K, double beta, double c0, double cut);
  // The mean of LLM[lo..hi], the total taken in order. Values that are each
  // finite can still overflow their total; the mean of finite values is then
  // taken from them scaled down, so that it is finite too.
  static double MeanLogLikelihood(const TVector& LLM, int lo, int hi);

  // G[k] := sum over n of R[k][n].
  void ComputeG();
  // PGP := Phi^T diag(G) Phi + (Alpha / Beta) I and PGPL its Cholesky factor;
  // Failure naming the iteration when the factorisation fails.
  void FactorPGP();
  // W[d][1..M] := the solution of PGPL PGPL^T w = Phi^T RZ[.][d], each d.
  void SolveWeights();

  double FAlpha = 0.0;
  TMatrix FMatY;   // K x D images of the latent samples
  TMatrix FDist2;  // N x K squared distances
  TVector FPrZ;    // M, right-hand side of one weight solve
  TVector FW_D;    // M, solution of one weight solve
  TVector FLLM;    // N log-likelihoods
  TMatrix FPGP;    // M x M
  TMatrix FPGPL;   // M x M lower Cholesky factor of PGP
  TMatrix FRZ;     // K x D, R x Z
  TVector FG;      // K total responsibilities
};

}  // namespace suite
