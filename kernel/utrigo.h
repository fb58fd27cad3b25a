#pragma once
// Overflow-safe hypotenuse and trigonometric routines that report domain
// errors through the math error code instead of failing. Each call first sets
// the code to 0.
namespace suite {

double Pythag(double X, double Y);
double FixAngle(double Theta);
double Tan(double X);
double ArcSin(double X);
double ArcCos(double X);
double ArcTan2(double Y, double X);

}  // namespace suite
