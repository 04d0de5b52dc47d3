#include "netlist/models/model_report.h"

namespace qv {

void RecordModelErrorSource(ModelDocument& doc, const ModelEntry& entry) {
  if (doc.hooks.recordErrorSource) doc.hooks.recordErrorSource(doc, entry);
}

std::string ModelStatementQuote(const ModelEntry& entry) {
  const ModelTypeEntry* row = GetModelTypeEntry(entry.type);
  return ".model " + entry.name + " " + (row ? row->keyword : "") + "(...)";
}

MessageId AbortModelOutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

}  // namespace qv
