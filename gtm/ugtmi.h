#pragma once
// The incremental variant of the classic GTM: after one full EM step on the
// whole training set, the data are revisited in increments of at most NBlk
// consecutive instances. Each increment's responsibilities are recomputed and
// the sufficient statistics G (node totals), RZ (R x Z) and the total of
// R x Dist2 are updated by taking out the increment's previous contribution
// and adding the new one; the weights are then solved again from them. The
// model files carry the classic type "BISHOP".
//
// Two approximations belong to the design: only the increment's distances
// are recomputed after a weight update (the other instances keep the
// distances of their own last visit), and the total of R x Dist2 is carried
// as N x D / Beta rather than summed again.
//
// Run:  TiGTM g; g.ISTD() = mode; g.ReadMols(file, 0, -1);
//       g.Init1(K, M, NBlk, sigma, alpha);
//       g.Expectation(); ll = g.LogLikelyhood(); g.LL() = g.N() * ll; g.Maximization();
//       then per pass, for each increment [IIMin, IIMax] in order:
//       g.Expectation(IIMin, IIMax); g.Maximization(IIMin, IIMax);
//       ll = g.LogLikelyhood(IIMin, IIMax);
// Each increment's Expectation must come before its Maximization, which uses
// the responsibilities and distances the increment had before (RO, Dist2O).
//
// The increment bounds must satisfy 1 <= IIMin <= IIMax <= N and span at most
// NBlk instances; other bounds fail (Failure) before anything is changed.
#include "cgtm.h"

namespace suite {

class TiGTM : public TcGTM {
 public:
  TiGTM();
  ~TiGTM() override;

  int& NBlk() { return FNBlk; }
  int NBlk() const { return FNBlk; }
  double& LL() { return FLL; }
  double LL() const { return FLL; }

  using TcGTM::Init;
  using TcGTM::Init1;
  // NBlk := NB, the classic training set-up, then RO K x NBlk and Dist2O
  // NBlk x K.
  void Init1(int KSamples, int MTraits, int NB, double aSigma, double aAlpha);
  // NBlk := NB, the classic Init(), then the two buffers.
  void Init(int NB);
  // NBlk := NB, the classic Init(KSamples, MTraits, aSigma), then the buffers.
  void Init(int KSamples, int MTraits, int NB, double aSigma);

  using TcGTM::CompDist2;
  using TcGTM::Expectation;
  using TcGTM::LogLikelyhood;
  using TcGTM::Maximization;
  // Saves the increment's distances in Dist2O, then computes them afresh
  // from MatY.
  void CompDist2(int IIMin, int IIMax);
  // Saves the increment's responsibilities in RO, then recomputes them as
  // the classic step does, except that weights below exp(-36.84136) of the
  // nearest node's become 0; each column is normalised on its own.
  void Expectation(int IIMin, int IIMax);
  // G and RZ updated by the increment's change of responsibilities, PGP and
  // its factor, the weight solves, MatY, the increment's distances, then
  // Beta from the carried total; NIter + 1.
  void Maximization(int IIMin, int IIMax);
  // The classic per-instance log-likelihoods of the increment, stored in
  // LLM; returns their mean.
  double LogLikelyhood(int IIMin, int IIMax);

 protected:
  TMatrix FRO;      // K x NBlk, columns from 0
  TMatrix FDist2O;  // NBlk x K, rows from 0
  double FBetaO = 0.0;
  double FLL = 0.0;
  int FInMin = 0;
  int FInMax = 0;
  int FNBlk = 0;  // increment size

 private:
  void CheckIncrement(int IIMin, int IIMax, const char* operation) const;
  void DimIncrementBuffers();
};

}  // namespace suite
