#include "ueigsym.h"

#include "uminmax.h"
#include "usvd.h"

namespace suite {

void EigenSym(const TMatrix& A, int Lb, int Ub, const TVector& Lambda, const TMatrix& V) {
  SV_Decomp(A, Lb, Ub, Ub, Lambda, V);
  if (MathErr() != MatOk) return;

  // Selection sort, descending; a tie keeps the earlier index.
  for (int i = Lb; i < Ub; ++i) {
    int k = i;
    double R = Lambda[i];
    for (int j = i + 1; j <= Ub; ++j)
      if (Lambda[j] > R) {
        R = Lambda[j];
        k = j;
      }
    FSwap(Lambda[i], Lambda[k]);
    for (int j = Lb; j <= Ub; ++j) FSwap(V[j][i], V[j][k]);
  }

  // A first element that is negative turns the column round.
  for (int j = Lb; j <= Ub; ++j)
    if (V[Lb][j] < 0.0)
      for (int i = Lb; i <= Ub; ++i) V[i][j] = -V[i][j];
}

}  // namespace suite
