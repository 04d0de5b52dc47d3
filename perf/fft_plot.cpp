/*
 * Turns each run of the source plot's curves into harmonics over frequency. Compute makes one
 * panel per curve record, settles the time range and the point count, then resamples every run at
 * even steps, transforms it and stores the quantity the record asks for. Curve records, panels and
 * the list of source panels share one index, so a record without a source keeps its place. Errors
 * shown to the user come back as kMsgAlreadyReported.
 */
#include "perf/fft_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/report_message.h"
#include "core/text_utils.h"
#include "expr/waveform_functions.h"
#include "perf/run_table.h"
#include "plot/stored_points.h"

namespace qv {
namespace {

// A range text: TMAX and TMIN name the source curve's time range, others are numbers.
bool RangeValue(const std::string& text, double tmin, double tmax, double& value) {
  std::string t = text;
  TrimSpace(t);
  // Upper-casing makes the two names work in any letter case. Other text fails only when no number
  // can be read at its start.
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t == "TMAX") return value = tmax, true;
  if (t == "TMIN") return value = tmin, true;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end != t.c_str();
}

// The floor avoids the logarithm of zero and joins smoothly, as 1e-50 is itself -1000 dB.
double FloorDb(double magnitude) { return magnitude > 1e-50 ? 20.0 * std::log10(magnitude) : -1000.0; }

}  // namespace

// The index n counts from zero while the alias counts from one.
DerivedCurve FftPlot::NewCurve(int n, const std::string& sourceText) {
  DerivedCurve curve;
  SetDefaultFftStyle(curve.style, n);
  curve.style.curveStyle = 1;  // harmonics as sticks
  curve.plotNumber = 1;
  curve.spec.expression = sourceText;
  curve.spec.what = kFftMagnitude;
  curve.aliasId = n + 1;
  return curve;
}

std::string FftPlot::CurveTitle(const DerivedCurve& curve) {
  const std::string& e = curve.spec.expression;
  switch (curve.spec.what) {
    case kFftMagnitude: return "Harm(" + e + ")";
    case kFftDb: return "DB(Harm(" + e + "))";
    case kFftPhase: return "PH(FFT(" + e + "))";
    case kFftReal: return "RE(FFTS(" + e + "))";
    case kFftImaginary: return "IM(FFTS(" + e + "))";
    default: return {};
  }
}

