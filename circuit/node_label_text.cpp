/*
 * Builds a label from the node number, a colon and the value, leaving out the parts the flags do
 * not ask for. Digital nodes show one state character, others a formatted number.
 */
#include "circuit/node_label_text.h"

#include <cstdio>

#include "circuit/node_numbering.h"
#include "core/digital_text.h"

namespace qv {
namespace {

std::string DefaultFormat(double value, double second, bool pair) {
  char text[64];
  if (pair)
    std::snprintf(text, sizeof text, "%g,%g", value, second);
  else
    std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string FormatNodeLabel(const NodeLabelEntry& entry, unsigned flags, const NodeValueSource& source) {
  std::string text;
  if (flags & kLabelShowNumber) {
    text = std::to_string(entry.node);
    if (entry.interface != kInterfaceNone) AppendInterfaceSuffix(text, entry.interface);
  }
  // A negative sequence means there is no value to look up, so such a label ends after its number.
  if (!(flags & kLabelShowValue) || entry.sequence < 0) return text;
  if (!text.empty()) text += ':';
  if (entry.kind == kNodeLabelDigital) {
    char state = 0;
    // Under dynamic AC, or when the live source returns false, the stored state is shown.
    const bool live = source.analysisActive && !source.dynamicAC && source.liveDigitalState &&
                      source.liveDigitalState(entry.sequence, state);
    text += live ? state : DigitalStateChar(static_cast<int>(entry.value));
    return text;
  }
  const std::function<std::string(double, double, bool)> format =
      source.formatValue ? source.formatValue : DefaultFormat;
  if (source.dynamicAC) return text + format(entry.value, entry.secondValue, true);
  // Starting from the stored value gives the label a number even when the live source writes
  // nothing.
  double value = entry.value;
  if (source.analysisActive && source.liveSolution) source.liveSolution(entry.sequence, value);
  return text + format(value, 0, false);
}

}  // namespace qv
