/*
 * Edits a polygon's point list in place and turns coordinates into text and back, where mode 1
 * stands for MIN, 2 for MAX and 0 for a plain number.
 */
#include "plot/polygon_points.h"

#include <algorithm>
#include <cctype>

#include "circuit/cir_value_names.h"
#include "core/number_eval.h"
#include "plot/plot_panel.h"

namespace qv {

bool InsertPolygonPoint(std::vector<PlotObjectPoint>& points, int index) {
  if (index < 0 || index > static_cast<int>(points.size())) return false;
  points.insert(points.begin() + index, PlotObjectPoint{});
  return true;
}

bool RemovePolygonPoint(std::vector<PlotObjectPoint>& points, int index) {
  if (points.size() < 4 || index < 0 || index >= static_cast<int>(points.size())) return false;
  points.erase(points.begin() + index);
  return true;
}

// The inner max keeps the upper bound at 0 for short lists, because std::clamp needs its bounds in
// order. With 12 points the position stays within 0..3.
int ClampPolygonScroll(int position, int count) { return std::clamp(position, 0, std::max(0, count - kPolygonRows)); }

std::string FormatPolygonCoordinate(const PlotPanel* panel, int axis, int mode, double value) {
  if (mode != 0 || !panel) return FormatMinMaxField(mode, value);
  return panel->FormatAxisValue(axis, value);
}

bool ParsePolygonCoordinate(const std::string& text, int& mode, double& value) {
  std::string upper;
  // Blanks are dropped inside the text as well, so " m ax" still reads as MAX.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.empty()) return false;
  if (upper == "MIN" || upper == "MAX") {
    mode = upper == "MIN" ? 1 : 2;
    value = 0.0;
    return true;
  }
  mode = 0;
  value = EvaluateNumberTextOrZero(upper.c_str());
  return true;
}

}  // namespace qv
