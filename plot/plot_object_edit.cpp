/*
 * Edits the plot objects of one analysis kind: undo and redo, clipboard, resizing by handles, and
 * polygons built point by point. The whole object list is copied onto the undo stack before it
 * changes, and undo or redo then swaps a copy with the live list. Cut, Paste, Change Object and
 * the start of a polygon record their own step; moving a handle or a polygon point records
 * nothing. A polygon goes from BeginPolyObject through MoveLastPolyPoint and AddPolyPoint to
 * FinishPolyObject, which withdraws the step if too few points remain.
 */
#include "plot/plot_object_edit.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "plot/plot_labels.h"
#include "plot/plot_scales.h"

namespace qv {
namespace {

// A negative analysisKind falls back to windowAnalysisKind. The result indexes kindSettings, so it
// is clamped: with both at -1 it is 0.
int ObjectKind(const CG2DDoc& doc) {
  return std::clamp(doc.analysisKind >= 0 ? doc.analysisKind : doc.windowAnalysisKind, 0, kLimitsKindCount - 1);
}

std::vector<PlotObject>& ObjectsOfKind(CG2DDoc& doc, int kind) {
  return doc.kindSettings[static_cast<std::size_t>(kind)].objects;
}

// Both bits are masked and compared with the selected bit alone, so an object that is selected and
// hidden fails. DeleteSelectedObjects applies the same test, which makes Cut remove exactly what
// it copied.
bool Selected(const PlotObject& o) { return (o.style.flags & (kPlotObjectSelected | kPlotObjectHidden)) == kPlotObjectSelected; }

std::vector<PlotObject>& Clipboard() {
  static std::vector<PlotObject> clipboard;
  return clipboard;
}

// With [A, B] live and a step holding [A], undo leaves [A] live and pushes the step, now holding
// [A, B], onto the redo stack. Redo is the same call with the stacks exchanged.
bool ApplyStep(CG2DDoc& doc, std::vector<PlotObjectUndoStep>& from, std::vector<PlotObjectUndoStep>& to) {
  if (from.empty()) return false;
  PlotObjectUndoStep step = std::move(from.back());
  from.pop_back();
  // The step's own kind picks the list, not the document's present one, so a step recorded under
  // another analysis kind changes that kind's objects.
  if (step.scaleStep) SwapScaleRanges(doc, step.scales);
  else std::swap(step.objects, ObjectsOfKind(doc, step.kind));
  to.push_back(std::move(step));
  return true;
}

// Alias 0 stands for no curve and must not match a panel whose alias is also 0. The first panel
// with the alias wins.
int FindPanelByAlias(const CAPDoc& doc, int alias) {
  if (alias == 0) return -1;
  for (int i = 0; i < doc.PanelCount(); ++i)
    if (doc.Panel(i).alias == alias) return i;
  return -1;
}

bool IsBoxType(int type) { return type != kPlotObjectLine && !IsMeasureOrTagType(type) && type != kPlotObjectPoly; }

}  // namespace

// Must run before the edit, since it copies the list as it stands. The redo steps go because they
// lead on from a state that the new edit leaves behind.
void SaveObjectUndo(CG2DDoc& doc, const std::string& label) {
  const int kind = ObjectKind(doc);
  PlotObjectHistory& h = doc.objectHistory;
  h.redo.clear();
  PlotObjectUndoStep step;
  step.label = label;
  step.kind = kind;
  step.objects = ObjectsOfKind(doc, kind);
  h.undo.push_back(std::move(step));
  // A long session keeps the last hundred edits.
  if (h.undo.size() > 100) h.undo.erase(h.undo.begin());
}

// Shares the stacks with the object edits, so undo walks back through zooms and edits in the order
// they were made. Without panels nothing is recorded and the redo steps stay.
void SaveScaleUndo(CG2DDoc& doc) {
  if (doc.PanelCount() == 0) return;
  PlotObjectHistory& h = doc.objectHistory;
  h.redo.clear();
  PlotObjectUndoStep step;
  step.label = "Scale";
  step.kind = ObjectKind(doc);
  step.scaleStep = true;
  step.scales = SaveScaleRanges(doc);
  h.undo.push_back(std::move(step));
  if (h.undo.size() > 100) h.undo.erase(h.undo.begin());
}

bool UndoObjectEdit(CG2DDoc& doc) { return ApplyStep(doc, doc.objectHistory.undo, doc.objectHistory.redo); }
bool RedoObjectEdit(CG2DDoc& doc) { return ApplyStep(doc, doc.objectHistory.redo, doc.objectHistory.undo); }

std::string ObjectUndoLabel(const CG2DDoc& doc, bool redo) {
  const std::vector<PlotObjectUndoStep>& steps = redo ? doc.objectHistory.redo : doc.objectHistory.undo;
  return steps.empty() ? std::string() : steps.back().label;
}

// Only the record goes: the object list is not put back, and redo steps cleared when the step was
// saved do not return.
void DropLastObjectUndo(CG2DDoc& doc) {
  if (!doc.objectHistory.undo.empty()) doc.objectHistory.undo.pop_back();
}

const std::vector<PlotObject>& PlotObjectClipboard() { return Clipboard(); }

// The copies are gathered apart first, so an empty selection leaves the earlier clipboard contents
// in place.
int CopySelectedObjects(CG2DDoc& doc) {
  std::vector<PlotObject> copies;
  for (const PlotObject& o : PlotObjectsOf(doc))
    if (Selected(o)) copies.push_back(o);
  if (copies.empty()) return 0;
  Clipboard() = std::move(copies);
  return static_cast<int>(Clipboard().size());
}

// Copying comes first so that an empty selection adds no undo step; saving comes before deleting
// so that the step still holds the cut objects.
int CutSelectedObjects(CG2DDoc& doc) {
  const int copied = CopySelectedObjects(doc);
  if (copied == 0) return 0;
  SaveObjectUndo(doc, "Cut");
  DeleteSelectedObjects(doc);
  return copied;
}

// The list to paste is complete before the document is touched. When every object is left out,
// neither the history nor the selection changes.
int PasteObjects(CG2DDoc& doc) {
  std::vector<PlotObject> pasted;
  for (PlotObject o : Clipboard()) {
    if (o.panel >= 0) {
      const int panel = FindPanelByAlias(doc, o.alias);
      if (panel < 0) continue;
      o.panel = panel;
      // A second end without an alias, or whose curve is not found, falls back to the first end's
      // panel.
      const int second = o.alias2 != 0 ? FindPanelByAlias(doc, o.alias2) : panel;
      o.panel2 = second >= 0 ? second : panel;
    }
    // Assigned rather than or-ed in, so no other flag bit comes along with the copy.
    o.style.flags = kPlotObjectSelected;
    pasted.push_back(std::move(o));
  }
  if (pasted.empty()) return 0;
  SaveObjectUndo(doc, "Paste");
  // Cleared after the undo step is saved, so undoing the paste also brings back the earlier
  // selection.
  ClearObjectSelection(doc);
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  objects.insert(objects.end(), pasted.begin(), pasted.end());
  return static_cast<int>(pasted.size());
}

// The order of the handles is a contract with MoveObjectHandle, which takes their index. The
// rectangle is not normalized, so handle 0 stays on the first anchor even when that lies right of
// or below the second.
std::vector<PointValue> ObjectHandles(const CAPDoc& doc, const PlotObject& o, const RectValue& d,
                                      const PlotTextMeasure& text) {
  if (o.type == 0 || o.type == kPlotObjectText || o.panel >= doc.PanelCount()) return {};
  std::vector<PointValue> handles;
  if (o.type == kPlotObjectPoly) {
    // The closing point repeats the first: it has no handle of its own.
    std::size_t n = o.points.size();
    // A lone point equals itself; n > 1 keeps its handle.
    if (n > 1 && o.points.front() == o.points.back()) --n;
    for (std::size_t i = 0; i < n; ++i) handles.push_back(PolyPointToDevice(doc, o.panel, o.points[i], d));
    return handles;
  }
  const RectValue r = ObjectDeviceRect(doc, o, d, text);
  handles.push_back(PointValue{r.left, r.top});
  if (IsBoxType(o.type)) handles.push_back(PointValue{r.right, r.top});
  handles.push_back(PointValue{r.right, r.bottom});
  if (IsBoxType(o.type)) handles.push_back(PointValue{r.left, r.bottom});
  return handles;
}

// Searches backwards, so the later handle wins where several coincide: on a line of zero length
// the second end is picked. The reach is a square: a handle at (100,100) is hit from (104,96) but
// not from (105,100).
int ObjectHandleAt(const CAPDoc& doc, const PlotObject& o, PointValue point, const RectValue& d,
                   const PlotTextMeasure& text) {
  const std::vector<PointValue> handles = ObjectHandles(doc, o, d, text);
  for (int i = static_cast<int>(handles.size()) - 1; i >= 0; --i) {
    const PointValue h = handles[static_cast<std::size_t>(i)];
    if (std::abs(h.x - point.x) <= 4 && std::abs(h.y - point.y) <= 4) return i;
  }
  return -1;
}

void MoveObjectHandle(const CAPDoc& doc, PlotObject& o, int handle, PointValue point, const RectValue& d,
                      const PlotTextMeasure& text) {
  if (handle < 0) return;
  if (o.type == kPlotObjectPoly) {
    const auto i = static_cast<std::size_t>(handle);
    if (i >= o.points.size()) return;
    // Has to be tested before the point is overwritten, because moving point 0 makes the two ends
    // differ.
    const bool closed = o.points.size() > 1 && o.points.front() == o.points.back();
    o.points[i] = PolyPointFromDevice(doc, o.panel, point, d);
    if (closed && i == 0) o.points.back() = o.points.front();
    return;
  }
  RectValue r = ObjectDeviceRect(doc, o, d, text);
  int flags = 0;
  // Boxes: 0 the first corner, 1 first Y and second X, 2 the second corner, 3 first X and
  // second Y. Lines, measures and tags: 0 the first end, 1 the second.
  const int corner = IsBoxType(o.type) ? handle : (handle == 0 ? 0 : 2);
  // The flags name just the two coordinates this corner owns. The others keep their stored values
  // instead of going through whole pixels and back.
  switch (corner) {
    case 0: r.left = point.x, r.top = point.y, flags = kSetX1 | kSetY1; break;
    case 1: r.right = point.x, r.top = point.y, flags = kSetX2 | kSetY1; break;
    case 2: r.right = point.x, r.bottom = point.y, flags = kSetX2 | kSetY2; break;
    case 3: r.left = point.x, r.bottom = point.y, flags = kSetX1 | kSetY2; break;
    default: return;
  }
  // Done before snapping, so the moved end keeps the plain mouse position when no curve point is
  // found.
  SetObjectCoordinates(doc, o, r, flags, d);
  if (IsMeasureOrTagType(o.type)) {
    // A tag's second point is where its text stands: it follows the mouse freely.
    if (o.type == kPlotObjectTag && corner == 2) return;
    SnapObjectToCurves(doc, o, r, false, flags, d);
  }
}

PlotObjectPoint PolyPointFromDevice(const CAPDoc& doc, int panel, PointValue point, const RectValue& d) {
  PlotObjectPoint q;
  q.x = DeviceToObjectValue(doc, panel, point.x, kAxisX, d);
  q.y = DeviceToObjectValue(doc, panel, point.y, kAxisY, d);
  return q;
}

// The reference points into the document's object list and holds only until that list grows or
// shrinks.
PlotObject& BeginPolyObject(CG2DDoc& doc, int panel, PointValue point, const RectValue& d) {
  SaveObjectUndo(doc, "Add Poly");
  PlotObject& poly = AddPlotObject(doc, 0, kPlotObjectPoly, panel, RectValue{point.x, point.y, point.x, point.y}, d);
  // Uses poly.panel, not the argument: AddPlotObject turns a panel that is not in use into -1, and
  // the points must be in the units of the panel stored.
  const PlotObjectPoint first = PolyPointFromDevice(doc, poly.panel, point, d);
  poly.points = {first, first};
  return poly;
}

void MoveLastPolyPoint(const CAPDoc& doc, PlotObject& poly, PointValue point, const RectValue& d) {
  if (poly.points.empty()) return;
  poly.points.back() = PolyPointFromDevice(doc, poly.panel, point, d);
}

// With points [A, m] a click at B gives [A, B, B]: the moving point is fixed and its copy follows
// the mouse. The polygon must already have points, as BeginPolyObject leaves it.
void AddPolyPoint(const CAPDoc& doc, PlotObject& poly, PointValue point, const RectValue& d) {
  MoveLastPolyPoint(doc, poly, point, d);
  poly.points.push_back(poly.points.back());
}

// A double click at B leaves [A, B, B, B]; dropping the last and merging repeats gives [A, B], and
// closing gives [A, B, A].
bool FinishPolyObject(CG2DDoc& doc, std::size_t index) {
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  if (index >= objects.size() || objects[index].type != kPlotObjectPoly) return false;
  PlotObject& poly = objects[index];
  // The point under the mouse is dropped, and so are points repeated by a double click.
  if (!poly.points.empty()) poly.points.pop_back();
  poly.points.erase(std::unique(poly.points.begin(), poly.points.end()), poly.points.end());
  if (poly.points.size() < 2) {
    // The withdrawn step is taken to be the "Add Poly" one, so no other step may be saved while
    // the polygon is being drawn.
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    DropLastObjectUndo(doc);
    return false;
  }
  poly.points.push_back(poly.points.front());
  return true;
}

}  // namespace qv

