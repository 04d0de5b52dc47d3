#pragma once
namespace qv {
// Gives the plot windows' Colors, Fonts, and Lines page (plot/ui) the colour defaults of
// new plot windows, which the preferences keep.
void InstallPlotColorDefaultsAccess(bool install);
}  // namespace qv
