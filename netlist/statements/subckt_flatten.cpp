#include "netlist/statements/subckt_flatten.h"

#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/electrical_types.h"
#include "core/ui_services.h"
#include "netlist/expansion/expand_finish.h"
#include "netlist/reader/compile_document.h"
#include "netlist/statements/subckt_definition.h"
#include "netlist/statements/text_node_numbering.h"

namespace qv {

MessageId FlattenTextCircuit(CompileDocument& document) {
  const FlattenRequest& request = PipelineFlattenRequest();
  ForgetSubcktCatalogs();
  if (request.expandMacros && document.expansion) {
    Ui().ShowStatusText("Processing subcircuits.");
    // Parts appended by an expansion are met later in the same walk, so nested calls are
    // expanded in the order they were read.
    for (CircuitElement& part : document.circuit->elements) {
      if (part.kind != kElementPart || part.ElectricalType() != kTypeSubckt) continue;
      if (request.part && &part != request.part) continue;
      MessageId result = ReadSubcircuitDefinition(document, part);
      if (result == kMsgOk)
        result = FinishScopeDefinitions(document.expansion->expander, document.expansion->LastScope());
      if (result) {
        Ui().ShowStatusText("");
        ForgetSubcktCatalogs();
        return result;
      }
    }
    Ui().ShowStatusText("");
  }
  ForgetSubcktCatalogs();
  if (!request.finish) return kMsgOk;
  return NumberTextNodes(document, false);
}

}  // namespace qv
