#pragma once
// The colour defaults of new plot windows are kept with the application's preferences
// (app/), above this folder; the application installs the access at start-up. Without it
// the Colors, Fonts, and Lines page's "Default" and "Set Default" are disabled.
#include <array>

#include "core/key_writers.h"
#include "plot/plot_properties.h"

namespace qv {

inline constexpr int kDefaultCurveStyleCount = 10;

struct PlotColorDefaultsAccess {
  // The colours of new windows of a kind (5 analysis, 12 performance, 13 FFT) into the
  // colour fields of `window` (text, grid, backgrounds, select, tracker, cursors and data
  // point labels) and the ten curve styles; false for a kind without colour defaults.
  bool (*load)(int windowKind, WindowProperties& window, std::array<CurveStyle, kDefaultCurveStyleCount>& curves) = nullptr;
  // The inverse; only the first `curveCount` curve styles are taken.
  void (*store)(int windowKind, const WindowProperties& window,
                const std::array<CurveStyle, kDefaultCurveStyleCount>& curves, int curveCount) = nullptr;
};
PlotColorDefaultsAccess& PlotColorDefaults();

}  // namespace qv
