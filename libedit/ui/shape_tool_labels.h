#pragma once
// Short button texts of the shape tools whose table names are long; the table name is
// the button's tip.
#include <string_view>

namespace qv {

struct ShapeToolLabel {
  int command;
  const char* label;
};
inline constexpr ShapeToolLabel kShapeToolLabels[] = {
    {17594, "7 Segment"}, {17595, "Led"},   {17596, "Switch"}, {17597, "SPST"},       {17598, "SPDT"},
    {17599, "DPST"},      {17600, "Traffic"}, {17601, "Meter"}, {17602, "Bar"},       {17603, "Relay"},
    {17604, "Analog Led"}, {17605, "Motor"}, {17606, "Current"}};

// The button text of a tool: its short label, else the given table name.
inline const char* ShapeToolButtonText(int command, const char* tableName) {
  for (const ShapeToolLabel& l : kShapeToolLabels)
    if (l.command == command) return l.label;
  return tableName;
}

}  // namespace qv
