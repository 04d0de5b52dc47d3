// The plot windows' colour defaults as the Colors, Fonts, and Lines page sees them: the
// preferences of the analysis (5), performance (12) and FFT (13) windows, and for
// analysis windows the cursor colours and data point labels.
#include "app/ui/plot_color_defaults_access.h"

#include <algorithm>

#include "app/preferences.h"
#include "plot/ui/plot_color_defaults.h"

namespace qv {
namespace {

// Returns a pointer into the live preferences, so writing through it changes them directly.
// Unknown kinds give null, which both callers check.
PlotWindowPreferences* PreferencesOfKind(int windowKind) {
  PreferenceState& p = Preferences();
  switch (windowKind) {
    case 5: return &p.plot2D;
    case 12: return &p.performance;
    case 13: return &p.fftWindow;
    default: return nullptr;
  }
}

// Fills the window's properties and curve styles from the preferences. For an unknown kind it
// returns false and leaves both untouched.
bool LoadPlotColorDefaults(int windowKind, WindowProperties& window, std::array<CurveStyle, kDefaultCurveStyleCount>& curves) {
  const PlotWindowPreferences* w = PreferencesOfKind(windowKind);
  if (!w) return false;
  window.textFont = w->text;
  window.colors.gridColor = w->grid.colour;
  window.colors.backgroundColor = w->graphBackground.colour;
  window.colors.baselineColor = w->baseline;
  // A stored weight of 0 is handed out as width 1.
  window.colors.gridWidth = std::max<int>(w->gridWeight, 1);
  window.colors.gridPenStyle = w->gridPattern;
  window.windowBackground = w->windowBackground.colour;
  window.selectColor = w->select.colour;
  window.selectBoxColor = w->selectBox.colour;
  window.trackerFont = w->track;
  window.trackerBackground = w->trackBackground;
  // The cursor colours are kept in one set outside the per-window records and apply to analysis
  // windows only; for other kinds these fields keep what the caller had in them.
  if (windowKind == 5) {
    const CursorColorSet& c = Preferences().cursors;
    window.cursorColorPrimary = c.primary;
    window.cursorColorSecondary = c.secondary;
    window.dataPointFont = c.labels;
    window.dataPointBackground = c.labelBackground;
  }
  std::copy(w->waveforms.begin(), w->waveforms.end(), curves.begin());
  return true;
}

void StorePlotColorDefaults(int windowKind, const WindowProperties& window,
                            const std::array<CurveStyle, kDefaultCurveStyleCount>& curves, int curveCount) {
  PlotWindowPreferences* w = PreferencesOfKind(windowKind);
  if (!w) return;
  // The preferences hold bytes while the window properties hold ints. Clamping makes 300 into 255
  // and -1 into 0, where a bare cast would wrap 300 round to 44.
  auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  w->text = window.textFont;
  w->grid.colour = byte(window.colors.gridColor);
  w->graphBackground.colour = byte(window.colors.backgroundColor);
  w->baseline = byte(window.colors.baselineColor);
  w->gridWeight = byte(window.colors.gridWidth);
  w->gridPattern = byte(window.colors.gridPenStyle);
  w->windowBackground.colour = byte(window.windowBackground);
  w->select.colour = byte(window.selectColor);
  w->selectBox.colour = byte(window.selectBoxColor);
  w->track = window.trackerFont;
  w->trackBackground = byte(window.trackerBackground);
  if (windowKind == 5) {
    CursorColorSet& c = Preferences().cursors;
    c.primary = byte(window.cursorColorPrimary);
    c.secondary = byte(window.cursorColorSecondary);
    c.labels = window.dataPointFont;
    c.labelBackground = byte(window.dataPointBackground);
  }
  // Only the curves the caller counts are replaced: with a count of 3, the fourth and later keep
  // their stored styles. A negative count copies none, and a count that is too large stops at the
  // array's size.
  const int count = std::clamp(curveCount, 0, kDefaultCurveStyleCount);
  std::copy_n(curves.begin(), count, w->waveforms.begin());
  // New windows take them from now on.
  PublishPreferences();
}

}  // namespace

// Passing false clears both hooks, so the plot windows no longer reach these functions.
void InstallPlotColorDefaultsAccess(bool install) {
  PlotColorDefaults().load = install ? LoadPlotColorDefaults : nullptr;
  PlotColorDefaults().store = install ? StorePlotColorDefaults : nullptr;
}

}  // namespace qv
