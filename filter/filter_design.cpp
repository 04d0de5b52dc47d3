/*
 * Turns filter requirements into an order, a design frequency and scaled element values, then
 * passes the result on to the circuit builder. DesignFilter calls WriteFilterText, which runs
 * ComputeFilterDesign, scales the elements, composes the texts and builds the circuit. The Mode 1
 * and Mode 2 helpers fill one DesignQuantities, from which the common tail picks the order and the
 * arguments of a stage writer. Results land in the designer and in the shared prototype table,
 * while g_state carries the order over to the next design. A result other than kMsgOk ends the
 * sequence.
 */
#include "filter/filter_design.h"

#include <cmath>
#include <numbers>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "expr/math_errors.h"
#include "filter/elliptic_prototype.h"
#include "filter/filter_circuit_builder.h"
#include "filter/filter_designer.h"
#include "filter/filter_messages.h"
#include "filter/prototype_table.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

FilterDesignState g_state;
// The constant exists for its initializer: registration happens during static initialization, and
// the reset assigns a fresh state, which puts the order back to 2.
const bool g_registered = RegisterStateReset([] { g_state = FilterDesignState{}; });

// The working quantities of one design.
struct DesignQuantities {
  double fc = 1;
  double ripple = 0;       // R, handed to the prototype and the writers
  // Mode 2 does not set the attenuation, so the stage writers then receive this 10.
  double attenuation = 10; // A
  double gain = 1;         // G
  double steep = 1;
  double q = 1;
  // This value and the discrimination below survive when a zero divisor makes a helper skip its
  // calculation.
  double rho = 10;
  double discrimination = 10;
  double lower = 1, higher = 2;
};

bool IsButterworthOrBessel(int response) { return response == kResponseButterworth || response == kResponseBessel; }

// Gives sqrt((10^(A/10) - 1) / (10^(R/10) - 1)), the selectivity the order rules work from. With A
// = 40 and the default ripple of about 3.01 dB the divisor is about 1, so the result is about 100.
double Discrimination(double attenuation, double ripple, double previous) {
  const double below = std::pow(10.0, ripple / 10) - 1;
  // A ripple of 0 dB makes the divisor 0; the caller's earlier value is returned instead of
  // dividing.
  if (below == 0) return previous;
  return std::sqrt((std::pow(10.0, attenuation / 10) - 1) / below);
}

// A failed check: the message (unless only the order is asked for) and 15055.
MessageId Refuse(const CFilterDesigner& d, MessageId id) {
  // An order-only query shows no message but still gets a failing result, so callers stop either
  // way.
  if (!d.orderOnly) ReportMessage("AE", id);
  return kMsgAlreadyReported;
}

// The ripple field of a Mode 1 block: a value not above 0 and any Butterworth ripple
// become the default ripple (stored back).
void SettleRippleField(CFilterDesigner& d, double& field) {
  if (field <= 0) field = DefaultRipple();
  // An order-only query leaves a positive Butterworth ripple as it was entered.
  if (d.spec.response == kResponseButterworth && !d.orderOnly) field = DefaultRipple();
}

// Both types share one path with the roles of the edges swapped. A low-pass with passband 1000 and
// stopband 2000 gets steep = rho = 2; a high-pass gets the same from 2000 and 1000. The lower and
// higher edges are stored in ascending order for the elliptic rule.
MessageId LowHighMode1(CFilterDesigner& d, DesignQuantities& w, bool highPass) {
  EdgeMode1Block& block = highPass ? d.spec.highPassMode1 : d.spec.lowPassMode1;
  // The negated comparison also refuses a NaN edge, because comparisons with NaN are false. Equal
  // edges are refused too.
  if (!highPass && !(block.stopband > block.passband)) return Refuse(d, kMsgLowPassStopband);
  if (highPass && !(block.stopband < block.passband)) return Refuse(d, kMsgHighPassStopband);
  if (!highPass && block.passband != 0) w.steep = block.stopband / block.passband;
  if (highPass && block.stopband != 0) w.steep = block.passband / block.stopband;
  w.gain = std::pow(10.0, block.gain / 20);
  w.fc = block.passband;
  const double larger = std::fmax(block.passband, block.stopband), smaller = std::fmin(block.passband, block.stopband);
  if (smaller != 0) w.rho = larger / smaller;
  SettleRippleField(d, block.ripple);
  w.discrimination = Discrimination(block.attenuation, block.ripple, w.discrimination);
  // Zero marks a response without ripple; ComputeFilterDesign later replaces it with the table's
  // default ripple.
  w.ripple = IsButterworthOrBessel(d.spec.response) ? 0 : block.ripple;
  w.q = 1;
  w.attenuation = block.attenuation;
  w.lower = highPass ? block.stopband : block.passband;
  w.higher = highPass ? block.passband : block.stopband;
  return kMsgOk;
}

