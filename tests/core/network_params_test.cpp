/*
 * Checks the conversions between two-port and N-port matrix kinds against results worked out
 * separately with std::complex. Networks() builds five two-ports with closed-form matrices, and
 * kConversions pairs each conversion with the kinds it passes through. The main test runs every
 * pair whose source kind exists and expects either the closed form or a singular report that
 * leaves the result untouched. The other tests cover round trips for one to four ports, special
 * cases with known answers, and the matrix primitives below the conversions.
 */
#include "core/network_params.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/state_registry.h"

namespace qv {
namespace {

using C = std::complex<double>;
using Mat2 = std::array<C, 4>;  // a11, a12, a21, a22
// Also the reference impedance given to the library in the closed-form test; the S fixtures hold
// only for this value.
constexpr double kR = 50;

// Adjugate over determinant. The determinant must not be zero, as nothing here checks it.
Mat2 Inverse(const Mat2& m) {
  C d = m[0] * m[3] - m[1] * m[2];
  return {m[3] / d, -m[1] / d, -m[2] / d, m[0] / d};
}

Mat2 Product(const Mat2& a, const Mat2& b) {
  return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
          a[2] * b[1] + a[3] * b[3]};
}

// Every kind of one two-port; a kind the network has no matrix of is absent.
using Kinds = std::map<char, Mat2>;

// Textbook two-port relations from the impedance matrix (reference impedance kR).
Kinds KindsFromZ(const Mat2& z) {
  // All four elements of z and its determinant must be nonzero, since each divides something
  // below. That is why the series and shunt networks are written out by hand instead of coming
  // through here.
  C dz = z[0] * z[3] - z[1] * z[2];
  C den = (z[0] + kR) * (z[3] + kR) - z[1] * z[2];
  Kinds k;
  k['Z'] = z;
  k['Y'] = Inverse(z);
  k['S'] = {((z[0] - kR) * (z[3] + kR) - z[1] * z[2]) / den, 2.0 * z[1] * kR / den,
            2.0 * z[2] * kR / den, ((z[0] + kR) * (z[3] - kR) - z[1] * z[2]) / den};
  k['A'] = {z[0] / z[2], dz / z[2], 1.0 / z[2], z[3] / z[2]};
  k['H'] = {dz / z[3], z[1] / z[3], -z[2] / z[3], 1.0 / z[3]};
  k['G'] = {1.0 / z[0], -z[1] / z[0], z[2] / z[0], dz / z[0]};
  // T: the chain matrix seen from port 2, defined through Y = [t11, -1; -D, t22] / t12.
  const Mat2& y = k['Y'];
  // The relation gives y12 = -1 / t12, so t12 comes first; t11 and t22 are then y11 and y22 times
  // t12.
  C t12 = -1.0 / y[1], t11 = y[0] * t12, t22 = y[3] * t12;
  // From y21 = -D / t12 the determinant D is -y21 * t12, and D = t11 * t22 - t12 * t21 solved for
  // t21 gives the third element. The reference y stays valid while 'T' is inserted, because
  // std::map does not move its elements.
  k['T'] = {t11, t12, (t11 * t22 + y[2] * t12) / t12, t22};
  return k;
}

Mat2 SeriesZ(C z) { return {1.0, z, 0.0, 1.0}; }     // chain matrices of the
Mat2 ShuntY(C y) { return {1.0, 0.0, y, 1.0}; }      // elementary two-ports

struct Network {
  const char* name;
  Kinds kinds;
  std::string missing;  // kinds the network has no matrix of
};

// The order matters: the cascade test takes index 0 as the pi and index 1 as the T network. The
// first three have every kind, the last two lack one each, and the totals checked in the
// conversion test rest on that.
std::vector<Network> Networks() {
  std::vector<Network> nets;
  // Pi network: shunt Ya, series 1/Yb, shunt Yc.
  C ya(0.01, 0.005), yb(0.02, -0.01), yc(0.004, 0.003);
  // The nodal admittance matrix of the pi: each diagonal element sums the branches at its port,
  // and the off-diagonals are minus the series branch. It is inverted because KindsFromZ starts
  // from Z.
  nets.push_back({"pi", KindsFromZ(Inverse({ya + yb, -yb, -yb, yb + yc})), ""});
  // T network: series Za, shunt Zc, series Zb.
  C za(20, 10), zb(35, -5), zc(100, 40);
  // The shunt branch zc is common to both loops, so it appears in all four elements.
  nets.push_back({"tee", KindsFromZ({za + zc, zc, zc, zb + zc}), ""});
  // A non-reciprocal (amplifier-like) two-port.
  Mat2 yActive = {C(0.01, 0.002), C(0, -0.0005), C(0.05, -0.01), C(0.002, 0.001)};
  // Here y12 and y21 differ, so a conversion that swaps the off-diagonal elements fails on this
  // network, while the symmetric ones could hide it.
  nets.push_back({"active", KindsFromZ(Inverse(yActive)), ""});

  // Series impedance: no Z matrix.
  C zs(30, 40);
  // With the reference on both sides the loop impedance is zs + 100, so s11 + s21 = 1.
  C s11 = zs / (zs + 2 * kR), s21 = 2 * kR / (zs + 2 * kR);
  nets.push_back({"series",
                  {{'Y', {1.0 / zs, -1.0 / zs, -1.0 / zs, 1.0 / zs}},
                   {'S', {s11, s21, s21, s11}},
                   {'H', {zs, 1.0, -1.0, 0.0}},
                   {'G', {0.0, -1.0, 1.0, zs}},
                   {'A', SeriesZ(zs)},
                   {'T', SeriesZ(zs)}},
                  "Z"});
  // Shunt admittance: no Y matrix.
  C ysh(0.01, -0.02);
  // With ysh = 0.01 - 0.02i the product ysh * kR is 0.5 - 1i and both denominators are 2.5 - 1i;
  // p21 - p11 = 1.
  C p11 = -ysh * kR / (2.0 + ysh * kR), p21 = 2.0 / (2.0 + ysh * kR);
  // All four Z elements are equal, so the determinant of Z is zero and no Y can exist.
  nets.push_back({"shunt",
                  {{'Z', {1.0 / ysh, 1.0 / ysh, 1.0 / ysh, 1.0 / ysh}},
                   {'S', {p11, p21, p21, p11}},
                   {'H', {0.0, 1.0, -1.0, ysh}},
                   {'G', {ysh, -1.0, 1.0, 0.0}},
                   {'A', ShuntY(ysh)},
                   {'T', ShuntY(ysh)}},
                  "Y"});
  return nets;
}

using Conversion = MessageId (*)(const TouchstoneContext&, NetworkMatrix&, const NetworkMatrix&);

// The first letter of the path picks the input matrix and the last one the expected output. The
// letters between them matter too: a missing kind on the way makes the conversion singular even
// when both ends exist.
struct ConversionRow {
  const char* path;  // the kinds the conversion passes through, source first
  Conversion convert;
};

// Each path must follow the route its function really takes. For example, "GZY" is expected to
// fail on the series network, which has both G and Y, because it has no Z. Some paths occur twice,
// once for the named conversion and once for the shared helper that does the same step.
const ConversionRow kConversions[] = {
    {"SY", ConvertSToY},   {"SZ", ConvertSToZ},    {"SYHG", ConvertSToG},  {"SYH", ConvertSToH},
    {"YS", ConvertYToS},   {"YZ", ConvertYToZ},    {"YHG", ConvertYToG},   {"YH", ConvertYToH},
    {"ZY", ConvertZToY},   {"ZS", ConvertZToS},    {"ZG", ConvertZToG},    {"ZGH", ConvertZToH},
    {"HY", ConvertHToY},   {"HYS", ConvertHToS},   {"HYZ", ConvertHToZ},   {"HG", ConvertHToG},
    {"GZY", ConvertGToY},  {"GZYS", ConvertGToS},  {"GZ", ConvertGToZ},    {"GH", ConvertGToH},
    {"AY", ConvertAToY},   {"AYS", ConvertAToS},   {"AYZ", ConvertAToZ},   {"AYHG", ConvertAToG},
    {"AYH", ConvertAToH},  {"TY", ConvertTToY},    {"TYS", ConvertTToS},   {"TYZ", ConvertTToZ},
    {"TYHG", ConvertTToG}, {"TYH", ConvertTToH},
    {"YZ", InvertNetworkMatrix}, {"ZY", InvertNetworkMatrix}, {"HG", InvertNetworkMatrix},
    {"GH", InvertNetworkMatrix}, {"HY", TwoPortHybridTransform}, {"YH", TwoPortHybridTransform},
    {"GZ", TwoPortHybridTransform}, {"ZG", TwoPortHybridTransform}, {"AY", TwoPortChainToY},
    {"TY", TwoPortTToY},
};

// Keeps the row order a11, a12, a21, a22 that the library's two-port matrices use.
std::vector<ComplexNumber> Elements(const Mat2& m) {
  std::vector<ComplexNumber> e;
  for (C v : m) e.push_back({v.real(), v.imag()});
  return e;
}

TEST(NetworkFixtures, ChainMatricesAgreeWithTheCascades) {
  // The fixtures' textbook chain matrices equal the cascades of elementary sections.
  C ya(0.01, 0.005), yb(0.02, -0.01), yc(0.004, 0.003);
  // Chain matrices multiply from port 1 to port 2, so the factors stand in circuit order. yb is an
  // admittance and SeriesZ takes an impedance, hence the reciprocal.
  Mat2 cascadePi = Product(Product(ShuntY(ya), SeriesZ(1.0 / yb)), ShuntY(yc));
  C za(20, 10), zb(35, -5), zc(100, 40);
  Mat2 cascadeTee = Product(Product(SeriesZ(za), ShuntY(1.0 / zc)), SeriesZ(zb));
  std::vector<Network> nets = Networks();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(std::abs(nets[0].kinds['A'][i] - cascadePi[i]), 0, 1e-12);
    EXPECT_NEAR(std::abs(nets[1].kinds['A'][i] - cascadeTee[i]), 0, 1e-9);
  }
  // For a reciprocal network T is the chain matrix [D, B; C, A].
  const Mat2& a = nets[1].kinds['A'];
  const Mat2& t = nets[1].kinds['T'];
  EXPECT_NEAR(std::abs(t[0] - a[3]) + std::abs(t[1] - a[1]) + std::abs(t[2] - a[2]) +
                  std::abs(t[3] - a[0]),
              0, 1e-9);
}

