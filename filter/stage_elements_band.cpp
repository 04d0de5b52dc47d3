/*
 * Turns each bandpass or notch stage of an active design into normalised element values. Both
 * entry points read slot j of the prototype table, the stage's gain and its Q, then write the rows
 * of column j that the chosen circuit uses. They return the realised gain in hj and fold a
 * correction into the designer's running gainCorrection as the last step, so a rejected stage
 * leaves that product unchanged. The prototype, gains, Q list and default element values must all
 * be in place first, since some circuits read their capacitor from row 12.
 */
#include <cmath>
#include <numbers>

#include "filter/filter_designer.h"
#include "filter/filter_messages.h"
#include "filter/prototype_table.h"
#include "filter/stage_elements.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A view of one column of the designer's element table: writing row[i] changes the table itself.
// The column is the stage number, counted from 1.
struct StageColumn {
  CFilterDesigner& d;
  int k;
  double& operator[](int row) { return d.stageElements[row][k]; }
};

// Shows the message here and returns the code for an error already shown, so callers only pass it
// on.
MessageId Report(MessageId id, double value = 0.0) {
  ReportValueMessage(id, value);
  return kMsgAlreadyReported;
}

// The Sallen-Key stage with a zero pair of the band types; c and zeroSq in the band
// transform's units (centre at 1/(2 pi)).
MessageId SallenKeyBandZeroStage(StageColumn& row, double c, double zb, double q) {
  // Both squares are scaled alike, so the resistor rows, which use only their ratio, do not depend
  // on the units; the frequency enters through the capacitor rows.
  const double cp = c / (kTwoPi * kTwoPi), zp = zb / (kTwoPi * kTwoPi);
  // Negative for a positive Q below 0.4. With cp = zp, a Q of 1 gives m = 2 and a Q of 0.5 gives m
  // = 0.667.
  const double m = (2.5 - 1 / q) * (cp / zp + 1) * 2 / 3;
  if (m < 0) return Report(kMsgIllegalStageQ, q);
  const double a = (cp + zp) / (3 * zp);
  row[0] = a;
  row[1] = 2 * a;
  row[2] = (cp + zp) / (4.5 * cp);
  row[3] = (cp + zp) / cp;
  row[12] = 1.5 / (a * std::sqrt(c));
  row[13] = row[12] * 2 / 9;
  row[14] = std::sqrt(cp) / (a * zp * kTwoPi);
  row[15] = row[14] / 2;
  // Above 1, m is made by the pair 1 and m - 1. Otherwise that pair becomes an open and a wire,
  // and row 3 is split into two parts in the ratio m to 1 - m with the same total: for cp = zp and
  // m = 0.667, 1.333 and 0.667 add up to 2.
  if (m > 1) {
    row[5] = 1;
    row[6] = m - 1;
    row[7] = kShortElement;
  } else {
    row[5] = kOpenElement;
    row[6] = kShortElement;
    row[7] = (1 - m) * (cp + zp) / cp;
    row[3] = m * (cp + zp) / cp;
  }
  return kMsgOk;
}

void TowThomas2ZeroRows(StageColumn& row, double b, double c, double zb) {
  row[3] = 1 / b;
  row[4] = 1 / c;
  row[1] = 1 / zb;
  row[0] = row[2] = kOpenElement;
  row[5] = row[6] = row[7] = 1;
  row[12] = row[13] = row[14] = 1;
}

}  // namespace

