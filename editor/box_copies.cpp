#include "editor/box_copies.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/message_id.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "editor/box_operations.h"
#include "editor/element_transfer.h"

namespace qv {
namespace {

constexpr std::uint8_t kMarked = 0x08;

const bool g_registered = RegisterStateReset([] { BoxCopyDialogSettings() = BoxCopySettings{}; });

bool Marked(const ObjectStyle& s) { return (s.flags & kMarked) != 0; }

// The elements and grid texts made since the operation began (both lists grow at their
// ends).
struct Created {
  std::size_t elementsBefore = 0, textsBefore = 0;
  template <class Visit>
  void Elements(CCirDoc& d, Visit&& visit) const {
    auto it = d.circuit.elements.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(std::min(elementsBefore, d.circuit.elements.size())));
    for (; it != d.circuit.elements.end(); ++it) visit(*it);
  }
  template <class Visit>
  void Texts(CCirDoc& d, Visit&& visit) const {
    auto it = d.circuit.gridTexts.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(std::min(textsBefore, d.circuit.gridTexts.size())));
    for (; it != d.circuit.gridTexts.end(); ++it) visit(*it);
  }
};

// Steps 1 to 3 of both commands: the operation rectangle becomes the box region, the undo
// step is saved and the objects of the box are marked. False without a rectangle.
bool PrepareBoxCopy(CCirDoc& d, int page, const char* label, bool copyText, const TextMeasure& measure, GridRect& r) {
  if (!GetBoxOperationRect(d, r)) return false;
  const bool hadBox = HasBox(d);
  SetBox(d, r);
  d.SaveUndo(label);
  SelectInRect(d, page, r, kRectMark, !hadBox, measure);
  // Grid texts go along only when asked.
  if (!copyText)
    for (GridTextRecord& t : d.circuit.gridTexts) t.style.flags &= static_cast<std::uint8_t>(~kMarked);
  return true;
}

// One copy of the marked objects of the page moved by (dx, dy); the copies are not marked.
void CopyMarked(CCirDoc& d, int page, int dx, int dy) {
  const std::size_t elements = d.circuit.elements.size(), texts = d.circuit.gridTexts.size();
  const int current = d.circuit.currentPage;
  d.circuit.currentPage = page;
  TransferElements(d, dx, dy, 0, kTransferFromDocument | kTransferToDocument | kTransferDuplicate, kMarked);
  d.circuit.currentPage = current;
  const Created made{elements, texts};
  made.Elements(d, [](CircuitElement& e) { e.style.flags &= static_cast<std::uint8_t>(~kMarked); });
  made.Texts(d, [](GridTextRecord& t) { t.style.flags &= static_cast<std::uint8_t>(~kMarked); });
}

// The end of both commands: the copies selected, nothing left marked.
void FinishBoxCopy(CCirDoc& d, const Created& made) {
  for (CircuitElement& e : d.circuit.elements) e.style.flags &= static_cast<std::uint8_t>(~kMarked);
  for (GridTextRecord& t : d.circuit.gridTexts) t.style.flags &= static_cast<std::uint8_t>(~kMarked);
  made.Elements(d, [](CircuitElement& e) {
    e.style.flags |= kStyleSelected;
    MarkElementStale(e);
  });
  made.Texts(d, [](GridTextRecord& t) { t.style.flags |= kStyleSelected; });
  d.OnDocumentChanged();
}

// The first object of the page (elements in list order, then grid texts) one of whose
// points a copy would put past the limit: passes(x, y) tells for a source point.
struct OutOfRange {
  const CircuitElement* element = nullptr;
  const GridTextRecord* text = nullptr;
};
template <class Passes>
OutOfRange FirstOutOfRange(CCirDoc& d, int page, bool copyText, Passes&& passes) {
  OutOfRange found;
  for (const CircuitElement& e : d.circuit.elements)
    if (e.origin == 1 && e.page == page && Marked(e.style) &&
        (passes(e.x1, e.y1) || (e.kind != kElementPart && passes(e.x2, e.y2)))) {
      found.element = &e;
      return found;
    }
  if (copyText)
    for (const GridTextRecord& t : d.circuit.gridTexts)
      if (t.created == 1 && t.page == page && Marked(t.style) && passes(t.x, t.y)) {
        found.text = &t;
        return found;
      }
  return found;
}

