/*
 * Converts the N x N matrix of an N-port at one frequency from one parameter kind to another. Each
 * public conversion hands Convert a short list of steps, which run on scratch matrices until the
 * last one succeeds. Steps between S, Y and Z form sums with the identity and one inverse, which
 * goes through a real matrix of twice the size; the H, G, A and T steps use closed two-port
 * formulas. Failures travel up as message ids, and the first one ends the chain.
 */
#include "core/network_params.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "core/last_error.h"
#include "core/report_message.h"

namespace qv {
namespace {

using Matrix = std::vector<ComplexNumber>;

// A pivot no larger than this many rounding units of the matrix's largest element is
// taken as zero: the matrix is singular and has no inverse.
double SingularLimit(double largest, int n) { return largest * 4 * n * DBL_EPSILON; }

// Gives 0 for an all-zero matrix, so the limit derived from it is 0 as well and a zero pivot still
// meets it.
double LargestMagnitude(const ComplexNumber* m, std::size_t count) {
  double largest = 0;
  for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, ComplexMagnitude(m[i]));
  return largest;
}

// Both factors are widened before the product, so a large n does not overflow int.
std::size_t Count(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// The divisor is not checked here; the two-port steps test their pivot before they divide by it.
ComplexNumber Quotient(const ComplexNumber& a, const ComplexNumber& b) {
  ComplexNumber q;
  ComplexBinaryOp(a, b, q, '/');
  return q;
}

ComplexNumber Negated(const ComplexNumber& a) { return {-a.re, -a.im}; }

// One conversion step from `in` (N x N) into `out` (sized N x N by the caller).
using Step = MessageId (*)(const TouchstoneContext&, const ComplexNumber*, Matrix&);

// One step serves both directions of a pair: Y and Z are inverses of each other, and so are H and
// G.
MessageId StepInverse(const TouchstoneContext& c, const ComplexNumber* in, Matrix& out) {
  return InvertComplexMatrix(c.portCount, in, out.data());
}

// out = A B^-1 for the S, Y and Z conversions.
MessageId TimesInverse(int n, const Matrix& a, const Matrix& b, Matrix& out) {
  // An allocation failure here, as in the steps that call this, is thrown through to the handler
  // in Convert.
  Matrix inverse(Count(n));
  MessageId id = InvertComplexMatrix(n, b.data(), inverse.data());
  if (id != kMsgOk) return id;
  ComplexMatrixMultiply(n, a.data(), inverse.data(), n, n, out.data());
  return kMsgOk;
}

// Y = (I - S)(I + S)^-1 / R. One port with S = 0.5 and R = 50: 0.5 / 1.5 / 50 = 1/150.
MessageId StepSToY(const TouchstoneContext& c, const ComplexNumber* s, Matrix& y) {
  int n = c.portCount;
  Matrix minus(Count(n)), plus(Count(n));
  IdentityMinusMatrix(s, n, n, minus.data());
  MatrixPlusIdentity(s, n, n, plus.data());
  MessageId id = TimesInverse(n, minus, plus, y);
  if (id == kMsgOk) DivideByReference(c, y.data());
  return id;
}

// Z = R (I + S)(I - S)^-1, the factors of StepSToY exchanged. S = 0.5 and R = 50 give 1.5 / 0.5 *
// 50 = 150. S = 1, an open port, makes I - S zero and ends as singular.
MessageId StepSToZ(const TouchstoneContext& c, const ComplexNumber* s, Matrix& z) {
  int n = c.portCount;
  Matrix minus(Count(n)), plus(Count(n));
  IdentityMinusMatrix(s, n, n, minus.data());
  MatrixPlusIdentity(s, n, n, plus.data());
  MessageId id = TimesInverse(n, plus, minus, z);
  if (id == kMsgOk) MultiplyByReference(c, z.data());
  return id;
}

// S = (g I - Y)(g I + Y)^-1 with g = 1/R, which puts the reference on the diagonal instead of
// scaling all of Y. Y = 1/150 and g = 0.02 give back 0.5.
MessageId StepYToS(const TouchstoneContext& c, const ComplexNumber* y, Matrix& s) {
  int n = c.portCount;
  double g = 1 / c.referenceImpedance;
  Matrix minus(Count(n)), plus(Count(n));
  ScaledIdentityMinusMatrix(y, n, n, minus.data(), g);
  MatrixPlusScaledIdentity(y, n, n, plus.data(), g);
  return TimesInverse(n, minus, plus, s);
}

MessageId StepZToS(const TouchstoneContext& c, const ComplexNumber* z, Matrix& s) {
  // (Z + R I)^-1 (Z - R I); the two factors commute.
  int n = c.portCount;
  // The sign of r alone tells the two matrices apart: Z = 150 and R = 50 give 100 / 200 = 0.5.
  double r = c.referenceImpedance;
  Matrix minus(Count(n)), plus(Count(n));
  MatrixPlusScaledIdentity(z, n, n, minus.data(), -r);
  MatrixPlusScaledIdentity(z, n, n, plus.data(), r);
  return TimesInverse(n, minus, plus, s);
}

// The stored text is what kMsgLastError shows, so it must be set before that id is returned.
MessageId NeedTwoPort(const TouchstoneContext& c, bool onePortAllowed) {
  if (c.portCount == 2 || (onePortAllowed && c.portCount == 1)) return kMsgOk;
  SetLastErrorText("H, G, A and T parameters describe two-ports only.");
  return kMsgLastError;
}

// A two-port division by m[at]; a pivot at rounding level means no such matrix.
bool PivotIsZero(const ComplexNumber* m, int at) {
  return ComplexMagnitude(m[at]) <= SingularLimit(LargestMagnitude(m, 4), 2);
}

// Applying this transform twice gives the source back, which is why the same step leads from Y to
// H and from H to Y. It reads a[0] after writing out[0], so out must not be a; Convert passes
// separate buffers.
MessageId StepHybrid(const TouchstoneContext& c, const ComplexNumber* a, Matrix& out) {
  if (MessageId id = NeedTwoPort(c, true); id != kMsgOk) return id;
  if (c.portCount == 1) {
    // PivotIsZero reads four elements, and a one-port has just one, so the test here is for exact
    // zero.
    if (ComplexMagnitude(a[0]) == 0) return kMsgMatrixSingular;
    out[0] = Quotient({1, 0}, a[0]);
    return kMsgOk;
  }
  if (PivotIsZero(a, 0)) return kMsgMatrixSingular;
  out[0] = Quotient({1, 0}, a[0]);
  out[1] = Negated(Quotient(a[1], a[0]));
  out[2] = Quotient(a[2], a[0]);
  out[3] = Quotient(TwoPortDeterminant(a), a[0]);
  return kMsgOk;
}

// The pivot is a12. A series impedance of 100, [1, 100; 0, 1], has D = 1 and gives [0.01, -0.01;
// -0.01, 0.01]; with a12 = 0 there is no Y matrix.
MessageId StepChainToY(const TouchstoneContext& c, const ComplexNumber* a, Matrix& y) {
  if (MessageId id = NeedTwoPort(c, false); id != kMsgOk) return id;
  if (PivotIsZero(a, 1)) return kMsgMatrixSingular;
  y[0] = Quotient(a[3], a[1]);
  y[1] = Quotient(TwoPortNegDeterminant(a), a[1]);
  y[2] = Negated(Quotient({1, 0}, a[1]));
  y[3] = Quotient(a[0], a[1]);
  return kMsgOk;
}

// Same formulas as StepChainToY with the two ports exchanged: y11 trades places with y22, and y12
// with y21.
MessageId StepTToY(const TouchstoneContext& c, const ComplexNumber* t, Matrix& y) {
  if (MessageId id = NeedTwoPort(c, false); id != kMsgOk) return id;
  if (PivotIsZero(t, 1)) return kMsgMatrixSingular;
  y[0] = Quotient(t[0], t[1]);
  y[1] = Negated(Quotient({1, 0}, t[1]));
  y[2] = Quotient(TwoPortNegDeterminant(t), t[1]);
  y[3] = Quotient(t[3], t[1]);
  return kMsgOk;
}

// Applies the steps in order; the destination is written only when all succeed, so it
// may be the source.
MessageId Convert(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src,
                  std::initializer_list<Step> steps) {
  // Must come before Count, whose unsigned cast would turn a negative port count into a plausible
  // size: -2 would give 4.
  if (c.portCount < 1) return kMsgMatrixSingular;
  try {
    std::size_t count = Count(c.portCount);
    // From here on src is not read for its elements, only for its frequency.
    Matrix current(src.elements, src.elements + count);
    Matrix next(count);
    for (Step step : steps) {
      MessageId id = step(c, current.data(), next);
      if (id != kMsgOk) return id;
      // The result becomes the next step's input. The old input stays behind in next as stale
      // data, so a step has to write every element of its output.
      current.swap(next);
    }
    for (std::size_t i = 0; i < count; ++i) dst.elements[i] = current[i];
    dst.frequency = src.frequency;
    return kMsgOk;
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
}

}  // namespace

void MatrixPlusIdentity(const ComplexNumber* a, int rows, int n, ComplexNumber* out) {
  MatrixPlusScaledIdentity(a, rows, n, out, 1);
}

void MatrixPlusScaledIdentity(const ComplexNumber* a, int rows, int n, ComplexNumber* out,
                              double x) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < n; ++j) {
      out[i * n + j] = a[i * n + j];
      if (i == j) out[i * n + j].re += x;
    }
  }
}

