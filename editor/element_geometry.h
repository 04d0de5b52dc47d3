#pragma once
// The geometry of a schematic's elements in fine units (8 per world unit): bounding
// rectangles (cached in the element until it is marked stale), the precise hit test
// under a point, the rectangles of grid texts and attribute texts as they are drawn, and
// the extent of all objects of a page.
#include <string>
#include <unordered_map>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/grid_rect.h"

namespace qv {

// The element's two points times 8.
GridRect GetLineRect(const CircuitElement& element);
// The bounding rectangle computed afresh (nothing cached).
GridRect ComputeElementBounds(const CircuitElement& element);
// The cached rectangle, recomputed when the element is marked stale.
const GridRect& GetElementBounds(CircuitElement& element);
void MarkElementStale(CircuitElement& element);

// Whether a point lies within the width of a line: the line is stepped point by point
// and the point must fall in the square of half-size width / 2 + 2 around a step point
// (right and bottom excluded).
bool LineHitTest(GridPoint point, int x1, int y1, int x2, int y2, int width);
// The grid points of a line from one end to the other, both ends included.
template <class Visit>
bool StepLine(int x1, int y1, int x2, int y2, Visit&& visit);
// Whether a point (fine units) hits the element.
bool HitTestElement(CircuitElement& element, GridPoint point);

// Whether the part draws with the generated pin box instead of a shape.
bool IsAutoMacroPart(const CircuitElement& part);
// The pin box of an AutoMacro part turned by its orientation, fine units (normalised).
GridRect AutoMacroBoxRect(const CircuitElement& part);

// What a grid text shows: a formula with a result as "text=result" (its "=" dropped).
std::string GridTextDisplayText(const GridTextRecord& text);
// The drawn rectangle of a grid text; a flag is boxed, 6 more on the left and top and 7
// on the right and bottom.
GridRect GridTextRect(const GridTextRecord& text, const TextMeasure& measure);

// The shown attribute texts of a part (or graphic object with a definition): each with
// its text and drawn rectangle. Kept per element and measured again only after the
// element's attributes or position changed.
struct AttributeTextBox {
  const AttributeRecord* attribute = nullptr;
  std::string text;
  GridRect rect;
};
class AttributeTextCache {
 public:
  const std::vector<AttributeTextBox>& Texts(CircuitElement& element, const TextMeasure& measure);
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    int x = 0, y = 0, rotation = 0;
    std::size_t attributes = 0;
    std::vector<AttributeTextBox> texts;
  };
  std::unordered_map<const CircuitElement*, Entry> entries_;
};
// The rectangle of one attribute text, measured now (empty for an empty text).
GridRect MeasureAttributeText(const CircuitElement& part, const AttributeRecord& attribute,
                              const TextMeasure& measure, std::string* textOut = nullptr);

// Extent flags.
inline constexpr unsigned kExtentSelectedOnly = 0x1;
inline constexpr unsigned kExtentWidenTexts = 0x2000;
struct ObjectsExtent {
  bool found = false;
  GridRect world;  // fine / 8 with one added to right and bottom; all 0 when nothing
  GridRect fine;
};
// The extent of the objects of a page (elements in use on the page, their shown
// attribute texts, the page's grid texts).
ObjectsExtent GetObjectsExtent(CircuitModel& circuit, int page, unsigned flags, const TextMeasure& measure,
                               AttributeTextCache& cache);
// Recomputes a page's stored extent; true when it changed.
bool UpdatePageExtent(CircuitModel& circuit, int page, const TextMeasure& measure, AttributeTextCache& cache);

// ---- implementation of the template ----
template <class Visit>
bool StepLine(int x1, int y1, int x2, int y2, Visit&& visit) {
  const int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
  const int dy = y2 > y1 ? y1 - y2 : y2 - y1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (visit(x1, y1)) return true;
    if (x1 == x2 && y1 == y2) return false;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

}  // namespace qv
