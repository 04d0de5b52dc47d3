/*
 * Works out where schematic elements and their texts lie in fine units, and which of them a point
 * hits. Element positions are kept in world units and multiplied by kFinePerWorld before they are
 * compared with a point. GetElementBounds serves a rectangle kept in the element, and
 * HitTestElement uses it as a coarse filter before its finer tests by kind. A change of position
 * has to be followed by MarkElementStale, or the old rectangle is served again. GetObjectsExtent
 * joins bounds, attribute texts and grid texts into one box, which UpdatePageExtent stores in the
 * page.
 */
#include "editor/element_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "circuit/pin_geometry.h"
#include "circuit/shape_primitives.h"
#include "editor/shape_drawing.h"
#include "editor/text_layout.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

constexpr const char* kPlaceholderShapeName = "Shape not Found";
constexpr int kGraphicLine = 1;
constexpr int kGraphicRectangle = 3;
constexpr int kGraphicDiamond = 4;

GridRect Extend(GridRect r, int x, int y) {
  return GridRect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
}

// Integer division: a weight of 1 gives no margin, a weight of 3 gives 1.
int HalfWidth(const CircuitElement& e) { return e.style.weight / 2; }

// Point in a closed polygon by the winding rule.
bool InsidePolygon(GridPoint p, const GridPoint* points, int n) {
  int winding = 0;
  for (int i = 0; i < n; ++i) {
    const GridPoint a = points[i], b = points[(i + 1) % n];
    const long long cross = static_cast<long long>(b.x - a.x) * (p.y - a.y) - static_cast<long long>(p.x - a.x) * (b.y - a.y);
    // An edge counts its end with the smaller y but not the other one, so a corner level with the
    // point is not counted twice. Upward and downward crossings cancel out, and a sum other than 0
    // means inside.
    if (a.y <= p.y) {
      if (b.y > p.y && cross > 0) ++winding;
    } else if (b.y <= p.y && cross < 0) {
      --winding;
    }
  }
  return winding != 0;
}