// Computes x I - A, not A - x I: each element is negated first, then x is added on the diagonal.
void ScaledIdentityMinusMatrix(const ComplexNumber* a, int rows, int n, ComplexNumber* out,
                               double x) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < n; ++j) {
      out[i * n + j] = Negated(a[i * n + j]);
      if (i == j) out[i * n + j].re += x;
    }
  }
}

void IdentityMinusMatrix(const ComplexNumber* a, int rows, int n, ComplexNumber* out) {
  ScaledIdentityMinusMatrix(a, rows, n, out, 1);
}

void DivideByReference(const TouchstoneContext& context, ComplexNumber* m) {
  std::size_t count = Count(context.portCount);
  for (std::size_t i = 0; i < count; ++i) {
    ComplexDivideByRealInPlace(m[i], context.referenceImpedance);
  }
}

void MultiplyByReference(const TouchstoneContext& context, ComplexNumber* m) {
  std::size_t count = Count(context.portCount);
  for (std::size_t i = 0; i < count; ++i) ComplexScale(m[i], context.referenceImpedance);
}

// Works on copies because the complex helpers leave their result in the first argument.
ComplexNumber TwoPortDeterminant(const ComplexNumber* m) {
  ComplexNumber d = m[0], cross = m[1];
  ComplexMultiply(d, m[3]);
  ComplexMultiply(cross, m[2]);
  ComplexSubtract(d, cross);
  return d;
}

