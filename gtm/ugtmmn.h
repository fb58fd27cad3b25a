#pragma once
// The multinomial GTM for count-like sparse descriptors (model type
// "MULTINOMIAL"): each node is a distribution over the descriptors, the
// column WPhi[.][k] of W x Phi^T normalised to unit sum; an instance's
// responsibilities come from the log-probabilities of its counts, and the
// weights are refitted by a multiplicative update.
//
// Batch training:  TuGTMMN g; g.ReadMols(file, 0, -1); g.Init(K, M, sigma);
//                  g.Expectation(); then repeatedly g.Maximization();
//                  g.Expectation(); ll = g.LogLikelyhood();
// Block training:  a first read, g.Init(K, M, sigma, NB); then per block
//                  g.ResetZ(); g.ReadMols(reader, NB); g.RedimR(g.N(), g.K());
//                  g.Expectation(); and the same loop. D is fixed by the
//                  set-up: later blocks keep to its descriptors.
// Applying a loaded model (N, D, K, M, Sigma, W read, Restart set):
//                  g.ReadMols(file, ZT, NMax, 0, -1); g.Init(NMax);
//                  g.Project(ZT, NMax);
//
// Data: every value must be 0 or more (a count); another value fails with
// the instance and descriptor named. Entries at descriptor 0 take no part.
//
// Speed: the entries are grouped by instance for the expectation and the
// log-likelihood and by descriptor for the maximisation; each step runs in
// parallel over instances or descriptors, every sum in a fixed order, so
// the results are the same to the last bit for any number of threads.
#include "gtmsparse.h"

namespace suite {

// True when |A - B| < E.
bool Equal(double A, double B, double E);

class TuGTMMN : public TGTMSparse {
 public:
  TuGTMMN();
  ~TuGTMMN() override;

  double& Epsilon() { return FEpsilon; }
  double Epsilon() const { return FEpsilon; }
  int& NBlk() { return FNBlk; }
  int NBlk() const { return FNBlk; }
  TMatrix& WPhi() { return FWPhi; }
  const TMatrix& WPhi() const { return FWPhi; }

  // Width <= 0 (NaN does not count) takes the default MultinomialDefaultWidth
  // (sqrt(M - 1) / 2), announced on standard output as "Default RBF width
  // value: <width>"; then the sparse model's set-up with its banded weights.
  void Init(int KSamples, int MTraits, double aSigma) override;
  // The sparse model's Init (geometry, weights unless Restart, R), then Phi
  // normalised by rows (each node's basis values sum to 1), WPhi and LWPhi
  // D x K, Prior K.
  void Init() override;
  // Use of a loaded model for NMax instances: N := NMax, then Init().
  void Init(int NMax);
  // Block training set-up: NBlk := NB, then Init(KSamples, MTraits, aSigma).
  void Init(int KSamples, int MTraits, double aSigma, int NB);

  // Empties Z before the next block is read.
  void ResetZ();
  // R to NewK x NewN, for a block of another size.
  void RedimR(int NewN, int NewK);

  // WPhi := W x Phi^T normalised by columns, LWPhi := ln WPhi (0 where WPhi
  // is 0), then every instance's responsibilities: the softmax over the
  // nodes of sum over its entries of value x LWPhi[d][k]. An instance
  // without entries gets 1/K on every node.
  void Expectation();
  // The multiplicative update W[d][m] := W[d][m] x sum over the entries of
  // descriptor d of value x sum over k of R[k][n] Phi[k][m] / WPhi[d][k]
  // (nodes with WPhi[d][k] = 0 left out), normalised by columns; returns the
  // mean absolute weight change over D x M. Uses WPhi and R as the last
  // Expectation left them. NIter is not changed.
  double Maximization();
  // ln(sum over n and k of exp(A[n][k])) / (N x K), A[n][k] = sum over the
  // entries of instance n of value x LWPhi[d][k]; the largest exponent is
  // factored out first, so the figure stays finite on real count data.
  double LogLikelyhood() override;

  // Z := a copy of ZT, N := max(NMax, ZT's largest row), R to K x N, then
  // Expectation and the projections.
  void Project(const TSMatrix& ZT, int NMax) override;
  using TGTMSparse::Project;

 protected:
  double FEpsilon = 1e-16;
  TMatrix FWPhi;   // D x K node distributions
  TMatrix FLWPhi;  // D x K their logarithms
  TVector FPrior;  // K, uniform prior: kept for the model's shape, unused
  int FLMax = 0;
  int FKMax = 0;
  int FNBlk = 0;  // instances per block (0 in batch training)
};

}  // namespace suite
