#include "editor/digital_path_marks.h"

#include <algorithm>

#include "circuit/pin_geometry.h"
#include "editor/page_renderer.h"

namespace qv {
namespace {

// The wires of a page that join two points, found depth first through wire ends (each wire
// visited once); true when the end was reached, the wires on the way marked.
bool MarkWirePath(std::vector<CircuitElement*>& wires, std::vector<bool>& visited, GridPoint from, GridPoint to) {
  if (from == to) return true;
  for (std::size_t i = 0; i < wires.size(); ++i) {
    if (visited[i]) continue;
    CircuitElement& w = *wires[i];
    const GridPoint a{w.x1, w.y1}, b{w.x2, w.y2};
    if (!(a == from) && !(b == from)) continue;
    visited[i] = true;
    if (MarkWirePath(wires, visited, a == from ? b : a, to)) {
      w.style.flags |= kOnDigitalPath;
      return true;
    }
  }
  return false;
}

}  // namespace

void ClearDigitalPathMarks(CCirDoc& d) {
  for (CircuitElement& e : d.circuit.elements) e.style.flags &= static_cast<std::uint8_t>(~kOnDigitalPath);
}

int MarkDigitalPath(CCirDoc& d, const std::vector<const CircuitElement*>& all) {
  ClearDigitalPathMarks(d);
  // Only the drawing's own parts are marked: parts of text statements and of expanded
  // macros have no place on a page.
  std::vector<const CircuitElement*> path;
  for (const CircuitElement* p : all)
    path.push_back(p && !p->readFromText && p->origin == 1 && d.circuit.IsSchematicPage(p->page) ? p : nullptr);
  const auto first = std::find_if(path.begin(), path.end(), [](const CircuitElement* p) { return p != nullptr; });
  if (first == path.end()) return -1;
  const int page = (*first)->page;
  std::vector<CircuitElement*> wires;
  for (CircuitElement& e : d.circuit.elements)
    if (e.kind == kElementWire && e.page == page) wires.push_back(&e);
  for (const CircuitElement* p : path)
    if (p) const_cast<CircuitElement*>(p)->style.flags |= kOnDigitalPath;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const CircuitElement* a = path[i];
    const CircuitElement* b = path[i + 1];
    if (!a || !b || a->page != page || b->page != page) continue;
    for (int pa = 0; pa < a->PinCount(); ++pa) {
      const int node = a->pinNodes[static_cast<std::size_t>(pa)];
      if (node <= 0) continue;
      for (int pb = 0; pb < b->PinCount(); ++pb) {
        if (b->pinNodes[static_cast<std::size_t>(pb)] != node) continue;
        std::vector<bool> visited(wires.size(), false);
        MarkWirePath(wires, visited, GetPinPosition(a, pa), GetPinPosition(b, pb));
      }
    }
  }
  return page;
}

}  // namespace qv