ComplexNumber TwoPortNegDeterminant(const ComplexNumber* m) {
  return Negated(TwoPortDeterminant(m));
}

// Both parts are computed from a and b before out is assigned, so out may be either operand. The
// 'i' operator ignores b.
void ComplexBinaryOp(const ComplexNumber& a, const ComplexNumber& b, ComplexNumber& out,
                     char op) {
  switch (op) {
    case '*':
      out = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
      break;
    case '+':
      out = {a.re + b.re, a.im + b.im};
      break;
    case '-':
      out = {a.re - b.re, a.im - b.im};
      break;
    case '/': {
      // Multiplies by the conjugate of b over its squared magnitude: (1 + 2i) / (3 + 4i) has d =
      // 25 and gives 0.44 + 0.08i.
      double d = b.re * b.re + b.im * b.im;
      out = {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
      break;
    }
    case 'i': {
      double d = a.re * a.re + a.im * a.im;
      out = {a.re / d, -a.im / d};
      break;
    }
    default:
      break;
  }
}

// All three matrices are stored by rows, so the stride of a is inner and that of b and c is
// columns. An inner size of 0 yields zeros.
void ComplexMatrixMultiply(int rows, const ComplexNumber* a, const ComplexNumber* b, int inner,
                           int columns, ComplexNumber* c) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      ComplexNumber sum{0, 0};
      for (int k = 0; k < inner; ++k) {
        ComplexNumber product;
        ComplexBinaryOp(a[i * inner + k], b[k * columns + j], product, '*');
        ComplexAdd(sum, product);
      }
      c[i * columns + j] = sum;
    }
  }
}

