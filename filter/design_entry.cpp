/*
 * Derives from a finished design what the user sees of it: a title, a plot range, analysis rows
 * and a tolerance mask. SetUpResponseAnalysis is the main path: it obtains the circuit's analysis
 * document, computes the frequency range, sizes and fills the AC rows, and has SetUpTransientRows
 * fill the transient ones. The title and the mask are built independently of that path. The ranges
 * and time steps scale with designFrequency, so the design must have set it before these calls.
 */
#include "filter/design_entry.h"

#include <cmath>

#include "analysis/limits_data.h"
#include "circuit/cct_doc.h"
#include "filter/band_transforms.h"
#include "filter/filter_designer.h"
#include "filter/stage_writers.h"
#include "plot/g2d_doc.h"
#include "plot/plot_object.h"

namespace qv {
namespace {

// The circuit named in the title: one circuit for every stage, else "Mixed".
const char* TitleCircuitName(const CFilterDesigner& d) {
  // In this table entry 0 serves designs of mixed stages, so the passive circuits are entries 1
  // and 2.
  if (!d.isActive) return PassiveCircuitNameTable[d.spec.passiveCircuit == 1 ? 2 : 1];
  const int count = GetStageCount(d);
  const int first = GetStageCircuit(d, 1);
  for (int k = 2; k <= count; ++k)
    if (GetStageCircuit(d, k) != first) return PassiveCircuitNameTable[0];
  return first >= 0 && first < kFilterCircuitCount ? FilterCircuitNameTable[first] : "";
}

// Goes up to the next multiple of the decade, even from an exact one: 3236 gives 4000 and 2000
// gives 3000. x must be positive for the logarithm.
double RaiseToDecadeStep(double x) {
  const double decade = std::pow(10.0, std::floor(std::log10(x)));
  return decade * (std::floor(x / decade) + 1);
}

// An exact multiple stays as it is, unlike in RaiseToDecadeStep: 309 gives 300 and 300 gives 300.
// x must be positive here too.
double LowerToDecadeStep(double x) {
  const double decade = std::pow(10.0, std::floor(std::log10(x)));
  return decade * std::floor(x / decade);
}

// A curve row; `options` chooses the linear axes (the response's frequency axis is
// logarithmic, its levels in decibels, degrees and seconds linear).
void SetRow(LimitsRow& row, const std::string& x, const std::string& y, const std::string& xRange,
            const std::string& yRange, char group, int style, std::uint16_t options) {
  // Init comes first so that the style, options and expressions are laid over a fresh row rather
  // than over what an earlier design left.
  row.Init();
  row.SetDefaultStyle(style);
  row.options = options;
  row.xExpression = x;
  row.yExpression = y;
  row.xRange = xRange;
  row.yRange = yRange;
  row.plotGroup = group;
}

}  // namespace

std::string MakeDesignTitle(const CFilterDesigner& d) {
  const FilterRequirements& s = d.spec;
  std::string title = FormatToString("%s %s %s\r\n", s.typeText.c_str(), s.responseText.c_str(), TitleCircuitName(d));
  const int type = s.filterType;
  // Delay counts as Mode 2 whatever specMode holds, which keeps it out of the notch branch at the
  // end of this chain.
  const bool mode2 = type == kFilterDelay || s.specMode[type] == 2;
  if (mode2) {
    if (type == kFilterLowPass || type == kFilterHighPass) {
      const LowHighMode2Block& b = s.lowHighMode2;
      title += FormatToString("Gain=%gdB Cutoff Frequency=%gHz Ripple=%gdB Order=%d\r\n", b.gain, b.cutoff, b.ripple,
                          b.order);
    } else {
      const BandNotchMode2Block& b = s.bandNotchMode2;
      title += FormatToString("Gain=%gdB Center Frequency=%gHz Ripple=%gdB Order=%d Q=%g\r\n", b.gain, b.center, b.ripple,
                          b.order, b.q);
    }
  } else if (type == kFilterLowPass || type == kFilterHighPass) {
    const EdgeMode1Block& b = type == kFilterLowPass ? s.lowPassMode1 : s.highPassMode1;
    title += FormatToString(
        "Passband Gain = %g dB  Passband Ripple (R) = %g dB  Passband Frequency (Fc) = %gHz \r\nStopband "
        "Attenuation (A) = %g dB  Stopband Frequency (Fs) = %g Hz\r\n",
        b.gain, b.ripple, b.passband, b.attenuation, b.stopband);
  } else {
    const BandMode1Block& b = type == kFilterBandpass ? s.bandPassMode1 : s.notchMode1;
    title += FormatToString(
        "Center Frequency=%gHz Passband Gain=%gdB Passband Ripple (Kp) = %g dB at Passband (PB) = %g Hz  Stopband "
        "Attenuation (Ks) = %g dB at Stopband (SB) = %g Hz\r\n",
        b.center, b.gain, b.ripple, b.passband, b.attenuation, b.stopband);
  }
  if (d.isActive)
    title += FormatToString("Impedance Scale Factor=%g, and OPAMP model=%s", s.impedanceScale, s.opampModel.c_str());
  else
    title += FormatToString("Impedance Scale Factor=%g", s.impedanceScale);
  // The title ends without a line break; the lines before it end in CR LF.
  return title;
}

// Low-pass and high-pass get three decades: a design frequency of 1000 gives 100 to 100000. The
// band types choose between rounded decade steps for a wide band and a symmetric linear span for a
// narrow one.
void GetResponseFrequencyRange(const CFilterDesigner& d, double& fmax, double& fmin) {
  const FilterRequirements& s = d.spec;
  const double fc = s.designFrequency;
  switch (s.filterType) {
    case kFilterLowPass:
    case kFilterHighPass:
      fmax = 100 * fc;
      fmin = 0.1 * fc;
      break;
    case kFilterDelay:
      fmax = 2 * fc;
      fmin = 0.01 * fc;
      break;
    default: {
      const bool mode2 = s.specMode[s.filterType] == 2;
      const BandMode1Block& block = s.filterType == kFilterBandpass ? s.bandPassMode1 : s.notchMode1;
      // Q is read from the Mode 2 block in both modes, so that block must hold the band's Q for a
      // Mode 1 design as well.
      const double q = s.bandNotchMode2.q;
      const double b = mode2 ? fc : block.center;
      const double w = mode2 ? fc / q : block.stopband;
      if (q <= 2) {
        // l and h are the band edges that lie geometrically about the centre, a distance b/q
        // apart. For b = 1000 and q = 1 they are 618 and 1618; halving and doubling them, then
        // rounding outward, gives 300 to 4000.
        const double l = (std::sqrt(4 * q * q + 1) - 1) * b / (2 * q);
        const double h = l + b / q;
        fmin = LowerToDecadeStep(l / 2);
        fmax = RaiseToDecadeStep(2 * h);
      } else {
        if (mode2) {
          // Two bandwidths on either side of the centre: b = 1000 and q = 10 give 800 to 1200. As
          // q is above 2 here, the lower end stays positive.
          fmax = b * (2 / q + 1);
          fmin = b * (1 - 2 / q);
        } else {
          // Mode 1 takes the full stopband width on either side. A stopband as wide as the centre
          // frequency would bring fmin to 0 or below, which the floor below prevents.
          fmax = b + w;
          fmin = b - w;
        }
        if (fmin <= 0.001) fmin = 0.001;
      }
      break;
    }
  }
  // The frequency axis is logarithmic, so the lower end must be positive. The negated test also
  // turns a NaN into 1, which fmin <= 0 would let through.
  if (!(fmin > 0)) fmin = 1;
}

void SetUpTransientRows(const CFilterDesigner& d, CG2DDoc& analysis) {
  AnalysisKindLimits& tran = analysis.limits.kinds[kLimitsTransient];
  // The rows are sized before they are indexed; when that fails the transient settings stay
  // untouched.
  if (analysis.limits.SetLimitsRowCount(kLimitsTransient, 2) != 0) return;
  // Plotted, and listed in the numeric output, where the user reads the numbers.
  const std::uint16_t linear = kRowLinearX | kRowLinearY | kRowNumericOutput;
  SetRow(tran.rows[0], "T", "V(IN)", "AUTO", "AUTO", '1', 0, linear);
  SetRow(tran.rows[1], "T", "V(OUT)", "AUTO", "AUTO", '1', 1, linear);
  const double fc = d.spec.designFrequency;
  // The range is ten periods of the design frequency at a hundred steps or more each: 1000 Hz
  // gives 0.01 s with a maximum step of 1e-05 s. A zero frequency would make both infinite.
  tran.fields[kTranTimeRange] = FormatToString("%g", 10 / fc);
  tran.fields[kTranMaxTimeStep] = FormatToString("%g", 0.01 / fc);
  tran.present = true;
}

void SetUpResponseAnalysis(const CFilterDesigner& d, CCTDoc& circuit) {
  CG2DDoc* analysis = FilterAnalysisDocument(circuit);
  if (!analysis) return;
  double fmax = 0, fmin = 0;
  GetResponseFrequencyRange(d, fmax, fmin);
  AnalysisKindLimits& ac = analysis->limits.kinds[kLimitsAc];
  ac.fields[kAcFrequencyRange] = FormatToString("%.10g,%.10g", fmax, fmin);
  // The ideal curve accompanies the gain curve and is never plotted alone; it also needs
  // savePolynomialText.
  const bool ideal = d.plotGain && d.savePolynomialText;
  const int gainRows = ideal ? 2 : d.plotGain ? 1 : 0;
  // This count must match the rows appended below under the same flags, because row++ does no
  // bounds check.
  const int count = gainRows + (d.plotPhase ? 1 : 0) + (d.plotGroupDelay ? 1 : 0);
  if (analysis->limits.SetLimitsRowCount(kLimitsAc, count) != 0) return;
  SetUpTransientRows(d, *analysis);
  // Doubling V(OUT) lifts a passive filter's gain curve by about 6.02 dB; a constant positive
  // factor leaves its phase and group delay unchanged.
  const std::string prefix = d.isActive ? "" : "2*";
  const std::string xRange = FormatToString("%g,%g", fmax, fmin);
  static const char* const kIdealNames[kFilterTypeCount] = {"LP", "HP", "BP", "BR", "AP"};
  // Each row is plotted and listed in the numeric output.
  const std::uint16_t options = kRowLinearY | kRowNumericOutput;
  int row = 0;
  if (d.plotGain) SetRow(ac.rows[row++], "f", "DB(" + prefix + "V(OUT))", xRange, "AUTO", '1', 0, options);
  if (ideal)
    SetRow(ac.rows[row++], "f", std::string("DB(") + kIdealNames[d.spec.filterType] + ")", xRange, "AUTO", '1', 1,
           options);
  // Phase leaves the gain plot only when the ideal curve is drawn and separatePlots is set. Group
  // delay then takes the next group: with both, gain, phase and delay are in 1, 2 and 3; without
  // the ideal curve, phase stays in 1 and delay goes to 2.
  const char phaseGroup = gainRows == 2 && d.separatePlots ? '2' : '1';
  if (d.plotPhase) SetRow(ac.rows[row++], "f", "PH(" + prefix + "V(OUT))", xRange, "AUTO", phaseGroup, 2, options);
  if (d.plotGroupDelay)
    SetRow(ac.rows[row++], "f", "GD(" + prefix + "V(OUT))", xRange, "AUTO",
           d.separatePlots ? static_cast<char>(phaseGroup + 1) : phaseGroup, 3, options);
  ac.fields[kAcPointCount] = FormatToString("%d", d.dataPoints);
  // The response is swept logarithmically, with the operating point computed first.
  analysis->limits.acSweepMethod = kSweepLog;
  // The flag is added with |= so that options already set on this analysis survive.
  ac.optionFlags |= kOptionAutoScaleRanges;
  ac.present = true;
}

// Traces the limits as one closed outline, out along one limit and back along the other. The edges
// come from the Mode 1 blocks without a look at specMode, so those blocks must describe the
// design. Delay filters have no such limits and get no mask.
void DrawRequirementsMask(const CFilterDesigner& d, CG2DDoc& analysis) {
  const FilterRequirements& s = d.spec;
  if (s.filterType == kFilterDelay) return;
  // gainFactor is a plain ratio and must be positive: 10 becomes 20 dB.
  const double g = 20 * std::log10(s.gainFactor);
  double ripple = 0, attenuation = 0, fc = 0, fs = 0;
  const BandMode1Block* band = nullptr;
  switch (s.filterType) {
    case kFilterLowPass:
    case kFilterHighPass: {
      const EdgeMode1Block& b = s.filterType == kFilterLowPass ? s.lowPassMode1 : s.highPassMode1;
      ripple = b.ripple;
      attenuation = b.attenuation;
      fc = b.passband;
      fs = b.stopband;
      break;
    }
    default:
      band = s.filterType == kFilterBandpass ? &s.bandPassMode1 : &s.notchMode1;
      ripple = band->ripple;
      attenuation = band->attenuation;
      break;
  }
  // An even-order Chebyshev or elliptic response ripples upward from the nominal gain, others
  // downward. With 0 dB gain and 3 dB ripple the passband lies between 0 and 3 dB for order 4, and
  // between -3 and 0 dB for order 5.
  const bool aboveGain = (s.response == kResponseChebyshev || s.response == kResponseElliptic) && d.designOrder % 2 == 0;
  const double top = aboveGain ? g + ripple : g;
  const double bottom = top - ripple;
  // With one of these modes the coordinate passed is just 0: the mode, not the number, ties the
  // point to the edge of the plot, so the mask needs no knowledge of the axis range.
  constexpr int kLeft = 1, kRight = 2, kTopEdge = 2;
  auto point = [](double x, int xMode, double y, int yMode) { return PlotObjectPoint{x, xMode, y, yMode}; };
  std::vector<PlotObjectPoint> p;
  switch (s.filterType) {
    case kFilterLowPass:
      // Neighbouring points are joined, so their order is the shape. With top 0, ripple 3,
      // attenuation 40, fc 1000 and fs 2000 the upper limit drops from 0 to -40 dB at 2000 Hz, and
      // the lower limit holds -3 dB up to 1000 Hz.
      p = {point(0, kLeft, top, 0), point(fs, 0, top, 0), point(fs, 0, top - attenuation, 0),
           point(0, kRight, top - attenuation, 0), point(0, kRight, 0, kTopEdge), point(fc, 0, 0, kTopEdge),
           point(fc, 0, bottom, 0), point(0, kLeft, bottom, 0)};
      break;
    case kFilterHighPass:
      p = {point(0, kLeft, top - attenuation, 0), point(fs, 0, top - attenuation, 0), point(fs, 0, top, 0),
           point(0, kRight, top, 0), point(0, kRight, bottom, 0), point(fc, 0, bottom, 0),
           point(fc, 0, 0, kTopEdge), point(0, kLeft, 0, kTopEdge)};
      break;
    case kFilterBandpass:
      // The upper limit runs left to right over stopLow and stopHigh, then the lower limit returns
      // from passHigh to passLow; swapping either pair would make the outline cross itself.
      p = {point(0, kLeft, top - attenuation, 0), point(band->stopLow, 0, top - attenuation, 0),
           point(band->stopLow, 0, top, 0), point(band->stopHigh, 0, top, 0),
           point(band->stopHigh, 0, top - attenuation, 0), point(0, kRight, top - attenuation, 0),
           point(0, kRight, 0, kTopEdge), point(band->passHigh, 0, 0, kTopEdge), point(band->passHigh, 0, bottom, 0),
           point(band->passLow, 0, bottom, 0), point(band->passLow, 0, 0, kTopEdge), point(0, kLeft, 0, kTopEdge)};
      break;
    default:
      p = {point(0, kLeft, top, 0), point(band->stopLow, 0, top, 0), point(band->stopLow, 0, top - attenuation, 0),
           point(band->stopHigh, 0, top - attenuation, 0), point(band->stopHigh, 0, top, 0), point(0, kRight, top, 0),
           point(0, kRight, bottom, 0), point(band->passHigh, 0, bottom, 0), point(band->passHigh, 0, 0, kTopEdge),
           point(band->passLow, 0, 0, kTopEdge), point(band->passLow, 0, bottom, 0), point(0, kLeft, bottom, 0)};
      break;
  }
  // Repeating the first point closes the outline.
  p.push_back(p.front());
  PlotObject mask;
  mask.type = kPlotObjectPoly;
  mask.points = std::move(p);
  // The mask is appended, so a second call on the same document adds a second mask.
  analysis.kindSettings[kLimitsAc].objects.push_back(std::move(mask));
}

// The document is made once and kept in the circuit, so later calls return the same one. Without a
// registered factory the result is null, which callers must test.
CG2DDoc* FilterAnalysisDocument(CCTDoc& circuit) {
  if (!circuit.analysisDocument) {
    AnalysisDocumentFactory factory = GetAnalysisDocumentFactory();
    if (!factory) return nullptr;
    circuit.analysisDocument = factory(circuit);
  }
  // The cast is unchecked: the factory has to produce a CG2DDoc.
  return static_cast<CG2DDoc*>(circuit.analysisDocument);
}

}  // namespace qv
