#pragma once
// Minimum, maximum, sign and exchange of reals and integers. The NaN results
// follow from the comparisons as written and callers rely on them.
#include <cstdint>

namespace suite {

inline double FMin(double X, double Y) { return X <= Y ? X : Y; }
inline double FMax(double X, double Y) { return X >= Y ? X : Y; }
inline int32_t IMin(int32_t X, int32_t Y) { return X <= Y ? X : Y; }
inline int32_t IMax(int32_t X, int32_t Y) { return X >= Y ? X : Y; }
inline int32_t Sgn(double X) { return X >= 0 ? 1 : -1; }
inline int32_t Sgn0(double X) { return X > 0 ? 1 : (X == 0 ? 0 : -1); }
inline double DSgn(double A, double B) {
  const double a = A < 0 ? -A : (A == 0 ? 0.0 : A);
  return B < 0 ? -a : a;
}
inline void FSwap(double& X, double& Y) {
  const double t = X;
  X = Y;
  Y = t;
}
inline void ISwap(int32_t& X, int32_t& Y) {
  const int32_t t = X;
  X = Y;
  Y = t;
}

}  // namespace suite
