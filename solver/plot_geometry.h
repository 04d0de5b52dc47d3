#pragma once
// What the automatic step methods of the AC and DC sweeps need of the plot: the size of
// the first plotted curve's panel. A plain record, so a run works without a window (a
// headless run uses the defaults; a plot window fills it from its panel).
namespace qv {

struct PlotGeometry {
  double panelHeight = 1000.0;  // screen height of the first curve's panel (AC Auto)
  double panelYRange = 1.0;     // |Y max - Y min| of that panel in curve units (DC Auto)
};

}  // namespace qv
