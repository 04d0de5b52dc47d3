/*
 * Keeps a pane number and a world point, and rebuilds a temporary part from them whenever the
 * outline is measured or painted. Follow turns pointer moves into these two values and asks the
 * area to repaint the old and new rectangles; Draw then paints the part with the painter it is
 * given. A pane_ of -1 means hidden.
 */
#include "editor/ui/placement_outline.h"

#include <QApplication>
#include <cmath>

#include "circuit/pin_geometry.h"
#include "core/analysis_kind.h"
#include "editor/editor_settings.h"
#include "editor/element_geometry.h"
#include "editor/page_renderer.h"
#include "editor/part_placement.h"
#include "editor/view_coordinates.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"

namespace qv {
namespace {

// The component about to be placed as a part at a world point, outside the document.
bool MakeOutlinePart(CircuitElement& part, GridPoint world) {
  // False when there is no component, it has no shape, or the pin nodes cannot be allocated;
  // callers then show nothing. The allocation comes last because it works on the part filled in
  // above.
  const ComponentDefinition* component = PlacementComponent();
  if (!component || !component->shape) return false;
  part.kind = kElementPart;
  part.definition = component;
  part.x1 = world.x;
  part.y1 = world.y;
  part.rotation = static_cast<std::int16_t>(PlacementOrientation(*component));
  return AllocPinNodesForType(part);
}

// Checked only from Follow, so pressing a key or button takes effect on the outline at the next
// Follow or Hide call.
bool MayShow(const CCirView& view, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  return view.Mode() == cirview::kModeComponent && EditorPrefs().componentCursor && PlacementComponent() &&
         CurrentAnalysis().g_analysisKind == kNoAnalysis && !QApplication::activeModalWidget() &&
         buttons == Qt::NoButton && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) &&
         view.Operation() == kOperationNone;
}

}  // namespace

QRect PlacementOutline::AreaRect(CCirView& view) const {
  if (pane_ < 0 || !view.PaneExists(pane_)) return {};
  CircuitElement part;
  if (!MakeOutlinePart(part, world_)) return {};
  const GridRect b = ComputeElementBounds(part);
  const GridRect r = view.PaneRect(pane_);
  const GridPoint origin = view.PaneOrigin(pane_);
  const double zoom = view.PaneZoom(pane_);
  // Fine units to area pixels: with the pane's left at 10, origin 100 and zoom 2, a bound at 141
  // gives 10 + floor(20.5) = 30. Flooring also rounds points left of the origin downwards, where a
  // plain cast would pull them towards it.
  const auto x = [&](int fine) { return r.left + static_cast<int>(std::floor((fine - origin.x) / zoom)); };
  const auto y = [&](int fine) { return r.top + static_cast<int>(std::floor((fine - origin.y) / zoom)); };
  // The extra four pixels on each side take in strokes that reach past the bounds.
  return QRect(QPoint(x(b.left), y(b.top)), QPoint(x(b.right), y(b.bottom))).normalized().adjusted(-4, -4, 4, 4);
}

bool PlacementOutline::Follow(CCirView& view, QPoint areaPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  const int pane = view.PaneFromPoint(areaPoint);
  if (pane < 0 || !view.PaneShowsSchematic(pane) || !MayShow(view, buttons, modifiers)) {
    Hide(view);
    return false;
  }
  const GridRect r = view.PaneRect(pane);
  const GridPoint world = PaneToWorld({areaPoint.x() - r.left, areaPoint.y() - r.top}, view.PaneOrigin(pane), view.PaneZoom(pane));
  if (pane == pane_ && world == world_) return true;
  // Must be taken before pane_ and world_ change, since AreaRect computes from them. If the
  // outline was hidden this is empty, and the union is just the new rectangle.
  const QRect before = AreaRect(view);
  pane_ = pane;
  world_ = world;
  view.Area()->update(before.united(AreaRect(view)));
  return true;
}

void PlacementOutline::Hide(CCirView& view) {
  if (pane_ < 0) return;
  // Also needs the old pane_; after the reset AreaRect would be empty and the outline would stay
  // on screen.
  const QRect before = AreaRect(view);
  pane_ = -1;
  if (view.Area()) view.Area()->update(before);
}

void PlacementOutline::Draw(QPainter& painter, CCirView& view) const {
  // The pane may have closed or changed its content since the last Follow.
  if (pane_ < 0 || !view.PaneExists(pane_) || !view.PaneShowsSchematic(pane_)) return;
  CircuitElement part;
  if (!MakeOutlinePart(part, world_)) return;
  part.page = view.PanePage(pane_);
  const GridRect r = view.PaneRect(pane_);
  const GridPoint origin = view.PaneOrigin(pane_);
  const double zoom = view.PaneZoom(pane_);
  // Keeps the clip and opacity from reaching whatever the caller paints next.
  painter.save();
  painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  // Half strength over the picture, so it is not mistaken for a placed part.
  painter.setOpacity(0.6);
  QtSchematicCanvas canvas(painter, origin, zoom, QPointF(r.left, r.top));
  PageRenderContext context;
  context.document = &view.Doc();
  context.canvas = &canvas;
  context.page = part.page;
  // Pixels times zoom give fine units: a pane 800 pixels wide at zoom 2 covers 1600 units from its
  // origin.
  context.visible = InflateRect(GridRect{origin.x, origin.y, static_cast<int>(origin.x + (r.right - r.left) * zoom),
                                         static_cast<int>(origin.y + (r.bottom - r.top) * zoom)},
                                2, 2);
  SetDrawMode(context, 3 | 16);
  context.xorOnly = true;
  // The context holds pointers to the local part and canvas, so it must not outlive this call.
  context.onlyElement = &part;
  DrawCircuitPage(context);
  painter.restore();
}

}  // namespace qv
