/*
 * Adapts the core library's complex routines to the evaluator's Cx type: a value is converted to
 * ComplexNumber, handed to the core routine and converted back. The core routines deliver their
 * result through a reference, some of them over their own operand, so the wrappers work on a local
 * copy and return by value.
 */
#include "expr/expr_math.h"

#include <cmath>

#include "core/complex_math.h"
#include "core/guarded_math.h"
#include "core/number_text.h"

namespace qv {

namespace {
ComplexNumber ToCore(Cx a) { return {a.re, a.im}; }
Cx FromCore(ComplexNumber a) { return {a.re, a.im}; }
}  // namespace

double ExprSafeExp(double x) { return SafeExp(x); }
double ExprSafePow(double base, double exponent) { return SafePow(base, exponent); }
double ExprSafeLog(bool natural, double x) { return SafeLog(natural ? 1 : 0, x); }

Cx CxMultiply(Cx a, Cx b) {
  ComplexNumber r = ToCore(a);
  ComplexMultiply(r, ToCore(b));
  return FromCore(r);
}

Cx CxDivide(Cx a, Cx b) {
  ComplexNumber r = ToCore(a);
  ComplexDivide(r, ToCore(b));
  return FromCore(r);
}

double CxMagnitude(Cx a) { return ComplexMagnitude(ToCore(a)); }
double CxPhaseDegrees(Cx a) { return ComplexPhaseDegrees(ToCore(a)); }
double CxMagnitudeDb(Cx a) { return ComplexMagnitudeDb(ToCore(a)); }

Cx CxExp(Cx z) {
  ComplexNumber r;
  ComplexExp(r, ToCore(z));
  return FromCore(r);
}

Cx CxLog(Cx z) {
  ComplexNumber r = ToCore(z);
  ComplexLog(r);
  return FromCore(r);
}

Cx CxPowReal(Cx z, double x) {
  ComplexNumber r;
  ComplexPowReal(r, ToCore(z), x);
  return FromCore(r);
}

Cx CxSqrt(Cx z) {
  ComplexNumber r;
  ComplexSqrt(r, ToCore(z));
  return FromCore(r);
}

Cx CxElementary(int opcode, Cx z) {
  using Function = void (*)(ComplexNumber&);
  // Entry order is opcode order: 580 picks ComplexSin at index 0 and 603 picks ComplexAcsch at
  // index 23.
  static const Function kFunctions[] = {
      ComplexSin,  ComplexCos,  ComplexTan,   ComplexCot,   ComplexSec,   ComplexCsc,
      ComplexAsin, ComplexAcos, ComplexAtan,  ComplexAcot,  ComplexAsec,  ComplexAcsc,
      ComplexSinh, ComplexCosh, ComplexTanh,  ComplexCoth,  ComplexSech,  ComplexCsch,
      ComplexAsinh, ComplexAcosh, ComplexAtanh, ComplexAcoth, ComplexAsech, ComplexAcsch};
  // Other opcodes return z unchanged; the test must stay ahead of the lookup, which has no bounds
  // check.
  if (opcode < 580 || opcode > 603) return z;
  ComplexNumber r = ToCore(z);
  kFunctions[opcode - 580](r);
  return FromCore(r);
}

double ExprNextRandom() { return NextRandom(); }

}  // namespace qv
