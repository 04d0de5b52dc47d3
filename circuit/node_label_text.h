#pragma once
// The text drawn at a node label: its number (with the analog/digital interface suffix)
// and its value, live while an analysis runs, else the stored one.
#include <functional>
#include <string>

#include "circuit/node_tables.h"

namespace qv {

inline constexpr unsigned kLabelShowNumber = 1;
inline constexpr unsigned kLabelShowValue = 2;

// Where label values come from; the run and the document's value format fill it in.
struct NodeValueSource {
  bool analysisActive = false;
  bool dynamicAC = false;
  // The live digital state character at a sequence index; false when no state array exists.
  std::function<bool(int sequence, char& state)> liveDigitalState;
  // The live solution value at a sequence index; false when there is none.
  std::function<bool(int sequence, double& value)> liveSolution;
  // The document's node value format; "%g" (and ",%g" for a pair) when not set.
  std::function<std::string(double value, double second, bool pair)> formatValue;
};

std::string FormatNodeLabel(const NodeLabelEntry& entry, unsigned flags, const NodeValueSource& source);

}  // namespace qv
