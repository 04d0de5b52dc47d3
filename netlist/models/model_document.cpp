/*
 * Holds the program-wide model state and the small document services around it. The state is
 * registered for reset, so ResetModelState returns it to its initial values. Name and text helpers
 * lean on the document's expansion tables when it has them.
 */
#include "netlist/models/model_document.h"

#include <new>

#include "core/state_registry.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_report.h"

namespace qv {

namespace {
ModelState g_modelState;
// Registration happens while this file's statics are initialized, after g_modelState, which the
// reset assigns to.
const bool g_modelStateRegistered = RegisterStateReset(&ResetModelState);
}  // namespace

ModelState& Models() {
  (void)g_modelStateRegistered;
  return g_modelState;
}

void ResetModelState() { g_modelState = ModelState{}; }

void ModelDocument::ClearModels() {
  modelTable.clear();
  // Each list is emptied but the lists themselves stay, so their positions remain usable.
  for (auto& list : instanceLists) list.clear();
}

MessageId ExpandModelText(const ModelDocument& doc, std::string_view text, int scope, std::string* out) {
  // Without expansion tables there is nothing to substitute, and the text is returned unchanged.
  if (!doc.expansion || !doc.expansion->expander.HasTables()) {
    *out = std::string(text);
    return kMsgOk;
  }
  return ExpandAttribute(doc.expansion->expander, *out, scope, text, false, kExpandParentheses);
}

std::string ScopedModelName(const ModelDocument& doc, const ModelEntry& entry) {
  return MakeScopedName(doc.expansion, entry.name, entry.source.scope);
}

// Running out of memory is reported here, so a caller getting a nonzero result must not report it
// again.
MessageId AddModelWarning(int kind, std::string_view text, int row, int parameterIndex,
                          double value) {
  try {
    Models().g_modelWarnings.push_back(ModelWarning{std::string(text), row, kind, parameterIndex, value});
  } catch (const std::bad_alloc&) {
    return AbortModelOutOfMemory();
  }
  return kMsgOk;
}

}  // namespace qv
