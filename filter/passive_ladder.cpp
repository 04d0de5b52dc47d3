/*
 * Computes the normalized values of a ladder filter and scales them into capacitors and inductors
 * among the designer's stage elements. PassiveLadderValues picks the Butterworth or Chebyshev
 * prototype by response, then turns each value into a single part or an LC pair by filter type.
 * The prototype arrays are used from index 1.
 */
#include "filter/passive_ladder.h"

#include <cmath>
#include <numbers>

#include "filter/filter_designer.h"
#include "filter/prototype_table.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

double LadderAngle(int i, int n) { return (2.0 * i - 1.0) * kPi / (2.0 * n); }

}  // namespace

// For n = 3 the angles are 30, 90 and 150 degrees, which gives 1, 2, 1.
void ButterworthLadderValues(int n, double* g) {
  for (int i = 1; i <= n && i <= kPrototypeSlots; ++i) g[i] = 2 * std::sin(LadderAngle(i, n));
}

void ChebyshevLadderValues(int n, double rippleDb, double* g) {
  // With no ripple the sinh below would be 0 and the quotient a division by zero.
  if (rippleDb <= 1e-6) rippleDb = 1e-6;
  const double beta = std::log(std::cosh(rippleDb / 17.37) / std::sinh(rippleDb / 17.37));
  const double gamma = std::sinh(beta / (2 * n));
  double a[kPrototypeSlots + 1] = {}, b[kPrototypeSlots + 1] = {};
  for (int i = 1; i <= n && i <= kPrototypeSlots; ++i) {
    a[i] = std::sin(LadderAngle(i, n));
    const double s = std::sin(i * kPi / n);
    b[i] = s * s + gamma * gamma;
  }
  g[1] = 2 * a[1] / gamma;
  // Each value needs the one before it, so the loop must ascend. n = 3 with 1 dB ripple gives
  // about 2.024, 0.994, 2.024.
  for (int i = 2; i <= n && i <= kPrototypeSlots; ++i) g[i] = 4 * a[i - 1] * a[i] / (b[i - 1] * g[i - 1]);
}

void PassiveLadderValues(CFilterDesigner& designer, int n, double rippleDb, double rs, double f1, double f2) {
  double g[kPrototypeSlots + 1] = {};
  if (designer.spec.response == kResponseButterworth) ButterworthLadderValues(n, g);
  else if (designer.spec.response == kResponseChebyshev) ChebyshevLadderValues(n, rippleDb, g);
  else return;
  const double w1 = 2 * kPi * f1, w2 = 2 * kPi * f2;
  const int type = designer.spec.filterType;
  const bool band = type == kFilterBandpass || type == kFilterNotch;
  for (int i = 1; i <= n && i <= kPrototypeSlots; ++i) {
    const int column = (i - 1) / 2 + 1;
    if (column >= kElementColumns) break;
    const bool shunt = designer.spec.passiveCircuit == 0 ? i % 2 == 1 : i % 2 == 0;
    // Values 1 and 2 share column 1, 3 and 4 column 2. In the band types both have a capacitor and
    // an inductor, so the even one needs rows of its own; otherwise it would overwrite the odd
    // one.
    const int capacitorRow = band && i % 2 == 0 ? 13 : 12;
    const int inductorRow = band && i % 2 == 0 ? 18 : 17;
    const double cp = g[i] / rs, lp = g[i] * rs;
    double capacitor = 0, inductor = 0;
    switch (type) {
      case kFilterLowPass:
        if (shunt) capacitor = cp / w1;
        else inductor = lp / w1;
        break;
      case kFilterHighPass:
        if (shunt) inductor = 1 / (w1 * cp);
        else capacitor = 1 / (w1 * lp);
        break;
      case kFilterBandpass:
        if (shunt) {
          // The pair resonates at w1, since inductor times capacitor is 1 / (w1 * w1), while w2
          // sets the bandwidth. The notch pairs below keep the same product.
          capacitor = cp / w2;
          inductor = w2 / (w1 * w1 * cp);
        } else {
          inductor = lp / w2;
          capacitor = w2 / (w1 * w1 * lp);
        }
        break;
      case kFilterNotch:
        if (shunt) {
          inductor = 1 / (w2 * cp);
          capacitor = cp * w2 / (w1 * w1);
        } else {
          capacitor = 1 / (w2 * lp);
          inductor = lp * w2 / (w1 * w1);
        }
        break;
      default: return;
    }
    // Zero means this value yields no such component, and the entry already there is kept.
    if (capacitor != 0) designer.stageElements[capacitorRow][column] = capacitor;
    if (inductor != 0) designer.stageElements[inductorRow][column] = inductor;
  }
}

}  // namespace qv
