/*
 * Turns a parameter's value text into a number, preferring the document's hook to the core
 * evaluator; runTime may be null.
 */
#include "netlist/models/model_value_text.h"

#include "core/number_eval.h"
#include "core/number_text.h"
#include "netlist/models/model_document.h"

namespace qv {

MessageId EvaluateModelValueText(ModelDocument& doc, std::string_view text, double* value,
                                 bool* runTime) {
  if (runTime) *runTime = false;
  if (doc.hooks.evaluateValue) {
    bool dependsOnRun = false;
    MessageId id = doc.hooks.evaluateValue(text, value, &dependsOnRun);
    if (runTime) *runTime = dependsOnRun;
    // A failed hook must not leave a stale or partial number behind.
    if (id != 0) *value = 0.0;
    return id;
  }
  // The evaluator takes a null-terminated string, which a view does not guarantee.
  std::string copy(text);
  int variable = 0;
  MessageId id = EvaluateNumberTextEx(copy.c_str(), value, &variable);
  if (runTime) *runTime = variable != 0;
  return id;
}


}  // namespace qv