bool InsideHalfOpen(const GridRect& r, GridPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

GridRect GetLineRect(const CircuitElement& e) {
  return GridRect{e.x1 * kFinePerWorld, e.y1 * kFinePerWorld, e.x2 * kFinePerWorld, e.y2 * kFinePerWorld};
}

bool IsAutoMacroPart(const CircuitElement& part) {
  return part.definition && (part.definition->shape == &g_autoMacroShape || part.MacroBox() != nullptr);
}

GridRect AutoMacroBoxRect(const CircuitElement& part) {
  GridRect box;
  // The part's own box goes before the one in its definition; with neither, the default rectangle
  // is turned.
  if (const AutoMacroBox* macro = part.MacroBox()) box = macro->rect;
  else if (part.definition)
    box = GridRect{part.definition->autoRect[0], part.definition->autoRect[1], part.definition->autoRect[2],
                   part.definition->autoRect[3]};
  // Turning is done in world units and can swap sides, so the result is put in order before it is
  // scaled.
  const GridRect turned = NormalizeRect(TransformRect(part.rotation & 7, part.x1, part.y1, box));
  return GridRect{turned.left * kFinePerWorld, turned.top * kFinePerWorld, turned.right * kFinePerWorld,
                  turned.bottom * kFinePerWorld};
}

GridRect ComputeElementBounds(const CircuitElement& e) {
  GridRect r;
  if (e.kind == kElementPart) {
    const ComponentDefinition* d = e.definition;
    const bool autoMacro = IsAutoMacroPart(e);
    if (d && (d->shape || autoMacro)) {
      const int x = e.x1 * kFinePerWorld, y = e.y1 * kFinePerWorld;
      if (autoMacro) r = AutoMacroBoxRect(e);
      else r = OffsetRect(ShapeDrawnExtent(*d->shape, e.rotation & 7), x, y);
      // The bounds also take in the part's origin and its pins, which may lie outside the drawn
      // shape. Pin positions come in world units and are scaled here.
      r = Extend(r, x, y);
      for (int pin = 0; pin < static_cast<int>(GetPartPins(e).size()); ++pin) {
        const GridPoint p = GetPinPosition(&e, pin);
        r = Extend(r, p.x * kFinePerWorld, p.y * kFinePerWorld);
      }
      if (!autoMacro && d->shape->name == kPlaceholderShapeName) r = InflateRect(r, 3, 3);
    } else {
      // A part without a shape still needs something to click on: a box 100 wide and 20 high, with
      // its lower left corner at the origin.
      r = GridRect{e.x1 * kFinePerWorld, e.y1 * kFinePerWorld - 20, e.x1 * kFinePerWorld + 100, e.y1 * kFinePerWorld};
    }
  } else {
    const int half = HalfWidth(e);
    r = InflateRect(NormalizeRect(GetLineRect(e)), half, half);
  }
  r = NormalizeRect(r);
  // A thin box is widened so that it can be hit and redrawn. A horizontal wire of weight 1 at fine
  // y 80 has no height at first and ends up reaching from 78 to 83.
  if (r.right - r.left < 4) {
    r.left -= 2;
    r.right += 3;
  }
  if (r.bottom - r.top < 4) {
    r.top -= 2;
    r.bottom += 3;
  }
  return r;
}

// The returned reference points into the element, so a later recomputation changes what the caller
// sees through it.
const GridRect& GetElementBounds(CircuitElement& e) {
  if (e.boundsStale) {
    e.bounds = ComputeElementBounds(e);
    e.boundsStale = 0;
  }
  return e.bounds;
}

// Both flags are set because the bounds and the attribute texts are cached apart: GetElementBounds
// clears the first, AttributeTextCache::Texts the second.
void MarkElementStale(CircuitElement& e) {
  e.boundsStale = 1;
  e.attributesChanged = 1;
}

bool LineHitTest(GridPoint p, int x1, int y1, int x2, int y2, int width) {
  // With a width of 1 this is 0 + 2 = 2, so a step point at x 10 accepts x from 8 to 11.
  const int c = width / 2 + 2;
  // A point farther than c from the line's box cannot hit: skip the walk.
  if (p.x < std::min(x1, x2) - c || p.x >= std::max(x1, x2) + c || p.y < std::min(y1, y2) - c ||
      p.y >= std::max(y1, y2) + c)
    return false;
  // StepLine ends as soon as the visitor returns true, so its result is the hit itself.
  return StepLine(x1, y1, x2, y2, [&](int sx, int sy) {
    return p.x >= sx - c && p.x < sx + c && p.y >= sy - c && p.y < sy + c;
  });
}

bool HitTestElement(CircuitElement& e, GridPoint p) {
  const GridRect& bounds = GetElementBounds(e);
  const int width = e.style.weight;
  // The extra 1 makes up for the half-open test, which would otherwise leave out the right and
  // bottom edges of the bounds.
  GridRect area{bounds.left - width, bounds.top - width, bounds.right + 1 + width, bounds.bottom + 1 + width};
  if (!InsideHalfOpen(area, p)) return false;
  if (e.kind == kElementPart) return true;
  const bool filled = e.style.fillColour != kDefaultColour;
  // An unfilled rectangle is hit on its border alone, so objects inside it can still be picked.
  // The border is four bands at least 4 thick: with bounds 0, 0, 80, 40 and weight 1, x 3 hits
  // while the point 20, 20 does not.
  if (e.kind == kElementGraphic && e.objectType == kGraphicRectangle && !filled) {
    const int d = std::max(static_cast<int>(width), 4);
    const GridRect& b = bounds;
    return InsideHalfOpen(GridRect{b.left, b.top, b.left + d, b.bottom}, p) ||
           InsideHalfOpen(GridRect{b.right - d, b.top, b.right, b.bottom}, p) ||
           InsideHalfOpen(GridRect{b.left, b.top, b.right, b.top + d}, p) ||
           InsideHalfOpen(GridRect{b.left, b.bottom - d, b.right, b.bottom}, p);
  }
  if (e.kind == kElementGraphic && e.objectType == kGraphicDiamond) {
    const GridRect& b = bounds;
    // The corners of a diamond are the middles of the sides of its bounds. Filled, the whole
    // inside counts; unfilled, its four edges are tested as lines.
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    const GridPoint corners[4] = {{cx, b.top}, {b.right, cy}, {cx, b.bottom}, {b.left, cy}};
    if (filled) return InsidePolygon(p, corners, 4);
    for (int i = 0; i < 4; ++i)
      if (LineHitTest(p, corners[i].x, corners[i].y, corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, width))
        return true;
    return false;
  }
  if (e.kind == kElementWire || (e.kind == kElementGraphic && e.objectType == kGraphicLine)) {
    // For a horizontal or vertical line the widened bounds are already a close fit. A slanted line
    // fills little of its box and has to be walked.
    if (e.x1 == e.x2 || e.y1 == e.y2) return true;
    const GridRect line = GetLineRect(e);
    return LineHitTest(p, line.left, line.top, line.right, line.bottom, width);
  }
  return true;
}

std::string GridTextDisplayText(const GridTextRecord& text) {
  // The text "=1+2" with the result "3" is shown as "1+2=3"; without a result it is shown as
  // typed.
  if (!text.text.empty() && text.text[0] == '=' && !text.resultText.empty())
    return text.text.substr(1) + "=" + text.resultText;
  return text.text;
}

GridRect GridTextRect(const GridTextRecord& text, const TextMeasure& measure) {
  const std::string shown = GridTextDisplayText(text);
  const TextBlockSize size = MeasureTextBlock(measure, text.font, shown);
  GridRect r = NormalizeRect(RotatedTextRect({text.x * kFinePerWorld, text.y * kFinePerWorld}, size.width,
                                             size.height, text.font.style));
  // The margin is added after turning, so the wider right and bottom stay right and bottom at any
  // text angle.
  if (text.flags & kGridTextFlag) r = GridRect{r.left - 6, r.top - 6, r.right + 7, r.bottom + 7};
  return r;
}

GridRect MeasureAttributeText(const CircuitElement& part, const AttributeRecord& attribute,
                              const TextMeasure& measure, std::string* textOut) {
  std::string text = GetAttributeDisplayText(attribute, attribute.displayFlags, true);
  GridRect rect;
  if (!text.empty()) {
    const TextBlockSize size = MeasureTextBlock(measure, attribute.font, text);
    // The attribute offset is already in fine units and is not scaled: a part at x 10 with an
    // offset of 12 has its text anchored at 10 * 8 + 12 = 92.
    const GridPoint anchor{part.x1 * kFinePerWorld + attribute.offsetX, part.y1 * kFinePerWorld + attribute.offsetY};
    rect = NormalizeRect(RotatedTextRect(anchor, size.width, size.height, attribute.font.style));
  }
  if (textOut) *textOut = std::move(text);
  return rect;
}

const std::vector<AttributeTextBox>& AttributeTextCache::Texts(CircuitElement& element, const TextMeasure& measure) {
  // Entries are keyed by the element's address, and their boxes point at its attribute records. A
  // new entry starts with an attribute count of 0, so an element that has attributes is measured
  // on its first call.
  Entry& entry = entries_[&element];
  const std::size_t count = element.attributes.size();
  if (element.attributesChanged || entry.x != element.x1 || entry.y != element.y1 ||
      entry.rotation != element.rotation || entry.attributes != count) {
    entry.texts.clear();
    for (const AttributeRecord& attribute : element.attributes) {
      if (!(attribute.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
      AttributeTextBox box;
      box.attribute = &attribute;
      box.rect = MeasureAttributeText(element, attribute, measure, &box.text);
      if (!box.text.empty()) entry.texts.push_back(std::move(box));
    }
    // The values compared above are stored with the texts, so a move, a turn or a changed number
    // of attributes is noticed even when the flag was not set.
    entry.x = element.x1;
    entry.y = element.y1;
    entry.rotation = element.rotation;
    entry.attributes = count;
    element.attributesChanged = 0;
  }
  return entry.texts;
}

ObjectsExtent GetObjectsExtent(CircuitModel& circuit, int page, unsigned flags, const TextMeasure& measure,
                               AttributeTextCache& cache) {
  // The start is inverted, left beyond right, and stands for no extent yet; found tells whether a
  // box was added.
  GridRect r{30000, 30000, -30000, -30000};
  bool found = false;
  const bool selectedOnly = flags & kExtentSelectedOnly;
  auto add = [&](GridRect box, bool widen) {
    // Widening makes a text 200 wide reach 200 * 6 / 100 = 12 further right. Element bounds are
    // passed without it.
    if (widen) box.right += (box.right - box.left) * 6 / 100;
    r = UnionRect(r, box);
    found = true;
  };
  for (CircuitElement& e : circuit.elements) {
    if (e.origin != 1 || e.page != page) continue;
    if (selectedOnly && !e.style.IsSelected()) continue;
    add(GetElementBounds(e), false);
    if (e.definition)
      for (const AttributeTextBox& text : cache.Texts(e, measure))
        if (text.rect.right > text.rect.left || text.rect.bottom > text.rect.top)
          add(text.rect, flags & kExtentWidenTexts);
  }
  for (const GridTextRecord& t : circuit.gridTexts) {
    if (t.page != page || t.created != 1) continue;
    if (selectedOnly && !t.style.IsSelected()) continue;
    add(GridTextRect(t, measure), flags & kExtentWidenTexts);
  }
  ObjectsExtent out;
  if (!found) return out;
  out.found = true;
  out.fine = r;
  // Division drops the remainder, so 1 is added to cover a world unit that is partly used: a fine
  // right of 85 gives 85 / 8 + 1 = 11.
  out.world = GridRect{r.left / kFinePerWorld, r.top / kFinePerWorld, r.right / kFinePerWorld + 1,
                       r.bottom / kFinePerWorld + 1};
  return out;
}

bool UpdatePageExtent(CircuitModel& circuit, int page, const TextMeasure& measure, AttributeTextCache& cache) {
  if (page < 0 || page >= static_cast<int>(circuit.pages.size())) return false;
  const ObjectsExtent extent = GetObjectsExtent(circuit, page, 0, measure, cache);
  GridRect& stored = circuit.pages[page].extent;
  // A page that has lost its last object gets the all-zero rectangle, which counts as a change if
  // it had another extent before.
  if (stored == extent.world) return false;
  stored = extent.world;
  return true;
}

}  // namespace qv
