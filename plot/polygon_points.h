#pragma once
// The point list of a polygon on a plot as its dialog edits it: a point inserted before
// another, a point removed (a polygon keeps three), the window of nine rows scrolled over
// the list, and a coordinate shown and read back as text ("MIN" and "MAX" tie it to the
// plot's edge, anything else is a number with scale suffixes).
#include <string>
#include <vector>

#include "plot/plot_object.h"

namespace qv {

struct PlotPanel;

// Rows the dialog shows at once.
inline constexpr int kPolygonRows = 9;

// A point (0, 0) before the given one (at the end for the count); false past the end.
bool InsertPolygonPoint(std::vector<PlotObjectPoint>& points, int index);
// Removes the point unless the polygon has fewer than 4 points; false when nothing was removed.
bool RemovePolygonPoint(std::vector<PlotObjectPoint>& points, int index);
// The first row's point for a wanted scroll position: within 0 .. count - 9.
int ClampPolygonScroll(int position, int count);

// A coordinate as text: "MIN", "MAX", or the value in the axis's format of the panel
// (window-anchored points, panel null, are parts of 10000 written plainly).
std::string FormatPolygonCoordinate(const PlotPanel* panel, int axis, int mode, double value);
// Reads a coordinate back from what was typed, upper-cased first; false for an empty text.
bool ParsePolygonCoordinate(const std::string& text, int& mode, double& value);

}  // namespace qv
