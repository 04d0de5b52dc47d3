/*
 * Works out which pin or pair of pins a click means. A pair comes from measuring the click against
 * the line between every two pins; its two indices can then go to PinPairLetters for the letters
 * of the variable. The part's model keyword, read through the electrical type table, decides
 * whether a part has such pairs and how its letters are formed.
 */
#include "editor/probe_pins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "devices/model_type_table.h"

namespace qv {
namespace {

// Null when the electrical type is not valid or its model index lies outside the model table, so
// callers must test the result before comparing it.
const char* ModelKeyword(const CircuitElement& part) {
  const int type = part.ElectricalType();
  if (!IsValidElectricalType(type)) return nullptr;
  const int model = ElectricalTypeTable[type].modelType;
  return model >= 0 && model < kModelTypeCount ? ModelTypeTable[model].keyword : nullptr;
}

}  // namespace

bool HasPinPairVariables(const CircuitElement& part) {
  const char* keyword = ModelKeyword(part);
  if (!keyword) return false;
  for (const char* name : {"NPN", "NMOS", "NJF", "TRN", "GASFET", "PNP", "PMOS", "PJF", "NIGBT"})
    if (std::strcmp(keyword, name) == 0) return true;
  return false;
}

std::optional<std::pair<int, int>> NearestPinPair(const CircuitElement& part, double x, double y) {
  const int count = static_cast<int>(GetPartPins(part).size());
  if (count < 2) return std::nullopt;
  std::vector<GridPoint> pins;
  for (int i = 0; i < count; ++i) pins.push_back(GetPinPosition(&part, i));
  double left = pins[0].x, right = left, top = pins[0].y, bottom = top;
  for (const GridPoint& p : pins) {
    left = std::min<double>(left, p.x), right = std::max<double>(right, p.x);
    top = std::min<double>(top, p.y), bottom = std::max<double>(bottom, p.y);
  }
  if (x < left - 4 || x > right + 4 || y < top - 4 || y > bottom + 4) return std::nullopt;
  double best = std::numeric_limits<double>::max();
  std::optional<std::pair<int, int>> pair;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      const double ax = pins[i].x, ay = pins[i].y;
      double dx = pins[j].x - ax, dy = pins[j].y - ay;
      // A horizontal pair gets a tiny slope and a vertical one a tiny run, so every
      // pair has a proper line and a perpendicular.
      if (dy == 0) dy = 1e-10 * (dx == 0 ? 1 : dx);
      if (dx == 0) dx = 1e-6;
      // Position of the perpendicular foot along the pair, 0 at pin i and 1 at pin j. For pins
      // (0,0) and (10,0) and a click at (3,2), t is about 0.3, the foot (3,0) and the squared
      // distance 4.
      const double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
      if (t < 0 || t > 1) continue;  // the foot lies outside the pair
      const double fx = ax + t * dx - x, fy = ay + t * dy - y;
      const double distance = fx * fx + fy * fy;
      if (distance < best) {
        best = distance;
        const double di = std::hypot(x - ax, y - ay), dj = std::hypot(x - pins[j].x, y - pins[j].y);
        pair = di <= dj ? std::make_pair(i, j) : std::make_pair(j, i);
      }
    }
  return pair;
}

void PinPairLetters(const CircuitElement& part, int first, int second, char letters[2]) {
  letters[0] = letters[1] = ' ';
  if (!part.definition) return;
  const std::string a = GetPinName(*part.definition, first), b = GetPinName(*part.definition, second);
  const char* keyword = ModelKeyword(part);
  if (keyword && std::strcmp(keyword, "TRN") == 0) {
    letters[0] = a.empty() ? ' ' : a[0];
    // A first pin named A- gives A and -, while a name without a sign counts as +.
    letters[1] = a.size() > 1 && (a[1] == '+' || a[1] == '-') ? a[1] : '+';
    return;
  }
  letters[0] = a.empty() ? ' ' : a[0];
  letters[1] = b.empty() ? ' ' : b[0];
  // One missing letter blanks both, so a caller gets a full pair or none.
  if (letters[0] == ' ' || letters[1] == ' ') letters[0] = letters[1] = ' ';
}

PinAtPoint PartPinAt(const CircuitModel& circuit, int page, GridPoint fine) {
  for (const CircuitElement& e : circuit.elements) {
    if (e.kind != kElementPart || e.page != page) continue;
    const int count = static_cast<int>(GetPartPins(e).size());
    for (int i = 0; i < count; ++i) {
      const GridPoint p = GetPinPosition(&e, i);
      // World units times 8 are fine units: a pin at x 5 takes clicks from 38 to 42.
      if (std::abs(p.x * 8 - fine.x) <= 2 && std::abs(p.y * 8 - fine.y) <= 2) return {&e, i};
    }
  }
  return {};
}

}  // namespace qv
