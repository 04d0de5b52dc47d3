/*
 * Steps part values by a percentage and turns points on a part's small slider into values. Both
 * ways start from the slider origin, which is stored in the part before its VALUE is first
 * rewritten, so that step size and range stay fixed while the value moves. GetPartValue splits
 * VALUE into a number and the text after it, and SetPartValue joins them again. The geometry and
 * the point-to-value conversion share one range and one orientation rule and have to change
 * together.
 */
#include "editor/value_stepping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "circuit/shape_primitives.h"
#include "core/number_eval.h"
#include "core/text_utils.h"
#include "netlist/reader/netlist_text.h"

namespace qv {
namespace {

constexpr int kAttrSliderOrigin = 45;   // " SLIDER_ORG "
constexpr int kAttrSliderRest = 93;     // " SLIDERORGVALUE2"
constexpr std::uint16_t kGeneratedText = 0x0020;
constexpr int kBarLength = 48;

std::string Formatted(double value) {
  char text[40];
  // "%g" keeps six significant digits, so 1000 and 1000.001 both become "1000". SetPartValue then
  // sees equal text and reports no change.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void SetGenerated(CCirDoc& document, CircuitElement& part, int key, const std::string& text) {
  if (AttributeRecord* a = SetAttributeValue(document.circuit, part, key, text)) a->displayFlags |= kGeneratedText;
}

GridRect Ordered(GridPoint a, GridPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool IsVertical(const CircuitElement& part) {
  // A part with fewer than two pins counts as horizontal, and so does one whose first two pins are
  // equally far apart on both axes.
  if (part.PinCount() < 2) return false;
  const GridPoint a = GetPinPosition(&part, 0), b = GetPinPosition(&part, 1);
  return std::abs(a.y - b.y) > std::abs(a.x - b.x);
}

}  // namespace

bool IsSliderType(const ComponentDefinition* definition) {
  if (!definition || !IsValidElectricalType(definition->type)) return false;
  const char* name = ElectricalTypeTable[definition->type].typeName;
  if (!name) return false;
  for (const char* type : {"Battery", "Resistor", "Inductor", "Capacitor", "ISpice", "VSpice"})
    if (EqualNoCase(name, type)) return true;
  return false;
}

double GetPartValue(CCirDoc& document, CircuitElement& part) {
  const AttributeRecord* value = FindAttribute(&part, kAttrValue);
  if (!value) return 1.0;
  const std::string text = value->value;
  std::string token;
  const std::size_t length = ScanValueToken(text.c_str(), 1, &token, false, true);
  // The min guards substr, which throws when the start lies beyond the end of the string.
  const std::string rest = text.substr(std::min(length, text.size()));
  // Reading a value can therefore write to the part: text after the number is put aside here for
  // SetPartValue to append again.
  if (rest.find_first_not_of(" \t") != std::string::npos) SetGenerated(document, part, kAttrSliderRest, rest);
  MessageId error = kMsgOk;
  const double number = EvaluateNumberText(token.c_str(), &error);
  return error == kMsgOk ? number : 0.0;
}

double GetSliderOrigin(CCirDoc& document, CircuitElement& part) {
  const std::string& origin = GetAttributeValue(&part, kAttrSliderOrigin);
  if (!origin.empty()) return EvaluateNumberTextOrZero(origin.c_str());
  return GetPartValue(document, part);
}

void StoreSliderOrigin(CCirDoc& document, CircuitElement& part, double origin) {
  SetGenerated(document, part, kAttrSliderOrigin, Formatted(origin));
}

void GetSliderRange(CCirDoc& document, CircuitElement& part, double& origin, double& low, double& high) {
  origin = GetSliderOrigin(document, part);
  // This is -origin. An origin of 10 gives -10 to 30; an origin of -10 gives 10 and -30, which the
  // swap below puts in order. An origin of 0 gives 0 to 1, so later divisions by the width do not
  // divide by zero.
  low = origin - 2 * origin;
  high = 3 * origin;
  if (high < low) std::swap(low, high);
  if (high == low) high = low + 1;
}

double GetSliderStep(double value, double percent) {
  if (percent == 0.0) percent = 1.0;
  const double step = std::fabs(value) * percent * 0.01;
  if (step == 0.0) return 0.0;
  // The step takes the sign of the value, so Up moves a negative origin further from zero: -10 at
  // 10 percent steps to -11.
  return value < 0 ? -step : step;
}

bool SetPartValue(CCirDoc& document, CircuitElement& part, double value) {
  AttributeRecord* attribute = FindAttribute(&part, kAttrValue);
  if (!attribute) return false;
  std::string text = Formatted(value);
  std::string rest = GetAttributeValue(&part, kAttrSliderRest);
  if (!rest.empty()) text += (rest.front() == ' ' ? "" : " ") + rest;
  // Compared before the undo step is saved, so an unchanged value leaves no entry behind.
  if (text == attribute->value) return false;
  document.SaveUndo("Slider change");
  // The undo step may have copied the list: look the attribute up again.
  SetAttributeValue(document.circuit, part, kAttrValue, text);
  document.OnDocumentChanged();
  part.attributesChanged = 1;
  part.boundsStale = 1;
  return true;
}

bool StepSelectedValues(CCirDoc& document, bool up, double percent) {
  bool changed = false;
  for (CircuitElement& e : document.circuit.elements) {
    if (e.kind != kElementPart || !e.style.IsSelected() || !IsSliderType(e.definition)) continue;
    const double origin = GetSliderOrigin(document, e);
    // Stored before the value changes, which keeps the steps equal: 100 at 10 percent goes to 110,
    // 120 and 130, not 110, 121 and 133.1.
    StoreSliderOrigin(document, e, origin);
    const double value = GetPartValue(document, e);
    const double step = GetSliderStep(origin, percent);
    // SetPartValue stands first in the "or" so that it still runs for later parts once one has
    // changed.
    changed = SetPartValue(document, e, up ? value + step : value - step) || changed;
  }
  return changed;
}

SliderGeometry ValueSliderGeometry(CCirDoc& document, CircuitElement& part) {
  double origin = 0, low = 0, high = 0;
  GetSliderRange(document, part, origin, low, high);
  const double v = std::clamp(GetPartValue(document, part), low, high);
  // Knob position along the 48-unit bar. With origin and value 12 the range is -12 to 36, so k =
  // 48 / 48 * 24 = 24, the middle.
  const int k = static_cast<int>(kBarLength / (high - low) * (v - low));
  const int r = part.rotation;
  // Chosen in the part's own frame, before rotation. Odd rotations are treated as swapping the
  // axes, so the turned bar runs the same way as the line between the pins.
  const bool alongX = ((r % 2) == 1) == IsVertical(part);
  const int dx = part.x1 * 8, dy = part.y1 * 8;
  const auto at = [&](int x, int y) { return OrientAndOffsetPoint(r, x, y, dx, dy); };
  SliderGeometry g;
  if (alongX) {
    g.barFrom = at(0, 16);
    g.barTo = at(kBarLength, 16);
    g.knob = Ordered(at(k - 4, 8), at(k + 4, 24));
    g.hit = Ordered(at(0, 8), at(kBarLength, 24));
  } else {
    g.barFrom = at(16, 0);
    g.barTo = at(16, kBarLength);
    g.knob = Ordered(at(8, k - 4), at(24, k + 4));
    g.hit = Ordered(at(8, 0), at(24, kBarLength));
  }
  g.alongY = g.barFrom.x == g.barTo.x;
  return g;
}

double SliderValueAt(CCirDoc& document, CircuitElement& part, GridPoint fine, double percent) {
  double origin = 0, low = 0, high = 0;
  GetSliderRange(document, part, origin, low, high);
  // Fixes the range for the rest of a drag. Otherwise dragging 10 to 20 would change the range
  // from -10..30 to -20..60 under the pointer.
  StoreSliderOrigin(document, part, origin);
  const SliderGeometry g = ValueSliderGeometry(document, part);
  const int r = part.rotation;
  // True where the turned bar has its low end at the larger page coordinate. The first set is for
  // bars along the part's own x axis, the second for the others; both must agree with
  // OrientAndOffsetPoint.
  bool reversed = r == 2 || r == 3 || r == 5 || r == 6;
  if (IsVertical(part) != ((r % 2) == 1)) reversed = r == 1 || r == 2 || r == 4 || r == 5;
  const double t = g.alongY ? fine.y - g.hit.top : fine.x - g.hit.left;
  const double u = g.alongY ? g.hit.bottom - g.hit.top : g.hit.right - g.hit.left;
  double value = reversed ? high - (t / u) * (high - low) : low + (t / u) * (high - low);
  value = std::clamp(value, low, high);
  const double step = GetSliderStep(high - low, percent);
  // Rounds down to a multiple of the step counted from zero, not from low: a width of 40 at 5
  // percent gives steps of 2, so 13.7 becomes 12.
  if (step != 0.0) value = std::floor(value / step) * step;
  return value;
}

}  // namespace qv
