// The delay writer: m = n/2 second-order all-pass sections in S, each scaled to the
// requested delay, with element values in ohms and farads.
#include <cmath>

#include "filter/filter_designer.h"
#include "filter/prototype_table.h"
#include "filter/stage_elements.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

// Turns a requested delay into all-pass sections with component values and texts. WriteDelayStages
// fills the shared Prototype() table, scales each pole pair to a section frequency ws and quality
// qd, and passes both to DelaySectionElements. StageColumn lets that function address one stage's
// column of d.stageElements by row; it holds a reference, so writes go straight into the designer.
// The section text and the product texts are then formed from the same scaled values.
struct StageColumn {
  CFilterDesigner& d;
  int k;
  double& operator[](int row) { return d.stageElements[row][k]; }
};

// Fills just the rows the circuit uses and leaves the others as they were. The gain k is a divisor
// in some circuits and must not be zero.
void DelaySectionElements(CFilterDesigner& d, StageColumn& row, int circuit, double ws, double qd, double k) {
  const double rd = d.normResistor * d.elementScale, cd = d.baseCapacitance;
  const double threshold = std::sqrt(2.0) / 2 - 1e-14;
  switch (circuit) {
    case kCircuitMfb:
      row[5] = rd * k;
      row[3] = rd;
      if (qd > threshold && qd <= 20) {
        row[1] = 2 * qd / (ws * cd);
        row[0] = row[1] / 2;
        // Rows 0 and 2 in parallel give row 1 / (4 qd^2): for qd = 1 and row 1 = 4k both are 2k,
        // together 1k. The divisor falls towards zero as qd nears 0.707, so the lower branch puts
        // the whole value in row 0 and opens row 2.
        row[2] = row[0] / (2 * qd * qd - 1);
        row[4] = rd / 2;
      } else if (qd <= threshold) {
        row[1] = 2 * qd / (ws * cd);
        row[0] = row[1] / (4 * qd * qd);
        row[2] = kOpenElement;
        row[4] = rd * qd * qd;
      }
      break;
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
      // The base resistance is 1 / (cd * ws), for example 10k for 10 nF and ws = 10000; rows 0 and
      // 3 are qd times that.
      row[0] = row[3] = qd / (cd * ws);
      row[1] = row[2] = 1 / (cd * ws);
      row[4] = row[6] = row[7] = rd;
      row[5] = rd / 2;
      row[8] = rd * k;
      break;
    case kCircuitFleischerTow:
      row[0] = qd / (cd * ws);
      row[1] = row[2] = 1 / (ws * cd);
      row[3] = row[0] / (2 * k);
      row[4] = rd / k;
      row[5] = 1 / (k * ws * cd);
      row[6] = row[7] = rd;
      break;
    case kCircuitDabp:
      row[0] = qd / (cd * ws);
      row[1] = row[2] = 1 / (cd * ws);
      for (int r = 3; r <= 8; ++r) row[r] = rd;
      break;
    case kCircuitTowThomas2:
      // The other sections' impedance level (farads Cd, ohms Rd): taken as the normalised
      // 1 F and R10k these rows left a section of 1 F capacitors and resistors of a few
      // hundred microohms, which no opamp drives.
      row[0] = kOpenElement;
      row[1] = 1 / (k * ws * cd);
      row[2] = rd * qd / k;
      // Replaces the value the caller stored in row 12, so the caller's defaults have to be set
      // before this function runs.
      row[12] = k * cd;
      row[13] = row[14] = cd;
      row[3] = qd / (ws * cd);
      row[4] = row[7] = 1 / (ws * cd);
      row[5] = row[6] = rd;
      break;
    default: break;  // Sallen-Key and KHN sections: no elements
  }
}

}  // namespace

MessageId WriteDelayStages(CFilterDesigner& d, const StageWriterArguments& a) {
  PrototypeTable& t = Prototype();
  const int n = a.order, m = n / 2;
  // The m sections share the gain equally, 3 each for a gain of 9 and m = 2; the test avoids
  // dividing by m = 0.
  const double g = m > 0 ? std::pow(a.gain, 1.0 / m) : a.gain;
  d.gainCorrection = 1;
  if (MessageId r = MakeFilterPrototype(d, d.spec.response, n, a.rippleDb, a.steepness, a.attenuationDb)) return r;
  for (int k = 1; k <= n && k < kElementColumns; ++k) {
    d.prototypeCopy[0][k] = t.coefB[k];
    d.prototypeCopy[1][k] = t.coefC[k];
    d.prototypeCopy[2][k] = t.zeroSq[k];
  }
  if (d.setArrays)
    for (int k = 1; k <= m && k < kStageSlots; ++k) d.stageGain[k] = g;
  auto P = [&](double x) { return FormatPolyNumber(d, x); };
  // For this writer the bandRatio argument carries the delay.
  const double delay = a.bandRatio;
  double cp = 0, bp = 0;
  for (int j = 1; j <= m && j < kStageSlots; ++j) {
    StageColumn row{d, j};
    const int circuit = GetStageCircuit(d, j);
    if (j % 2 == 1) {
      cp = d.prototypeCopy[1][j];
      bp = d.prototypeCopy[0][j];
    }
    row[12] = row[13] = d.baseCapacitance;
    const double b = t.coefB[j], c = t.coefC[j];
    const double p = std::sqrt(t.poleRe[j] * t.poleRe[j] + t.poleIm[j] * t.poleIm[j]);
    const double k = d.stageGain[j];
    // An all-pass section with coefficients b and c has a delay of 2b / c at zero frequency, and
    // stretching the frequency by s divides it by s. With b = c = 3 and a delay of 0.001 this
    // gives s = 2000.
    const double s = (2 * b / c) / delay;
    const double ws = p * s;
    // The scale s cancels, so the quality depends on the prototype pole alone: a pole with parts 3
    // and 4 has p = 5 and qd = 5 / 6.
    const double qd = ws / (2 * s * t.poleRe[j]);
    const double aa = ws / qd;
    const double w2 = ws * ws;
    if (d.isActive) DelaySectionElements(d, row, circuit, ws, qd, k);
    // Negative exactly when qd is above 0.5, which means a complex pair. Otherwise both poles are
    // real and the one nearer zero is written, with im = 0.
    const double discriminant = aa * aa - 4 * w2;
    double re = 0, im = 0;
    if (discriminant < 0) {
      re = aa / 2;
      im = std::sqrt(-discriminant) / 2;
    } else {
      re = aa / 2 - std::sqrt(discriminant) / 2;
    }
    std::string& text = d.stageText[j - 1];
    text.assign(1, 'F');
    // The numerator differs from the denominator in the sign of aa alone, which mirrors the zeros
    // against the poles and keeps the magnitude at k for all frequencies.
    const std::string section =
        FormatToString("%s*(S*S+%s*S+%s)/(S*S+%s*S+%s)", P(k).c_str(), P(-aa).c_str(), P(w2).c_str(), P(aa).c_str(),
                   P(w2).c_str());
    const std::string prototype = FormatToString("(%s)/(U*U+%s*U+%s)", P(cp * k).c_str(), P(bp).c_str(), P(cp).c_str());
    if (j == m) {
      d.lowPassProductText += prototype + "\r\n";
      d.bandProductText += section + "\r\n";
    } else {
      d.bandProductText += section + "*\r\n";
      if (j % 2 == 1) d.lowPassProductText += prototype + "*\r\n";
    }
    text += FormatToString("%d = ", j) + section + "\r\n";
    text += FormatToString("Poles = %s, %sj\r\n", P(-re).c_str(), P(-im).c_str());
  }
  return kMsgOk;
}

}  // namespace qv