// The edges of a band from its centre and widths.
void SetBandEdges(BandMode1Block& block) {
  const double fc = block.center;
  block.passLow = fc - block.passband / 2;
  block.passHigh = fc + block.passband / 2;
  block.stopLow = fc - block.stopband / 2;
  block.stopHigh = fc + block.stopband / 2;
}

struct BandMeasure {
  double savedPassband, savedStopband;
  bool inverse;
  double d1, d2;  // the lower and upper stopband edges' distances, mapped to the low-pass
};

// An inverse Chebyshev band is designed with its widths scaled to the stopband; the
// geometric centre goes to w.fc and the edges are set from the (scaled) widths.
BandMeasure MeasureBand(const CFilterDesigner& d, DesignQuantities& w, BandMode1Block& block) {
  // The members are filled in declaration order: the user's widths first, so that FinishBand can
  // restore them, then the inverse flag. An order-only query is never treated as inverse and
  // therefore works with unscaled widths.
  BandMeasure m{block.passband, block.stopband, d.spec.response == kResponseInverseChebyshev && !d.orderOnly, 0, 0};
  if (m.inverse) {
    // With passband 100 and stopband 200, r is 2 and the widths become 200 and 400: the passband
    // takes the old stopband width and the ratio of the two stays the same.
    const double r = block.stopband / block.passband;
    block.passband *= r;
    block.stopband *= r;
  }
  const double fc = block.center;
  const double f1 = fc - block.passband / 2, f2 = fc + block.passband / 2;
  // For centre 1000 and passband 100 the edges are 950 and 1050, and their geometric mean is about
  // 998.7, slightly below the arithmetic centre.
  w.fc = std::sqrt(f1 * f2);
  double s1 = fc - block.stopband / 2, s2 = fc + block.stopband / 2;
  // Both edges are divisors below, so an edge of exactly 0 is moved to 1.
  if (s1 == 0) s1 = 1;
  if (s2 == 0) s2 = 1;
  // Each distance runs from a stopband edge to its geometric mirror fc*fc/s. With centre 1000,
  // passband 100 and stopband 200, the edge 900 gives about 208.3 and the edge 1100 about 193.2.
  m.d1 = std::fabs(w.fc * w.fc / s1 - s1);
  m.d2 = std::fabs(s2 - w.fc * w.fc / s2);
  SetBandEdges(block);
  return m;
}

// Gain, ripple, discrimination and Q of a band; the widths the user gave come back.
void FinishBand(CFilterDesigner& d, DesignQuantities& w, BandMode1Block& block, const BandMeasure& m) {
  w.gain = std::pow(10.0, block.gain / 20);
  SettleRippleField(d, block.ripple);
  w.discrimination = Discrimination(block.attenuation, block.ripple, w.discrimination);
  w.ripple = IsButterworthOrBessel(d.spec.response) ? 0 : block.ripple;
  // Q must be taken before the widths are restored, since an inverse Chebyshev band is designed
  // with the scaled passband. The value is also stored in the Mode 2 block.
  if (block.passband != 0) {
    w.q = w.fc / block.passband;
    d.spec.bandNotchMode2.q = w.q;
  }
  if (m.inverse) {
    block.passband = m.savedPassband;
    block.stopband = m.savedStopband;
    SetBandEdges(block);
  }
  w.attenuation = block.attenuation;
}