TEST(NetworkConversions, MatchClosedFormsOrReportSingular) {
  TouchstoneContext context;
  context.referenceImpedance = kR;
  int converted = 0, singularCount = 0;
  for (const Network& net : Networks()) {
    for (const ConversionRow& row : kConversions) {
      char from = row.path[0];
      char to = row.path[std::strlen(row.path) - 1];
      // A network cannot be converted from a kind it lacks. Six rows start at Z and six at Y,
      // which leaves 34 of the 40 for the series and for the shunt network.
      if (!net.kinds.count(from)) continue;
      // Skips the source letter, as only kinds that must be computed can turn out singular.
      bool singular = std::string(row.path + 1).find_first_of(net.missing) != std::string::npos &&
                      !net.missing.empty();
      std::vector<ComplexNumber> in = Elements(net.kinds.at(from));
      // Marker values: a failing conversion must leave both these and the zero frequency as they
      // are.
      std::vector<ComplexNumber> out(4, ComplexNumber{-7, -7});
      NetworkMatrix source{1e9, in.data()}, result{0, out.data()};
      MessageId id = row.convert(context, result, source);
      SCOPED_TRACE(std::string(net.name) + " " + row.path);
      if (singular) {
        EXPECT_EQ(id, kMsgMatrixSingular);
        EXPECT_EQ(result.frequency, 0);
        EXPECT_EQ(out[0].re, -7);  // left untouched
        ++singularCount;
        continue;
      }
      ASSERT_EQ(id, kMsgOk);
      ++converted;
      EXPECT_EQ(result.frequency, 1e9);
      const Mat2& want = net.kinds.at(to);
      // The tolerance follows the largest expected element, because the kinds range from small
      // admittances to impedances of about a hundred ohms.
      double scale = 0;
      for (C v : want) scale = std::max(scale, std::abs(v));
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].re, want[i].real(), 1e-9 * scale) << "element " << i;
        EXPECT_NEAR(out[i].im, want[i].imag(), 1e-9 * scale) << "element " << i;
      }
    }
  }
  // Three full networks of 40 conversions; the series and shunt networks have 34 each,
  // of which 10 (through Z) and 23 (through Y) have no result.
  EXPECT_EQ(converted, 3 * 40 + 24 + 11);
  // Guards against rows being skipped unnoticed: 155 converted and 33 singular make 188, which is
  // 3 * 40 + 2 * 34. A new row or network changes these totals.
  EXPECT_EQ(singularCount, 10 + 23);
}

