/*
 * Looks up the circuit's 2D analysis document, null if absent or another type.
 */
#include "plot/cir_sections_common.h"

#include "plot/g2d_doc.h"

namespace qv {

CG2DDoc* AnalysisDocumentOfFile(CircuitFile& file) {
  if (!file.document) return nullptr;
  return dynamic_cast<CG2DDoc*>(file.document->analysisDocument);
}

}  // namespace qv
