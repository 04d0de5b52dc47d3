/*
 * Copies the application's preferences into a plot's settings and into the default curve styles of
 * limits rows. The first copy runs through an installed hook, the second by a direct call that has
 * to be repeated to pass on later changes of the preferences.
 */
#include "app/analysis_preference_colours.h"

#include "analysis/limits_row.h"
#include "app/preferences.h"
#include "plot/cir_sections_limits.h"
#include "plot/kind_plot_settings.h"

namespace qv {

void ApplyPreferenceColours(KindPlotSettings& k) {
  const PreferenceState& p = Preferences();
  const PlotWindowPreferences& w = p.plot2D;
  k.cursorColorPrimary = p.cursors.primary;
  k.cursorColorSecondary = p.cursors.secondary;
  k.plotColors.gridColor = w.grid.colour;
  k.plotColors.backgroundColor = w.graphBackground.colour;
  k.plotColors.baselineColor = w.baseline;
  k.plotColors.gridWidth = w.gridWeight;
  k.plotColors.gridPenStyle = w.gridPattern;
  k.windowBackground = w.windowBackground.colour;
  k.selectColor = w.select.colour;
  k.selectBoxColor = w.selectBox.colour;
  k.textFont = w.text;
}

// One index walks the preferences' waveforms and the default styles alike, so the build stops if
// the two lengths ever differ.
static_assert(kPlotWaveformCount == kDefaultCurveStyles);

void PublishDefaultCurveStyles() {
  const PreferenceState& p = Preferences();
  LimitsRowDefaults& defaults = LimitsDefaults();
  for (int i = 0; i < kDefaultCurveStyles; ++i) {
    const std::size_t n = static_cast<std::size_t>(i);
    defaults.curveStyles[n] = p.plot2D.waveforms[n];
    defaults.performanceCurveStyles[n] = p.performance.waveforms[n];
    defaults.fftCurveStyles[n] = p.fftWindow.waveforms[n];
  }
}

void InstallAnalysisPreferenceColours() { SetPreferenceColoursHook(ApplyPreferenceColours); }

}  // namespace qv