// The message names the object that would pass the limit (its part name, or the grid
// text's text), then the operation's undo step restores the drawing.
int RefuseOutOfRange(CCirDoc& d, const OutOfRange& object) {
  if (object.text) ReportMessage("dTE", d.mainView, object.text, kMsgCoordinatesOutOfRange);
  else ReportMessage("dNE", d.mainView, object.element, kMsgCoordinatesOutOfRange);
  d.DiscardUndoStep(true);
  return kMsgCoordinatesOutOfRange;
}

}  // namespace

BoxCopySettings& BoxCopyDialogSettings() {
  static BoxCopySettings settings;
  return settings;
}

int StepBox(CCirDoc& d, int page, int nx, int ny, bool copyText, const TextMeasure& measure) {
  nx = std::clamp(nx, 0, kStepBoxLimit);
  ny = std::clamp(ny, 0, kStepBoxLimit);
  GridRect r;
  const Created made{d.circuit.elements.size(), d.circuit.gridTexts.size()};
  if (!PrepareBoxCopy(d, page, "Step", copyText, measure, r)) return kMsgAlreadyReported;
  const int w = r.right - r.left, h = r.bottom - r.top;
  const OutOfRange past = FirstOutOfRange(d, page, copyText, [&](int x, int y) {
    return x + static_cast<long long>(nx) * w > kMaxWorldCoordinate ||
           y + static_cast<long long>(ny) * h > kMaxWorldCoordinate;
  });
  if (past.element || past.text) return RefuseOutOfRange(d, past);
  for (int k = 1; k <= ny; ++k) CopyMarked(d, page, 0, k * h);
  if (nx && ny) {
    // The column just made goes along with the sources in every further copy.
    made.Elements(d, [](CircuitElement& e) { e.style.flags |= kMarked; });
    made.Texts(d, [](GridTextRecord& t) { t.style.flags |= kMarked; });
  }
  for (int k = 1; k <= nx; ++k) CopyMarked(d, page, k * w, 0);
  FinishBoxCopy(d, made);
  SetBox(d, GridRect{r.left, r.top, r.right + nx * w, r.bottom + ny * h});
  return 0;
}

int MirrorBox(CCirDoc& d, int page, int reflection, bool copyText, const TextMeasure& measure) {
  const bool horizontal = reflection != kReflectionVertical;
  GridRect r;
  const Created made{d.circuit.elements.size(), d.circuit.gridTexts.size()};
  if (!PrepareBoxCopy(d, page, "Mirror", copyText, measure, r)) return kMsgAlreadyReported;
  // The axis: the box's right edge (x -> 2R - x) or its bottom edge (y -> 2B - y).
  const OutOfRange past = FirstOutOfRange(d, page, copyText, [&](int x, int y) {
    return (horizontal ? 2LL * r.right - x : 2LL * r.bottom - y) > kMaxWorldCoordinate;
  });
  if (past.element || past.text) return RefuseOutOfRange(d, past);
  CopyMarked(d, page, 0, 0);
  auto reflectX = [&](int& x) { x = 2 * r.right - x; };
  auto reflectY = [&](int& y) { y = 2 * r.bottom - y; };
  made.Elements(d, [&](CircuitElement& e) {
    const int x1 = e.x1, y1 = e.y1;
    if (horizontal) reflectX(e.x1);
    else reflectY(e.y1);
    if (e.kind == kElementPart) {
      // A part has its origin only: the second point moves along with it.
      e.rotation = static_cast<std::int16_t>(e.rotation ^ (horizontal ? 6 : 4));
      e.x2 += e.x1 - x1;
      e.y2 += e.y1 - y1;
    } else {
      if (horizontal) reflectX(e.x2);
      else reflectY(e.y2);
    }
    if (e.kind == kElementGraphic) {
      std::swap(e.x1, e.x2);
      std::swap(e.y1, e.y2);
    }
    if (e.kind == kElementPart) MirrorAttributeOffsets(e, horizontal ? 1 : 0, measure);
  });
  made.Texts(d, [&](GridTextRecord& t) {
    if (horizontal) reflectX(t.x);
    else reflectY(t.y);
  });
  FinishBoxCopy(d, made);
  SetBox(d, horizontal ? GridRect{r.left, r.top, r.right + (r.right - r.left), r.bottom}
                       : GridRect{r.left, r.top, r.right, r.bottom + (r.bottom - r.top)});
  return 0;
}

}  // namespace qv
