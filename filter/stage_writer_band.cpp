// The bandpass and notch stage writers: every prototype pole pair becomes two band
// stages (Geffe's transformation for the bandpass), the real pole of an odd order one.
#include <cmath>
#include <numbers>

#include "filter/band_transforms.h"
#include "filter/filter_designer.h"
#include "filter/filter_messages.h"
#include "filter/passive_ladder.h"
#include "filter/prototype_table.h"
#include "filter/stage_elements.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

// Designs a bandpass or notch filter stage by stage from a low-pass prototype. StartBandDesign
// fills the shared Prototype() table, saves its coefficients in d.prototypeCopy and then lets the
// band transform replace them. WriteBand walks the n resulting stages, computes elements for an
// active design and builds the stage and product texts. WritePrototypeText comes last and takes
// the low-pass coefficients from the copy. The copy therefore has to be made before the transform,
// and a failing step ends the design with its message.
constexpr double kTwoPi = 2 * std::numbers::pi;
// The normalised centre frequency of the band stages: U = j at the centre.
constexpr double kBandCentre = 1 / kTwoPi;

// Expects a magnitude, as both callers pass; zero counts as too low, and the limits themselves
// pass. The returned code tells callers that the message is already out.
MessageId CheckMissingGain(double j) {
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

// Common start of the band writers: gains, prototype, the prototype's copy and the band
// transform of every pole pair and of the real pole of an odd order.
MessageId StartBandDesign(CFilterDesigner& d, const StageWriterArguments& a, bool notch, double& g) {
  PrototypeTable& t = Prototype();
  const int n = a.order, m = n / 2;
  // Each of the n band stages takes an equal share: a gain of 8 with n = 3 gives 2 per stage.
  g = std::pow(a.gain, 1.0 / n);
  d.gainCorrection = 1;
  if (MessageId r = MakeFilterPrototype(d, d.spec.response, n, a.rippleDb, a.steepness, a.attenuationDb)) return r;
  // Rows 0, 1 and 2 hold the U coefficient, the constant term and the squared zero of each
  // prototype factor.
  for (int k = 1; k <= n && k < kElementColumns; ++k) {
    d.prototypeCopy[0][k] = t.coefB[k];
    d.prototypeCopy[1][k] = t.coefC[k];
    d.prototypeCopy[2][k] = t.zeroSq[k];
  }
  // Without setArrays the stage gains keep the values already in the designer.
  if (d.setArrays)
    for (int k = 1; k <= n && k < kStageSlots; ++k) d.stageGain[k] = g;
  // The poles stay in the table (the transforms write coefficients only), read from the
  // upper half plane.
  double sigma[kPrototypeSlots + 2] = {}, omega[kPrototypeSlots + 2] = {};
  // Runs to m + 1 because the real pole of an odd order follows the pairs: n = 5 has pairs 1 and 2
  // and the real pole at 3.
  for (int i = 1; i <= m + 1 && i <= kPrototypeSlots; ++i) {
    sigma[i] = t.poleRe[i];
    omega[i] = std::fabs(t.poleIm[i]);
  }
  const bool hasZero = ResponseHasZeros(d.spec.response);
  auto transform = notch ? MakeNotchStages : MakeBandpassStages;
  for (int i = 1; i <= m; ++i) {
    // The copy holds the square of the zero, hence the root. Pair i starts at stage 2i - 1, so for
    // n = 5 the pairs take stages 1 to 4 and the real pole below takes stage 5.
    const double z = std::sqrt(d.prototypeCopy[2][i]);
    transform(d, n, 2 * i - 1, a.bandRatio, kBandCentre, sigma[i], omega[i], 0, z, hasZero);
  }
  if (n % 2 == 1) transform(d, n, n, a.bandRatio, kBandCentre, 0, 0, std::fabs(sigma[m + 1]), 0, hasZero);
  if (!d.isActive)
    PassiveLadderValues(d, n, a.rippleDb, d.spec.sourceLoadResistor, t.normFrequency, t.normFrequency / a.bandRatio);
  return kMsgOk;
}

// The low-pass prototype text of a band design, from the prototype's copy.
void WritePrototypeText(CFilterDesigner& d, int n, bool zeroDesign) {
  const PrototypeTable& t = Prototype();
  auto P = [&](double x) { return FormatPolyNumber(d, x); };
  const int m = n / 2;
  for (int k = 1; k <= m; ++k) {
    // With zeros the leading factor is gk * c / z, which makes the value at U = 0 equal gk: gk =
    // 4, c = 2, z = 8 give 1, and 1 * 8 / 2 is 4 again.
    const double b = d.prototypeCopy[0][k], c = d.prototypeCopy[1][k], z = d.prototypeCopy[2][k];
    const double gk = d.stageGain[k];
    if (zeroDesign)
      d.lowPassProductText += FormatToString("%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n", P(gk * c / z).c_str(), P(z).c_str(),
                                         P(b).c_str(), P(c).c_str());
    else
      d.lowPassProductText += FormatToString("%s/(U*U+%s*U+%s)*\r\n", P(gk * c).c_str(), P(b).c_str(), P(c).c_str());
  }
  if (n % 2 == 1) {
    // The pole can still come from the table, as the band transform replaced the coefficients but
    // not the poles.
    const double p = std::fabs(t.poleRe[m + 1]);
    d.lowPassProductText += FormatToString("%s/(U+%s)\r\n", P(p).c_str(), P(p).c_str());
  } else {
    // Closes the product, since each factor before it ends with "*".
    d.lowPassProductText += "1 \r\n";
  }
}

// The stage's own pole pair, from its quadratic.
QuadraticRootPair BandStagePoles(double b, double c) {
  // Returns the pole with its sign turned, and the caller negates it when printing. b = 2, c = 5
  // give re 1 and im 2. For two real poles just the one nearer zero is given: b = 5, c = 4 give
  // 2.5 - 1.5 = 1.
  QuadraticRootPair r;
  const double delta = b * b - 4 * c;
  if (delta < 0) {
    r.re = b / 2;
    r.im = std::sqrt(4 * c - b * b) / 2;
  } else {
    r.re = b / 2 - std::sqrt(delta) / 2;
  }
  return r;
}

MessageId WriteBand(CFilterDesigner& d, const StageWriterArguments& a, bool notch) {
  double g = 1;
  if (MessageId r = StartBandDesign(d, a, notch, g)) return r;
  const PrototypeTable& t = Prototype();
  auto P = [&](double x) { return FormatPolyNumber(d, x); };
  const int n = a.order;
  const bool zeroDesign = ResponseHasZeros(d.spec.response);
  bool dabpUsed = false, sallenKeyUsed = false;
  // The bound leaves column n + 1 inside the table for the gain adjusting stage.
  for (int j = 1; j <= n && j < kElementColumns - 1; ++j) {
    const bool oddLast = n % 2 == 1 && j == n;
    const bool zeroStage = zeroDesign && !oddLast;
    // Band coefficients are scaled to a centre of U = j, but the squared zeros are relative to
    // kBandCentre = 1 / (2 pi). The factor 4 pi squared brings them to the same scale, so a zero
    // at the centre gives zb = 1.
    const double b = t.coefB[j], c = t.coefC[j], zb = kTwoPi * kTwoPi * t.zeroSq[j];
    double hj = d.stageGain[j];
    if (d.isActive) {
      // With zeros, the real-pole stage is built as MFB whatever circuit was chosen for it.
      const int circuit = zeroDesign && oddLast ? kCircuitMfb : GetStageCircuit(d, j);
      dabpUsed = dabpUsed || circuit == kCircuitDabp;
      sallenKeyUsed = sallenKeyUsed || circuit == kCircuitSallenKey;
      MessageId r = notch ? NotchStageElements(d, j, circuit, zeroStage, a.gain, hj)
                          : BandpassStageElements(d, j, circuit, zeroStage, a.gain, hj);
      if (r) return r;
    }
    const double jMissing = a.gain / d.gainCorrection;
    const bool last = j == n;
    // Decided at the last stage, when the circuit flags cover all stages.
    if (d.isActive && last) {
      if (!notch && (zeroDesign || dabpUsed)) {
        // The difference is relative to the smaller magnitude: gain 10 against 10.005 gives 0.0005
        // and needs no adjustment, against 10.02 it gives 0.002 and does.
        const double smaller = std::fmin(std::fabs(a.gain), std::fabs(d.gainCorrection));
        d.gainAdjustNeeded = std::fabs(std::fabs(a.gain) - std::fabs(d.gainCorrection)) / smaller > 0.001;
        if (d.gainAdjustNeeded) {
          // Rows 0 and 1 are R1 and R2 in ElementRow's numbering, so their ratio is the missing
          // gain.
          d.stageElements[0][n + 1] = 1;
          d.stageElements[1][n + 1] = std::fabs(jMissing);
          if (MessageId r = CheckMissingGain(std::fabs(jMissing))) return r;
        }
      } else if (notch && (zeroDesign || sallenKeyUsed)) {
        // The notch takes the adjusting stage without a tolerance test.
        d.gainAdjustNeeded = 1;
        d.stageElements[0][n + 1] = 1;
        d.stageElements[1][n + 1] = std::fabs(jMissing);
        if (MessageId r = CheckMissingGain(std::fabs(jMissing))) return r;
      }
    }
    std::string& text = d.stageText[j - 1];
    text = "F";
    const std::string tail = last ? "" : "*";
    if (!notch) {
      if (zeroStage) {
        // Makes the factor's magnitude at the centre U = j equal that of hj. With hj = 1, b = 3, c
        // = 5 and zb = 3 this is 5 / 2 = 2.5, and at U = j the factor is 2.5 * 2 / 5 = 1.
        const double kb = hj * std::sqrt(b * b + (c - 1) * (c - 1)) / std::fabs(zb - 1);
        const std::string factor =
            FormatToString("(%s)*(U*U+%s)/(U*U+%s*U+%s)", P(kb).c_str(), P(zb).c_str(), P(b).c_str(), P(c).c_str());
        d.bandProductText += factor + (last ? FormatToString("*(%s)\r\n", P(jMissing).c_str()) : "*\r\n");
        text += FormatToString("%d = ", j) + factor + "\r\n";
      } else {
        const std::string factor =
            FormatToString("(%s)*U/(U*U+%s*U+%s)", P(t.bandGain[j]).c_str(), P(b).c_str(), P(c).c_str());
        if (oddLast && zeroDesign) d.bandProductText += factor + FormatToString("*(%s)\r\n", P(jMissing).c_str());
        else d.bandProductText += factor + tail + "\r\n";
        text += FormatToString("%d = ", j) + factor + "\r\n";
      }
    } else {
      const double gj = d.stageGain[j];
      if (zeroStage) {
        // Fixes the value at U = 0 to hj: hj = 2, c = 3, zb = 6 give kn = 1, and 1 * 6 / 3 = 2.
        const double kn = hj * c / zb;
        const std::string factor =
            FormatToString("(%s)*(U*U+%s)/(U*U+%s*U+%s)", P(kn).c_str(), P(zb).c_str(), P(b).c_str(), P(c).c_str());
        d.bandProductText += factor + (last ? FormatToString("*(%s)\r\n", P(jMissing).c_str()) : "*\r\n");
        text += FormatToString("%d = ", j) + factor + "\r\n";
      } else if (oddLast && zeroDesign) {
        // U*U + 1 vanishes at U = j, so the real-pole stage has its null at the centre.
        const std::string factor = FormatToString("(%s)*(U*U+1)/(U*U+%s*U+%s)", P(gj).c_str(), P(b).c_str(), P(c).c_str());
        d.bandProductText += factor + FormatToString("*(%s)\r\n", P(jMissing).c_str());
        text += FormatToString("%d = ", j) + factor + "\r\n";
      } else {
        d.bandProductText += FormatToString("(%s*U*U+%s)/(U*U+%s*U+%s)", P(gj).c_str(), P(gj).c_str(), P(b).c_str(),
                                        P(c).c_str()) +
                             tail + "\r\n";
        text += FormatToString("%d = (%s)*(U*U+1)/(U*U+%s*U+%s)\r\n", j, P(gj).c_str(), P(b).c_str(), P(c).c_str());
      }
    }
    const QuadraticRootPair poles = BandStagePoles(b, c);
    text += FormatToString(notch ? "Poles = %s, %sj\r\n" : "Poles = %s, %sj \r\n", P(-poles.re).c_str(),
                       P(-poles.im).c_str());
    if (zeroStage) text += FormatToString("Zeros = 0.0 , %sj\r\n", P(-std::sqrt(zb)).c_str());
  }
  WritePrototypeText(d, n, zeroDesign);
  return kMsgOk;
}

}  // namespace

MessageId WriteBandpassStages(CFilterDesigner& designer, const StageWriterArguments& a) {
  return WriteBand(designer, a, false);
}

MessageId WriteNotchStages(CFilterDesigner& designer, const StageWriterArguments& a) {
  return WriteBand(designer, a, true);
}

}  // namespace qv
