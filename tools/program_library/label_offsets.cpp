#include "tools/program_library/label_offsets.h"

#include <algorithm>
#include <vector>

#include "circuit/grid_rect.h"

namespace qv::symbols {
namespace {

// A wire leaves a pin on the edge of the body straight outwards: a strip from the pin to
// far away, as wide as the margin on each side. A pin on a top or bottom edge is taken to
// leave upwards or downwards (the collector and emitter of a transistor sit on corners).
GridRect WireStrip(const GridRect& body, GridPoint pin) {
  constexpr int kFar = 10000, m = kLabelMargin;
  if (pin.y <= body.top) return GridRect{pin.x - m, -kFar, pin.x + m, pin.y};
  if (pin.y >= body.bottom) return GridRect{pin.x - m, pin.y, pin.x + m, kFar};
  if (pin.x <= body.left) return GridRect{-kFar, pin.y - m, pin.x, pin.y + m};
  if (pin.x >= body.right) return GridRect{pin.x, pin.y - m, kFar, pin.y + m};
  return GridRect{pin.x, pin.y, pin.x, pin.y};  // inside the body: no wire to avoid
}

// Whether two rectangles overlap by more than their borders.
bool Overlap(const GridRect& a, const GridRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The top-left corner of the texts for the shape drawn in one orientation: the first
// place, in order of preference, where the planned block of texts meets neither the body
// (with its margin) nor a pin's wire. A body wider than high (a resistor across the page)
// prefers its texts under it, then above it; a higher one (a resistor down the page, a
// transistor) to its right, centred on it, or right of it above or below a pin's wire.
GridPoint PlaceTexts(const GridRect& body, const std::vector<GridPoint>& pins) {
  const int m = kLabelMargin, w = kPlannedTextWidth, h = kPlannedLines * kPlannedLineHeight;
  std::vector<GridRect> blocked = {InflateRect(body, m - 1, m - 1)};
  for (GridPoint p : pins) blocked.push_back(WireStrip(body, p));
  auto clear = [&](GridPoint at) {
    const GridRect block{at.x, at.y, at.x + w, at.y + h};
    return std::none_of(blocked.begin(), blocked.end(), [&](const GridRect& r) { return Overlap(block, r); });
  };
  std::vector<GridPoint> right;
  const int rightX = body.right + m;
  right.push_back({rightX, (body.top + body.bottom) / 2 - h / 2});
  right.push_back({rightX, body.top});
  right.push_back({rightX, body.bottom - h});
  for (GridPoint p : pins) {
    if (p.x < body.right) continue;
    right.push_back({rightX, p.y + m});
    right.push_back({rightX, p.y - m - h});
  }
  // Under and above: one grid step in when the body is long enough, from its left edge,
  // or just right of a pin's wire.
  std::vector<int> lefts = {body.Width() >= 4 * 8 ? body.left + 8 : body.left, body.left};
  for (GridPoint p : pins) lefts.push_back(p.x + m);
  std::vector<GridPoint> under, above;
  for (int x : lefts) under.push_back({x, body.bottom + m});
  for (int x : lefts) above.push_back({x, body.top - m - h});
  std::vector<GridPoint> candidates;
  const bool wide = body.Width() > body.Height();
  for (const std::vector<GridPoint>* side : wide ? std::vector{&under, &above, &right} : std::vector{&right, &under, &above})
    candidates.insert(candidates.end(), side->begin(), side->end());
  for (GridPoint at : candidates)
    if (clear(at)) return at;
  return candidates.front();
}

// The rectangle the shape inks: its own rectangle, and right of an analog bar the bar's
// scale numbers, which the bar writes beside its column.
GridRect InkedRect(const ShapeRecord& shape) {
  GridRect r = shape.bounds;
  if (const auto primitives = UnpackPrimitives(shape.primitives))
    for (const PackedPrimitive& p : *primitives)
      if (p.code == kPrimAnalogBar) r.right += 2 * 8;
  return r;
}

}  // namespace

void ChooseLabelOffsets(ComponentDefinition& d, const ShapeRecord& shape) {
  // Orientation 0 gives the first position, orientation 1 (a quarter turn) the second;
  // the other orientations mirror one of these two, texts and body alike.
  for (int orientation : {0, 1}) {
    const GridRect body = NormalizeRect(TransformRect(orientation, 0, 0, InkedRect(shape)));
    std::vector<GridPoint> pins;
    for (const ComponentPin& p : d.pins) pins.push_back(OrientPinOffset(orientation, p.x * 8, p.y * 8));
    const GridPoint at = PlaceTexts(body, pins);
    d.labelOffset[2 * orientation] = static_cast<std::int16_t>(at.x);
    d.labelOffset[2 * orientation + 1] = static_cast<std::int16_t>(at.y);
  }
}

void ChoosePinTextOffsets(ComponentDefinition& d, const ShapeRecord& shape) {
  const GridRect body = InkedRect(shape);
  for (int n = 0; n < d.PinCount(); ++n) {
    ComponentPin& pin = d.pins[static_cast<std::size_t>(n)];
    if (pin.kind != 0 || pin.x2 != 0 || pin.y2 != 0) continue;
    const int width = static_cast<int>(GetPinName(d, n).size()) * kPlannedPinCharacter;
    const int x = pin.x * 8, y = pin.y * 8, m = kPinTextMargin;
    // The offset is the name's left end and its foot, from the pin.
    GridPoint at{0, 0};
    if (y <= body.top) at = {m, -m};
    else if (y >= body.bottom) at = {m, m + kPlannedPinLine};
    else if (x <= body.left) at = {-m - width, -m};
    else if (x >= body.right) at = {m, -m};
    else continue;  // inside the body: nowhere outside near it
    pin.x2 = static_cast<std::int16_t>(at.x);
    pin.y2 = static_cast<std::int16_t>(at.y);
  }
}

}  // namespace qv::symbols