MessageId BandpassMode1(CFilterDesigner& d, DesignQuantities& w) {
  BandMode1Block& block = d.spec.bandPassMode1;
  if (!(block.passband < block.stopband)) return Refuse(d, kMsgBandpassPbAboveSb);
  // The lower passband edge must be positive, as MeasureBand takes the square root of the product
  // of both edges. Centre 1000 with passband 2000 puts it at 0 and is refused.
  if (!(block.center - block.passband / 2 > 0)) return Refuse(d, kMsgBandpassHalfPb);
  if (!(block.center - block.stopband / 2 > 0)) return Refuse(d, kMsgBandpassHalfSb);
  const BandMeasure m = MeasureBand(d, w, block);
  // The smaller distance is the harder demand on a bandpass, so the order chosen for it covers the
  // other edge as well. Distances of 208.3 and 193.2 over a passband of 100 give a ratio of about
  // 1.93.
  const double dd = m.d2 < m.d1 ? m.d2 : m.d1;
  if (block.passband != 0) w.steep = w.rho = dd / block.passband;
  FinishBand(d, w, block, m);
  // The elliptic order rule takes the edge ratio the prototype is made with (the
  // stopband width mapped to the low-pass, over the passband width): the ratio of the
  // two widths themselves overstates the steepness of a wide band and gave orders whose
  // filters missed the attenuation at the lower stopband edge.
  w.lower = block.passband;
  w.higher = dd;
  return kMsgOk;
}

MessageId NotchMode1(CFilterDesigner& d, DesignQuantities& w) {
  BandMode1Block& block = d.spec.notchMode1;
  if (!(block.passband > block.stopband)) return Refuse(d, kMsgNotchPbBelowSb);
  if (!(block.center - block.passband / 2 > 0)) return Refuse(d, kMsgNotchHalfPb);
  if (!(block.center - block.stopband / 2 > 0)) return Refuse(d, kMsgNotchHalfSb);
  const BandMeasure m = MeasureBand(d, w, block);
  // Here the distance is the divisor of the ratio, so the larger one gives the smaller ratio and
  // thus the harder demand.
  const double dd = m.d2 > m.d1 ? m.d2 : m.d1;
  if (dd != 0) {
    // Widening the passband to twice the distance makes the ratio 2, which keeps its logarithm and
    // inverse hyperbolic cosine above 0 in the order rules.
    if (!(block.passband / dd > 1)) block.passband = 2 * dd;
    w.steep = w.rho = block.passband / dd;
  }
  FinishBand(d, w, block, m);
  w.lower = dd;
  w.higher = block.passband;
  return kMsgOk;
}

// Takes the order straight from the block instead of deriving it, and leaves rho, discrimination
// and the edges at their defaults. Values clamped here are written back to the requirements.
void Mode2(CFilterDesigner& d, DesignQuantities& w, int& n) {
  FilterRequirements& s = d.spec;
  const bool noRipple = IsButterworthOrBessel(s.response);
  switch (s.filterType) {
    case kFilterLowPass:
    case kFilterHighPass: {
      LowHighMode2Block& block = s.lowHighMode2;
      w.gain = std::pow(10.0, 0.05 * block.gain);
      w.fc = block.cutoff;
      w.ripple = block.ripple;
      if (block.steepness < 1) block.steepness = 1;
      w.steep = block.steepness;
      if (noRipple) w.ripple = 0;
      else if (w.ripple <= 0) w.ripple = 1;
      n = block.order;
      w.q = 1;
      break;
    }
    case kFilterBandpass:
    case kFilterNotch: {
      BandNotchMode2Block& block = s.bandNotchMode2;
      // With Q at least 1, h is at most 0.5, so for a positive centre the lower edge stays
      // positive and the square root is valid.
      if (block.q < 1) block.q = 1;
      const double h = 0.5 / block.q;
      const double f1 = (1 - h) * block.center, f2 = (1 + h) * block.center;
      w.fc = std::sqrt(f1 * f2);
      // For Q = 5 and centre 1000, h is 0.1, the edges are 900 and 1100, fc is about 995 and the
      // resulting Q about 4.97, a little under the one entered.
      w.q = w.fc / (f2 - f1);
      if (block.steepness < 1) block.steepness = 1;
      w.steep = block.steepness;
      w.gain = std::pow(10.0, 0.05 * block.gain);
      w.ripple = block.ripple > 0 ? block.ripple : 1;
      if (noRipple) w.ripple = 0;
      n = block.order;
      break;
    }
    default: {
      DelayMode2Block& block = s.delayMode2;
      // The frequency is fixed for a delay filter; the requested delay reaches its stage writer
      // through bandRatio.
      w.fc = 1000;
      w.steep = block.steepness;
      if (block.steepness < 1) block.steepness = 1;
      w.gain = std::pow(10.0, 0.05 * block.gain);
      w.ripple = 1;
      n = block.order;
      w.q = 1;
      break;
    }
  }
}

