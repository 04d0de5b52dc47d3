#include "app/circuit_document_release.h"

#include "app/dynamic_mode.h"
#include "app/run_value_labels.h"
#include "app/run_warnings.h"
#include "netlist/circuit_compile.h"
#include "netlist/statements/text_node.h"

namespace qv {

// Runs from the circuit document's destructor: only the address is used as a key, the
// document's members are never read.
void ReleaseCircuitDocument(const CCTDoc& document) {
  ReleaseCompileData(document);
  ReleaseTextComponents(document.circuit);
  ForgetRunValueLabels(document);
  ForgetRunWarnings(document);
  DynamicMode().labels.erase(&document);
}

}  // namespace qv
