#include "editor/ui/animated_part_click.h"

#include "analysis/limits_parse.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "digital/stimulus.h"
#include "editor/interactive_parts.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_view.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

bool Inside(const GridRect& r, GridPoint p) {
  return r.left < r.right && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool OnHotSpot(const CircuitElement& part, GridPoint fine) {
  const InteractiveHotSpots* s = HotSpotsOf(part);
  if (!s) return false;
  if (s->switchDrawn && IsInteractiveSwitch(part)) return Inside(s->switchArea, fine);
  if (!s->meterDrawn) return false;
  for (const GridRect* r : {&s->digital, &s->analog, &s->volts, &s->amps, &s->autoscale})
    if (Inside(*r, fine)) return true;
  return false;
}

}  // namespace

bool ClickAnimatedPart(CCirView& view, int pane, GridPoint fine) {
  CCirDoc& doc = view.Doc();
  const int page = view.PanePage(pane);
  const bool analysis = CurrentAnalysis().g_analysisKind != kNoAnalysis;
  for (CircuitElement& e : doc.circuit.elements) {
    if (e.kind != kElementPart || e.page != page || e.origin != 1 || !e.definition) continue;
    const InteractiveClickResult result = ClickInteractivePart(doc.circuit, e, fine, analysis);
    if (!result.consumed) continue;
    // A dynamic mode runs the changed circuit again (the change notification posts it);
    // outside analyses this is an edit like any other. A run in progress already has
    // the switch's new resistances and only needs the modified mark.
    const bool dynamic = LimitsGlobals().g_dynamicMode != kDynamicNone;
    // A digital switch of a running simulation drives its new level from now on.
    if (!dynamic && RunExecuting())
      for (CircuitElement* changed : result.changed)
        if (changed->ElectricalType() == kInteractiveDigitalSwitch) ScheduleSwitchChange(changed, SwitchIsOn(*changed));
    if ((dynamic && result.rerunDynamic) || !analysis) doc.OnDocumentChanged();
    else doc.SetDirty(1);
    view.UpdateView(kViewUpdateRepaint);
    return true;
  }
  return false;
}

bool OnAnimatedHotSpot(CCirView& view, int pane, GridPoint fine) {
  const int page = view.PanePage(pane);
  for (const CircuitElement& e : view.Doc().circuit.elements)
    if (e.kind == kElementPart && e.page == page && e.origin == 1 && e.definition && OnHotSpot(e, fine)) return true;
  return false;
}

}  // namespace qv
