#pragma once
// The settings of an analysis plot window: per analysis kind of the 2D analysis document,
// and of each derived (performance, FFT, 3D, Monte Carlo) window.
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/key_writers.h"
#include "expr/waveform_functions.h"
#include "plot/analysis_doc.h"
#include "plot/plot_object.h"

namespace qv {

// The settings of the analysis window that change with the analysis kind (what the
// circuit file's [Transient] to [Distortion] sections keep).
struct KindPlotSettings {
  FftParameters fft;
  PlotFlagSet plotFlags;
  PlotColorSet plotColors;
  std::string titleTemplate;
  int autoTitle = 1;
  int plusMark = 0;
  int horizontalCursor = 0;
  // Grid and trackers.
  FontSpec trackerFont{8, 0, 0, 0};
  int trackerBackground = 15;
  int trackerCursor = 1, trackerIntercept = 0, trackerBranchInfo = 0, trackerMouse = 1;
  int minorLog25 = 0, labelMinor = 0;
  // Cursors.
  int cursorColorPrimary = 12, cursorColorSecondary = 9;
  FontSpec dataPointFont{8, 0, 0, 0};
  int dataPointBackground = 15;
  // The window.
  int windowBackground = 15, selectColor = 12, selectBoxColor = 4;
  FontSpec textFont{-13, 0, 0, 0};
  FontSpec objectFont{10, 0, 0, 0};  // the font of new plot objects (files before 8.00 keep it)
  WindowPlacement placement, probePlacement;
  int printPreview = 0;
  double printPreviewRect[4] = {0, 0, 0, 0};
  int printerAutoTile = 0, printerBlackBorder = 0;
  int animateWait = 0, animateWaitTime = 0;
  RectValue thumbnail;
  int saveForFuture = 0;
  std::string userFileName;
  std::vector<PlotObject> objects;  // the objects placed on the kind's window
};

}  // namespace qv