// The order rule of the response for Mode 1 requirements.
void OrderFromRules(CFilterDesigner& d, const DesignQuantities& w, int& n) {
  switch (d.spec.response) {
    case kResponseButterworth:
      // The order is the logarithm of the discrimination to the base rho, rounded up: about 100
      // with rho = 10 gives 2. If a guard fails, n keeps the order it came in with.
      if (w.rho != 0 && w.discrimination != 0 && std::log(w.rho) != 0)
        n = static_cast<int>(std::ceil(std::log(w.discrimination) / std::log(w.rho)));
      break;
    case kResponseBessel: n = BesselOrderSearch(w.attenuation, w.higher / w.fc); break;
    case kResponseChebyshev:
    case kResponseInverseChebyshev: {
      double a = GuardedAcosh(w.rho);
      // The floor keeps the division below finite when rho is close to 1. With rho = 2 and a
      // discrimination of 100 the quotient is 5.298 / 1.317, about 4.02, so the order is 5.
      if (!(a > 0.001)) a = 0.001;
      n = static_cast<int>(std::ceil(GuardedAcosh(w.discrimination) / a));
      // A passive order of 1 is odd and would pass the parity step in ComputeFilterDesign, only to
      // be raised to 2 by the minimum there. Setting 3 keeps the order odd.
      if (!d.isActive && n < 2) {
        n = 3;
        d.spec.lowHighMode2.order = 3;
      }
      break;
    }
    case kResponseElliptic: n = EllipticOrder(w.ripple, w.lower, w.attenuation, w.higher); break;
    default: break;
  }
}

void ResetDesignWorkingState(CFilterDesigner& d) {
  if (d.setArrays) {
    d.stageFN.fill(0);
    d.stageF0.fill(0);
    d.stageQ0.fill(0);
  }
  ClearPrototypeSlots();
  for (auto& row : d.prototypeCopy)
    for (double& v : row) v = 0;
  d.unitDefineText.clear();
  d.lowPassProductText.clear();
  d.bandProductText.clear();
  d.gainAdjustNeeded = 0;
  // Places no stage writer fills keep these start values until ScaleElements runs.
  for (int r = 0; r < kElementRows; ++r)
    for (int c = 0; c < kElementColumns; ++c) d.stageElements[r][c] = r < 12 ? 1e100 : 1.0;
}

// Rows multiplied by the impedance scale are matched by rows 12 to 16 divided by it, so their
// products, and with them the frequencies, do not move. Column 0 is not scaled.
void ScaleElements(CFilterDesigner& d) {
  const double z = d.spec.impedanceScale;
  for (int column = 1; column < kElementColumns; ++column) {
    auto at = [&](int row) -> double& { return d.stageElements[row][column]; };
    if (d.isActive) {
      if (d.spec.filterType != kFilterDelay) {
        // These two steps together divide the products by omegaNorm, which moves a normalized
        // stage to the design frequency. At fc = 1000 the factors are about 15915 and 1e-8.
        for (int r = 0; r <= 11; ++r) at(r) *= d.elementScale;
        for (int r = 12; r <= 16; ++r) at(r) *= 1 / (d.elementScale * d.omegaNorm);
      }
      for (int r = 12; r <= 16; ++r) at(r) /= z;
      for (int r = 0; r <= 11; ++r) at(r) *= z;
    } else {
      for (int r = 12; r <= 16; ++r) at(r) /= z;
      for (int r = 17; r <= 21; ++r) at(r) *= z;
      at(0) *= z;
      at(1) *= z;
    }
  }
}

