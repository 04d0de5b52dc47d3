/*
 * Finds room for texts by testing candidate rectangles against lists of what already stands on the
 * page. Attribute texts, value labels and notes each bring their own candidates, but share one
 * overlap test in which touching edges are allowed. Each spread text joins the obstacle list once
 * its place is settled, so the order of the parts and their attributes decides who gets a place
 * first. When no candidate is free, a text stays where it was or a label takes its preferred side;
 * nothing reports the failure.
 */
#include "editor/text_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/pin_geometry.h"
#include "editor/element_geometry.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

// Farthest a text is taken from its part, in grid steps.
constexpr int kSearchSteps = 6;

bool Overlaps(const GridRect& a, const GridRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Shown(const AttributeRecord& a) { return (a.displayFlags & (kAttrShowName | kAttrShowValue)) != 0; }

// Whether the part's pins lie above each other (a vertical part).
bool PinsStacked(const CircuitElement& part) {
  // Only the first and last pin are compared. A part with fewer than two pins, or with equal
  // distances both ways, counts as not stacked.
  if (part.PinCount() < 2) return false;
  const GridPoint a = GetPinPosition(&part, 0), b = GetPinPosition(&part, part.PinCount() - 1);
  return std::abs(b.y - a.y) > std::abs(b.x - a.x);
}

// Places for a block of w x h around a body, nearest first: the sides, then rings of
// grid steps around them.
std::vector<GridPoint> PlacesAround(const GridRect& body, int w, int h) {
  // The list may hold places with negative coordinates, and ring places shifted back over the body
  // itself; the caller has to filter out both.
  constexpr int kGap = 2;
  std::vector<GridPoint> places{{body.right + kGap, body.top},
                                {(body.left + body.right - w) / 2, body.bottom + kGap},
                                {(body.left + body.right - w) / 2, body.top - kGap - h},
                                {body.left - kGap - w, body.top},
                                {body.right + kGap, body.bottom - h},
                                {body.left - kGap - w, body.bottom - h}};
  for (int ring = 1; ring <= kSearchSteps; ++ring) {
    const int d = ring * kFinePerWorld;
    // The six sides are copied first because push_back may reallocate the vector being read. Each
    // ring shifts these original six, not the ring before, which gives 6 + 6 x 6 x 4 = 150 places.
    for (const GridPoint& side : std::vector<GridPoint>(places.begin(), places.begin() + 6)) {
      places.push_back({side.x, side.y + d});
      places.push_back({side.x, side.y - d});
      places.push_back({side.x + d, side.y});
      places.push_back({side.x - d, side.y});
    }
  }
  return places;
}

// A text measured with no width is left out, as it covers nothing.
void AppendTexts(CircuitElement& part, const TextMeasure& measure, std::vector<GridRect>& out) {
  for (const AttributeRecord& a : part.attributes)
    if (Shown(a))
      if (const GridRect r = MeasureAttributeText(part, a, measure); r.right > r.left) out.push_back(r);
}

}  // namespace

TextMeasure EstimatedTextMeasure() {
  return [](const FontSpec& font, std::string_view text) {
    // The size counts bytes, not glyphs, and both results round up: five bytes at the default
    // height 13 give 45.5 and 15.6, so 46 x 16.
    const int height = font.height ? std::abs(font.height) : 13;
    return TextExtent{static_cast<int>(std::ceil(0.7 * height * static_cast<double>(text.size()))),
                      static_cast<int>(std::ceil(1.2 * height))};
  };
}

bool OverlapsAny(const GridRect& rect, const std::vector<GridRect>& rects) {
  return std::any_of(rects.begin(), rects.end(), [&](const GridRect& r) { return Overlaps(rect, r); });
}

PageObstacles CollectPageObstacles(CircuitModel& circuit, int page, const TextMeasure& measure,
                                   const std::vector<const CircuitElement*>& except) {
  PageObstacles o;
  for (CircuitElement& e : circuit.elements) {
    if (e.page != page) continue;
    if (e.kind == kElementWire) {
      // Grown by 1 so that a text whose edge just touches the line already overlaps it.
      o.wires.push_back(InflateRect(NormalizeRect(GetLineRect(e)), 1, 1));
    } else if (e.kind == kElementPart) {
      o.bodies.push_back(ComputeElementBounds(e));
      // Parts are excepted by address, so the pointers must be to elements of this circuit. Only
      // their texts are left out; their bodies stay obstacles.
      if (std::find(except.begin(), except.end(), &e) == except.end()) AppendTexts(e, measure, o.texts);
    }
  }
  for (const GridTextRecord& t : circuit.gridTexts)
    if (t.page == page && !t.text.empty()) o.texts.push_back(GridTextRect(t, measure));
  return o;
}