// ---- N-port conversions ----

std::vector<ComplexNumber> SampleS(int n) {
  // Fixed formulas give the same unsymmetric matrix on each run, with every element's magnitude
  // below 0.4.
  std::vector<ComplexNumber> s(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n * n; ++i) {
    s[i] = {0.3 * std::sin(1.7 * i + 0.2), 0.25 * std::cos(2.3 * i + 0.5)};
  }
  return s;
}

// Largest distance in the complex plane between matching elements; b must hold at least as many as
// a.
double MaxDifference(const std::vector<ComplexNumber>& a, const std::vector<ComplexNumber>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    d = std::max(d, std::hypot(a[i].re - b[i].re, a[i].im - b[i].im));
  }
  return d;
}

TEST(NetworkConversions, RoundTripsForManyPorts) {
  for (int n : {1, 2, 3, 4}) {
    TouchstoneContext context{n, 75, 1, 'S'};
    std::vector<ComplexNumber> s = SampleS(n), y(s.size()), z(s.size()), back(s.size());
    NetworkMatrix ms{2e6, s.data()}, my{0, y.data()}, mz{0, z.data()}, mb{0, back.data()};
    ASSERT_EQ(ConvertSToY(context, my, ms), kMsgOk);
    ASSERT_EQ(ConvertYToS(context, mb, my), kMsgOk);
    EXPECT_LT(MaxDifference(s, back), 1e-12) << "S-Y-S " << n;
    ASSERT_EQ(ConvertSToZ(context, mz, ms), kMsgOk);
    ASSERT_EQ(ConvertZToS(context, mb, mz), kMsgOk);
    EXPECT_LT(MaxDifference(s, back), 1e-12) << "S-Z-S " << n;
    // Z is the inverse of Y.
    ASSERT_EQ(InvertNetworkMatrix(context, mb, my), kMsgOk);
    // Z was computed straight from S, while this inverse starts from the Y found earlier, so two
    // separate routes are compared. The factor 75 scales the tolerance to impedances.
    EXPECT_LT(MaxDifference(z, back), 1e-9 * 75) << "Y^-1 " << n;
    // The frequency went from ms to my and from there to mb, so each conversion has to pass it on.
    EXPECT_EQ(mb.frequency, 2e6);
    // Converting in place is allowed.
    ASSERT_EQ(ConvertYToZ(context, my, my), kMsgOk);
    // From here y holds Z values, so this step has to come last in the loop body.
    EXPECT_LT(MaxDifference(z, y), 1e-9 * 75) << "in place " << n;
  }
}

