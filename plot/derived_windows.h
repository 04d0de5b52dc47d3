#pragma once
// The data records of the windows that derive their curves from a circuit's runs: 3D
// plots, performance plots, Monte Carlo histograms and FFT windows. The 2D analysis
// document keeps them per analysis kind (FFT windows for the transient kind only) as the
// circuit file's [Graph 3D], [Performance], [Monte Carlo] and [FFT] sections give them;
// the windows that draw them are window code.
#include <array>
#include <string>
#include <vector>

#include "analysis/limits_fields.h"
#include "analysis/limits_row.h"
#include "circuit/cir_doc.h"
#include "core/number_format.h"
#include "plot/kind_plot_settings.h"
#include "plot/plot_object.h"

namespace qv {

// What a derived curve or window measures: a performance function call (or, for FFT
// curves, an expression), the X and Z data selectors, the runs it covers and, for FFT
// curves, the part shown (1656 Mag, 1657 dB, 1658 Phase, 1659 Real, 1660 Imag).
struct DerivedPlotSpec {
  std::string expression;
  int xData = 0, zData = 0;
  int what = 1657;
  PlotSpec cases;
};

// One curve of a performance or FFT window.
struct DerivedCurve {
  CurveStyle style;
  // No scale formats; value formats of three digits (an empty one would read back as that).
  XYFormatPair formats{EmptyNumberFormat(), EmptyNumberFormat(), NumberFormat{}, NumberFormat{}, {}, {}, {}, {}};
  DerivedPlotSpec spec;
  double rangeMin[2] = {0, 0}, rangeMax[2] = {0, 0}, grid[2] = {0, 0}, bold[2] = {0, 0};
  int autoScale[2] = {1, 1};
  int plotNumber = 0;
  int enable = 1;
  int linear[2] = {-1, -1};  // -1: not set
  int aliasId = 0;
};

// What every derived window keeps: its window, title and grid settings, whether it is
// shown, its tool bar and the objects placed on it.
struct DerivedWindow {
  KindPlotSettings settings;
  int showWindow = 1;
  ToolBarState toolBar;
  std::vector<PlotObject> objects;
};

struct Graph3DWindow : DerivedWindow {
  DerivedPlotSpec spec;
  int wireGridColor = 0, gridColor = 0, backgroundX = 15, backgroundY = 15, backgroundZ = 15;
  int colorScheme = 0;
  int isolines = 0, axisBackground = 1, grid = 1, axes = 1, scales = 1, contour = 0, flashCursor = 0;
  int patchesX = 20, patchesZ = 20;
  double xRot = 0, yRot = 0, zRot = 0;
  int performance = 0;
  NumberFormat valueFormats[3], scaleFormats[3];  // X, Y, Z
  int slopeCalculation = 0;
  std::string expressionText, expressionX;
  int minorLog25 = 0;
};

struct MonteCarloWindow : DerivedWindow {
  DerivedPlotSpec spec;
  int backgroundColor = 15, gridColor = 0, foreColor = 0, shadowColor = 8;
  std::string gridSpacing, rangeLow, rangeHigh;
  int autoRange = 1;
  NumberFormat format;
};

struct CurveWindow : DerivedWindow {
  int options = 0;
  std::vector<DerivedCurve> curves;
};

struct DerivedWindows {
  std::array<std::vector<Graph3DWindow>, kLimitsKindCount> graphs3d;
  std::array<std::vector<MonteCarloWindow>, kLimitsKindCount> monteCarlo;
  std::array<std::vector<CurveWindow>, kLimitsKindCount> performance;
  std::vector<CurveWindow> fft;  // of the transient kind
};

}  // namespace qv