int SpreadAttributeTexts(CircuitModel& circuit, int page, const std::vector<CircuitElement*>& parts,
                         const TextMeasure& measure) {
  // The texts to be spread must not be in the obstacle list at the start, or each would collide
  // with itself and none could stay.
  const std::vector<const CircuitElement*> moving(parts.begin(), parts.end());
  PageObstacles o = CollectPageObstacles(circuit, page, measure, moving);
  const auto clear = [&](const GridRect& r, bool wires) {
    return !OverlapsAny(r, o.bodies) && !OverlapsAny(r, o.texts) && (!wires || !OverlapsAny(r, o.wires));
  };
  // Points into the part's attribute list, which therefore must not grow or shrink until the
  // second loop is done.
  struct Pending {
    CircuitElement* part;
    AttributeRecord* attribute;
    GridRect rect;
  };
  // First the texts that are clear where they stand: they stay and are obstacles for the
  // others, which then move.
  std::vector<Pending> pending;
  for (CircuitElement* part : parts) {
    if (!part || part->kind != kElementPart || part->page != page) continue;
    for (AttributeRecord& a : part->attributes) {
      if (!Shown(a)) continue;
      const GridRect rect = MeasureAttributeText(*part, a, measure);
      if (rect.right <= rect.left) continue;
      // Of two texts that overlap only each other, the first stays and becomes the obstacle that
      // sends the second to the pending list.
      if (clear(rect, true)) o.texts.push_back(rect);
      else pending.push_back({part, &a, rect});
    }
  }
  int moved = 0;
  for (const Pending& p : pending) {
    const int w = p.rect.right - p.rect.left, h = p.rect.bottom - p.rect.top;
    const std::vector<GridPoint> places = PlacesAround(ComputeElementBounds(*p.part), w, h);
    // Stays the old rectangle when both passes find nothing; the text is then not counted as
    // moved.
    GridRect chosen = p.rect;
    // Clear of everything, else at least of symbols and texts (a text may cross a wire).
    for (const bool wires : {true, false}) {
      // The whole list is tried with wires as obstacles before any place crossing a wire is
      // accepted, so a distant clear place wins over a near one on a wire. Places left of or above
      // the page origin are refused.
      const auto found = std::find_if(places.begin(), places.end(), [&](const GridPoint& at) {
        return at.x >= 0 && at.y >= 0 && clear(GridRect{at.x, at.y, at.x + w, at.y + h}, wires);
      });
      if (found == places.end()) continue;
      chosen = GridRect{found->x, found->y, found->x + w, found->y + h};
      break;
    }
    if (!(chosen == p.rect)) {
      // The offsets take the difference between the two rectangles, not the new position: a text
      // whose left edge goes from 100 to 130 gets 30 added to offsetX.
      p.attribute->offsetX += chosen.left - p.rect.left;
      p.attribute->offsetY += chosen.top - p.rect.top;
      p.part->attributesChanged = 1;
      ++moved;
    }
    // Added even when the text could not move, so that later pending texts keep off it.
    o.texts.push_back(chosen);
  }
  return moved;
}

GridPoint PlaceBesidePart(const CircuitElement& part, int width, int height, const std::vector<GridRect>& avoid) {
  const GridRect body = ComputeElementBounds(part);
  constexpr int kGap = 3;
  // Centred on the body: a label 20 wide below a body from 0 to 40 starts at (0 + 40 - 20) / 2 =
  // 10.
  const GridPoint below{(body.left + body.right - width) / 2, body.bottom + kGap};
  const GridPoint above{(body.left + body.right - width) / 2, body.top - kGap - height};
  const GridPoint right{body.right + kGap, (body.top + body.bottom - height) / 2};
  const GridPoint left{body.left - kGap - width, (body.top + body.bottom - height) / 2};
  struct Side {
    GridPoint at;
    int dx, dy;  // away from the part
  };
  const std::vector<Side> sides = PinsStacked(part)
                                      ? std::vector<Side>{{right, 1, 0}, {left, -1, 0}, {below, 0, 1}, {above, 0, -1}}
                                      : std::vector<Side>{{below, 0, 1}, {above, 0, -1}, {right, 1, 0}, {left, -1, 0}};
  // Next to the part first, then a grid step further out each round (past the part's own
  // texts or a neighbour's).
  constexpr int kRounds = 8;
  // Round 0 is right beside the part and the last round 7 grid steps further out. Moves go only
  // away from the part, so its own body needs no test and need not be in the list to avoid.
  for (int round = 0; round < kRounds; ++round)
    for (const Side& side : sides) {
      const GridPoint p{side.at.x + side.dx * round * kFinePerWorld, side.at.y + side.dy * round * kFinePerWorld};
      if (!OverlapsAny(GridRect{p.x, p.y, p.x + width, p.y + height}, avoid)) return p;
    }
  return sides.front().at;
}

GridPoint PlaceNoteClearOfDrawing(CircuitModel& circuit, const GridTextRecord& note, GridPoint wanted,
                                  const TextMeasure& measure) {
  // No part is excepted here, so the shown texts of all parts on the page count as obstacles.
  PageObstacles o = CollectPageObstacles(circuit, note.page, measure);
  std::vector<GridRect> drawn = std::move(o.bodies);
  drawn.insert(drawn.end(), o.wires.begin(), o.wires.end());
  drawn.insert(drawn.end(), o.texts.begin(), o.texts.end());
  GridTextRecord placed = note;
  placed.x = wanted.x;
  placed.y = wanted.y;
  const GridRect there = GridTextRect(placed, measure);
  if (drawn.empty() || !OverlapsAny(there, drawn)) return wanted;
  // The list is known not to be empty here, so its first rectangle can start the maximum.
  int bottom = drawn.front().bottom;
  for (const GridRect& r : drawn) bottom = std::max(bottom, r.bottom);
  // Below the lowest thing drawn: room for a value label (a line of a small font) and air.
  const int top = bottom + 3 * kFinePerWorld;
  // The block's rectangle may start off its corner (a rotated text): keep that distance.
  const int cornerBelowTop = wanted.y * kFinePerWorld - there.top;
  // The division rounds up so the block does not end up above the wanted top. If a world unit were
  // 10 fine units, a sum of 95 would give (95 + 9) / 10 = 10, which is 100 in fine units.
  return GridPoint{wanted.x, (top + cornerBelowTop + kFinePerWorld - 1) / kFinePerWorld};
}

}  // namespace qv
