/*
 * Computes normalised element values for the low-pass and high-pass stages of an active design,
 * one table column per stage. The low-pass routine works from the prototype quadratic directly;
 * the high-pass one first inverts the frequency and then applies its own circuit equations. Stages
 * without a zero pair leave kz and the running gain correction as they were, while zero stages set
 * kz. Some capacitor rows are inputs as well as results, so they must hold their starting values
 * before a call. Errors are reported here and returned as already reported.
 */
#include <cmath>

#include "filter/filter_designer.h"
#include "filter/filter_messages.h"
#include "filter/prototype_table.h"
#include "filter/stage_elements.h"

namespace qv {
namespace {

// The element rows of one stage column.
struct StageColumn {
  CFilterDesigner& d;
  int k;
  double& operator[](int row) { return d.stageElements[row][k]; }
};

// The capacitor ratio of row 12 for a low-pass Sallen-Key or MFB pole stage: kept while
// the discriminant is positive, else divided by ten until one tenth of the first ratio
// that makes it positive.
MessageId ChooseCapacitorRatio(StageColumn& row, bool sallenKey, double b, double c, double k) {
  // These are the expressions under the square roots that give rows 0 and 1 in
  // LowPassStageElements; the two places must change together.
  auto discriminant = [&](double ratio) {
    return sallenKey ? b * b - 4 * c * (ratio + 1 - k) : b * b - 4 * c * (k + 1) * ratio;
  };
  if (discriminant(row[12]) > 0) return kMsgOk;
  while (true) {
    // The discriminant is taken before the division, so the loop stops one decade beyond the first
    // ratio that works. For Sallen-Key with b = 1.4142, c = 1 and gain 1, the ratio 1 gives -2,
    // 0.1 gives 1.6, and 0.01 is kept.
    const double d = discriminant(row[12]);
    row[12] /= 10;
    // With a stage gain below 1 the Sallen-Key discriminant can be negative for every ratio, and
    // this floor is what ends the loop.
    if (row[12] < 1e-12) {
      ReportValueMessage(kMsgCapacitanceTooLow, row[12]);
      return kMsgAlreadyReported;
    }
    if (d > 0) return kMsgOk;
  }
}

// The Sallen-Key stage with a zero pair, low-pass or high-pass rows.
MessageId SallenKeyZeroStage(CFilterDesigner& d, StageColumn& row, bool highPass, double& kz) {
  const PrototypeTable& t = Prototype();
  const int k = row.k;
  // p is the pole frequency and zr the squared ratio of zero to pole frequency; the element
  // formulas need only these, the Q and the 10 kilohm value.
  const double p = std::sqrt(t.poleRe[k] * t.poleRe[k] + t.poleIm[k] * t.poleIm[k]);
  const double inverseQ = 2 * t.poleRe[k] / p;
  const double zr = t.zeroSq[k] / (p * p);
  const double r10k = NormalisedTenKilohms(d);
  // Becomes negative when Q is below 0.4. With Q = 1 and zr = 3 it is 1.5 * 4 / 4.5 = 1.333.
  const double m = (2.5 - inverseQ) * (zr + 1) / (1.5 * zr);
  if (m < 0) {
    ReportValueMessage(kMsgIllegalStageQ, std::sqrt(t.coefC[k]) / t.coefB[k]);
    return kMsgAlreadyReported;
  }
  // The zr terms cancel, leaving (2.5 - 1/Q)/1.5, so the realised gain depends on Q alone and is 1
  // at Q = 1.
  kz = m * zr / (zr + 1);
  d.gainCorrection *= kz;
  const double y = 4.5 * zr / ((zr + 1) * p);
  if (!highPass) {
    row[0] = (zr + 1) / (3 * zr);
    row[1] = 2 * row[0];
    row[2] = (zr + 1) * 2 / 9;
    row[5] = r10k;
    row[6] = (m - 1) * r10k;
    row[12] = y;
    row[13] = y * 2 / 9;
    row[14] = y / (1.5 * zr);
    row[15] = row[14] / 2;
    // Below 1 the amplifier becomes a follower, and zr + 1 is split between rows 3 and 7 in the
    // ratio m to 1 - m. The values just put in rows 5 and 6 must be overwritten, since m - 1 is
    // negative there.
    if (m >= 1) {
      row[3] = zr + 1;
      row[7] = kShortElement;
    } else {
      row[7] = (1 - m) * (zr + 1);
      row[3] = m * (zr + 1);
      row[5] = kOpenElement;
      row[6] = kShortElement;
    }
    return kMsgOk;
  }
  // The high-pass network swaps resistors and capacitors, each value being the reciprocal of its
  // low-pass counterpart: row 12 is 1 over the low-pass row 0, and row 0 is 1 over the low-pass
  // row 12.
  row[12] = 3 * zr / (zr + 1);
  row[2] = 1.5 * zr / y;
  row[14] = 1 / ((zr + 1) * 2 / 9);
  row[13] = 1.5 * zr / (zr + 1);
  row[3] = 3 * zr / y;
  row[0] = 1 / y;
  // Here the split falls on row 1, whose 4.5/y is shared by rows 7 and 8 when m is below 1, while
  // row 16 takes over from row 15. Each branch marks the rows of the other as open, because
  // capacitor rows start at 1 and would otherwise count as fitted.
  if (m >= 1) {
    row[1] = 4.5 / y;
    row[15] = 1 / (zr + 1);
    row[7] = kShortElement;
    row[5] = r10k;
    row[6] = (m - 1) * r10k;
    row[16] = row[8] = kOpenElement;
  } else {
    row[16] = 1 / (zr + 1);
    row[8] = m * 4.5 / y;
    row[1] = kOpenElement;
    row[7] = (1 - m) * 4.5 / y;
    row[5] = kOpenElement;
    row[6] = kShortElement;
    row[15] = kOpenElement;
  }
  return kMsgOk;
}

// The KHN rows of both members (u and t differ).
void KhnRows(StageColumn& row, double b, double c, double u) {
  const double t = u - 1;
  row[0] = row[1] = 1;
  row[2] = u / (2 * t);
  row[5] = t * row[2];
  row[4] = 2 * b * t / (u * row[13] * c);
  row[3] = t / (row[12] * row[12] * row[4] * c);
}

}  // namespace

double NormalisedTenKilohms(const CFilterDesigner& designer) { return designer.normResistor; }

double NormalisedTenNanofarads(const CFilterDesigner& designer) {
  return designer.omegaNorm * designer.elementScale * designer.baseCapacitance;
}

MessageId LowPassStageElements(CFilterDesigner& d, int k, int circuit, bool zeroStage, double gain, double& kz) {
  const PrototypeTable& t = Prototype();
  StageColumn row{d, k};
  const double b = t.coefB[k], c = t.coefC[k], z = t.zeroSq[k], stageGain = d.stageGain[k];
  // The KHN rows use u = 2g/(2g - 1), which turns negative for a gain below one half.
  if (circuit == kCircuitKhn && gain < 0.5) {
    ReportValueMessage(kMsgKhnGain, 0.0);
    return kMsgAlreadyReported;
  }
  const double r10k = NormalisedTenKilohms(d);
  switch (circuit) {
    case kCircuitSallenKey:
      if (zeroStage) return SallenKeyZeroStage(d, row, false, kz);
      // The ratio must be settled before the root below is taken. With b = 1.4142, c = 1, gain 1
      // and ratio 0.01, row 0 is 0.7107 and row 1 is 140.7.
      if (MessageId r = ChooseCapacitorRatio(row, true, b, c, stageGain)) return r;
      row[0] = 2 / (b + std::sqrt(b * b - 4 * c * (row[12] + 1 - stageGain)));
      row[1] = 1 / (row[0] * row[12] * c);
      // Unity gain would divide by zero, so the divider becomes an open and a wire. Otherwise row
      // 3 over row 2 is the gain less 1, and their parallel value equals row 0 plus row 1.
      if (stageGain == 1) {
        row[2] = kOpenElement;
        row[3] = kShortElement;
      } else {
        row[2] = (row[0] + row[1]) * stageGain / (stageGain - 1);
        row[3] = (row[0] + row[1]) * stageGain;
      }
      break;
    case kCircuitMfb:
      if (!zeroStage)
        if (MessageId r = ChooseCapacitorRatio(row, false, b, c, stageGain)) return r;
      // Row 1 comes first because rows 0 and 2 are derived from it.
      row[1] = 2 * (stageGain + 1) / (b + std::sqrt(b * b - 4 * (stageGain + 1) * row[12] * c));
      row[0] = row[1] / stageGain;
      row[2] = 1 / (row[1] * row[12] * c);
      row[3] = kOpenElement;
      break;
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
      row[0] = row[4] = row[5] = 1 / b;
      row[1] = row[2] = 1 / std::sqrt(c);
      row[3] = 1 / (std::sqrt(c) * stageGain);
      break;
    case kCircuitFleischerTow:
      if (zeroStage) {
        row[0] = row[3] = 1 / b;
        row[1] = row[2] = row[4] = row[6] = row[7] = 1 / std::sqrt(c);
        row[5] = std::sqrt(c) / z;
        // The stage's gain at d.c.: the zero term over the pole term.
        kz = z / c;
        d.gainCorrection *= kz;
      } else {
        row[6] = row[7] = 1e6;
        row[0] = 1 / b;
        row[1] = row[2] = 1 / std::sqrt(c);
        row[3] = row[4] = kOpenElement;
        row[5] = 1 / (std::sqrt(c) * stageGain);
      }
      break;
    case kCircuitKhn: KhnRows(row, b, c, 2 * stageGain / (2 * stageGain - 1)); break;
    case kCircuitTowThomas2:
      if (zeroStage) {
        row[3] = 1 / b;
        row[4] = 1 / c;
        row[1] = 1 / z;
        row[0] = row[2] = kOpenElement;
        row[5] = row[6] = row[7] = 1;
        row[12] = row[13] = row[14] = 1;
        kz = z / c;
        d.gainCorrection *= kz;
      } else {
        row[0] = row[2] = kOpenElement;
        row[12] = kOpenElement;
        row[1] = 1 / (std::sqrt(c) * stageGain);
        row[13] = row[14] = 1;
        row[3] = 1 / b;
        row[4] = row[7] = 1 / std::sqrt(c);
        row[5] = row[6] = r10k;
      }
      break;
    default: break;  // DABP and the ninth circuit: no elements
  }
  return kMsgOk;
}

MessageId HighPassStageElements(CFilterDesigner& d, int k, int circuit, bool zeroStage, double gain, double& kz) {
  const PrototypeTable& t = Prototype();
  StageColumn row{d, k};
  const double b = t.coefB[k], c = t.coefC[k], z = t.zeroSq[k], stageGain = d.stageGain[k];
  // Replacing s by 1/s turns s^2 + b s + c into s^2 + (b/c) s + 1/c, so b = 1.2 and c = 4 become
  // 0.3 and 0.25. A stage with no finite zero gets 1 here, which avoids dividing by zero.
  const double bh = b / c, ch = 1 / c, zh = z != 0 ? 1 / z : 1;
  if (circuit == kCircuitKhn && gain < 0.5) {
    ReportValueMessage(kMsgKhnGain, 0.0);
    return kMsgAlreadyReported;
  }
  // The gain less 1 sets the feedback rows and sits under the square root, so it must not be
  // negative.
  if (circuit == kCircuitSallenKey && gain < 1) {
    ReportValueMessage(kMsgHighPassSallenKeyGain, 0.0);
    return kMsgAlreadyReported;
  }
  const double r10k = NormalisedTenKilohms(d), c10n = NormalisedTenNanofarads(d);
  switch (circuit) {
    case kCircuitSallenKey:
      if (zeroStage) return SallenKeyZeroStage(d, row, true, kz);
      // The product of rows 0 and 1 stays 1/ch at any gain. With gain 1, bh = 1.4142 and ch = 1
      // they are 0.7071 and 1.4142.
      row[1] = 4 / (bh + std::sqrt(bh * bh + 8 * ch * (stageGain - 1)));
      row[0] = 1 / (row[1] * ch);
      if (stageGain == 1) {
        row[2] = kOpenElement;
        row[3] = kShortElement;
      } else {
        row[2] = (stageGain - 1) * row[0] * row[1] / (row[0] + row[1]);
        row[3] = (stageGain - 1) * row[2];
      }
      break;
    case kCircuitMfb:
      row[1] = (2 * stageGain + 1) / bh;
      row[0] = bh * stageGain / ((2 * stageGain + 1) * ch);
      // The gain is set by a capacitor, and rows 0 and 1 carry the matching factor, so the product
      // of all three is still 1/ch.
      row[14] = 1 / stageGain;
      break;
    case kCircuitFleischerTow:
      if (zeroStage) {
        row[0] = row[3] = 1 / bh;
        row[1] = row[2] = row[4] = row[6] = row[7] = 1 / std::sqrt(ch);
        row[5] = std::sqrt(ch) / zh;
        // Far above cutoff the numerator and denominator both go as s^2, so the gain is 1 and no
        // correction is needed.
        kz = 1;
      } else {
        row[6] = row[7] = 1e6;
        row[0] = 1 / bh;
        row[1] = row[2] = 1 / std::sqrt(ch);
        row[5] = kOpenElement;
        row[3] = 1 / (stageGain * bh);
        row[4] = 1e6 / stageGain;
      }
      break;
    case kCircuitKhn: KhnRows(row, bh, ch, 2 * stageGain); break;
    case kCircuitTowThomas2:
      if (zeroStage) {
        row[3] = 1 / bh;
        row[4] = 1 / ch;
        row[1] = 1 / zh;
        row[0] = row[2] = kOpenElement;
        row[5] = row[6] = row[7] = 1;
        row[12] = row[13] = row[14] = 1;
        kz = 1;
      } else {
        row[0] = row[1] = row[2] = kOpenElement;
        // The gain is the ratio of this capacitor to the one in row 13.
        row[12] = c10n * stageGain;
        row[13] = row[14] = c10n;
        row[4] = row[7] = 1 / (std::sqrt(ch) * c10n);
        row[3] = 1 / (bh * c10n);
        row[5] = row[6] = r10k;
      }
      break;
    default: break;  // Tow-Thomas, Acker-Mossberg, DABP: no elements
  }
  return kMsgOk;
}

}  // namespace qv