// Reduces a copy of input within work, without a second matrix for the identity. For [0, 2; 4, 0]
// the pivot 4 swaps the rows to [4, 0; 0, 2], the reduction gives [0.25, 0; 0, 0.5], and swapping
// the columns back gives the inverse [0, 0.25; 0.5, 0]. After a singular result work holds a
// partly reduced matrix.
MessageId InvertRealMatrix(int n, double* work, const double* input) {
  if (n <= 0) return kMsgOk;
  std::vector<std::pair<int, int>> pivots;
  std::vector<char> used;
  try {
    pivots.resize(static_cast<std::size_t>(n));
    used.assign(static_cast<std::size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    // Already shown to the user here, so the returned id is one that is never displayed; returning
    // 15002 would show it twice.
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  const std::size_t size = static_cast<std::size_t>(n);
  auto at = [&](int row, int column) -> double& { return work[row * size + column]; };
  double largest = 0;
  for (std::size_t i = 0; i < size * size; ++i) {
    work[i] = input[i];
    largest = std::max(largest, std::fabs(input[i]));
  }
  // Fixed from the input before any reduction, so growing or shrinking elements do not move it.
  // With n = 4 and a largest element of 1 it is about 3.6e-15.
  const double limit = SingularLimit(largest, n);

  for (int step = 0; step < n; ++step) {
    // The largest element in the rows and columns not yet pivoted; the first one found
    // in row order wins ties.
    double best = -1;
    // The row stays -1 when no remaining element compares greater than -1, as with NaN, and the
    // matrix then counts as singular.
    int pivotRow = -1, pivotColumn = -1;
    for (int row = 0; row < n; ++row) {
      if (used[row]) continue;
      for (int column = 0; column < n; ++column) {
        if (used[column]) continue;
        if (std::fabs(at(row, column)) > best) {
          best = std::fabs(at(row, column));
          pivotRow = row;
          pivotColumn = column;
        }
      }
    }
    if (pivotRow < 0 || best <= limit) return kMsgMatrixSingular;
    // One flag covers both the row and the column, because the swap below brings the pivot onto
    // the diagonal at index pivotColumn.
    used[pivotColumn] = 1;
    pivots[step] = {pivotRow, pivotColumn};
    if (pivotRow != pivotColumn) {
      for (int column = 0; column < n; ++column) std::swap(at(pivotRow, column), at(pivotColumn, column));
    }
    const int p = pivotColumn;
    double inverse = 1 / at(p, p);
    // The pivot's cell takes the identity's 1 before the row is scaled, so it ends up holding the
    // reciprocal. The reciprocal has to be taken first.
    at(p, p) = 1;
    for (int column = 0; column < n; ++column) at(p, column) *= inverse;
    for (int row = 0; row < n; ++row) {
      if (row == p) continue;
      // Saved before the cell is cleared; the cleared cell then collects this row's part of the
      // inverse in the loop below.
      double factor = at(row, p);
      at(row, p) = 0;
      for (int column = 0; column < n; ++column) at(row, column) -= at(p, column) * factor;
    }
  }
  // Row swaps of the source become column swaps of the inverse, undone last to first, since later
  // swaps were made on rows already moved.
  for (int step = n - 1; step >= 0; --step) {
    auto [row, column] = pivots[step];
    if (row == column) continue;
    for (int k = 0; k < n; ++k) std::swap(at(k, row), at(k, column));
  }
  return kMsgOk;
}

// Solves the problem in real arithmetic on a 2n x 2n matrix, so a two-port inverts a 4 x 4. The
// number 2i becomes [0, -2; 2, 0], whose inverse [0, 0.5; -0.5, 0] reads back as -0.5i.
MessageId InvertComplexMatrix(int n, const ComplexNumber* a, ComplexNumber* out) {
  if (n <= 0) return kMsgOk;
  const std::size_t m = 2 * static_cast<std::size_t>(n);
  std::vector<double> real, inverse;
  try {
    real.resize(m * m);
    inverse.resize(m * m);
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  // Each element x + iy becomes the real block [x, -y; y, x].
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      const ComplexNumber& e = a[i * n + j];
      real[(2 * i) * m + 2 * j] = e.re;
      real[(2 * i) * m + 2 * j + 1] = -e.im;
      real[(2 * i + 1) * m + 2 * j] = e.im;
      real[(2 * i + 1) * m + 2 * j + 1] = e.re;
    }
  }
  // The source has been copied in full by now, and out is written only after success, so a failure
  // leaves out as it was.
  MessageId id = InvertRealMatrix(static_cast<int>(m), inverse.data(), real.data());
  if (id != kMsgOk) return id;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      // The inverse has the same block form, so the first column of each block holds the real and
      // imaginary parts.
      out[i * n + j] = {inverse[(2 * i) * m + 2 * j], inverse[(2 * i + 1) * m + 2 * j]};
    }
  }
  return kMsgOk;
}

