#pragma once
// The 3D window's "Properties" sheet: Plot (what Y is), Options (title, display switches,
// patch counts), Scales and Formats (the six number formats and the slope unit), Color
// (the nine colours and the patch colouring) and Font (the window's font). Apply
// recomputes the surface at once; Cancel puts back what every page found when it opened.
#include <vector>

#include "perf/ui/derived_color_page.h"

class QWidget;

namespace qv {

class Surface3DDoc;

inline constexpr int kSurfaceTitle = 6403, kSurfaceAutoTitle = 6404;
inline constexpr int kSurfaceContour = 6405, kSurfaceBackground = 6406, kSurfaceAxes = 6407, kSurfaceGrid = 6408;
inline constexpr int kSurfaceScales = 6409, kSurfaceIsolines = 6410, kSurfaceFlashCursor = 6411;
inline constexpr int kSurfacePatchesX = 6422, kSurfacePatchesZ = 6423;
inline constexpr int kSurfaceFirstFormatButton = 19781;  // X, Y, Z scale; X, Y, Z value
inline constexpr int kSurfaceSlopeCombo = 20223;
inline constexpr int kSurfacePatchClear = 6425;  // Clear, Spectrum, Gray, Blue, Red, Green

// True when the sheet ended with OK. newWindow: the sheet of a window just added (it
// opens on the Plot page).
bool RunSurfaceProperties(Surface3DDoc& doc, bool newWindow, QWidget* parent);

// The Color page of Default Properties' 3D tab: the colours of new 3D windows (in the
// window page's order) and their patch colouring.
CPropertyPage2* MakeSurfaceColorDefaultsPage(std::vector<ColorEntry> entries, int& patchColoring);

}  // namespace qv
