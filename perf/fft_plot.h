#pragma once
// An FFT window's curves: each curve record names a curve of the analysis window plotted
// against time (its Y text) and a display (1656 magnitude, 1657 dB, 1658 phase, 1659
// real, 1660 imaginary). For every run the curve is resampled at N evenly spaced times
// over the window's range, transformed, and its N harmonics are plotted against
// frequency (harmonic i at i / span), one branch per run.
#include <string>

#include "core/message_id.h"
#include "perf/derived_plot_store.h"
#include "plot/derived_windows.h"

namespace qv {

inline constexpr int kFftMagnitude = 1656;
inline constexpr int kFftDb = 1657;
inline constexpr int kFftPhase = 1658;
inline constexpr int kFftReal = 1659;
inline constexpr int kFftImaginary = 1660;

class FftPlot {
 public:
  // The record of a new curve (n from 0) over the source curve's Y text, magnitude shown.
  static DerivedCurve NewCurve(int n, const std::string& sourceText);

  // Computes every curve from the source's last transient run. The range texts "TMAX" and
  // "TMIN" stand for the end and start of the source curve's first run. Returns 0, or the
  // parameter or transform error (reported, 15055). A curve whose source curve is not
  // plotted stays empty.
  MessageId Compute(CG2DDoc& source, CurveWindow& window);

  // "Harm(V(OUT))", "DB(Harm(..))", "PH(FFT(..))", "RE(FFTS(..))", "IM(FFTS(..))".
  static std::string CurveTitle(const DerivedCurve& curve);

  DerivedPlotStore& Store() { return store_; }
  const DerivedPlotStore& Store() const { return store_; }

 private:
  DerivedPlotStore store_;
};

}  // namespace qv