// Defines a public conversion as a list of steps, given in the order they are applied.
#define QV_CONVERSION(name, ...)                                                       \
  MessageId name(const TouchstoneContext& c, NetworkMatrix& dst, const NetworkMatrix& src) { \
    return Convert(c, dst, src, {__VA_ARGS__});                                        \
  }

// A step's meaning depends on the kind it receives, so the order within a list matters.
// ConvertGToS goes from G to Z by the hybrid transform, to Y by inversion and then to S. Lists
// that start with StepChainToY or StepTToY accept two-ports only.
QV_CONVERSION(ConvertSToY, StepSToY)
QV_CONVERSION(ConvertSToZ, StepSToZ)
QV_CONVERSION(ConvertYToS, StepYToS)
QV_CONVERSION(ConvertZToS, StepZToS)
QV_CONVERSION(InvertNetworkMatrix, StepInverse)
QV_CONVERSION(TwoPortHybridTransform, StepHybrid)
QV_CONVERSION(TwoPortChainToY, StepChainToY)
QV_CONVERSION(TwoPortTToY, StepTToY)

QV_CONVERSION(ConvertSToG, StepSToY, StepHybrid, StepInverse)
QV_CONVERSION(ConvertSToH, StepSToY, StepHybrid)
QV_CONVERSION(ConvertYToZ, StepInverse)
QV_CONVERSION(ConvertYToG, StepHybrid, StepInverse)
QV_CONVERSION(ConvertYToH, StepHybrid)
QV_CONVERSION(ConvertZToY, StepInverse)
QV_CONVERSION(ConvertZToG, StepHybrid)
QV_CONVERSION(ConvertZToH, StepHybrid, StepInverse)
QV_CONVERSION(ConvertHToY, StepHybrid)
QV_CONVERSION(ConvertHToS, StepHybrid, StepYToS)
QV_CONVERSION(ConvertHToZ, StepHybrid, StepInverse)
QV_CONVERSION(ConvertHToG, StepInverse)
QV_CONVERSION(ConvertGToY, StepHybrid, StepInverse)
QV_CONVERSION(ConvertGToS, StepHybrid, StepInverse, StepYToS)
QV_CONVERSION(ConvertGToZ, StepHybrid)
QV_CONVERSION(ConvertGToH, StepInverse)
QV_CONVERSION(ConvertAToY, StepChainToY)
QV_CONVERSION(ConvertAToS, StepChainToY, StepYToS)
QV_CONVERSION(ConvertAToZ, StepChainToY, StepInverse)
QV_CONVERSION(ConvertAToG, StepChainToY, StepHybrid, StepInverse)
QV_CONVERSION(ConvertAToH, StepChainToY, StepHybrid)
QV_CONVERSION(ConvertTToY, StepTToY)
QV_CONVERSION(ConvertTToS, StepTToY, StepYToS)
QV_CONVERSION(ConvertTToZ, StepTToY, StepInverse)
QV_CONVERSION(ConvertTToG, StepTToY, StepHybrid, StepInverse)
QV_CONVERSION(ConvertTToH, StepTToY, StepHybrid)

#undef QV_CONVERSION

}  // namespace qv
