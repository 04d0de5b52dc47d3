#pragma once
// A graphic or text object placed on an analysis plot window (line, rectangle, tag,
// measure marks, polygon, text ...), kept per analysis kind by the 2D analysis document and
// saved with the circuit in [AObject] sections.
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/object_style.h"
#include "core/font_spec.h"

namespace qv {

// A polygon point: a value, or tied to the plot's minimum (mode 1) or maximum (mode 2).
struct PlotObjectPoint {
  double x = 0.0;
  int xMode = 0;
  double y = 0.0;
  int yMode = 0;
  bool operator==(const PlotObjectPoint&) const = default;
};

struct PlotObject {
  ObjectStyle style;
  std::string text;                 // Text objects
  double anchors[4] = {0, 0, 0, 0}; // first X, first Y, second X, second Y (plot values)
  double measure = 0.0;             // MeasureV and MeasureH
  int panel = -1, alias = 0;        // -1: tied to the window, not to a curve
  int panel2 = -1, alias2 = 0;      // the second curve of a measure
  FontSpec font{10, 0, 0, 0};
  std::uint16_t styleFlags = 0;     // end and begin point marks, rounded, locked
  std::int16_t type = 0;            // 1 Line ... 15 BothCurlyBrackets
  std::vector<PlotObjectPoint> points;  // Poly
  int first = 0;                    // Poly
  // A text the program placed centred above its panel's plot; it follows the plot until
  // the user moves it. Not stored: the program places it again.
  bool autoPlaced = false;
};

inline constexpr int kPlotObjectMeasureV = 7;
inline constexpr int kPlotObjectTag = 8;
inline constexpr int kPlotObjectMeasureH = 9;
inline constexpr int kPlotObjectPoly = 11;
inline constexpr int kPlotObjectText = 12;

}  // namespace qv
