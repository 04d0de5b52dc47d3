// The low-pass and high-pass stage writers: m = n/2 second-order stages plus, for an odd
// order, a first-order stage m + 1.
#include <cmath>

#include "filter/band_transforms.h"
#include "filter/filter_designer.h"
#include "filter/filter_messages.h"
#include "filter/passive_ladder.h"
#include "filter/prototype_table.h"
#include "filter/stage_elements.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

// The missing gain J a gain adjusting stage would have to supply must stay within 1e-9
// .. 1e9.
MessageId CheckMissingGain(double j) {
  // The test takes J with its sign, so zero and negative values end up in the too-low case below.
  if (j > 1e9) {
    ReportValueMessage(kMsgGainTooHigh, 0.0);
    return kMsgAlreadyReported;
  }
  if (j < 1e-9) {
    ReportValueMessage(kMsgGainTooLow, 0.0);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// Compares magnitudes relative to the smaller one, so signs do not matter: 10 and -10.005 differ
// by 0.0005. A zero on one side gives infinity and so true; two zeros give NaN and so false.
bool RelativeDifferenceAbove(double a, double b, double limit) {
  const double smaller = std::fmin(std::fabs(a), std::fabs(b));
  return std::fabs(std::fabs(a) - std::fabs(b)) / smaller > limit;
}

// Both filter types start from the same low-pass prototype; the high-pass values follow by
// replacing U with 1/U. lowPassProductText is written for both types, bandProductText for the
// high-pass only.
MessageId WriteLowOrHighPass(CFilterDesigner& d, const StageWriterArguments& a, bool highPass) {
  PrototypeTable& t = Prototype();
  const int n = a.order, m = n / 2;
  const int type = highPass ? kFilterHighPass : kFilterLowPass;
  const bool zeroDesign = ResponseHasZeros(d.spec.response);
  // Shared among the m second-order stages only, because the first-order stage of an odd order has
  // gain 1 in its pass band. Order 1 has m = 0 and skips the root.
  const double g = m > 0 ? std::pow(a.gain, 1.0 / m) : a.gain;
  d.gainCorrection = 1;
  if (MessageId r = MakeFilterPrototype(d, d.spec.response, n, a.rippleDb, a.steepness, a.attenuationDb)) return r;
  if (!d.isActive)
    PassiveLadderValues(d, n, a.rippleDb, d.spec.sourceLoadResistor, t.normFrequency, t.normFrequency / a.bandRatio);
  auto P = [&](double x) { return FormatPolyNumber(d, x); };
  const double norm = t.normFrequency;

  for (int k = 1; k <= m && k < kStageSlots; ++k) {
    if (d.setArrays) {
      // A squared zero of 0 stands for no finite zero and leaves stageFN alone. With norm = 1000
      // and a squared zero of 4 the low-pass entry is 2000 and the high-pass entry 500.
      if (t.zeroSq[k] != 0)
        d.stageFN[k - 1] = highPass ? norm / std::sqrt(t.zeroSq[k]) : norm * std::sqrt(t.zeroSq[k]);
      d.stageF0[k - 1] = norm * std::sqrt(t.coefC[k]);
      if (d.isActive) d.stageGain[k] = g;
    } else {
      StageCoefficientsFromList(d, type, 1.0, n, k);
    }
    const double b = t.coefB[k], c = t.coefC[k], z = t.zeroSq[k], gk = d.stageGain[k];
    // Stays 1 in a passive design, where no element function runs.
    double kz = 1;
    if (d.isActive) {
      const int circuit = GetStageCircuit(d, k);
      MessageId r = highPass ? HighPassStageElements(d, k, circuit, zeroDesign, a.gain, kz)
                             : LowPassStageElements(d, k, circuit, zeroDesign, a.gain, kz);
      if (r) return r;
    }
    const double j = a.gain / d.gainCorrection;
    // Waits for the last second-order stage, when gainCorrection is final for the test.
    if (d.isActive && k == m) {
      if (zeroDesign) {
        // A low-pass with zeros always takes the gain adjusting stage, a high-pass only when the
        // gains differ by more than 0.1 percent.
        d.gainAdjustNeeded = highPass ? RelativeDifferenceAbove(a.gain, d.gainCorrection, 0.001) : 1;
        // Column m + 1 belongs to the gain adjusting stage, with R1 = 1 and R2 = J in ElementRow's
        // numbering; the first-order stage then moves on to m + 2.
        d.stageElements[0][m + 1] = 1;
        d.stageElements[1][m + 1] = j;
      }
      if (MessageId r = CheckMissingGain(j)) return r;
    }
    // The prototype factor (the high-pass design keeps it as the low-pass reference).
    if (zeroDesign)
      d.lowPassProductText += FormatToString("%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n", P(gk * c / z).c_str(), P(z).c_str(),
                                         P(b).c_str(), P(c).c_str());
    else
      d.lowPassProductText += FormatToString("%s/(U*U+%s*U+%s)*\r\n", P(c * gk).c_str(), P(b).c_str(), P(c).c_str());

    std::string& text = d.stageText[k - 1];
    text = "F";
    if (!highPass) {
      if (zeroDesign)
        text += FormatToString("%d = %s*(U*U+%s)/(U*U+%s*U+%s)\r\n", k, P(gk * c / (z * j)).c_str(), P(z).c_str(),
                           P(b).c_str(), P(c).c_str());
      else
        text += FormatToString("%d = %s/(U*U+%s*U+%s)\r\n", k, P(c * gk).c_str(), P(b).c_str(), P(c).c_str());
      text += FormatToString("Poles = %s, %sj\r\n", P(-t.poleRe[k]).c_str(), P(-t.poleIm[k]).c_str());
      if (zeroDesign) text += FormatToString("Zeros = 0.0 , %sj\r\n", P(-std::sqrt(z)).c_str());
      continue;
    }
    // Replacing U by 1/U and dividing by c gives the high-pass coefficients: b = 1, c = 4, z = 16
    // become 0.25, 0.25 and 0.0625. Without a finite zero zh is a filler that avoids dividing by
    // 0.
    const double bh = b / c, ch = 1 / c, zh = z != 0 ? 1 / z : 1;
    const bool last = k == m, odd = n % 2 == 1;
    if (zeroDesign) {
      const std::string factor = FormatToString("%s*(U*U+%s)/(U*U+%s*U+%s)", P(kz).c_str(), P(zh).c_str(), P(bh).c_str(),
                                            P(ch).c_str());
      // A trailing "*" announces another factor. The missing gain J follows the last second-order
      // factor, and for an odd order the chain goes on to the first-order one.
      if (!last) d.bandProductText += factor + "*\r\n";
      else if (!odd) d.bandProductText += factor + FormatToString("*(%s)\r\n", P(j).c_str());
      else d.bandProductText += factor + FormatToString("*(%s)*\r\n", P(j).c_str());
      text += FormatToString("%d = ", k) + factor + (last && odd ? " \r\n" : "\r\n");
    } else {
      const std::string factor = FormatToString("%s*U*U/(U*U+%s*U+%s)", P(gk).c_str(), P(bh).c_str(), P(ch).c_str());
      d.bandProductText += factor + (!last || odd ? "*\r\n" : "\r\n");
      text += FormatToString("%d = ", k) + factor + "\r\n";
    }
    // The table's poles belong to the low-pass prototype, so the high-pass poles are solved from
    // the converted quadratic.
    const QuadraticRootPair roots = QuadraticRoots(1, bh, ch);
    text += FormatToString("Poles = %s, %sj\r\n", P(-roots.re).c_str(), P(-roots.im).c_str());
    if (zeroDesign) text += FormatToString("Zeros = 0.0 , %sj\r\n", P(-std::sqrt(zh)).c_str());
  }

  if (n % 2 == 0) {
    // Closes the product after the "*" of the last factor.
    d.lowPassProductText += "1\r\n";
    return kMsgOk;
  }
  // The first-order stage m + 1.
  if (m + 1 >= kStageSlots) return kMsgOk;
  // The real pole follows the m pairs, so n = 5 reads entry 3. It is used as a positive magnitude
  // and negated in the pole text.
  const double p = t.poleRe[m + 1];
  d.lowPassProductText += FormatToString("%s/(U+%s)\r\n", P(p).c_str(), P(p).c_str());
  std::string& text = d.stageText[m];
  const std::string number = P(m + 1);
  // The high-pass corner is the reciprocal of the prototype pole, for example 2 for p = 0.5.
  const double ph = std::fabs(p != 0 ? 1 / p : 0);
  if (!highPass) {
    if (d.setArrays) d.stageF0[m] = norm * p;
    text = FormatToString("F%s=%s/(U+%s)\r\n", number.c_str(), P(p).c_str(), P(p).c_str());
    text += FormatToString("Pole = %s,0j\r\n", P(-p).c_str());
  } else {
    // The stage list holds the high-pass pole, so that an edited list rebuilds it.
    if (d.setArrays) d.stageF0[m] = norm * ph;
    d.bandProductText += FormatToString("U/(U+%s)\r\n", P(ph).c_str());
    text = FormatToString("F%s=U/(U+%s)\r\n", number.c_str(), P(ph).c_str());
    text += FormatToString("Pole = %s,0j\r\n", P(-ph).c_str());
  }
  // A passive design has its values from PassiveLadderValues and needs no stage column.
  if (!d.isActive) return kMsgOk;
  // For n = 5 the second-order stages are 1 and 2. With a gain adjusting stage at 3 the
  // first-order stage is number 4, otherwise 3. Its text stays at stageText[m] in both cases,
  // which is why AddStageLabel subtracts 2 after a gain stage.
  const bool afterGainStage = zeroDesign && (!highPass || d.gainAdjustNeeded);
  const int s = afterGainStage ? m + 2 : m + 1;
  if (s >= kElementColumns) return kMsgOk;
  // One pointer per row of column s; rows 0 to 2 are R1 to R3 and rows 12 and 13 are C1 and C2 in
  // ElementRow's numbering.
  double* column[kElementRows];
  for (int r = 0; r < kElementRows; ++r) column[r] = &d.stageElements[r][s];
  *column[0] = 1;
  if (!highPass) {
    // Values are normalised: with R1 = 1, C1 = 1/p puts the pole 1 / (R1 * C1) at p. The choice
    // only decides whether R2 and R3 are open and short or R2 is 1.
    if (d.spec.oddLowPassStage == 1) {
      *column[1] = kOpenElement;
      *column[2] = kShortElement;
    } else {
      *column[1] = 1;
    }
    *column[12] = p != 0 ? 1 / p : 1;
  } else {
    // Choices 0 and 1 hold R1 at 1 and set the corner by C1 = 1/ph; for ph = 2 that is 0.5, and 1
    // / (1 * 0.5) = 2.
    switch (d.spec.oddHighPassStage) {
      case 0: *column[12] = ph != 0 ? 1 / ph : 1; break;
      case 1:
        *column[1] = kOpenElement;
        *column[2] = kShortElement;
        *column[12] = ph != 0 ? 1 / ph : 1;
        break;
      // Here both capacitors are fixed at 1, so R1 takes the value 1/ph instead of the 1 stored
      // above.
      case 2:
        *column[12] = *column[13] = 1;
        *column[0] = 1 / ph;
        break;
      default: break;
    }
  }
  return kMsgOk;
}

}  // namespace

MessageId WriteLowPassStages(CFilterDesigner& designer, const StageWriterArguments& a) {
  return WriteLowOrHighPass(designer, a, false);
}

MessageId WriteHighPassStages(CFilterDesigner& designer, const StageWriterArguments& a) {
  return WriteLowOrHighPass(designer, a, true);
}

}  // namespace qv
