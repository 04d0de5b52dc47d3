#pragma once
// Refresh Models (without its dialog): copies the .MODEL statements and .SUBCKT
// definitions a circuit uses from its library files into the circuit's own text (a
// schematic's "Models" page, a SPICE text before its .END line), so the circuit no longer
// depends on the libraries; with update, copies made earlier are replaced by the
// libraries' present text. Statements the user wrote in the circuit are never touched.
#include <string>

#include "core/message_id.h"

namespace qv {

class CCTDoc;
struct ModelEntry;
struct ModelDocument;

struct RefreshModelsRequest {
  bool modelStatements = true;  // "Model Statements"
  bool subcircuits = true;      // "Subcircuits"
  bool update = false;          // "Update" (else "Add")
};

// Nothing while an analysis is active. 0, or the compile's failure (reported, 15055).
MessageId RefreshModels(CCTDoc& document, const RefreshModelsRequest& request);

// The line text is inserted at: a SPICE text's last line that starts with ".end" in any
// case and is not ".ends", else its last line; a schematic page's last line.
int FindEndStatementLine(const CCTDoc& document, int page);

// ".MODEL NAME [AKO:BASE ]KEYWORD (parameters)" of a model-table row.
std::string ModelStatementText(const ModelDocument& models, const ModelEntry& entry);

}  // namespace qv
