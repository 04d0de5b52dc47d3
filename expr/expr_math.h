#pragma once
// The guarded real and complex arithmetic the evaluator needs, in one place, so that the
// evaluator's code reads the same whichever library computes it. These follow the
// program's guard rules (logarithm floors at 1e-50, 1e50 for a division by zero,
// exponents clamped to -350..350, real shortcuts for real arguments).
#include <cstdint>

namespace qv {

struct Cx {
  double re = 0;
  double im = 0;
};

double ExprSafeExp(double x);
double ExprSafePow(double base, double exponent);
double ExprSafeLog(bool natural, double x);

Cx CxMultiply(Cx a, Cx b);
Cx CxDivide(Cx a, Cx b);            // guarded: real 0 divisor gives re(a)*1e50
double CxMagnitude(Cx a);
double CxPhaseDegrees(Cx a);
double CxMagnitudeDb(Cx a);         // 20 log10 |a|, |a| floored at 1e-50
Cx CxExp(Cx z);
Cx CxLog(Cx z);                     // z = 0 gives (-1e50, 0)
Cx CxPowReal(Cx z, double x);
Cx CxSqrt(Cx z);
// The twelve trigonometric and hyperbolic functions and their inverses by evaluator
// opcode (580..603).
Cx CxElementary(int opcode, Cx z);

// The program's linear congruential random generator (seed shared with the number code).
double ExprNextRandom();

}  // namespace qv
