/*
 * After an edit, switches the value displays off and asks for a full view update; while an
 * analysis is active it does neither.
 */
#include "editor/schematic_changes.h"

#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "editor/page_renderer.h"
#include "editor/schematic_view_link.h"

namespace qv {

bool ClearValueDisplays(CCirDoc& document) {
  // Read before the flags are cleared.
  const bool shown = document.circuit.viewFlags & kShowNodeVoltages;
  document.circuit.viewFlags &= ~kShowNodeVoltages;
  return shown;
}

void OnSchematicChanged(CCirDoc& document) {
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  ClearValueDisplays(document);
  UpdateSchematicView(document, kViewUpdateFull);
}

}  // namespace qv