MessageId BandpassStageElements(CFilterDesigner& d, int j, int circuit, bool zeroStage, double gain, double& hj) {
  const PrototypeTable& t = Prototype();
  StageColumn row{d, j};
  // zeroSq is kept in squared hertz while c is in squared rad/s, so the factor (2 pi)^2 puts both
  // on one scale. The Q list counts from 0, the other arrays from 1.
  const double b = t.coefB[j], c = t.coefC[j], zb = kTwoPi * kTwoPi * t.zeroSq[j], ga = t.bandGain[j];
  const double k = d.stageGain[j], q = d.stageQ0[j - 1];
  const double r10k = NormalisedTenKilohms(d);
  hj = k;
  // 10^3.5 is a gain of about 3162, or 70 dB. The limit applies from order 30 and is checked
  // before a row is written.
  if (circuit == kCircuitSallenKey && d.designOrder >= 30 && gain > std::pow(10.0, 3.5))
    return Report(kMsgSallenKeyBandpassGain);
  switch (circuit) {
    case kCircuitSallenKey:
      if (zeroStage) {
        if (MessageId r = SallenKeyBandZeroStage(row, c, zb, q)) return r;
        // The argument is 1/(2 pi) Hz, the band centre at 1 rad/s.
        hj = GainAdjustedStageMagnitude(d, 1 / kTwoPi, j);
      } else {
        const double s = std::sqrt(2 / c);
        row[0] = row[1] = row[2] = s;
        // The ratio of row 4 to row 3 is 3 - b s, which makes the amplifier gain 4 - b s.
        row[4] = s * (4 - b * s);
        row[3] = row[4] / (3 - b * s);
        // x is the share of the input needed to bring the gain at 1 rad/s to k. The input resistor
        // s is replaced by s/x and s/(1 - x), whose parallel value is still s, so the poles stay
        // put; this works only for x between 0 and 1.
        const double x = k * std::sqrt((c - 1) * (c - 1) + b * b) * s / (4 - b * s);
        if (x <= 0 || x >= 1) return Report(kMsgNegativeResistance);
        row[0] = s / x;
        row[5] = s / (1 - x);
        if (!(row[5] > 0)) return Report(kMsgGainTooHigh);
      }
      break;
    case kCircuitMfb: {
      const double qq = b / (2 * c);
      row[1] = 2 / b;
      // Rows 0 and 2 in parallel must equal qq. With b = 0.2, c = 1 and ga = 2, qq is 0.1 and x is
      // 0.2, giving 0.5 and 0.125, which combine to 0.1.
      const double x = qq * ga;
      if (x <= 0 || x >= 1) return Report(kMsgNegativeResistance);
      row[0] = qq / x;
      row[2] = qq / (1 - x);
      break;
    }
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
      row[0] = row[4] = row[5] = 1 / b;
      // With unit capacitors row 0 sets b, rows 1 and 2 set c, and row 3 alone sets the gain.
      row[1] = row[2] = 1 / std::sqrt(c);
      row[3] = 1 / ga;
      break;
    case kCircuitFleischerTow:
      if (zeroStage) {
        row[0] = row[3] = 1 / b;
        row[1] = row[2] = row[4] = row[6] = row[7] = 1 / std::sqrt(c);
        row[5] = std::sqrt(c) / zb;
        hj = StageMagnitudeAt(1 / kTwoPi, zb, b, c);
      } else {
        row[0] = 1 / b;
        row[1] = row[2] = row[6] = row[7] = 1 / std::sqrt(c);
        row[4] = row[5] = kOpenElement;
        row[3] = 1 / ga;
      }
      break;
    case kCircuitKhn: {
      row[0] = 1;
      row[1] = ga / b;
      // The product of rows 3 and 4 is 1/c whatever v is, so the gain can change without moving
      // the pole frequency.
      const double v = 2 / (b + ga);
      if (v <= 0) return Report(kMsgNegativeResistance);
      row[3] = v;
      row[4] = 1 / (v * c);
      row[2] = row[5] = 2 * (ga / b) / (ga / b + 1);
      break;
    }
    case kCircuitDabp: {
      row[3] = row[4] = r10k;
      row[1] = row[2] = 1 / (std::sqrt(c) * row[12]);
      const double x = ga / b;
      // The ratio ga/b is the peak gain, and this circuit reaches at most 2. At 2 or more row 5 is
      // left out and hj reports the shortfall: x = 3 gives 2k/3. Below 2, rows 0 and 5 in parallel
      // equal 1/(b row 12), which preserves b.
      if (x >= 2) {
        row[0] = 1 / (b * row[12]);
        row[5] = kOpenElement;
        hj = 2 * k / x;
      } else {
        row[0] = 2 / (ga * row[12]);
        row[5] = 2 / ((2 - x) * b * row[12]);
      }
      break;
    }
    case kCircuitTowThomas2:
      if (zeroStage) {
        TowThomas2ZeroRows(row, b, c, zb);
        hj = StageMagnitudeAt(1 / kTwoPi, zb, b, c);
      } else {
        row[0] = 1 / ga;
        row[1] = row[2] = row[12] = kOpenElement;
        row[13] = row[14] = 1;
        row[3] = 1 / b;
        row[4] = row[7] = 1 / std::sqrt(c);
        row[5] = row[6] = r10k;
      }
      break;
    default: break;
  }
  d.gainCorrection *= hj;
  return kMsgOk;
}