namespace qv {
namespace {

// Closed figures: their fill is part of their style.
bool IsClosedFigure(int type) {
  return type == kPlotObjectEllipse || type == kPlotObjectRectangle || type == kPlotObjectDiamond || type == 6 ||
         type == kPlotObjectPoly;
}

// The flags are left out, so being selected or hidden does not count as a change of style.
bool SameStyle(const ObjectStyle& a, const ObjectStyle& b) {
  return a.weight == b.weight && a.linePattern == b.linePattern && a.colour == b.colour &&
         a.fillColour == b.fillColour && a.fillPattern == b.fillPattern;
}

}  // namespace

bool ObjectEditDiffers(const PlotObject& o, const PlotObject& e) {
  return !SameStyle(o.style, e.style) || o.styleFlags != e.styleFlags || !(o.font == e.font) || o.panel != e.panel ||
         o.panel2 != e.panel2 || o.alias != e.alias || o.alias2 != e.alias2 || o.measure != e.measure ||
         !std::equal(std::begin(o.anchors), std::end(o.anchors), std::begin(e.anchors)) || o.points != e.points ||
         o.first != e.first;
}

// The comparison comes before the undo step, so an edit without effect leaves the history alone.
bool ChangeObject(CG2DDoc& doc, std::size_t index, const PlotObject& edited) {
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  if (index >= objects.size() || !ObjectEditDiffers(objects[index], edited)) return false;
  SaveObjectUndo(doc, "Change Object");
  PlotObject& o = objects[index];
  const std::uint8_t flags = o.style.flags;
  o = edited;
  o.style.flags = flags;
  // The next object drawn looks like this one.
  if (auto* circuit = dynamic_cast<CCirDoc*>(doc.circuit)) {
    // Reached only when the plot belongs to a CCirDoc; otherwise the object still changes but no
    // defaults are updated.
    DrawStyle& defaults = circuit->styles.defaultObject;
    defaults.width = o.style.weight;
    defaults.pattern = o.style.linePattern;
    defaults.color = o.style.colour;
    // Lines and the like are created with no fill, so copying theirs would wipe the default fill
    // for closed figures.
    if (IsClosedFigure(o.type)) {
      defaults.fillColor = o.style.fillColour;
      defaults.fillPattern = o.style.fillPattern;
    }
    if (IsMeasureOrTagType(o.type)) circuit->styles.defaultObjectFont = o.font;
    circuit->SetDirty(1);
  }
  return true;
}

}  // namespace qv