TEST(NetworkConversions, MatchedPortsAndOnePorts) {
  TouchstoneContext context{3, 50, 1, 'S'};
  // An all-zero S means every port is matched, which makes Z the reference times the identity and
  // Y its inverse.
  std::vector<ComplexNumber> s(9), y(9), z(9);
  NetworkMatrix ms{1, s.data()}, my{0, y.data()}, mz{0, z.data()};
  ASSERT_EQ(ConvertSToY(context, my, ms), kMsgOk);
  ASSERT_EQ(ConvertSToZ(context, mz, ms), kMsgOk);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(y[i * 3 + j].re, i == j ? 1 / 50.0 : 0, 1e-15);
      EXPECT_NEAR(z[i * 3 + j].re, i == j ? 50 : 0, 1e-12);
      EXPECT_EQ(y[i * 3 + j].im, 0);
    }
  }
  TouchstoneContext one{1, 50, 1, 'S'};
  ComplexNumber s1{0.5, 0}, z1, h1{4, 2}, y1;
  NetworkMatrix mS{1, &s1}, mZ{1, &z1}, mH{1, &h1}, mY{1, &y1};
  ASSERT_EQ(ConvertSToZ(one, mZ, mS), kMsgOk);
  // Z = R (1 + S) / (1 - S) gives 50 * 1.5 / 0.5 = 150, and 225 once the reference is 75.
  EXPECT_NEAR(z1.re, 150, 1e-12);
  one.referenceImpedance = 75;
  ASSERT_EQ(ConvertSToZ(one, mZ, mS), kMsgOk);
  EXPECT_NEAR(z1.re, 225, 1e-12);
  ASSERT_EQ(ConvertHToY(one, mY, mH), kMsgOk);  // 1 / h11
  // 1 / (4 + 2i) = (4 - 2i) / 20 = 0.2 - 0.1i.
  EXPECT_NEAR(y1.re, 0.2, 1e-15);
  EXPECT_NEAR(y1.im, -0.1, 1e-15);
}

