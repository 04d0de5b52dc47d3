/*
 * Passes a model entry to the document's error-source hook if one is set, and turns memory
 * exhaustion into an already reported failure.
 */
#include "netlist/model_report.h"

namespace qv {

void RecordModelErrorSource(ModelDocument& doc, const ModelEntry& entry) {
  if (doc.hooks.recordErrorSource) doc.hooks.recordErrorSource(doc, entry);
}

MessageId AbortModelOutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

}  // namespace qv
