#pragma once
// The root of every GTM model: the latent geometry shared by all variants
// (K latent samples, the nodes of the map, and M traits, the centres of the
// radial basis functions, both in the square [-1, 1] x [-1, 1]), the basis
// matrix carrying the traits' functions to the nodes, the weights mapping the
// basis into data space, the responsibilities of the nodes for the instances
// and the projections of the instances onto the map.
//
// Sizes: N instances, D descriptors, K latent samples, M traits. Matrices are
// 1-based; row 0 and column 0 exist and are unused, except column 0 of the
// weights, which the model file stores and no computation reads.
//
// Class tree: TGTMBase -> TGTMFull (dense data) -> TcGTM (classic trainer)
// -> TiGTM (incremental); TGTMBase -> TGTMSparse -> TuGTMMN (multinomial).
//
// Every field F<name> is exposed as a read-write property <name>(): the
// const form reads, the other returns a reference to assign through
// (`gtm.N() = 10; gtm.Restart() = true;`). The matrices are handles: a caller
// that keeps `MatX()` shares the model's cells.
//
// Set-up errors that end the program are thrown as FatalSetupError (exit
// status 1); the program's top level shows the message and exits.
#include "utypes.h"

namespace suite {

// A quasi-random lattice of NumM points filling [-1, 1]^2 (rows 1..NumM, two
// columns): the first coordinate steps regularly from -1 to 1, the second
// follows the golden-ratio sequence stretched onto [-1, 1]. One point gives
// (0, 0). NumM below 1 is refused (SetupRefused): there is no point to
// place.
TMatrix CreateMMatrix(int NumM);

class TGTMBase {
 public:
  TGTMBase();
  virtual ~TGTMBase();
  TGTMBase(const TGTMBase&) = delete;
  TGTMBase& operator=(const TGTMBase&) = delete;

  // ---- properties -----------------------------------------------------------
  TMatrix& MatM() { return FMatM; }
  const TMatrix& MatM() const { return FMatM; }
  TMatrix& MatX() { return FMatX; }
  const TMatrix& MatX() const { return FMatX; }
  TMatrix& Phi() { return FPhi; }
  const TMatrix& Phi() const { return FPhi; }
  int& N() { return FN; }
  int N() const { return FN; }
  int& D() { return FD; }
  int D() const { return FD; }
  int& K() { return FK; }
  int K() const { return FK; }
  int& M() { return FM; }
  int M() const { return FM; }
  int& NIter() { return FNIter; }
  int NIter() const { return FNIter; }
  double& Sigma() { return FSigma; }
  double Sigma() const { return FSigma; }
  TMatrix& W() { return FW; }
  const TMatrix& W() const { return FW; }
  TMatrix& R() { return FR; }
  const TMatrix& R() const { return FR; }
  TMatrix& MatPrj() { return FMatPrj; }
  const TMatrix& MatPrj() const { return FMatPrj; }
  bool& Restart() { return FRestart; }
  bool Restart() const { return FRestart; }

  // ---- virtual operations ---------------------------------------------------
  // K := KSamples, M := MTraits; Sigma := aSigma when aSigma > 0 or NaN, else
  // the default 5.64 / sqrt(K); then the virtual Init().
  virtual void Init(int KSamples, int MTraits, double aSigma);
  // Builds the latent geometry and the basis matrix and dimensions W to D x M
  // keeping existing cells (unless Restart, when W is left as it is if it
  // already has that shape). K or M below 1 is refused (SetupRefused), above
  // 32767 it ends the program (FatalSetupError), each naming the value.
  // Overrides call it first.
  virtual void Init();
  // Mean log-likelihood per instance; only the classic trainer supplies it.
  // Here it throws Failure ("abstract method called").
  virtual double LogLikelyhood();
  // MatPrj := the responsibility-weighted mean node position of each instance.
  virtual void Project();

  // ---- dimensioning ---------------------------------------------------------
  void DimR(int Ub1, int Ub2);
  void DimW(int Ub1, int Ub2);
  void DimMatM(int Ub1);
  void DimMatX(int Ub1);
  // From the model's own sizes, after testing them for nonzero (a negative
  // count passes); an unset size is a FatalSetupError with the message of
  // the operation.
  void DimR();
  void DimW();
  void DimMatM();
  void DimMatX();

 protected:
  TMatrix FMatM;   // M x 2 traits
  TMatrix FMatX;   // K x 2 latent samples
  TMatrix FPhi;    // K x M basis values
  int FN = 0;      // instances
  int FD = 0;      // descriptors
  int FK = 0;      // latent samples
  int FM = 0;      // traits
  int FNIter = 0;  // maximisation steps performed
  double FSigma = 1.0;
  TMatrix FW;       // D x M weights, columns 0..M
  TMatrix FR;       // K x N responsibilities
  TMatrix FMatPrj;  // N x 2 projections
  bool FRestart = false;
};

}  // namespace suite