TEST(NetworkConversions, HybridOfUnitH11) {
  TouchstoneContext context;
  // With h11 = 1 the division by h11 drops out, so Y is simply 1, -h12, h21 and the determinant of
  // H.
  std::vector<ComplexNumber> h = {{1, 0}, {0.2, 0.1}, {-3, 1}, {0.01, 0.02}}, y(4);
  NetworkMatrix mh{1, h.data()}, my{0, y.data()};
  ASSERT_EQ(ConvertHToY(context, my, mh), kMsgOk);
  ComplexNumber d = TwoPortDeterminant(h.data());
  EXPECT_DOUBLE_EQ(y[0].re, 1);
  EXPECT_DOUBLE_EQ(y[1].re, -0.2);
  EXPECT_DOUBLE_EQ(y[1].im, -0.1);
  EXPECT_DOUBLE_EQ(y[2].re, -3);
  EXPECT_DOUBLE_EQ(y[2].im, 1);
  EXPECT_DOUBLE_EQ(y[3].re, d.re);
  EXPECT_DOUBLE_EQ(y[3].im, d.im);
}

TEST(NetworkConversions, SingularMatricesGiveTheMessageId) {
  TouchstoneContext context{2, 50, 1, 'S'};
  // Z needs the inverse of I - S, which is the zero matrix here.
  std::vector<ComplexNumber> open = {{1, 0}, {0, 0}, {0, 0}, {1, 0}};  // S = I: all open
  std::vector<ComplexNumber> out(4, ComplexNumber{3, 3});
  NetworkMatrix mOpen{1, open.data()}, mOut{0, out.data()};
  EXPECT_EQ(ConvertSToZ(context, mOut, mOpen), kMsgMatrixSingular);
  EXPECT_EQ(out[0].re, 3);
  std::vector<ComplexNumber> zero(4);
  NetworkMatrix mZero{1, zero.data()};
  EXPECT_EQ(ConvertZToY(context, mOut, mZero), kMsgMatrixSingular);
  // A two-port H divides by y11, and Y from a chain matrix divides by its second element; both are
  // zero in this input.
  EXPECT_EQ(ConvertYToH(context, mOut, mZero), kMsgMatrixSingular);
  EXPECT_EQ(ConvertAToY(context, mOut, mZero), kMsgMatrixSingular);
  EXPECT_EQ(out[0].re, 3);
  // No two-port formula for three ports.
  TouchstoneContext three{3, 50, 1, 'H'};
  std::vector<ComplexNumber> nine(9, ComplexNumber{1, 0}), nineOut(9);
  NetworkMatrix m9{1, nine.data()}, m9Out{0, nineOut.data()};
  // An unsupported port count is a different error from a singular matrix. A to S passes through Y
  // and reports the same one.
  EXPECT_EQ(ConvertHToY(three, m9Out, m9), kMsgLastError);
  EXPECT_EQ(ConvertAToS(three, m9Out, m9), kMsgLastError);
  ResetAllState();
}

// ---- Matrix primitives ----

TEST(ComplexMatrices, InversionPivotsOnTheLargestElement) {
  // The first diagonal element is zero, so elimination works only after exchanging rows. The
  // matrix is its own inverse.
  std::vector<ComplexNumber> swap = {{0, 0}, {1, 0}, {1, 0}, {0, 0}}, inverse(4);
  ASSERT_EQ(InvertComplexMatrix(2, swap.data(), inverse.data()), kMsgOk);
  EXPECT_LT(MaxDifference(swap, inverse), 1e-15);

  // A A^-1 = I for a general complex matrix.
  int n = 5;
  std::vector<ComplexNumber> a(25), inv(25), product(25);
  // Indices divisible by 6 are the diagonal of a 5 by 5 matrix; adding 3 there makes it stronger.
  for (int i = 0; i < 25; ++i) a[i] = {std::sin(i * 1.3) + (i % 6 == 0 ? 3 : 0), std::cos(i * 0.7)};
  ASSERT_EQ(InvertComplexMatrix(n, a.data(), inv.data()), kMsgOk);
  ComplexMatrixMultiply(n, a.data(), inv.data(), n, n, product.data());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(product[i * n + j].re, i == j ? 1 : 0, 1e-12);
      EXPECT_NEAR(product[i * n + j].im, 0, 1e-12);
    }
  }
}