MessageId FftPlot::Compute(CG2DDoc& source, CurveWindow& window) {
  store_.Clear();
  store_.TakeWindowLook(window.settings);
  if (source.PanelCount() == 0) return kMsgOk;
  std::vector<int> sources;
  for (const DerivedCurve& curve : window.curves) {
    store_.AddPanel(curve, "F", CurveTitle(curve), true, true);
    store_.Doc().Panel(store_.Doc().PanelCount() - 1).xLetter = 'F';
    // A disabled curve is marked -1, and the transform loop skips any negative entry.
    sources.push_back(curve.enable ? FindSourcePanel(source, curve.spec.expression, true) : -1);
  }
  // The range: from the texts, TMAX and TMIN being the first run's time range.
  FftParameters& p = window.settings.fft;
  // p refers to the window's own settings, so defaults and computed values filled in here stay
  // with the window.
  if (p.rangeEnd.empty()) SetDefaultFftRange(p, 0);
  // TMIN and TMAX: the first run's time range of the first source curve (of the first
  // curve of the analysis window when no record names a plotted one).
  double tmin = 0, tmax = 0;
  // Panel 0 is a valid fallback because a source without panels has already returned.
  int timeCurve = 0;
  for (int s : sources)
    if (s >= 0) {
      timeCurve = s;
      break;
    }
  if (source.BranchCount() > 0) {
    const PlotPanel& panel = source.Panel(timeCurve);
    const int a = source.BranchStart(panel, 0), b = source.BranchEnd(panel, 0);
    if (a >= 0 && b >= a) tmin = source.PointValue(panel.xColumn, a), tmax = source.PointValue(panel.xColumn, b);
  }
  double start = 0, end = 0;
  MessageId error = kMsgOk;
  char* pointsEnd = nullptr;
  const double points = std::strtod(p.pointsText.c_str(), &pointsEnd);
  // Unreadable text and a range of zero length are both refused; the frequency step further down
  // divides by the span.
  if (!RangeValue(p.rangeStart, tmin, tmax, start) || !RangeValue(p.rangeEnd, tmin, tmax, end) ||
      pointsEnd == p.pointsText.c_str())
    error = 10156;
  else if (end == start) error = 10156;
  if (!error) {
    p.start = start, p.end = end, p.span = end - start;
    p.points = static_cast<int>(std::lround(points));
    p.harmonics = std::max(std::atoi(p.harmonicsText.c_str()), 0);
    error = CheckFftPointCount(p);
  }
  if (error) {
    if (error != kMsgAlreadyReported) ReportMessage("MBE", "Dialog:", "FFT Parameter", "FFT Parameter", error);
    // The store is started even after an error, so the window has an empty run store to go with
    // its new panels.
    if (MessageId r = store_.Begin()) return r;
    return kMsgAlreadyReported;
  }
  ClampFftPointCount(p);
  // Read only after the clamp, which may change the point count.
  const int n = p.points;
  // A span of 1 ms puts the harmonics 1 kHz apart, whatever the number of points.
  const double sampleStep = p.span / n, outputStep = 1.0 / p.span;
  if (MessageId r = store_.Begin()) return r;
  std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
  for (int run = 0; run < source.BranchCount(); ++run) {
    store_.StartBranch(source.store.branches[static_cast<std::size_t>(run)]);
    for (std::size_t k = 0; k < window.curves.size(); ++k) {
      const int s = sources[k];
      if (s < 0) continue;
      const PlotPanel& panel = source.Panel(s);
      const int first = source.BranchStart(panel, run), last = source.BranchEnd(panel, run);
      if (first < 0 || last < first) continue;
      // Linear interpolation along the run, one pass: each sample continues the search.
      int at = first;
      for (int i = 0; i < n; ++i) {
        const double t = p.start + i * sampleStep;
        while (at < last && source.PointValue(panel.xColumn, at + 1) < t) ++at;
        const double x0 = source.PointValue(panel.xColumn, at), y0 = source.PointValue(panel.yColumn, at);
        double y = y0;
        if (at < last) {
          const double x1 = source.PointValue(panel.xColumn, at + 1), y1 = source.PointValue(panel.yColumn, at + 1);
          // The clamp holds the end value for times outside the run, and two points at the same x
          // keep the first one's y. Between (0, 0) and (2, 10), t = 0.5 gives 2.5.
          if (x1 != x0) y = y0 + (y1 - y0) * std::clamp((t - x0) / (x1 - x0), 0.0, 1.0);
        }
        re[static_cast<std::size_t>(i)] = y;
        im[static_cast<std::size_t>(i)] = 0.0;
      }
      if (MessageId r = ComputeFft(n, re.data(), im.data(), 0)) {
        ReportMessage("E", r);
        return kMsgAlreadyReported;
      }
      const int what = window.curves[k].spec.what;
      for (int i = 0; i < n; ++i) {
        // Scales an unnormalised sum to amplitudes: with n = 8, a cosine of amplitude 3 sums to 12
        // in its bin, and 12 * 2/8 = 3. The constant term is not split between two bins, so it
        // takes 1/n.
        const double scale = i == 0 ? 1.0 / n : 2.0 / n;
        const double r = re[static_cast<std::size_t>(i)] * scale, m = -im[static_cast<std::size_t>(i)] * scale;
        double y = 0;
        switch (what) {
          case kFftDb: y = FloorDb(std::hypot(r, m)); break;
          case kFftPhase:
            // The unscaled parts will do here, since a positive factor does not alter the angle;
            // the constant converts radians to degrees.
            y = std::atan2(im[static_cast<std::size_t>(i)], re[static_cast<std::size_t>(i)]) * 57.29577951308232;
            break;
          case kFftReal: y = r; break;
          case kFftImaginary: y = m; break;
          default: y = std::hypot(r, m); break;
        }
        store_.AddPoint(static_cast<int>(k), i * outputStep, y);
      }
    }
  }
  // Every panel ends up with at least two points, so curves without a source or data are padded at
  // the origin.
  for (int k = 0; k < store_.Doc().PanelCount(); ++k) {
    while (store_.PointCount(k) < 2) store_.AddPoint(k, 0.0, 0.0);
    // An automatic X axis shows the harmonics up to the window's harmonic count.
    PlotPanel& panel = store_.Doc().Panel(k);
    // Ten harmonics 1 kHz apart cap the axis at 10 kHz; a count of 0 leaves the full extent. This
    // has to come before Scale, which takes automatic ranges from the extent.
    if (p.harmonics > 0)
      panel.dataExtent[kExtentXMax] = std::min(panel.dataExtent[kExtentXMax], p.harmonics * outputStep);
  }
  store_.Scale();
  return kMsgOk;
}

}  // namespace qv