// Low-pass yields null, and WriteFilterText then adds no second line to the note.
const char* IdealResponseLine(int type) {
  switch (type) {
    case kFilterBandpass: return "BP = Ideal bandpass response";
    case kFilterHighPass: return "HP = Ideal high-pass response";
    case kFilterNotch: return "BR = Ideal notch response";
    case kFilterDelay: return "AP = Ideal delay response";
    default: return nullptr;
  }
}

// A floating-point fault of the design (a NaN or infinity on its way into a part value)
// is reported here and fails the design.
MessageId ReportPendingMathError() {
  const MessageId fault = ReportMathError();
  if (fault == kMsgOk) return kMsgOk;
  ReportMessage("E", fault);
  return kMsgAlreadyReported;
}

}  // namespace

MessageId ComputeFilterDesign(CFilterDesigner& d) {
  ResetDesignWorkingState(d);
  PrototypeTable& table = Prototype();
  if (table.defaultRipple == 0) table.defaultRipple = DefaultRipple();
  FilterRequirements& s = d.spec;
  DesignQuantities w;
  int n = g_state.order;
  const int type = s.filterType;
  // Delay has no Mode 1; the test comes first, so specMode is not consulted for it.
  const bool mode2 = type == kFilterDelay || s.specMode[type] == 2;
  if (mode2) {
    Mode2(d, w, n);
  } else {
    MessageId r = kMsgOk;
    if (type == kFilterLowPass || type == kFilterHighPass) r = LowHighMode1(d, w, type == kFilterHighPass);
    else if (type == kFilterBandpass) r = BandpassMode1(d, w);
    else r = NotchMode1(d, w);
    if (r) return r;
    OrderFromRules(d, w, n);
  }
  // Common tail.
  const bool chebyshevFamily = s.response == kResponseChebyshev || s.response == kResponseInverseChebyshev;
  // A passive Chebyshev order is made odd, so 4 becomes 5. The message appears only in Mode 2,
  // where the order was entered rather than calculated.
  if (chebyshevFamily && !d.isActive && n % 2 == 0) {
    if (mode2 && !d.orderOnly) ReportMessage("AE", kMsgPassiveChebyshevOdd);
    ++n;
  }
  // Moves the design frequency from the passband edge to the stopband edge: a low-pass at 1000
  // with steepness 2 is designed at 2000. Mode 1 bands get their counterpart from the width
  // scaling in MeasureBand.
  if (s.response == kResponseInverseChebyshev) {
    if (type == kFilterLowPass) w.fc *= w.steep;
    else if (type == kFilterHighPass) w.fc /= w.steep;
  }
  table.normFrequency = w.fc;
  s.designFrequency = w.fc;
  if (w.ripple == 0) w.ripple = table.defaultRipple;
  s.rippleUsed = w.ripple;
  s.gainFactor = w.gain;
  if (n < 2) n = 2;
  g_state.order = n;
  d.designOrder = n;
  // By now the order, design frequency, ripple and gain factor are stored, but no stage has been
  // written.
  if (d.orderOnly) return kMsgOk;
  if ((type == kFilterBandpass || type == kFilterNotch) && w.steep < 1) return Refuse(d, kMsgBandEdgesAboveCentre);
  if (n > kMaxFilterOrder || (n < 2 && type != kFilterDelay)) {
    ReportMessage("AE", kMsgFilterOrderRange, n, kMaxFilterOrder);
    return kMsgAlreadyReported;
  }
  if (s.response == kResponseBessel && n > kMaxBesselOrder) return Refuse(d, kMsgBesselOrderLimit);

  d.elementScale = w.fc * 100 / (2 * kPi);
  d.omegaNorm = 2 * kPi * w.fc;
  // Multiplied by elementScale this gives 10000, whatever the design frequency.
  d.normResistor = 10000 / d.elementScale;
  d.baseCapacitance = 1e-8;
  d.lowPassProductText = ".define LP \r\n";
  if (!d.isActive) d.stageGain.fill(1);
  g_state.acFocusFrequencyLow = g_state.acFocusFrequencyHigh = table.normFrequency;

  StageWriterArguments a;
  a.order = n;
  a.bandRatio = w.q;
  a.rippleDb = w.ripple;
  a.gain = w.gain;
  a.steepness = w.steep;
  a.attenuationDb = w.attenuation;
  switch (type) {
    case kFilterLowPass:
      // Integer division: orders 4 and 5 both give 2, and the writer sees the full order in its
      // arguments.
      d.stageCount = d.sectionCount = n / 2;
      return WriteLowPassStages(d, a);
    case kFilterHighPass:
      d.stageCount = d.sectionCount = n / 2;
      d.bandProductText = ".define HP \r\n";
      return WriteHighPassStages(d, a);
    case kFilterBandpass:
    case kFilterNotch:
      d.stageCount = d.isActive ? n : n / 2;
      d.sectionCount = n;
      // Replaces the single focus frequency by approximate band edges: fc = 1000 and Q = 5 give
      // 900 and 1100.
      g_state.acFocusFrequencyLow = w.fc * (1 - 0.5 / w.q);
      g_state.acFocusFrequencyHigh = w.fc * (1 + 0.5 / w.q);
      if (type == kFilterBandpass) {
        d.bandProductText = ".define BP \r\n";
        return WriteBandpassStages(d, a);
      }
      d.bandProductText = ".define BR\r\n";
      return WriteNotchStages(d, a);
    default:
      d.stageCount = d.sectionCount = n / 2;
      d.bandProductText = ".define AP \r\n";
      // For this writer the field holds the delay, not a Q.
      a.bandRatio = s.delayMode2.delay;
      return WriteDelayStages(d, a);
  }
}

