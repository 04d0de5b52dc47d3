#pragma once
// Complex arithmetic and the elementary complex functions of the expression language.
// All of them share the guards of the real functions (core/guarded_math.h): squared
// magnitudes used as divisors are floored, magnitudes under a logarithm are floored at
// 1e-50 and exponents are clamped to -350..350, so results stay finite. A value whose
// imaginary part is exactly 0 is real, and most operations then take a real formula
// that leaves the imaginary part 0 and avoids complex rounding.

namespace qv {

struct ComplexNumber {
  double re = 0;
  double im = 0;
};
static_assert(sizeof(ComplexNumber) == 16);

inline bool IsReal(const ComplexNumber& z) { return z.im == 0; }

// Arithmetic; "in place" operations overwrite their first operand. Destinations may be
// the same object as an operand.
void ComplexAdd(ComplexNumber& a, const ComplexNumber& b);
void ComplexSubtract(ComplexNumber& a, const ComplexNumber& b);
void ComplexMultiply(ComplexNumber& a, const ComplexNumber& b);
void ComplexScale(ComplexNumber& a, double r);
// a / r; r must not be 0 (callers divide by counts and scale factors only).
void ComplexDivideByReal(ComplexNumber& dst, const ComplexNumber& a, double r);
void ComplexDivideByRealInPlace(ComplexNumber& a, double r);
// Guarded a / b: a zero divisor gives re(a) * 1e50 for real operands, and a divisor
// squared magnitude of 1e-50 for complex ones.
void ComplexDivide(ComplexNumber& a, const ComplexNumber& b);
void ComplexDivideInto(ComplexNumber& dst, const ComplexNumber& a, const ComplexNumber& b);
// dst = r / b, guarded; a real zero b gives 1e50.
void ComplexRealDivide(ComplexNumber& dst, const ComplexNumber& b, double r);

double ComplexMagnitude(const ComplexNumber& a);
double ComplexPhaseDegrees(const ComplexNumber& a);     // 0 for 0
double ComplexMagnitudeDb(const ComplexNumber& a);      // at least -1000 dB

// Smith chart conversions with normalised impedances.
void ReflectionToImpedance(ComplexNumber& dst, const ComplexNumber& g);  // (1+g)/(1-g)
void ImpedanceToReflection(ComplexNumber& dst, const ComplexNumber& z);  // (z-1)/(z+1)

// Elementary functions, in place unless a destination is named.
void ComplexExp(ComplexNumber& dst, const ComplexNumber& z);
void ComplexLog(ComplexNumber& z);       // 0 gives (-1e50, 0)
void ComplexLogClean(ComplexNumber& z);  // floored logarithm, parts below 1e-10 made 0
void ComplexPowReal(ComplexNumber& dst, const ComplexNumber& z, double x);
void ComplexSqrt(ComplexNumber& dst, const ComplexNumber& z);
void ComplexSqrtClean(ComplexNumber& z);

void ComplexSin(ComplexNumber& z);
void ComplexCos(ComplexNumber& z);
void ComplexTan(ComplexNumber& z);
void ComplexCot(ComplexNumber& z);
void ComplexSec(ComplexNumber& z);
void ComplexCsc(ComplexNumber& z);
void ComplexSinh(ComplexNumber& z);
void ComplexCosh(ComplexNumber& z);
void ComplexTanh(ComplexNumber& z);
void ComplexCoth(ComplexNumber& z);
void ComplexSech(ComplexNumber& z);
void ComplexCsch(ComplexNumber& z);

void ComplexAtan(ComplexNumber& z);
void ComplexAtanh(ComplexNumber& z);
void ComplexAcot(ComplexNumber& z);
void ComplexAcoth(ComplexNumber& z);
void ComplexAsin(ComplexNumber& z);
void ComplexAcos(ComplexNumber& z);
void ComplexAsinh(ComplexNumber& z);
void ComplexAcosh(ComplexNumber& z);
void ComplexAsec(ComplexNumber& z);
void ComplexAcsc(ComplexNumber& z);
void ComplexAsech(ComplexNumber& z);
void ComplexAcsch(ComplexNumber& z);

}  // namespace qv