MessageId NotchStageElements(CFilterDesigner& d, int j, int circuit, bool zeroStage, double, double& hj) {
  const PrototypeTable& t = Prototype();
  StageColumn row{d, j};
  const double b = t.coefB[j], c = t.coefC[j], zb = kTwoPi * kTwoPi * t.zeroSq[j];
  const double k = d.stageGain[j], q = d.stageQ0[j - 1];
  const double r10k = NormalisedTenKilohms(d);
  const int n = d.designOrder;
  // The unpaired last stage of an odd order, the one for which c = 1 is accepted below.
  const bool oddLast = n % 2 == 1 && j == n;
  hj = k;
  if ((circuit == kCircuitTowThomas || circuit == kCircuitKhn || circuit == kCircuitAckerMossberg) && n > 20)
    return Report(kMsgNotchOrderLimit);
  double correction = 0;  // a gain correction other than hj
  switch (circuit) {
    case kCircuitSallenKey:
      if (zeroStage) {
        if (MessageId r = SallenKeyBandZeroStage(row, c, zb, q)) return r;
        // A notch passes d.c., so its gain is taken at frequency 0 instead of the centre.
        hj = GainAdjustedStageMagnitude(d, 0, j);
      } else {
        // The same network as the zero-pair stage, with the zero fixed at 1 rad/s, so c alone
        // replaces cp/zp.
        const double m = (2.5 - 1 / q) * (c + 1) * 2 / 3;
        if (m < 0) return Report(kMsgIllegalStageQ, q);
        row[0] = (1 + c) / 3;
        row[1] = 2 * row[0];
        row[2] = (1 + c) / (4.5 * c);
        row[3] = (1 + c) / c;
        row[12] = 1.5 / (row[0] * std::sqrt(c));
        row[13] = row[12] * 2 / 9;
        row[14] = std::sqrt(c) / row[0];
        row[15] = row[14] / 2;
        if (m > 1) {
          row[5] = 1;
          row[6] = m - 1;
          row[7] = kShortElement;
        } else {
          row[5] = kOpenElement;
          row[6] = kShortElement;
          // Row 7 needs the full value of row 3, so it must be computed before row 3 is scaled.
          row[7] = (1 - m) * row[3];
          row[3] = m * row[3];
        }
        // The gain this network realises; hj still returns the stage gain k.
        correction = m / (1 + c);
      }
      break;
    case kCircuitMfb:
      // Rows 0 and 2 in parallel are 1/(2q), and times row 1 that is 1, so the stage resonates at
      // 1 rad/s and c plays no part.
      row[0] = q;
      row[1] = 2 * q;
      row[2] = q / (2 * q * q - 1);
      row[4] = 1;
      row[3] = row[5] = 1 / k;
      break;
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
    case kCircuitKhn: {
      // c of exactly 1 puts the stage's zero on its pole and needs an infinite row 4.
      if (c == 1 && !oddLast) return Report(kMsgNegativeResistance);
      const double a = q / (std::sqrt(c) * row[12]), bb = 1 / (std::sqrt(c) * row[12]);
      row[0] = row[3] = row[6] = row[7] = row[8] = row[9] = a;
      row[1] = row[2] = bb;
      row[4] = oddLast ? kOpenElement : std::sqrt(c) / (row[12] * std::fabs(c - 1));
      // The sign of c - 1 decides which of rows 10 and 11 is the wire. As bb/row 4 equals |c -
      // 1|/c, both divisors come to 1/c and row 5 to a k c; in the odd last stage row 4 is open
      // and row 5 is a k.
      if (c >= 1) {
        row[5] = a * k / (1 - bb / row[4]);
        row[10] = kOpenElement;
        row[11] = kShortElement;
      } else {
        row[5] = a * k / (1 + bb / row[4]);
        row[10] = kShortElement;
        row[11] = kOpenElement;
      }
      break;
    }
    case kCircuitFleischerTow:
      if (zeroStage) {
        row[0] = row[3] = 1 / b;
        row[1] = row[2] = row[4] = row[6] = row[7] = 1 / std::sqrt(c);
        row[5] = std::sqrt(c) / zb;
        hj = StageMagnitudeAt(0, zb, b, c);
      } else {
        row[0] = 1 / b;
        row[1] = row[2] = row[6] = row[7] = 1 / std::sqrt(c);
        row[5] = std::sqrt(c) / k;
        row[4] = 1 / (std::sqrt(c) * k);
        row[3] = 1 / (k * b);
      }
      break;
    case kCircuitTowThomas2:
      if (zeroStage) {
        TowThomas2ZeroRows(row, b, c, zb);
        hj = StageMagnitudeAt(0, zb, b, c);
      } else {
        row[0] = row[2] = kOpenElement;
        row[1] = std::sqrt(c) / k;
        row[12] = k;
        row[13] = row[14] = 1;
        row[3] = 1 / b;
        row[4] = row[7] = 1 / std::sqrt(c);
        row[5] = row[6] = r10k;
      }
      break;
    default: break;
  }
  // Zero means that no separate correction was set.
  d.gainCorrection *= correction != 0 ? correction : hj;
  return kMsgOk;
}

}  // namespace qv