MessageId WriteFilterText(CFilterDesigner& d, bool createCircuit) {
  // Clears faults left from earlier work, which would otherwise be reported against this design.
  ResetMathErrors();
  if (MessageId r = ComputeFilterDesign(d)) return r;
  if (d.orderOnly) return kMsgOk;
  ScaleElements(d);
  d.unitDefineText = ".define U (S/(2*PI*" + FormatPolyNumber(d, Prototype().normFrequency) + "))\r\n";
  d.responseNoteText = "LP = Ideal low-pass response based upon choice of filter type and response. \r\n";
  if (const char* line = IdealResponseLine(d.spec.filterType))
    d.responseNoteText += std::string(line) +
                          " transformed from the low pass response.  \r\nThe circuit above is designed to match this "
                          "transfer response. \r\n";
  // The slot after the last stage takes the gain still missing: a wanted factor of 10 with a
  // correction of 4 gives 2.5. The bound keeps the index inside the array.
  if (d.setArrays && d.stageCount + 1 < kStageSlots)
    d.stageGain[d.stageCount + 1] = d.gainCorrection > 0 ? d.spec.gainFactor / d.gainCorrection : 1;
  MessageId result = kMsgOk;
  if (createCircuit || d.showCircuit || d.plotsOpen) {
    if (d.showCircuit || createCircuit) result = AddFilterCircuit(d, d.stageCount, d.designOrder, createCircuit);
    if (d.plotsOpen && !createCircuit && d.responseCircuitRequest) {
      // The flag is up only during this call, so the builder can tell the response circuit from
      // the shown one.
      d.responseBuild = 1;
      result = AddFilterCircuit(d, d.stageCount, d.designOrder, false);
      d.responseBuild = 0;
    }
    if (result == kMsgOk) result = ReportPendingMathError();
  }
  // The texts are cleared after a failed build as well, so none of them leaks into the next
  // design.
  d.responseNoteText.clear();
  for (int k = 0; k < d.stageCount && k < kStageSlots; ++k) d.stageText[k].clear();
  // Catches faults when no circuit was built, since the check above runs only inside that branch.
  if (result == kMsgOk) result = ReportPendingMathError();
  if (result == kMsgOk) d.lastGoodSpec = d.spec;
  return result;
}

MessageId DesignFilter(CFilterDesigner& designer, bool createCircuit) {
  const MessageId result = WriteFilterText(designer, createCircuit);
  // Runs whether or not the design succeeded.
  if (createCircuit) ForgetFilterOwnedWindows();
  return result;
}

}  // namespace qv
