#pragma once
// Network parameter matrices: the N x N complex matrices that describe an N-port at one
// frequency, and the conversions between their kinds for the Touchstone translator:
// scattering (S), admittance (Y), impedance (Z) for any N, and for two-ports hybrid (H),
// inverse hybrid (G), chain (A) and the reverse chain kind T. R is the file's real
// reference impedance. Matrices are stored row by row: element (i, j) at i N + j; for
// two-ports a11, a12, a21, a22 and D = a11 a22 - a12 a21.
//
// Every conversion returns a MessageId: 0 with the destination written (frequency and
// elements, which the caller allocated), 15051 "Matrix is singular." when the source has
// no matrix of the target kind (the destination is left untouched), or 15002 when
// intermediate matrices could not be allocated. Nothing is reported; the translator
// reports once for the file.
#include "core/complex_math.h"
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgMatrixSingular = 15051;  // "%EMatrix is singular."

struct NetworkMatrix {
  double frequency = 0;
  ComplexNumber* elements = nullptr;  // N x N, owned by the caller
};

// The converter's view of a Touchstone file.
struct TouchstoneContext {
  int portCount = 2;                 // N
  double referenceImpedance = 50;    // R
  int pointCount = 0;
  char sourceKind = 'S';             // 'S', 'Y', 'Z', 'H', 'G', 'A' or 'T'
};

// Matrix helpers. A has `rows` rows and n columns; the identity is added on the diagonal.
// Outputs must not overlap inputs unless stated.
void MatrixPlusIdentity(const ComplexNumber* a, int rows, int n, ComplexNumber* out);
void MatrixPlusScaledIdentity(const ComplexNumber* a, int rows, int n, ComplexNumber* out,
                              double x);
void ScaledIdentityMinusMatrix(const ComplexNumber* a, int rows, int n, ComplexNumber* out,
                               double x);
void IdentityMinusMatrix(const ComplexNumber* a, int rows, int n, ComplexNumber* out);
void DivideByReference(const TouchstoneContext& context, ComplexNumber* m);    // N x N / R
void MultiplyByReference(const TouchstoneContext& context, ComplexNumber* m);  // N x N * R
ComplexNumber TwoPortDeterminant(const ComplexNumber* m);
ComplexNumber TwoPortNegDeterminant(const ComplexNumber* m);

// "*" product, "+" sum, "-" difference, "/" quotient (unguarded), "i" the reciprocal of
// a; any other operator leaves out unchanged.
void ComplexBinaryOp(const ComplexNumber& a, const ComplexNumber& b, ComplexNumber& out,
                     char op);

// C = A B with A rows x inner and B inner x columns; C must not overlap A or B.
void ComplexMatrixMultiply(int rows, const ComplexNumber* a, const ComplexNumber* b,
                           int inner, int columns, ComplexNumber* c);

// Gauss-Jordan inversion with full pivoting of an n x n real matrix into work. Returns 0,
// 15051 for a singular matrix (no pivot above rounding level) or 15055 after reporting
// 15002 when the scratch arrays could not be allocated.
MessageId InvertRealMatrix(int n, double* work, const double* input);

// The inverse of an n x n complex matrix into out (which may be a); results as above.
MessageId InvertComplexMatrix(int n, const ComplexNumber* a, ComplexNumber* out);

// The basic conversions.
MessageId ConvertSToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertSToZ(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertYToS(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertZToS(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
// The inverse matrix: Y from Z, Z from Y, G from H, H from G.
MessageId InvertNetworkMatrix(const TouchstoneContext& c, NetworkMatrix& dst,
                              const NetworkMatrix& src);
// [1/a11, -a12/a11; a21/a11, D/a11] (1/a11 for a one-port): Y from H, H from Y, Z from
// G, G from Z.
MessageId TwoPortHybridTransform(const TouchstoneContext& c, NetworkMatrix& dst,
                                 const NetworkMatrix& src);
// [a22/a12, -D/a12; -1/a12, a11/a12]: Y from A.
MessageId TwoPortChainToY(const TouchstoneContext& c, NetworkMatrix& dst,
                          const NetworkMatrix& src);
// [a11/a12, -1/a12; -D/a12, a22/a12]: Y from T.
MessageId TwoPortTToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);

// Compositions of the above (H, G, A and T hold for two-ports only; the hybrid transform
// also takes one-ports).
MessageId ConvertSToG(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertSToH(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertYToZ(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertYToG(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertYToH(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertZToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertZToG(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertZToH(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertHToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertHToS(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertHToZ(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertHToG(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertGToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertGToS(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertGToZ(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertGToH(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertAToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertAToS(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertAToZ(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertAToG(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertAToH(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertTToY(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertTToS(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertTToZ(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertTToG(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);
MessageId ConvertTToH(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src);

}  // namespace qv