TEST(ComplexMatrices, RealInversionAndSingularity) {
  const double m[4] = {4, 7, 2, 6};
  const double inverse[4] = {0.6, -0.7, -0.2, 0.4};  // adj(m) / det(m), det 10
  // Sized for the 3 by 3 cases and shared with the 2 by 2 ones.
  double work[9];
  ASSERT_EQ(InvertRealMatrix(2, work, m), kMsgOk);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(work[i], inverse[i], 1e-15);

  const double m3[9] = {2, 0, 1, 1, 3, 2, 1, 1, 2};  // determinant 6
  ASSERT_EQ(InvertRealMatrix(3, work, m3), kMsgOk);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      // Multiplies the input by the computed inverse, so no inverse has to be written out by hand.
      for (int k = 0; k < 3; ++k) sum += m3[i * 3 + k] * work[k * 3 + j];
      EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-14);
    }
  }

  const double singular[4] = {1, 2, 2, 4};
  EXPECT_EQ(InvertRealMatrix(2, work, singular), kMsgMatrixSingular);
  const double nearlySingular[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // rank 2 up to rounding
  // Rounding may leave a tiny pivot instead of an exact zero, so the check has to allow for it.
  EXPECT_EQ(InvertRealMatrix(3, work, nearlySingular), kMsgMatrixSingular);
  const double zeros[4] = {0, 0, 0, 0};
  EXPECT_EQ(InvertRealMatrix(2, work, zeros), kMsgMatrixSingular);
}

TEST(ComplexMatrices, BinaryOperatorsAndIdentityHelpers) {
  ComplexNumber a{3, 4}, b{1, -2}, out{9, 9};
  // (3 + 4i)(1 - 2i) = 3 + 8 + (4 - 6)i = 11 - 2i.
  ComplexBinaryOp(a, b, out, '*');
  EXPECT_EQ(out.re, 11);
  EXPECT_EQ(out.im, -2);
  ComplexBinaryOp(a, b, out, '+');
  EXPECT_EQ(out.re, 4);
  EXPECT_EQ(out.im, 2);
  ComplexBinaryOp(a, b, out, '-');
  EXPECT_EQ(out.re, 2);
  EXPECT_EQ(out.im, 6);
  // (3 + 4i)(1 + 2i) / 5 = (-5 + 10i) / 5 = -1 + 2i.
  ComplexBinaryOp(a, b, out, '/');
  EXPECT_DOUBLE_EQ(out.re, -1);
  EXPECT_DOUBLE_EQ(out.im, 2);
  ComplexBinaryOp(a, b, out, 'i');  // 1 / (3 + 4i) = (3 - 4i) / 25
  EXPECT_DOUBLE_EQ(out.re, 0.12);
  EXPECT_DOUBLE_EQ(out.im, -0.16);
  // An unknown operator leaves the output alone, so the inverse from the step before is still
  // there.
  ComplexBinaryOp(a, b, out, '?');
  EXPECT_DOUBLE_EQ(out.re, 0.12);

  std::vector<ComplexNumber> m = {{1, 1}, {2, 0}, {3, 0}, {4, -1}}, r(4);
  // Only the diagonal gets the 0.5; the other elements are copied.
  MatrixPlusScaledIdentity(m.data(), 2, 2, r.data(), 0.5);
  EXPECT_EQ(r[0].re, 1.5);
  EXPECT_EQ(r[1].re, 2);
  EXPECT_EQ(r[3].re, 4.5);
  EXPECT_EQ(r[3].im, -1);
  // Here the matrix is subtracted, so off-diagonal elements change sign: 2 - (1 + i) = 1 - i, and
  // 0 - 3 = -3.
  ScaledIdentityMinusMatrix(m.data(), 2, 2, r.data(), 2);
  EXPECT_EQ(r[0].re, 1);
  EXPECT_EQ(r[0].im, -1);
  EXPECT_EQ(r[2].re, -3);
  IdentityMinusMatrix(m.data(), 2, 2, r.data());
  EXPECT_EQ(r[3].re, -3);
  MatrixPlusIdentity(m.data(), 2, 2, r.data());
  EXPECT_EQ(r[3].re, 5);
  ComplexNumber d = TwoPortDeterminant(m.data()), nd = TwoPortNegDeterminant(m.data());
  EXPECT_EQ(d.re, 1 * 4 + 1 * 1 - 6);  // (1+i)(4-i) - 6 = 5 + 3i - 6
  EXPECT_EQ(d.im, 3);
  EXPECT_EQ(nd.re, -d.re);
  TouchstoneContext context{2, 4, 1, 'S'};
  MultiplyByReference(context, m.data());
  EXPECT_EQ(m[0].im, 4);
  // Undoes the scaling by 4 in place, so m must be back at its starting values.
  DivideByReference(context, m.data());
  EXPECT_EQ(m[0].im, 1);
  EXPECT_EQ(m[3].re, 4);
}

}  // namespace
}  // namespace qv
