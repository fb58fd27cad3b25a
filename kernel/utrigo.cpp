/*
 * Trigonometric helpers and an overflow-safe hypotenuse; each sets the shared error code to FOk
 * before anything else, and FDomain or FSing when an argument is out of range.
 */
#include "utrigo.h"

#include <cmath>

#include "uminmax.h"
#include "utypes.h"

namespace suite {

double Pythag(double X, double Y) {
  SetErrCode(FOk);
  const double a = std::fabs(X), b = std::fabs(Y);
  // Dividing by the larger magnitude keeps r ≤ 1 so squaring cannot overflow, e.g. X = 3, Y = 4
  // gives r = 0.75 and 4·√1.5625 = 5.
  if (a > b) {
    const double r = b / a;
    return a * std::sqrt(1.0 + r * r);
  }
  // Both arguments are zero here, so 0 is returned instead of computing 0/0.
  if (b == 0) return 0.0;
  const double r = a / b;
  return b * std::sqrt(1.0 + r * r);
}

double FixAngle(double Theta) {
  SetErrCode(FOk);
  // A floating remainder instead of repeated subtraction: a huge angle would
  // otherwise take forever and an infinite one never ends.
  if (!std::isfinite(Theta)) return std::nan("");
  Extended t = Theta;
  if (t > Pi || t <= -Pi) {
    t = std::fmod(t, TwoPi);  // now in (-2pi, 2pi)
    // fmod keeps the sign, e.g. Theta = −4 stays −4, which is ≤ −π, so adding 2π gives about
    // 2.283.
    if (t > Pi) t -= TwoPi;
    if (t <= -Pi) t += TwoPi;
  }
  return static_cast<double>(t);
}

double Tan(double X) {
  SetErrCode(FOk);
  const double s = std::sin(X), c = std::cos(X);
  if (c == 0) {
    SetErrCode(FSing);
    // At a pole, the result is MaxNum with the sign of the sine.
    return Sgn(s) * MaxNum;
  }
  return s / c;
}

double ArcSin(double X) {
  SetErrCode(FOk);
  if (X < -1 || X > 1) return DefaultVal(FDomain, 0.0);
  // ±1 are answered directly because the atan formula below would divide by zero.
  if (X == 1) return static_cast<double>(PiDiv2);
  if (X == -1) return static_cast<double>(-PiDiv2);
  return std::atan(X / std::sqrt(1 - X * X));
}

double ArcCos(double X) {
  SetErrCode(FOk);
  if (X < -1 || X > 1) return DefaultVal(FDomain, 0.0);
  if (X == 1) return 0.0;
  if (X == -1) return static_cast<double>(Pi);
  return static_cast<double>(PiDiv2 - static_cast<Extended>(std::atan(X / std::sqrt(1 - X * X))));
}

double ArcTan2(double Y, double X) {
  SetErrCode(FOk);
  if (X == 0) {
    if (Y == 0) return 0.0;
    return Y > 0 ? static_cast<double>(PiDiv2) : static_cast<double>(-PiDiv2);
  }
  const double t = std::atan(Y / X);
  // atan covers only (−π/2, π/2), so left-half-plane points get ±π, e.g. Y = 0, X < 0 gives π.
  if (X < 0) return Y >= 0 ? t + static_cast<double>(Pi) : t - static_cast<double>(Pi);
  return t;
}

}  // namespace suite
