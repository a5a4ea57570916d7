#pragma once
// Sine, cosine, arc tangent and whole powers that give the same bits on every
// IEEE-754 machine, whatever its libm or its FMA: the game's rules call these,
// never <cmath>'s, so that a demo replays to the same run anywhere.
//
// Built from double additions and multiplications only (the build turns
// contraction off), each result is correctly rounded to nearest: worked out to
// some 66 bits first and, where that cannot decide the rounding, again in
// double-double. So they agree with any correctly rounded libm, and with
// glibc's wherever glibc rounds correctly.
namespace ol {

// Radians. Correctly rounded for |x| below about 800,000 (a heading wound
// 45 million degrees); beyond that still the same everywhere, less accurate;
// NaN from 2^50 on, and for inf and NaN.
double Sin(double x);
double Cos(double x);
// Both at once, sharing the reduction: s = Sin(x), c = Cos(x).
void SinCos(double x, double& s, double& c);

// The angle of (x, y) in radians, in [-pi, pi], with the C library's signs of
// zero and results for zeros and infinities.
double Atan2(double y, double x);
// The float atan2 of float arguments, correctly rounded to float.
float Atan2f(float y, float x);

// base to the whole power n; n < 0 gives 1 / base^-n.
double PowInt(double base, int n);

}  // namespace ol
