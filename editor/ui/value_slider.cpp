/*
 * Draws the sliders of parts whose values can be changed in a dynamic mode, and turns clicks on
 * them and step commands into new values. Drawing and clicking both take their shapes from
 * ValueSliderGeometry, and stepping and clicking both use the percentage from
 * DynamicSliderPercent. A click that hits a slider also sets a drag flag, which stays on until
 * EndSliderDrag is called.
 */
#include "editor/ui/value_slider.h"

#include <QApplication>
#include <QPalette>

#include "analysis/limits_parse.h"
#include "circuit/selection_ops.h"
#include "core/number_eval.h"
#include "editor/editor_settings.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_view.h"
#include "editor/value_stepping.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"

namespace qv {
namespace {

bool g_sliderDrag = false;

bool Contains(const GridRect& r, GridPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// Fine units are divided by the zoom: x 140 with origin 100, zoom 2 and the pane's left edge at 10
// gives 10 + 20 = 30. The cast drops the fraction.
QPoint ToClient(const CCirView& view, int pane, GridPoint fine) {
  const GridRect r = view.PaneRect(pane);
  const GridPoint origin = view.PaneOrigin(pane);
  const double zoom = view.PaneZoom(pane);
  return {r.left + static_cast<int>((fine.x - origin.x) / zoom), r.top + static_cast<int>((fine.y - origin.y) / zoom)};
}

}  // namespace

// Gives 0 when the document's analysis is absent or not a CG2DDoc. Modes other than AC read the DC
// text.
double DynamicSliderPercent(CCirView& view) {
  auto* analysis = dynamic_cast<CG2DDoc*>(view.Doc().analysisDocument);
  if (!analysis) return 0.0;
  const std::string& text = LimitsGlobals().g_dynamicMode == kDynamicAc ? analysis->limits.dynamicAcSliderPercent
                                                                         : analysis->limits.dynamicDcSliderPercent;
  return EvaluateNumberTextOrZero(text.c_str());
}

void StepValues(CCirView& view, bool up) {
  if (LimitsGlobals().g_dynamicMode == kDynamicNone) return;
  if (StepSelectedValues(view.Doc(), up, DynamicSliderPercent(view))) view.UpdateView(kViewUpdateRepaint);
}

bool SlidersShown() { return EditorPrefs().showSlider && LimitsGlobals().g_dynamicMode != kDynamicNone; }

void DrawValueSliders(QPainter& painter, CCirView& view, int pane) {
  if (!SlidersShown()) return;
  const int page = view.PanePage(pane);
  const GridRect r = view.PaneRect(pane);
  painter.save();
  painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  const QPalette& palette = QApplication::palette();
  for (CircuitElement& e : view.Doc().circuit.elements) {
    // HandleSliderClick picks its parts with the same test; if the two differed, a drawn slider
    // might take no click.
    if (e.kind != kElementPart || e.page != page || e.origin != 1 || !IsSliderType(e.definition)) continue;
    const SliderGeometry g = ValueSliderGeometry(view.Doc(), e);
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(ToClient(view, pane, g.barFrom), ToClient(view, pane, g.barTo));
    // The knob as a raised button.
    const QRect knob(ToClient(view, pane, {g.knob.left, g.knob.top}), ToClient(view, pane, {g.knob.right, g.knob.bottom}));
    painter.fillRect(knob, palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(knob.topLeft(), knob.topRight());
    painter.drawLine(knob.topLeft(), knob.bottomLeft());
    // Drawn after the light edges, so the two corners they share end up dark.
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(knob.bottomLeft(), knob.bottomRight());
    painter.drawLine(knob.topRight(), knob.bottomRight());
  }
  painter.restore();
}

bool HandleSliderClick(CCirView& view, int pane, GridPoint fine) {
  // A click is passed on while a run is going and not paused, so it changes no part value then.
  if (!SlidersShown() || (PlotRun().g_runActive && !PlotRun().g_runPaused)) return false;
  CCirDoc& doc = view.Doc();
  const int page = view.PanePage(pane);
  for (CircuitElement& e : doc.circuit.elements) {
    if (e.kind != kElementPart || e.page != page || e.origin != 1 || !IsSliderType(e.definition)) continue;
    if (!Contains(ValueSliderGeometry(doc, e).hit, fine)) continue;
    const double value = SliderValueAt(doc, e, fine, DynamicSliderPercent(view));
    if (SetPartValue(doc, e, value)) {
      // This loop clears the mark of e as well, so e has to be marked after it.
      for (CircuitElement& other : doc.circuit.elements) other.style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
      e.style.flags |= kStyleSelected;
      view.UpdateView(kViewUpdateRepaint);
    }
    // The click counts as taken even when SetPartValue returned false, so a drag can start without
    // a change of value.
    g_sliderDrag = true;
    return true;
  }
  return false;
}

bool SliderDragActive() { return g_sliderDrag; }
void EndSliderDrag() { g_sliderDrag = false; }

}  // namespace qv
